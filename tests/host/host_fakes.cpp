/*
 * Takes a dying scene off the host, if one exists.
 */
#include "tests/host/host_fakes.h"

#include "engine/host/basic_game.h"

namespace orv::test {

TCountingScene::~TCountingScene() {
    if (TBasicGame* host = GameHost()) host->RemoveScene(this);
}

}  // namespace orv::test
