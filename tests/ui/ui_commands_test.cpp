/*
 * Runs script lines through the command processor and checks the controls they build or change,
 * together with the console text they leave. CREATE, USE and USEPARENT set a current object and
 * parent that later lines depend on, so the order of lines in a test matters. A line that works is
 * expected to print nothing, a query prints its value, and a failed line prints the command and a
 * reason. The selection, the defaults and the variables are shared state outside the fixture,
 * which is why it is reset around each test.
 */
#include "engine/ui/ui_commands.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/script/variables.h"
#include "engine/ui/button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/window.h"
#include "ui_fixture.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a fresh set of commands and a control named Root to build under. The Run
// overloads execute lines and return only the console output those lines caused, using mark to
// remember how far the console has been read.
class UICommandsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ResetCommandProcessor();
        // Removing the commands before adding them again makes the start the same whatever an
        // earlier test left registered or selected.
        UnregisterUICommands();
        RegisterUICommands();
        TConsoleOptions options;
        options.copyToLog = false;
        ConfigureConsole(options);
        ClearConsole();
        mark = ConsoleLineCount();
        root = NewControl<TUIControl>(0, 0, 800, 600, nullptr);
        root->name = "Root";
    }
    void TearDown() override {
        UnregisterUICommands();
        ResetCommandProcessor();
        UITest::TearDown();
    }

    // Runs script lines and returns what they wrote to the console.
    Lines Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            ExecuteLine(line);
        Lines out;
        // Console lines are numbered from 1, so the new ones run from mark + 1 to the current
        // count. A number for which the console has no line is skipped.
        const int64_t total = ConsoleLineCount();
        for (int64_t n = mark + 1; n <= total; ++n) {
            if (auto line = ConsoleLine(n)) out.push_back(line->text);
        }
        // Moving the mark on every call means that output nobody looked at, such as that of a
        // set-up line, cannot turn up in the next result.
        mark = total;
        return out;
    }
    // Needed for calls with a braced list. Two string literals in braces could also build one
    // std::string from a pair of pointers, or a vector; overload resolution prefers the
    // initializer_list, which settles it.
    Lines Run(std::initializer_list<std::string> lines) {
        return Run(std::vector<std::string>(lines));
    }
    Lines Run(const std::string& line) { return Run(std::vector<std::string>{line}); }
    // A failure is two console lines: the command exactly as it was given, then the reason.
    static Lines Failed(const std::string& command, const std::string& reason) {
        return {"This command failed: " + command, reason};
    }

    TUIControl* root = nullptr;
    int64_t mark = 0;
};

TEST_F(UICommandsTest, CreateBuildsEachKindFromTheDefaults) {
    EXPECT_EQ(Run({"USEPARENT Root", "DEFAULT X 10", "DEFAULT Y 20", "DEFAULT WIDTH 30",
                   "DEFAULT HEIGHT 40", "DEFAULT CAPTION \"Hi there\"", "DEFAULT FONT 260",
                   "DEFAULT COLOR $FF102030", "DEFAULT STYLE 1", "DEFAULT CURSOR 5",
                   "DEFAULT HINTDELAY 700", "DEFAULT ALIGN center", "CREATE UIButton Root\\Btn",
                   "CREATE UIImage Root\\Pic", "CREATE UIEditBox Root\\Edit",
                   "CREATE UILabel Root\\Text", "CREATE UIControl Root\\Panel"}),
              Lines{});
    auto* btn = dynamic_cast<TUIButton*>(FindControl("Root\\Btn"));
    auto* pic = dynamic_cast<TUIImage*>(FindControl("Root\\Pic"));
    auto* edit = dynamic_cast<TUIEditBox*>(FindControl("Root\\Edit"));
    auto* text = dynamic_cast<TUILabel*>(FindControl("Root\\Text"));
    TUIControl* panel = FindControl("Root\\Panel");
    ASSERT_TRUE(btn && pic && edit && text && panel);
    // The casts above prove the class of the other four. A plain control has no subclass to cast
    // to, so its class name is compared instead.
    EXPECT_EQ(std::string(panel->ClassName()), "TUIControl");
    EXPECT_EQ(panel->Parent(), root);
    for (TUIControl* c : std::vector<TUIControl*>{btn, pic, edit, text, panel}) {
        EXPECT_EQ((TRect{c->x, c->y, c->width, c->height}), (TRect{10, 20, 30, 40})) << c->name;
        EXPECT_EQ(c->style, 1) << c->name;
        EXPECT_EQ(c->cursor, 5) << c->name;
        EXPECT_EQ(c->hintDelay, 700) << c->name;
        EXPECT_EQ(c->hintDuration, 3000) << c->name;  // a zero default keeps the control's own
    }
    EXPECT_EQ(btn->caption, "Hi there");
    EXPECT_EQ(btn->font, 4);  // buttons and edit boxes take the low byte
    EXPECT_EQ(edit->font, 4);
    EXPECT_EQ(edit->color, 0xFF102030u);
    EXPECT_EQ(text->font, 260);
    EXPECT_EQ(text->caption, "Hi there");
    EXPECT_EQ(text->color, 0xFF102030u);
    EXPECT_EQ(text->align, AlignCenter);
    // A label made by CREATE lets the mouse through. Giving it a hint changes that, as the test of
    // assignments shows.
    EXPECT_EQ(text->transpMode, TranspTransparent);
    // The image does not take DEFAULT COLOR and keeps a colour of its own.
    EXPECT_EQ(pic->color, 0xFF808080u);
    // The control created last is the selected one, and its name is kept in upper case so that
    // later lookups do not depend on spelling.
    EXPECT_EQ(UICommands().currentObject, panel);
    EXPECT_EQ(UICommands().currentName, "ROOT\\PANEL");
}

