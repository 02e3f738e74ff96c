/*
 * Turns a line-based script into a flat list of steps and plays them back as made-up SDL events.
 * Parse expands each line into one or more steps, and Load feeds it a file. Start sets the clock,
 * after which each Pump call runs the steps that are due and returns without sleeping. Arm opens
 * the listening period of a "waitfor" step, NotifyEvent records from any thread that its event
 * came, and Pump reads that record when it reaches the step. The steps do not change after
 * parsing; the playing position and the awaited event are guarded by lock_.
 */
#include "engine/platform/window/input_script.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

// Time between a key's press and its release within "key".
constexpr int32_t KeyHoldMs = 40;
constexpr int32_t WaitForDefaultMs = 60000;

// A steady clock, so a change of the system time neither stretches nor cuts short a pause.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Aliases are tried before SDL's own names, and a bare modifier name means the left-hand key. A
// name that neither knows gives SDL_SCANCODE_UNKNOWN, which Parse turns into an error.
SDL_Scancode KeyByName(const std::string& name) {
    struct TAlias {
        const char* name;
        SDL_Scancode code;
    };
    static const TAlias aliases[] = {
        {"Ctrl", SDL_SCANCODE_LCTRL},   {"Shift", SDL_SCANCODE_LSHIFT},
        {"Alt", SDL_SCANCODE_LALT},     {"Win", SDL_SCANCODE_LGUI},
        {"Gui", SDL_SCANCODE_LGUI},     {"Grave", SDL_SCANCODE_GRAVE},
        {"Enter", SDL_SCANCODE_RETURN}, {"Esc", SDL_SCANCODE_ESCAPE},
    };
    for (const TAlias& a : aliases) {
        if (SameText(name, a.name)) return a.code;
    }
    return SDL_GetScancodeFromName(name.c_str());
}

// The 0 for ordinary keys matters: Pump ors this value into mods_ or masks it out for every key
// step, and 0 leaves mods_ as it was.
uint16_t ModOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_LCTRL:
            return KMOD_LCTRL;
        case SDL_SCANCODE_RCTRL:
            return KMOD_RCTRL;
        case SDL_SCANCODE_LSHIFT:
            return KMOD_LSHIFT;
        case SDL_SCANCODE_RSHIFT:
            return KMOD_RSHIFT;
        case SDL_SCANCODE_LALT:
            return KMOD_LALT;
        case SDL_SCANCODE_RALT:
            return KMOD_RALT;
        case SDL_SCANCODE_LGUI:
            return KMOD_LGUI;
        case SDL_SCANCODE_RGUI:
            return KMOD_RGUI;
        default:
            return 0;
    }
}

// These are the script's own numbers, not SDL's, where right is 3 and middle is 2; Pump translates
// them. 0 means no such button.
int ButtonByName(const std::string& name) {
    if (SameText(name, "left")) return 1;
    if (SameText(name, "right")) return 2;
    if (SameText(name, "middle")) return 3;
    return 0;
}

// The caller passes the modifier state as it is after this key's change. It has to travel in the
// event because pushing an event does not alter SDL's own keyboard state.
void PushKey(uint32_t windowId, SDL_Scancode code, bool down, uint16_t mods) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // The script names a key position; the keycode comes from the current layout, as it would for
    // a real press.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

void PushWindow(uint32_t windowId, uint8_t event) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = SDL_GetTicks();
    e.window.windowID = windowId;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Pieces of at most 31 bytes, never splitting a character.
