/*
 * Runs text commands through one table of handlers. A line goes from ExecuteLine through
 * SplitCommands to ExecuteCommand, which collects the matching handlers under ProcessorLock() and
 * calls them after letting the lock go. A handler answers with a bool and may leave a reason
 * through SetCommandError, kept per thread and per nesting level. RunScriptFile feeds the lines of
 * a file into the same path, and ExecuteConsoleInput a typed one; they differ in what they do with
 * an exception.
 */
#include "engine/script/command_processor.h"

#include <memory>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "engine/script/console.h"
#include "engine/script/processor_internal.h"

namespace orv {

using namespace script_internal;

namespace {

struct TExecuter {
    TCommandId id;
    std::string key;  // upper case
    TMatchMode mode;
    // Shared so that ExecuteCommand can copy it under the lock and call it later, even if the
    // entry is removed meanwhile.
    std::shared_ptr<const TCommandHandler> handler;
    TThreadId thread;  // that registered it
};

// Guarded by ProcessorLock().
struct TCommandTable {
    std::vector<TExecuter> entries;  // oldest first; run newest first
    // Runs on through ResetCommandProcessor, so an id kept from before cannot hit a newer entry.
    TCommandId nextId = 1;
    bool builtinsDone = false;
};

// Created on first use and not deleted, so static constructors and destructors of other files can
// still use it.
TCommandTable& Table() {
    static auto* table = new TCommandTable;
    return *table;
}

// Under the lock. The built-ins are registered on first use, so they are
// always the oldest entries and the commands of other modules run before them.
void EnsureBuiltins() {
    TCommandTable& t = Table();
    if (t.builtinsDone) return;
    // Set before registering: RegisterCommand calls EnsureBuiltins itself, and with the flag still
    // false that call would start the registration over.
    t.builtinsDone = true;
    RegisterBuiltinCommands();
}

// Keys are compared as plain text without word limits: with MatchStart the key "RUN" also takes
// "RUNNER". An empty key matches every command in the three modes.
bool Matches(const std::string& upper, const TExecuter& e) {
    switch (e.mode) {
        case MatchStart:
            return upper.starts_with(e.key);
        case MatchEnd:
            return upper.ends_with(e.key);
        case MatchAnywhere:
            return upper.find(e.key) != std::string::npos;
    }
    return false;
}

// The error text of the command being executed, one per nesting level.
struct TCommandContext {
    std::string error;
    TCommandContext* outer;
};
thread_local TCommandContext* currentContext = nullptr;
thread_local std::string looseError;  // SetCommandError outside any command
// Script files open on this thread; other threads count their own.
thread_local int scriptDepth = 0;

// Opens an empty error text for one command and brings back the outer one at the end, also when a
// handler throws. It cannot be copied because currentContext points at its member.
class TContextScope {
public:
    TContextScope() : context_{std::string(), currentContext} { currentContext = &context_; }
    ~TContextScope() { currentContext = context_.outer; }
    TContextScope(const TContextScope&) = delete;
    TContextScope& operator=(const TContextScope&) = delete;
    const std::string& Error() const { return context_.error; }

private:
    TCommandContext context_;
};

// Splits a line at ";" outside double quotes.
std::vector<std::string> SplitCommands(const std::string& line) {
    std::vector<std::string> commands;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            commands.push_back(std::move(cur));
            // A moved-from string has no defined content, so it is emptied before reuse.
            cur.clear();
        } else {
            cur += c;
        }
    }
    commands.push_back(std::move(cur));
    return commands;
}

// CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", "" and "b". A line end at the very end
// adds no empty line.
std::vector<std::string> SplitLines(const std::string& data) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        lines.push_back(data.substr(pos, end - pos));
        pos = end;
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
    }
    return lines;
}

}  // namespace

namespace script_internal {

TMyCriticalSection& ProcessorLock() {
    static auto* lock = new TMyCriticalSection("CmdProc");
    return *lock;
}

TCommandId NextCommandId() {
    TLockGuard guard(ProcessorLock());
    // Built-ins take their ids first, so RemoveCommandsSince with the returned id leaves them
    // alone.
    EnsureBuiltins();
    return Table().nextId;
}

void RemoveCommandsSince(TCommandId first, TThreadId thread) {
    TLockGuard guard(ProcessorLock());
    std::erase_if(Table().entries,
                  [&](const TExecuter& e) { return e.id >= first && e.thread == thread; });
}

std::string MessageText(const std::exception& e) {
    if (auto* own = dynamic_cast<const TBaseException*>(&e)) return own->Text();
    return e.what();
}

}  // namespace script_internal

