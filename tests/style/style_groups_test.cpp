// The custom style's groups through the "CustomStyle" object: properties,
// copies, the errors scripts see, picture numbers, which group a control
// takes, and the game's own InitStyles.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/exceptions.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_commands.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/style/custom_style.h"
#include "game/style/style_groups.h"

namespace orv {
namespace {

// The tests read the project's real pictures and script. Without the variable, the working folder
// has to be the top of the source tree.
std::string SourceDir() {
    const char* s = std::getenv("ORV_SOURCE_DIR");
    return s ? s : ".";
}

// Runs the groups on a device in memory, so pictures are loaded but nothing is shown. Device,
// manager and global settings are set up anew for each test, with the game's own picture folder.
class StyleGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these two formats are offered: the 32-bit one for ordinary pictures and the 16-bit
        // one for names ending in ",LOW". Set before the style starts, so it holds for each
        // picture loaded.
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = true;
        SetCurrentFormatSupport(s);
        SetTextureManager(&manager);
        ResetCommandProcessor();
        ResetUI();
        // Failures reads the console, which outlives a test. Without this, errors from an earlier
        // test would be counted.
        ClearConsole();
        InitCustomStyle(SourceDir() + "/data/images/cstyle", 1);
    }
    void TearDown() override {
        // The style goes first, while its texture manager is still in place. The global pointer to
        // the manager is cleared last, before the fixture's member is destroyed.
        DoneCustomStyle();
        UnregisterUICommands();
        ResetUI();
        ResetCommandProcessor();
        SetTextureManager(nullptr);
    }
    TStyleGroups& G() { return CustomStyleGroups(); }
    // The reference points into the group table, which moves when a group is added. Take a copy,
    // or ask again, if a new group is made in between.
    const TButtonStyle& Group(const std::string& name) { return G().Group(G().Find(name)); }
    // Console lines that report a command that failed or that nothing knew.
    std::vector<std::string> Failures() {
        std::vector<std::string> out;
        // Lines are numbered from 1 and only the latest are held: with 120 written and 100 held,
        // the loop runs from 21 to 120.
        for (int64_t i = ConsoleLineCount() - ConsoleLinesHeld() + 1; i <= ConsoleLineCount();
             ++i) {
            const auto line = ConsoleLine(i);
            if (line &&
                (line->color == ConsoleFailure || line->text.find("failed") != std::string::npos)) {
                out.push_back(line->text);
            }
        }
        return out;
    }

    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    // Declared after the device it is built from, so it is also destroyed before it.
    TDxTextureMan manager{device, 64 * 1024};
};

