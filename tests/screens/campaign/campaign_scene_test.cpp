// The campaign map and the intro driven by the host's events on the manual
// clock: opening on a hero, selecting missions by their dots, Play, a mission
// without a duel, a duel won or lost coming back, the boxes of the story and
// the reward, scrolling, the hero page, Exit, and a duel left in the player
// file offered to be continued.
#include <gtest/gtest.h>

#include "game/rules/duel_records.h"
#include "game/rules/random.h"
#include "game/screens/campaign/campaign_map.h"
#include "game/screens/campaign/mission_rules.h"
#include "tests/screens/campaign/campaign_fixture.h"

namespace orv {
namespace {

class CampaignSceneTest : public test::CampaignTest {};

TEST_F(CampaignSceneTest, ANewHeroSeesTheIntroAndTheFirstMissionSelected) {
    struct Case {
        const char* how;
    } cases[] = {{"OK"}, {"Enter"}, {"Escape"}};
    for (const Case& c : cases) {
        Hero();
        Open();
        EXPECT_EQ(map->status, SceneActive) << c.how;
        EXPECT_EQ(map->MissionCount(), 4u);
        EXPECT_EQ(map->Selected(), 1) << "the only mission available";
        EXPECT_TRUE(Enabled("Campaign\\Play"));
        // Centred on mission 1 at (470, 1150) in the 692 x 736 window of mode 1.
        EXPECT_EQ(map->Scroll(), (TPoint{470 - 346, 1150 - 368}));
        ASSERT_TRUE(intro->Shown()) << c.how;
        {
            TUILock lock;
            EXPECT_EQ(UI().modalControl, intro->Window());
            EXPECT_EQ(intro->WindowRect(), (TRect{78, 54, 78 + 868, 54 + 600}));
        }
        Take("Sound");
        if (std::string(c.how) == "OK")
            ClickOn("CampaignStart\\OK");
        else
            Key("CampaignStart", std::string(c.how) == "Enter" ? 13 : 27);
        Wait(400);
        EXPECT_FALSE(intro->Shown()) << c.how;
        EXPECT_EQ(Take("Sound\\Play\\Wnd"), Signals{"Sound\\Play\\WndClose 0"}) << c.how;
        map->Exit();
        Wait(500);
    }
}

TEST_F(CampaignSceneTest, NoIntroOnceTheFirstMissionIsWon) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable, MissionRevealed});
    Open();
    EXPECT_FALSE(intro->Shown());
    // Two missions available: none is chosen for the player.
    EXPECT_EQ(map->Selected(), 0);
    EXPECT_FALSE(Enabled("Campaign\\Play"));
    // Centred on the average of missions 2 and 3.
    EXPECT_EQ(map->Scroll(), (TPoint{(640 + 300) / 2 - 346, (1270 + 1000) / 2 - 368}));
}

TEST_F(CampaignSceneTest, ADotSelectsOnlyAnAvailableMission) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable, MissionRevealed});
    Open();
    // Play without a selection (the button is disabled; its event still comes).
    Signal("UI\\Campaign\\Play\\Click", 0);
    Wait(0);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{NoMissionText});
    Key("MsgBox", 13);
    Wait(300);
    Take("Sound");
    struct Case {
        int dot;
        int selected;
        bool sound;
    } cases[] = {
        {2, 2, true},   // available
        {2, 2, false},  // the same again: no sound
        {4, 2, false},  // revealed
        {1, 2, false},  // completed
        {3, 3, true},
    };
    for (const Case& c : cases) {
        ClickAt(Dot(c.dot));
        EXPECT_EQ(map->Selected(), c.selected) << c.dot;
        EXPECT_EQ(Take("Sound\\Play\\ScenarioSelect").size(), c.sound ? 1u : 0u) << c.dot;
        EXPECT_TRUE(Enabled("Campaign\\Play"));
    }
    // Beside a dot nothing changes.
    ClickAt({Dot(2).x + 40, Dot(2).y});
    EXPECT_EQ(map->Selected(), 3);
}

