// TUIButton: a push button, or a latching switch or item (check box) that
// may form a radio group with its siblings. Sends "UI\" + name + "\Click",
// "UI\onButtonClick\" + name and the over/out/down/up/switch signals.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/image_control.h"

namespace orv {

// Kinds of button (btnStyle). The name TButtonStyle belongs to the custom style's groups.
enum TBtnStyle : uint8_t { BtnNormal = 0, BtnSwitch = 1, BtnItem = 2 };

// Clicks closer than this to the previous accepted one are dropped.
constexpr int64_t ButtonClickGapMs = 50;
// How long a hot key shows a push button down.
constexpr int32_t ButtonHotKeyMs = 150;

class TUIButton : public TUIImage {
public:
    // Colour 0xFFC0D0D0, Major signals, not focusable.
    TUIButton(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name,
              const std::string& caption, int32_t font, TUIControl* parent);
    const char* ClassName() const override { return "TUIButton"; }

    void onMouseMove() override;
    void onMouseButtons(uint8_t button, bool pressed) override;
    // Enter and Space act as the button's hot key.
    bool onKey(uint8_t scanCode, bool pressed, uint8_t shift) override;
    // Pressed for 150 ms and clicked.
    void onHotKey(uint8_t key, uint8_t shift) override;
    void onTimer() override;
    virtual void SetPressed(bool value);

    // "Click" with the pressed state as tag, then "onButtonClick"; dropped
    // within 50 ms of the previous accepted click, and with no signals at all.
    void Click();

    bool Latching() const { return btnStyle != BtnNormal; }

    std::string caption;
    bool isDefault = false;  // the default button of its window, for the style
    bool pressed = false;
    uint8_t btnStyle = BtnNormal;
    int32_t group = 0;  // latching buttons of one parent with the same non-zero group
    int32_t font = 0;
    int64_t lastClickTime;  // ms of the last accepted click
    bool wasUnderMouse = false;

protected:
    ~TUIButton() override = default;

private:
    void SendNamed(const std::string& kind, TEventTag tag) const;
};

}  // namespace orv
