// orvandel-duel online: a headless lobby player on the real client code. It
// logs in (making the account first with --create), finds an opponent by
// auto-search or by proposing to --opponent (and takes the proposals made to
// it), plays each duel with the computer opponent and prints every result.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/net/fault_rule.h"
#include "engine/net/network.h"
#include "engine/platform/net/os_random.h"
#include "engine/platform/net/udp_socket.h"
#include "game/ai/brain.h"
#include "game/ai/think_task.h"
#include "game/lobby/headless_player.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"

namespace orv::duel_tool {
namespace {

const char* const Usage =
    "--server HOST[:PORT] --login NAME --password PW [--create] [--level N] [--games N] "
    "[--opponent NAME] [--loss P] [--config FILE] [--seed N]";

// The computer opponent, thinking on its worker thread.
class TBrainChooser : public TMoveChooser {
public:
    // MakeBrain(false) is the choice that the think command makes for --brain 2. The seed is set
    // once here and not again in Start.
    TBrainChooser(int level, uint64_t seed) : brain_(MakeBrain(false)), level_(level) {
        brain_->SeedChoice(seed);
    }
    // Sets the brain up before the task gets it, since the search runs on another thread from
    // task_.Start on. KnowsCards 0 and W9 60 are the values that the think command uses without a
    // mission.
    void Start(const TDuel& duel) override {
        brain_->Level = level_;
        brain_->KnowsCards = 0;
        brain_->W9 = 60;
        task_.Start(*brain_, duel);
    }
    // Doesn't wait: it returns nothing until the task is done, so the caller's loop keeps running
    // while the brain thinks.
    std::optional<TMove> Poll() override {
        if (!task_.Done()) return std::nullopt;
        TThinkResult r = task_.Result();
        return TMove{r.Card, r.Slot};
    }

private:
    std::unique_ptr<TBrain> brain_;
    TThinkTask task_;  // stops a running search before the brain goes
    int level_;
};

// Writes each move as a "card:slot" string. Card 12 to slot 3, then card 7 without a slot, give
// ["12:3","7:0"]. The parts are plain numbers, so nothing needs escaping.
std::string MovesJson(const std::vector<TMove>& moves) {
    std::string s = "[";
    for (size_t i = 0; i < moves.size(); ++i)
        s += (i ? ",\"" : "\"") + std::to_string(moves[i].Card) + ":" +
             std::to_string(moves[i].Slot) + "\"";
    return s + "]";
}

}  // namespace

int RunOnline(const std::vector<std::string>& args, bool json) {
    TArgs a(args,
            {"--server", "--login", "--password", "--level", "--games", "--opponent", "--loss",
             "--config", "--seed"},
            {"--create"});
    a.ExpectPositional(0, 0, Usage);
    if (!a.Has("--server") || !a.Has("--login") || !a.Has("--password"))
        throw EBadInput(std::string("usage: online ") + Usage);
    std::string server = a.Value("--server");
    // A server given without a colon gets the default port.
    if (server.find(':') == std::string::npos) server += ":4996";
    int level = static_cast<int>(a.Number("--level", 1, 0, 3));
    int games = static_cast<int>(a.Number("--games", 1, 0, 1000000));
    double loss = 0;
    if (a.Has("--loss")) {
        // stod stops quietly at the first character it can't use, so "0.5x" would pass as 0.5.
        // Comparing the used length with the whole text catches that, and the throw lands in the
        // handler below along with stod's own errors.
        try {
            size_t used = 0;
            loss = std::stod(a.Value("--loss"), &used);
            if (used != a.Value("--loss").size()) throw std::invalid_argument("");
        } catch (const std::exception&) {
            throw EBadInput("--loss needs a share between 0 and 0.9");
        }
        // Written as a negated range test so that "nan", which stod accepts, is refused too: each
        // comparison with NaN is false.
        if (!(loss >= 0 && loss <= 0.9)) throw EBadInput("--loss needs a share between 0 and 0.9");
    }
    // Without --seed, two 32-bit draws fill the upper and lower halves of the seed.
    uint64_t seed = a.Has("--seed") ? static_cast<uint64_t>(a.Number("--seed", 0, 0, INT64_MAX))
                                    : (static_cast<uint64_t>(OsRandom32()) << 32) | OsRandom32();

    // Declared first, so it goes last: its thread calls into the client.
    TLobbyClient* clientForNet = nullptr;
    // The network has to exist before the client, whose options point to it, yet its listener
    // calls the client. The listener therefore holds a reference to the pointer and drops events
    // while that is null.
    TNetworkOptions netOptions;
    netOptions.listener = [&clientForNet](const TNetEvent& e) {
        if (clientForNet) clientForNet->HandleNetEvent(e);
    };
    TNetwork network(netOptions);
    std::unique_ptr<TDatagramSocket> socket = std::make_unique<UDPSocket2>(0);
    // The wrapper takes over the real socket and must be in place before Open. It shares the seed
    // with the players, so --seed fixes the seed of the loss rule as well.
    if (loss > 0) {
        TFaultRule rule;
        rule.loss = loss;
        rule.seed = seed;
        socket =
            std::make_unique<TFaultySocket>(std::move(socket), rule, [] { return TickCount(); });
    }
    network.Open(std::move(socket));

    // The same circle as above: the client wants its hooks when it is built, and the player wants
    // the client. The pointer stays null until headless exists.
    THeadlessPlayer* player = nullptr;
    TLobbyClientOptions clientOptions;
    clientOptions.network = &network;
    clientOptions.serverAddress = server;
    clientOptions.serverConfigPath = a.Value("--config", "server.cfg");
    clientOptions.hooks = THeadlessPlayer::Hooks(player);
    clientOptions.useDefaultHooks = false;
    TLobbyClient client(clientOptions);
    // Set before the thread starts, so that the thread finds the pointer already in place and no
    // event is dropped for want of it.
    clientForNet = &client;
    network.StartThread();

    THeadlessOptions options;
    options.login = a.Value("--login");
    options.password = a.Value("--password");
    options.create = a.Has("--create");
    options.games = games;
    options.opponent = a.Value("--opponent");
    // The lambda owns a copy of the seed and raises it on each call, so successive choosers differ
    // but can be repeated: --seed 5 gives 6, then 7. Level 0 takes the greedy player instead of a
    // brain.
    options.makeChooser = [level, seed]() mutable -> std::unique_ptr<TMoveChooser> {
        ++seed;
        if (level == 0) return std::make_unique<TGreedyChooser>(seed);
        return std::make_unique<TBrainChooser>(level, seed);
    };
    THeadlessPlayer headless(client, options);
    player = &headless;
    headless.onResult = [json](const TPlayedDuel& r) {
        if (json) {
            TJson j;
            j.Field("duel", static_cast<int64_t>(r.number))
                .Field("opponent", r.opponent)
                .Field("player", static_cast<int64_t>(r.localPlayer))
                .Field("winner", static_cast<int64_t>(r.winner))
                .Field("won", r.won)
                .Field("reason", r.reason)
                .Raw("moves", MovesJson(r.moves));
            std::printf("%s\n", j.Str().c_str());
        } else {
            std::printf("duel %d against %s: %s (%s) after %zu moves\n", r.number,
                        r.opponent.c_str(), r.won ? "won" : "lost", r.reason.c_str(),
                        r.moves.size());
        }
        // Shows each result at once even when stdout is a pipe or a file, where it would otherwise
        // sit in the buffer during a long session.
        std::fflush(stdout);
    };
    while (headless.Poll())
        SleepMs(LoopSleepMs);
    // The thread is stopped before the pointers are cleared, because the listener reads
    // clientForNet without a lock. A failure is reported only after that, when the network thread
    // no longer runs.
    network.StopThread();
    clientForNet = nullptr;
    player = nullptr;
    if (headless.Failed()) throw EBadInput(headless.FailureText());
    return 0;
}

}  // namespace orv::duel_tool
