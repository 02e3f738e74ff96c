/*
 * Decides which tutorial hint is shown, when it appears, what it points at and when it goes away.
 * Begin, TurnStarted, CardSelected, MovePlayed and HintClosed report events, and most of them arm
 * hints with a due time. Step is then called with the current time and picks the first armed hint,
 * in a fixed order, that is due and true on the board. One hint at most is open (shown_), and
 * done_ keeps a hint from coming twice. Hints that ask for a card also set stepCard_, from which
 * StepCard and SkipAllowed work out whether the hero may pass yet.
 */
#include "game/screens/campaign/tutorial.h"

#include <exception>

namespace orv {
namespace {

// How far ahead PassingWins looks: the hero's and the opponent's passes.
constexpr int PassingWinsMoves = 16;

// Owner 1 is the opponent and owner 0 the hero. Buildings do not count, so the damage spell hints
// wait until there is a creature to hit.
bool EnemyCreatureOnBoard(const TDuel& d) {
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (slot.Occupied() && slot.Owner == 1 && d.Info(slot.Card).Kind == ckCreature) return true;
    }
    return false;
}

// Gives the lowest slot holding the card for that owner. Slots start at 1, so 0 can mean none, and
// Target's slot helper ignores it.
int SlotOf(const TDuel& d, int owner, int card) {
    for (int s = 1; s <= SlotCount; ++s)
        if (d.Slots[s].Occupied() && d.Slots[s].Owner == owner && d.Slots[s].Card == card) return s;
    return 0;
}

// The Catapult hint speaks of damage to buildings, so it needs one of the hero's own on the board.
bool HeroBuildingOnBoard(const TDuel& d) {
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (slot.Occupied() && slot.Owner == 0 && d.Info(slot.Card).Kind == ckBuilding) return true;
    }
    return false;
}

// The hero's creatures in its five slots are Peasants, and there is one.
bool ArmyOnlyPeasants(const TDuel& d) {
    // Without this flag an army with no creatures at all would pass as one of Peasants only.
    bool any = false;
    for (int s = 1; s <= 5; ++s) {
        const TSlot& slot = d.Slots[s];
        // Buildings are passed over: Peasants beside a wall still count as only Peasants, while
        // one Gremlin makes the answer false.
        if (!slot.Occupied() || slot.Owner != 0 || d.Info(slot.Card).Kind != ckCreature) continue;
        if (slot.Card != TutorialPeasant) return false;
        any = true;
    }
    return any;
}

// The first free slot of the hero among the given ones, 0 for none.
int FreeSlot(const TDuel& d, std::initializer_list<int> slots) {
    // The order of the list is the order of preference, not the slot number.
    for (int s : slots)
        if (!d.Slots[s].Occupied()) return s;
    return 0;
}

// Tries the middle slot first: with 2 taken and both others free, the answer is 3. WallPower and
// WallLine share this test, so the wall is not suggested when the line is full.
int FreeFirstLine(const TDuel& d) {
    return FreeSlot(d, {2, 3, 1});
}

// The power hint says every element gains one point a turn. With a growth of 2 in one book that
// would be untrue, so the hint waits.
bool AllGrowthOne(const TDuel& d) {
    for (int b = 1; b <= BookCount; ++b)
        if (d.Players[0].Growth[b] != 1) return false;
    return true;
}

}  // namespace

// Several texts state facts about the board, such as an army of only peasants or one point for all
// elements. Fits tests these before showing them, so a changed text may need its test changed too.
const std::array<const char*, TutorialHintCount> TutorialHints = {
    "The first mission is a tutorial to help you learn basics of the game. Here is the battle "
    "screen. Your creatures are green and enemy creatures are red.  Your goal is to destroy the "
    "enemy creatures.",
    "All creatures have their attack power (red number) and life points (green number). When a "
    "creature's life becomes 0, it dies. Each turn creatures deal damage to the nearest enemy "
    "equal to its attack power. Newly summoned creatures don't attack immediately.",
    "Now your army contains only peasants. You need more creatures to defeat your enemies. Try "
    "to summon a Gremlin. Click on the gremlin icon in your spell book.",
    "Now select an empty slot for the Gremlin. Gremlins have \"ranged\" damage so it's better to "
    "have them in the second defense line.",
    "Each turn you can do only one action. Since you have summoned a Gremlin, your creatures "
    "begin the attack phase. Then your opponent will take his turn.",
    "Each turn you gain one power point for all elements. You spend power to summon creatures "
    "and buildings.",
    "You need more Gremlins to win this battle. Summon another Gremlin to an empty slot.",
    "You can cast spells from your spell book. To cast a spell click on that spell's icon in "
    "your spell book. For example, \"Firebolt\" damages the closest enemy creature. Cast it!",
    "Now you have enough power to summon \"Wall of Ice\". Buildings are defensive - they takes "
    "half damage from normal enemy's attack.",
    "In order to protect your hero and army from damage place \"Wall of Ice\" into the first "
    "defense line.",
    "It's time to cast \"Acid Fog\" - it will damage all the enemies!",
    "Catapult deals double damage to buildings (like \"Wall of Ice\").",
    "Dryads are powerful creatures that atack all enemies. They could be very helpful in this "
    "mission. You can find Dryads in the forest.",
    "Now the enemy has no chance to win. You can just skip your turn.",
};

