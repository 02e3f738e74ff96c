// The game window over SDL2: THostWindow for the game host. Its messages
// come from SDL's event queue (translated by key_tables.h); the keyboard
// state is kept from the key events, so a key pressed and released between
// two readings still shows as down in the next one. An input script
// (input_script.h) can feed it events.
#pragma once

#include <memory>

#include "engine/host/host_window.h"

namespace orv {

class TInputScript;

// A window for the host; SDL's video must be up (InitWindowLayer).
std::unique_ptr<THostWindow> CreateSdlWindow();

// Events of the script are pushed into SDL's queue by the window's message
// pump once the script has been started.
void SetWindowInputScript(THostWindow& window, std::shared_ptr<TInputScript> script);

}  // namespace orv
