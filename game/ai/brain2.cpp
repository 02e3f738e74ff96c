// TBrain2: the weights of every mode but the campaign and the optional
// replacement AI values of 54 cards.
#include <algorithm>

#include "game/ai/brain.h"

namespace orv {

const std::array<int, CardValueCount>& TBrain2::CardValueIds() {
    static const std::array<int, CardValueCount> ids = {
        5,  6,  8,  9,  10, 14, 15, 17, 18,  20,  21,  26,  28,  34,  35,  36,  38,  39,
        40, 43, 51, 54, 56, 57, 58, 59, 60,  61,  62,  64,  65,  66,  75,  76,  78,  79,
        80, 81, 84, 85, 90, 96, 97, 98, 100, 101, 102, 104, 105, 106, 107, 108, 109, 110};
    return ids;
}

TBrain2::TBrain2() {
    W1 = 380;
    W2 = 135;
    W3 = 48;
    W4 = 148;
    W5 = 136;
    W6 = 34;
    W7 = 438;
    W8 = 140;
    W9 = 55;
    W10 = 68;
    W11 = 127;
    W12 = 117;
    W13 = 141;
    W14 = 8;
    W15 = 134;
    W16 = 66;
}

TBrain2::TBrain2(const std::array<int32_t, CardValueCount>& cardValues) : TBrain2() {
    CardValues = cardValues;
    if (CardValues[0] == 0) return;
    // The catalogue in use is shared by every duel and brain: written here
    // once, never while a search reads it.
    for (int i = 0; i < CardValueCount; ++i)
        MutableCardInfo(CardValueIds()[i]).AIValue =
            static_cast<int8_t>(std::clamp<int32_t>(CardValues[i], -128, 127));
}

}  // namespace orv