bool TTutorial::HeroHasCard(const TDuel& duel, int card) {
    const TDuelPlayer& hero = duel.Players[0];
    // TopIndex is the last used place, hence the <=; a negative value means an empty book and the
    // inner loop does not run. The BookSize bound keeps a larger value from reading past the book.
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= hero.TopIndex[b] && i < BookSize; ++i)
            if (hero.Books[b][i] == card) return true;
    return false;
}

bool TTutorial::HeroCanPlay(const TDuel& duel, int card) {
    // A Winner below 0 means the duel is still running; cards are not suggested after its end.
    return duel.Winner < 0 && HeroHasCard(duel, card) && duel.CanPlay(0, card);
}

bool TTutorial::PassingWins(const TDuel& duel) {
    if (duel.Winner >= 0 || duel.CurPlayer != 0) return false;
    // Plays ahead on a copy, so the real duel is not moved. This is costly, which is why
    // TurnStarted does it once a turn and keeps the answer.
    TDuel d = duel;
    try {
        for (int move = 0; move < PassingWinsMoves; ++move) {
            // The opponent must have nothing but the pass, or it could still turn the duel.
            if (d.CurPlayer == 1 && d.LegalMoves().size() != 1) return false;
            // Slot 0 goes with the pass. With the sides alternating, 16 passes look eight turns
            // ahead for each.
            d.MakeMove(SkipCard, 0);
            if (d.Winner >= 0) return d.Winner == 0;
        }
    } catch (const std::exception&) {
        // A pass that raises an error counts as no win, so the skip hint is simply not offered.
        return false;
    }
    // Still undecided after all the passes, so a win is not promised.
    return false;
}

void TTutorial::Arm(int hint, int64_t due) {
    // The first due time stands: arming again neither postpones a waiting hint nor brings back one
    // already shown or given up.
    if (!enabled_ || done_[hint] || armed_[hint]) return;
    armed_[hint] = true;
    due_[hint] = due;
}

void TTutorial::Begin(int64_t now) {
    // Only the intro starts the chain here; the next two hints are armed by HintClosed.
    Arm(HintIntro, now + TutorialTurnDelayMs);
    // Watched on every turn once the first hints are through.
    Arm(HintCatapult, now);
    // Catapult and Skip have no turn of their own. They are due from the start, and Pick holds
    // them back until the intro is through.
    Arm(HintSkip, now);
}

void TTutorial::TurnStarted(const TDuel& duel, int64_t now) {
    if (!enabled_ || duel.CurPlayer != 0 || duel.Winner >= 0) return;
    // Stores the turn number rather than a flag, so the answer expires by itself: a win found on
    // turn 6 no longer fits on turn 8.
    passWinsTurn_ = PassingWins(duel) ? duel.TurnCount : -1;
    // Pick measures the wait of the board-watching hints from here.
    turnStart_ = now;
    const int64_t due = now + TutorialTurnDelayMs;
    switch (duel.TurnCount) {
        case 2:
            // Both hints fall due together; Pick's order puts the power hint first, and the second
            // Gremlin follows when that box is closed and the gap has passed.
            Arm(HintPower, due);
            Arm(HintSecondGremlin, due);
            break;
        case 4:
            Arm(HintFirebolt, due);
            break;
        case 6:
            Arm(HintWallPower, due);
            break;
        case 8:
            Arm(HintAcidFog, due);
            break;
        case 10:
            Arm(HintDryads, due);
            break;
        default:
            break;
    }
}

