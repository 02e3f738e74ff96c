// The attacks on the lobby server that once worked, one test each, on the
// in-memory network with its simulated clock (one loop = 10 ms): every one
// must end bounded. A flooding player is cut off with its queue under the
// cap; half-open and spoofed requests hold no slot; a captured login or data
// datagram replayed elsewhere opens nothing; nothing secret is on the wire in
// the clear; guessing, new accounts, farming and proposals are held to their
// budgets; the log stays within its budget and holds no raw bytes; stray
// datagrams change nothing. Through every flood an honest player logs in
// within a simulated second. The heavy floods against a real server are
// orvandel-lobby-attack's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "engine/core/log.h"
#include "engine/net/datagram.h"
#include "engine/net/session_crypto.h"
#include "game/lobby/protocol_messages.h"
#include "server/server_log.h"
#include "server/server_setup.h"
#include "tests/server/lobby_harness.h"

namespace orv::test {
namespace {

std::vector<uint8_t> KindAndId(uint8_t type, uint8_t kind, int32_t id) {
    std::vector<uint8_t> m{type, kind, 0, 0, 0, 0};
    PutInt32(&m[2], id);
    return m;
}

std::vector<uint8_t> IdRequest(uint8_t type, int32_t id) {
    std::vector<uint8_t> m{type, 0, 0, 0, 0};
    PutInt32(&m[1], id);
    return m;
}

int CountType(const TRawSide& raw, uint8_t type) {
    return static_cast<int>(raw.OfType(type).size());
}

// A socket on the wire at an attacker's address: what it sends, and how
// much comes back to it.
struct TSpy {
    TSpy(TMemoryNetwork& wire, TNetAddress at)
        : wire_(wire), at_(at), socket_(wire.Open(at.address, at.port)) {}
    void Send(TNetAddress to, const std::vector<uint8_t>& d) { wire_.Inject({at_, to, d}); }
    size_t Received() {
        std::vector<uint8_t> buffer(ReceiveBufferSize);
        TReceivedDatagram got;
        while (socket_->Receive(buffer.data(), buffer.size(), got))
            ++received_;
        return received_;
    }

private:
    TMemoryNetwork& wire_;
    TNetAddress at_;
    std::unique_ptr<TDatagramSocket> socket_;
    size_t received_ = 0;
};

// The player's own id, from the player list the server sends it.
int32_t OwnId(TLobbyHarness& h, TRawSide& raw) {
    raw.Send({lobby_msg::PlayerList});
    h.LoopUntil([&] { return CountType(raw, lobby_msg::PlayerList) > 0; });
    auto lists = raw.OfType(lobby_msg::PlayerList);
    return lists.empty() ? 0 : GetInt32(lists.back().data() + PlayerListOwnId);
}

// Answers of one type and code.
int Answers(const TRawSide& raw, uint8_t type, uint8_t code) {
    int n = 0;
    for (const auto& m : raw.OfType(type))
        n += m.size() >= 2 && m[1] == code;
    return n;
}

class LobbySecurityTest : public ::testing::Test {
protected:
    // A raw client logged in to a new account (made through a client on an
    // address of its own, so the raw one's address keeps its quotas).
    TRawSide& LoggedInRaw(const std::string& login, uint32_t address = 0) {
        TClientSide& maker = h.AddClient();
        EXPECT_EQ(h.Create(maker, login, "Pw-" + login), psAccepted);
        TRawSide& raw = h.AddRaw(address);
        raw.Send(LoginMessage(login, "Pw-" + login));
        EXPECT_TRUE(h.LoopUntil([&] { return CountType(raw, lobby_msg::Login) > 0; }));
        raw.Send({lobby_msg::EnterLobby, 1});
        h.Loop(10);
        return raw;
    }
    // An honest player logs in on a client of his own; the simulated time it took.
    int64_t HonestLogin(const std::string& login) {
        TClientSide& c = h.AddClient();
        EXPECT_EQ(h.Create(c, login, "Pw-" + login), psAccepted);
        const int64_t start = h.now;
        EXPECT_TRUE(h.Login(c, login, "Pw-" + login)) << login;
        return h.now - start;
    }
    // The server's side of a raw client's connection.
    std::optional<TConnectionInfo> ServerSide(const TRawSide& raw) {
        for (TConnectionId id : h.server->Network().Connections()) {
            auto info = h.server->Network().Info(id);
            if (info && info->remote == raw.address) return info;
        }
        return std::nullopt;
    }

