// Fixture for the lobby and account screens: the window-screen fixture (the
// interface's input handlers, data/ as the working folder, a manual clock)
// with a lobby server and its clients on the in-memory network. A screened
// client sends its events through the event manager, where the screens'
// handlers get them, and records them as the harness's clients do.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "tests/screens/msgbox/screen_fixture.h"
#include "tests/server/lobby_harness.h"

namespace orv::test {

class LobbyScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        harness = std::make_unique<TLobbyHarness>();
    }
    void TearDown() override {
        harness.reset();
        ScreenTest::TearDown();
    }

    // A new player, logged in and listed, whose client the screen uses.
    TClientSide& Screened(const std::string& login) {
        TClientSide& side = harness->Player(login);
        Screen(side);
        return side;
    }
    // The client's events from now on reach the screens too; its message
    // boxes are recorded (also from a worker thread).
    void Screen(TClientSide& side) {
        TLobbyHooks hooks;
        hooks.signal = [this, &side](const std::string& name, TEventTag tag) {
            {
                std::lock_guard<std::mutex> guard(recordLock);
                side.events.push_back({name, tag});
            }
            Signal(name, tag);
        };
        hooks.showMessage = [this, &side](const std::string& text) {
            std::lock_guard<std::mutex> guard(recordLock);
            side.boxes.push_back(text);
        };
        side.client->SetHooks(hooks);
    }

    std::unique_ptr<TLobbyHarness> harness;
    std::mutex recordLock;  // the screened clients' records
};

}  // namespace orv::test