void TTutorial::CardSelected(int card, int64_t now) {
    // Only the first pick arms the slot hint. If the card is deselected before the hint shows,
    // Dropped gives it up, and picking the card again does not bring it back.
    if (card == TutorialGremlin && !gremlinPicked_) {
        gremlinPicked_ = true;
        if (!gremlinPlayed_) Arm(HintGremlinSlot, now);
    }
    if (card == TutorialWallOfIce && !wallPicked_) {
        wallPicked_ = true;
        Arm(HintWallLine, now);
    }
}

void TTutorial::MovePlayed(int player, int card, int64_t now) {
    // Only the hero's moves advance the tutorial; the opponent's leave the open hint and the step
    // as they are.
    if (player != 0) return;
    // Makes ShownOutdated take down a box that asked for this move, even if another card was
    // played.
    if (shown_ >= 0) movedSinceShown_ = true;
    // Whatever was played, the turn's action is used, so the requested step ends and no longer
    // blocks passing.
    stepCard_ = 0;
    if (card == TutorialGremlin && !gremlinPlayed_) {
        gremlinPlayed_ = true;
        Arm(HintOneAction, now);
    }
}

void TTutorial::HintClosed(bool tipsOff, int64_t now) {
    if (tipsOff) {
        Disable();
        return;
    }
    if (shown_ < 0) return;  // a late close of a box already taken away
    const int closed = shown_;
    shown_ = -1;
    // Keeps Next silent for a while after a box closes. A chained hint has to wait for both this
    // gap and its own due time.
    quietUntil_ = now + TutorialGapMs;
    // The chain depends on the player closing each box. That holds because ShownOutdated does not
    // take down the first two hints by itself.
    if (closed == HintIntro) Arm(HintNumbers, now + TutorialChainDelayMs);
    if (closed == HintNumbers) Arm(HintSummonGremlin, now + TutorialChainDelayMs);
}

void TTutorial::Disable() {
    // Enough to silence everything: Step, Next and Arm return early, and StepCard gives 0, so
    // passing is allowed again.
    enabled_ = false;
    shown_ = -1;
    stepCard_ = 0;
}

// The hint may show now: what it says is true on the board.
bool TTutorial::Fits(int hint, const TDuel& d, int selected) const {
    // False only means not now: the hint stays armed and is tried again on later calls. Dropped is
    // what ends it for good.
    switch (hint) {
        case HintIntro:
        case HintNumbers:
        case HintOneAction:
            return true;
        case HintSummonGremlin:
            return ArmyOnlyPeasants(d) && HeroCanPlay(d, TutorialGremlin);
        case HintGremlinSlot:
            return selected == TutorialGremlin && HeroCanPlay(d, TutorialGremlin);
        case HintPower:
            return AllGrowthOne(d);
        case HintSecondGremlin:
            // The text asks for another Gremlin, so one must already stand on the hero's side.
            return SlotOf(d, 0, TutorialGremlin) != 0 && HeroCanPlay(d, TutorialGremlin);
        case HintFirebolt:
            return EnemyCreatureOnBoard(d) && HeroCanPlay(d, TutorialFirebolt);
        case HintWallPower:
            return FreeFirstLine(d) != 0 && HeroCanPlay(d, TutorialWallOfIce);
        case HintWallLine:
            return selected == TutorialWallOfIce && FreeFirstLine(d) != 0 &&
                   HeroCanPlay(d, TutorialWallOfIce);
        case HintAcidFog:
            return EnemyCreatureOnBoard(d) && HeroCanPlay(d, TutorialAcidFog);
        case HintCatapult:
            return SlotOf(d, 1, TutorialCatapult) != 0 && HeroBuildingOnBoard(d);
        case HintDryads:
            return true;
        case HintSkip:
            // True only in the turn whose simulation ended in a win.
            return passWinsTurn_ == d.TurnCount && d.CurPlayer == 0;
        default:
            return false;
    }
}

