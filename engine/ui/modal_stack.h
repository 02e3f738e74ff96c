// The stack of modal windows: when a window opens modally over another, the
// one below is remembered and becomes modal again when the upper one closes.
// The show-window effect pushes and removes entries; every change is logged.
// Guarded by the UI lock, like modalControl itself.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TUIControl;

// The screens stack at most this many; more are kept too, with a log line.
constexpr int ModalStackDepth = 8;

// Makes root the modal control (ShowModal). Returns true when no control was
// modal before (the first modal window dims the screens below).
bool PushModal(TUIControl* root);
// Takes root off the stack (Hide): when it is the modal control, the window
// below it becomes modal again and takes the focus; when it lies inside the
// stack, it is dropped from there. Returns true when no control is modal afterwards.
bool RemoveModal(TUIControl* root);

// Entries 1..count, bottom first (none for "no modal control to return to").
std::vector<TUIControl*> ModalStackEntries();
// "ModalStack: " + each entry + " > ", then "(" + the modal control + ")" + " #" + count.
std::string ModalStackText();
// Empties the stack (tests, module end); the modal control is left alone.
void ResetModalStack();

}  // namespace orv
