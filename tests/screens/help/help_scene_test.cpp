// The help scene driven as the game drives it: the game's pictures, script
// and fonts on the recording device, mouse and button events through the
// interface's own input routing, frames drawn by Render, and the scene's
// queued events run by this thread. The window stands centred on a
// 1360 x 768 screen, at (168, 20).
#include "game/screens/help/help_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"
#include "engine/script/dictionary.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/hint.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/window.h"
#include "game/rules/card_catalogue.h"
#include "tests/support/test_folder.h"
#include "tests/ui/scene_test_support.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

constexpr int Left = 168, Top = 20;

class HelpSceneTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AddEventHandler(
            "Sound", [this](const std::string& n, TEventTag) { sounds.push_back(n); },
            EventImmediate, &sounds);
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = s.renderTarget[FmtA8R8G8B8] = true;
        SetCurrentFormatSupport(s);
        ResetSourceFonts();
        ResetImageManager();
        SetDictionary(nullptr);
        painter = std::make_unique<TDXPainter8>(&manager);
        InstallFonts(*painter);
        SetTextureManager(&manager);
        SetUIPainter(painter.get());
        const std::string data = std::string(std::getenv("ORV_SOURCE_DIR")) + "/data";
        TControlFile ctl(data + "/game.ctl");
        LoadGameFonts(ctl, *painter, data);
        // A game folder with the real pictures and scripts; the book's files are each test's.
        folder = test::TestFolder();
        for (const char* f : {"images", "Scripts"})
            fs::create_directory_symlink(data + "/" + f, folder + "/" + f);
        fs::create_directories(folder + "/help");
        for (const char* f : {"index.help", "credits.help"})
            fs::copy_file(data + "/help/" + f, folder + "/help/" + f);
        home = fs::current_path();
        fs::current_path(folder);
        SetUIScreen(1360, 768);
        scene = std::make_unique<THelpScene>();
        scene->Setup();
        painter->BeginPaint(nullptr);
    }
    void TearDown() override {
        painter->EndPaint();
        scene.reset();
        fs::current_path(home);
        RemoveEventHandlers(&sounds);
        SetUIPainter(nullptr);
        SetTextureManager(nullptr);
        for (int i = 0; i < FontSlotCount; ++i)
            FontSlotAt(i) = {};
        painter.reset();
        ResetImageManager();
        ResetSourceFonts();
        SceneTest::TearDown();
    }

    void Write(const std::string& file, const std::string& text) {
        std::ofstream(folder + "/help/" + file, std::ios::binary) << text;
    }
    // The mouse goes there and a frame is drawn, so the book knows what lies under it.
    void Point(int x, int y) {
        Move(x, y);
        scene->Render();
    }
    // A click there (after a frame), and the scene's queued events run.
    void Click(int x, int y) {
        Point(x, y);
        Press();
        Release();
        ProcessQueuedEvents();
    }
    void Send(const std::string& name, TEventTag tag = 0) {
        Signal(name, tag);
        ProcessQueuedEvents();
    }
    int Spread() {
        TUILock lock;
        return scene->Spread();
    }
    std::shared_ptr<TShowWindowEffect> Effect() {
        return std::dynamic_pointer_cast<TShowWindowEffect>(scene->Effect());
    }
    bool Pressed(const char* tab) {
        TUILock lock;
        return static_cast<TUIButton*>(FindControl(std::string("Help\\") + tab))->pressed;
    }

    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    std::unique_ptr<THelpScene> scene;
    std::vector<std::string> sounds;
    std::string folder;
    fs::path home;
};

