#include "game/screens/campaign/tutorial.h"

namespace orv {
namespace {

constexpr int GremlinCard = 96;
constexpr int FireboltCard = 127;
constexpr int WallOfIceCard = 125;
constexpr int AcidFogCard = 124;
constexpr int CatapultCard = 16;

// The hero's units could clear the opponent's board in one attack phase.
bool OpponentHasNoChance(const TDuel& d) {
    int enemyHP = 0, ownAttack = 0;
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) continue;
        if (slot.Owner == 1) enemyHP += slot.HP;
        else if (slot.State == ssReady) ownAttack += slot.Attack;
    }
    return enemyHP > 0 && ownAttack >= enemyHP;
}

}  // namespace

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

void TTutorial::Push(int hint) {
    if (!enabled_ || seen_[hint]) return;
    seen_[hint] = true;
    due_.push_back(hint);
}

void TTutorial::Begin() {
    Push(HintIntro);
    Push(HintNumbers);
    Push(HintSummonGremlin);
}

void TTutorial::AfterHint(bool tipsOff) {
    showing_ = false;
    if (!tipsOff) return;
    enabled_ = false;
    due_.clear();
    awaited_ = 0;
}

void TTutorial::CardSelected(int card) {
    if (card == GremlinCard && gremlinsPlayed_ == 0) Push(HintGremlinSlot);
    if (card == WallOfIceCard && !wallPlaced_ && Seen(HintWallPower)) Push(HintWallLine);
}

void TTutorial::MovePlayed(int player, int card) {
    if (player != 0) return;
    if (card == GremlinCard && ++gremlinsPlayed_ == 1) Push(HintOneAction);
    if (card == WallOfIceCard) wallPlaced_ = true;
    if (card == awaited_ && (card != GremlinCard || gremlinsPlayed_ >= (Seen(HintSecondGremlin) ? 2 : 1)))
        awaited_ = 0;
}

void TTutorial::TurnStarted(const TDuel& duel) {
    if (!enabled_ || duel.CurPlayer != 0 || duel.Winner >= 0) return;
    const int turn = duel.TurnCount;
    bool catapult = false;
    for (int s = 7; s <= SlotCount; ++s)
        catapult = catapult || (duel.Slots[s].Occupied() && duel.Slots[s].Owner == 1 &&
                                duel.Slots[s].Card == CatapultCard);
    if (catapult) Push(HintCatapult);
    const TDuelPlayer& hero = duel.Players[0];
    switch (turn) {
        case 2:
            Push(HintPower);
            if (gremlinsPlayed_ < 2) Push(HintSecondGremlin);
            break;
        case 4:
            if (!hero.Used(FireboltCard)) Push(HintFirebolt);
            break;
        case 6:
            if (!wallPlaced_) Push(HintWallPower);
            break;
        case 8:
            if (!hero.Used(AcidFogCard)) Push(HintAcidFog);
            break;
        case 10:
            Push(HintDryads);
            break;
        default:
            break;
    }
    if (turn >= 10 && Seen(HintDryads) && OpponentHasNoChance(duel)) Push(HintSkip);
}

std::optional<int> TTutorial::Next() {
    if (!enabled_ || showing_ || due_.empty()) return std::nullopt;
    const int hint = due_.front();
    due_.pop_front();
    showing_ = true;
    switch (hint) {
        case HintSummonGremlin:
            if (gremlinsPlayed_ < 1) awaited_ = GremlinCard;
            break;
        case HintSecondGremlin:
            if (gremlinsPlayed_ < 2) awaited_ = GremlinCard;
            break;
        case HintFirebolt: awaited_ = FireboltCard; break;
        case HintWallPower:
            if (!wallPlaced_) awaited_ = WallOfIceCard;
            break;
        case HintAcidFog: awaited_ = AcidFogCard; break;
        default: break;
    }
    return hint;
}

bool TTutorial::SkipAllowed(const TDuel& duel) const {
    if (!enabled_ || awaited_ == 0) return true;
    const TDuelPlayer& hero = duel.Players[0];
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= hero.TopIndex[b] && i < BookSize; ++i)
            if (hero.Books[b][i] == awaited_ && duel.CanPlay(0, awaited_)) return false;
    return true;
}

}  // namespace orv