TEST_F(StyleGroupsTest, PropertiesOfEachKind) {
    struct Case {
        const char* property;
        const char* value;
        std::function<bool(const TButtonStyle&)> holds;
    };
    // The rows run in order on the one group B, so settings pile up: the unknown property in the
    // last row is accepted, and the width must still be the 120 of the first. An unknown alpha
    // mode or alignment is no error but gives the ordinary one. ASSIGN is kept in upper case with
    // a comma after the last name, so a control can be looked up as its name plus a comma.
    const Case cases[] = {
        {"B\\WIDTH", "120", [](const TButtonStyle& g) { return g.width == 120; }},
        {"B\\OFFSETY", "-4", [](const TButtonStyle& g) { return g.offsetY == -4; }},
        {"B\\COLOR", "$FF787058", [](const TButtonStyle& g) { return g.color == 0xFF787058u; }},
        {"B\\IMAGECOLOROVER", "$FFFFFFFF",
         [](const TButtonStyle& g) { return g.imageColorOver == 0xFFFFFFFFu; }},
        {"B\\GLOWCOLOROVER", "16", [](const TButtonStyle& g) { return g.glowColorOver == 16u; }},
        {"B\\ASSIGN", "Ok,Cancel", [](const TButtonStyle& g) { return g.assign == "OK,CANCEL,"; }},
        {"B\\ALPHAMODE", "skip", [](const TButtonStyle& g) { return g.alphaMode == AlphaSkip; }},
        {"B\\ALPHAMODE", "Write", [](const TButtonStyle& g) { return g.alphaMode == AlphaWrite; }},
        {"B\\ALPHAMODE", "other", [](const TButtonStyle& g) { return g.alphaMode == AlphaKeep; }},
        {"B\\ALIGNMENT", "left", [](const TButtonStyle& g) { return g.alignment == CaptionLeft; }},
        {"B\\ALIGNMENT", "RIGHT",
         [](const TButtonStyle& g) { return g.alignment == CaptionRight; }},
        {"B\\ALIGNMENT", "middle",
         [](const TButtonStyle& g) { return g.alignment == CaptionCenter; }},
        {"B\\UNDERLINE", "yes", [](const TButtonStyle& g) { return g.underline; }},
        {"B\\UNDERLINE", "no", [](const TButtonStyle& g) { return !g.underline; }},
        {"B\\NOSUCHTHING", "1", [](const TButtonStyle& g) { return g.width == 120; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G().Set(c.property, c.value), "") << c.property << "=" << c.value;
        EXPECT_TRUE(c.holds(Group("B"))) << c.property << "=" << c.value;
    }
    // A new group starts from the defaults.
    const TButtonStyle& fresh = Group([&] {
        // Setting any property makes the group. This happens while the argument is worked out, so
        // the group exists when Group looks for it.
        G().Set("FRESH\\WIDTH", "1");
        return std::string("FRESH");
    }());
    EXPECT_EQ(fresh.opacity, 255);
    EXPECT_EQ(fresh.imageColor, 0xFF808080u);
    EXPECT_EQ(fresh.alignment, CaptionDefault);
    EXPECT_EQ(fresh.color, 0u);
}

TEST_F(StyleGroupsTest, ErrorsAScriptSees) {
    // Either side of the backslash may be missing; both give the same message with the property as
    // written.
    EXPECT_EQ(G().Set("\\WIDTH", "1"), "No property: \\WIDTH");
    EXPECT_EQ(G().Set("B\\", "1"), "No property: B\\");
    EXPECT_EQ(G().Set("B\\WIDTH", "wide"), "CustomStyle: syntax error at B\\WIDTH=wide");
    EXPECT_EQ(G().Set("B\\COLOR", "$XYZ"), "CustomStyle: syntax error at B\\COLOR=$XYZ");
    // Only the start of the message is checked: rfind from position 0 gives 0 when the text begins
    // with this prefix.
    EXPECT_EQ(G().Set("B\\IMAGE", "nosuchpicture").rfind("CustomStyle: ", 0), 0u);
    // The rejected values left the group as it was made.
    EXPECT_EQ(Group("B").width, 0);
}

TEST_F(StyleGroupsTest, AssigningAGroupCopiesItUnderItsOwnName) {
    G().Set("BTN1\\WIDTH", "104");
    G().Set("BTN1\\IMAGE", "btn_small");
    G().Set("BTN1\\ASSIGN", "A");
    // The source is given in lower case and is found all the same. The empty result means success.
    EXPECT_EQ(G().Set("BTN2", "btn1"), "");
    // A copy by value, as renaming a reference would rename the group in the table.
    TButtonStyle copy = Group("BTN2");
    EXPECT_EQ(copy.name, "BTN2");
    copy.name = "BTN1";
    const TButtonStyle& original = Group("BTN1");
    EXPECT_EQ(copy.width, original.width);
    EXPECT_EQ(copy.image, original.image);
    EXPECT_EQ(copy.assign, original.assign);
    // No such group: the message, and the new group stays as it was made.
    EXPECT_EQ(G().Set("BTN3", "nothing"), "No such group to assign - NOTHING");
    // BTN3 exists although the assignment failed: the group is made before its source is looked
    // for.
    EXPECT_EQ(Group("BTN3").width, 0);
    EXPECT_EQ(Group("BTN3").image, 0);
}

TEST_F(StyleGroupsTest, TheGroupTableHolds120) {
    for (int i = 1; i <= MaxStyleGroups; ++i)
        ASSERT_EQ(G().Set("G" + std::to_string(i) + "\\WIDTH", "1"), "");
    EXPECT_EQ(G().Set("G1\\WIDTH", "2"), "");  // an existing one still changes
    // A full table throws, unlike the bad values above, which come back as text. FAIL catches the
    // case where nothing is thrown.
    try {
        G().Set("ONEMORE\\WIDTH", "1");
        FAIL() << "no error";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "CustomStyle: out of style groups");
    }
}