    TLobbyHarness h;
};

// F1: one logged-in player who acknowledges nothing and asks without end.
TEST_F(LobbySecurityTest, F1AFloodingPlayerIsCutOffWithItsQueueUnderTheCap) {
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    TRawSide& mal = LoggedInRaw("Mal");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Mal"); }));
    const int entered = ann.Count("LOBBY\\USERENTERED");
    // From now on Mal's network acknowledges nothing.
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        return !(d.from == mal.address && d.data[6] == DgAcknowledgement);
    });
    const int32_t annId = ann.client->OwnPlayerId();
    size_t mostQueued = 0;
    const size_t cap = static_cast<size_t>(FastServerConfig().sendQueueKB) << 10;
    // Unacknowledged, the server's datagrams to Mal are sent ten times and
    // the link is cut within 30 s.
    auto cut = [&] { return !ServerSide(mal).has_value(); };
    for (int loop = 0; loop < 3200 && !cut(); ++loop) {
        if (mal.net->IsConnected(mal.conn)) {
            // Twenty requests every 10 ms, dozens of them in every datagram:
            // the list, a profile, the lobby, a proposal and its cancel.
            for (int k = 0; k < 4; ++k) {
                mal.Send({lobby_msg::PlayerList});
                mal.Send(IdRequest(lobby_msg::PlayerInfo, annId));
                mal.Send({lobby_msg::EnterLobby, 1});
                mal.Send(KindAndId(lobby_msg::Propose, ProposeTraining, annId));
                mal.Send(KindAndId(lobby_msg::Cancel, ProposeTraining, annId));
            }
        }
        if (auto info = ServerSide(mal)) mostQueued = std::max(mostQueued, info->queuedBytes);
        h.Loop();
        if (loop == 100) {
            // Honest chat goes on meanwhile, and arrives within a second.
            const int64_t start = h.now;
            const int before = bob.Count("LOBBY\\ADDSTRING");
            ann.client->SendChat("are you there?", "Bob");
            ASSERT_TRUE(h.LoopUntil([&] { return bob.Count("LOBBY\\ADDSTRING") > before; }, 100));
            EXPECT_LT(h.now - start, 1000);
        }
    }
    // Taking nothing in, Mal is cut off; what waited for him never passed the cap.
    EXPECT_TRUE(cut());
    EXPECT_GT(mostQueued, 0u);
    EXPECT_LE(mostQueued, cap);
    EXPECT_EQ(h.server->Stats().loggedIn, 2u);
    // Entering the lobby again and again was told to nobody; asking again and
    // again was cut to the budgets: a proposal every 2 s at most.
    EXPECT_EQ(ann.Count("LOBBY\\USERENTERED"), entered);
    EXPECT_LE(ann.Count("LOBBY\\ADDPROPOSAL"), 5 + 3200 / 200 + 1);
    EXPECT_GT(h.server->Stats().throttled, 1000u);
    h.wire.SetFilter({});
    EXPECT_LT(HonestLogin("Cat"), 1000);
}

