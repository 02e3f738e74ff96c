// orvandel-lobby-load: how much one orvandel-lobbyd holds. It makes a data
// folder with N accounts, starts the server, logs N headless players in (on
// the real client code, all on one socket of this process), keeps D duels
// going between 2D of them while the others chat, and then checks that no
// message was lost: every chat line reached every other player once and in
// order, and both sides of every duel and the server's database agree on
// every move and winner. It reports the server's memory and CPU.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/net/address.h"
#include "engine/net/network.h"
#include "engine/platform/net/udp_socket.h"
#include "game/lobby/headless_player.h"
#include "orvandel/version.h"
#include "server/account_store.h"
#include "server/password_hasher.h"
#include "server/server_config.h"
#include "server/server_setup.h"

using namespace orv;

namespace {

class EBadArg : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TOptions {
    std::string lobbyd;
    std::string data;
    int clients = 1000;
    int duels = 100;
    int seconds = 60;
    double chatPerSecond = 20;
    int loginsAtOnce = 32;
    int hashThreads = 0;  // 0: the server's default
    int sendBudget = 0;   // 0: the server's default
    int perSocket = 250;  // clients sharing one socket of this process
    int threads = 4;      // threads of this process driving the clients
    uint16_t port = 0;
};

struct TPlayer {
    int index = 0;
    std::string login;
    bool duellist = false;
    bool started = false;
    bool registered = false;
    THeadlessPlayer* ptr = nullptr;  // what the client's hooks reach
    std::unique_ptr<TLobbyClient> client;
    std::unique_ptr<THeadlessPlayer> player;
    std::vector<int> nextSeq;  // per sender: the chat line expected next
    int sent = 0;
    size_t net = 0;  // which of this process's networks it uses
};

struct TProcessFigures {
    double cpuSeconds = 0;
    long rssKb = 0;
    long peakKb = 0;
};

TProcessFigures ReadProcess(pid_t pid) {
    TProcessFigures f;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> fields;
        std::string w;
        while (rest >> w)
            fields.push_back(w);
        // Fields 14 and 15 of the file (utime, stime) are 11 and 12 here.
        if (fields.size() > 12)
            f.cpuSeconds = (std::stod(fields[11]) + std::stod(fields[12])) /
                           static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) f.peakKb = std::atol(line.c_str() + 6);
    }
    return f;
}

void Usage() {
    std::printf(
        "orvandel-lobby-load: a load check of orvandel-lobbyd.\n\n"
        "usage: orvandel-lobby-load [--clients N] [--duels D] [--seconds S] [--chat R]\n"
        "                           [--logins K] [--hash-threads T] [--send-budget B]\n"
        "                           [--port P] [--data DIR] [--per-socket C] [--threads W]\n"
        "                           [--lobbyd PATH]\n"
        "       orvandel-lobby-load --help | --version\n\n"
        "Makes DIR (default: a new folder under /tmp) with N accounts, starts the server\n"
        "on UDP port P of 127.0.0.1, logs in N players (K at a time), keeps D duels going\n"
        "for S seconds while the other players send R chat lines a second in all, then\n"
        "checks that nothing was lost and reports the server's memory and CPU. T and B\n"
        "set the server's password hashing threads and its send budget a pass\n"
        "(lobbyd.ctl) for the run; C clients share one socket of this process (250),\n"
        "each socket on an address of its own in 127.1/16, and lobbyd.ctl lets an\n"
        "address hold C sessions; W threads drive the clients (4). Sessions are sealed.\n"
        "Defaults: 1000 clients, 100 duels, 60 s, 20 lines a second, 32 logins at a time.\n"
        "Exit status 0 when nothing was lost, 1 otherwise or on bad input.\n");
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "orvandel-lobby-load: %s\n", text.c_str());
    return 1;
}

long Number(const std::string& text, long lo, long hi, const std::string& what) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < lo || v > hi)
        throw EBadArg(what + " needs a number in " + std::to_string(lo) + ".." +
                      std::to_string(hi));
    return v;
}

