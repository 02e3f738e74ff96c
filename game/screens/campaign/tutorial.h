// The tutorial of the campaign's first mission: fourteen hints shown one at a
// time during the duel. The start of the duel, the hero's turns 2, 4, 6, 8
// and 10, the cards the player picks and plays and the closing of a hint
// make hints due; each is shown only while what it says is true on the board
// (the Gremlin is there to be summoned, the enemy catapult has a building of
// the hero's to hit, passing really wins). A hint that asks for a card makes
// a step: until the hero's move of that turn the pass is refused while the
// card can be played. The duel screen feeds it, shows what Next returns and
// points at its Target; no screen here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/rules/duel.h"

namespace orv {

constexpr int TutorialMission = 1;
constexpr int TutorialHintCount = 14;
// A hint made due by a turn shows this long after the turn reached the screen.
constexpr int TutorialTurnDelayMs = 700;
// The next hint of the first three after one was closed.
constexpr int TutorialChainDelayMs = 300;
// Nothing new while a closed box is still fading out.
constexpr int TutorialGapMs = 400;

// The cards the hints speak of.
constexpr int TutorialGremlin = 96;
constexpr int TutorialFirebolt = 127;
constexpr int TutorialWallOfIce = 125;
constexpr int TutorialAcidFog = 124;
constexpr int TutorialCatapult = 16;
constexpr int TutorialPeasant = 137;
constexpr int TutorialDryad = 49;
constexpr int TutorialJuniorDryad = 128;

extern const std::array<const char*, TutorialHintCount> TutorialHints;

// The hints by number (0-based, in the order of the texts).
enum TTutorialHint : int {
    HintIntro = 0,
    HintNumbers,
    HintSummonGremlin,
    HintGremlinSlot,
    HintOneAction,
    HintPower,
    HintSecondGremlin,
    HintFirebolt,
    HintWallPower,
    HintWallLine,
    HintAcidFog,
    HintCatapult,
    HintDryads,
    HintSkip,
};

// What a hint points at on the duel screen.
struct TTutorialTarget {
    enum TKind : uint8_t { None, Slot, BookCard, Powers, SkipButton };
    TKind kind = None;
    int slot = 0;  // Slot: 1..12
    int card = 0;  // BookCard: a card of the hero's books

    bool operator==(const TTutorialTarget&) const = default;
};

// What the screen does with the box this frame.
struct TTutorialAction {
    enum TKind : uint8_t { None, Show, Close };
    TKind kind = None;
    int hint = -1;  // Show: the hint (it replaces one that is shown)
};

class TTutorial {
public:
    // A tutorial that is not enabled (tips switched off) shows nothing and refuses nothing.
    explicit TTutorial(bool enabled = false) : enabled_(enabled) {}

    bool Enabled() const { return enabled_; }
    // The hint on the screen, -1 for none.
    int Shown() const { return shown_; }

    // ---- what happens in the duel (now: the program clock, ms) ----
    // The duel's first frame.
    void Begin(int64_t now);
    // The hero is to move and the display has caught up with the turn.
    void TurnStarted(const TDuel& duel, int64_t now);
    // The player picked a creature or building (0: the choice was dropped).
    void CardSelected(int card, int64_t now);
    // A move was made by player (the duel as it is after it).
    void MovePlayed(int player, int card, int64_t now);
    // The box was closed with its button ("COMBAT\AFTERHINT"); tipsOff: its
    // check box was ticked, and no hint comes any more.
    void HintClosed(bool tipsOff, int64_t now);
    // Tips were switched off elsewhere.
    void Disable();

    // ---- what the screen asks ----
    // Each frame: closes the hint shown when it no longer fits (or puts the
    // next one due in its place), or shows the next hint due.
    TTutorialAction Step(const TDuel& duel, int64_t now, bool heroToMove, int selected);
    // The hint to show now, if one is due and fits the board; it counts as
    // shown from then on. heroToMove: the hero may act (its turn, the display
    // caught up); selected: the card the player has picked, 0 for none.
    std::optional<int> Next(const TDuel& duel, int64_t now, bool heroToMove, int selected);
    // The hint on the screen no longer fits: the player did what it asked,
    // moved on, or can no longer do it.
    bool ShownOutdated(const TDuel& duel, int selected) const;
    // Where the hint on the screen points.
    TTutorialTarget Target(const TDuel& duel) const;
    // False during a step whose card the hero can play now.
    bool SkipAllowed(const TDuel& duel) const;
    // The card of the step in force now, 0 for none.
    int StepCard(const TDuel& duel) const;

    // The board facts the hints rest on, for the tests and the screen.
    static bool HeroCanPlay(const TDuel& duel, int card);
    static bool HeroHasCard(const TDuel& duel, int card);
    // Passing now and on every turn after wins, and the opponent has nothing
    // to play but the pass in between: it cannot change the outcome.
    static bool PassingWins(const TDuel& duel);

private:
    void Arm(int hint, int64_t due);
    std::optional<int> Pick(const TDuel& duel, int64_t now, bool heroToMove, int selected);
    bool Fits(int hint, const TDuel& duel, int selected) const;
    bool Dropped(int hint, const TDuel& duel, int selected) const;
    int StepCardOf(int hint) const;

    bool enabled_;
    int shown_ = -1;
    std::array<bool, TutorialHintCount> armed_{};
    std::array<bool, TutorialHintCount> done_{};  // shown or dropped
    std::array<int64_t, TutorialHintCount> due_{};
    int64_t quietUntil_ = 0;  // no new hint before this
    bool movedSinceShown_ = false;
    int stepCard_ = 0;       // the card the current step asks for
    int stepTurn_ = -1;      // the turn (TurnCount) it is for
    int passWinsTurn_ = -1;  // the turn at which passing was found to win
    int64_t turnStart_ = 0;  // when the hero's turn reached the screen
    bool gremlinPicked_ = false, wallPicked_ = false, gremlinPlayed_ = false;
};

}  // namespace orv
