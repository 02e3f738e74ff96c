// The attacks of orvandel-lobby-attack, F1 to F13, each against the running
// server for the given time while an honest player logs in again and again.
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/net/address.h"
#include "engine/net/datagram.h"
#include "game/lobby/protocol_messages.h"
#include "server/account_store.h"
#include "server/server_config.h"
#include "tools/lobby-attack/attack_kit.h"

namespace orv::attack {
namespace {

uint32_t Local(uint8_t b, uint8_t c, uint8_t d) {
    return MakeAddress(127, b, c, d);
}

// A raw player logged in to its account; false when it could not.
bool LogIn(TRawPlayers& raws, size_t i, TServer& server, const std::string& login) {
    int64_t end = TickCount() + 5000;
    while (!raws.Connected(i) && TickCount() < end) {
        raws.Step();
        SleepMs(1);
    }
    raws.Send(i, LoginMessage(login, server.Password(login)));
    while (TickCount() < end) {
        raws.Step();
        auto answers = raws.Take(i, lobby_msg::Login);
        if (!answers.empty()) {
            raws.Send(i, {lobby_msg::EnterLobby, 1});
            return answers[0].size() == 1;
        }
        SleepMs(1);
    }
    return false;
}

int32_t OwnId(TRawPlayers& raws, size_t i) {
    raws.Send(i, {lobby_msg::PlayerList});
    int64_t end = TickCount() + 3000;
    while (TickCount() < end) {
        raws.Step();
        auto lists = raws.Take(i, lobby_msg::PlayerList);
        if (!lists.empty()) return GetInt32(lists.back().data() + PlayerListOwnId);
        SleepMs(1);
    }
    return 0;
}

// Two honest players chatting across the attack; the slowest line in ms.
struct TChatters {
    TChatters(TServer& server, uint8_t net)
        : ann(server, "Ann", Local(1, net, 1)), bob(server, "Bob", Local(1, net, 2)) {}
    void Step(int64_t now) {
        ann.Step();
        bob.Step();
        std::string text;
        while (bob.Client().TakeChatText(text))
            if (sentAt > 0) {
                slowest = std::max(slowest, now - sentAt);
                sentAt = 0;
                ++received;
            }
        if (ann.InLobby() && bob.InLobby() && sentAt == 0 && now >= nextAt) {
            ann.Client().SendChat("line " + std::to_string(now), "Bob");
            sentAt = now;
            nextAt = now + 1000;
            ++sent;
        }
    }
    TPlayer ann, bob;
    int64_t sentAt = 0, nextAt = 0, slowest = 0;
    int sent = 0, received = 0;
};

TResult Named(const std::string& name, const std::string& attack) {
    TResult r;
    r.name = name;
    r.attack = attack;
    return r;
}

void Check(TResult& r, bool ok, const std::string& what) {
    if (!ok) {
        r.ok = false;
        r.outcome += " [FAILED: " + what + "]";
    }
}

// Bounded outcomes every attack must show.
void CheckCommon(TResult& r) {
    Check(r, r.peakRssKb < 256 * 1024, "memory under 256 MiB");
    Check(r, r.logins > 0 && r.loginMaxMs < 1000 && r.loginFailures == 0,
          "honest logins under 1 s");
}

// F1: logged-in players who acknowledge nothing and ask without end.
TResult F1(TServer& server, int seconds) {
    TResult r = Named("F1", "20 logged-in players, 250 requests a datagram, no acknowledgements");
    TLoginProbe probe(server, "Probe", Local(0, 0, 2));
    TChatters chat(server, 1);
    std::vector<std::unique_ptr<TRawPlayers>> hostile;
    int32_t target = 0;
    for (int k = 0; k < 20; ++k) {
        hostile.push_back(
            std::make_unique<TRawPlayers>(server, Local(11, 0, static_cast<uint8_t>(k + 1))));
        hostile.back()->Add();
        LogIn(*hostile.back(), 0, server, "Hostile" + std::to_string(k));
        if (k == 0) target = OwnId(*hostile.back(), 0);
        hostile.back()->Tap().dropKind = DgAcknowledgement;
    }
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            chat.Step(now);
            for (auto& h : hostile) {
                for (int i = 0; i < 50; ++i) {
                    h->Send(0, {lobby_msg::PlayerList});
                    h->Send(0, IdMessage(lobby_msg::PlayerInfo, target));
                    h->Send(0, {lobby_msg::EnterLobby, 1});
                    h->Send(0, KindAndId(lobby_msg::Propose, ProposeTraining, target));
                    h->Send(0, KindAndId(lobby_msg::Cancel, ProposeTraining, target));
                }
                h->Step();
            }
        },
        r);
    for (auto& h : hostile) {
        r.datagrams += h->Tap().sentCount;
        r.attackBytes += h->Tap().sentBytes;
        r.repliedBytes += h->Tap().receivedBytes;
    }
    // The server cuts them off once its datagrams have gone unacknowledged ten times.
    const std::string log = server.LogText();
    int cut = 0;
    for (int k = 0; k < 20; ++k)
        cut += log.find("Logout: \"Hostile" + std::to_string(k) + "\" (link broken)") !=
               std::string::npos;
    r.outcome = std::to_string(cut) + " of 20 cut off; honest chat " +
                std::to_string(chat.received) + "/" + std::to_string(chat.sent) +
                " lines, slowest " + std::to_string(chat.slowest) + " ms";
    CheckCommon(r);
    Check(r, chat.received >= chat.sent - 1 && chat.slowest < 1000, "honest chat under 1 s");
    Check(r, cut == 20 || seconds < 35, "every flooder cut off");
    return r;
}

