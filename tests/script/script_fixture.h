// Fixture for the script tests: a fresh command processor, event manager and
// console per test, a log and a scratch folder of the test's own (ctest runs
// tests in parallel), and helpers to read what reached the console and the log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/events/event_manager.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"

namespace orv {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("ORV_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        StartLog((dir / "Game.log").string());
        SetLogMode(2, "*");
        ResetEventManager();
        ResetCommandProcessor();
        ConfigureConsole(TConsoleOptions{});
        ClearConsole();
        mark = ConsoleLineCount();
    }
    void TearDown() override {
        ResetEventManager();
        ResetCommandProcessor();
        StopLog();
        std::filesystem::current_path(oldCwd);
    }

    // Console lines written since the last call (or the start of the test).
    std::vector<TConsoleLine> NewLines() {
        std::vector<TConsoleLine> lines;
        const int64_t total = ConsoleLineCount();
        for (int64_t n = mark + 1; n <= total; ++n) {
            if (auto line = ConsoleLine(n)) lines.push_back(*line);
        }
        mark = total;
        return lines;
    }
    std::vector<std::string> NewTexts() {
        std::vector<std::string> texts;
        for (const TConsoleLine& l : NewLines())
            texts.push_back(l.text);
        return texts;
    }

    std::string LogText() {
        FlushLog();
        std::ifstream in(dir / "Game.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void WriteFile(const std::string& relative, const std::string& content) {
        std::filesystem::path p = dir / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    std::filesystem::path dir;
    std::filesystem::path oldCwd;
    int64_t mark = 0;
};

}  // namespace orv