// The hint can no longer become true (or is no news any more): it is given up.
bool TTutorial::Dropped(int hint, const TDuel& d, int selected) const {
    // Pick asks this only about hints that are already due. If the hero summons a Gremlin before
    // being told to, the army is no longer only Peasants and the summon hint is given up.
    switch (hint) {
        case HintSummonGremlin:
            return !ArmyOnlyPeasants(d) || !HeroHasCard(d, TutorialGremlin);
        case HintGremlinSlot:
            return selected != TutorialGremlin || gremlinPlayed_;
        case HintSecondGremlin:
            return !HeroHasCard(d, TutorialGremlin);
        case HintFirebolt:
            return !HeroHasCard(d, TutorialFirebolt);
        case HintWallPower:
            // A wall already standing makes the advice old news, even if the card is still in the
            // book.
            return !HeroHasCard(d, TutorialWallOfIce) || SlotOf(d, 0, TutorialWallOfIce) != 0;
        case HintWallLine:
            return selected != TutorialWallOfIce;
        case HintAcidFog:
            return !HeroHasCard(d, TutorialAcidFog);
        case HintDryads:
            // The text tells where to find Dryads, so it is pointless for a hero who holds either
            // kind.
            return HeroHasCard(d, TutorialDryad) || HeroHasCard(d, TutorialJuniorDryad);
        default:
            // These hints do not expire; they wait until they fit or the duel ends.
            return false;
    }
}

int TTutorial::StepCardOf(int hint) const {
    switch (hint) {
        case HintSummonGremlin:
        case HintGremlinSlot:
        case HintSecondGremlin:
            return TutorialGremlin;
        case HintFirebolt:
            return TutorialFirebolt;
        case HintWallPower:
        case HintWallLine:
            return TutorialWallOfIce;
        case HintAcidFog:
            return TutorialAcidFog;
        default:
            // Hints that only explain ask for no card, and Pick then leaves an earlier step in
            // force.
            return 0;
    }
}

TTutorialAction TTutorial::Step(const TDuel& duel, int64_t now, bool heroToMove, int selected) {
    if (!enabled_) return {};
    // Example: the summon hint is open and the Gremlin is selected. CardSelected has armed the
    // slot hint, the open box is now outdated, and the slot hint replaces it in the same call.
    if (shown_ >= 0 && ShownOutdated(duel, selected)) {
        // The next hint takes the box over at once; else the box goes.
        shown_ = -1;
        // Calls Pick and not Next, because Next would hold the follow-up back during a quiet gap.
        if (const std::optional<int> next = Pick(duel, now, heroToMove, selected))
            return {TTutorialAction::Show, *next};
        // The gap starts only when the box disappears with no successor.
        quietUntil_ = now + TutorialGapMs;
        return {TTutorialAction::Close, -1};
    }
    if (const std::optional<int> next = Next(duel, now, heroToMove, selected))
        return {TTutorialAction::Show, *next};
    return {};
}

std::optional<int> TTutorial::Next(const TDuel& duel, int64_t now, bool heroToMove, int selected) {
    if (!enabled_ || shown_ >= 0 || now < quietUntil_) return std::nullopt;
    return Pick(duel, now, heroToMove, selected);
}

// Choosing is not a mere query: it marks the hint done and open, so the caller has to show what is
// returned. Unlike Next, it checks neither shown_ nor the quiet time.
std::optional<int> TTutorial::Pick(const TDuel& duel, int64_t now, bool heroToMove, int selected) {
    if (duel.Winner >= 0) return std::nullopt;
    // The first two come before anything the board may bring.
    const bool introDone = done_[HintNumbers];
    // Passing to win goes first: asking for a card then would only mislead.
    static constexpr int Order[] = {HintSkip,        HintIntro,     HintNumbers,  HintSummonGremlin,
                                    HintGremlinSlot, HintOneAction, HintPower,    HintSecondGremlin,
                                    HintFirebolt,    HintWallPower, HintWallLine, HintAcidFog,
                                    HintCatapult,    HintDryads};
    // The first hint that passes every test wins, so the order decides between hints due at the
    // same moment.
    for (int hint : Order) {
        if (!armed_[hint] || done_[hint] || now < due_[hint]) continue;
        // The hints that watch the board wait like those a turn makes due,
        // so that the turn's own hint comes first.
        if ((hint == HintSkip || hint == HintCatapult) &&
            (!introDone || now < turnStart_ + TutorialTurnDelayMs)) {
            continue;
        }
        // Tested before heroToMove, so outdated hints are cleared away even while a move plays or
        // the opponent is thinking.
        if (Dropped(hint, duel, selected)) {
            done_[hint] = true;
            continue;
        }
        // Only the news of the Gremlin's summoning comes while the move plays.
        if (hint != HintOneAction && !heroToMove) continue;
        if (!Fits(hint, duel, selected)) continue;
        // Set on showing, not on closing, so a box taken down early does not return.
        done_[hint] = true;
        shown_ = hint;
        movedSinceShown_ = false;
        if (const int card = StepCardOf(hint)) {
            stepCard_ = card;
            // Ties the request to this turn, so an ignored one does not block passing in a later
            // turn.
            stepTurn_ = duel.TurnCount;
        }
        return hint;
    }
    return std::nullopt;
}