TEST_F(UICommandsTest, CreatingAnExistingNameOnlySelectsIt) {
    Run({"USEPARENT Root", "CREATE UIButton A", "X=15", "CREATE UILabel B"});
    // B was selected before this, so Y=7 reaching A shows that the second CREATE moved the
    // selection. X stays 15 because the defaults are not applied again to a control that exists.
    EXPECT_EQ(Run({"CREATE UIButton A", "Y=7"}), Lines{});
    EXPECT_EQ(root->Children().size(), 2u);
    TUIControl* a = FindControl("A");
    EXPECT_EQ((TPoint{a->x, a->y}), (TPoint{15, 7}));
    EXPECT_EQ(Run("CREATE UISomething a"), Lines{});  // found before the class is looked at
}

TEST_F(UICommandsTest, EveryFailureLeavesItsMessage) {
    struct Case {
        std::vector<std::string> setup;
        std::string command;
        std::string reason;
    };
    // Object names, attributes and words for fixed choices come back in upper case, so some is
    // reported as SOME, while a bad number is quoted as typed. Numbers outside a property's range,
    // such as 300 for MAXLENGTH or -1 for STYLE, get the same message as text that is no number.
    // USE Nobody does not fail by itself; the assignment after it does.
    const Case cases[] = {
        {{},
         "CREATE UIButton A",
         "No object selected, use \"UseParent\" to select parent object first!"},
        {{}, "USEPARENT Nobody", "Object not found - NOBODY"},
        {{"USEPARENT Root"}, "CREATE UIButton", "Must have 2 parameters"},
        {{"USEPARENT Root"}, "CREATE UIButton A B", "Must have 2 parameters"},
        {{"USEPARENT Root"}, "CREATE UIThing A", "Unknown class - UITHING"},
        {{}, "DEFAULT COLOUR 5", "Incorrect command - COLOUR 5"},
        {{}, "DEFAULT WIDTH wide", "Syntax error. 'wide' is not a valid integer value"},
        {{}, "SETFOCUS", "No object!"},
        {{}, "Nobody.SETFOCUS", "No object!"},
        {{}, "Root SETFOCUS", "Syntax error, object not specified!"},
        {{"USEPARENT Root", "CREATE UILabel Root\\Lbl"},
         "Root\\Lbl.SETFOCUS",
         "This object can't have focus!"},
        {{"USEPARENT Root", "CREATE UILabel Root\\Lbl"},
         "SETFOCUS",
         "This object can't have focus!"},
        {{}, "SETHOTKEY ENTER", "no object selected"},
        {{"USE Root"}, "SETHOTKEY CTRL+FOO", "Syntax error. 'FOO' is not a valid integer value"},
        {{}, "X?", "No object selected!"},
        {{"USE Root"}, "FOO?", "Invalid attribute - FOO"},
        {{"USE Root"}, "$FOO?", "Invalid attribute - FOO"},
        {{"USE Root"}, "X=1=2", "Syntax error: must be name=value"},
        {{"USE Root"}, "X=", "Syntax error: must be name=value"},
        {{"USE Nobody"}, "X=5", "Wrong attribute name - X"},
        {{"USE Root"}, "CAPTION=x", "Wrong attribute name - CAPTION"},
        {{"USE Root"}, "Nobody.X=5", "Wrong attribute name - X"},
        {{"USE Root"}, "X=abc", "Syntax error. 'abc' is not a valid integer value"},
        {{"USE Root"}, "SIGNALS=some", "SendSignals type expected instead of \"SOME\""},
        {{"USE Root"}, "TRANSPMODE=ByRegion", "TranspMode type expected instead of \"BYREGION\""},
        {{"USEPARENT Root", "CREATE UILabel L"},
         "ALIGN=up",
         "Alignment type expected instead of \"UP\""},
        {{"USEPARENT Root", "CREATE UIButton B"},
         "BTNSTYLE=round",
         "ButtonStyle type expected instead of \"ROUND\""},
        {{"USEPARENT Root", "CREATE UIEditBox E"},
         "MAXLENGTH=300",
         "Syntax error. '300' is not a valid integer value"},
        {{"USE Root"}, "STYLE=-1", "Syntax error. '-1' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // Each case starts without selection, parent or controls, since several messages depend on
        // one of these being absent. ResetUI ends the life of the old root, so the pointer has to
        // be set again.
        ResetUI();
        UnregisterUICommands();
        RegisterUICommands();
        root = NewControl<TUIControl>(0, 0, 800, 600, nullptr);
        root->name = "Root";
        // The output of the set-up is dropped here, and the next Run returns only what the tested
        // command wrote.
        Run(c.setup);
        EXPECT_EQ(Run(c.command), Failed(c.command, c.reason)) << c.command;
    }
}

TEST_F(UICommandsTest, AFailedCreateChangesNothing) {
    Run({"USEPARENT Root", "CREATE UIButton Keep", "DEFAULT X 40"});
    Run("CREATE UIWrong Other");
    // The class is unknown, so there is no new control to select. The selection has to stay on
    // Keep, or the next assignment in a script would miss its target.
    EXPECT_EQ(UICommands().currentObject, FindControl("Keep"));
    EXPECT_EQ(UICommands().defaults.x, 40);
    EXPECT_EQ(root->Children().size(), 1u);
}

TEST_F(UICommandsTest, QueriesShowValuesInTheirFormats) {
    // Spaces around the value and the case of the word do not matter: " right " is stored as right
    // alignment and shown again as Right.
    Run({"USEPARENT Root", "CREATE UILabel Root\\Text", "X=255", "ALIGN= right ", "CAPTION=Hello",
         "CREATE UIButton Root\\Ok", "BTNSTYLE=item"});
    struct Case {
        std::string select;
        std::string query;
        std::string shown;
    };
    // The prefix of a query chooses the format: none for decimal, $ for eight hex digits, % for 32
    // bits in groups of eight. Decimal output is signed, so a colour with its top bit set is shown
    // as a negative number: 0xFFC0D0D0 less 2 to the power of 32 is -4140848. SELF? gives the name
    // as it was spelled at creation, however USE spelled it.
    const Case cases[] = {
        {"USE Root\\Ok", "SELF?", "Selected object is TUIButton(Root\\Ok)"},
        {"USE root\\text", "SELF?", "Selected object is TUILabel(Root\\Text)"},
        {"USE Root\\Text", "X?", "255"},
        {"USE Root\\Text", "$X?", "000000FF"},
        {"USE Root\\Text", "%X?", "00000000 00000000 00000000 11111111"},
        {"USE Root\\Text", "ALIGN?", "Right"},
        {"USE Root\\Text", "CAPTION?", "Hello"},
        {"USE Root\\Text", "SIGNALS?", "Major"},
        {"USE Root\\Text", "TRANSPMODE?", "Transparent"},
        {"USE Root\\Text", "VISIBLE?", "ON"},
        {"USE Root\\Text", "ARIGHT?", "OFF"},
        {"USE Root\\Ok", "BTNSTYLE?", "Item"},
        {"USE Root\\Ok", "COLOR?", "-4140848"},  // 0xFFC0D0D0
        {"USE Root\\Ok", "$COLOR?", "FFC0D0D0"},
        {"USE Root\\Ok", "HINTDELAY?", "1000"},
        {"USE NONE", "DESIGNER?", "OFF"},
    };
    for (const Case& c : cases) {
        Run(c.select);
        EXPECT_EQ(Run(c.query), Lines{c.shown}) << c.select << " " << c.query;
    }
    EXPECT_EQ(dynamic_cast<TUILabel*>(FindControl("Root\\Text"))->align, AlignRight);
}

TEST_F(UICommandsTest, AssignmentsWriteEveryKindOfProperty) {
    Run({"USEPARENT Root", "CREATE UIEditBox Root\\Edit", "CREATE UIButton Root\\Ok",
         "CREATE UILabel Root\\Text"});
    auto* edit = dynamic_cast<TUIEditBox*>(FindControl("Root\\Edit"));
    auto* ok = dynamic_cast<TUIButton*>(FindControl("Root\\Ok"));
    auto* text = dynamic_cast<TUILabel*>(FindControl("Root\\Text"));
    const std::string longText(300, 'x');
    // The quotes keep the = and the ; inside the caption from being read as syntax. $10 is
    // hexadecimal, hence an order of 16. A name before the dot picks the object for that line, and
    // a leading dot with no name, as in .Y=-3, means the selected one.
    EXPECT_EQ(Run({"Root\\Ok.CAPTION=\"a=b; c\"", "Root\\Ok.DEFAULT=on", "Root\\Ok.GROUP=3",
                   "Root\\Ok.PRESSED= ON ", "Root\\Ok.SIGNALS=all", "Root\\Ok.ORDER=$10",
                   "USE Root\\Edit", "TEXT=" + longText, "PASSWORD=ON", "NOBORDER=yes",
                   "MAXLENGTH=16", "VISIBLE=off", ".Y=-3", "Root\\Text.HINT=Tip",
                   "Root\\Text.TOPOFS=2", "Root\\Text.STYLEINFO=Big", "Root\\Text.ATOP=OFF"}),
              Lines{});
    EXPECT_EQ(ok->caption, "a=b; c");
    EXPECT_TRUE(ok->isDefault);
    EXPECT_EQ(ok->group, 3);
    EXPECT_TRUE(ok->pressed);
    EXPECT_EQ(ok->sendSignals, SignalsAll);
    EXPECT_EQ(ok->order, 16);
    // MAXLENGTH=16 came after the text and did not shorten it.
    EXPECT_EQ(edit->text.size(), 255u);  // an edit box never holds more
    EXPECT_TRUE(edit->password);
    EXPECT_FALSE(edit->noBorder);  // only ON is on
    EXPECT_EQ(edit->maxLength, 16);
    EXPECT_FALSE(edit->visible);
    EXPECT_EQ(edit->y, -3);
    EXPECT_EQ(text->hint, "Tip");
    EXPECT_EQ(text->transpMode, TranspOpaque);  // a label with a hint catches the mouse
    EXPECT_EQ(text->topOffset, 2);
    EXPECT_EQ(text->styleInfo, "Big");
    EXPECT_FALSE(text->aTop);
    // Setting the hint made the label opaque, but an explicit mode given afterwards wins. In a
    // script the order of HINT and TRANSPMODE therefore matters.
    Run("Root\\Text.TRANSPMODE=transparent");
    EXPECT_EQ(text->transpMode, TranspTransparent);
}

TEST_F(UICommandsTest, ColoursAreDecimalOrHexInEveryColourProperty) {
    Run({"USEPARENT Root", "CREATE UIEditBox E", "CREATE UIButton B", "CREATE UILabel L",
         "CREATE UIImage I"});
    // The scroll bar is built directly, under a name the script can use like the others.
    NewControl<TUIScrollBar>(0, 0, 100, 10, "S", 0, 10, 0, root);
    struct Case {
        std::string target;  // object.property
        TColor* field;
    };
    auto* e = dynamic_cast<TUIEditBox*>(FindControl("E"));
    const Case cases[] = {
        {"E.COLOR", &e->color},
        {"E.BACKGND", &e->backgnd},
        {"B.COLOR", &dynamic_cast<TUIButton*>(FindControl("B"))->color},
        {"L.COLOR", &dynamic_cast<TUILabel*>(FindControl("L"))->color},
        {"I.COLOR", &dynamic_cast<TUIImage*>(FindControl("I"))->color},
        {"S.COLOR", &dynamic_cast<TUIScrollBar*>(FindControl("S"))->color},
    };
    for (const Case& c : cases) {
        // Four spellings of one 32-bit value: -16711936 plus 2 to the power of 32 is 4278255360,
        // which is 0xFF00FF00. The field is cleared before each, so a write that did not happen
        // cannot pass on the previous result.
        for (const char* value : {"$FF00FF00", "-16711936", "4278255360", "0xff00ff00"}) {
            *c.field = 0;
            EXPECT_EQ(Run(c.target + "=" + value), Lines{}) << c.target << "=" << value;
            EXPECT_EQ(*c.field, 0xFF00FF00u) << c.target << "=" << value;
        }
    }
    // One more than the largest 32-bit value is refused instead of wrapping round to 0.
    EXPECT_EQ(
        Run("E.COLOR=4294967296"),
        Failed("E.COLOR=4294967296", "Syntax error. '4294967296' is not a valid integer value"));
}

TEST_F(UICommandsTest, PropertiesWriteTheFieldOnly) {
    auto* view = NewControl<TUIControl>(0, 0, 100, 100, root);
    view->name = "View";
    auto* child = NewControl<TUIControl>(0, 0, 100, 10, view);
    child->aRight = true;
    auto* bar = NewControl<TUIScrollBar>(0, 0, 10, 100, "Bar", 0, 500, 0, root);
    view->vScroll = bar;
    bar->Link(view);
    // An assignment does not go through MoveTo or a resize. The bar's value changes but the linked
    // view does not scroll, the child anchored to the right keeps its width of 100 although its
    // parent grew to 300, and no signal is sent. A script that needs those effects cannot get them
    // from these properties.
    Run({"Bar.VALUE=50", "View.WIDTH=300"});
    EXPECT_EQ(bar->value, 50);
    EXPECT_EQ(view->scrollY, 0);
    EXPECT_EQ(child->width, 100);
    EXPECT_EQ(Take(), Signals{});
}

TEST_F(UICommandsTest, DesignerModeNeedsNoObject) {
    Run({"USEPARENT Root", "CREATE UIButton B", "USE NONE"});
    struct Case {
        std::string command;
        bool on;
    };
    // The switch is found before any control's properties, whatever object is named.
    const Case cases[] = {{"DESIGNER=ON", true},
                          {"designer=off", false},
                          {"B.DESIGNER=ON", true},
                          {"Nobody.Designer=OFF", false},
                          {".DESIGNER= on ", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), Lines{}) << c.command;
        EXPECT_EQ(UICommands().designerMode, c.on) << c.command;
    }
    EXPECT_EQ(Run("DESIGNER?"), Lines{"ON"});
}

