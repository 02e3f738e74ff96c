/*
 * Feeds commands, lines and script files to the command processor and checks which events are
 * raised, what reaches the console and whether a command was claimed. A line is split into
 * commands, and each command goes to the handlers whose key matches, newest first; a script file
 * is run line by line through the same path. Events are collected in raised, which tests clear
 * between cases, while NewLines and NewTexts return the console output since they were last asked.
 * Failures a handler reports become console lines, but an exception ends the script or the typed
 * line.
 */
#include "engine/script/command_processor.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/events/event_manager.h"
#include "engine/script/dictionary.h"
#include "engine/script/script_module.h"
#include "script_fixture.h"

namespace orv {
namespace {

// Name and tag of one event. The defaulted comparison lets whole vectors be compared, so a wrong
// order or an extra event fails a test as well.
struct TRaised {
    std::string name;
    TEventTag tag;
    bool operator==(const TRaised&) const = default;
};

class CommandProcessorTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Every event the tests raise lives below "T" or "B".
        for (const char* top : {"T", "B"}) {
            // A handler bound to a top name also gets the events below it, such as T\Src\Below.
            // EventImmediate runs it inside the raising call, so raised is complete when the
            // command returns.
            AddEventHandler(
                top,
                [this](const std::string& name, TEventTag tag) {
                    // The name is kept as the raiser spelled it; that is how the upper-case
                    // targets of links become visible.
                    raised.push_back({name, tag});
                },
                EventImmediate);
        }
    }
    std::vector<TRaised> raised;
};

TEST_F(CommandProcessorTest, LineSyntax) {
    struct Case {
        std::string line;
        std::vector<TRaised> raised;
    };
    // The command word matches in any case, repeated spaces are skipped and a tag left out is 0.
    // Quotes are removed from a name and protect spaces and ";" inside it. A "#" makes a comment
    // even after leading spaces, and empty commands are ignored.
    const Case cases[] = {
        {"SIGNAL T\\A; SIGNAL T\\B 5", {{"T\\A", 0}, {"T\\B", 5}}},
        {"  signal   T\\Low   -3  ", {{"T\\Low", -3}}},
        {"SIGNAL \"T\\With Space\" 2", {{"T\\With Space", 2}}},
        {"SIGNAL \"T\\a;b\" 1; SIGNAL T\\c", {{"T\\a;b", 1}, {"T\\c", 0}}},  // ";" in quotes stays
        {"#SIGNAL T\\A", {}},
        {"   # SIGNAL T\\A", {}},
        {"", {}},
        {" ; ;; ", {}},
    };
    for (const Case& c : cases) {
        raised.clear();
        ExecuteLine(c.line);
        EXPECT_EQ(raised, c.raised) << c.line;
        EXPECT_TRUE(NewLines().empty()) << c.line;  // all of them succeed quietly
    }
}

