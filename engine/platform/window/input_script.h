// Input scripts: a text file of input to play into the game window, for runs
// without a person at the keyboard (tests under SDL_VIDEODRIVER=offscreen,
// demonstrations). One step a line; "#" starts a comment:
//   wait MS             pause
//   focus | blur        the window gains or loses the keyboard
//   key SPEC            press and release, SPEC = [Mod+...]Key with SDL key
//                       names or Ctrl, Shift, Alt, Win, Grave, Enter, Esc
//                       ("key Win+Grave", "key F11")
//   down SPEC | up SPEC hold or let go
//   text TEXT           typed text (UTF-8, the rest of the line)
//   move X Y            the mouse, in window coordinates
//   click B | press B | release B   B = left, right or middle
//   wheel N             N notches, positive away from the user
//   close | quit        the window's close button, or a quit request
//   waitfor EVENT [MS]  pause until the event EVENT, or one below it, has been
//                       raised since the line before it that is not a wait
//                       began ("click left" then "waitfor UI\NewGame\Play\Click"
//                       also hears what the press raised);
//                       after MS (default 60000) the script logs that it gave
//                       up and goes on
// The window's message pump pushes each step's SDL events when it is due.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

class TInputScript {
public:
    // EError "Input script line " + n + ": " + reason.
    static std::shared_ptr<TInputScript> Parse(const std::string& text);
    // EError "Input script: cannot read " + path, or a line's error.
    static std::shared_ptr<TInputScript> Load(const std::string& path);

    // The first step is due now; until then Pump does nothing.
    void Start();
    bool Started() const { return started_; }
    bool Finished();
    // Pushes the events of every step that is due (the window's thread).
    void Pump(uint32_t windowId);

    // The events that "waitfor" steps wait for, each once.
    std::vector<std::string> AwaitedEvents() const;
    // An event named awaited (one of AwaitedEvents) or below it was raised;
    // any thread.
    void NotifyEvent(const std::string& awaited);

    struct TStep {
        enum TKind {
            Wait,
            Focus,
            Blur,
            KeyDown,
            KeyUp,
            Text,
            Move,
            ButtonDown,
            ButtonUp,
            Wheel,
            Close,
            Quit,
            WaitFor
        } kind = Wait;
        int32_t a = 0, b = 0;  // scancode; x, y; button; notches; ms
        std::string text;      // text; the awaited event
        // WaitFor: the index of the step after which it listens (-1: from the start).
        int32_t armedAfter = -1;
    };
    const std::vector<TStep>& Steps() const { return steps_; }

private:
    void Arm(int32_t executed);

    std::vector<TStep> steps_;
    mutable std::mutex lock_;  // guards the position and the awaited event
    int32_t armed_ = -1;       // the WaitFor step listening now, -1 none
    bool seen_ = false;        // its event was raised
    int64_t giveUpMs_ = 0;     // 0 until the script reaches the armed step
    size_t next_ = 0;
    int64_t dueMs_ = 0;
    uint16_t mods_ = 0;
    int32_t mouseX_ = 0, mouseY_ = 0;
    std::atomic<bool> started_{false};
};

}  // namespace orv