void PushText(uint32_t windowId, const std::string& text) {
    // 40 bytes of ASCII go out as two events, of 31 and 9 bytes. Empty text pushes nothing.
    size_t i = 0;
    while (i < text.size()) {
        size_t n = std::min<size_t>(31, text.size() - i);
        // Moves the cut back while the byte after it is a UTF-8 continuation byte. With 30 letters
        // and then a two-byte character, byte 31 is a continuation, so n drops from 31 to 30 and
        // the character starts the next piece.
        while (n > 0 && i + n < text.size() && (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80)
            --n;
        // Reached only by malformed text, a run of continuation bytes; taking one byte keeps the
        // loop moving.
        if (n == 0) n = 1;
        SDL_Event e;
        // The zero fill also ends the text, since the copy below brings no terminator.
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        e.text.timestamp = SDL_GetTicks();
        e.text.windowID = windowId;
        std::memcpy(e.text.text, text.data() + i, n);
        SDL_PushEvent(&e);
        i += n;
    }
}

TInputScript::TStep MakeStep(TInputScript::TStep::TKind kind, int32_t a = 0) {
    TInputScript::TStep step;
    step.kind = kind;
    step.a = a;
    return step;
}

}  // namespace

// Throws on the first bad line, so a caller never gets a half-parsed script.
std::shared_ptr<TInputScript> TInputScript::Parse(const std::string& text) {
    auto script = std::make_shared<TInputScript>();
    std::istringstream in(text);
    std::string line;
    // Counts blank and comment lines too, so that errors give the line's place in the file.
    int number = 0;
    auto fail = [&](const std::string& why) -> void {
        throw EError("Input script line " + std::to_string(number) + ": " + why);
    };
    // Where a "waitfor" starts listening: just before the first step of the
    // last line that does something (a click's press raises events too), or
    // when the "waitfor" before it is passed.
    int32_t listenAfter = -1;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF file at the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = TrimText(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const size_t space = trimmed.find(' ');
        const std::string word = LowerCase(trimmed.substr(0, space));
        const std::string rest =
            space == std::string::npos ? "" : TrimText(trimmed.substr(space + 1));
        std::istringstream args(rest);
        // Taken before the line adds any step, so first - 1 below is the last step of the lines
        // before it.
        const int32_t first = static_cast<int32_t>(script->steps_.size());
        TStep step = MakeStep(TStep::Wait);
        // Reads on from where the previous call stopped, which is how "move" gets x and then y.
        auto number_of = [&](int32_t& out) {
            if (!(args >> out)) fail("a number is missing");
        };
        auto keys_of = [&]() {
            std::vector<SDL_Scancode> codes;
            for (const std::string& part : SplitText('+', rest)) {
                const SDL_Scancode code = KeyByName(TrimText(part));
                if (code == SDL_SCANCODE_UNKNOWN) fail("no key named " + part);
                codes.push_back(code);
            }
            if (codes.empty()) fail("a key is missing");
            return codes;
        };
        if (word == "wait") {
            number_of(step.a);
            script->steps_.push_back(step);
        } else if (word == "focus" || word == "blur" || word == "close" || word == "quit") {
            step.kind = word == "focus"   ? TStep::Focus
                        : word == "blur"  ? TStep::Blur
                        : word == "close" ? TStep::Close
                                          : TStep::Quit;
            script->steps_.push_back(step);
        } else if (word == "key") {
            // Keys go down in the order written and come up in reverse, so modifiers surround the
            // main key. "key Ctrl+A" gives four steps: Ctrl down, A down, a wait of 40 ms, A up,
            // and then Ctrl up as the fifth.
            const std::vector<SDL_Scancode> codes = keys_of();
            for (SDL_Scancode c : codes)
                script->steps_.push_back(MakeStep(TStep::KeyDown, static_cast<int32_t>(c)));
            script->steps_.push_back(MakeStep(TStep::Wait, static_cast<int32_t>(KeyHoldMs)));
            for (auto it = codes.rbegin(); it != codes.rend(); ++it)
                script->steps_.push_back(MakeStep(TStep::KeyUp, static_cast<int32_t>(*it)));
        } else if (word == "down" || word == "up") {
            // Both words take the keys in the order written. A modifier held by "down" stays in
            // the later key events until its "up".
            for (SDL_Scancode c : keys_of())
                script->steps_.push_back(MakeStep(word == "down" ? TStep::KeyDown : TStep::KeyUp,
                                                  static_cast<int32_t>(c)));
        } else if (word == "text") {
            step.kind = TStep::Text;
            step.text = rest;
            script->steps_.push_back(step);
        } else if (word == "move") {
            step.kind = TStep::Move;
            number_of(step.a);
            number_of(step.b);
            script->steps_.push_back(step);
        } else if (word == "click" || word == "press" || word == "release") {
            const int button = ButtonByName(rest);
            if (!button) fail("no mouse button named " + rest);
            // "click" passes all three tests and gives down, wait, up; "press" passes just this
            // one and "release" just the last.
            if (word != "release")
                script->steps_.push_back(MakeStep(TStep::ButtonDown, static_cast<int32_t>(button)));
            if (word == "click")
                script->steps_.push_back(MakeStep(TStep::Wait, static_cast<int32_t>(KeyHoldMs)));
            if (word != "press")
                script->steps_.push_back(MakeStep(TStep::ButtonUp, static_cast<int32_t>(button)));
        } else if (word == "wheel") {
            step.kind = TStep::Wheel;
            number_of(step.a);
            script->steps_.push_back(step);
        } else if (word == "waitfor") {
            step.kind = TStep::WaitFor;
            args >> step.text;
            // "UI\Play\" and "UI\Play" thus name the same event, and a name of backslashes alone
            // counts as missing.
            while (!step.text.empty() && step.text.back() == '\\')
                step.text.pop_back();
            if (step.text.empty()) fail("an event name is missing");
            if (step.text.size() > 127) fail("the event name is too long");
            step.a = WaitForDefaultMs;
            std::string more;
            if (args >> more) {
                // stoi stops at the first character that is no digit, so the length it used is
                // compared with the whole word: "500ms" uses 3 of 5 characters and is refused. A
                // number too large for int throws and ends up refused as well.
                size_t used = 0;
                try {
                    step.a = std::stoi(more, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used != more.size() || step.a < 0) fail("not a time in ms: " + more);
            }
            // For "focus", "click left", "waitfor X" the steps are 0, then 1 to 3, then 4. The
            // click line sets listenAfter to 0, so step 4 listens once step 0 has run, before the
            // button goes down.
            step.armedAfter = listenAfter;
            listenAfter = static_cast<int32_t>(script->steps_.size());
            script->steps_.push_back(step);
            // Skips the update below, which would move the listening point back to before this
            // "waitfor".
            continue;
        } else {
            fail("unknown step " + word);
        }
        // A plain "wait" leaves the point alone, so a pause between a click and its "waitfor"
        // loses no event.
        if (word != "wait") listenAfter = first - 1;
    }
    return script;
}

// Only the read is inside the try block; errors from Parse keep their line number.
std::shared_ptr<TInputScript> TInputScript::Load(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const TBaseException&) {
        throw EError("Input script: cannot read " + path);
    }
    return Parse(text);
}

