/*
 * Checks that exceptions carry their plain text beside a form with caller addresses in front, and
 * that the levels share one base.
 */
#include "engine/core/exceptions.h"

#include <gtest/gtest.h>

#include <regex>

namespace orv {
namespace {

// Kept out of line so that the throw has a calling frame of its own to record.
[[gnu::noinline]] void Raise() {
    throw EError("Font not found: fonts\\main.fnt");
}

TEST(Exceptions, MessagesCarryUpToThreeCallerAddresses) {
    try {
        Raise();
        ADD_FAILURE();
    } catch (const TBaseException& e) {
        EXPECT_EQ(e.Text(), "Font not found: fonts\\main.fnt");
        // One to three addresses of eight hex digits, joined by arrows.
        EXPECT_TRUE(std::regex_match(
            e.what(),
            std::regex(R"(\[[0-9A-F]{8}(->[0-9A-F]{8}){0,2}\] Font not found: fonts\\main\.fnt)")))
            << e.what();
        EXPECT_NE(e.Address(), nullptr);
        EXPECT_EQ(ExceptionMessage(e), e.Text());
        EXPECT_EQ(ExceptionText(e), e.what());
    }
}

TEST(Exceptions, LevelsShareTheBase) {
    EXPECT_THROW(throw EWarning("w"), TBaseException);
    EXPECT_THROW(throw EFatalError("f"), TBaseException);
    EXPECT_THROW(throw ERangeError("r"), EError);
    std::runtime_error other("plain");
    EXPECT_EQ(ExceptionMessage(other), "plain");
}

}  // namespace
}  // namespace orv
