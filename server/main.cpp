// orvandel-lobbyd: the lobby server. --init makes a data folder; given a data
// folder it serves until SIGINT or SIGTERM.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/net/udp_socket.h"
#include "orvandel/version.h"
#include "server/account_admin.h"
#include "server/account_store.h"
#include "server/lobby_server.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_setup.h"

using namespace orv;

namespace {

// Set by OnSignal and polled by the server's loop. It is atomic because a signal may be delivered
// on any thread of the process, the hasher's workers included.
std::atomic<bool> stopRequested{false};

// Does nothing but store the flag: a signal handler must not allocate, lock or write to the log,
// so that work waits until Run has returned in Serve.
void OnSignal(int) {
    stopRequested = true;
}

void PrintHelp() {
    std::printf(
        "orvandel-lobbyd: the Orvandel lobby server.\n\n"
        "usage:\n"
        "  orvandel-lobbyd --init DIR [--host NAME] [--port N]\n"
        "      make the data folder DIR: settings (lobbyd.ctl), the server's key pair\n"
        "      (server.key, readable by its owner only), the database (lobby.db), and\n"
        "      server.cfg, which is printed: players put it beside their game.\n"
        "  orvandel-lobbyd DIR [--port N] [--verbose] [--journal]\n"
        "      serve on UDP port N (default: lobbyd.ctl, 4996) until SIGINT or SIGTERM.\n"
        "      The log goes to standard error and DIR/lobbyd.log, which rotates by size\n"
        "      (lobbyd.log.1 is the newest old one); --journal sends it to standard\n"
        "      error alone, without time stamps, for systemd's journal; --verbose adds\n"
        "      the network layer's lines.\n"
        "  orvandel-lobbyd DIR account list | add NAME PW | passwd NAME PW | ban NAME\n"
        "                              | unban NAME | delete NAME\n"
        "      the accounts, also while the server runs (a ban holds from the next\n"
        "      login); PW - reads the password from standard input.\n"
        "  orvandel-lobbyd --help | --version\n"
        "The data folder and its files are readable by their owner only.\n\n"
        "Exit status 0 on success, 1 on bad input or a failure to start.\n");
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "orvandel-lobbyd: %s\n", message.c_str());
    return 1;
}

// Takes decimal digits only, at most five, so std::stol can neither throw nor overflow. "70000"
// passes that test and fails the range check, as does "0". On false, port keeps its old value.
bool ParsePort(const std::string& text, uint16_t& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long v = std::stol(text);
    if (v < 1 || v > 65535) return false;
    port = static_cast<uint16_t>(v);
    return true;
}

std::string HostName() {
    // The array starts zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even when it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

int Serve(const std::string& dir, int portOverride, bool verbose, bool journal) {
    TServerConfig config = ReadServerConfig(JoinPath(dir, ServerConfigFile));
    // 0 stands for "no --port given", which works because ParsePort never accepts 0.
    if (portOverride > 0) config.port = static_cast<uint16_t>(portOverride);
    // The port first: a second server on a taken port stops before it
    // touches the running one's log.
    auto socket = std::make_unique<UDPSocket2>(config.port);
    TServerLogSettings log;
    if (!journal) log.path = JoinPath(dir, ServerLogFile);
    // The setting is in KB and the log wants bytes: 1024 becomes 1048576.
    log.maxBytes = static_cast<size_t>(config.logMaxKB) << 10;
    log.keep = config.logFiles;
    log.stamps = !journal;
    StartServerLog(log);
    SetLogMode(verbose ? 2 : 1, "");
    TServerKeyPair key = LoadServerKey(dir);
    TAccountStore store(JoinPath(dir, ServerDatabaseFile));
    // The server keeps a reference to store, so store must be declared before it: locals are
    // destroyed in reverse order, and the server goes first.
    TLobbyServer server(config, key, store, std::move(socket));
    // The handlers come only once there is a loop to read the flag. Until then a signal has its
    // default effect and ends the process, rather than being noted while start-up goes on.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    ServerLog("orvandel-lobbyd: serving on UDP port " + std::to_string(server.Port()) + ", " +
              std::to_string(store.AccountCount()) + " accounts, data in " + dir);
    // Blocks here until a signal sets the flag; the clients are sent their goodbye before it
    // returns.
    server.Run(stopRequested);
    ServerLog("orvandel-lobbyd: stopped");
    StopServerLog();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Everything the server makes (the database, its journal, the log) is its owner's only.
    ::umask(077);
    std::vector<std::string> args(argv + 1, argv + argc);
    // The operator's account commands: orvandel-lobbyd DIR account ...
    if (args.size() >= 2 && args[1] == "account") {
        return RunAccountCommand(args[0], {args.begin() + 2, args.end()}, std::cin, std::cout,
                                 std::cerr);
    }
    std::string initDir, dir, host;
    uint16_t port = 0;
    bool verbose = false, journal = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read it again as an argument of its own.
        // The reference a still names the option, which the error text needs. The throw is caught
        // below and ends in Fail.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= args.size()) throw std::runtime_error(a + " needs " + what);
            return args[++i];
        };
        try {
            // Options act in the order given: an unknown option before --help still fails, while
            // one after it is never looked at.
            if (a == "--help" || a == "-h") {
                PrintHelp();
                return 0;
            } else if (a == "--version") {
                std::fputs(VersionLine("orvandel-lobbyd").c_str(), stdout);
                return 0;
            } else if (a == "--init") {
                initDir = value("a folder");
            } else if (a == "--host") {
                host = value("a host name");
            } else if (a == "--port") {
                if (!ParsePort(value("a number"), port)) return Fail("--port needs 1..65535");
            } else if (a == "--verbose") {
                verbose = true;
            } else if (a == "--journal") {
                // An empty argument is let through to the folder branch; if no folder follows, it
                // ends as "no data folder given".
                journal = true;
            } else if (!a.empty() && a[0] == '-') {
                return Fail("unknown option " + a + " (try --help)");
            } else if (dir.empty()) {
                dir = a;
            } else {
                return Fail("one data folder only (try --help)");
            }
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    try {
        if (!initDir.empty()) {
            // Refuses "--init A B" instead of guessing which of the two folders is meant.
            if (!dir.empty()) return Fail("--init takes the folder itself (try --help)");
            std::string text =
                InitDataFolder(initDir, host.empty() ? HostName() : host, port ? port : 4996);
            // Printed through "%s", so a percent sign in the text is not read as a format.
            std::printf("%s", text.c_str());
            return 0;
        }
        if (dir.empty()) return Fail("no data folder given (try --help)");
        // Serving never makes the folder: a mistyped path stops here with a hint, before any
        // settings are read or a port is taken.
        if (!DirectoryExists(dir)) return Fail("no data folder " + dir + " (make one with --init)");
        return Serve(dir, port, verbose, journal);
    } catch (const TBaseException& e) {
        return Fail(e.Text());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
