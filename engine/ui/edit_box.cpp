/*
 * Edits a single line of text in response to characters, keys, the clipboard and the mouse.
 * cursorPos counts the bytes before the caret, while selStart is the 1-based first selected byte.
 * Normalise brings both into range, and the handlers call it before they index the text. Mouse
 * positions are only recorded in clickOffset, and the drawing code turns them into a caret
 * position. Text from GroupStart to GroupEnd is stepped over and deleted as one unit.
 */
#include "engine/ui/edit_box.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/ui_state.h"

namespace orv {

bool IsWordChar(uint8_t c) {
    // Bytes from 128 up count as letters, so words in a non-ASCII encoding stay whole. Digits and
    // spaces end a word.
    return (c >= 'A' && c <= 'z') || c >= 128;
}

TUIEditBox::TUIEditBox(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                       const std::string& name_, int32_t font_, TColor color_, TUIControl* parent)
    : TUIControl(x_, y_, width_, height_, parent), font(font_), color(color_) {
    name = name_;
    canHaveFocus = true;
    sendSignals = SignalsMajor;
    // AutoFocus checks canHaveFocus, so this has to follow its assignment.
    AutoFocus(this);
}

void TUIEditBox::SetText(const std::string& value) {
    text = value.substr(0, EditBoxMaxText);
    Normalise();
}

void TUIEditBox::Normalise() {
    const int32_t len = static_cast<int32_t>(text.size());
    cursorPos = std::clamp(cursorPos, 0, len);
    if (selCount <= 0 || len == 0) selCount = 0;
    if (selStart < 1 && selCount > 0) selStart = 1;
    if (selStart > len) selStart = len;
    if (selStart < 0) selStart = 0;
    // The selection may reach the last byte and no further: with 5 bytes, selStart 4 and selCount
    // 10, the count becomes 2.
    if (selStart + selCount > len + 1) selCount = len - selStart + 1;
}

void TUIEditBox::ClearSelection() {
    selStart = 0;
    selCount = 0;
}

void TUIEditBox::DeleteSelection() {
    // Needs a normalised, non-empty selection, since a selStart of 0 would wrap to a huge index.
    // selStart itself is kept, and onChar and Paste use it afterwards.
    text.erase(static_cast<size_t>(selStart - 1), static_cast<size_t>(selCount));
    cursorPos = selStart - 1;
    selCount = 0;
}

void TUIEditBox::Changed() {
    if (SendsAll()) Signal("UI\\" + name + "\\changed", 0);
}

std::string TUIEditBox::SelectedText() {
    Normalise();
    if (!HasSelection()) return {};
    return text.substr(static_cast<size_t>(selStart - 1), static_cast<size_t>(selCount));
}

void TUIEditBox::onChar(uint8_t ch, uint8_t scanCode) {
    (void)scanCode;
    Normalise();
    lastKeyTime = TickCount();
    if (ch == 13 && SendsMajor()) Signal("UI\\" + name + "\\Enter", 0);
    if (ch == 27 && SendsMajor()) Signal("UI\\" + name + "\\Escape", 0);
    // At least one byte goes before one comes in, so the length limit needs no check on this path.
    if (ch >= 32 && HasSelection()) {
        // Typing over the selection replaces it (and is a change like any other).
        DeleteSelection();
        text.insert(static_cast<size_t>(selStart - 1), 1, static_cast<char>(ch));
        cursorPos = selStart;
        Changed();
        return;
    }
    const int32_t limit = std::min(maxLength, EditBoxMaxText);
    if (ch >= 32 && static_cast<int32_t>(text.size()) < limit) {
        text.insert(static_cast<size_t>(cursorPos), 1, static_cast<char>(ch));
        ++cursorPos;
    }
    Changed();
}

void TUIEditBox::MoveLeft(bool shift, bool ctrl) {
    const int32_t p = cursorPos;
    int32_t d = 1;
    auto at = [&](int32_t i) { return static_cast<uint8_t>(text[static_cast<size_t>(i)]); };
    if (ctrl) {
        // In "foo bar" with the caret at 7, d grows to 3 and the caret lands at 4, before the "b".
        while (p - d - 1 >= 0 && IsWordChar(at(p - d - 1)))
            ++d;
    }
    // With the caret just behind a GroupEnd, d reaches back to the matching GroupStart. The p >= 2
    // test keeps p - 2 from going negative.
    if (p >= 1 && at(p - 1) == GroupEnd && p >= 2) {
        const size_t k = text.rfind(GroupStart, static_cast<size_t>(p - 2));
        if (k != std::string::npos) d = std::max(d, p - static_cast<int32_t>(k));
    }
    if (shift) {
        // A caret at or past selStart is at the selection's right end, so moving left shrinks it.
        // Before selStart, it is at the left end and the selection grows.
        if (HasSelection() && p >= selStart) {
            selCount = std::max(0, selCount - d);
        } else if (HasSelection() && p > 0 && p < selStart) {
            selStart = std::max(1, selStart - d);
            selCount += d;
        } else if (!HasSelection() && p > 0) {
            // From caret 5 with d 2, selStart is 4 and selCount 2, which covers the two bytes the
            // caret passes.
            selStart = p - d + 1;
            selCount = d;
        }
    } else {
        ClearSelection();
    }
    cursorPos = std::max(0, p - d);
}

// Expects the caret to be before the end of the text, which onKey checks.
void TUIEditBox::MoveRight(bool shift, bool ctrl) {
    const int32_t p = cursorPos;
    const int32_t len = static_cast<int32_t>(text.size());
    auto at = [&](int32_t i) { return static_cast<uint8_t>(text[static_cast<size_t>(i)]); };
    int32_t d = 1;
    if (ctrl) {
        // On to the start of the next word.
        while (p + d < len && !(IsWordChar(at(p + d)) && !IsWordChar(at(p + d - 1))))
            ++d;
    }
    // A group that starts at the caret is passed whole, ending just behind its GroupEnd.
    if (at(p) == GroupStart) {
        const size_t k = text.find(GroupEnd, static_cast<size_t>(p + 1));
        if (k != std::string::npos) d = std::max(d, static_cast<int32_t>(k) - p + 1);
    }
    if (shift) {
        if (HasSelection() && p >= selStart) {
            selCount += d;
        } else if (HasSelection() && p < selStart) {
            selStart += d;
            selCount = std::max(0, selCount - d);
        } else {
            selStart = p + 1;
            selCount = d;
        }
    } else {
        ClearSelection();
    }
    cursorPos = std::min(len, p + d);
}

bool TUIEditBox::onKey(uint8_t scanCode, bool down, uint8_t shiftState) {
    // The base class handles Tab and the key signal first. Its answer is returned unchanged,
    // whatever the editing below does.
    const bool result = TUIControl::onKey(scanCode, down, shiftState);
    if (!down) return result;
    Normalise();
    lastKeyTime = TickCount();
    const bool shift = shiftState & ShiftBit;
    const bool ctrl = shiftState & CtrlBit;
    const int32_t len = static_cast<int32_t>(text.size());
    switch (scanCode) {
        case ScanLeft:
            MoveLeft(shift, ctrl);
            break;
        case ScanRight:
            if (cursorPos < len) MoveRight(shift, ctrl);
            break;
        case ScanHome:
            if (shift) {
                selCount += cursorPos;
                selStart = 1;
            } else {
                ClearSelection();
            }
            cursorPos = 0;
            break;
        case ScanEnd:
            if (shift) {
                if (!HasSelection()) selStart = cursorPos + 1;
                selCount += len - cursorPos;
            } else {
                ClearSelection();
            }
            cursorPos = len;
            break;
        case ScanBackspace:
            if (HasSelection()) {
                DeleteSelection();
            } else if (cursorPos > 0) {
                int32_t n = 1;
                // Backspace behind a group removes all of it, markers included. Without a
                // GroupStart only one byte goes.
                if (text[static_cast<size_t>(cursorPos - 1)] == GroupEnd && cursorPos >= 2) {
                    const size_t k = text.rfind(GroupStart, static_cast<size_t>(cursorPos - 2));
                    if (k != std::string::npos) n = cursorPos - static_cast<int32_t>(k);
                }
                text.erase(static_cast<size_t>(cursorPos - n), static_cast<size_t>(n));
                cursorPos -= n;
            }
            Changed();
            break;
        case ScanC:
            if (ctrl && HasSelection()) Copy();
            break;
        case ScanV:
            if (ctrl) Paste();
            break;
        case ScanPadInsert:
        case ScanInsert:
            if (ctrl && HasSelection()) {
                Copy();
            } else if (shift) {
                Paste();
            }
            break;
        case ScanPadDelete:
        case ScanDelete:
            if (HasSelection()) {
                if (shift) Copy();  // cut
                DeleteSelection();
            } else if (cursorPos < len) {
                int32_t n = 1;
                if (text[static_cast<size_t>(cursorPos)] == GroupStart) {
                    const size_t k = text.find(GroupEnd, static_cast<size_t>(cursorPos + 1));
                    if (k != std::string::npos) n = static_cast<int32_t>(k) - cursorPos + 1;
                }
                text.erase(static_cast<size_t>(cursorPos), static_cast<size_t>(n));
            }
            Changed();
            break;
        default:
            break;
    }
    // The cases above may leave the selection past the end of the changed text.
    Normalise();
    return result;
}

void TUIEditBox::Copy() {
    Normalise();
    // A password never reaches the clipboard.
    if (!HasSelection() || password) return;
    Clipboard()->SetText(SelectedText());
}

void TUIEditBox::Paste() {
    std::optional<std::string> clip = Clipboard()->GetText();
    if (!clip || clip->empty()) return;
    const std::string pasted = clip->substr(0, EditBoxMaxPaste);
    Normalise();
    if (HasSelection()) {
        DeleteSelection();
    } else {
        // Marks where the pasted text will begin, because it is left selected afterwards.
        selStart = cursorPos + 1;
    }
    text.insert(static_cast<size_t>(cursorPos), pasted);
    const size_t limit = static_cast<size_t>(std::clamp(maxLength, 0, EditBoxMaxText));
    // The limit cuts the end of the whole text. Pasting "xyz" into "ab" at caret 1 with limit 3
    // gives "axy", with "xy" selected and the caret at 3.
    if (text.size() > limit) text.resize(limit);
    const int32_t len = static_cast<int32_t>(text.size());
    cursorPos = std::min(cursorPos, len);
    selCount = std::min(static_cast<int32_t>(pasted.size()), len - cursorPos);
    cursorPos += selCount;
    Normalise();
    Changed();
}

void TUIEditBox::onMouseButtons(uint8_t button, bool pressed) {
    TUIControl::onMouseButtons(button, pressed);
    clickOffset = UI().curMouseX - globalRect.left;
    // A press that focuses the box has just selected its whole text through SetFocus, and this
    // undoes it.
    ClearSelection();
    mouseSelecting = button == MouseLeft && pressed;
}

void TUIEditBox::onMouseMove() {
    TUIControl::onMouseMove();
    if (UI().underMouse != this) {
        // Leaving the box ends the drag, and coming back doesn't resume it.
        mouseSelecting = false;
    } else if (mouseSelecting && clickOffset == -1) {
        clickOffset = UI().curMouseX - globalRect.left;
    }
}

void TUIEditBox::SetFocus() {
    TUIControl::SetFocus();
    Normalise();
    const int32_t len = static_cast<int32_t>(text.size());
    // For an empty text the count is 0, so nothing is selected.
    selStart = 1;
    selCount = len;
    cursorPos = len;
}

}  // namespace orv
