// orvandel-duel campaign: checks a campaign file as the game loads it, and
// plays one of its missions many times with the computer as the hero, to
// measure how hard it is.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "game/ai/brain.h"
#include "game/screens/campaign/campaign_file.h"
#include "game/screens/campaign/mission_rules.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/match.h"

namespace orv::duel_tool {
namespace {

// Map positions run from 0 to one less than these sizes, so X 2047 is on the map and X 2048 is off
// it.
constexpr int MapWidth = 2048;
constexpr int MapHeight = 1536;
// What the map's side panel holds of a description: about ten short lines of
// the main font in its 260-pixel column.
constexpr size_t MaxDescriptionLength = 330;
constexpr size_t MaxTitleLength = 32;
// Campaign cards the hero cannot use (Fire Drake attacks only the hero): an
// opponent plays them instead of a reward handing them out.
constexpr int OpponentOnlyCards[] = {131};
// A duel that reaches this many turns without a winner is stopped and counted as unfinished.
constexpr int DefaultTurnLimit = 400;

const char* const CheckUsage = "campaign check FILE";
const char* const PlayUsage =
    "campaign play FILE MISSION --level L --games N [--jobs J] [--seed S] [--turns T]";

// Loader errors are turned into EBadInput, so a broken campaign file is reported like any other
// bad input. The existence test comes first to give a missing file its own message.
TCampaign Load(const std::string& path) {
    if (!FileExists(path)) throw EBadInput("no such file: " + path);
    SetLogMode(0, "");
    try {
        return LoadCampaign(path);
    } catch (const TBaseException& e) {
        throw EBadInput(e.Text());
    }
}

// A text's fault for the game's code page (Windows-1252), or empty.
std::string TextFault(const std::string& text) {
    // The bytes must be unsigned here: as signed chars, those from 0x80 up would be negative and
    // fall under the control character test. The first fault found is the one returned, and a tab
    // is the only control character let through.
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t') return "holds a control character";
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            return "holds a byte that Windows-1252 does not define";
        if (c >= 0x91 && c <= 0x94) return "holds a curly quote";
        // These are the lead bytes of UTF-8 sequences of two to four bytes. A curly quote saved as
        // UTF-8 starts with 0xE2, so it is reported here and not as a curly quote.
        if (c >= 0xC2 && c <= 0xF4) return "looks like UTF-8 (the game reads Windows-1252)";
    }
    return "";
}

bool IsOpponentOnly(int card) {
    return std::find(std::begin(OpponentOnlyCards), std::end(OpponentOnlyCards), card) !=
           std::end(OpponentOnlyCards);
}

// The missions from mission 1 to m by the fewest unlocks (m last); empty when
// m cannot be reached.
std::vector<int> ShortestPath(const TCampaign& c, int m) {
    const int count = static_cast<int>(c.Missions.size());
    if (count == 0 || m < 1 || m > count) return {};
    // from[x] is the mission that first unlocked x, and 0 means not reached yet. The unlock
    // numbers index this vector directly, so they must lie within the campaign's mission count.
    std::vector<int> from(count + 1, 0);
    std::deque<int> queue = {1};
    // Mission 1 is its own predecessor. This marks it as visited, so an unlock leading back to it
    // is not queued again.
    from[1] = 1;
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        // The search is breadth first, so the first mission to reach u lies on a path with the
        // fewest unlocks, and later ones must not overwrite it. If 1 unlocks 2 and 3, and 3
        // unlocks 5, then from[5] is 3 and from[3] is 1.
        for (int u : c.Mission(at)->UnlockList)
            if (!from[u]) {
                from[u] = at;
                queue.push_back(u);
            }
    }
    if (!from[m]) return {};
    std::vector<int> path = {m};
    // The path is walked backwards from m to mission 1 and then reversed: 5, 3, 1 becomes 1, 3, 5.
    // For m = 1 the loop does not run and the path is just mission 1.
    while (path.back() != 1)
        path.push_back(from[path.back()]);
    std::reverse(path.begin(), path.end());
    return path;
}

