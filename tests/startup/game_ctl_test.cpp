// The bundled data/game.ctl holds the options the program body and the
// start-up read, with the types they are read as.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/control_file.h"
#include "engine/core/ctl_nodes.h"

namespace orv {
namespace {

TEST(BundledGameCtl, HoldsTheStartOptions) {
    TControlFile ctl(std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/game.ctl");
    struct Case {
        const char* path;
        int type;
    };
    const Case cases[] = {
        {"options\\vidmode", CtlInt},       {"options\\FullScreen", CtlBool},
        {"options\\MusicVolume", CtlInt},   {"options\\SoundVolume", CtlInt},
        {"options\\MusicEnabled", CtlBool}, {"options\\SoundEnabled", CtlBool},
        {"fonts\\fonts", CtlList},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctl.KeyType(c.path), c.type) << c.path;
    EXPECT_EQ(ctl.ReadInt("options\\vidmode"), 0);
    EXPECT_FALSE(ctl.ReadBool("options\\FullScreen"));
}

}  // namespace
}  // namespace orv
