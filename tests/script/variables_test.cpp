/*
 * Runs script lines that set, query and unregister variables, and checks both the C++ values
 * behind them and the text that reaches the console. Names are registered with the address of a
 * fixture member or with a script object; ExecuteLine then finds them in any case. A successful
 * assignment writes nothing, a query writes its value, and a failure writes the command followed
 * by the reason. USE picks a current object, which later lines on the same or another call go on
 * using.
 */
#include "engine/script/variables.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "script_fixture.h"

namespace orv {
namespace {

// A script object that records what it is asked.
class TRecordingObject : public TPublishedClass {
public:
    std::string Get(const std::string& object, const std::string& property) override {
        calls.push_back("get " + object + "." + property);
        // NUM returns a number so that the $ and % prefixes have something to convert; other
        // properties return plain text.
        return property == "NUM" ? "255" : "text of " + property;
    }
    std::string Set(const std::string& object, const std::string& property,
                    const std::string& value) override {
        calls.push_back("set " + object + "." + property + "=" + value);
        // An empty result means success. Other text is the error shown to the user.
        return property == "BAD" ? "No property: BAD" : "";
    }
    std::vector<std::string> calls;
};

class VariablesTest : public ScriptTest {
protected:
    // The base SetUp resets the command processor, so it runs before the names are registered. Obj
    // is registered last, and the unregistering test relies on that order.
    void SetUp() override {
        ScriptTest::SetUp();
        RegisterVariable("ShowDebugInfo", &debugInfo);
        RegisterVariable("Count", &count);
        RegisterVariable("Flag", &flag);
        RegisterVariable("Title", &title);
        object = std::make_shared<TRecordingObject>();
        RegisterObjectClass("Obj", object);
    }

    // Runs a line and returns what it wrote to the console.
    std::vector<std::string> Run(const std::string& line) {
        // Throws away lines left by earlier commands, so that the result holds only what this line
        // wrote.
        NewLines();
        ExecuteLine(line);
        return NewTexts();
    }

