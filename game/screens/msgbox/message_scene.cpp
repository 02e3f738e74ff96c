/*
 * Runs the game's single message box, from request to answer. The free functions fill a
 * TMessageRequest and pass it to the scene published in theBox, whose Open breaks the text into
 * lines, sizes the window, places the buttons and starts the opening effect. Clicks and keys come
 * back through OnEvent to Press, which closes the box and then raises the event stored for that
 * button. The message is shared between callers, event handling and drawing, so it is read and
 * written under the UI lock, and Render draws from a copy.
 */
#include "game/screens/msgbox/message_scene.h"

#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/script/dictionary.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scene_effect_base.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/window.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

constexpr int32_t InitialHeight = 200;
constexpr int32_t MessageZOrder = 30;
// Three lines without tips give a text height of 3 x 20 + 60 = 120, a window height of 230 and
// buttons at 168.
constexpr int32_t FrameExtra = 110;  // window height = text height + this
constexpr int32_t TextExtra = 60;    // text height = lines x 20 + this
constexpr int32_t TipsExtra = 20;    // and this much more with the tips box
constexpr int32_t ButtonsGap = 48;   // buttons at text height + this
constexpr int32_t ShowMs = 350, HideMs = 250;
constexpr TColor ShadowColor = 0x60606060;
constexpr TColor TextColor = 0xE0201000;
constexpr int32_t PaperWidth = 506, BorderWidth = 551, BorderTop = 60, BorderBottom = 518;
constexpr int64_t VkEnter = 13, VkEscape = 27;  // virtual keys of "UI\...\KeyDown"

// Atomic because the free functions may run on other threads than the one that creates or destroys
// the scene.
std::atomic<TMessageScene*> theBox{nullptr};

TUIButton* FindButton(const char* name) {
    // Gives nullptr when the control is missing or is no button, so callers test the result.
    // Callers hold the UI lock while they use the button.
    return dynamic_cast<TUIButton*>(FindControl(name));
}

// The box's lines measured in the font it writes them in, when the fonts are loaded.
std::vector<std::string> BoxLines(const std::string& text) {
    TDXPainter8* p = UIPainter();
    const int font = MediumFont.font;
    // Without a painter or font there is no width to measure with, so the same text may break
    // differently once the fonts are loaded.
    if (!p || font <= 0) return PrepareMessageLines(text);
    return PrepareMessageLines(text,
                               [p, font](const std::string& s) { return p->TextWidth(s, font); });
}

}  // namespace

const char* MessageButtonStyle(uint8_t kind) {
    switch (kind) {
        case MsgOk:
            return "MBOk";
        case MsgCancel:
            return "MBCancel";
        case MsgYes:
            return "MBYes";
        case MsgNo:
            return "MBNo";
        case MsgNewDuel:
            return "MBNewDuel";
        case MsgExit:
            return "MBExit";
        default:
            // Reached for MsgNoButton as well, which Open passes for a hidden second button.
            return "";
    }
}