TEST_F(CampaignSceneTest, AMissionWithoutADuelCompletesAtOnce) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable, MissionRevealed});
    Open();
    ClickAt(Dot(2));
    ClickOn("Campaign\\Play");
    Wait(0);
    EXPECT_EQ(duelsStarted, 0);
    const TPlayerRecord r = Saved();
    EXPECT_EQ(r.MissionState(2), MissionCompleted);
    EXPECT_TRUE(r.OwnsReward(5));
    EXPECT_EQ(Unlocked() & 0x2, 0x2);
    // The story first; its button brings the reward.
    EXPECT_EQ(BoxLines(), std::vector<std::string>{"The miller points you to the old oak."});
    Key("MsgBox", 13);
    Wait(400);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{
                              "YOUR REWARD", "Fire storage",
                              "You gain additional 1 fire Power at the start of battle."}));
    Key("MsgBox", 13);
    Wait(400);
    EXPECT_FALSE(box->Shown());
    // Mission 3 is the only one left: it is selected.
    EXPECT_EQ(map->Selected(), 3);
}

TEST_F(CampaignSceneTest, AWonDuelCompletesTheMissionAndGivesItsRewards) {
    Hero();
    Open();
    Key("CampaignStart", 13);
    Wait(400);
    ClickOn("Campaign\\Play");
    Wait(0);
    ASSERT_EQ(duelsStarted, 1);
    EXPECT_EQ(campaignDuel.mission, 1);
    EXPECT_EQ(map->MissionInPlay(), 1);
    // The prepared duel is in the player file before the duel begins.
    TPlayerRecord r = Saved();
    EXPECT_EQ(r.DuelMission(), 1);
    EXPECT_EQ(StoreCompact(started), StoreCompact([&] {
                  TDuel d;
                  LoadCompact(r.DuelRecord(), CompactRecordSize, d);
                  return d;
              }()));
    EXPECT_EQ(started.VitalSlots, 0x203Fu);  // KILLALL
    EXPECT_EQ(started.Slots[7].Card, 70);

    // After a computer move the duel as it is then is saved.
    TDuel moved = started;
    moved.Players[1].Powers[4] = 9;
    campaignDuel.afterComputerMove(moved);
    Wait(0);
    r = Saved();
    TDuel back;
    LoadCompact(r.DuelRecord(), CompactRecordSize, back);
    EXPECT_EQ(back.Players[1].Powers[4], 9);

    finished = moved;
    finished.Winner = 0;
    Take("Sound");
    campaignDuel.leave();
    Wait(0);
    EXPECT_EQ(Take("Sound\\PlayMusic"), Signals{"Sound\\PlayMusic\\Menu 3"});
    r = Saved();
    EXPECT_EQ(r.MissionState(1), MissionCompleted);
    EXPECT_EQ(r.MissionState(2), MissionAvailable);
    EXPECT_EQ(r.MissionState(3), MissionAvailable);
    EXPECT_EQ(r.MissionState(4), MissionRevealed);
    EXPECT_TRUE(r.OwnsReward(1));
    EXPECT_TRUE(r.OwnsCard(128));
    EXPECT_EQ(r.EarnedHP(), 2);
    EXPECT_EQ(r.DuelMission(), 0);
    EXPECT_EQ(map->MissionInPlay(), 0);
    EXPECT_EQ(Unlocked() & 0x1, 0x1);
    EXPECT_EQ(BoxLines(),
              std::vector<std::string>{"The village is safe, but the dead came from the east."});
    Key("MsgBox", 13);
    Wait(400);
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{
                              "YOUR REWARD", "Lesser Toughness", "Hero max HP is increased by 4.",
                              "Junior Dryad (card) +2 HP for your tower.", ""}));
    // A computer move that arrives late changes nothing.
    campaignDuel.afterComputerMove(moved);
    Wait(0);
    EXPECT_EQ(Saved().DuelMission(), 0);
}

TEST_F(CampaignSceneTest, ALostDuelGivesNothingButOpensItsWayToPlay) {
    Hero({MissionCompleted, MissionCompleted, MissionAvailable, MissionRevealed});
    Open();
    EXPECT_EQ(map->Selected(), 3);
    ClickOn("Campaign\\Play");
    Wait(0);
    ASSERT_EQ(duelsStarted, 1);
    finished = started;
    finished.Winner = 1;
    campaignDuel.leave();
    Wait(500);
    const TPlayerRecord r = Saved();
    EXPECT_EQ(r.MissionState(3), MissionAvailable);
    EXPECT_EQ(r.MissionState(4), MissionRevealed);
    EXPECT_FALSE(r.OwnsCard(49));
    EXPECT_EQ(r.DuelMission(), 0);
    EXPECT_EQ(Unlocked() & 0x4, 0x4);
    // Its notice, and no story or reward.
    EXPECT_EQ(BoxLines(), std::vector<std::string>{InternetNotice});
    Key("MsgBox", 13);
    Wait(400);
    EXPECT_FALSE(box->Shown());
    EXPECT_EQ(map->Selected(), 3);  // ready to try again
}

