// Message boxes: every message, question and tip of the game appears in the
// one box of the scene "MsgBox", a window drawn on paper with one or two
// buttons ("MsgBox\Btn1", "MsgBox\Btn2"), up to 15 centred lines and, for
// tips, the check box "MsgBox\Tips" (checked: show no more tips). Callers
// give the text and the events to raise; the box raises the event of the
// button pressed (tag 0) after it has started to close. Enter presses OK or
// Yes, Escape presses Cancel or No, or the only button.
//
// The free functions act on the game's box and may be called from any thread
// (the login shows its messages from a worker); without a box (tools, tests
// of other screens) they only log the text. Showing a message while one is
// shown replaces its text and buttons; the replaced message's events are lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/msgbox/message_text.h"
#include "game/screens/msgbox/window_scene.h"

namespace orv {

class TDxManagedTexture;
class TGameScene;

// Button kinds; each picks its look by the style info given in MessageButtonStyle.
enum TMessageButton : uint8_t {
    MsgNoButton = 0,
    MsgOk = 1,
    MsgCancel = 2,
    MsgYes = 3,
    MsgNo = 4,
    MsgNewDuel = 5,
    MsgExit = 6,
};
// "MBOk", "MBCancel", "MBYes", "MBNo", "MBNewDuel", "MBExit" ("" for none).
const char* MessageButtonStyle(uint8_t kind);

// What one box shows and raises.
struct TMessageRequest {
    std::string text;  // shown as given ("~" and "\r" break lines)
    uint8_t button1 = MsgOk;
    uint8_t button2 = MsgNoButton;
    std::string event1, event2;  // raised after the button was pressed; empty: none
    bool tips = false;           // offer the check box that switches tips off
    bool modal = true;           // the screens below take no input while it is shown
    int32_t x = -1, y = -1;      // the window's top-left on the screen; -1: centred
};

constexpr int32_t MessageWidth = 550;
constexpr int32_t MessageLineHeight = 20;

// The height of the window that shows the request.
int32_t MessageWindowHeight(const TMessageRequest& request);

class TMessageScene : public TWindowScene {
public:
    // The window "MsgBox" (550 x 200, zOrder 30, frozen), its pictures and
    // script, and the handler of its events (queued to the calling thread).
    TMessageScene();
    ~TMessageScene() override;

    // Prepares the lines and buttons and opens the box (or, when it is shown,
    // shows the new text and buttons in it).
    void Open(const TMessageRequest& request);
    // Starts the closing effect unless the box is hidden or already closing.
    void Close();
    // Shown and not closing.
    bool Shown() const;
    // The tips check box is offered and checked (tips are to be switched off).
    bool TipsChecked() const;

    void Render() override;
    const char* ClassName() const override { return "TMessageScene"; }

    // What the box holds (under the UI lock), for the screens' tests.
    std::vector<std::string> Lines() const;
    uint8_t ButtonKind(int button) const;
    std::string ButtonEvent(int button) const;
    bool Modal() const;

private:
    void OnEvent(const std::string& name, int64_t tag);
    void Press(int button);

    TDxManagedTexture* paper_ = nullptr;
    TDxManagedTexture* border_ = nullptr;
    // The UI lock guards the message.
    std::vector<std::string> lines_;
    uint8_t kinds_[2] = {MsgOk, MsgNoButton};
    std::string events_[2];
    bool tips_ = false;
    bool modal_ = true;
};

// The scene start-up adds to the host; it becomes the box the functions below use.
std::unique_ptr<TGameScene> MakeMessageScene();
// The game's box, or nullptr.
TMessageScene* MessageScene();

// The text through the dictionary, one OK button raising event; modal.
void ShowMessage(const std::string& text, const std::string& event = "");
// A tip (text as given): OK raises "COMBAT\AFTERHINT", with the tips check
// box; the screen below keeps its input. x, y: the window's top-left, -1 centred.
void ShowTip(const std::string& text, int32_t x = -1, int32_t y = -1);
// Yes and No with their events; modal.
void AskYesNo(const std::string& text, const std::string& eventYes, const std::string& eventNo);
// New duel and Exit with their events; without a new-duel event one OK
// button raising the exit event. Modal.
void AskNewDuel(const std::string& text, const std::string& eventNewDuel,
                const std::string& eventExit);
// Any box (the forms above are made of it).
void OpenMessage(const TMessageRequest& request);
void CloseMessage();
bool MessageShown();
bool TipsBoxChecked();

}  // namespace orv