TEST_F(HelpSceneTest, ItWaitsFrozenUntilShownThenFadesInCentred) {
    EXPECT_EQ(scene->status, SceneFrozen);
    EXPECT_EQ(scene->zOrder, HelpZOrder);
    {
        TUILock lock;
        TUISkinnedWindow* w = scene->Window();
        EXPECT_EQ(w->name, "Help");
        EXPECT_EQ(w->width, HelpWidth);
        EXPECT_EQ(w->height, HelpHeight);
        EXPECT_EQ(w->transpMode, TranspByRegion);
        EXPECT_EQ(w->sendSignals, SignalsAll);
        for (const char* c : {"Index", "Fire", "Ice", "Nature", "Death", "Craft", "Close"})
            EXPECT_NE(FindControl(std::string("Help\\") + c), nullptr) << c;
    }
    scene->ShowHelp(5);
    EXPECT_EQ(scene->status, SceneActive);
    ASSERT_TRUE(Effect());
    EXPECT_EQ(Effect()->mode, ShowWindow);
    EXPECT_EQ(Effect()->style, EffectFade);
    EXPECT_EQ(Effect()->duration, 450);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound\\Play\\WndShow"}));
    TUILock lock;
    EXPECT_EQ(scene->Spread(), 5);
    EXPECT_EQ(scene->SelectedCard(), 0);
    EXPECT_EQ(scene->Window()->x, Left);
    EXPECT_EQ(scene->Window()->y, Top);
    const TFormattedText* rules = scene->Rules();
    const TFormattedText* credits = scene->Credits();
    ASSERT_TRUE(rules && credits);
    EXPECT_EQ(rules->pageHeight, RulesPageHeight);
    EXPECT_EQ(credits->pageHeight, CreditsPageHeight);
    EXPECT_EQ(rules->font, MainFont.font);
    EXPECT_EQ(credits->color, HelpTextColor);
    EXPECT_FALSE(rules->items.empty());
    EXPECT_FALSE(credits->items.empty());
}

TEST_F(HelpSceneTest, EachShowingReadsTheBookAgain) {
    Write("index.help", "old");
    scene->ShowHelp(1);
    Write("index.help", "new<br>text");
    scene->ShowHelp(1);
    TUILock lock;
    ASSERT_EQ(scene->Rules()->items.size(), 2u);
    EXPECT_EQ(scene->Rules()->items[0].text, "new");
}

TEST_F(HelpSceneTest, ABookFileThatCannotBeReadLeavesTheBookClosed) {
    fs::remove(folder + "/help/credits.help");
    EXPECT_THROW(scene->ShowHelp(1), EError);
    EXPECT_EQ(scene->status, SceneFrozen);
    EXPECT_FALSE(scene->Effect());
}

TEST_F(HelpSceneTest, TheRibbonsAndTheEventsOpenTheirSpreads) {
    scene->ShowHelp(1);
    struct Case {
        const char* event;
        TEventTag tag;
        int spread;
    } cases[] = {
        {"UI\\Help\\Fire\\Click", 1, 3},   {"UI\\Help\\Ice\\Click", 1, 4},
        {"UI\\HELP\\NATURE\\CLICK", 0, 5}, {"UI\\Help\\Death\\Click", 1, 6},
        {"UI\\Help\\Craft\\Click", 1, 7},  {"UI\\Help\\Index\\Click", 0, 1},
        {"UI\\Help\\Show", 8, 8},          {"UI\\Help\\Show", 42, 1},
        {"UI\\Help\\Show", 4, 4},          {"UI\\Help\\Whatever", 0, 4},
    };
    for (const Case& c : cases) {
        Send(c.event, c.tag);
        EXPECT_EQ(Spread(), c.spread) << c.event << " " << c.tag;
    }
    // The ribbons themselves, through the mouse: Death, then the index.
    Click(Left + 764 + 30, Top + 6 + 30);
    EXPECT_EQ(Spread(), 6);
    // Only the open card book's ribbon is down.
    scene->Render();
    for (const char* tab : {"Fire", "Ice", "Nature", "Craft", "Index"})
        EXPECT_FALSE(Pressed(tab)) << tab;
    EXPECT_TRUE(Pressed("Death"));
    Click(Left + 470 + 30, Top + 6 + 30);
    EXPECT_EQ(Spread(), 1);
    scene->Render();
    EXPECT_FALSE(Pressed("Death"));
}