TEST_F(UICommandsTest, HotKeysAreSetFromKeyNames) {
    Run({"USEPARENT Root", "CREATE UIButton B"});
    struct Case {
        std::string keys;
        uint8_t key, shift;
    };
    // The shift value is a sum of bits: 1 for SHIFT, 2 for CTRL, 4 for ALT, so CTRL+SHIFT gives 3.
    // The modifiers may stand before or after the key, with spaces or without, and a plain number
    // is taken as the key code itself.
    const Case cases[] = {
        {"CTRL+SHIFT+65", 65, 3}, {"enter", 13, 0}, {"ALT + ESC", 27, 4},
        {"SPACE+CTRL", 32, 2},    {"112", 112, 0},
    };
    for (const Case& c : cases) {
        // B would otherwise still have the key of the previous case, and the checks below rely on
        // entry 0 being the new one.
        UI().hotKeys.clear();
        EXPECT_EQ(Run("SETHOTKEY " + c.keys), Lines{}) << c.keys;
        ASSERT_EQ(UI().hotKeys.size(), 1u) << c.keys;
        EXPECT_EQ(UI().hotKeys[0].control, FindControl("B"));
        EXPECT_EQ(UI().hotKeys[0].key, c.key) << c.keys;
        EXPECT_EQ(UI().hotKeys[0].shift, c.shift) << c.keys;
    }
    Run("SETHOTKEY");  // no keys: removes the first hot key
    EXPECT_TRUE(UI().hotKeys.empty());
}