TEST_F(CampaignSceneTest, TheMapScrollsByDragKeysAndWheelAndStopsAtItsEdges) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable});
    Open();
    const TPoint start = map->Scroll();
    Move(300, 300);
    Press();
    Move(302, 301);  // less than a drag
    Wait(0);
    EXPECT_EQ(map->Scroll(), start);
    Move(350, 340);
    Wait(0);
    EXPECT_EQ(map->Scroll(), (TPoint{start.x - 50, start.y - 40}));
    Move(1000, 700);  // over the panel: still dragging, and stopped at the left edge
    Wait(0);
    EXPECT_EQ(map->Scroll(), (TPoint{0, start.y - 400}));
    Release();
    Move(200, 200);
    Wait(0);
    EXPECT_EQ(map->Scroll(), (TPoint{0, start.y - 400}));
    // A drag let go over a disabled button (nothing takes the release) ends too.
    ASSERT_FALSE(Enabled("Campaign\\Play"));
    Move(300, 300);
    Press();
    TRect play;
    {
        TUILock lock;
        play = GetRect(FindControl("Campaign\\Play"));
    }
    Move((play.left + play.right) / 2, (play.top + play.bottom) / 2);
    Wait(0);
    const TPoint afterDrag = map->Scroll();
    Release();
    Move(300, 300);
    Wait(0);
    EXPECT_EQ(map->Scroll(), afterDrag);

    // The keys and the wheel, and the bottom-right limit.
    for (int i = 0; i < 40; ++i) {
        Key("Campaign", 39);
        Key("Campaign", 40);
    }
    EXPECT_EQ(map->Scroll(), (TPoint{2048 - 692, 1536 - 736}));
    map->onMouseWheel(120);
    EXPECT_EQ(map->Scroll(), (TPoint{2048 - 692, 1536 - 736 - 48}));
    Key("Campaign", 37);
    Key("Campaign", 38);
    const TPoint before{2048 - 692 - 64, 1536 - 736 - 48 - 64};
    EXPECT_EQ(map->Scroll(), before);

    // Another screen mode keeps the map point in the window's middle.
    VideoMode = 3;
    SetUIScreen(1360, 768);
    map->onResize();
    const TCampaignLayout l = map->Layout();
    EXPECT_EQ(l.mapView, (TRect{16, 16, 1044, 752}));
    EXPECT_EQ(map->Scroll(), ClampMapScroll({before.x + 346 - 514, before.y}, 1028, 736));
    Wait(20);
    TUILock lock;
    EXPECT_EQ(GetRect(FindControl("Campaign\\Play")), l.play);
}

TEST_F(CampaignSceneTest, TheHeroPageOpensAndClosesAndExitSavesTheHero) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable});
    Open();
    EXPECT_EQ(Caption("Campaign\\LeftBtn"), "Hero");
    ClickOn("Campaign\\LeftBtn");
    Wait(40);
    EXPECT_TRUE(map->HeroPageShown());
    EXPECT_EQ(Caption("Campaign\\LeftBtn"), "Map");
    // The map under the page takes no clicks, and does not scroll.
    const TPoint scroll = map->Scroll();
    ClickAt(Dot(2));
    EXPECT_EQ(map->Selected(), 0);
    Key("Campaign", 39);
    EXPECT_EQ(map->Scroll(), scroll);
    ClickOn("Campaign\\LeftBtn");
    Wait(40);
    EXPECT_FALSE(map->HeroPageShown());
    // Escape closes the page first, then leaves the map.
    ClickOn("Campaign\\LeftBtn");
    Key("Campaign", 27);
    EXPECT_FALSE(map->HeroPageShown());
    EXPECT_EQ(map->status, SceneActive);
    Key("Campaign", 39);
    const TPoint moved = map->Scroll();
    Key("Campaign", 27);
    Wait(500);
    EXPECT_EQ(map->status, SceneFrozen);
    EXPECT_EQ(menu->status, SceneActive);
    // The window's middle is kept and the map opens there again.
    const TPlayerRecord r = Saved();
    EXPECT_EQ(r.ScrollX(), moved.x + 346);
    EXPECT_EQ(r.ScrollY(), moved.y + 368);
    Open();
    EXPECT_EQ(map->Scroll(), moved);
}