// Datagrams the system dropped for want of room at the sockets on these ports.
uint64_t SocketDrops(const std::vector<uint16_t>& ports) {
    std::ifstream in("/proc/net/udp");
    std::string line;
    std::getline(in, line);
    uint64_t drops = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w)
            f.push_back(w);
        if (f.size() < 13) continue;
        size_t colon = f[1].find(':');
        if (colon == std::string::npos) continue;
        auto port = static_cast<uint16_t>(std::stoul(f[1].substr(colon + 1), nullptr, 16));
        if (std::find(ports.begin(), ports.end(), port) != ports.end())
            drops += std::stoull(f.back());
    }
    return drops;
}

// A duel this long goes nowhere: the player to move gives it up.
constexpr int StalemateMoves = 1000;

// Sockets of this process so far (the workers are made one after another).
int socketsMade = 0;

uint16_t FreePort() {
    UDPSocket2 probe(0, MakeAddress(127, 0, 0, 1));
    return probe.LocalPort();
}

// The data folder: keys, the settings with the port, and the accounts, which
// share one password and so one hash.
TServerPublicKey Prepare(const TOptions& o, const std::string& dir, uint16_t port,
                         TServerConfig& config) {
    InitDataFolder(dir, "127.0.0.1", port);
    config = ReadServerConfig(JoinPath(dir, ServerConfigFile));
    config.port = port;
    if (o.hashThreads > 0) config.hash.threads = o.hashThreads;
    if (o.sendBudget > 0) config.sendBudget = o.sendBudget;
    // Each socket of this process has an address of its own, which all its
    // clients share, as players behind one router do.
    config.perAddress = std::max(config.perAddress, o.perSocket);
    config.guestsPerAddress = std::max(config.guestsPerAddress, o.perSocket);
    WriteFileAtomic(JoinPath(dir, ServerConfigFile), ServerConfigText(config));
    std::string hash = TPasswordHasher::HashNow("load-pass-1", config.hash);
    TAccountStore store(JoinPath(dir, ServerDatabaseFile));
    for (int i = 0; i < o.clients; ++i)
        store.CreateAccount("load" + std::to_string(i), hash, TProfile{});
    return LoadServerKey(dir).publicKey;
}

pid_t StartServer(const std::string& lobbyd, const std::string& dir) {
    std::string out = JoinPath(dir, "server.out");
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (f) dup2(fileno(f), 2);
        execl(lobbyd.c_str(), lobbyd.c_str(), dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) throw EError("Cannot start " + lobbyd);
    for (int i = 0; i < 200; ++i) {
        SleepMs(50);
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find("serving on UDP port") != std::string::npos) return pid;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            throw EError("The server stopped at once: " + s.str());
    }
    kill(pid, SIGTERM);
    throw EError("The server did not start");
}

std::string MoveText(const std::vector<TMove>& moves) {
    std::string s;
    for (const TMove& m : moves)
        s += (s.empty() ? "" : " ") + std::to_string(m.Card) + ":" + std::to_string(m.Slot);
    return s;
}

// One thread of the loader: its players, on sockets of their own.
class TWorker {
public:
    TWorker(const TOptions& o, int first, int count, uint16_t port, const TServerPublicKey& key)
        : options_(o) {
        size_t sockets = (static_cast<size_t>(count) + o.perSocket - 1) / o.perSocket;
        byConnection_.resize(sockets);
        for (size_t k = 0; k < sockets; ++k) {
            TNetworkOptions no;
            no.sendBudget = 1 << 20;
            no.listener = [this, k](const TNetEvent& e) {
                auto it = byConnection_[k].find(e.connection);
                if (it != byConnection_[k].end()) it->second->HandleNetEvent(e);
            };
            nets_.push_back(std::make_unique<TNetwork>(no));
            const int n = socketsMade++;  // this process's socket number
            nets_.back()->Open(
                std::make_unique<UDPSocket2>(0, MakeAddress(127, 1, static_cast<uint8_t>(n / 250),
                                                            static_cast<uint8_t>(n % 250 + 1))));
            ports.push_back(nets_.back()->LocalPort());
        }
        for (int i = first; i < first + count; ++i) {
            auto p = std::make_unique<TPlayer>();
            p->index = i;
            p->login = "load" + std::to_string(i);
            p->duellist = i < 2 * o.duels;
            p->nextSeq.assign(o.clients, 0);
            p->net = static_cast<size_t>(i - first) / o.perSocket;
            TLobbyClientOptions c;
            c.network = nets_[p->net].get();
            c.serverAddress = "127.0.0.1:" + std::to_string(port);
            c.serverKey = key;
            c.serverConfigPath = "";
            c.hooks = THeadlessPlayer::Hooks(p->ptr);
            c.useDefaultHooks = false;
            p->client = std::make_unique<TLobbyClient>(c);
            THeadlessOptions h;
            h.login = p->login;
            h.password = "load-pass-1";
            h.games = 0;
            h.seek = p->duellist;
            h.giveUpAfterMoves = StalemateMoves;
            p->player = std::make_unique<THeadlessPlayer>(*p->client, h);
            p->ptr = p->player.get();
            if (!p->duellist) talkers_.push_back(p.get());
            players.push_back(std::move(p));
        }
    }