// Judges the open box, whereas Dropped judges waiting ones. Hints that ask for an action go once
// it is done or impossible; purely explaining ones stay until the player closes them.
bool TTutorial::ShownOutdated(const TDuel& d, int selected) const {
    if (shown_ < 0) return false;
    switch (shown_) {
        case HintSummonGremlin:
            // Selecting the Gremlin ends this hint, as the slot hint takes over. The second
            // Gremlin hint has no follow-up and stays open during the selection.
            return movedSinceShown_ || selected == TutorialGremlin ||
                   !HeroCanPlay(d, TutorialGremlin);
        case HintGremlinSlot:
            return movedSinceShown_ || selected != TutorialGremlin;
        case HintSecondGremlin:
            return movedSinceShown_ || !HeroCanPlay(d, TutorialGremlin);
        case HintFirebolt:
            return movedSinceShown_ || !HeroCanPlay(d, TutorialFirebolt);
        case HintWallPower:
            return movedSinceShown_ || selected == TutorialWallOfIce ||
                   !HeroCanPlay(d, TutorialWallOfIce);
        case HintWallLine:
            return movedSinceShown_ || selected != TutorialWallOfIce;
        case HintAcidFog:
            return movedSinceShown_ || !HeroCanPlay(d, TutorialAcidFog);
        case HintSkip:
            return movedSinceShown_;
        default:
            return false;
    }
}

TTutorialTarget TTutorial::Target(const TDuel& d) const {
    TTutorialTarget t;
    // Slot 0 leaves the target as it was constructed, so a search that finds nothing points
    // nowhere.
    auto slot = [&t](int s) {
        if (s > 0) t = {TTutorialTarget::Slot, s, 0};
    };
    auto card = [&t, &d](int c) {
        // Points into the spell book only if the card is there.
        if (HeroHasCard(d, c)) t = {TTutorialTarget::BookCard, 0, c};
    };
    switch (shown_) {
        case HintIntro:
            // Middle and bottom rows first: the pointer has room above them.
            for (int s : {8, 7, 10, 9, 11, 12})
                if (d.Slots[s].Occupied() && d.Slots[s].Owner == 1) {
                    slot(s);
                    break;
                }
            break;
        case HintNumbers:
            // The first occupied slot of the hero in this order is used: with 2 and 3 empty and 5
            // and 1 filled, it points at 5.
            for (int s : {2, 3, 5, 1, 4})
                if (d.Slots[s].Occupied() && d.Slots[s].Owner == 0) {
                    slot(s);
                    break;
                }
            break;
        case HintSummonGremlin:
        case HintSecondGremlin:
            card(TutorialGremlin);
            break;
        case HintGremlinSlot:
            // Ranged creatures belong in the second line; else any free slot.
            slot(FreeSlot(d, {5, 4, 2, 3, 1}));
            break;
        case HintPower:
            t.kind = TTutorialTarget::Powers;
            break;
        case HintFirebolt:
            card(TutorialFirebolt);
            break;
        case HintWallPower:
            card(TutorialWallOfIce);
            break;
        case HintWallLine:
            slot(FreeFirstLine(d));
            break;
        case HintAcidFog:
            card(TutorialAcidFog);
            break;
        case HintCatapult:
            slot(SlotOf(d, 1, TutorialCatapult));
            break;
        case HintSkip:
            t.kind = TTutorialTarget::SkipButton;
            break;
        default:
            break;
    }
    return t;
}

int TTutorial::StepCard(const TDuel& duel) const {
    // Closing the box does not end the step, since HintClosed leaves stepCard_ alone unless tips
    // are turned off. A Firebolt asked for on turn 4 stays wanted until a move is made or the turn
    // number changes.
    if (!enabled_ || stepCard_ == 0 || stepTurn_ != duel.TurnCount || duel.CurPlayer != 0) return 0;
    // Checked afresh on each call, so a card that can no longer be played stops being demanded.
    return HeroCanPlay(duel, stepCard_) ? stepCard_ : 0;
}

bool TTutorial::SkipAllowed(const TDuel& duel) const {
    // Passing is refused only while the requested card can really be played, so the hero always
    // has a move left.
    return StepCard(duel) == 0;
}

}  // namespace orv
