// The controls of the main menu, the new-game and the difficulty windows stand
// where the windows' pictures expect them: each control the scripts make
// against its rectangle in Windows\<window> of data/layout.ctl.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/control_file.h"
#include "tests/screens/menus/menu_fixture.h"

namespace orv {
namespace {

class MenuLayoutTest : public test::MenuTest {};

TEST_F(MenuLayoutTest, TheScriptsPlaceTheControlsWhereThePicturesExpectThem) {
    const TControlFile layout(std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/layout.ctl");
    struct Case {
        const char* window;
        const char* parent;  // the control the places are relative to
    } cases[] = {
        {"NewGame", "NewGame"}, {"Difficulty", "Difficulty"}, {"MainMenu", "MainMenu\\Menu"}};
    for (const Case& c : cases) {
        const std::string section = std::string("Windows\\") + c.window;
        std::istringstream names(layout.Names(section));
        TUILock lock;
        const TUIControl* parent = FindControl(c.parent);
        ASSERT_NE(parent, nullptr) << c.parent;
        const std::vector<std::string> size = layout.ReadList(section + "\\Size");
        EXPECT_EQ(parent->width, std::stoi(size.at(0))) << c.window;
        EXPECT_EQ(parent->height, std::stoi(size.at(1))) << c.window;
        int checked = 0;
        for (std::string name; names >> name;) {
            if (name == "Size") continue;
            const std::string control = std::string(c.window) + "\\" + name;
            const TUIControl* found = FindControl(control);
            ASSERT_NE(found, nullptr) << control;
            EXPECT_EQ(found->Parent(), parent) << control;
            const std::vector<std::string> r = layout.ReadList(section + "\\" + name);
            ASSERT_EQ(r.size(), 4u) << control;
            EXPECT_EQ(found->x, std::stoi(r[0])) << control;
            // The delete button moves beside the selected hero.
            if (name != "DeleteHero") {
                EXPECT_EQ(found->y, std::stoi(r[1])) << control;
            }
            EXPECT_EQ(found->width, std::stoi(r[2]) - std::stoi(r[0])) << control;
            EXPECT_EQ(found->height, std::stoi(r[3]) - std::stoi(r[1])) << control;
            ++checked;
        }
        EXPECT_GT(checked, 1) << c.window;
    }
}

}  // namespace
}  // namespace orv