// F2: requests that never come back with their cookie, from spoofed
// addresses; and real handshakes from one address.
TEST_F(LobbySecurityTest, F2HalfOpenRequestsHoldNoSlotAndGetNoLargerAnswer) {
    uint64_t asked = 0, answered = 0;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.from.address == TLobbyHarness::ServerIp() && d.to.address >> 24 == 99)
            answered += d.data.size();
        return true;
    });
    for (uint32_t i = 0; i < 4300; ++i) {
        TKeyPair pair = GenerateKeyPair();
        std::vector<uint8_t> d = MakeDatagram({0x10000 + i, static_cast<uint16_t>(i), DgRequest, 0},
                                              pair.publicKey.data(), pair.publicKey.size());
        asked += d.size();
        h.wire.Inject({{MakeAddress(static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                                    static_cast<uint8_t>(i), 99),
                        1234},
                       {TLobbyHarness::ServerIp(), 4996},
                       d});
        if (i % 100 == 0) h.Loop();
    }
    h.Loop(5);
    EXPECT_EQ(h.server->Network().LiveCount(), 0);
    EXPECT_EQ(h.server->Stats().sessions, 0u);
    EXPECT_LE(answered, asked);
    EXPECT_LT(HonestLogin("Ann"), 1000);
    // From one address that completes every handshake: its share, no more.
    const uint32_t one = MakeAddress(10, 66, 0, 1);
    for (int i = 0; i < 50; ++i)
        h.AddRaw(one);
    h.Loop(10);
    int connected = 0;
    for (const auto& raw : h.raws)
        connected += raw->net->IsConnected(raw->conn);
    EXPECT_EQ(connected, FastServerConfig().guestsPerAddress);
    EXPECT_LE(h.server->Stats().sessions, static_cast<size_t>(1 + FastServerConfig().perAddress));
    EXPECT_LT(HonestLogin("Bob"), 1000);
    // Not logged in within the time, they are closed.
    h.Loop(FastServerConfig().loginSeconds * 100 + 400);
    EXPECT_EQ(h.server->Stats().sessions, 2u);
    h.wire.SetFilter({});
}

// F3: a captured login, replayed on a new session and on the old one.
TEST_F(LobbySecurityTest, F3AReplayedLoginLogsNobodyIn) {
    TClientSide& ann = h.AddClient();
    ASSERT_EQ(h.Create(ann, "Ann", "Secret-1"), psAccepted);
    std::vector<TMemoryDatagram> captured;
    const TNetAddress annAt = {MakeAddress(10, 0, 1, static_cast<uint8_t>(h.hosts)), 0};
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.from.address == annAt.address) captured.push_back(d);
        return true;
    });
    ASSERT_TRUE(h.Login(ann, "Ann", "Secret-1"));
    h.wire.SetFilter({});
    ASSERT_FALSE(captured.empty());
    // Every datagram of the login again, as they were, from another address
    // and from Ann's own, while she plays on.
    for (TNetAddress from : {TNetAddress{MakeAddress(10, 9, 9, 9), 5555}, captured[0].from}) {
        for (const TMemoryDatagram& d : captured)
            h.wire.Inject({from, d.to, d.data});
        h.Loop(50);
    }
    EXPECT_EQ(h.server->Stats().loggedIn, 1u);
    EXPECT_TRUE(ann.client->LoggedIn());
    EXPECT_EQ(ann.Count("LOBBY\\USERLEFT"), 0);
    EXPECT_TRUE(ann.boxes.empty() || ann.boxes.back().find("40") == std::string::npos);
    // A fresh session of the attacker with the captured datagrams in it opens nothing.
    TRawSide& mal = h.AddRaw(MakeAddress(10, 9, 9, 8));
    for (const TMemoryDatagram& d : captured)
        if (d.data[6] == DgData) h.wire.Inject({mal.address, d.to, d.data});
    h.Loop(50);
    EXPECT_EQ(h.server->Stats().loggedIn, 1u);
    EXPECT_TRUE(mal.got.empty());
}