TEST_F(UICommandsTest, SetFocusFocusesTheNamedOrSelectedControl) {
    Run({"USEPARENT Root", "CREATE UIEditBox First", "CREATE UIEditBox Second"});
    // The first edit box has the focus after its creation and the second does not take it,
    // although the second is now the selected object. That difference lets the next line show that
    // a plain SETFOCUS follows the selection.
    EXPECT_EQ(UI().focusedControl, FindControl("First"));
    EXPECT_EQ(Run("setfocus"), Lines{});  // the selected one
    EXPECT_EQ(UI().focusedControl, FindControl("Second"));
    // The name before the dot decides here, in any letter case, over the selected Second.
    EXPECT_EQ(Run("first.SetFocus"), Lines{});
    EXPECT_EQ(UI().focusedControl, FindControl("First"));
}

TEST_F(UICommandsTest, UseSelectsAndDeselects) {
    Run({"USEPARENT Root", "CREATE UIButton Root\\Ok"});
    Run("USE root\\ok");
    EXPECT_EQ(UICommands().currentObject, FindControl("Root\\Ok"));
    EXPECT_EQ(UICommands().currentName, "ROOT\\OK");
    EXPECT_EQ(Run("USE NONE"), Lines{});
    EXPECT_EQ(UICommands().currentObject, nullptr);
    EXPECT_EQ(UICommands().currentName, "");
    // Selects a control again, so that the failed lookup on the next line has a selection to
    // clear.
    Run("USE Root\\Ok");
    EXPECT_EQ(Run("USE Nobody"), Lines{});  // succeeds, selecting nothing
    EXPECT_EQ(UICommands().currentObject, nullptr);
    Run("USEPARENT Root\\Ok");
    Run("USEPARENT root\\OK");  // the same parent stays
    EXPECT_EQ(UICommands().currentParent, FindControl("Root\\Ok"));
}

