/*
 * Builds the developer console window and ties it to the script console. The drawing function
 * pulls the lines out of the console at each draw and sets the scroll bar's range from them, while
 * Enter in the input line arrives as an event at OnEnter, which runs the text. The control
 * pointers are guarded by the UI lock and a hook nulls them when their controls are freed, so
 * SetStatus, Toggle and OnEnter test them before use.
 */
#include "game/startup/console_scene.h"

#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/style_table.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"

namespace orv {
namespace {

constexpr int32_t ClientWidth = 480, ClientHeight = 400;
constexpr int32_t InputHeight = 18, ScrollWidth = 18;
constexpr TColor FrameColor = 0x60FFFFFFu;
constexpr TColor EdgeColor = 0x40FFFFFFu;

// The text area: the console's lines, drawn by DrawConsoleText.
class TConsoleText : public TUIControl {
public:
    TConsoleText(int32_t x, int32_t y, int32_t w, int32_t h, int32_t font, TUIControl* parent)
        : TUIControl(x, y, w, h, parent), font(font) {}
    const char* ClassName() const override { return "TConsoleText"; }

    int32_t font;
    int64_t seen = 0;  // lines ever added when last drawn

protected:
    ~TConsoleText() override = default;
};

void DrawConsoleText(TUIControl& control) {
    // The drawing function is registered for a style number and receives a plain TUIControl, so
    // the type is checked before font and seen are used.
    auto* area = dynamic_cast<TConsoleText*>(&control);
    TDXPainter8* p = UIPainter();
    if (!area || !p) return;
    const TRect r = control.globalRect;
    const int64_t total = ConsoleLineCount();
    const int held = ConsoleLinesHeld();
    if (TUIScrollBar* bar = control.vScroll) {
        bar->min = 0;
        bar->max = held * ConsoleLineHeight;
        bar->pageSize = control.height;
        // Only a changed total moves the bar, so a reader who has scrolled back stays there until
        // another line arrives.
        if (total != area->seen) bar->MoveTo(bar->max, false);  // new lines: to the bottom
    }
    area->seen = total;
    p->Rect(r.left, r.top, r.right, r.bottom, FrameColor);
    p->SetClipping(r);
    if (area->font > 0) p->SetFont(area->font);
    const int64_t first = total - held + 1;
    for (int64_t n = total; n >= first && n >= 1; --n) {
        const int32_t y =
            r.top + static_cast<int32_t>(n - first) * ConsoleLineHeight - control.scrollY;
        // The walk goes from newest to oldest, so y shrinks: once a line lies wholly above the
        // area, the older ones do too. A line below the bottom is just skipped, as older ones may
        // still show.
        if (y + ConsoleLineHeight <= r.top) break;
        if (y >= r.bottom) continue;
        if (std::optional<TConsoleLine> line = ConsoleLine(n)) {
            if (area->font > 0)
                p->TextOut(r.left + 4, y, ConsoleColor(line->color), line->text, 0, 0);
        }
    }
    p->RestoreClipping();
    p->DrawLine(static_cast<float>(r.right - 1), static_cast<float>(r.top),
                static_cast<float>(r.right - 1), static_cast<float>(r.bottom), EdgeColor);
}

}  // namespace

TConsoleScene::TConsoleScene(int32_t font) : TUIScene("CONSOLE", ""), font_(font) {
    zOrder = 10000;  // above every screen
    RegisterStyle(ConsoleTextStyle, DrawConsoleText);
    TUILock lock;
    auto* window = NewControl<TUIWindow>(10, 10, ClientWidth, ClientHeight, true, "Console",
                                         "Console", font, nullptr);
    window->color = 0x80202020u;
    window->minWidth = 120;
    window->minHeight = 100;
    window->enabled = window->visible = false;
    auto* text = NewControl<TConsoleText>(0, 0, ClientWidth - ScrollWidth,
                                          ClientHeight - InputHeight, font, window);
    text->name = "ConsoleMain";
    text->style = ConsoleTextStyle;
    text->aRight = text->aBottom = true;
    auto* input = NewControl<TUIEditBox>(0, ClientHeight - InputHeight, ClientWidth, InputHeight,
                                         "console\\input", font, 0xFFE0FFD0u, window);
    input->backgnd = 0x40000000u;
    input->aTop = false;
    input->aBottom = input->aRight = true;
    auto* scroll = NewControl<TUIScrollBar>(ClientWidth - ScrollWidth, 0, ScrollWidth,
                                            ClientHeight - InputHeight - 1, "console\\scroll", 0, 0,
                                            0, window);
    scroll->color = 0x90808090u;
    scroll->step = 32;
    scroll->aLeft = false;
    scroll->aRight = scroll->aBottom = true;
    scroll->Link(text);
    // DrawConsoleText reaches the bar through vScroll; without this it would neither set the range
    // nor follow new lines.
    text->vScroll = scroll;
    window_ = window;
    text_ = text;
    input_ = input;
    scroll_ = scroll;
    // Nothing else may keep the focus the new input line took.
    if (UI().focusedControl == input) SetFocusedControl(nullptr);
    SetRoot(window);
    controlsHook_ = AddControlFreedHook([this](TUIControl* c) {
        if (c == window_) window_ = nullptr;
        if (c == text_) text_ = nullptr;
        if (c == input_) input_ = nullptr;
        if (c == scroll_) scroll_ = nullptr;
    });
    // Registered with this as the owner, which is how the destructor finds the handler to remove
    // it.
    AddEventHandler(
        "UI\\console\\input\\Enter", [this](const std::string&, TEventTag) { OnEnter(); },
        EventImmediate, this);
}

TConsoleScene::~TConsoleScene() {
    // The event handler and the hook both capture this, so both must be removed before the object
    // is gone.
    RemoveEventHandlers(this);
    TUILock lock;
    RemoveControlFreedHook(controlsHook_);
    window_ = text_ = nullptr;
    input_ = nullptr;
    scroll_ = nullptr;
}

void TConsoleScene::SetStatus(uint8_t newStatus) {
    TUILock lock;
    // Toggle calls this with the UI lock already held, so the lock has to allow a second entry by
    // the same thread.
    TUIScene::SetStatus(newStatus);
    if (newStatus != SceneActive) return;
    if (scroll_) scroll_->MoveTo(scroll_->max, false);
    if (input_) input_->SetFocus();
}

void TConsoleScene::Toggle() {
    TUILock lock;
    if (!activated) {
        SetStatus(SceneActive);
    } else if (window_ && window_->HasFocus()) {
        SetStatus(SceneFrozen);
    } else if (window_) {
        window_->SetFocus();
    }
}

void TConsoleScene::OnEnter() {
    std::string line;
    {
        // The text is taken and cleared under the lock, but the command runs only after this block
        // has released it. An empty line runs nothing.
        TUILock lock;
        if (!input_) return;
        line = input_->text;
        input_->SetText("");
    }
    if (!line.empty()) ExecuteConsoleInput(line);
}

}  // namespace orv