// The opponent's slots 7..12 that hold a unit when the mission's duel starts:
// the set-up clears the board, so only its conditions place any (a tower in
// slot 12 among them).
std::set<int> OpponentSlotsAtStart(const TMission& m) {
    std::set<int> occupied;
    for (const TSlotCondition& s : m.ParsedConditions.Slots)
        if (s.Slot > 6) occupied.insert(s.Slot);
    return occupied;
}

// Collects faults instead of stopping at the first, so one run reports them all. Mission 0 stands
// for the file as a whole and adds no prefix.
struct TCheck {
    std::vector<std::string> Faults;
    void Fault(int mission, const std::string& what) {
        Faults.push_back(mission ? "mission " + std::to_string(mission) + ": " + what : what);
    }
};

// Names the goal for the mission list and for the totals by kind. A Slots goal lists its slots, as
// in "SLOTS:7,8"; RunCheck relies on the "SLOTS:" prefix to pool such goals.
std::string GoalName(const TMission& m) {
    switch (m.ParsedGoal.Kind) {
        case TGoalKind::KillAll:
            return "KILLALL";
        case TGoalKind::None:
            return "NONE";
        case TGoalKind::Slots: {
            std::string s = "SLOTS:";
            for (size_t i = 0; i < m.ParsedGoal.Slots.size(); ++i)
                s += (i ? "," : "") + std::to_string(m.ParsedGoal.Slots[i]);
            return s;
        }
        default:
            return "towers";
    }
}

// Portraits of the data folder the campaign file lies in (0 when it has none).
int PortraitCount(const std::string& path) {
    const std::filesystem::path folder =
        std::filesystem::path(path).parent_path() / "images" / "faces";
    int n = 0;
    // Counting stops at the first gap: with face1, face2 and face4 the result is 2. A result of 0
    // switches off the Face test in RunCheck, so a campaign file can be checked outside a data
    // folder.
    while (std::filesystem::exists(folder / ("face" + std::to_string(n + 1) + ".png")))
        ++n;
    return n;
}

