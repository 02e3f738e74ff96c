// The start-up globals shared with the screens: folders, the screen mode, the
// full-screen and debug options, and game.ctl, open from start to shutdown.
// They are written by the program body before any other thread starts and
// only read afterwards, so they need no lock.
#pragma once

#include <string>

#include "engine/core/control_file.h"

namespace orv {

// "" (paths relative to the working folder), or the user's data folder +
// "Orvandel/" when the working folder is read-only.
inline std::string BaseFolder;
// Saved games: always the user's data folder + "Orvandel/Saves".
inline std::string SavesFolder = "saves";
// 1 (1024 x 768), 2 (1280 x 800) or 3 (1360 x 768).
inline int VideoMode = 1;
inline bool FullScreenOption = false;
inline bool DebugMode = false;
// Extra log groups from the command line ("-V" + text).
inline std::string LogGroupsText;
// Set when the program runs from a read-only installation.
inline bool ReadOnlyFileMode = false;

// game.ctl, opened by the program body. EError "game.ctl is not open" before.
TControlFile& GameControlFile();
bool GameControlFileOpen();
// Opens BaseFolder + "game.ctl" (EError when it cannot be loaded).
void OpenGameControlFile();
// Releases it (shutdown).
void CloseGameControlFile();

}  // namespace orv