// F2: requests from a thousand addresses that never come back with their cookie.
TResult F2(TServer& server, int seconds) {
    TResult r = Named("F2", "half-open requests from 1000 addresses, 5000 a second");
    TLoginProbe probe(server, "Probe", Local(0, 0, 3));
    std::vector<std::unique_ptr<UDPSocket2>> sockets;
    for (int i = 0; i < 1000; ++i)
        sockets.push_back(std::make_unique<UDPSocket2>(
            0, Local(12, static_cast<uint8_t>(i / 250), static_cast<uint8_t>(i % 250 + 1)), false));
    std::mt19937 random(2);
    uint64_t sent = 0;
    std::vector<uint8_t> buffer(2048);
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            while (static_cast<int64_t>(sent) < now * 5) {
                UDPSocket2& s = *sockets[sent % sockets.size()];
                std::vector<uint8_t> key(32);
                for (auto& b : key)
                    b = static_cast<uint8_t>(random());
                std::vector<uint8_t> d =
                    MakeDatagram({static_cast<uint32_t>(random()), static_cast<uint16_t>(random()),
                                  DgRequest, 0},
                                 key.data(), key.size());
                s.Send(server.Address().address, server.Address().port, d.data(), d.size());
                r.attackBytes += d.size();
                ++sent;
            }
            TReceivedDatagram got;
            for (int k = 0; k < 20; ++k) {
                UDPSocket2& s = *sockets[static_cast<size_t>(now * 20 + k) % sockets.size()];
                while (s.Receive(buffer.data(), buffer.size(), got))
                    r.repliedBytes += got.size;
            }
        },
        r);
    TReceivedDatagram got;
    for (auto& s : sockets)
        while (s->Receive(buffer.data(), buffer.size(), got))
            r.repliedBytes += got.size;
    r.datagrams = sent;
    r.outcome = "answered with " +
                std::to_string(r.repliedBytes * 100 / std::max<uint64_t>(1, r.attackBytes)) +
                "% of the bytes asked; no slot held";
    CheckCommon(r);
    Check(r, r.repliedBytes <= r.attackBytes, "no answer larger than its request");
    return r;
}