// F4: what a login leaves on the wire.
TEST_F(LobbySecurityTest, F4NothingSecretIsOnTheWireInTheClear) {
    std::vector<std::vector<uint8_t>> wire;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        wire.push_back(d.data);
        return true;
    });
    TClientSide& ann = h.AddClient();
    ASSERT_EQ(h.Create(ann, "Ann", "Secret-1"), psAccepted);
    ASSERT_TRUE(h.Login(ann, "Ann", "Secret-1"));
    ann.client->Logout();
    h.Loop(20);
    ASSERT_TRUE(h.Login(ann, "Ann", "Secret-1"));
    h.wire.SetFilter({});
    const std::string secrets[] = {"Secret", "cret-1", "Ann@example.org"};
    std::set<std::vector<uint8_t>> seen;
    for (const auto& d : wire) {
        for (const std::string& s : secrets)
            EXPECT_EQ(std::search(d.begin(), d.end(), s.begin(), s.end()), d.end()) << s;
        // Past the handshake every datagram is sealed; no two carry the same bytes.
        if (d[6] == DgData && d.size() > SealedEmptySize) {
            EXPECT_TRUE(seen.insert(d).second);
        }
    }
    EXPECT_GT(seen.size(), 4u);
}

// F5: a session taken from another address, and its acknowledgements.
TEST_F(LobbySecurityTest, F5ASessionCannotBeTakenFromAnotherAddress) {
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    std::vector<std::vector<uint8_t>> annData;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.to.address == TLobbyHarness::ServerIp() && d.data[6] == DgData &&
            d.from.address == MakeAddress(10, 0, 1, 1))
            annData.push_back(d.data);
        return true;
    });
    ann.client->SendChat("first", "");
    h.Loop(30);
    h.wire.SetFilter({});
    ASSERT_FALSE(annData.empty());
    TSpy spy(h.wire, {MakeAddress(10, 6, 6, 6), 4444});
    // Ann's last datagram again, and forged ones with her session id and the
    // next numbers, from the attacker's address.
    const TDatagramHeader last = ReadDatagramHeader(annData.back().data());
    spy.Send({TLobbyHarness::ServerIp(), 4996}, annData.back());
    for (int k = 1; k <= 3; ++k) {
        std::vector<uint8_t> forged = annData.back();
        TDatagramHeader f = last;
        f.number = static_cast<uint16_t>(last.number + k);
        WriteDatagramHeader(forged.data(), f);
        spy.Send({TLobbyHarness::ServerIp(), 4996}, forged);
    }
    h.Loop(30);
    // Nothing came back to the attacker, not even an acknowledgement, and
    // Ann's session stayed where it was.
    EXPECT_EQ(spy.Received(), 0u);
    const int before = bob.Count("LOBBY\\ADDSTRING");
    ann.client->SendChat("still me", "");
    ASSERT_TRUE(h.LoopUntil([&] { return bob.Count("LOBBY\\ADDSTRING") > before; }, 100));
    EXPECT_EQ(bob.client->ChatText(), std::string("Ann\0still me", 12));
}

// F6: guessing a password on one connection, and on many from one address.
TEST_F(LobbySecurityTest, F6GuessingIsHeldBackWithoutUsingUpTheHashers) {
    TClientSide& ann = h.AddClient();
    ASSERT_EQ(h.Create(ann, "Ann", "Secret-1"), psAccepted);
    const uint32_t attacker = MakeAddress(10, 77, 0, 1);
    int wrong = 0, delayed = 0, tries = 0;
    const int64_t start = h.now;
    // 30 simulated seconds of guessing, as fast as the server lets.
    while (h.now - start < 30000) {
        TRawSide& mal = h.AddRaw(attacker);
        for (int k = 0; k < 10 && !mal.ended && mal.net->IsConnected(mal.conn); ++k) {
            mal.got.clear();
            mal.Send(LoginMessage("Ann", "guess" + std::to_string(tries++)));
            h.LoopUntil([&] { return !mal.got.empty() || mal.ended; }, 200);
            wrong += Answers(mal, lobby_msg::Login, leWrongLogin);
            delayed += Answers(mal, lobby_msg::Login, leTooManyTries);
        }
        mal.net->Disconnect(mal.conn, false);
        h.Loop(5);
    }
    // Three free failures, then waits of 1, 2, 4, 8 and 16 s: at most eight
    // guesses reached the hashers in 30 s.
    EXPECT_LE(wrong, 8);
    EXPECT_GT(delayed, 0);
    // Ann herself, from home, waits too (her account is under attack) but
    // another player from elsewhere logs in at once.
    EXPECT_LT(HonestLogin("Bob"), 1000);
    EXPECT_GT(h.server->Stats().loginsDelayed, 0u);
}