TEST_F(UICommandsTest, AFreedControlIsNoLongerSelected) {
    auto* panel = NewControl<TUIControl>(0, 0, 100, 100, root);
    panel->name = "Panel";
    Run({"USEPARENT Panel", "CREATE UIButton Panel\\Ok"});
    // The panel is the current parent and its button the current object, so freeing the panel ends
    // both. The pointers must be cleared, or the two commands below would write to a freed control
    // instead of failing as they do with nothing selected.
    FreeControl(panel);
    EXPECT_EQ(UICommands().currentObject, nullptr);
    EXPECT_EQ(UICommands().currentParent, nullptr);
    EXPECT_EQ(Run("X=1"), Failed("X=1", "Wrong attribute name - X"));
    EXPECT_EQ(Run("CREATE UIButton Again"),
              Failed("CREATE UIButton Again",
                     "No object selected, use \"UseParent\" to select parent object first!"));
}

// A script object that records what it is asked.
class TRecordingObject : public TPublishedClass {
public:
    std::string Get(const std::string&, const std::string& property) override {
        return "got " + property;
    }
    std::string Set(const std::string&, const std::string& property,
                    const std::string& value) override {
        // Keeps the writes in order, so a test can tell which assignments reached this object and
        // which went to a control.
        sets.push_back(property + "=" + value);
        return "";
    }
    std::vector<std::string> sets;
};

