// TUIEditBox: a one-line text field with a cursor, a selection, word-wise
// movement, groups (runs from byte 1 to byte 2 that move and delete as one
// character), the clipboard, and the "Enter", "Escape" and "changed" signals.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace orv {

constexpr int EditBoxMaxText = 255;  // bytes
constexpr int EditBoxMaxPaste = 199;
constexpr char GroupStart = 1;
constexpr char GroupEnd = 2;

// Letters, the six signs between "Z" and "a", and every byte from 128 up.
bool IsWordChar(uint8_t c);

class TUIEditBox : public TUIControl {
public:
    // Focusable, Major signals; takes the focus when nothing has it.
    TUIEditBox(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name,
               int32_t font, TColor color, TUIControl* parent);
    const char* ClassName() const override { return "TUIEditBox"; }

    void onMouseMove() override;
    void onMouseButtons(uint8_t button, bool pressed) override;
    bool onKey(uint8_t scanCode, bool pressed, uint8_t shift) override;
    void onChar(uint8_t ch, uint8_t scanCode) override;
    void onLostFocus() override {}
    // Focuses the box and selects all its text.
    void SetFocus() override;

    // Copies the selection to the clipboard (nothing in password mode).
    void Copy();
    // Replaces the selection (or inserts at the cursor) with the clipboard
    // text, cut to maxLength, and selects what was pasted.
    void Paste();
    bool HasSelection() const { return selCount > 0; }
    // Sets the text, cut to 255 bytes, keeping the cursor and selection inside it.
    void SetText(const std::string& value);
    // The selected bytes (after normalising).
    std::string SelectedText();

    std::string text;  // at most 255 bytes
    int32_t font = 0;
    TColor color = 0;
    TColor backgnd = 0;
    int32_t cursorPos = 0;    // characters before the cursor, 0..length
    int32_t maxLength = 240;  // typing stops here; pasting cuts here
    bool password = false;    // shown as "*"
    bool noBorder = false;
    int32_t selStart = 0;  // 1-based index of the first selected byte
    int32_t selCount = 0;  // 0: no selection
    int64_t lastKeyTime = 0;
    int32_t clickOffset = -1;  // x offset of a click the style turns into cursorPos, or -1
    bool mouseSelecting = false;

protected:
    ~TUIEditBox() override = default;

private:
    // Brings cursorPos and the selection inside the text.
    void Normalise();
    void DeleteSelection();
    void ClearSelection();
    void Changed();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
};

}  // namespace orv
