// The developer console: the scene "CONSOLE", a sizeable window "Console"
// with the console's last lines (the "ConsoleMain" text area, drawn in the
// colours of their codes), a scroll bar "console\scroll" and the input line
// "console\input", whose Enter runs the typed line as a command. It starts
// hidden; ToggleConsole shows it, gives it the focus or hides it.
#pragma once

#include <cstdint>

#include "engine/ui/ui_scene.h"

namespace orv {

class TUIEditBox;
class TUIScrollBar;
class TUIControl;

// The drawing style of the text area.
constexpr uint8_t ConsoleTextStyle = 40;
constexpr int32_t ConsoleLineHeight = 16;

class TConsoleScene : public TUIScene {
public:
    // Builds the controls with the painter font (0: none, nothing is written).
    explicit TConsoleScene(int32_t font);
    ~TConsoleScene() override;

    // Showing scrolls to the newest line and gives the input line the focus.
    void SetStatus(uint8_t newStatus) override;
    const char* ClassName() const override { return "TConsoleScene"; }

    // Hidden: shows it. Shown with the focus inside: hides it. Shown without: takes the focus.
    void Toggle();

    // Under the UI lock.
    TUIEditBox* Input() const { return input_; }
    TUIScrollBar* ScrollBar() const { return scroll_; }
    TUIControl* TextArea() const { return text_; }

private:
    void OnEnter();

    int32_t font_;
    TUIControl* window_ = nullptr;  // the root; the UI lock guards these
    TUIControl* text_ = nullptr;
    TUIEditBox* input_ = nullptr;
    TUIScrollBar* scroll_ = nullptr;
    int controlsHook_ = 0;
};

}  // namespace orv
