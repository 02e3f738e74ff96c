// The tutorial of the campaign's first mission: fourteen hints shown one at a
// time during the duel, started by the duel's turns (the hero's turns 2, 4, 6,
// 8 and 10), by the cards the player picks and plays and by the closing of the
// previous hint. While a hint asks for a card that can be played now, the pass
// is refused. The duel screen feeds it and shows what it returns; it knows no
// screen itself.
#pragma once

#include <array>
#include <deque>
#include <optional>

#include "game/rules/duel.h"

namespace orv {

constexpr int TutorialMission = 1;
constexpr int TutorialHintCount = 14;
// Hints started by a turn are meant to appear this long after it began.
constexpr int TutorialTurnDelayMs = 700;

extern const std::array<const char*, TutorialHintCount> TutorialHints;

// The hints by number (0-based, in the order above).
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

class TTutorial {
public:
    // A tutorial that never shows anything (tips switched off) lets every move through.
    explicit TTutorial(bool enabled = true) : enabled_(enabled) {}

    // Events from the duel screen. Each may make hints due; Next tells which to show.
    void Begin();
    // A hint box was closed ("COMBAT\AFTERHINT"); with tipsOff the player
    // ticked the box and no more hints come.
    void AfterHint(bool tipsOff = false);
    // The player picked a creature or building of the hero's books.
    void CardSelected(int card);
    // A move was played by player (after MakeMove).
    void MovePlayed(int player, int card);
    // The hero's turn began and the display has caught up (duel.CurPlayer 0).
    void TurnStarted(const TDuel& duel);

    // The hint to show now, if one is due and none is shown; it counts as shown from then on.
    std::optional<int> Next();
    bool HintShown() const { return showing_; }

    // False while a hint asks for a card that the hero can play now.
    bool SkipAllowed(const TDuel& duel) const;
    // The card the current step waits for, 0 for none.
    int AwaitedCard() const { return awaited_; }
    bool Enabled() const { return enabled_; }

private:
    void Push(int hint);
    bool Seen(int hint) const { return seen_[hint]; }

    bool enabled_;
    bool showing_ = false;
    std::deque<int> due_;
    std::array<bool, TutorialHintCount> seen_{};  // queued or shown once
    int awaited_ = 0;           // card the player is asked to play
    int gremlinsPlayed_ = 0;
    bool wallPlaced_ = false;
};

}  // namespace orv
