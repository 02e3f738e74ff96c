// The table of drawing routines: every control names its routine by its
// style number (0..40). Entry 0 is the default style; other styles (the
// custom style is 1) register themselves.
#pragma once

#include <functional>

namespace orv {

class TUIControl;

constexpr int MaxStyle = 40;

using TStyleRoutine = std::function<void(TUIControl& control)>;

// Numbers 1..40; EError "Assertion failure" for any other.
void RegisterStyle(int number, TStyleRoutine routine);
// Entry 0, set once by the default style's module.
void SetDefaultStyleRoutine(TStyleRoutine routine);
// The routine of a number, or nullptr when it has none (the control then draws nothing itself).
const TStyleRoutine* StyleRoutine(int number);

}  // namespace orv