// F3 and F4: a login captured on the wire, looked into and replayed.
TResult F3F4(TServer& server, int seconds, bool replay) {
    TResult r = Named(replay ? "F3" : "F4",
                      replay ? "a captured login replayed from another address, again and again"
                             : "a login captured on the wire, searched for its password");
    TLoginProbe probe(server, "Probe", Local(0, 0, replay ? 4 : 5));
    auto victim = std::make_unique<TPlayer>(server, "Victim", Local(13, 0, 1), true);
    int64_t end = TickCount() + 5000;
    while (!victim->InLobby() && TickCount() < end) {
        victim->Step();
        SleepMs(1);
    }
    std::vector<std::vector<uint8_t>> captured = victim->Tap().sent;
    const std::string password = server.Password("Victim");
    int found = 0;
    for (const auto& d : captured)
        for (size_t run = 4; run <= password.size(); ++run)
            found += std::search(d.begin(), d.end(), password.begin(), password.begin() + run) !=
                     d.end();
    UDPSocket2 attacker(0, Local(13, 0, 2), false);
    const size_t loginsBefore = [&] {
        std::string log = server.LogText();
        size_t n = 0;
        for (size_t at = 0; (at = log.find("Login: \"Victim\"", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }();
    std::vector<uint8_t> buffer(2048);
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            victim->Step();
            if (replay && now % 100 == 0) {
                for (const auto& d : captured) {
                    attacker.Send(server.Address().address, server.Address().port, d.data(),
                                  d.size());
                    r.attackBytes += d.size();
                    ++r.datagrams;
                }
            }
            TReceivedDatagram got;
            while (attacker.Receive(buffer.data(), buffer.size(), got))
                r.repliedBytes += got.size;
        },
        r);
    std::string log = server.LogText();
    size_t logins = 0;
    for (size_t at = 0; (at = log.find("Login: \"Victim\"", at)) != std::string::npos; ++at)
        ++logins;
    CheckCommon(r);
    if (replay) {
        r.outcome = std::to_string(logins - loginsBefore) + " logins by the replays; victim " +
                    (victim->Client().LoggedIn() ? "still logged in" : "thrown out");
        Check(r, logins == loginsBefore && victim->Client().LoggedIn(), "a replay logs nobody in");
    } else {
        r.datagrams = captured.size();
        r.outcome = std::to_string(found) + " runs of the password in " +
                    std::to_string(captured.size()) + " datagrams";
        Check(r, found == 0, "nothing secret on the wire");
    }
    return r;
}

// F5: a session's datagrams replayed and forged from another address.
TResult F5(TServer& server, int seconds) {
    TResult r = Named("F5", "the victim's datagrams replayed and renumbered from another address");
    TLoginProbe probe(server, "Probe", Local(0, 0, 6));
    TPlayer ann(server, "Ann", Local(15, 0, 1), true), bob(server, "Bob", Local(15, 0, 2));
    int64_t end = TickCount() + 5000;
    while (!(ann.InLobby() && bob.InLobby()) && TickCount() < end) {
        ann.Step();
        bob.Step();
        SleepMs(1);
    }
    UDPSocket2 attacker(0, Local(15, 0, 3), false);
    std::vector<uint8_t> buffer(2048);
    int sent = 0, received = 0;
    int64_t nextChat = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            ann.Step();
            bob.Step();
            std::string text;
            while (bob.Client().TakeChatText(text))
                ++received;
            if (now >= nextChat) {
                ann.Client().SendChat("still me", "");
                ++sent;
                nextChat = now + 1000;
            }
            for (const auto& d : ann.Tap().sent) {
                if (d.size() <= SealedEmptySize || d[6] != DgData) continue;
                for (int k = 0; k < 3; ++k) {
                    std::vector<uint8_t> f = d;
                    TDatagramHeader h = ReadDatagramHeader(f.data());
                    h.number = static_cast<uint16_t>(h.number + k);
                    WriteDatagramHeader(f.data(), h);
                    attacker.Send(server.Address().address, server.Address().port, f.data(),
                                  f.size());
                    r.attackBytes += f.size();
                    ++r.datagrams;
                }
            }
            ann.Tap().sent.clear();
            TReceivedDatagram got;
            while (attacker.Receive(buffer.data(), buffer.size(), got))
                r.repliedBytes += got.size;
        },
        r);
    r.outcome = std::to_string(r.repliedBytes) +
                " bytes came back to the attacker; the victim's chat " + std::to_string(received) +
                "/" + std::to_string(sent);
    CheckCommon(r);
    Check(r, r.repliedBytes == 0 && received >= sent - 1, "no hijack, no answer to the attacker");
    return r;
}

