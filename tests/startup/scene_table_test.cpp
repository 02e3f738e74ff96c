// The order in which start-up builds the screens: the twelve of the table,
// with the events their construction queued run after scenes 3 to 12, the
// portraits between scenes 4 and 5, and the game loaded once scene 6 is there.
#include "game/startup/scene_table.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(SceneTable, TheTwelveScreensInTheirOrder) {
    std::vector<std::string> names;
    for (const TSceneEntry& e : GameSceneTable())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MainMenu", "NewGame", "Options", "MsgBox", "Help",
                                               "Campaign", "Combat", "Lobby", "NewAcc", "ViewAcc",
                                               "Difficulty", "CampaignStart"}));
}

std::vector<std::string>* steps = nullptr;

class TRecordedScene : public TGameScene {
public:
    explicit TRecordedScene(const std::string& name) : name_(name) {
        steps->push_back("make " + name);
    }
    int32_t Process() override { return 0; }
    void Render() override {}
    std::string SceneName() const override { return name_; }

private:
    std::string name_;
};

template <int N>
std::unique_ptr<TGameScene> Make() {
    return std::make_unique<TRecordedScene>(std::to_string(N));
}

TEST(SceneTable, BuildingRunsTheQueuedEventsAfterTheThirdSceneOn) {
    std::vector<std::string> log;
    steps = &log;
    // Scene 5 is not in this build: what comes after it still happens.
    const std::vector<TSceneEntry> table = {
        {"1", Make<1>}, {"2", Make<2>},   {"3", Make<3>},   {"4", Make<4>},
        {"5", nullptr}, {"6", Make<6>},   {"7", Make<7>},   {"8", Make<8>},
        {"9", Make<9>}, {"10", Make<10>}, {"11", Make<11>}, {"12", Make<12>},
    };
    TSceneBuildSteps s;
    s.add = [&](std::unique_ptr<TGameScene> scene) { log.push_back("add " + scene->SceneName()); };
    s.processQueued = [&] { log.push_back("queued"); };
    s.loadPortraits = [&] { log.push_back("portraits"); };
    s.loaded = [&] { log.push_back("loaded"); };
    BuildScenes(table, s);
    steps = nullptr;
    std::vector<std::string> expected = {
        "make 1", "add 1",  "make 2",    "add 2",  "make 3", "add 3", "queued", "make 4",
        "add 4",  "queued", "portraits", "queued", "make 6", "add 6", "queued", "loaded"};
    for (int n = 7; n <= 12; ++n) {
        for (const char* step : {"make ", "add "})
            expected.push_back(step + std::to_string(n));
        expected.push_back("queued");
    }
    EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace orv