TEST_F(HelpSceneTest, TheCloseButtonFadesTheBookOut) {
    scene->ShowHelp(1);
    sounds.clear();
    Click(Left + 930 + 22, Top + 46 + 22);
    ASSERT_TRUE(Effect());
    EXPECT_EQ(Effect()->mode, HideWindow);
    EXPECT_EQ(Effect()->duration, 400);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound\\Play\\WndClose"}));
}

TEST_F(HelpSceneTest, EscapeClosesTheBook) {
    scene->ShowHelp(1);
    RunEffect(*scene);
    sounds.clear();
    // The window sends no key events of its own: "]" (scan code 27) is no Escape.
    {
        TUILock lock;
        scene->Window()->SetFocus();
    }
    KeyDown(27);
    ProcessQueuedEvents();
    EXPECT_FALSE(Effect());
    // The host's Escape (virtual key 27).
    Send("UI\\Help\\KeyDown", 27);
    ASSERT_TRUE(Effect());
    EXPECT_EQ(Effect()->mode, HideWindow);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Sound\\Play\\WndClose"}));
    // Once is enough while it fades out.
    Send("UI\\Help\\KeyDown", 27);
    EXPECT_EQ(sounds.size(), 1u);
    RunEffect(*scene);
    EXPECT_EQ(scene->status, SceneFrozen);
}

TEST_F(HelpSceneTest, OpeningTheBookTakesTheButtonsTooltipAway) {
    // The duel screen below, with the tooltip of its Help button.
    TUIControl* below = nullptr;
    {
        TUILock lock;
        below = NewControl<TUIControl>(0, 0, 1360, 768, nullptr);
        below->visible = below->enabled = true;
    }
    ShowHint("Help", below, 1300, 700, 5000);
    {
        TUILock lock;
        ASSERT_NE(UI().currentHint, nullptr);
        EXPECT_TRUE(UI().currentHint->Showing());
    }
    scene->ShowHelp(1);
    TUILock lock;
    EXPECT_FALSE(UI().currentHint->Showing());
    EXPECT_EQ(UIInput().hintShowTime, 0);
    FreeControl(below);
}

TEST_F(HelpSceneTest, ClicksOnTheLeftOrRightHalfTurnThePagesWithinTheBook) {
    scene->ShowHelp(1);
    const int leftPage = Left + 300, rightPage = Left + 800, y = Top + 600;
    struct Step {
        int x, spread;
    } steps[] = {{leftPage, 1}, {rightPage, 2}, {rightPage, 3}, {leftPage, 2}, {leftPage, 1}};
    for (const Step& s : steps) {
        Click(s.x, y);
        EXPECT_EQ(Spread(), s.spread) << s.x;
    }
    scene->ShowHelp(CreditsSpread);
    Click(rightPage, y);
    EXPECT_EQ(Spread(), CreditsSpread);
    // Outside the book's shape the window does not take the click.
    scene->ShowHelp(2);
    Click(Left + 10, Top + 700);
    EXPECT_EQ(Spread(), 2);
}