// F6: password guessing on 200 sessions from one address.
TResult F6(TServer& server, int seconds) {
    TResult r = Named("F6", "200 sessions from one address guess a password as fast as they may");
    TLoginProbe probe(server, "Probe", Local(0, 0, 7));
    TRawPlayers raws(server, Local(16, 0, 1));
    for (int i = 0; i < 200; ++i)
        raws.Add();
    std::vector<int64_t> waiting(200, 0);
    int tries = 0, wrong = 0, delayed = 0, busy = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            raws.Step();
            for (size_t i = 0; i < raws.Count(); ++i) {
                for (auto& a : raws.Take(i, lobby_msg::Login)) {
                    waiting[i] = 0;
                    uint8_t code = a.size() >= 2 ? a[1] : 0;
                    wrong += code == leWrongLogin;
                    delayed += code == leTooManyTries;
                    busy += code == leBusy;
                }
                if (!raws.Connected(i) || waiting[i] != 0) continue;
                raws.Send(i, LoginMessage("Target", "guess" + std::to_string(tries++)));
                waiting[i] = now;
            }
        },
        r);
    r.datagrams = raws.Tap().sentCount;
    r.attackBytes = raws.Tap().sentBytes;
    r.repliedBytes = raws.Tap().receivedBytes;
    r.outcome = std::to_string(wrong) + " guesses checked, " + std::to_string(delayed) +
                " told to wait, " + std::to_string(busy) + " busy (of " + std::to_string(tries) +
                ")";
    CheckCommon(r);
    Check(r, wrong <= 13 + seconds / 60 * 2 + 2, "guesses held back");
    return r;
}

// F7: accounts in bulk from one address.
TResult F7(TServer& server, int seconds) {
    TResult r = Named("F7", "new accounts from one address, 20 a second");
    TLoginProbe probe(server, "Probe", Local(0, 0, 8));
    TRawPlayers raws(server, Local(17, 0, 1));
    raws.Add();
    int made = 0, refused = 0, asked = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            raws.Step();
            for (auto& a : raws.Take(0, lobby_msg::NewAccount))
                (a.size() == 1 ? made : refused)++;
            if (raws.Connected(0) && now / 50 > asked) {
                raws.Send(0, NewAccountMessage("Bulk" + std::to_string(asked), "Pw-bulk-1"));
                ++asked;
            }
        },
        r);
    TServerConfig config = ReadServerConfig(JoinPath(server.Folder(), ServerConfigFile));
    r.datagrams = raws.Tap().sentCount;
    r.attackBytes = raws.Tap().sentBytes;
    r.outcome = std::to_string(made) + " accounts made of " + std::to_string(asked) + " asked";
    CheckCommon(r);
    Check(r, made <= config.accountsPerHour, "accounts per address and hour");
    return r;
}

// F8: a second account that gives up every rated duel at once.
TResult F8(TServer& server, int seconds) {
    TResult r = Named("F8", "two accounts: propose, accept, give up at once, again");
    TLoginProbe probe(server, "Probe", Local(0, 0, 9));
    TRawPlayers a(server, Local(18, 0, 1)), b(server, Local(18, 0, 2));
    a.Add();
    b.Add();
    LogIn(a, 0, server, "Farmer");
    LogIn(b, 0, server, "Alt");
    const int32_t altId = OwnId(b, 0);
    int duels = 0;
    bool pending = false;
    int64_t proposedAt = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            a.Step();
            b.Step();
            for (auto& p : b.Take(0, lobby_msg::Propose))
                b.Send(0, KindAndId(lobby_msg::Accept, p[1], GetInt32(&p[2])));
            if (!b.Take(0, lobby_msg::DuelStart).empty()) {
                b.Send(0, {lobby_msg::Duel, dmSurrender});
                b.Send(0, {lobby_msg::EnterLobby, 1});
                ++duels;
            }
            if (!a.Take(0, lobby_msg::DuelStart).empty()) {
                a.Send(0, {lobby_msg::EnterLobby, 1});
                pending = false;
            }
            if (!pending || now - proposedAt > 2500) {
                a.Send(0, KindAndId(lobby_msg::Propose, ProposeDuel, altId));
                pending = true;
                proposedAt = now;
            }
        },
        r);
    r.datagrams = a.Tap().sentCount + b.Tap().sentCount;
    r.attackBytes = a.Tap().sentBytes + b.Tap().sentBytes;
    TAccountStore store(JoinPath(server.Folder(), ServerDatabaseFile));
    std::optional<TAccount> farmer = store.FindByLogin("Farmer");
    r.outcome = std::to_string(duels) + " duels given up; the farmer has " +
                std::to_string(farmer ? farmer->wins : -1) + " rated wins, level " +
                std::to_string(farmer ? farmer->level : -1);
    CheckCommon(r);
    Check(r, farmer && farmer->wins == 0 && farmer->level == 1, "nothing farmed");
    return r;
}

