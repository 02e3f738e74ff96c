// Start-up of the script module: the built-in commands, the console lock and
// its "DEBUG" and "ERROR" handlers, and the dictionary from the working folder.
#pragma once

namespace orv {

// Call once early at start-up, after the log; calling it again has no effect
// but for re-binding the console handlers.
void InitScriptModule();

}  // namespace orv
