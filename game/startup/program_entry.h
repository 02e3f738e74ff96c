// The program body: fixes the working and data folders, starts the log, reads
// the command line and game.ctl, chooses the screen mode and seeds the random
// generator, in that order. main() is ProgramMain.
#pragma once

#include "game/startup/command_line.h"

namespace orv {

// Runs the program body on a parsed command line, up to the screen mode.
// Raises on what the program cannot go on from (a folder that cannot be used,
// a game.ctl that cannot be loaded).
void RunProgramBody(const TCommandLine& cmd);

// The whole program: returns the exit code (0, or 1 after a fatal error or bad
// usage, reported on standard error and in the log).
int ProgramMain(int argc, char** argv);

}  // namespace orv
