// The evaluation of a position for the brain's player: towers, powers,
// enchantments and every unit on the board, in both variants' formulas.
#include <cmath>

#include "engine/core/math_utils.h"
#include "game/ai/brain.h"
#include "game/rules/board_tables.h"

namespace orv {

// Turns a position into one number from the brain's side. EvaluateWith returns plus or minus
// WinScore for a finished duel; otherwise it sums towers, powers, enchantments and units for each
// player and passes the difference through BoundUndecided. That keeps undecided positions off the
// values by which the search recognises a decided leaf. The two variants share the sum and differ
// in weights, scaling and the virtual PowerValue.
int BoundUndecided(int64_t score, int winScore) {
    // Below the knee a score is kept as it is; beyond it the rest of the way
    // to the bound is approached but never reached.
    const int64_t limit = winScore - 1;
    const int64_t knee = winScore - winScore / 6;
    int64_t magnitude = score < 0 ? -score : score;
    if (magnitude > knee) {
        double room = static_cast<double>(limit - knee);
        double over = static_cast<double>(magnitude - knee);
        // With winScore 24000 the knee is 20000 and the room 3999, so a score of 30000 becomes
        // 20000 + 2856 = 22856.
        magnitude = knee + static_cast<int64_t>(room * over / (over + room));
        if (magnitude > limit) magnitude = limit;
    }
    return static_cast<int>(score < 0 ? -magnitude : magnitude);
}

int TBrain::Evaluate(const TDuel& node) const {
    return EvaluateWith(node, false);
}

int TBrain::PowerValue(int power) const {
    if (power <= 10) return power * W2;
    return 10 * W2 + (power - 10) * W3;
}

int TBrain2::Evaluate(const TDuel& node) const {
    return EvaluateWith(node, true);
}

// Levels off towards (W3 + 5) * W2. With W3 48 and W2 135 that ceiling is 7155, and power 12 gives
// a fifth of it, 1431.
int TBrain2::PowerValue(int power) const {
    double p = power;
    return static_cast<int>(Round((1.0 - 1.0 / (p / W3 + 1.0)) * (W3 + 5) * W2));
}

int TBrain::EvaluateWith(const TDuel& d, bool second) const {
    if (d.Winner >= 0) return d.Winner == AIPlayer ? WinScore : -WinScore;
    // The multipliers W7, W8 and W15 are tenths in the first formula and hundredths in the second:
    // 24 means 2.4 there, 438 means 4.38 here.
    const int scaleTen = second ? 100 : 10;
    int64_t sum[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        const TSlot& tower = d.Slots[TDuel::TowerSlot(p)];
        int hp = tower.Occupied() && tower.HP > 0 ? tower.HP : 0;
        // The root makes low HP count most: with W1 400, going from 0 to 3 HP gains 400, as much
        // as going from 24 to 35.
        sum[p] += Round(std::sqrt(hp + 1.0) * W1 - 600);
        const TDuelPlayer& player = d.Players[p];
        for (int b = 1; b <= BookCount; ++b)
            sum[p] += PowerValue(player.Powers[b]);
        for (int e = 1; e <= player.EnchantCount && e <= EnchantmentRoom; ++e) {
            int value = d.Info(player.Enchantments[e]).AIValue * W4;
            sum[p] += second ? value / 10 : value;
        }
    }
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) continue;
        const TCardInfo& info = d.Info(slot.Card);
        const bool back = IsBackLine(s);
        int h = W6;
        if (info.Kind == ckBuilding) h = h * W15 / scaleTen;
        if (slot.Card == 52 || slot.Card == 71 || slot.Card == 108) h = h * 12 / 10;
        if (back) h = h * W16 / 100;
        int a = W5;
        if (info.Flags & FATTACKSALL) a = a * W7 / scaleTen;
        if (info.Flags & FSIEGEATTACK) a = a * W8 / scaleTen;
        // With the base weights a blocked melee unit in the back line has its 120 per attack point
        // cut to 60, then to 24.
        if (!(info.Flags & FRANGEATTACK) && back) {
            a = a * W9 / 100;
            if (d.Slots[Front[s]].Occupied()) a = a * W10 / 100;
        }
        int value = slot.Attack * a + slot.HP * h;
        if ((info.Flags & FRANGEATTACK) && !back)
            value -= W11 + (second ? slot.HP * W12 / 10 : slot.HP * W12);
        value += second ? info.AIValue * slot.HP * W13 / 100 : info.AIValue * W13;
        sum[slot.Owner & 1] += value;
    }
    return BoundUndecided(sum[AIPlayer] - sum[1 - AIPlayer], WinScore);
}

}  // namespace orv