    // Phases the main thread moves through.
    enum TPhase { Login, Window, Drain, Stop };

    void Start(const std::atomic<int>& phase, int loginsAtOnce, double chatPerSecond) {
        thread_ = std::thread([this, &phase, loginsAtOnce, chatPerSecond] {
            Main(phase, loginsAtOnce, chatPerSecond);
        });
    }
    void Join() { thread_.join(); }
    size_t Talkers() const { return talkers_.size(); }

    std::vector<std::unique_ptr<TPlayer>> players;
    std::vector<uint16_t> ports;
    // Read by the main thread while the worker runs.
    std::atomic<int> inLobby{0}, failed{0}, inDuel{0};
    // Read after Join.
    uint64_t deliveries = 0, outOfOrder = 0;
    double latencySum = 0, latencyMax = 0;

private:
    void DrainChat(TPlayer& p) {
        std::string text;
        while (p.client->TakeChatText(text)) {
            size_t zero = text.find('\0');
            if (zero == std::string::npos || text.compare(zero + 1, 1, "L") != 0) continue;
            int sender = -1, seq = -1;
            long long sentAt = 0;
            if (std::sscanf(text.c_str() + zero + 2, "%d %d %lld", &sender, &seq, &sentAt) != 3 ||
                sender < 0 || sender >= options_.clients)
                continue;
            if (seq != p.nextSeq[sender]) ++outOfOrder;
            p.nextSeq[sender] = seq + 1;
            ++deliveries;
            double latency = static_cast<double>(TickCount() - sentAt);
            latencySum += latency;
            latencyMax = std::max(latencyMax, latency);
        }
    }

    void Main(const std::atomic<int>& phase, int loginsAtOnce, double chatPerSecond) {
        size_t started = 0, talker = 0;
        double chatBudget = 0;
        int64_t next = TickCount(), lastChat = next;
        bool stoppedSeeking = false;
        while (phase.load() != Stop) {
            int64_t now = TickCount();
            int lobby = 0, inProgress = 0, bad = 0, duelling = 0;
            for (size_t i = 0; i < started; ++i) {
                THeadlessPlayer& h = *players[i]->player;
                if (h.Failed())
                    ++bad;
                else if (h.InLobby() || h.InDuel())
                    ++lobby;
                else
                    ++inProgress;
                duelling += h.InDuel();
            }
            while (inProgress < loginsAtOnce && started < players.size()) {
                players[started++]->started = true;
                ++inProgress;
            }
            inLobby = lobby;
            failed = bad;
            inDuel = duelling;
            if (phase.load() == Window) {
                chatBudget += chatPerSecond * static_cast<double>(now - lastChat) / 1000.0;
                while (chatBudget >= 1 && !talkers_.empty()) {
                    TPlayer& p = *talkers_[talker++ % talkers_.size()];
                    chatBudget -= 1;
                    if (!p.player->InLobby()) continue;
                    p.client->SendChat("L" + std::to_string(p.index) + " " +
                                           std::to_string(p.sent) + " " + std::to_string(now),
                                       "");
                    ++p.sent;
                }
            }
            lastChat = now;
            if (phase.load() == Drain && !stoppedSeeking) {
                for (auto& p : players)
                    p->player->Seek(false);
                stoppedSeeking = true;
            }
            for (auto& n : nets_)
                n->Step();
            for (size_t i = 0; i < started; ++i) {
                TPlayer& p = *players[i];
                p.player->Poll();
                if (!p.registered && p.client->ConnectionId() != NoConnection) {
                    byConnection_[p.net][p.client->ConnectionId()] = p.client.get();
                    p.registered = true;
                }
                DrainChat(p);
            }
            next += LoopSleepMs;
            now = TickCount();
            if (next > now)
                SleepMs(next - now);
            else
                next = now;
        }
    }