TEST_F(CampaignSceneTest, EscapeWhileABoxIsOpenLeavesTheMapAlone) {
    Hero({MissionCompleted, MissionAvailable, MissionAvailable});
    Open();
    Signal("UI\\Campaign\\Play\\Click", 0);
    Wait(400);
    ASSERT_TRUE(box->Shown());
    // The host gives the key to the modal box; were it to reach the map, it stays.
    Key("Campaign", 27);
    Wait(500);
    EXPECT_EQ(map->status, SceneActive);
}

// A hero whose file holds the duel of mission 1 after a computer move.
TPlayerRecord HeroInADuel(TDuel& duel, int32_t winner = -1) {
    TPlayerRecord r = NewHero("Allister", NormalDifficulty);
    r.SetSlot(1);
    r.SetOwnsReward(1, true);  // the hero is 14 HP strong
    const TCampaign campaign = LoadCampaign("campaign1.ctl");
    WithProcessRandom(
        [&](TRandomGenerator& random) { SetupMissionDuel(duel, *campaign.Mission(1), r, random); });
    duel.Players[0].Powers[1] = 7;
    duel.Winner = winner;
    r.SetDuelRecord(StoreCompact(duel).data());
    EXPECT_TRUE(SavePlayer(SavesFolder, r));
    return r;
}

TEST_F(CampaignSceneTest, ADuelLeftInTheFileIsOfferedToBeContinued) {
    TDuel duel;
    HeroInADuel(duel);
    ResetCardCatalogue();  // as a new run of the game finds it
    Open();
    EXPECT_FALSE(intro->Shown());
    ASSERT_TRUE(box->Shown());
    EXPECT_EQ(BoxLines(), (std::vector<std::string>{"You did not finish the battle of the mission",
                                                    "\"The Burning Village\".",
                                                    "Do you want to continue it?"}));
    EXPECT_EQ(box->ButtonKind(1), MsgYes);
    Key("MsgBox", 13);
    Wait(400);
    ASSERT_EQ(duelsStarted, 1);
    EXPECT_EQ(campaignDuel.mission, 1);
    EXPECT_EQ(started.Players[0].Powers[1], 7);
    EXPECT_EQ(StoreCompact(started), StoreCompact(duel));
    // The duel plays with the hero of the file.
    EXPECT_EQ(started.Info(HeroCard).Life, 14);
    EXPECT_EQ(CardInfo(HeroCard).Life, 0);
    // Its moves are saved as those of a mission started here.
    TDuel moved = started;
    moved.Players[0].Powers[1] = 8;
    campaignDuel.afterComputerMove(moved);
    Wait(0);
    TDuel back;
    LoadCompact(Saved().DuelRecord(), CompactRecordSize, back);
    EXPECT_EQ(back.Players[0].Powers[1], 8);
}

TEST_F(CampaignSceneTest, ADeclinedDuelIsALostAttempt) {
    TDuel duel;
    HeroInADuel(duel);
    Open();
    ASSERT_TRUE(box->Shown());
    Key("MsgBox", 27);  // No
    Wait(600);
    EXPECT_EQ(duelsStarted, 0);
    const TPlayerRecord r = Saved();
    EXPECT_EQ(r.DuelMission(), 0);
    EXPECT_EQ(r.MissionState(1), MissionAvailable);
    EXPECT_EQ(Unlocked() & 0x1, 0x1);
    EXPECT_FALSE(box->Shown());
}

TEST_F(CampaignSceneTest, ADuelThatEndedBeforeTheGameClosedCounts) {
    TDuel duel;
    HeroInADuel(duel, 0);
    Open();
    EXPECT_EQ(duelsStarted, 0);
    EXPECT_EQ(Saved().MissionState(1), MissionCompleted);
    EXPECT_EQ(BoxLines(),
              std::vector<std::string>{"The village is safe, but the dead came from the east."});
}

TEST_F(CampaignSceneTest, AHeroOrCampaignThatCannotBeReadIsSaidSo) {
    EXPECT_FALSE(map->ShowCampaign(1, *menu));  // no file
    Wait(400);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{"The hero's file cannot be read."});
    Key("MsgBox", 13);
    Wait(400);
    TPlayerRecord r = NewHero("Merlin", HardDifficulty);  // campaign2.ctl is missing
    r.SetSlot(1);
    ASSERT_TRUE(SavePlayer(SavesFolder, r));
    EXPECT_FALSE(map->ShowCampaign(1, *menu));
    Wait(400);
    ASSERT_FALSE(BoxLines().empty());
    EXPECT_EQ(BoxLines().front(), "The campaign cannot be loaded:");
    EXPECT_EQ(map->status, SceneFrozen);
    EXPECT_EQ(menu->status, SceneActive);
}

}  // namespace
}  // namespace orv
