/*
 * Checks the conversions between script text and values: reading integers and switches, writing
 * numbers in three bases, and taking the base prefix off a name. Tables of inputs and expected
 * results drive the tests, with the failing input named in most messages.
 */
#include "engine/script/script_values.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

TEST(ScriptValuesTest, Integers) {
    struct Case {
        std::string text;
        int64_t value;
    };
    // Hex may fill all 32 bits and is then read as signed, so $FFFFFFFF gives -1. $1FFFFFFFF below
    // needs 33 bits and is refused.
    for (Case c :
         {Case{"5", 5}, Case{"  -12 ", -12}, Case{"+3", 3}, Case{"$FF", 255}, Case{"0x10", 16},
          Case{"$FFFFFFFF", -1}, Case{"2147483647", INT32_MAX}, Case{"-2147483648", INT32_MIN}}) {
        EXPECT_EQ(ScriptStrToInt(c.text), c.value) << c.text;
    }
    for (const char* bad :
         {"", " ", "abc", "12x", "$", "-", "2147483648", "$1FFFFFFFF", "99999999999999999999"}) {
        try {
            ScriptStrToInt(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    // The default range is that of int32_t; a caller can pass wider bounds.
    EXPECT_EQ(ScriptStrToInt("5000000000", INT64_MIN, INT64_MAX), 5000000000);
}

TEST(ScriptValuesTest, SwitchesAndNumberFormats) {
    for (const char* on : {"ON", "on", " On "})
        EXPECT_TRUE(ScriptStrToBool(on)) << on;
    // MONO and ONE contain "ON", which shows that the whole word is compared. Even "1" and "yes"
    // mean off.
    for (const char* off : {"OFF", "MONO", "ONE", "", "1", "yes"})
        EXPECT_FALSE(ScriptStrToBool(off)) << off;

    struct Case {
        int32_t value;
        TNumberBase base;
        std::string text;
    };
    for (const Case& c :
         {Case{1, BaseDecimal, "1"}, Case{-7, BaseDecimal, "-7"}, Case{1, BaseHex, "00000001"},
          Case{255, BaseHex, "000000FF"}, Case{-1, BaseHex, "FFFFFFFF"},
          Case{1, BaseBinary, "00000000 00000000 00000000 00000001"},
          Case{INT32_MIN, BaseBinary, "10000000 00000000 00000000 00000000"}}) {
        EXPECT_EQ(FormatScriptNumber(c.value, c.base), c.text);
    }
    struct Prefix {
        std::string name;
        std::string rest;
        TNumberBase base;
    };
    for (Prefix p : {Prefix{"$X", "X", BaseHex}, Prefix{"%X", "X", BaseBinary},
                     Prefix{"X", "X", BaseDecimal}}) {
        // TakeNumberBase strips the prefix from its argument, so it gets a copy.
        std::string name = p.name;
        EXPECT_EQ(TakeNumberBase(name), p.base);
        EXPECT_EQ(name, p.rest);
    }
}

}  // namespace
}  // namespace orv
