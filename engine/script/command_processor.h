// The command processor: a table of commands matched by key, the line syntax
// of scripts and the console ("#" comments, commands split at ";"), script
// files, and the error text a failing command leaves. Modules register their
// own commands here (the UI's control commands); the console runs typed lines
// through ExecuteConsoleInput.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv {

// How a command is matched against a key (both upper-cased).
enum TMatchMode : int {
    MatchStart = 0,     // the command starts with the key
    MatchEnd = 1,       // the command ends with the key
    MatchAnywhere = 2,  // the command contains the key
};

// Gets the command as typed (trimmed). Returns true when it handled the
// command; a handler that fails leaves its message with SetCommandError.
// Exceptions pass through ExecuteCommand to the caller (RunScriptFile reports them).
using TCommandHandler = std::function<bool(const std::string& command)>;

using TCommandId = int64_t;

// Adds a table entry in front of the others (newest is called first).
TCommandId RegisterCommand(const std::string& key, TMatchMode mode, TCommandHandler handler);
// Removes one entry (for modules that go away, and tests).
void UnregisterCommand(TCommandId id);

// Runs one command: every matching handler, newest first. When none handled
// it, reports "This command failed: " + command and the error text, or
// "Unknown command - " + command, on the console (code 41001). An empty
// command does nothing and counts as handled.
bool ExecuteCommand(const std::string& command);

// One script or console line: skipped when empty or a "#" comment, otherwise
// split at ";" (a ";" inside double quotes stays in its command) and run in order.
void ExecuteLine(const std::string& line);

// Runs every line of a script file ("Scripts\InitStyles.txt"; "/" and "\"
// both work, any case). With echo each line is first written to the console
// (code 41000). A file that cannot be read, or an error a command raises,
// raises EError "error executing file script " + path + " - " + message and
// ends the file there. Scripts may RUN other scripts up to MaxScriptNesting deep.
void RunScriptFile(const std::string& path, bool echo = false);
constexpr int MaxScriptNesting = 16;

// Handlers: the error text of the command being executed (shown only when no
// handler claims the command). Each command starts with an empty text; nested
// commands (RUN) have their own.
void SetCommandError(const std::string& text);
std::string CommandError();

// The console's input line: writes the text (code 55000), runs it as a line
// and writes an error it raises as a forced line.
void ExecuteConsoleInput(const std::string& text);

// Drops every registered command, variable and the current object, and
// registers the built-in commands again (tests only).
void ResetCommandProcessor();

}  // namespace orv
