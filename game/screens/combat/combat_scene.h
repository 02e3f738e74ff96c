// The combat screen: the scene "Combat" that shows one duel and drives it. A
// full-size control takes the mouse (a click on a book card plays a spell or
// picks a creature or building, a click on a free slot places it); the
// buttons Options, Help, Menu and Skip and the chat box of online duels come
// from "Scripts\InitCombat.txt". Moves reach the duel through one path for
// the player's clicks, the computer's search and the remote player's moves;
// every change is played back as timed animations, sounds and combat-log
// lines, and the end of the duel opens a message box. Start duels with the
// functions of duel_start.h.
#pragma once

#include <memory>

#include "engine/host/game_scene.h"
#include "game/screens/combat/duel_start.h"

namespace orv {

// Builds the scene "Combat": its control, handlers, pictures, script and the
// card pictures. Start-up adds it to the host.
std::unique_ptr<TGameScene> MakeCombatScene();

}  // namespace orv