TEST_F(CommandProcessorTest, MessagesOfFailingAndUnknownCommands) {
    struct Case {
        std::string command;
        std::vector<std::string> console;
        std::vector<TRaised> raised;
    };
    // A command nobody claims gives one line, "Unknown command", when no handler left an error
    // text, and two lines when one did: the failed command, then the reason. USE looks names up in
    // upper case, hence NOTHING in its message.
    const Case cases[] = {
        {"FOO bar", {"Unknown command - FOO bar"}, {}},
        {"SIGNAL", {"Unknown command - SIGNAL"}, {}},  // the key is "SIGNAL "
        // Raised, but three arguments are more than SIGNAL claims.
        {"SIGNAL T\\A 1 2", {"Unknown command - SIGNAL T\\A 1 2"}, {{"T\\A", 1}}},
        {"SIGNAL T\\A x1",
         {"This command failed: SIGNAL T\\A x1", "Syntax error. 'x1' is not a valid integer value"},
         {}},
        {"LINK T\\A",
         {"This command failed: LINK T\\A", "Syntax error. Source and target events expected"},
         {}},
        {"LINK T\\A T\\B nine",
         {"This command failed: LINK T\\A T\\B nine",
          "Syntax error. 'nine' is not a valid integer value"},
         {}},
        {"LINK T\\A T\\B 1 2", {"Unknown command - LINK T\\A T\\B 1 2"}, {}},
        {"UNLINK T\\A T\\B T\\C", {"Unknown command - UNLINK T\\A T\\B T\\C"}, {}},
        {"USE Nothing", {"This command failed: USE Nothing", "No such object: NOTHING"}, {}},
        {"USE none", {}, {}},
        {"Missing?", {"This command failed: Missing?", "Unknown identifier"}, {}},
        {"?", {"This command failed: ?", "Syntax error"}, {}},
        {"A=B=C", {"This command failed: A=B=C", "Syntax error: must be name=value"}, {}},
        {".X=1", {"This command failed: .X=1", "Syntax error: No object for property X"}, {}},
        {".X?", {"This command failed: .X?", "No object for property X"}, {}},
        {"RUN nowhere.txt",
         {"This command failed: RUN nowhere.txt",
          "Error. error executing file script nowhere.txt - Cannot open file nowhere.txt"},
         {}},
    };
    for (const Case& c : cases) {
        raised.clear();
        ExecuteLine(c.command);
        const std::vector<TConsoleLine> lines = NewLines();
        std::vector<std::string> texts;
        for (const TConsoleLine& l : lines) {
            texts.push_back(l.text);
            EXPECT_EQ(l.color, ConsoleFailure) << c.command;
        }
        EXPECT_EQ(texts, c.console) << c.command;
        // A bad tag such as x1 is found before the event is raised, so nothing is recorded,
        // whereas the surplus argument in "T\A 1 2" does not hold the event back.
        EXPECT_EQ(raised, c.raised) << c.command;
    }
}