// Goes over the missions once, noting faults and gathering which rewards and cards turn up. The
// tests on the whole campaign come after that loop because they need the complete sets. The exit
// code is 1 if any fault was found, in both output modes.
int RunCheck(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {}, {});
    args.ExpectPositional(1, 1, std::string("orvandel-duel ") + CheckUsage);
    const std::string path = args.Positional()[0];
    const TCampaign c = Load(path);
    TCheck check;
    const int count = static_cast<int>(c.Missions.size());
    if (count == 0) check.Fault(0, "the file has no mission (section Missions\\Mission1)");
    const int portraits = PortraitCount(path);

    std::set<int> reachable;
    // A mission is reachable when it has a path from mission 1; the path itself is not needed
    // here.
    for (int m = 1; m <= count; ++m)
        if (!ShortestPath(c, m).empty()) reachable.insert(m);
    std::map<int, int> rewardGiven;  // reward -> first mission
    std::set<int> cardsGiven, cardsPlayed;
    const TPlayerRecord fresh = NewHero("Allister", NormalDifficulty);
    // Cards a new hero already owns count as given, so a campaign card among them is not reported
    // as missing later.
    for (int card = 1; card <= LastCardId; ++card)
        if (fresh.OwnsCard(card)) cardsGiven.insert(card);
    int duels = 0, stories = 0;
    std::map<std::string, int> goals;

    for (const TMission& m : c.Missions) {
        const int n = m.Number;
        if (m.Title.empty()) check.Fault(n, "Title is empty");
        if (m.Title.size() > MaxTitleLength)
            check.Fault(n,
                        "Title is longer than " + std::to_string(MaxTitleLength) + " characters");
        if (m.Description.empty()) check.Fault(n, "Description is empty");
        if (m.Description.size() > MaxDescriptionLength)
            check.Fault(n, "Description has " + std::to_string(m.Description.size()) +
                               " characters, more than the map's panel holds (" +
                               std::to_string(MaxDescriptionLength) + ")");
        const std::pair<const char*, const std::string*> texts[] = {{"Title", &m.Title},
                                                                    {"Description", &m.Description},
                                                                    {"msgAfter", &m.MsgAfter},
                                                                    {"Opponent", &m.Opponent}};
        for (const auto& [key, text] : texts)
            if (std::string fault = TextFault(*text); !fault.empty())
                check.Fault(n, std::string(key) + " " + fault);
        if (portraits > 0 && m.Face > portraits)
            check.Fault(n, "Face " + std::to_string(m.Face) + ": the data folder has " +
                               std::to_string(portraits) + " portraits");
        for (const std::string& part : m.ParsedConditions.Ignored)
            check.Fault(n, "Conditions: the game ignores \"" + part + "\"");
        // Books are numbered from 1, so the array has one extra element and index 0 stays unused.
        // The range test below must come before the count, since the book number is the index.
        int perBook[BookCount + 1] = {};
        for (int card : m.ParsedDeck) {
            const int book = CardInfo(card).Book;
            if (book < 1 || book > BookCount)
                check.Fault(n, "Deck: card " + std::to_string(card) + " is in no spell book");
            else if (++perBook[book] == BookSize + 1)
                check.Fault(n, "Deck: more than 9 cards in book " + BookName(book));
            cardsPlayed.insert(card);
        }
        // A unit that stands on the opponent's side at the start counts as played, just like a
        // card in the deck. The later test for opponent-only cards uses both.
        for (const TSlotCondition& s : m.ParsedConditions.Slots)
            if (s.Slot > 6) cardsPlayed.insert(s.Card);
        if (!reachable.count(n)) check.Fault(n, "cannot be reached from mission 1 through unlocks");
        if (m.Place.X < 0 || m.Place.X >= MapWidth || m.Place.Y < 0 || m.Place.Y >= MapHeight)
            check.Fault(n, "location " + m.Location + " lies off the map (" +
                               std::to_string(MapWidth) + " x " + std::to_string(MapHeight) + ")");
        if (m.ParsedGoal.HasDuel()) {
            // The opponent must have something to lose when the duel starts.
            const std::set<int> occupied = OpponentSlotsAtStart(m);
            const uint32_t vital = m.ParsedGoal.VitalSlots();
            bool any = false;
            // Bit 0 of vital is slot 7 and bit 5 is slot 12. A tower in slot 12 is thus tested
            // with a shift of 5. One occupied vital slot is enough.
            for (int s : occupied)
                any = any || (vital >> (s - 7) & 1);
            if (!any)
                check.Fault(
                    n, m.ParsedGoal.Kind == TGoalKind::Towers
                           ? "the opponent has no tower: Conditions must place one in SLOT12"
                           : "Goal " + m.Goal + ": none of its slots holds a unit at the start");
        }
        if (m.ParsedGoal.HasDuel())
            ++duels;
        else
            ++stories;
        // Slot goals are counted together whatever their slots, so "SLOTS:7,8" and "SLOTS:12" add
        // 2 to the same total.
        ++goals[GoalName(m).rfind("SLOTS:", 0) == 0 ? "SLOTS:" : GoalName(m)];
        for (const TRewardItem& r : m.Rewards) {
            // emplace keeps the first mission that hands out a reward; a second one changes
            // nothing. The size of the map is therefore the number of different rewards.
            if (r.Kind == TRewardKind::Reward) rewardGiven.emplace(r.Value, n);
            if (r.Kind == TRewardKind::Card) cardsGiven.insert(r.Value);
        }
    }
    for (size_t i = 0; i < c.MapItems.size(); ++i) {
        const TMapPoint& p = c.MapItems[i];
        if (p.X < 0 || p.X >= MapWidth || p.Y < 0 || p.Y >= MapHeight)
            check.Fault(0, "map item " + std::to_string(i + 1) + " lies off the map");
    }
    // Rewards are numbered from 1 in the campaign but from 0 in Reward, so R1 is looked up as
    // Reward(0).
    for (int r = 1; r <= CampaignRewardCount; ++r)
        if (!rewardGiven.count(r))
            check.Fault(0, "reward R" + std::to_string(r) + " (" + Reward(r - 1).Name +
                               ") is handed out by no mission");
    int campaignCards = 0;
    for (int card = 1; card <= LastCardId; ++card) {
        const TCardInfo& info = CardInfo(card);
        // Only campaign cards that belong to a spell book are held to the tests below; the rest
        // are passed over and not counted.
        if (!(info.Flags & FCAMPAIGN) || info.Book < 1 || info.Book > BookCount) continue;
        ++campaignCards;
        // An opponent-only card must turn up in some opponent's deck or starting slots. Any other
        // campaign card must be owned from the start or be a reward.
        if (IsOpponentOnly(card)) {
            if (!cardsPlayed.count(card))
                check.Fault(0, "campaign card " + std::to_string(card) + " (" + info.Name +
                                   ") is played by no opponent");
        } else if (!cardsGiven.count(card)) {
            check.Fault(0, "campaign card " + std::to_string(card) + " (" + info.Name +
                               ") is handed out by no mission");
        }
    }

    if (json) {
        TJson j;
        j.Field("file", path)
            .Field("missions", static_cast<int64_t>(count))
            .Field("duels", static_cast<int64_t>(duels))
            .Field("stories", static_cast<int64_t>(stories))
            .Field("rewards", static_cast<int64_t>(rewardGiven.size()))
            .Field("cards", static_cast<int64_t>(cardsGiven.size()))
            .Field("faults", static_cast<int64_t>(check.Faults.size()));
        std::printf("%s\n", j.Str().c_str());
    } else {
        std::printf("%s: %d missions (%d duels, %d story steps), %zu map items\n", path.c_str(),
                    count, duels, stories, c.MapItems.size());
        std::printf("goals:");
        for (const auto& [goal, k] : goals)
            std::printf(" %s %d", goal.c_str(), k);
        std::printf(
            "\nrewards handed out: %zu of %d; cards the hero can own: %zu (campaign cards %d)\n",
            rewardGiven.size(), CampaignRewardCount, cardsGiven.size(), campaignCards);
        for (const TMission& m : c.Missions) {
            std::printf("  %3d %-28s %-12s", m.Number, m.Title.c_str(), GoalName(m).c_str());
            for (const TRewardItem& r : m.Rewards) {
                switch (r.Kind) {
                    case TRewardKind::Reward:
                        std::printf(" R%d", r.Value);
                        break;
                    case TRewardKind::Card:
                        std::printf(" %s", CardInfo(r.Value).Name.c_str());
                        break;
                    case TRewardKind::RemoveCard:
                        std::printf(" -%d", r.Value);
                        break;
                    case TRewardKind::HP:
                        std::printf(" HP+%d", r.Value);
                        break;
                }
                std::printf(";");
            }
            std::printf("\n");
        }
    }
    // Fault texts go to stderr in both modes, so with --json the standard output stays a single
    // object, which carries only their number.
    for (const std::string& f : check.Faults)
        std::fprintf(stderr, "orvandel-duel campaign check: %s: %s\n", path.c_str(), f.c_str());
    if (!check.Faults.empty()) return 1;
    if (!json) std::printf("ok\n");
    return 0;
}

