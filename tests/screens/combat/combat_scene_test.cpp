// The combat screen as a scene, with the game's script, layout and message
// box, without a window or graphics device: a change of screen mode during a
// duel lays it out for the new mode, Menu and Escape ask before leaving a
// running duel, Escape and a right click put a chosen card back, and the box
// at the end of a duel stands clear of the names and the towers' life and
// answers Enter and Escape.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/combat/combat_scene_impl.h"
#include "game/screens/msgbox/message_scene.h"
#include "tests/screens/msgbox/screen_fixture.h"
#include "tests/support/duel_fixtures.h"

namespace orv {
namespace {

constexpr uint8_t ScanEscape = 1;
constexpr TEventTag VkEnter = 13, VkEscape = 27;

class CombatSceneTest : public test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        VideoMode = 1;
        SavesFolder = folder + "/saves";
        box = std::make_unique<TMessageScene>();
        box->UpdateRootOrder();
        scene = std::make_unique<TCombatScene>();
        scene->UpdateRootOrder();
    }
    void TearDown() override {
        scene.reset();
        box.reset();
        SavesFolder = "saves";
        VideoMode = 1;
        ScreenTest::TearDown();
    }
    // Ann against Bob at this computer: Bob's tower has 1 HP left and Ann's
    // Goblin Warrior faces it across an empty slot, so Ann's pass wins.
    void StartDuel(bool nearEnd = false) {
        TDuel d = test::TowerBoard(10);
        d.Players[0].PlayerName.Set("Ann");
        d.Players[1].PlayerName.Set("Bob");
        d.Players[1].Controller = HumanController;
        const int warrior = 1;  // Goblin Warrior
        d.Players[0].Books[1][1] = warrior;
        d.Players[0].Costs[1][1] = 2;
        d.UpdateCosts();
        d.UpdatePlayable();
        if (nearEnd) {
            test::Hurt(d, 12, 39);
            test::Put(d, 2, warrior);
        }
        TDuelSetup setup;
        setup.mode = dmHotSeat;
        scene->Begin(d, setup, nullptr, {});
        Settle();
    }
    // Frames of 20 ms, as the host runs them, for ms.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 20) {
            clock.Advance(20);
            scene->Process();
            Queued();
        }
    }
    void Settle() {
        Queued();
        RunEffect(*box);
        Queued();
    }
    void ComboKey(uint8_t scan) {
        Signal("UI\\Combat\\KeyDown", scan);
        Settle();
    }
    void BoxKey(TEventTag vk) {
        Signal("UI\\MsgBox\\KeyDown", vk);
        Settle();
    }
    TPoint ButtonsAt() {
        TUILock lock;
        const TUIControl* buttons = FindControl("Combat\\Buttons");
        return buttons ? TPoint{buttons->x, buttons->y} : TPoint{-1, -1};
    }
    // Chooses Ann's Goblin Warrior in her Fire book with a click.
    void ChooseTheWarrior() {
        const TCombatLayout l = scene->LayoutCopy();
        scene->MouseDown(l.bookCards[1].x + 2 + 10, l.bookCards[1].y + 10);
        Queued();
        ASSERT_EQ(scene->SelectedCard(), 1);
    }

    std::unique_ptr<TMessageScene> box;
    std::unique_ptr<TCombatScene> scene;
};

TEST_F(CombatSceneTest, AModeChangeDuringADuelLaysItOutForTheNewMode) {
    StartDuel();
    const TCombatLayout before = scene->LayoutCopy();
    EXPECT_EQ(before.width, 1024);
    EXPECT_EQ(ButtonsAt(), (TPoint{before.buttons.left, before.buttons.top}));
    // The leave question is open when the player switches to 1280 x 800 in Options.
    Signal("UI\\Combat\\Menu\\Click", 0);
    Settle();
    ASSERT_TRUE(MessageShown());
    const TRect oldBox = box->WindowRect();
    VideoMode = 2;
    SetUIScreen(1280, 800);
    scene->onResize();
    box->onResize();
    const TCombatLayout after = scene->LayoutCopy();
    EXPECT_EQ(after.width, 1280);
    EXPECT_EQ(after.height, 800);
    EXPECT_NE(after.buttons.left, before.buttons.left);
    // The buttons at the right edge of the new screen, the box still centred.
    EXPECT_EQ(ButtonsAt(), (TPoint{after.buttons.left, after.buttons.top}));
    const TRect newBox = box->WindowRect();
    EXPECT_EQ(newBox.left + newBox.right, 1280);
    EXPECT_EQ(newBox.Width(), oldBox.Width());
    EXPECT_EQ((newBox.top + newBox.bottom) - (oldBox.top + oldBox.bottom), 800 - 768);
    // The duel goes on in the new layout.
    BoxKey(VkEscape);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(scene->status, SceneActive);
}