TEST_F(CommandProcessorTest, LinkAndUnlinkCommands) {
    // A link with a number sends that number, and one without passes on the tag of the source
    // event. Signalling 1 below T\Src thus gives B\FIVE 5 but B\SAME 1. Names match in any case
    // and targets are raised in upper case.
    ExecuteLine("LINK T\\Src B\\Five 5; LINK t\\src B\\Same");
    ExecuteLine("SIGNAL T\\Src\\Below 1");
    // The links of T\SRC fire before the handler bound to T; the newest link first.
    EXPECT_EQ(raised, (std::vector<TRaised>{{"B\\SAME", 1}, {"B\\FIVE", 5}, {"T\\Src\\Below", 1}}));

    raised.clear();
    // Only the link to B\Five is removed; the one to B\Same still fires and passes on the 2.
    ExecuteLine("UNLINK T\\SRC b\\five; SIGNAL T\\Src 2");
    EXPECT_EQ(raised, (std::vector<TRaised>{{"B\\SAME", 2}, {"T\\Src", 2}}));
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(CommandProcessorTest, RegisteredCommandsMatchByModeNewestFirst) {
    std::vector<std::string> calls;
    auto handler = [&](const std::string& label, bool result) {
        // Label and result are copied because the handler outlives this call; calls is shared by
        // reference and lives until the test ends.
        return [&calls, label, result](const std::string& command) {
            calls.push_back(label + ":" + command);
            return result;
        };
    };
    RegisterCommand("ping", MatchStart, handler("start", false));
    RegisterCommand("!", MatchEnd, handler("end", true));
    RegisterCommand("~", MatchAnywhere, handler("any", false));

    struct Case {
        std::string command;
        std::vector<std::string> calls;
        bool handled;
    };
    // A claim does not stop the search: for "Ping me!" the newer "end" handler returns true and
    // "start" is still called. Handlers get the command trimmed but in its own case, and "xping"
    // does not match a key that must stand at the start.
    const Case cases[] = {
        {"  Ping me!  ", {"end:Ping me!", "start:Ping me!"}, true},
        {"PING~", {"any:PING~", "start:PING~"}, false},
        {"a ~ b!", {"any:a ~ b!", "end:a ~ b!"}, true},
        {"xping", {}, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        // True if at least one handler claimed the command, so "PING~" stays false although two
        // handlers ran.
        EXPECT_EQ(ExecuteCommand(c.command), c.handled) << c.command;
        EXPECT_EQ(calls, c.calls) << c.command;
    }
}

TEST_F(CommandProcessorTest, ErrorTextShowsOnlyWhenNoHandlerClaimsTheCommand) {
    bool claim = false;
    RegisterCommand("DO ", MatchStart, [](const std::string&) {
        SetCommandError("first says no");
        return false;
    });
    RegisterCommand("DO ", MatchStart, [&](const std::string&) {
        EXPECT_EQ(CommandError(), "");  // every command starts without one
        return claim;
    });
    // The newer handler runs first and sees no error; the older one then sets its text, and as
    // both return false, the failure is shown.
    ExecuteCommand("DO it");
    EXPECT_EQ(NewTexts(),
              (std::vector<std::string>{"This command failed: DO it", "first says no"}));
    // The older handler still runs and sets its error, but the newer one's claim keeps it off the
    // console.
    claim = true;
    ExecuteCommand("DO it");
    EXPECT_TRUE(NewLines().empty());

    // A command run from inside a handler has its own error text.
    RegisterCommand("OUTER", MatchStart, [](const std::string&) {
        SetCommandError("outer");
        ExecuteCommand("SIGNAL T\\Inner x");
        // The inner command fails with a syntax error of its own. If that text replaced "outer",
        // this would return false and the check below would fail.
        return CommandError() == "outer";
    });
    EXPECT_TRUE(ExecuteCommand("OUTER"));
}

TEST_F(CommandProcessorTest, ScriptFilesResolveBackslashPathsInAnyCase) {
    // Written with one spelling and opened with another, so the lookup must ignore case even where
    // the file system does not.
    WriteFile("Scripts/Sub/InitStyles.txt",
              "# a comment\r\nSIGNAL T\\One 1\r\n\r\nSIGNAL T\\Two 2; SIGNAL T\\Three 3\n");
    RunScriptFile("scripts\\SUB\\initstyles.TXT", true);
    EXPECT_EQ(raised, (std::vector<TRaised>{{"T\\One", 1}, {"T\\Two", 2}, {"T\\Three", 3}}));
    // With echo every line is written first.
    const std::vector<TConsoleLine> lines = NewLines();
    // The empty third line is echoed too, and the mixed line ends leave no stray characters in the
    // echoed text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "# a comment");
    EXPECT_EQ(lines[3].text, "SIGNAL T\\Two 2; SIGNAL T\\Three 3");
    for (const TConsoleLine& l : lines)
        EXPECT_EQ(l.color, ConsoleEcho);

    raised.clear();
    RunScriptFile("Scripts/Sub/InitStyles.txt");  // "/" works too, and no echo
    EXPECT_EQ(raised.size(), 3u);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(CommandProcessorTest, ScriptFileErrorsNameTheFileAndStopIt) {
    RegisterCommand("BOOM", MatchStart,
                    [](const std::string&) -> bool { throw EError("it broke"); });
    // The unknown command is reported and the script goes on; the exception from BOOM ends it, so
    // T\After is not raised.
    WriteFile("Scripts/Bad.txt", "SIGNAL T\\Before\nNOSUCH\nBOOM\nSIGNAL T\\After\n");
    try {
        RunScriptFile("Scripts/Bad.txt");
        FAIL() << "no error";
    } catch (const EError& e) {
        // The path was given with "/" but is reported with backslashes.
        EXPECT_EQ(e.Text(), "error executing file script Scripts\\Bad.txt - it broke");
    }
    EXPECT_EQ(raised, (std::vector<TRaised>{{"T\\Before", 0}}));
    // The exception's text goes to the caller of RunScriptFile and not to the console.
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{"Unknown command - NOSUCH"}));

    try {
        RunScriptFile("Scripts\\Missing.txt");
        FAIL() << "no error";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(),
                  "error executing file script Scripts\\Missing.txt - Cannot open file "
                  "Scripts\\Missing.txt");
    }
}