TEST_F(HelpSceneTest, LinksOfTheFirstSpreadOpenTheirTargets) {
    // Page 1: two links; page 3 (spread 2): one more.
    std::string text = "<LINK fire>Fire</LINK><br><LINK Nowhere>Nowhere</LINK><br>";
    for (int i = 0; i < 38; ++i)
        text += "<br>";
    text += "<LINK ICE>Ice</LINK>";
    Write("index.help", text);
    // The left page of spread 1 starts at (140, 76) of the window, spread 2's at (140, 82).
    const int x = Left + 140 + 5, y1 = Top + 76 + 5;
    scene->ShowHelp(1);
    Click(x, y1);
    EXPECT_EQ(Spread(), 3);
    scene->ShowHelp(1);
    Click(x, y1 + 20);  // an unknown target: nothing happens
    EXPECT_EQ(Spread(), 1);
    scene->ShowHelp(2);
    Point(x, Top + 82 + 5);
    {
        TUILock lock;
        ASSERT_GE(scene->Rules()->hoveredLink, 0);  // it answers the mouse ...
        EXPECT_EQ(scene->Rules()->items[scene->Rules()->hoveredLink].link, "ICE");
    }
    Press();
    ProcessQueuedEvents();
    EXPECT_EQ(Spread(), 1);  // ... but on spread 2 the click turns the page
    // A click counts where the mouse is, also when no frame was drawn since it left a link.
    Point(x, y1);
    Move(Left + 800, Top + 600);
    Press();
    ProcessQueuedEvents();
    EXPECT_EQ(Spread(), 2);
}

TEST_F(HelpSceneTest, ACardSpreadShowsItsFirstCardAndAClickedCardBecomesTheChosenOne) {
    scene->ShowHelp(3);
    scene->Render();
    const std::vector<int> fire = HelpBookCards(1);
    ASSERT_GE(fire.size(), 9u);
    {
        TUILock lock;
        EXPECT_EQ(scene->SelectedCard(), fire[0]);
    }
    // The third card of the second row: rows of six, 50 pixels apart, rows 66.
    const int cx = Left + 144 + 2 * 50 + 20, cy = Top + 160 + 66 + 30;
    Point(cx, cy);
    scene->Render();
    {
        TUILock lock;
        EXPECT_EQ(scene->HoveredCard(), fire[8]);
        // Its large picture and text are on the right page while the mouse is on it.
        EXPECT_EQ(scene->ShownCard(), fire[8]);
        EXPECT_EQ(scene->SelectedCard(), fire[0]);
    }
    Press();
    ProcessQueuedEvents();
    {
        TUILock lock;
        EXPECT_EQ(scene->SelectedCard(), fire[8]);
        EXPECT_EQ(scene->Spread(), 3);  // no page turned
    }
    // Straight from one card to the next and a click, before any frame.
    Move(cx + 50, cy);
    Press();
    ProcessQueuedEvents();
    {
        TUILock lock;
        EXPECT_EQ(scene->SelectedCard(), fire[9]);
    }
    // Off the cards the chosen one shows again.
    Point(Left + 300, Top + 600);
    {
        TUILock lock;
        EXPECT_EQ(scene->ShownCard(), fire[9]);
    }
    Move(cx + 50, cy);
    // Another book: the chosen Fire card gives way to the Ice book's first.
    Send("UI\\Help\\Ice\\Click", 1);
    scene->Render();
    TUILock lock;
    EXPECT_EQ(scene->SelectedCard(), HelpBookCards(2).front());
    EXPECT_EQ(scene->HoveredCard(), HelpBookCards(2)[9]);  // the mouse has not moved
}

TEST_F(HelpSceneTest, EveryBookShowsItsDuelCardsInFourRowsAtMost) {
    for (int book = 1; book <= 5; ++book) {
        const std::vector<int> cards = HelpBookCards(book);
        EXPECT_FALSE(cards.empty()) << book;
        EXPECT_LE(cards.size(), 24u) << book;
        for (int id : cards) {
            EXPECT_EQ(CardInfo(id).Book, book) << id;
            EXPECT_FALSE(CardInfo(id).Flags & FCAMPAIGN) << id;
        }
    }
    // Campaign cards stay out: Goblin Shaman (121) and Firebolt (127) are Fire cards.
    const std::vector<int> fire = HelpBookCards(1);
    EXPECT_EQ(fire.front(), 1);
    for (int campaign : {121, 127})
        EXPECT_EQ(std::count(fire.begin(), fire.end(), campaign), 0);
}

}  // namespace
}  // namespace orv
