// The console's message ring: the last 256 lines written with ConsoleWrite,
// each with a colour code, copied to the log as configured, plus the "DEBUG"
// and "ERROR" event handlers. The console scene reads the ring through
// ConsoleLine and draws each code in ConsoleColor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

// Colour codes.
enum : int {
    ConsoleForced = -1,      // forced messages, errors, "ERROR" events
    ConsoleNormal = 0,       // ordinary messages, "DEBUG" events
    ConsoleEcho = 41000,     // script lines echoed, query results
    ConsoleFailure = 41001,  // command failures
    ConsoleTyped = 55000,    // lines typed into the console
};

constexpr int ConsoleRingLines = 256;
constexpr int ConsoleMaxLine = 255;  // longer lines are logged but not kept

struct TConsoleOptions {
    bool keepLines = true;  // in the ring
    bool copyToLog = true;  // forced text always, other text as group 0
    bool copyToStdout = false;
    bool errorBoxes = false;      // forced text also in an error box
    bool showDebugEvents = true;  // "DEBUG" events as ordinary lines
    bool showErrorEvents = true;  // "ERROR" events as forced lines
};

void ConfigureConsole(const TConsoleOptions& options);
TConsoleOptions ConsoleOptions();

// Any thread. Text with line feeds gives one ring line per piece.
void ConsoleWrite(const std::string& text, bool forced = false, int color = ConsoleNormal);

struct TConsoleLine {
    std::string text;
    int color = ConsoleNormal;
};

// Line n, counting every line ever added from 1; none when it is no longer held.
std::optional<TConsoleLine> ConsoleLine(int64_t n);
int64_t ConsoleLineCount();  // lines ever added
int ConsoleLinesHeld();      // at most 256
void ClearConsole();

// ARGB colour the console scene draws a code in.
uint32_t ConsoleColor(int code);

// Binds the "DEBUG" and "ERROR" handlers (immediate); binding again has no effect.
void InstallConsoleHandlers();

}  // namespace orv