TEST_F(UICommandsTest, ScriptVariablesAndObjectsKeepWorkingBesideControls) {
    int32_t debugInfo = 0;
    // The registry is given the address of a local variable, so the name has to be unregistered
    // before this test returns.
    RegisterVariable("ShowDebugInfo", &debugInfo);
    auto object = std::make_shared<TRecordingObject>();
    RegisterObjectClass("Obj", object);
    Run({"USEPARENT Root", "CREATE UIButton B"});
    EXPECT_EQ(Run("ShowDebugInfo=3"), Lines{});
    EXPECT_EQ(debugInfo, 3);
    EXPECT_EQ(Run("ShowDebugInfo?"), Lines{"3"});
    EXPECT_EQ(Run("Obj.WIDTH=5"), Lines{});
    EXPECT_EQ(Run("Obj.WIDTH?"), Lines{"got WIDTH"});
    // B was the selected control while Obj.WIDTH=5 ran. Its width is still 100, so the object
    // named before the dot got the value, although controls have a WIDTH too.
    EXPECT_EQ(FindControl("B")->width, 100);
    // Choosing a control after the script object: plain names go to the control only.
    Run({"USE Obj", "CREATE UIButton B", "X=9"});
    EXPECT_EQ(FindControl("B")->x, 9);
    EXPECT_EQ(object->sets, std::vector<std::string>{"WIDTH=5"});
    Run({"USE Obj", "HEIGHT=4"});
    EXPECT_EQ(object->sets, (std::vector<std::string>{"WIDTH=5", "HEIGHT=4"}));
    UnregisterVariable("ShowDebugInfo");
    UnregisterVariable("Obj");
}

}  // namespace
}  // namespace orv
