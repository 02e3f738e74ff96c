/*
 * Holds the one game.ctl object in a file-local pointer: OpenGameControlFile must succeed before
 * GameControlFile is called, and closing or reopening invalidates the references that
 * GameControlFile returned earlier.
 */
#include "game/startup/globals.h"

#include <memory>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// Opened and closed by the control thread only.
std::unique_ptr<TControlFile> gameControlFile;

}  // namespace

TControlFile& GameControlFile() {
    if (!gameControlFile) throw EError("game.ctl is not open");
    return *gameControlFile;
}

bool GameControlFileOpen() {
    return gameControlFile != nullptr;
}

void OpenGameControlFile() {
    gameControlFile = std::make_unique<TControlFile>(BaseFolder + "game.ctl");
}

void CloseGameControlFile() {
    gameControlFile.reset();
}

}  // namespace orv