    const TOptions& options_;
    std::vector<std::unique_ptr<TNetwork>> nets_;
    std::vector<std::unordered_map<TConnectionId, TLobbyClient*>> byConnection_;
    std::vector<TPlayer*> talkers_;
    std::thread thread_;
};

int Run(const TOptions& o) {
    std::string dir = o.data;
    if (dir.empty()) {
        char tmpl[] = "/tmp/orv-lobby-load-XXXXXX";
        if (!mkdtemp(tmpl)) return Fail("cannot make a folder under /tmp");
        dir = tmpl;
    }
    uint16_t port = o.port ? o.port : FreePort();
    TServerConfig config;
    std::printf("orvandel-lobby-load: %d clients, %d duels, %d s, data in %s\n", o.clients, o.duels,
                o.seconds, dir.c_str());
    std::fflush(stdout);
    TServerPublicKey key = Prepare(o, dir, port, config);
    pid_t server = StartServer(o.lobbyd, dir);

    std::vector<std::unique_ptr<TWorker>> workers;
    int threads = std::min(o.threads, o.clients);
    for (int t = 0; t < threads; ++t) {
        int first = o.clients * t / threads, last = o.clients * (t + 1) / threads;
        workers.push_back(std::make_unique<TWorker>(o, first, last - first, port, key));
    }
    std::vector<uint16_t> loaderPorts;
    size_t sockets = 0;
    for (auto& w : workers) {
        loaderPorts.insert(loaderPorts.end(), w->ports.begin(), w->ports.end());
        sockets += w->ports.size();
    }
    auto sum = [&](std::atomic<int> TWorker::*field) {
        int n = 0;
        for (auto& w : workers)
            n += ((*w).*field).load();
        return n;
    };
    std::atomic<int> phase{TWorker::Login};
    int64_t loginStart = TickCount();
    // Each thread sends its share of the chat, by the number of its talkers.
    size_t talkers = 0;
    for (auto& w : workers)
        talkers += w->Talkers();
    for (auto& w : workers)
        w->Start(phase, std::max(1, o.loginsAtOnce / threads),
                 talkers ? o.chatPerSecond * static_cast<double>(w->Talkers()) / talkers : 0);

    // Logins, a few at a time.
    while (sum(&TWorker::inLobby) + sum(&TWorker::failed) < o.clients &&
           TickCount() - loginStart < 600000)
        SleepMs(20);
    double loginSeconds = (TickCount() - loginStart) / 1000.0;
    int loggedIn = sum(&TWorker::inLobby);
    std::printf(
        "logins: %d of %d in %.1f s (%.1f a second; Argon2id %llu passes, %zu KiB, %d threads)\n",
        loggedIn, o.clients, loginSeconds, loggedIn / std::max(loginSeconds, 0.001),
        static_cast<unsigned long long>(config.hash.opsLimit), config.hash.memoryBytes >> 10,
        config.hash.threads);
    std::fflush(stdout);

    // The window: duels going on, chat from the others.
    TProcessFigures before = ReadProcess(server);
    uint64_t serverDropsBefore = SocketDrops({port}), loaderDropsBefore = SocketDrops(loaderPorts);
    rusage selfBefore{};
    getrusage(RUSAGE_SELF, &selfBefore);
    int64_t start = TickCount();
    phase = TWorker::Window;
    int samples = 0, duelsMin = o.duels, duelsMax = 0;
    double duelsSum = 0;
    while (TickCount() - start < o.seconds * 1000LL) {
        SleepMs(1000);
        int duels = sum(&TWorker::inDuel) / 2;
        duelsMin = std::min(duelsMin, duels);
        duelsMax = std::max(duelsMax, duels);
        duelsSum += duels;
        ++samples;
    }
    double window = (TickCount() - start) / 1000.0;
    TProcessFigures after = ReadProcess(server);
    uint64_t serverDrops = SocketDrops({port}) - serverDropsBefore;
    uint64_t loaderDrops = SocketDrops(loaderPorts) - loaderDropsBefore;
    rusage selfAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);

    // The last duels end; the last chat lines arrive.
    phase = TWorker::Drain;
    int64_t drainStart = TickCount();
    while (sum(&TWorker::inDuel) > 0 && TickCount() - drainStart < 180000)
        SleepMs(20);
    SleepMs(3000);
    phase = TWorker::Stop;
    for (auto& w : workers)
        w->Join();

    std::vector<TPlayer*> players;
    uint64_t deliveries = 0, outOfOrder = 0;
    double latencySum = 0, latencyMax = 0;
    for (auto& w : workers) {
        for (auto& p : w->players)
            players.push_back(p.get());
        deliveries += w->deliveries;
        outOfOrder += w->outOfOrder;
        latencySum += w->latencySum;
        latencyMax = std::max(latencyMax, w->latencyMax);
    }
    auto failedCount = [&] {
        return std::count_if(players.begin(), players.end(),
                             [](const TPlayer* p) { return p->player->Failed(); });
    };
    uint64_t chatLines = 0, expected = 0, missing = 0;
    for (TPlayer* p : players)
        chatLines += p->sent;
    for (TPlayer* r : players) {
        if (r->player->Failed()) continue;
        for (TPlayer* s : players) {
            if (s == r) continue;
            expected += s->sent;
            if (r->nextSeq[s->index] != s->sent)
                missing += std::abs(s->sent - r->nextSeq[s->index]);
        }
    }

    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);

    // Every duel: both players and the database agree on moves and winner.
    TAccountStore store(JoinPath(dir, ServerDatabaseFile));
    std::unordered_map<std::string, int32_t> ids;
    for (TPlayer* p : players)
        ids[p->login] = store.FindByLogin(p->login)->id;
    std::map<std::string, int> seen;
    for (TPlayer* p : players) {
        int32_t self = ids[p->login];
        for (const TPlayedDuel& r : p->player->Results()) {
            int32_t other = ids.count(r.opponent) ? ids[r.opponent] : 0;
            int32_t first = r.localPlayer == 0 ? self : other;
            int32_t second = r.localPlayer == 0 ? other : self;
            seen[std::to_string(first) + "-" + std::to_string(second) + " " +
                 std::to_string(r.winner) + " " + MoveText(r.moves)]++;
        }
    }
    std::vector<TDuelResult> duels = store.Duels();
    uint64_t disagreements = 0, moves = 0, notWon = 0, stalemates = 0;
    for (const TDuelResult& d : duels) {
        std::string k = std::to_string(d.players[0]) + "-" + std::to_string(d.players[1]) + " " +
                        std::to_string(d.winner) + " " + d.moves;
        auto it = seen.find(k);
        if (it == seen.end() || it->second != 2) ++disagreements;
        if (it != seen.end()) it->second -= 2;
        moves += d.moveCount;
        // Duels that go nowhere are given up by the player to move.
        if (d.reason == "surrender" && d.moveCount >= StalemateMoves)
            ++stalemates;
        else if (d.reason != "win")
            ++notWon;
    }
    for (const auto& [k, count] : seen)
        if (count != 0) ++disagreements;

    std::printf(
        "duels at once: min %d, mean %.1f, max %d; %zu duels stored, %llu moves, %llu given up "
        "as stalemates after %d moves\n",
        duelsMin, samples ? duelsSum / samples : 0.0, duelsMax, duels.size(),
        static_cast<unsigned long long>(moves), static_cast<unsigned long long>(stalemates),
        StalemateMoves);
    std::printf("chat: %llu lines, %llu deliveries of %llu, latency mean %.0f ms, max %.0f ms\n",
                static_cast<unsigned long long>(chatLines),
                static_cast<unsigned long long>(deliveries),
                static_cast<unsigned long long>(expected),
                deliveries ? latencySum / deliveries : 0.0, latencyMax);
    auto cpu = [](const rusage& r) {
        return r.ru_utime.tv_sec + r.ru_stime.tv_sec +
               (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    std::printf(
        "server: %.1f MiB resident at the end of the window (peak %.1f MiB), "
        "%.2f CPU seconds a second in the window\n",
        after.rssKb / 1024.0, after.peakKb / 1024.0,
        (after.cpuSeconds - before.cpuSeconds) / window);
    std::printf("this loader: %.2f CPU seconds a second in the window, %d threads, %zu sockets\n",
                (cpu(selfAfter) - cpu(selfBefore)) / window, threads, sockets);
    std::printf(
        "datagrams the system dropped in the window (full receive buffers, the\n"
        "transport sent them again): %llu at the server, %llu at this loader\n",
        static_cast<unsigned long long>(serverDrops), static_cast<unsigned long long>(loaderDrops));
    std::printf(
        "lost: %llu chat lines, %llu out of order, %llu duels in disagreement, "
        "%llu duels not won by play, %zd players failed\n",
        static_cast<unsigned long long>(missing), static_cast<unsigned long long>(outOfOrder),
        static_cast<unsigned long long>(disagreements), static_cast<unsigned long long>(notWon),
        failedCount());
    for (TPlayer* p : players)
        if (p->player->Failed())
            std::printf("  %s failed: %s\n", p->login.c_str(), p->player->FailureText().c_str());
    bool clean = missing == 0 && outOfOrder == 0 && disagreements == 0 && failedCount() == 0 &&
                 notWon == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%s\n", clean ? "nothing lost" : "LOSSES");
    return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TOptions o;
    o.lobbyd = ExecutableFolder() + "orvandel-lobbyd";
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= args.size()) throw EBadArg(a + " needs a value");
                return args[++i];
            };
            if (a == "--help" || a == "-h") {
                Usage();
                return 0;
            } else if (a == "--version") {
                std::fputs(VersionLine("orvandel-lobby-load").c_str(), stdout);
                return 0;
            } else if (a == "--clients") {
                o.clients = static_cast<int>(Number(value(), 2, 3900, a));
            } else if (a == "--duels") {
                o.duels = static_cast<int>(Number(value(), 0, 1950, a));
            } else if (a == "--seconds") {
                o.seconds = static_cast<int>(Number(value(), 1, 86400, a));
            } else if (a == "--chat") {
                o.chatPerSecond = static_cast<double>(Number(value(), 0, 100000, a));
            } else if (a == "--logins") {
                o.loginsAtOnce = static_cast<int>(Number(value(), 1, 1000, a));
            } else if (a == "--hash-threads") {
                o.hashThreads = static_cast<int>(Number(value(), 1, 64, a));
            } else if (a == "--send-budget") {
                o.sendBudget = static_cast<int>(Number(value(), 8192, 1 << 24, a));
            } else if (a == "--threads") {
                o.threads = static_cast<int>(Number(value(), 1, 64, a));
            } else if (a == "--per-socket") {
                o.perSocket = static_cast<int>(Number(value(), 1, 4000, a));
            } else if (a == "--port") {
                o.port = static_cast<uint16_t>(Number(value(), 1, 65535, a));
            } else if (a == "--data") {
                o.data = value();
            } else if (a == "--lobbyd") {
                o.lobbyd = value();
            } else {
                throw EBadArg("unknown option " + a + " (try --help)");
            }
        }
        if (2 * o.duels > o.clients) throw EBadArg("--duels needs two clients a duel");
        if (access(o.lobbyd.c_str(), X_OK) != 0) throw EBadArg("no server program " + o.lobbyd);
        return Run(o);
    } catch (const EBadArg& e) {
        return Fail(e.what());
    } catch (const TBaseException& e) {
        return Fail(e.Text());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