// Does not rewind next_, so a script plays once. Arm(-1) serves a "waitfor" that listens from the
// very start.
void TInputScript::Start() {
    std::lock_guard guard(lock_);
    dueMs_ = NowMs();
    Arm(-1);
    started_ = true;
}

// The caller holds lock_. One slot is enough because Parse gives each "waitfor" a later listening
// point than the one before it, so at most one step matches. Clearing seen_ drops events from
// before that point; without a match the present state stays.
void TInputScript::Arm(int32_t executed) {
    for (size_t i = static_cast<size_t>(executed + 1); i < steps_.size(); ++i) {
        if (steps_[i].kind == TStep::WaitFor && steps_[i].armedAfter == executed) {
            armed_ = static_cast<int32_t>(i);
            seen_ = false;
            giveUpMs_ = 0;
            return;
        }
    }
}

// Names that differ only as SameText ignores are merged, and the first spelling is kept. Needs no
// lock, as it reads only the steps.
std::vector<std::string> TInputScript::AwaitedEvents() const {
    std::vector<std::string> names;
    for (const TStep& s : steps_) {
        if (s.kind != TStep::WaitFor) continue;
        bool known = false;
        for (const std::string& n : names)
            known = known || SameText(n, s.text);
        if (!known) names.push_back(s.text);
    }
    return names;
}

