// The built-in commands: SIGNAL, LINK, UNLINK, RUN, "?", "=" and USE.
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/script/processor_internal.h"
#include "engine/script/script_values.h"
#include "engine/script/variables.h"

namespace orv::script_internal {
namespace {

std::vector<std::string> Arguments(const std::string& command, size_t keyLength) {
    return SplitText(' ', command.substr(keyLength), '"');
}

// A tag argument; false with the error text set when it is not a number.
bool ParseTag(const std::string& text, TEventTag& tag) {
    try {
        tag = static_cast<TEventTag>(ScriptStrToInt(text, INTPTR_MIN, INTPTR_MAX));
        return true;
    } catch (const EError& e) {
        SetCommandError("Syntax error. " + e.Text());
        return false;
    }
}

bool EventNamesGiven(const std::vector<std::string>& args, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (i >= args.size() || args[i].empty()) {
            SetCommandError(count == 1 ? "Syntax error. Event name expected"
                                       : "Syntax error. Source and target events expected");
            return false;
        }
    }
    return true;
}

// SIGNAL name [tag]
bool SignalCommand(const std::string& command) {
    auto args = Arguments(command, 7);
    if (!EventNamesGiven(args, 1)) return false;
    TEventTag tag = 0;
    if (args.size() >= 2 && !ParseTag(args[1], tag)) return false;
    Signal(args[0], tag);
    return args.size() <= 2;
}

// LINK source target [tag]
bool LinkCommand(const std::string& command) {
    auto args = Arguments(command, 5);
    if (!EventNamesGiven(args, 2)) return false;
    TEventTag tag = -1;
    if (args.size() >= 3 && !ParseTag(args[2], tag)) return false;
    Link(args[0], args[1], tag);
    return args.size() <= 3;
}

// UNLINK source target
bool UnlinkCommand(const std::string& command) {
    auto args = Arguments(command, 7);
    if (!EventNamesGiven(args, 2)) return false;
    Unlink(args[0], args[1]);
    return args.size() <= 2;
}

// RUN path: commands the script registers are removed again when it ends.
bool RunCommand(const std::string& command) {
    const std::string path = UnquoteText(TrimText(command.substr(4)));
    const TCommandId first = NextCommandId();
    struct TCleanup {
        TCommandId first;
        ~TCleanup() { RemoveCommandsSince(first, CurrentThreadId()); }
    } cleanup{first};
    try {
        RunScriptFile(path, false);
        return true;
    } catch (const EFatalError&) {
        throw;
    } catch (const std::exception& e) {
        SetCommandError("Error. " + MessageText(e));
        return false;
    }
}

// USE name | USE NONE
bool UseCommand(const std::string& command) {
    const std::string name = UpperCase(TrimText(command.substr(4)));
    if (name == "NONE") {
        ClearCurrentObject();
        return true;
    }
    if (VariableKind(name) == VarObject) {
        SetCurrentObject(name);
        return true;
    }
    // Something else (a UI control, or nothing) is chosen now: plain
    // assignments must no longer reach the object chosen before.
    ClearCurrentObject();
    SetCommandError("No such object: " + name);
    return false;
}

}  // namespace

void RegisterBuiltinCommands() {
    RegisterCommand("SIGNAL ", MatchStart, SignalCommand);
    RegisterCommand("LINK ", MatchStart, LinkCommand);
    RegisterCommand("UNLINK ", MatchStart, UnlinkCommand);
    RegisterCommand("RUN ", MatchStart, RunCommand);
    RegisterCommand("?", MatchEnd, QueryCommand);
    RegisterCommand("=", MatchAnywhere, AssignCommand);
    RegisterCommand("USE ", MatchStart, UseCommand);
}

}  // namespace orv::script_internal
