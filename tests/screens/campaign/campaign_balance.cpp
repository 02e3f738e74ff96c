// campaign_balance: plays each mission of a campaign file in memory, the
// hero's side and the opponent both chosen by the computer opponent, and
// prints the hero's win rate per mission. The hero has the cards and rewards
// of the missions before it (or of the shortest chain that opens it). Run by
// hand (docs/campaign.md); it is not a test.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "game/ai/brain.h"
#include "game/rules/duel.h"
#include "game/screens/campaign/campaign_file.h"
#include "game/screens/campaign/mission_rules.h"
#include "game/screens/campaign/player_file.h"

namespace orv {
namespace {

// Estimates how hard the missions are by letting two computer players fight each duel many times.
// The command line fills a TOptions; Run loads the campaign, rebuilds the hero as the earlier
// missions leave him and prepares the starting duels on one thread. For each hero level, worker
// threads then claim game numbers from a shared counter, play a private copy of the start in Play
// and add the outcome to one TResult. The threads are joined before the totals become a win rate
// with its interval. Seeds come from the mission and game number, not from the thread that plays.
struct TOptions {
    std::string File = "data/campaign1.ctl";
    std::vector<int> Missions;  // empty: all
    int Games = 40;
    int Jobs = 8;
    std::vector<int> HeroLevels = {2, 3, 4};
    int HeroBrain = 2;  // 1 campaign evaluation, 2 the standard one
    int OpponentLevel = 3;
    bool Minimal = false;
    int TurnLimit = 400;
    uint64_t Seed = 1;
    bool Verbose = false;
    bool VarySeed = true;
    int HeroW2 = 0;  // 0: the brain's own power weight
};

void Usage() {
    std::puts(
        "usage: campaign_balance [--file F] [--missions 1,2,..] [--games N] [--jobs J]\n"
        "                        [--hero-levels 2,3,4] [--hero-brain 1|2] [--opponent-level 1..4]\n"
        "                        [--minimal] [--turns N] [--seed S] [--same-seed]\n"
        "Plays every mission (or the listed ones) N times and prints the hero's win rate.\n"
        "The hero owns what the missions before it give (--minimal: only the chain that\n"
        "opens it). Each game starts the duel's own generator from its own seed unless\n"
        "--same-seed. Run from the source folder.");
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option of its own. An option at the end of the line throws.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw EError("missing value after " + a);
            return argv[++i];
        };
        if (a == "--help") {
            Usage();
            std::exit(0);
        } else if (a == "--file") o.File = value();
        else if (a == "--missions") o.Missions = ParseMissionList(value());
        else if (a == "--games") o.Games = std::atoi(value().c_str());
        else if (a == "--jobs") o.Jobs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--hero-levels") o.HeroLevels = ParseMissionList(value());
        else if (a == "--hero-brain") o.HeroBrain = std::atoi(value().c_str());
        else if (a == "--opponent-level") o.OpponentLevel = std::atoi(value().c_str());
        else if (a == "--minimal") o.Minimal = true;
        else if (a == "--turns") o.TurnLimit = std::atoi(value().c_str());
        else if (a == "--seed") o.Seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--verbose") o.Verbose = true;
        else if (a == "--same-seed") o.VarySeed = false;
        else if (a == "--hero-w2") o.HeroW2 = std::atoi(value().c_str());
        else throw EError("unknown option " + a);
    }
    return o;
}

// The missions a hero has won before playing m.
std::vector<int> MissionsBefore(const TCampaign& c, int m, bool minimal) {
    std::vector<int> done;
    if (!minimal) {
        for (int k = 1; k < m; ++k) done.push_back(k);
        return done;
    }
    // Walks back from m to mission 1, at each step taking the first mission in file order that
    // unlocks the target and has a lower number. The target shrinks every time, so the walk ends
    // even if missions unlock each other. If 1 unlocks 2 and 2 unlocks 5, m = 5 collects 2, then
    // 1.
    for (int target = m; target != 1;) {
        int opener = 0;
        for (const TMission& x : c.Missions)
            for (int u : x.UnlockList)
                if (u == target && x.Number < target && !opener) opener = x.Number;
        // Nothing earlier opens this mission, so the hero keeps just the part of the chain found
        // so far.
        if (!opener) break;
        done.push_back(opener);
        target = opener;
    }
    // The chain was collected backwards; HeroFor has to finish the missions in rising order.
    std::sort(done.begin(), done.end());
    return done;
}

