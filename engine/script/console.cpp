/*
 * Keeps recent messages in a fixed ring behind one lock. ConsoleWrite cuts a text into lines,
 * stores them through AppendLine and copies the text to the log and stdout as the options say.
 * Readers ask for lines by running number, and total and held decide whether a number is still in
 * the ring. The event handlers turn "DEBUG" and "ERROR" events into ordinary writes.
 */
#include "engine/script/console.h"

#include <array>
#include <cstdio>

#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/message_box.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"

namespace orv {
namespace {

struct TConsoleState {
    TConsoleOptions options;
    std::array<TConsoleLine, ConsoleRingLines> ring;
    int64_t total = 0;  // lines ever added; line n sits at (n - 1) mod 256
    // Lines that can still be read: at most 256, and 0 after ClearConsole.
    int held = 0;
};

TMyCriticalSection& ConsoleLock() {
    static auto* lock = new TMyCriticalSection("Console");
    return *lock;
}

// Guarded by ConsoleLock().
TConsoleState& State() {
    static auto* state = new TConsoleState;
    return *state;
}

void AppendLine(TConsoleState& s, std::string piece, int color) {
    // Drops one trailing control character, such as the CR of a CR LF. Without the cast, bytes
    // from 128 up could count as negative and be dropped too.
    if (!piece.empty() && static_cast<unsigned char>(piece.back()) < 32) piece.pop_back();
    // A line that is too long gets no number either, as total stays unchanged.
    if (piece.size() > ConsoleMaxLine) return;
    TConsoleLine& line = s.ring[static_cast<size_t>(s.total % ConsoleRingLines)];
    line.text = std::move(piece);
    line.color = color;
    ++s.total;
    if (s.held < ConsoleRingLines) ++s.held;
}

void EventLine(const std::string& name, TEventTag tag, bool forced) {
    ConsoleWrite(ElapsedText() + " Evt: " + name + " - " + std::to_string(tag), forced,
                 forced ? ConsoleForced : ConsoleNormal);
}

void OnDebugEvent(const std::string& name, TEventTag tag) {
    // ConsoleOptions returns a copy and has released the lock by the time EventLine writes.
    if (ConsoleOptions().showDebugEvents) EventLine(name, tag, false);
}

void OnErrorEvent(const std::string& name, TEventTag tag) {
    if (ConsoleOptions().showErrorEvents) EventLine(name, tag, true);
}

}  // namespace

void ConfigureConsole(const TConsoleOptions& options) {
    TLockGuard guard(ConsoleLock());
    State().options = options;
}

TConsoleOptions ConsoleOptions() {
    TLockGuard guard(ConsoleLock());
    return State().options;
}

void ConsoleWrite(const std::string& text, bool forced, int color) {
    bool box = false;
    {
        TLockGuard guard(ConsoleLock());
        TConsoleState& s = State();
        if (s.options.keepLines) {
            // "a\n\nb" gives "a", "" and "b"; an empty text still gives one empty line.
            size_t start = 0;
            while (true) {
                size_t lf = text.find('\n', start);
                if (lf == std::string::npos) {
                    // A text that ends with a line feed has no empty last line.
                    if (start < text.size() || start == 0) AppendLine(s, text.substr(start), color);
                    break;
                }
                AppendLine(s, text.substr(start, lf - start), color);
                start = lf + 1;
            }
        }
        // Still under the lock, so ring, log and stdout get the writes of several threads in the
        // same order.
        if (s.options.copyToLog) {
            if (forced)
                LogLineAlways(text);
            else
                LogLine(text, LogGeneral);
        }
        if (s.options.copyToStdout) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        box = forced && s.options.errorBoxes;
    }
    // Outside the lock: the box waits for the user, other threads keep writing.
    if (box) ShowErrorBox(text);
}

std::optional<TConsoleLine> ConsoleLine(int64_t n) {
    TLockGuard guard(ConsoleLock());
    const TConsoleState& s = State();
    if (n < 1 || n > s.total || n <= s.total - s.held) return std::nullopt;
    return s.ring[static_cast<size_t>((n - 1) % ConsoleRingLines)];
}

int64_t ConsoleLineCount() {
    TLockGuard guard(ConsoleLock());
    return State().total;
}

int ConsoleLinesHeld() {
    TLockGuard guard(ConsoleLock());
    return State().held;
}

void ClearConsole() {
    TLockGuard guard(ConsoleLock());
    TConsoleState& s = State();
    for (TConsoleLine& line : s.ring)
        line = TConsoleLine{};
    // total stays, so line numbers go on rising and none is given out twice.
    s.held = 0;
}

uint32_t ConsoleColor(int code) {
    switch (code) {
        case ConsoleForced:
            return 0xFFFF6060;
        case ConsoleEcho:
            return 0xFFA0FFF0;
        case ConsoleFailure:
            return 0xFFFFD040;
        case ConsoleTyped:
            return 0xFF80FF80;
        default:
            return 0xFFB0B0B0;
    }
}

void InstallConsoleHandlers() {
    // Locks nothing; the call creates the lock before the handlers are bound.
    ConsoleLock();
    AddEventHandler("DEBUG", &OnDebugEvent, EventImmediate);
    AddEventHandler("ERROR", &OnErrorEvent, EventImmediate);
}

}  // namespace orv