TCommandId RegisterCommand(const std::string& key, TMatchMode mode, TCommandHandler handler) {
    TLockGuard guard(ProcessorLock());
    EnsureBuiltins();
    TCommandTable& t = Table();
    TCommandId id = t.nextId++;
    t.entries.push_back(TExecuter{id, UpperCase(key), mode,
                                  std::make_shared<const TCommandHandler>(std::move(handler)),
                                  CurrentThreadId()});
    return id;
}

// An unknown id changes nothing. A command that has already collected its handlers may still call
// the removed one.
void UnregisterCommand(TCommandId id) {
    TLockGuard guard(ProcessorLock());
    std::erase_if(Table().entries, [id](const TExecuter& e) { return e.id == id; });
}

bool ExecuteCommand(const std::string& command) {
    const std::string cmd = TrimText(command);
    if (cmd.empty()) return true;
    const std::string upper = UpperCase(cmd);
    // A snapshot of the matches, so handlers run without the lock and may register, remove or run
    // commands themselves.
    std::vector<std::shared_ptr<const TCommandHandler>> matched;
    {
        TLockGuard guard(ProcessorLock());
        EnsureBuiltins();
        const auto& entries = Table().entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (Matches(upper, *it)) matched.push_back(it->handler);
        }
    }
    TContextScope scope;
    bool handled = false;
    for (const auto& handler : matched) {
        // No early exit: the remaining handlers run even after one has claimed the command.
        if ((*handler)(cmd)) handled = true;
    }
    if (!handled) {
        if (!scope.Error().empty()) {
            ConsoleWrite("This command failed: " + cmd, false, ConsoleFailure);
            ConsoleWrite(scope.Error(), false, ConsoleFailure);
        } else {
            ConsoleWrite("Unknown command - " + cmd, false, ConsoleFailure);
        }
    }
    return handled;
}

void ExecuteLine(const std::string& line) {
    const std::string trimmed = TrimText(line);
    if (trimmed.empty() || trimmed[0] == '#') return;
    // "#" counts only at the start of the line; in "A=1;#B" the piece "#B" is run as a command.
    for (const std::string& command : SplitCommands(line))
        ExecuteCommand(command);
}

void RunScriptFile(const std::string& path, bool echo) {
    const std::string name = SlashesToBackslashes(path);
    const std::string failure = "error executing file script " + name + " - ";
    // Checked before counting up, so a refusal leaves the depth as it was. With a limit of 16 the
    // 17th nested script is refused.
    if (scriptDepth >= MaxScriptNesting) {
        throw EError(failure + "scripts nested more than " + std::to_string(MaxScriptNesting) +
                     " deep");
    }
    ++scriptDepth;
    struct TDepthGuard {
        ~TDepthGuard() { --scriptDepth; }
    } depthGuard;
    try {
        // The file is read and split as a whole before its first line runs.
        for (const std::string& line : SplitLines(ReadWholeFile(name))) {
            if (echo) ConsoleWrite(line, false, ConsoleEcho);
            ExecuteLine(line);
        }
    } catch (const EFatalError&) {
        // Caught ahead of the general case, so a fatal error passes on unwrapped.
        throw;
    } catch (const std::exception& e) {
        // An error from a nested script that gets here takes this script's prefix too, so the
        // message names the files from the outermost inwards.
        throw EError(failure + MessageText(e));
    }
}

void SetCommandError(const std::string& text) {
    if (currentContext)
        currentContext->error = text;
    else
        looseError = text;
}

std::string CommandError() {
    return currentContext ? currentContext->error : looseError;
}

void ExecuteConsoleInput(const std::string& text) {
    ConsoleWrite(text, false, ConsoleTyped);
    try {
        ExecuteLine(text);
    } catch (const EFatalError&) {
        throw;
    } catch (const std::exception& e) {
        ConsoleWrite(MessageText(e), true, ConsoleForced);
    }
}

void ResetCommandProcessor() {
    {
        // Held across clearing and registering, so no other thread finds the table without its
        // built-ins.
        TLockGuard guard(ProcessorLock());
        TCommandTable& t = Table();
        t.entries.clear();
        t.builtinsDone = false;
        EnsureBuiltins();
    }
    ResetVariables();
}

}  // namespace orv