// F7: accounts made in bulk from one address.
TEST_F(LobbySecurityTest, F7AnAddressMakesItsAccountsForTheHourNoMore) {
    TRawSide& mal = h.AddRaw(MakeAddress(10, 88, 0, 1));
    for (int i = 0; i < 20; ++i) {
        mal.Send(NewAccountMessage("Bulk" + std::to_string(i), "Pw-bulk"));
        h.LoopUntil([&] { return CountType(mal, lobby_msg::NewAccount) > i; }, 300);
    }
    EXPECT_EQ(Answers(mal, lobby_msg::NewAccount, leTooManyAccounts), 15);
    EXPECT_EQ(h.store.AccountCount(), FastServerConfig().accountsPerHour);
    // An hour later the address may make more.
    h.now += 3600 * 1000;
    mal.got.clear();
    TRawSide& later = h.AddRaw(MakeAddress(10, 88, 0, 1));
    later.Send(NewAccountMessage("Later", "Pw-later"));
    ASSERT_TRUE(h.LoopUntil([&] { return CountType(later, lobby_msg::NewAccount) > 0; }));
    EXPECT_EQ(later.OfType(lobby_msg::NewAccount)[0].size(), 1u);
}

// F8: a second account that gives up at once.
TEST_F(LobbySecurityTest, F8DuelsGivenUpAtOnceFarmNothing) {
    TClientSide& ann = h.Player("Ann");
    TClientSide& alt = h.Player("Alt");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Alt"); }));
    for (int i = 0; i < 10; ++i) {
        const int started = ann.Count("LOBBY\\STARTGAME");
        const int proposals = alt.Count("LOBBY\\ADDPROPOSAL");
        ann.client->Propose(alt.client->OwnPlayerId(), ProposeDuel);
        ASSERT_TRUE(h.LoopUntil([&] { return alt.Count("LOBBY\\ADDPROPOSAL") > proposals; }));
        alt.client->AcceptProposal(static_cast<int>(alt.LastTag("LOBBY\\ADDPROPOSAL")));
        ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\STARTGAME") > started; }));
        alt.client->SendSurrender();
        h.Loop(30);
        ann.client->EnterLobby();
        alt.client->EnterLobby();
        h.Loop(200);  // the proposals' budget
    }
    EXPECT_EQ(h.store.Duels().size(), 10u);
    EXPECT_EQ(h.store.FindByLogin("Ann")->wins, 0);
    EXPECT_EQ(h.store.FindByLogin("Ann")->level, 1);
    EXPECT_EQ(h.store.FindByLogin("Ann")->experience, 0);
}

// F9: proposals without end to one player.
TEST_F(LobbySecurityTest, F9ProposalsReachTheirTargetWithinTheBudget) {
    TRawSide& ann = LoggedInRaw("Ann");
    TRawSide& mal = LoggedInRaw("Mal");
    const int32_t annId = OwnId(h, ann);
    ASSERT_NE(annId, 0);
    for (int loop = 0; loop < 1000; ++loop) {  // ten seconds
        for (int k = 0; k < 20; ++k) {
            mal.Send(KindAndId(lobby_msg::Propose, ProposeTraining, annId));
            mal.Send(KindAndId(lobby_msg::Cancel, ProposeTraining, annId));
        }
        h.Loop();
    }
    // 5 at once, then one every 2 seconds, for proposals and cancels together.
    const int got = CountType(ann, lobby_msg::Propose) + CountType(ann, lobby_msg::Cancel);
    EXPECT_LE(got, 5 + 10 / 2 + 1);
    EXPECT_GT(got, 0);
}