    // Atomic here and plain in count, so both kinds of integer variable are covered.
    std::atomic<int32_t> debugInfo{0};
    int32_t count = 0;
    bool flag = false;
    std::string title;
    std::shared_ptr<TRecordingObject> object;
};

using Lines = std::vector<std::string>;

TEST_F(VariablesTest, IntegersAreSetAndShownInThreeBases) {
    EXPECT_EQ(Run("ShowDebugInfo=1"), Lines{});
    EXPECT_EQ(debugInfo.load(), 1);
    struct Case {
        std::string query;
        std::string shown;
    };
    for (const Case& c : {Case{"ShowDebugInfo?", "1"}, Case{"$showdebuginfo?", "00000001"},
                          Case{"%ShowDebugInfo ?", "00000000 00000000 00000000 00000001"}}) {
        EXPECT_EQ(Run(c.query), Lines{c.shown}) << c.query;
    }
    // A semicolon separates two commands. Only the query writes, and -1 appears as its 32-bit
    // pattern.
    EXPECT_EQ(Run("Count = -1; $Count?"), Lines{"FFFFFFFF"});
    EXPECT_EQ(Run("Count=12x"), (Lines{"This command failed: Count=12x",
                                       "Syntax error. '12x' is not a valid integer value"}));
    EXPECT_EQ(count, -1);
    // Run returns only texts, so the colour is read from the newest line, whose number equals the
    // line count.
    auto line = [&] {
        ExecuteLine("Count?");
        return ConsoleLine(ConsoleLineCount());
    }();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->color, ConsoleEcho);
}

TEST_F(VariablesTest, BooleansAreOnOnlyForTheWordOn) {
    struct Case {
        std::string value;
        bool result;
    };
    for (const Case& c : {Case{"on", true}, Case{" ON", true}, Case{"MONO", false},
                          Case{"ONE", false}, Case{"off", false}, Case{"\"On\"", true}}) {
        // Starts as the opposite of the expected value, so an assignment that did nothing would be
        // noticed.
        flag = !c.result;
        EXPECT_EQ(Run("Flag=" + c.value), Lines{}) << c.value;
        EXPECT_EQ(flag, c.result) << c.value;
        EXPECT_EQ(Run("Flag?"), Lines{c.result ? "ON" : "OFF"});
    }
}

TEST_F(VariablesTest, StringsKeepWhatIsBetweenQuotes) {
    // Between quotes, the equals sign and the semicolon are ordinary text and do not split the
    // line.
    EXPECT_EQ(Run("Title=\"Hello = World; again\""), Lines{});
    EXPECT_EQ(title, "Hello = World; again");
    EXPECT_EQ(Run("Title=plain"), Lines{});
    EXPECT_EQ(Run("title?"), Lines{"plain"});
    EXPECT_EQ(Run("Title=\"\""), Lines{});
    EXPECT_EQ(title, "");
    // An empty string has to be written as two quotes; nothing after the equals sign is a syntax
    // error.
    EXPECT_EQ(Run("Title="),
              (Lines{"This command failed: Title=", "Syntax error: must be name=value"}));
}

TEST_F(VariablesTest, ObjectPropertiesGoThroughTheClass) {
    EXPECT_EQ(Run("obj.Width=5"), Lines{});
    EXPECT_EQ(Run("Obj.Prop?"), Lines{"text of PROP"});
    // The object answers "255" three times and the prefix only changes how it is shown: FF in hex,
    // eight ones in binary.
    EXPECT_EQ(Run("$Obj.Num?; %obj.num?; Obj.Num?"),
              (Lines{"000000FF", "00000000 00000000 00000000 11111111", "255"}));
    EXPECT_EQ(Run("$Obj.Prop?"), Lines{"text of PROP"});  // not a number: shown as it is
    // A set operation's error is a failure, not a success.
    EXPECT_EQ(Run("Obj.Bad=1"), (Lines{"This command failed: Obj.Bad=1", "No property: BAD"}));
    // Object and property names reach the class in upper case, while the error text above keeps
    // the line as typed.
    EXPECT_EQ(object->calls, (Lines{"set OBJ.WIDTH=5", "get OBJ.PROP", "get OBJ.NUM", "get OBJ.NUM",
                                    "get OBJ.NUM", "get OBJ.PROP", "set OBJ.BAD=1"}));
    EXPECT_EQ(Run("ShowDebugInfo.X=1"), (Lines{"This command failed: ShowDebugInfo.X=1",
                                               "Syntax error: SHOWDEBUGINFO is not an object"}));
}

TEST_F(VariablesTest, TheCurrentObjectTakesEmptyObjectsAndPlainNames) {
    EXPECT_EQ(Run("USE obj"), Lines{});
    EXPECT_EQ(CurrentObject(), "OBJ");
    // Both .Width and the plain name Height go to the current object, as the recorded calls below
    // show.
    EXPECT_EQ(Run(".Width=3; Height=4; .Prop?"), Lines{"text of PROP"});
    // A registered variable is set, and not handed to the object as well.
    EXPECT_EQ(Run("ShowDebugInfo=2"), Lines{});
    EXPECT_EQ(debugInfo.load(), 2);
    EXPECT_EQ(Run("Bad=1"), (Lines{"This command failed: Bad=1", "No property: BAD"}));
    EXPECT_EQ(object->calls,
              (Lines{"set OBJ.WIDTH=3", "set OBJ.HEIGHT=4", "get OBJ.PROP", "set OBJ.BAD=1"}));

    // Choosing something that is no object (a UI control) leaves no object chosen.
    EXPECT_EQ(Run("USE MainMenu\\Menu"),
              (Lines{"This command failed: USE MainMenu\\Menu", "No such object: MAINMENU\\MENU"}));
    EXPECT_EQ(CurrentObject(), "");
    // Empties the record, so the check below covers only the next command.
    object->calls.clear();
    // Without a current object a plain unregistered name is an unknown command, whereas .X further
    // down is a syntax error because the dot asks for an object.
    EXPECT_EQ(Run("Width=1"), Lines{"Unknown command - Width=1"});
    EXPECT_TRUE(object->calls.empty());

    EXPECT_EQ(Run("USE Obj; USE NONE; .X=1"),
              (Lines{"This command failed: .X=1", "Syntax error: No object for property X"}));
}

TEST_F(VariablesTest, UnregisteringMovesTheLastEntryAndClearsTheCurrentObject) {
    EXPECT_EQ(VariableKind("count"), VarInteger);
    EXPECT_EQ(VariableKind("Flag"), VarBoolean);
    EXPECT_EQ(VariableKind("Title"), VarString);
    EXPECT_EQ(VariableKind("OBJ"), VarObject);
    EXPECT_EQ(FindObjectClass("obj"), object);
    EXPECT_EQ(FindObjectClass("Count"), nullptr);

    UnregisterVariable("Count");  // the last entry (Obj) moves into its place
    // Removing an unknown name is allowed and changes nothing.
    UnregisterVariable("NoSuchName");
    EXPECT_FALSE(VariableKind("Count"));
    EXPECT_EQ(Run("Count?"), (Lines{"This command failed: Count?", "Unknown identifier"}));
    // Uses the entries that remain, including the moved Obj, to show that their names still lead
    // to the right targets.
    EXPECT_EQ(Run("Title=x; Flag=on; Obj.A=1"), Lines{});
    EXPECT_EQ(title, "x");

    ExecuteLine("USE Obj");
    UnregisterVariable("obj");
    EXPECT_EQ(CurrentObject(), "");
    // Only the fixture's own pointer is left, so neither the registry nor the current-object
    // choice still owns the object.
    EXPECT_EQ(object.use_count(), 1);  // the registry let it go

    // Registering a name again replaces the entry.
    int32_t other = 0;
    RegisterVariable("ShowDebugInfo", &other);
    ExecuteLine("ShowDebugInfo=9");
    EXPECT_EQ(other, 9);
    // The old target stays at 0, so the assignment reached only the new one.
    EXPECT_EQ(debugInfo.load(), 0);
    EXPECT_THROW(RegisterObjectClass("Nothing", nullptr), EError);
}

}  // namespace
}  // namespace orv