TEST_F(StyleGroupsTest, PicturesAreNumberedOncePerName) {
    int32_t a = 0, b = 0, low = 0, other = 0;
    EXPECT_EQ(G().PictureNumber("mbok", a), "");
    EXPECT_EQ(G().PictureNumber("mbok,LOW", b), "");
    EXPECT_EQ(a, b);  // a name already there keeps its picture, whatever the suffix
    EXPECT_EQ(G().PictureNumber("mbok_over,LOW", low), "");
    EXPECT_EQ(G().PictureNumber("mbok_down", other), "");
    EXPECT_EQ(G().Picture(a)->pixelFormat, FmtA8R8G8B8);
    EXPECT_EQ(G().Picture(low)->pixelFormat, FmtA4R4G4B4);
    // Four requests, three pictures: the second asked for a name already there, so it took no
    // number.
    EXPECT_EQ(G().PictureCount(), 3);
    EXPECT_EQ(G().Picture(a)->width, 152);
    // One that is not there is numbered too (so it is not looked for again) and draws nothing.
    int32_t missing = 0;
    EXPECT_NE(G().PictureNumber("nothing_here", missing), "");
    EXPECT_EQ(G().Picture(missing), nullptr);
    int32_t again = 0;
    // The error is reported for the first request only. Later ones succeed and give the same
    // number, so a caller has to check Picture for null as well.
    EXPECT_EQ(G().PictureNumber("nothing_here", again), "");
    EXPECT_EQ(again, missing);
}

TEST_F(StyleGroupsTest, ThePictureTableHolds200) {
    // A folder of one picture: looking for the missing ones is quick there.
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("ORV_TEST_TMP")) / "one-picture";
    std::filesystem::create_directories(folder);
    // Overwriting lets the test run again in a folder left from an earlier run.
    std::filesystem::copy_file(SourceDir() + "/data/images/cstyle/mbok.png", folder / "mbok.png",
                               std::filesystem::copy_options::overwrite_existing);
    G().SetFolder(folder.string() + "/");
    int32_t n = 0;
    // Fills 199 places with names that have no file; each request fails but still uses up a
    // number. The results are ignored for that reason.
    for (int i = 1; i <= MaxStylePictures - 1; ++i)
        G().PictureNumber("absent" + std::to_string(i), n);
    EXPECT_EQ(G().PictureCount(), MaxStylePictures - 1);
    EXPECT_EQ(G().PictureNumber("mbok", n), "");  // the 200th loads
    EXPECT_NE(G().Picture(n), nullptr);
    // A value no picture has, to show that a request refused by the full table leaves the caller's
    // number alone.
    n = -1;
    EXPECT_EQ(G().PictureNumber("mbyes", n), "CustomStyle: out of style pictures at mbyes");
    EXPECT_EQ(n, -1);
}

TEST_F(StyleGroupsTest, WhichGroupAControlTakes) {
    // Groups are numbered in the order they are made: SMALL is 1, LIST 2 and MBOK 3. The order
    // matters, since the first group that fits is taken.
    G().Set("SMALL\\WIDTH", "104");
    G().Set("SMALL\\HEIGHT", "28");
    G().Set("LIST\\ASSIGN", "OK,CANCEL");
    G().Set("MBOK\\WIDTH", "104");
    TUILock lock;
    auto* root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
    auto make = [&](const std::string& name, int w, int h, const std::string& info = "") {
        auto* b = NewControl<TUIButton>(0, 0, w, h, name, "", 1, root);
        b->styleInfo = info;
        return b;
    };
    struct Case {
        TUIButton* control;
        const char* group;  // "" none
    };
    // A control 104 x 28 named "Cancel" fits SMALL by size and LIST by name, and gets SMALL
    // because 1 comes before 2. At 50 x 50 only the name fits, which leaves LIST.
    const Case cases[] = {
        {make("Menu\\Play", 104, 28), "SMALL"},
        {make("ok", 60, 20), "LIST"},
        {make("Cancel", 104, 28), "SMALL"},  // the first group that fits, by number
        {make("Cancel", 50, 50), "LIST"},
        {make("K", 10, 10), "LIST"},              // "K," occurs inside the list
        {make("Ok", 104, 28, "MBOk"), "MBOK"},    // style info wins over the lists and sizes
        {make("Other", 104, 28, "Unknown"), ""},  // style info given: no size match
        {make("", 10, 10), ""},                   // an unnamed control is in no list
        {make("Plain", 60, 20), ""},
    };
    for (const Case& c : cases) {
        const int g = G().GroupOf(*c.control);
        // Number 0 means no group, and is turned into an empty name without asking the table for
        // it.
        EXPECT_EQ(g == 0 ? std::string() : G().Group(g).name, c.group) << c.control->name;
    }
    // The cached group is taken only while it still fits.
    TUIButton* play = cases[0].control;
    // The loop above has already given this button SMALL. With a width of 50 it fits nothing, so
    // the remembered number must not be used.
    play->width = 50;
    EXPECT_EQ(G().GroupOf(*play), 0);
    play->styleInfo = "list";
    EXPECT_EQ(G().Group(G().GroupOf(*play)).name, "LIST");
}

