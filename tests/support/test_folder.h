// A scratch folder for the running test case, under $ORV_TEST_TMP, emptied
// when it is asked for. Test cases run in parallel, each in its own folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

inline std::string TestFolder() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* base = std::getenv("ORV_TEST_TMP");
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path dir = fs::path(base && *base ? base : "/tmp/orv-test") / name;
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        // Folders a test made read-only must be writable again to be emptied.
        for (auto& entry : fs::recursive_directory_iterator(dir, ec)) {
            // Never through a link: it may point into the source tree.
            if (!entry.is_symlink(ec)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::create_directories(dir);
    return dir.string();
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

}  // namespace orv::test
