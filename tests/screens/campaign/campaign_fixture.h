// Fixture for the campaign screens' tests: the screen fixture with the game's
// pictures on the recording device, its fonts and a painter (Render draws
// every frame as the game does), a working folder that holds the game's data
// and the small campaign of tests/fixtures/campaign as "campaign1.ctl", a
// saves folder of its own, the message box, the map and the intro, and a
// stand-in for the main menu. The map's duels go to the fixture instead of
// the combat screen: it keeps the last one started and answers with the duel
// the test leaves in `finished`.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "game/screens/campaign/campaign_scenes.h"
#include "game/screens/campaign/player_file.h"
#include "game/screens/msgbox/message_scene.h"
#include "tests/screens/msgbox/screen_fixture.h"

namespace orv::test {

class CampaignTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        namespace fs = std::filesystem;
        // The game's data beside the test campaign, as the working folder.
        const fs::path source = fs::path(std::getenv("ORV_SOURCE_DIR"));
        work = fs::path(folder) / "game";
        fs::create_directories(work);
        for (const auto& entry : fs::directory_iterator(source / "data")) {
            const std::string name = entry.path().filename().string();
            if (name != "game.ctl" && name.rfind("campaign", 0) != 0)
                fs::create_symlink(entry.path(), work / name);
        }
        fs::copy_file(source / "tests/fixtures/campaign/campaign1.ctl", work / "campaign1.ctl");
        fs::current_path(work);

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
        SavesFolder = folder + "/saves";
        fs::create_directories(SavesFolder);
        VideoMode = 1;

        box = std::make_unique<TMessageScene>();
        intro = std::make_unique<TCampaignStartScene>();
        TCampaignLinks links;
        links.startDuel = [this](const TDuel& duel, const TCampaignDuel& c, TUIScene&) {
            started = duel;
            campaignDuel = c;
            ++duelsStarted;
        };
        links.finishedDuel = [this] { return finished; };
        links.combatScene = [] { return nullptr; };
        links.showIntro = [this] { intro->ShowIntro(); };
        map = std::make_unique<TCampaignScene>(links);
        menu = std::make_unique<TUIScene>("Menu", "");
        menu->SetStatus(SceneActive);
        painter->BeginPaint(nullptr);
    }
    void TearDown() override {
        painter->EndPaint();
        map.reset();
        intro.reset();
        box.reset();
        menu.reset();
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

    std::vector<TUIScene*> Scenes() { return {box.get(), intro.get(), map.get(), menu.get()}; }
    // What the host does in a pass for every scene: effects, processing, drawing.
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
    // The host's key press to a scene (a virtual key).
    void Key(const std::string& scene, int vk) {
        Signal("UI\\" + scene + "\\KeyDown", vk);
        Wait(0);
    }

    // A hero in slot 1 with these mission states (1..4), saved.
    TPlayerRecord Hero(std::initializer_list<uint8_t> states = {MissionAvailable}) {
        TPlayerRecord r = NewHero("Allister", NormalDifficulty);
        r.SetSlot(1);
        int m = 1;
        for (uint8_t s : states)
            r.SetMissionState(m++, s);
        EXPECT_TRUE(SavePlayer(SavesFolder, r));
        return r;
    }
    // Opens the map on hero 1 and lets the transition and the intro run.
    void Open() {
        ASSERT_TRUE(map->ShowCampaign(1, *menu));
        Wait(600);
    }
    TPlayerRecord Saved() {
        std::optional<TPlayerRecord> r = LoadPlayer(SavesFolder, 1);
        EXPECT_TRUE(r);
        return r ? *r : TPlayerRecord{};
    }
    // Where mission m's dot is on the screen now.
    TPoint Dot(int m) {
        const TCampaignLayout l = map->Layout();
        const TPoint s = map->Scroll();
        static const TPoint places[] = {{470, 1150}, {640, 1270}, {300, 1000}, {780, 870}};
        return {l.mapView.left + places[m - 1].x - s.x, l.mapView.top + places[m - 1].y - s.y};
    }
    void ClickAt(TPoint p) {
        clock.Advance(100);
        Move(p.x, p.y);
        Press();
        Release();
        Wait(0);
    }
    std::vector<std::string> BoxLines() {
        return box->Shown() ? box->Lines() : std::vector<std::string>{};
    }
    bool Enabled(const std::string& name) {
        TUILock lock;
        TUIControl* c = FindControl(name);
        return c && c->enabled;
    }
    std::string Caption(const std::string& name) {
        TUILock lock;
        auto* b = dynamic_cast<TUIButton*>(FindControl(name));
        return b ? b->caption : "";
    }
    int32_t Unlocked() { return GameControlFile().ReadInt("Unlocked", 0); }

    std::filesystem::path work;
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    std::unique_ptr<TMessageScene> box;
    std::unique_ptr<TCampaignStartScene> intro;
    std::unique_ptr<TCampaignScene> map;
    std::unique_ptr<TUIScene> menu;
    TDuel started, finished;
    TCampaignDuel campaignDuel;
    int duelsStarted = 0;
};

}  // namespace orv::test