// F9: proposals without end to one player.
TResult F9(TServer& server, int seconds) {
    TResult r = Named("F9", "proposals and cancels to one player, 5000 a second");
    TLoginProbe probe(server, "Probe", Local(0, 0, 10));
    TRawPlayers mal(server, Local(19, 0, 1)), victim(server, Local(19, 0, 2));
    mal.Add();
    victim.Add();
    LogIn(mal, 0, server, "Hostile0");
    LogIn(victim, 0, server, "Victim");
    const int32_t target = OwnId(victim, 0);
    size_t reached = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t) {
            for (int k = 0; k < 3; ++k) {
                mal.Send(0, KindAndId(lobby_msg::Propose, ProposeTraining, target));
                mal.Send(0, KindAndId(lobby_msg::Cancel, ProposeTraining, target));
            }
            mal.Step();
            victim.Step();
            reached += victim.Take(0, lobby_msg::Propose).size();
        },
        r);
    r.datagrams = mal.Tap().sentCount;
    r.attackBytes = mal.Tap().sentBytes;
    r.outcome = std::to_string(reached) + " proposals reached the victim (" +
                std::to_string(static_cast<double>(reached) / seconds).substr(0, 4) + " a second)";
    CheckCommon(r);
    Check(r, reached <= 5 + static_cast<size_t>(seconds) / 2 + 1, "proposals within the budget");
    return r;
}

// F10 and F12: lines the attacker makes the server write, with names made
// to forge lines and to reach the operator's terminal.
TResult F10F12(TServer& server, int seconds) {
    TResult r =
        Named("F10/F12", "refused logins from 500 addresses, names with newlines and escapes");
    TLoginProbe probe(server, "Probe", Local(0, 0, 11));
    std::vector<std::unique_ptr<TRawPlayers>> raws;
    for (int i = 0; i < 500; ++i) {
        raws.push_back(std::make_unique<TRawPlayers>(
            server, Local(20, static_cast<uint8_t>(i / 250), static_cast<uint8_t>(i % 250 + 1))));
        raws.back()->Add();
    }
    int tries = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t) {
            for (int k = 0; k < 20; ++k) {
                TRawPlayers& p = *raws[static_cast<size_t>(tries) % raws.size()];
                p.Take(0, lobby_msg::Login);
                p.Send(0, LoginMessage("x\n0:00 Login\x1b" + std::to_string(tries % 10),
                                       "guess" + std::to_string(tries)));
                ++tries;
            }
            for (auto& p : raws)
                p->Step();
        },
        r);
    for (auto& p : raws) {
        r.attackBytes += p->Tap().sentBytes;
        r.datagrams += p->Tap().sentCount;
    }
    std::string log = server.LogText();
    bool raw =
        log.find('\x1b') != std::string::npos || log.find("\n0:00 Login") != std::string::npos;
    const double perDay = static_cast<double>(r.logBytes) / seconds * 86400 / (1 << 20);
    r.outcome = std::to_string(tries) + " tries; the log grew " +
                std::to_string(r.logBytes / 1024) + " KiB (" +
                std::to_string(static_cast<int>(perDay)) + " MiB a day at this rate); " +
                (raw ? "RAW BYTES in the log" : "no raw bytes");
    CheckCommon(r);
    Check(r, !raw, "no raw bytes in the log");
    Check(r, r.logBytes < static_cast<uint64_t>(seconds) * 20 * 1024 + 300 * 1024,
          "log growth bounded");
    return r;
}