// Takes the awaited name itself, not that of the deeper event raised. The flag stays set, so an
// event that comes before Pump reaches the "waitfor" still counts; with nothing armed it is
// dropped.
void TInputScript::NotifyEvent(const std::string& awaited) {
    std::lock_guard guard(lock_);
    if (armed_ >= 0 && SameText(steps_[armed_].text, awaited)) seen_ = true;
}

// True once the last step has been taken, even if that is a wait still running or its events are
// still in SDL's queue.
bool TInputScript::Finished() {
    std::lock_guard guard(lock_);
    return next_ >= steps_.size();
}

// Runs steps until a wait sets a later due time or a "waitfor" holds. For a click at 1000, the
// press goes out and dueMs_ becomes 1040; a call at 1016 does nothing and one at 1050 sends the
// release. The lock is held while events are pushed, so an SDL event watch must not call
// NotifyEvent or Finished from there.
void TInputScript::Pump(uint32_t windowId) {
    if (!started_) return;
    std::lock_guard guard(lock_);
    const int64_t now = NowMs();
    while (next_ < steps_.size() && now >= dueMs_) {
        const TStep& s = steps_[next_];
        if (s.kind == TStep::WaitFor) {
            if (armed_ != static_cast<int32_t>(next_) || !seen_) {
                // The time limit runs from the first call that finds the script at this step, not
                // from when listening began. With 500 ms, reached at 2000, calls before 2500
                // return here.
                if (giveUpMs_ == 0) giveUpMs_ = now + s.a;
                if (now < giveUpMs_) return;
                LogLineAlways("Input script: no event " + s.text + " within " +
                              std::to_string(s.a) + " ms");
            }
            // Frees the slot first, so that no old event is still listened for if the next
            // "waitfor" is not due to listen yet.
            armed_ = -1;
            Arm(static_cast<int32_t>(next_++));
            continue;
        }
        const int32_t index = static_cast<int32_t>(next_++);
        Arm(index);
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        switch (s.kind) {
            case TStep::Wait:
                // Counted from this call rather than from the old due time, so late calls lengthen
                // the script instead of bunching steps together.
                dueMs_ = now + s.a;
                break;
            case TStep::Focus:
                PushWindow(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
                break;
            case TStep::Blur:
                PushWindow(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
                break;
            case TStep::Close:
                PushWindow(windowId, SDL_WINDOWEVENT_CLOSE);
                break;
            case TStep::Quit:
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
                break;
            case TStep::KeyDown:
                // Set before the push, so a modifier's own press already carries its bit; the
                // release below clears it first.
                mods_ |= ModOf(static_cast<SDL_Scancode>(s.a));
                PushKey(windowId, static_cast<SDL_Scancode>(s.a), true, mods_);
                break;
            case TStep::KeyUp:
                mods_ &= static_cast<uint16_t>(~ModOf(static_cast<SDL_Scancode>(s.a)));
                PushKey(windowId, static_cast<SDL_Scancode>(s.a), false, mods_);
                break;
            case TStep::Text:
                PushText(windowId, s.text);
                break;
            case TStep::Move:
                // Kept because button events carry a position too; before the first "move" it is
                // 0, 0.
                mouseX_ = s.a;
                mouseY_ = s.b;
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = windowId;
                e.motion.x = s.a;
                e.motion.y = s.b;
                SDL_PushEvent(&e);
                break;
            case TStep::ButtonDown:
            case TStep::ButtonUp:
                e.type = s.kind == TStep::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = windowId;
                e.button.button = static_cast<uint8_t>(s.a == 1   ? SDL_BUTTON_LEFT
                                                       : s.a == 2 ? SDL_BUTTON_RIGHT
                                                                  : SDL_BUTTON_MIDDLE);
                e.button.state = s.kind == TStep::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = mouseX_;
                e.button.y = mouseY_;
                SDL_PushEvent(&e);
                break;
            // Handled before the switch.
            case TStep::WaitFor:
                break;
            case TStep::Wheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.windowID = windowId;
                e.wheel.y = s.a;
                e.wheel.preciseY = static_cast<float>(s.a);
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                SDL_PushEvent(&e);
                break;
        }
    }
}

}  // namespace orv
