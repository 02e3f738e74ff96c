/*
 * Exercises the script console through its public functions: how text is split into numbered
 * lines, which lines the ring still holds, where the options send text, and what events and
 * several threads write. Console, log and event state belong to the whole process, so the
 * ScriptTest fixture resets them before a test starts. New lines are found relative to mark, the
 * line count at that moment, and NewLines moves mark forward, so a second read returns only what
 * was written in between.
 */
#include "engine/script/console.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/message_box.h"
#include "engine/events/event_manager.h"
#include "script_fixture.h"

namespace orv {
namespace {

using ConsoleTest = ScriptTest;

TEST_F(ConsoleTest, RingKeepsTheLast256Lines) {
    // The number goes into both text and colour, so a slot still holding part of an older line
    // would show up.
    for (int i = 1; i <= 300; ++i)
        ConsoleWrite("line " + std::to_string(i), false, i);
    EXPECT_EQ(ConsoleLineCount() - mark, 300);
    EXPECT_EQ(ConsoleLinesHeld(), ConsoleRingLines);
    const int64_t first = mark + 300 - ConsoleRingLines + 1;  // the oldest still held
    EXPECT_FALSE(ConsoleLine(first - 1));
    ASSERT_TRUE(ConsoleLine(first));
    EXPECT_EQ(ConsoleLine(first)->text, "line 45");
    EXPECT_EQ(ConsoleLine(first)->color, 45);
    EXPECT_EQ(ConsoleLine(mark + 300)->text, "line 300");
    EXPECT_FALSE(ConsoleLine(mark + 301));
    EXPECT_FALSE(ConsoleLine(0));
}

TEST_F(ConsoleTest, TextIsSplitIntoLinesAndOverlongLinesAreOnlyLogged) {
    ConsoleWrite("one\ntwo\r\nthree\n", false, ConsoleEcho);
    const std::vector<TConsoleLine> lines = NewLines();
    // The last newline ends the third line and does not start an empty fourth one.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].text, "two");  // the carriage return is dropped
    EXPECT_EQ(lines[2].text, "three");
    EXPECT_EQ(lines[2].color, ConsoleEcho);

    // Unlike a trailing newline, an empty text does count as one line.
    ConsoleWrite("");
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{""}));

    const std::string kept(ConsoleMaxLine, 'k'), dropped(300, 'd');
    ConsoleWrite(kept);
    ConsoleWrite(dropped);
    // Together with kept this brackets the limit: exactly ConsoleMaxLine characters stay in the
    // ring, one more does not.
    ConsoleWrite(std::string(ConsoleMaxLine + 1, 'e'));
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{kept}));
    EXPECT_NE(LogText().find(dropped), std::string::npos);
}

TEST_F(ConsoleTest, OptionsChooseWhereTextGoes) {
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IdOk;
    });
    SetLogMode(1, "");  // forced lines only

    ConfigureConsole(
        {.keepLines = false, .copyToLog = true, .copyToStdout = true, .errorBoxes = true});
    ::testing::internal::CaptureStdout();
    ConsoleWrite("plain message");
    ConsoleWrite("forced message", true, ConsoleForced);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain message\nforced message\n");
    EXPECT_TRUE(NewLines().empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{"forced message"}));
    std::string log = LogText();
    EXPECT_NE(log.find("forced message"), std::string::npos);
    EXPECT_EQ(log.find("plain message"), std::string::npos);  // an ordinary line, log mode 1

    // A whole new option set replaces the old one, so options not named here return to their
    // defaults. That is why the forced line below adds no second box.
    ConfigureConsole({.keepLines = true, .copyToLog = false});
    ConsoleWrite("not logged", true);
    EXPECT_EQ(LogText().find("not logged"), std::string::npos);
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{"not logged"}));
    EXPECT_EQ(boxes.size(), 1u);
    // The handler refers to the local boxes, and the fixture's TearDown does not remove it, so it
    // must go before the test returns.
    SetMessageBoxHandler({});
}

TEST_F(ConsoleTest, DebugAndErrorEventsAreWritten) {
    InstallConsoleHandlers();
    InstallConsoleHandlers();  // binding twice has no effect
    Signal("Debug\\Note", 5);
    Signal("Error\\Net\\Lost", 3);
    std::vector<TConsoleLine> lines = NewLines();
    // Two lines and not four show that the second install bound nothing more.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find(" Evt: Debug\\Note - 5"), std::string::npos);
    EXPECT_EQ(lines[0].color, ConsoleNormal);
    EXPECT_NE(lines[1].text.find(" Evt: Error\\Net\\Lost - 3"), std::string::npos);
    EXPECT_EQ(lines[1].color, ConsoleForced);
    SetLogMode(1, "");
    EXPECT_NE(LogText().find("Evt: Error\\Net\\Lost - 3"), std::string::npos);  // forced

    ConfigureConsole({.showDebugEvents = false, .showErrorEvents = false});
    Signal("Debug\\Note");
    Signal("Error\\X");
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(ConsoleTest, ThreadsWriteAtOnce) {
    // 4 * 50 = 200 lines fit in the ring of 256, so none is overwritten before NewLines reads
    // them.
    constexpr int Threads = 4, PerThread = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
                ConsoleWrite("writer " + std::to_string(t), false, t);
        });
    }
    for (auto& w : writers)
        w.join();
    const std::vector<TConsoleLine> lines = NewLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(Threads * PerThread));
    // The colour carries the writer's number, so a line made of two writers' data would not match.
    // The order between threads is left open.
    for (const TConsoleLine& l : lines)
        EXPECT_EQ(l.text, "writer " + std::to_string(l.color));
}

TEST(ConsoleColorTest, EachCodeHasItsColour) {
    struct Case {
        int code;
        uint32_t color;
    };
    // 12345 is a code without a colour of its own and must fall back to the one for ConsoleNormal.
    for (Case c : {Case{ConsoleForced, 0xFFFF6060}, Case{ConsoleEcho, 0xFFA0FFF0},
                   Case{ConsoleFailure, 0xFFFFD040}, Case{ConsoleTyped, 0xFF80FF80},
                   Case{ConsoleNormal, 0xFFB0B0B0}, Case{12345, 0xFFB0B0B0}}) {
        EXPECT_EQ(ConsoleColor(c.code), c.color) << c.code;
    }
}

}  // namespace
}  // namespace orv
