// The game's start-up after the program body: the graphics layer, the game
// host and its window (framed, or borderless over the desktop with the
// picture letterboxed), the input handlers, fonts, cursors, the console
// scene, the style and sound scripts and sound; then the control thread's
// loop until the host's frame loop ends ("Engine\Cmd\Exit", closing the
// window), and the shutdown.
#pragma once

#include "game/startup/command_line.h"

namespace orv {

// Runs the game; returns the exit code (0 after a normal end). Errors that end
// the program are shown in an error box and logged.
int RunGame(const TCommandLine& cmd);

// The control thread's loop: every 10 ms the thread reports itself alive,
// lock waits are checked and queued events run, until the host's frame loop
// has ended. An error in a pass is logged ("Error in Control Thread: ").
void ControlThreadLoop();

}  // namespace orv