// Starts from a new hero and finishes each earlier mission as a win, so rewards arrive through
// FinishMission as they do for a player. The numbers are below m or taken from the campaign
// itself, and loading stops at a gap in the numbering, so Mission(k) is not null here.
TPlayerRecord HeroFor(const TCampaign& c, int m, bool minimal) {
    TPlayerRecord r = NewHero("Allister", NormalDifficulty);
    r.SetSlot(1);
    for (int k : MissionsBefore(c, m, minimal)) FinishMission(r, *c.Mission(k), true, 0);
    return r;
}

// One line per move: the mover, the card and slot, and the board after the
// last move (units as card:attack/HP, the hero's HP and both sides' powers).
void TraceMove(const TDuel& d, int card, int slot) {
    // Play calls this after Think and before MakeMove, hence a board that does not show the chosen
    // move yet. A negative card is a pass and has no catalogue entry to look up.
    std::printf("t%-3d P%d %-22s %2d  [", d.TurnCount, d.CurPlayer,
                card < 0 ? "pass" : CardInfo(card).Name.c_str(), slot);
    for (int p = 0; p < 2; ++p) {
        for (int b = 1; b <= BookCount; ++b) std::printf("%d ", d.Players[p].Powers[b]);
        std::printf(p ? "]" : "| ");
    }
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& u = d.Slots[s];
        if (u.Occupied())
            std::printf(" %d=%.10s:%d/%d", s, CardInfo(u.Card).Name.c_str(), u.Attack, u.HP);
    }
    std::printf("\n");
}

// Shared by the threads of one hero level and made anew for the next. The counters are atomic
// because games end on several threads at once.
struct TResult {
    std::atomic<int> Wins{0}, Losses{0}, Draws{0};
    std::atomic<long long> Turns{0};
};

void Play(const TOptions& o, int heroLevel, const TDuel& start, int mission, uint64_t seed,
          TResult& result) {
    std::unique_ptr<TBrain> hero = MakeBrain(o.HeroBrain == 1);
    std::unique_ptr<TBrain> enemy = MakeBrain(true);
    hero->Level = heroLevel;
    enemy->Level = o.OpponentLevel;
    hero->KnowsCards = enemy->KnowsCards = mission;
    hero->W9 = enemy->W9 = 20;
    if (o.HeroW2 > 0) hero->W2 = o.HeroW2;
    // Odd seeds go to the hero and even ones to the opponent, so the two never share one: seed 10
    // gives 21 and 22, seed 11 gives 23 and 24.
    hero->SeedChoice(seed * 2 + 1);
    enemy->SeedChoice(seed * 2 + 2);
    // The start is copied because the other hero levels play the same one again.
    TDuel d = start;
    // Winner stays negative while the duel is undecided; the turn limit ends duels that neither
    // side can win. Think must run before MakeMove, since it leaves its choice in ResultCard and
    // ResultSlot.
    while (d.Winner < 0 && d.TurnCount < o.TurnLimit) {
        TBrain& b = d.CurPlayer == 0 ? *hero : *enemy;
        b.Think(d);
        if (o.Verbose) TraceMove(d, b.ResultCard, b.ResultSlot);
        d.MakeMove(b.ResultCard, b.ResultSlot);
    }
    if (o.Verbose) std::printf("winner %d after %d turns\n", d.Winner, d.TurnCount);
    // A duel stopped by the turn limit still has a negative winner and counts as a draw.
    if (d.Winner == 0) ++result.Wins;
    else if (d.Winner == 1) ++result.Losses;
    else ++result.Draws;
    result.Turns += d.TurnCount;
}