TMessageScene::TMessageScene()
    : TWindowScene("MsgBox", MessageWidth, InitialHeight, MessageZOrder) {
    AddEventHandler(
        "UI\\MsgBox", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    paper_ = LoadPicture("images\\msgbox\\paper");
    border_ = LoadPicture("images\\msgbox\\border");
    RunScriptFile("Scripts\\InitMsgBox.txt");
    // Published last, so that other threads find the box only after its handler, pictures and
    // script are set up.
    theBox = this;
}

TMessageScene::~TMessageScene() {
    TMessageScene* self = this;
    // Clears the pointer only if it still names this scene; a box created later stays in use.
    theBox.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

int32_t MessageWindowHeight(const TMessageRequest& request) {
    const auto lines = static_cast<int32_t>(BoxLines(request.text).size());
    // Must stay the same sum as in Open, or callers that place a box by this height would be off.
    return lines * MessageLineHeight + TextExtra + (request.tips ? TipsExtra : 0) + FrameExtra;
}

void TMessageScene::Open(const TMessageRequest& request) {
    // The measuring and the reading of the option are done before the UI lock is taken, which
    // keeps the locked part short.
    const std::vector<std::string> lines = BoxLines(request.text);
    const int32_t textHeight = static_cast<int32_t>(lines.size()) * MessageLineHeight + TextExtra +
                               (request.tips ? TipsExtra : 0);
    const bool tipsOff =
        GameControlFileOpen() && !GameControlFile().ReadBool("Options\\ShowTips", true);
    bool wasShown = false, wasModal = false;
    {
        TUILock lock;
        // The old state has to be read before modal_ is overwritten below; it decides afterwards
        // whether an effect is needed.
        wasShown = Shown();
        wasModal = modal_;
        lines_ = lines;
        kinds_[0] = request.button1;
        kinds_[1] = request.button2;
        events_[0] = request.event1;
        events_[1] = request.event2;
        tips_ = request.tips;
        // A box that is already modal stays modal even when a tip replaces its message.
        modal_ = request.modal || (wasShown && wasModal);
        if (TUISkinnedWindow* w = Window()) {
            w->height = textHeight + FrameExtra;
            // Any negative coordinate means centred, not just -1. On an 800 x 600 screen a box of
            // height 230 goes to x = (800 - 550) / 2 = 125 and y = (600 - 230) / 2 = 185.
            w->x = request.x >= 0 ? request.x : (ScreenWidth() - MessageWidth) / 2;
            w->y = request.y >= 0 ? request.y : (ScreenHeight() - textHeight - FrameExtra) / 2;
        }
        const bool two = request.button2 != MsgNoButton;
        if (TUIButton* b = FindButton("MsgBox\\Btn1")) {
            b->x = two ? 110 : 198;
            b->y = textHeight + ButtonsGap;
            b->styleInfo = MessageButtonStyle(request.button1);
            b->visible = true;
        }
        if (TUIButton* b = FindButton("MsgBox\\Btn2")) {
            b->x = 288;
            b->y = textHeight + ButtonsGap;
            b->styleInfo = MessageButtonStyle(request.button2);
            b->visible = two;
        }
        if (TUIButton* b = FindButton("MsgBox\\Tips")) {
            b->x = 74;
            b->y = textHeight + 5;
            b->visible = request.tips;
            // The box has the opposite sense of the option: ShowTips off shows it checked. With no
            // control file open it starts unchecked.
            b->pressed = request.tips && tipsOff;
        }
    }
    // A box shown already keeps showing, with the new message; a modal one
    // asked for over a box without modality makes it modal (it stays in place).
    if (wasShown && (wasModal || !request.modal)) return;
    if (!wasShown) shadowColor = ShadowColor;
    // Reached by a hidden box, or by a shown one that turns modal; the latter keeps its shadow and
    // plays no sound.
    StartShowWindowEffect(*this, EffectOpenFromLine, request.modal ? ShowWindowModal : ShowWindow,
                          ShowMs);
    if (!wasShown) Signal("Sound\\Play\\WndShow", 0);
}

void TMessageScene::Close() {
    // Keeps a second call from restarting the effect and the sound while the box is closing.
    if (!Shown()) return;
    StartShowWindowEffect(*this, EffectOpenFromLine, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

bool TMessageScene::Shown() const {
    return activated;
}

bool TMessageScene::TipsChecked() const {
    TUILock lock;
    const TUIButton* b = FindButton("MsgBox\\Tips");
    // Close does not reset tips_, so the check box can still be asked about after OK has been
    // pressed.
    return tips_ && b && b->pressed;
}

std::vector<std::string> TMessageScene::Lines() const {
    TUILock lock;
    return lines_;
}

uint8_t TMessageScene::ButtonKind(int button) const {
    TUILock lock;
    return button == 1 || button == 2 ? kinds_[button - 1] : uint8_t{MsgNoButton};
}

std::string TMessageScene::ButtonEvent(int button) const {
    TUILock lock;
    return button == 1 || button == 2 ? events_[button - 1] : "";
}

bool TMessageScene::Modal() const {
    TUILock lock;
    return modal_;
}

void TMessageScene::OnEvent(const std::string& name, int64_t tag) {
    // Cuts off the 10 characters of "UI\MsgBox\", so "UI\MsgBox\Btn1\Click" becomes "BTN1\CLICK".
    // The min keeps substr from throwing on a shorter name, which then matches nothing.
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 10)));
    if (what == "KEYDOWN") {
        uint8_t first = MsgNoButton, second = MsgNoButton;
        {
            // The kinds are copied so that the lock is released before Press, which takes it
            // itself and raises events.
            TUILock lock;
            first = kinds_[0];
            second = kinds_[1];
        }
        // Enter answers yes (a new duel at the end of one), Escape no (Exit).
        if (tag == VkEnter && (first == MsgOk || first == MsgYes || first == MsgNewDuel)) Press(1);
        if (tag == VkEscape) {
            if (second == MsgCancel || second == MsgNo || second == MsgExit)
                Press(2);
            else if (second == MsgNoButton)
                Press(1);
        }
    } else if (what == "BTN1\\CLICK") {
        Press(1);
    } else if (what == "BTN2\\CLICK") {
        Press(2);
    }
}

void TMessageScene::Press(int button) {
    std::string event;
    {
        TUILock lock;
        if (!Shown()) return;  // a second press while the box closes
        // The button must be 1 or 2, as it is not checked here. The event is copied because a new
        // Open may replace it once the lock is released.
        event = events_[button - 1];
    }
    // Closing comes before the event: the other way round, a message opened in answer to the event
    // could be closed again at once.
    Close();
    if (!event.empty()) Signal(event, 0);
}

void TMessageScene::Render() {
    TDXPainter8* p = UIPainter();
    if (p) {
        TRect r;
        std::vector<std::string> lines;
        bool tips = false;
        {
            // Rectangle and lines are taken under one lock so that they belong to the same
            // message; drawing then goes on without holding it.
            TUILock lock;
            r = WindowRect();
            lines = lines_;
            tips = tips_;
        }
        const int32_t x = r.left, y = r.top, H = r.bottom - r.top;
        if (paper_)
            p->DrawImagePart(x + 22, y + 36, paper_, 0xFF808080, {0, 0, PaperWidth, H - 105});
        if (border_) {
            // The source's top row is counted from the picture's bottom, so the lower border meets
            // the window's lower edge at any height, and a taller window starts further up in the
            // picture.
            p->DrawImagePart(x, y + BorderTop, border_, 0xFF808080,
                             {0, border_->height - H + BorderTop, BorderWidth, BorderBottom});
            p->DrawImagePart(x, y, border_, 0xFF808080, {0, 0, BorderWidth, BorderTop});
        }
        if (MediumFont.font > 0 && !lines.empty()) {
            const int32_t h = tips ? H - 30 : H;
            const int32_t n = static_cast<int32_t>(lines.size());
            // With three lines and no tips, H = 230 gives a step of 140 / 5 = 28 and a first line
            // at 115 - 42 - 15 = 58, so the lines stand at 58, 86 and 114. Tips take 30 off the
            // height first, which leaves room for the check box.
            const int32_t step = (h - 90) / (n + 2);
            const int32_t first = static_cast<int32_t>(std::lround(h / 2.0 - n * step / 2.0 - 15));
            p->SetFont(MediumFont.font);
            for (int32_t i = 0; i < n; ++i) {
                p->TextOut(x + (r.right - r.left) / 2, y + first + i * step, TextColor,
                           TrimText(lines[i]), AlignCenter, 0);
            }
        }
        if (EffectCapture()) {
            // The paper stays opaque in the effect's picture.
            p->SetMask(false, true);
            p->FillRect(x + 22, y + 36, x + 526, y + H - 65, 0xFF000000);
            // The mask has to be lifted before the base class draws below.
            p->ResetMask();
        }
    }
    TWindowScene::Render();
}

std::unique_ptr<TGameScene> MakeMessageScene() {
    return std::make_unique<TMessageScene>();
}

TMessageScene* MessageScene() {
    return theBox.load();
}

void OpenMessage(const TMessageRequest& request) {
    // The pointer is loaded once, so the test and the call use the same box.
    if (TMessageScene* box = theBox.load()) {
        box->Open(request);
    } else {
        LogLineAlways("Message: " + request.text);
    }
}

void ShowMessage(const std::string& text, const std::string& event) {
    TMessageRequest r;
    // Only this form translates its text; tips and questions have to arrive already translated.
    r.text = TranslateText(text);
    r.event1 = event;
    OpenMessage(r);
}

void ShowTip(const std::string& text, int32_t x, int32_t y) {
    TMessageRequest r;
    r.text = text;
    r.event1 = "COMBAT\\AFTERHINT";
    r.tips = true;
    // Leaves input to the screen below, unless the tip replaces a modal message that is still
    // shown.
    r.modal = false;
    r.x = x;
    r.y = y;
    OpenMessage(r);
}

void AskYesNo(const std::string& text, const std::string& eventYes, const std::string& eventNo) {
    TMessageRequest r;
    r.text = text;
    r.button1 = MsgYes;
    r.button2 = MsgNo;
    r.event1 = eventYes;
    r.event2 = eventNo;
    OpenMessage(r);
}

void AskNewDuel(const std::string& text, const std::string& eventNewDuel,
                const std::string& eventExit) {
    TMessageRequest r;
    r.text = text;
    if (eventNewDuel.empty()) {
        // The request's defaults supply the single OK button, so Enter and Escape both raise the
        // exit event.
        r.event1 = eventExit;
    } else {
        r.button1 = MsgNewDuel;
        r.button2 = MsgExit;
        r.event1 = eventNewDuel;
        r.event2 = eventExit;
    }
    OpenMessage(r);
}

void CloseMessage() {
    if (TMessageScene* box = theBox.load()) box->Close();
}

bool MessageShown() {
    TMessageScene* box = theBox.load();
    return box && box->Shown();
}

bool TipsBoxChecked() {
    TMessageScene* box = theBox.load();
    // Answers false without a box, just as when tips are not to be switched off.
    return box && box->TipsChecked();
}

}  // namespace orv
