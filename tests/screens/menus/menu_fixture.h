// Fixture for the menus' tests: the screen fixture with the game's pictures
// loaded into a texture manager on the recording device, the game's fonts and
// a painter (so that Render draws every frame as the game does), the 40
// portraits, a saves folder of its own, and the scenes the menus open: the
// message box, the options, the main menu, the new-game and the difficulty
// windows.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/control_file.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/ui_draw.h"
#include "game/screens/common/portraits.h"
#include "game/screens/menus/menu_scenes.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/screens/options/options_scene.h"
#include "tests/screens/msgbox/screen_fixture.h"

namespace orv::test {

class MenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = s.renderTarget[FmtA8R8G8B8] = true;
        SetCurrentFormatSupport(s);
        ResetSourceFonts();
        ResetImageManager();
        painter = std::make_unique<TDXPainter8>(&manager);
        InstallFonts(*painter);
        SetTextureManager(&manager);
        SetUIPainter(painter.get());
        LoadGameFonts(GameControlFile(), *painter);
        LoadPortraits(manager);
        SavesFolder = folder + "/saves";
        std::filesystem::create_directories(SavesFolder);
        VideoMode = 1;
        box = std::make_unique<TMessageScene>();
        options = std::make_unique<TOptionsScene>();
        menu = std::make_unique<TMainMenuScene>();
        newGame = std::make_unique<TNewGameScene>();
        difficulty = std::make_unique<TDifficultyScene>();
        {
            TUILock lock;
            FindControl("MainMenu\\Menu")->visible = true;  // as start-up does once loaded
        }
        for (TUIScene* s : Scenes())
            s->UpdateRootOrder();
        painter->BeginPaint(nullptr);
    }
    void TearDown() override {
        painter->EndPaint();
        difficulty.reset();
        newGame.reset();
        menu.reset();
        options.reset();
        box.reset();
        ForgetPortraits();
        SetUIPainter(nullptr);
        SetTextureManager(nullptr);
        for (int i = 0; i < FontSlotCount; ++i)
            FontSlotAt(i) = {};
        painter.reset();
        ResetImageManager();
        ResetSourceFonts();
        SavesFolder = "saves";
        ScreenTest::TearDown();
    }

    std::vector<TUIScene*> Scenes() {
        return {box.get(), options.get(), menu.get(), newGame.get(), difficulty.get()};
    }
    // What the host does in a pass for every scene: effects, processing,
    // drawing (the frame's time has passed on the clock already).
    void Frame() {
        for (TUIScene* s : Scenes()) {
            s->UpdateRootOrder();
            if (s->status == SceneFrozen) continue;
            SceneTest::Frame(*s, 20);
            s->Process();
            if (!s->Effect()) s->Render();
        }
    }
    // Runs the handlers, then ms of frames.
    void Wait(int64_t ms) {
        Queued();
        for (int64_t t = 0; t < ms; t += 20) {
            clock.Advance(20);
            Frame();
            Queued();
        }
    }
    void Key(const std::string& scene, int vk) {
        Signal("UI\\" + scene + "\\KeyDown", vk);
        Wait(0);
    }

    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    std::unique_ptr<TMessageScene> box;
    std::unique_ptr<TOptionsScene> options;
    std::unique_ptr<TMainMenuScene> menu;
    std::unique_ptr<TNewGameScene> newGame;
    std::unique_ptr<TDifficultyScene> difficulty;
};

}  // namespace orv::test
