// Shared between the files of the command processor; not for other modules.
#pragma once

#include <string>

#include "engine/core/lock.h"
#include "engine/core/threads.h"
#include "engine/script/command_processor.h"

namespace orv::script_internal {

// "CmdProc": guards the command table, the variable registry and the current
// object. Never held while a handler or an object's Get/Set runs.
TMyCriticalSection& ProcessorLock();

// Registers SIGNAL, LINK, UNLINK, RUN, ?, =, USE (in that order).
void RegisterBuiltinCommands();

// The "?" and "=" built-ins (variables.cpp).
bool QueryCommand(const std::string& command);
bool AssignCommand(const std::string& command);
void ResetVariables();

// The id the next registered command will get.
TCommandId NextCommandId();
// Removes the commands with an id from first on that this thread registered.
void RemoveCommandsSince(TCommandId first, TThreadId thread);

// Text of an exception for a message: our own without the address prefix.
std::string MessageText(const std::exception& e);

}  // namespace orv::script_internal