// The record of a hero who reached the mission by the shortest path: each
// mission before it on the path won, with its rewards.
TPlayerRecord HeroReaching(const TCampaign& c, int m) {
    const std::vector<int> path = ShortestPath(c, m);
    if (path.empty())
        throw EBadInput("mission " + std::to_string(m) + " cannot be reached from mission 1");
    TPlayerRecord hero = NewHero("Allister", NormalDifficulty);
    hero.SetSlot(1);
    // The last entry of the path is the mission to be played, so it is left out: for 1, 3, 5 the
    // hero wins 1 and 3. Writing i + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        FinishMission(hero, *c.Mission(path[i]), true, 0);
    return hero;
}

// One step of the SplitMix64 generator, with arithmetic that wraps at 64 bits. It turns
// neighbouring inputs, such as the numbers of two successive games, into seeds that look
// unrelated.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Builds the hero's record and every starting duel first, then lets the jobs play them and adds up
// the results by game number. Each game's seeds depend on the seed and game number, and for the
// set-up also the mission, but not on the thread, so --jobs does not change them.
int RunCampaignPlay(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--level", "--games", "--jobs", "--seed", "--turns"}, {});
    args.ExpectPositional(2, 2, std::string("orvandel-duel ") + PlayUsage);
    if (!args.Has("--level") || !args.Has("--games"))
        throw EBadInput(std::string("usage: orvandel-duel ") + PlayUsage);
    const TCampaign c = Load(args.Positional()[0]);
    const int count = static_cast<int>(c.Missions.size());
    const int m =
        static_cast<int>(ParseInteger(args.Positional()[1], "mission", 1, std::max(1, count)));
    if (m > count) throw EBadInput("the campaign has no mission " + std::to_string(m));
    const TMission& mission = *c.Mission(m);
    if (!mission.ParsedGoal.HasDuel())
        throw EBadInput("mission " + std::to_string(m) + " is a story step without a duel");
    const int level = static_cast<int>(args.Number("--level", 3, 1, 3));
    const int games = static_cast<int>(args.Number("--games", 100, 1, 1000000));
    // More jobs than games would only start threads with nothing to play.
    const int jobs = static_cast<int>(std::min<int64_t>(args.Number("--jobs", 1, 1, 256), games));
    const uint64_t seed = static_cast<uint64_t>(args.Number("--seed", 1, 0, INT64_MAX));
    const int turnLimit = static_cast<int>(args.Number("--turns", DefaultTurnLimit, 1, 65000));

    // Every duel is prepared here, on one thread; the games then run on the jobs.
    const TPlayerRecord hero = HeroReaching(c, m);
    std::vector<TDuel> starts(games);
    for (int g = 0; g < games; ++g) {
        TRandomGenerator random(Mix(seed * 0x100000001B3ull + static_cast<uint64_t>(m) * 7919 + g));
        // Each game is set up from a fresh copy, so a change made to the record by one set-up
        // cannot reach the next game.
        TPlayerRecord copy = hero;
        SetupMissionDuel(starts[g], mission, copy, random);
        // The duel's own generator breaks ties between equally near targets:
        // a seed per game stands for the many ways a player's duel goes.
        starts[g].Seed = static_cast<uint32_t>(random.Next32());
    }

    // A winner of -1 means no result yet. Both vectors get their full size here and are not
    // resized while the jobs write to them.
    std::vector<int> winners(games, -1), turns(games, 0);
    std::atomic<int> next{0};
    std::mutex lock;  // guards error
    std::exception_ptr error;
    auto job = [&]() {
        try {
            // The hero is the computer of the other ways to play, at the level
            // asked; the opponent plays as the duel screen sets it up in a
            // campaign duel: the campaign brain at its Controller's level,
            // seeing the hero's books.
            std::unique_ptr<TBrain> heroBrain = MakeBrain(false);
            std::unique_ptr<TBrain> enemyBrain = MakeBrain(true);
            // fetch_add hands each game number to exactly one thread. The threads therefore write
            // different elements of winners and turns, and these need no lock.
            for (int g; (g = next.fetch_add(1)) < games;) {
                TDuel d = starts[g];
                // Each game takes two neighbouring inputs, one for each brain. With seed 1, game 0
                // uses 32 and 33, and game 1 uses 34 and 35, so no two brains in a run share an
                // input.
                heroBrain->SeedChoice(Mix(seed * 31 + g * 2 + 1));
                enemyBrain->SeedChoice(Mix(seed * 31 + g * 2 + 2));
                // Winner stays negative while the duel is open. If the turn limit ends the loop,
                // that negative value is stored and later counted as unfinished.
                while (d.Winner < 0 && d.TurnCount < turnLimit) {
                    TBrain& b = d.CurPlayer == 0 ? *heroBrain : *enemyBrain;
                    b.Level = d.CurPlayer == 0 ? level : d.Players[1].Controller;
                    b.KnowsCards = d.CurPlayer == 0 ? 0 : m;
                    b.W9 = d.CurPlayer == 0 ? 60 : 20;
                    b.Think(d);
                    d.MakeMove(b.ResultCard, b.ResultSlot);
                }
                winners[g] = d.Winner;
                turns[g] = d.TurnCount;
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            // Only the first error is kept. Setting next to games stops the other jobs from
            // starting another game, though a game already under way is played to its end.
            if (!error) error = std::current_exception();
            next = games;
        }
    };
    std::vector<std::thread> threads;
    // The calling thread runs the job too, so one thread fewer is started; with --jobs 1 none is.
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(job);
    job();
    for (std::thread& t : threads)
        t.join();
    // The error is thrown again only after every thread has been joined, since destroying a thread
    // that is still joinable ends the program.
    if (error) std::rethrow_exception(error);

    int wins = 0, unfinished = 0;
    long long turnSum = 0;
    for (int g = 0; g < games; ++g) {
        // Player 0 is the hero. Unfinished games stay in the total: 60 won, 35 lost and 5
        // unfinished give a rate of 0.6.
        wins += winners[g] == 0;
        unfinished += winners[g] < 0;
        turnSum += turns[g];
    }
    const TInterval i = WinInterval(wins, games);
    const double rate = static_cast<double>(wins) / games;
    if (json) {
        std::printf("%s\n", TJson()
                                .Field("mission", static_cast<int64_t>(m))
                                .Field("title", mission.Title)
                                .Field("level", static_cast<int64_t>(level))
                                .Field("games", static_cast<int64_t>(games))
                                .Field("wins", static_cast<int64_t>(wins))
                                .Field("winRate", rate)
                                .Field("low", i.Low)
                                .Field("high", i.High)
                                .Field("unfinished", static_cast<int64_t>(unfinished))
                                .Field("averageTurns", static_cast<double>(turnSum) / games)
                                .Str()
                                .c_str());
    } else {
        std::printf(
            "mission %d (%s), hero at level %d: won %d of %d (%.1f%%, 95%% interval "
            "%.1f%%..%.1f%%), %.1f turns on average, %d unfinished\n",
            m, mission.Title.c_str(), level, wins, games, 100 * rate, 100 * i.Low, 100 * i.High,
            static_cast<double>(turnSum) / games, unfinished);
    }
    return 0;
}

}  // namespace

const char* const CampaignUsage =
    "check FILE | play FILE MISSION --level L --games N [--jobs J] [--seed S] [--turns T]";

int RunCampaign(const std::vector<std::string>& args, bool json) {
    if (args.empty())
        throw EBadInput(std::string("usage: orvandel-duel campaign ") + CampaignUsage);
    // args is not empty here, so begin() + 1 is valid. The subcommand is dropped, and FILE becomes
    // the first positional argument of the command that runs.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "check") return RunCheck(rest, json);
    if (args[0] == "play") return RunCampaignPlay(rest, json);
    throw EBadInput("unknown campaign command " + args[0] + " (check or play)");
}

}  // namespace orv::duel_tool