TEST_F(StyleGroupsTest, AScriptMayChangeTheGroupsWhileFramesAreDrawn) {
    // Scripts run on the control thread while the frame thread draws: new
    // groups (which move the table) go in under the UI lock that drawing holds.
    TUIButton* button;
    {
        TUILock lock;
        auto* root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
        // All groups get the width 33 but each its own height, so 33 x 33 fits G33 alone.
        button = NewControl<TUIButton>(0, 0, 33, 33, "B", "", 1, root);
    }
    // Each pass makes a new group and then gives it its height. A frame drawn between the two sees
    // a half-made group, which must not match the button.
    std::thread script([&] {
        for (int i = 1; i <= MaxStyleGroups; ++i) {
            G().Set("G" + std::to_string(i) + "\\WIDTH", "33");
            G().Set("G" + std::to_string(i) + "\\HEIGHT", std::to_string(i));
        }
    });
    int drawn = 0;
    while (drawn < 2000) {
        // Held over both calls below: if the table moved between them, the reference returned by
        // Group would no longer be good.
        TUILock lock;
        const int n = G().GroupOf(*button);
        // Having no group yet is fine, as G33 may not be complete. Any group found earlier or
        // later has to be that one.
        if (n > 0) {
            EXPECT_EQ(G().Group(n).name, "G33");
        }
        ++drawn;
    }
    // The loop may end before the script does. Only after the join is G33 sure to be there for the
    // last check.
    script.join();
    TUILock lock;
    EXPECT_EQ(G().Group(G().GroupOf(*button)).name, "G33");
}

TEST_F(StyleGroupsTest, TheObjectAnswersScripts) {
    RegisterUICommands();
    ExecuteLine("CustomStyle.MBOk\\TIMEUP=150");
    ExecuteLine("CustomStyle.MBOk\\WIDTH=wide");
    EXPECT_EQ(Group("MBOK").timeUp, 150);
    // USE sends the properties that follow to the object without its name in front, until USE
    // NONE.
    ExecuteLine("USE CustomStyle; MBOk\\TIMEDOWN=250; USE NONE");
    EXPECT_EQ(Group("MBOK").timeDown, 250);
    const std::vector<std::string> failures = Failures();
    // One bad command leaves two lines, and the second carries the reason. The two good commands
    // leave none.
    ASSERT_EQ(failures.size(), 2u) << (failures.empty() ? "" : failures[0]);
    EXPECT_NE(failures[1].find("CustomStyle: syntax error at MBOK\\WIDTH=wide"), std::string::npos)
        << failures[1];
}

TEST_F(StyleGroupsTest, TheGamesStyleScriptRunsCleanly) {
    RegisterUICommands();
    // Runs the game's real script, so a misspelt property value or a missing picture there fails
    // this test.
    RunScriptFile(SourceDir() + "/data/Scripts/InitStyles.txt");
    EXPECT_EQ(Failures(), std::vector<std::string>{});
    // Every picture it names was found.
    for (int n = 1; n <= G().PictureCount(); ++n)
        EXPECT_NE(G().Picture(n), nullptr) << n;
    for (int n = 1; n <= G().GroupCount(); ++n)
        EXPECT_NE(G().Group(n).image, 0) << G().Group(n).name;
    // The message box's kinds each have their group; copies keep their own name.
    for (const char* kind : {"MBOK", "MBCANCEL", "MBYES", "MBNO", "MBNEWDUEL", "MBEXIT"}) {
        // Find gives 0 for an unknown name. The ASSERT stops here, before Group would be asked for
        // such a number.
        ASSERT_NE(G().Find(kind), 0) << kind;
        EXPECT_EQ(Group(kind).timeUp, 150) << kind;
    }
    EXPECT_EQ(Group("BTNMEDIUM").width, 152);
    EXPECT_EQ(Group("BTNMEDIUM").color, Group("BTNSMALL").color);
    // The picture sizes fit their groups.
    for (int n = 1; n <= G().GroupCount(); ++n) {
        const TButtonStyle& g = G().Group(n);
        // A group without a width is reached by name only and states no size to compare.
        if (g.width == 0) continue;
        const TDxManagedTexture* p = G().Picture(g.image);
        // The offset is how far the picture reaches beyond the control on each side: a width of
        // 100 with an offset of 4 needs a picture 108 wide.
        EXPECT_EQ(p->width, g.width + 2 * g.offsetX) << g.name;
        EXPECT_EQ(p->height, g.height + 2 * g.offsetY) << g.name;
    }
}

}  // namespace
}  // namespace orv