TEST_F(CommandProcessorTest, RunRemovesTheCommandsItsScriptRegistered) {
    RegisterCommand("DEFINE ", MatchStart, [](const std::string& command) {
        // Skips the seven characters of "DEFINE ", leaving the word to register.
        const std::string word = command.substr(7);
        RegisterCommand(word, MatchStart, [word](const std::string&) {
            Signal("T\\" + word);
            return true;
        });
        return true;
    });
    WriteFile("Scripts/Define.txt", "DEFINE HELLO\nHELLO\n");
    // HELLO works inside define.txt, where it was registered, and is removed when RUN finishes, so
    // the same word here is unknown. DEFINE was registered outside any script and stays.
    WriteFile("Scripts/Main.txt", "RUN Scripts\\define.txt\nHELLO\nSIGNAL T\\Done\n");
    RunScriptFile("Scripts\\Main.txt");
    EXPECT_EQ(raised, (std::vector<TRaised>{{"T\\HELLO", 0}, {"T\\Done", 0}}));
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{"Unknown command - HELLO"}));
}

TEST_F(CommandProcessorTest, ScriptThatRunsItselfStopsAtTheNestingLimit) {
    WriteFile("Scripts/Self.txt", "SIGNAL T\\Deep\nRUN \"Scripts\\Self.txt\"\n");
    ExecuteLine("RUN Scripts\\Self.txt");
    // The script signals before it runs itself, so there is one event per level that was allowed
    // to start; the next RUN is refused.
    EXPECT_EQ(raised.size(), static_cast<size_t>(MaxScriptNesting));
    const std::vector<std::string> texts = NewTexts();
    // Only the innermost RUN reports a failure. The ones around it print nothing, so the error
    // does not repeat for each level.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1],
              "Error. error executing file script Scripts\\Self.txt - scripts nested more "
              "than 16 deep");
}

TEST_F(CommandProcessorTest, ConsoleInputIsEchoedRunAndErrorsShown) {
    RegisterCommand("BOOM", MatchStart,
                    [](const std::string&) -> bool { throw EError("it broke"); });
    // The typed line is echoed once as a whole before its commands run. An exception is caught
    // here and shown as bare text, without the "This command failed" line.
    ExecuteConsoleInput("SIGNAL T\\Typed 4; BOOM");
    EXPECT_EQ(raised, (std::vector<TRaised>{{"T\\Typed", 4}}));
    const std::vector<TConsoleLine> lines = NewLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "SIGNAL T\\Typed 4; BOOM");
    EXPECT_EQ(lines[0].color, ConsoleTyped);
    EXPECT_EQ(lines[1].text, "it broke");
    EXPECT_EQ(lines[1].color, ConsoleForced);
}

TEST_F(CommandProcessorTest, UnregisteredAndResetCommands) {
    int calls = 0;
    // The expression counts the call and is true from the first one on, so the handler claims its
    // command.
    TCommandId id =
        RegisterCommand("X", MatchStart, [&](const std::string&) { return ++calls > 0; });
    EXPECT_TRUE(ExecuteCommand("X"));
    UnregisterCommand(id);
    EXPECT_FALSE(ExecuteCommand("X"));
    RegisterCommand("Y", MatchStart, [&](const std::string&) { return ++calls > 0; });
    ResetCommandProcessor();
    EXPECT_FALSE(ExecuteCommand("Y"));
    EXPECT_TRUE(ExecuteCommand("SIGNAL T\\StillThere"));  // the built-ins come back
    // One call in all: X ran before it was unregistered, and neither the second X nor Y reached a
    // handler.
    EXPECT_EQ(calls, 1);
}

TEST_F(CommandProcessorTest, ModuleStartBindsTheConsoleHandlersAndLoadsTheDictionary) {
    // Must exist before InitScriptModule, which loads it.
    WriteFile("language.dic", "^Start^ ^Anfang^\n");
    InitScriptModule();
    EXPECT_EQ(TranslateText("^Start^"), "Anfang");
    // Raised after the module start, which binds the handler that writes such events to the
    // console.
    Signal("Debug\\Started", 1);
    const std::vector<std::string> texts = NewTexts();
    ASSERT_EQ(texts.size(), 1u);
    // Searched for and not compared whole, so other text may stand around it in the line.
    EXPECT_NE(texts[0].find("Evt: Debug\\Started - 1"), std::string::npos);
    EXPECT_TRUE(ExecuteCommand("USE NONE"));
    // The dictionary is shared by the whole program; clearing it keeps this translation out of
    // later tests.
    SetDictionary(nullptr);
}

}  // namespace
}  // namespace orv