// F10 and F12: a flood of lines an attacker causes, with a name made to forge
// log lines and to reach the operator's terminal.
TEST_F(LobbySecurityTest, F10F12TheLogStaysWithinItsBudgetAndHoldsNoRawBytes) {
    const std::string path = h.folder + "/lobbyd.log";
    TServerLogSettings settings;
    settings.path = path;
    settings.toStderr = false;
    StartServerLog(settings);
    SetLogMode(1, "");
    const auto start = std::chrono::steady_clock::now();
    // Fifteen bytes, as much as a login name carries.
    const std::string forger = "x\n00:00 Login\x1b[";
    int attempts = 0;
    for (int i = 0; i < 150; ++i) {
        TRawSide& mal =
            h.AddRaw(MakeAddress(10, 100, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)));
        for (int k = 0; k < 3 && !mal.ended; ++k) {
            mal.got.clear();
            mal.Send(LoginMessage(forger, "Pw-" + std::to_string(i)));
            ++attempts;
            h.LoopUntil([&] { return !mal.got.empty() || mal.ended; }, 100);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    StopServerLog();
    std::string text = ReadFile(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Every try left a line to write; a hundred of a kind got through, then
    // ten a second, and the rest were summed up.
    const auto lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_LE(lines, 3 * (100 + 10 * seconds) + 20) << seconds << " s";
    EXPECT_LT(lines, attempts);
    EXPECT_NE(text.find("similar lines suppressed: "), std::string::npos);
    for (char bad : {'\x1b', '\r'})
        EXPECT_EQ(text.find(bad), std::string::npos);
    EXPECT_EQ(text.find("\n00:00 Login"), std::string::npos);
    EXPECT_NE(text.find("\"x\\x0A00:00 Login\\x1B[\""), std::string::npos);
}

// F11: stray datagrams for sessions that do not exist, and disconnects.
TEST_F(LobbySecurityTest, F11StrayDatagramsChangeNothing) {
    TClientSide& ann = h.Player("Ann");
    const uint64_t dropped = h.server->Network().Stats().droppedDatagrams;
    for (uint32_t i = 0; i < 20000; ++i) {
        uint8_t kind = i % 2 ? DgDisconnect : DgData;
        h.wire.Inject(
            {{MakeAddress(10, 44, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)), 1000},
             {TLobbyHarness::ServerIp(), 4996},
             MakeDatagram({i * 2654435761u, 1, kind, 0})});
        if (i % 1000 == 0) h.Loop();
    }
    h.Loop(5);
    EXPECT_GE(h.server->Network().Stats().droppedDatagrams - dropped, 19990u);
    EXPECT_TRUE(ann.client->LoggedIn());
    EXPECT_EQ(h.server->Stats().loggedIn, 1u);
    EXPECT_LT(HonestLogin("Bob"), 1000);
}

// F13: the data folder as --init makes it and the server fills it.
TEST_F(LobbySecurityTest, F13TheDataFolderIsTheOwnersOnly) {
    const std::string dir = h.folder + "/data";
    InitDataFolder(dir, "127.0.0.1", 4996);
    {
        TAccountStore store(dir + "/lobby.db");
        store.CreateAccount("Ann", "$argon2id$x", TProfile{});
        struct stat st {};
        for (const char* f : {"lobby.db-wal", "lobby.db-shm"})
            if (stat((dir + "/" + f).c_str(), &st) == 0) {
                EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
            }
    }
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* f : {"lobby.db", "server.key", "server.cfg", "lobbyd.ctl"}) {
        ASSERT_EQ(stat((dir + "/" + f).c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

}  // namespace
}  // namespace orv::test