// Wilson score interval for a win rate, which keeps a useful width even at 0 or n wins. With z =
// 1.96, 20 wins of 40 give about 35% to 65%, and 0 of 40 give 0% to about 9%.
double Wilson(int wins, int n, double z, bool upper) {
    // Without games nothing is known, so the interval is the whole range 0 to 1, and the division
    // by n is avoided.
    if (n == 0) return upper ? 1 : 0;
    const double p = static_cast<double>(wins) / n;
    const double d = 1 + z * z / n;
    const double centre = (p + z * z / (2.0 * n)) / d;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
    return upper ? std::min(1.0, centre + half) : std::max(0.0, centre - half);
}

int Run(const TOptions& o) {
    SetLogMode(0, "");
    const TCampaign c = LoadCampaign(o.File);
    std::printf("%s: %zu missions, %d games each, hero %s%s, opponent level %d\n", o.File.c_str(),
                c.Missions.size(), o.Games, o.HeroBrain == 1 ? "TBrain" : "TBrain2",
                o.Minimal ? " (minimal chain)" : "", o.OpponentLevel);
    std::printf("%-3s %-28s", "m", "title");
    for (int level : o.HeroLevels) std::printf(" | L%d win%%   95%%     turns", level);
    std::printf("\n");
    for (const TMission& m : c.Missions) {
        if (!o.Missions.empty() &&
            std::find(o.Missions.begin(), o.Missions.end(), m.Number) == o.Missions.end())
            continue;
        std::printf("%-3d %-28.28s", m.Number, m.Title.c_str());
        if (!m.ParsedGoal.HasDuel()) {
            std::printf(" | story\n");
            continue;
        }
        TPlayerRecord hero = HeroFor(c, m.Number, o.Minimal);
        // Every duel is prepared here, one thread, since the hero's entry of the
        // catalogue is process-wide; the games then only read it.
        std::vector<TDuel> starts(o.Games);
        for (int g = 0; g < o.Games; ++g) {
            // Seed 1, mission 2, game 3 gives 1000003 + 15838 + 3 = 1015844. Neighbouring missions
            // share no seed as long as there are at most 7919 games.
            TRandomGenerator random(o.Seed * 1000003 + m.Number * 7919 + g);
            TPlayerRecord copy = hero;
            SetupMissionDuel(starts[g], m, copy, random);
            // The duel's own generator picks among equally near targets: a seed
            // per game stands for the different ways a player gets there.
            if (o.VarySeed) starts[g].Seed = static_cast<uint32_t>(random.Next32());
        }
        // Every level plays the same starts with the same brain seeds, so the columns can be
        // compared game for game.
        for (int level : o.HeroLevels) {
            TResult result;
            std::atomic<int> next{0};
            std::vector<std::thread> jobs;
            for (int j = 0; j < o.Jobs; ++j)
                jobs.emplace_back([&]() {
                    // next++ hands out each game number once, and a thread stops when it draws one
                    // past the end. Faster threads simply play more games.
                    for (int g; (g = next++) < o.Games;)
                        Play(o, level, starts[g], m.Number, o.Seed * 7777 + m.Number * 131 + g,
                             result);
                });
            // The threads hold references to result, next and starts, so they must end before the
            // totals are read and these variables go out of scope.
            for (std::thread& t : jobs) t.join();
            const int n = o.Games;
            const int w = result.Wins.load();
            // Draws count as games but not as wins: 10 wins, 25 losses and 5 draws print 25%. A
            // "d" after the turns marks a level that had draws.
            std::printf(" | %5.0f%% %3.0f-%3.0f%% %5.1f%s", 100.0 * w / n,
                        100 * Wilson(w, n, 1.959964, false), 100 * Wilson(w, n, 1.959964, true),
                        static_cast<double>(result.Turns.load()) / n,
                        result.Draws.load() ? "d" : " ");
            // The row has no line break yet, so flushing shows each level as soon as it is done.
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    try {
        return orv::Run(orv::ParseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "campaign_balance: %s\n", orv::ExceptionMessage(e).c_str());
        return 1;
    }
}