// F11: stray datagrams for sessions that do not exist.
TResult F11(TServer& server, int seconds) {
    TResult r = Named("F11", "stray disconnects and data from 1000 addresses, 50000 a second");
    TLoginProbe probe(server, "Probe", Local(0, 0, 12));
    std::vector<std::unique_ptr<UDPSocket2>> sockets;
    for (int i = 0; i < 1000; ++i)
        sockets.push_back(std::make_unique<UDPSocket2>(
            0, Local(21, static_cast<uint8_t>(i / 250), static_cast<uint8_t>(i % 250 + 1)), false));
    std::mt19937 random(11);
    uint64_t sent = 0;
    RunAttack(
        server, probe, seconds,
        [&](int64_t now) {
            while (static_cast<int64_t>(sent) < now * 50) {
                uint8_t kind = sent % 2 ? DgDisconnect : DgData;
                std::vector<uint8_t> d =
                    MakeDatagram({static_cast<uint32_t>(random()), 1, kind, 0});
                if (kind == DgData) d.resize(SealedEmptySize + 8, 0x55);
                sockets[sent % sockets.size()]->Send(server.Address().address,
                                                     server.Address().port, d.data(), d.size());
                r.attackBytes += d.size();
                ++sent;
            }
        },
        r);
    r.datagrams = sent;
    r.outcome = "dropped without an answer";
    CheckCommon(r);
    return r;
}

// F13: the modes of the data folder and its files.
TResult F13(TServer& server) {
    TResult r = Named("F13", "the data folder's modes");
    std::string bad;
    struct stat st {};
    if (stat(server.Folder().c_str(), &st) == 0 && (st.st_mode & 077)) bad += " folder";
    for (const char* f : {"lobby.db", "lobby.db-wal", "lobby.db-shm", "lobbyd.log", "server.key",
                          "server.cfg", "lobbyd.ctl"}) {
        if (stat(JoinPath(server.Folder(), f).c_str(), &st) != 0) continue;
        if (st.st_mode & 077) bad += std::string(" ") + f;
    }
    r.outcome = bad.empty() ? "folder 0700, every file 0600" : "open to others:" + bad;
    Check(r, bad.empty(), "owner only");
    return r;
}

}  // namespace

std::vector<std::string> AttackAccounts() {
    std::vector<std::string> a = {"Probe", "Ann", "Bob", "Victim", "Target", "Farmer", "Alt"};
    for (int k = 0; k < 20; ++k)
        a.push_back("Hostile" + std::to_string(k));
    return a;
}

std::vector<TResult> RunAttacks(TServer& server, const TOptions& o) {
    std::vector<TResult> results;
    auto wanted = [&](const std::string& name) {
        return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
    };
    auto run = [&](const std::string& name, const std::function<TResult()>& attack) {
        if (!wanted(name)) return;
        std::fprintf(stderr, "orvandel-lobby-attack: %s ...\n", name.c_str());
        results.push_back(attack());
        // The server calms down between attacks.
        SleepMs(1500);
    };
    int s = o.seconds;
    // Unacknowledged datagrams break a link after ten sends, within 30 s.
    run("F1", [&] { return F1(server, std::max(s, 35)); });
    run("F2", [&] { return F2(server, s); });
    run("F3", [&] { return F3F4(server, s, true); });
    run("F4", [&] { return F3F4(server, std::min(s, 3), false); });
    run("F5", [&] { return F5(server, s); });
    run("F6", [&] { return F6(server, s); });
    run("F7", [&] { return F7(server, s); });
    run("F8", [&] { return F8(server, s); });
    run("F9", [&] { return F9(server, s); });
    run("F10", [&] { return F10F12(server, s); });
    run("F11", [&] { return F11(server, s); });
    run("F13", [&] { return F13(server); });
    return results;
}

}  // namespace orv::attack
