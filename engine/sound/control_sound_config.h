// sounds.ctl read through a TControlFile, for the sound thread.
#pragma once

#include <memory>
#include <string>

#include "engine/sound/sound_config.h"

namespace orv {

// Loads the control file (EError "CTL2: Can't load control file: ..." when it
// cannot be loaded); it stays loaded while the result lives.
std::unique_ptr<TSoundConfig> OpenSoundsCtl(const std::string& fileName);

}  // namespace orv
