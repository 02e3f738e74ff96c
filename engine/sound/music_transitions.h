// How "Sound\PlayMusic\" switches tracks, by the event's tag: how long the
// playing tracks fade out, how long the new one fades in, and when it starts.
#pragma once

#include <cstdint>

namespace orv {

struct TMusicTransition {
    int fadeOutMs;
    int fadeInMs;
    int startAfterMs;  // after the switch, when a track was playing
};

inline constexpr TMusicTransition MusicTransitions[] = {
    {1200, 0, 1000},     // 0
    {400, 0, 300},       // 1
    {2500, 0, 3000},     // 2
    {2000, 2000, 800},   // 3
    {2500, 2000, 2000},  // 4
};

// Tags outside the table switch as tag 0 does.
inline const TMusicTransition& MusicTransitionFor(int64_t tag) {
    constexpr int64_t count = sizeof MusicTransitions / sizeof MusicTransitions[0];
    return MusicTransitions[tag >= 0 && tag < count ? tag : 0];
}

}  // namespace orv