TEST_F(CombatSceneTest, MenuAndEscapeAskBeforeLeavingARunningDuel) {
    StartDuel();
    Signal("UI\\Combat\\Menu\\Click", 0);
    Settle();
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(box->Lines(), (std::vector<std::string>{"Leave the duel?"}));
    EXPECT_EQ(box->ButtonKind(1), MsgYes);
    EXPECT_EQ(box->ButtonKind(2), MsgNo);
    // No: the duel goes on, and its keys come back to it.
    BoxKey(VkEscape);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(scene->status, SceneActive);
    scene->Process();
    {
        TUILock lock;
        ASSERT_NE(UI().focusedControl, nullptr);
        EXPECT_EQ(UI().focusedControl->name, "Combat");
    }
    // Escape on the duel asks the same; yes leaves it.
    ComboKey(ScanEscape);
    ASSERT_TRUE(MessageShown());
    EXPECT_EQ(box->Lines(), (std::vector<std::string>{"Leave the duel?"}));
    BoxKey(VkEnter);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(scene->status, SceneFrozen);
}

TEST_F(CombatSceneTest, EscapeAndARightClickPutAChosenCardBackBeforeAnyQuestion) {
    StartDuel();
    ChooseTheWarrior();
    ComboKey(ScanEscape);
    EXPECT_EQ(scene->SelectedCard(), 0);
    EXPECT_FALSE(MessageShown());  // the card went back; nothing asked
    ChooseTheWarrior();
    scene->RightClick();
    EXPECT_EQ(scene->SelectedCard(), 0);
    // A click beside the board and the books does it too; one on the board does not.
    ChooseTheWarrior();
    const TCombatLayout l = scene->LayoutCopy();
    scene->MouseDown((l.battlefield.left + l.battlefield.right) / 2, l.battlefield.top + 2);
    EXPECT_EQ(scene->SelectedCard(), 1);
    scene->MouseDown(l.log.left + 20, l.log.top + 20);
    EXPECT_EQ(scene->SelectedCard(), 0);
}

TEST_F(CombatSceneTest, TheEndBoxStandsClearOfTheNamesAndAnswersEnterAndEscape) {
    for (const TEventTag key : {VkEnter, VkEscape}) {
        StartDuel(true);
        Signal("UI\\Combat\\Skip\\Click", 0);
        Queued();
        Run(4000);
        ASSERT_TRUE(MessageShown()) << key;
        EXPECT_EQ(box->Lines(), (std::vector<std::string>{"Ann won!"}));
        EXPECT_EQ(box->ButtonKind(1), MsgNewDuel);
        EXPECT_EQ(box->ButtonKind(2), MsgExit);
        const TCombatLayout l = scene->LayoutCopy();
        const TRect r = box->WindowRect();
        for (const TStatusLayout* side : {&l.own, &l.enemy}) {
            EXPECT_FALSE(r.Contains(side->name.x, side->name.y)) << key;
            EXPECT_FALSE(r.Contains(side->towerHP.x, side->towerHP.y)) << key;
        }
        EXPECT_LE(r.right, l.width);
        BoxKey(key);
        EXPECT_FALSE(MessageShown());
        if (key == VkEnter) {
            // A new duel between the same two.
            EXPECT_LT(scene->DuelCopy().Winner, 0);
            EXPECT_EQ(scene->status, SceneActive);
        } else {
            EXPECT_EQ(scene->status, SceneFrozen);  // left without a question
        }
    }
}

}  // namespace
}  // namespace orv
