/*
 * Checks the control file text format: parsing single values, reading a whole text into a tree,
 * and writing a tree back. Tests on whole texts mostly go through Read, which fills a new tree by
 * ReadCtlText, and compare the flat form made by Describe with the expected lines. The round trip
 * tests feed what WriteCtlText returns to Read again and expect the same flat form. Nodes keep the
 * text they were read from, so a test that wants the writer's own layout calls Fresh first. A test
 * that needs a tree builds its own, so none depends on an earlier one.
 */
#include "engine/core/ctl_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;

// The name t.ctl given here is what the expected keys start with, in upper case and followed by a
// colon, as in T.CTL:\OPTIONS. Changing it means changing those keys too.
std::unique_ptr<TCtlTree> NewFile() {
    return std::make_unique<TCtlTree>(true, true, new TCtlFile("t.ctl", "/t.ctl", CtlText, 0));
}

// Throws instead of returning a handle, so a text that reaches the include callback by surprise
// does not pass quietly. The written return type is needed: a body that only throws would deduce
// void, which cannot serve as a callback returning int.
TCtlReadContext NoIncludes() {
    return {"/t.ctl", [](const std::string& name) -> int { throw EError("no include " + name); }};
}

// name=type:value lines of a tree, sections as [name] ... [/name], for comparisons.
void Describe(const TCtlTree& node, std::string& out) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TCtlNode* d = node.Child(i)->Data();
        // A node that is none of the three kinds tested here adds no line, so a comparison of
        // described trees does not notice it.
        if (auto* c = dynamic_cast<const TCommentLine*>(d)) {
            out += "comment:" + c->text + "\n";
        } else if (auto* s = dynamic_cast<const TSection*>(d)) {
            out += "[" + s->name + "] " + s->key + "\n";
            // The children come between the opening and the closing line, so the nesting can be
            // told without any indent.
            Describe(*node.Child(i), out);
            out += "[/" + s->name + "]\n";
        } else if (auto* v = dynamic_cast<const TNamedValue*>(d)) {
            TCtlValue x = ValueOf(*v);
            // The type goes in front as its number, so the integer 80 (2:80) and the string 80
            // (4:<80>) do not compare equal.
            out += v->name + "=" + std::to_string(x.type) + ":";
            switch (x.type) {
                case CtlBool:
                    out += x.boolean ? "true" : "false";
                    break;
                case CtlInt:
                    out += std::to_string(x.integer);
                    break;
                case CtlReal: {
                    // The longest finite double in this form, such as -0x1.fffffffffffffp+1023,
                    // takes 24 characters, so 40 leave room to spare.
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%a", x.real);  // exact
                    out += buf;
                    break;
                }
                case CtlString:
                    // The angle brackets make empty text and blanks at either end visible in a
                    // failed comparison.
                    out += "<" + x.text + ">";
                    break;
                case CtlList:
                    // An empty list adds nothing after the colon, while a list holding one empty
                    // item adds <>, so the two stay distinct.
                    for (auto& item : x.items)
                        out += "<" + item + ">";
                    break;
                default:
                    break;
            }
            out += "\n";
        }
    }
}

std::string Describe(const TCtlTree& t) {
    std::string out;
    Describe(t, out);
    return out;
}

// For texts without includes. What ReadCtlText throws passes through to the test.
std::unique_ptr<TCtlTree> Read(const std::string& text) {
    auto t = NewFile();
    ReadCtlText(text, *t, NoIncludes());
    return t;
}

TEST(CtlValueText, TypesFollowTheValueText) {
    struct Case {
        std::string text;
        TCtlType type;
        std::string value;  // as the writer writes it back
    };
    // The cases sit at the borders between types. 2147483647 is the largest 32-bit integer, so one
    // more becomes a real; a point needs digits on both sides, so 1. and .5 stay strings; and
    // 1e999, too large for a double, stays a string as well. Quotes make a string of anything,
    // even 80.
    const Case cases[] = {
        {"80", CtlInt, "80"},
        {"080", CtlInt, "80"},
        {"+7", CtlInt, "7"},
        {"-2147483648", CtlInt, "-2147483648"},
        {"2147483647", CtlInt, "2147483647"},
        {"2147483648", CtlReal, "2147483648.0"},
        {"00000000001", CtlReal, "1.000000"},  // eleven digits are no integer
        {"ON", CtlBool, "ON"},
        {"on", CtlBool, "ON"},
        {"Off", CtlBool, "OFF"},
        {"yes", CtlString, "\"yes\""},
        {"ONE", CtlString, "\"ONE\""},  // a word containing ON is no boolean
        {"MOON", CtlString, "\"MOON\""},
        {"1.5", CtlReal, "1.500000"},
        {"-0.25e2", CtlReal, "-25.000000"},
        {"1E5", CtlReal, "100000.000000"},
        {"1.", CtlString, "\"1.\""},
        {".5", CtlString, "\".5\""},
        {"0x1F", CtlString, "\"0x1F\""},
        {"1e999", CtlString, "\"1e999\""},
        {"\"a b\"", CtlString, "\"a b\""},
        {"\"80\"", CtlString, "\"80\""},
        {"\"say \"\"hi\"\"\"", CtlString, "\"say \"\"hi\"\"\""},
        {"", CtlString, "\"\""},
        {"()", CtlList, "()"},
        {"(a, b)", CtlList, "(a,      b)"},
    };
    for (const Case& c : cases) {
        TCtlValue v = ParseValueText(c.text);
        EXPECT_EQ(v.type, c.type) << c.text;
        EXPECT_EQ(ValueText(v), c.value) << c.text;
    }
    // These look at the parsed fields themselves: the outer quotes are gone, a doubled quote has
    // become one, and the leading zero of 080 does not make it octal.
    EXPECT_EQ(ParseValueText("\"a b\"").text, "a b");
    EXPECT_EQ(ParseValueText("\"say \"\"hi\"\"\"").text, "say \"hi\"");
    EXPECT_EQ(ParseValueText("080").integer, 80);
}

TEST(CtlValueText, ListItemsAreSplitAtCommasTrimmedAndUnquoted) {
    struct Case {
        std::string text;
        Strings items;
    };
    // Quotes protect commas and outer blanks, and an empty place between two commas counts as an
    // item. In the unclosed case the b is dropped as if it were the parenthesis, and the blank
    // rest after the comma makes no item, which leaves a alone.
    const Case cases[] = {
        {"(a, b ,c)", {"a", "b", "c"}},
        {"(\"a,b\", c)", {"a,b", "c"}},
        {"(\"x \"\"q\"\"\",y)", {"x \"q\"", "y"}},
        {"(\" padded \")", {" padded "}},
        {"(\"\")", {""}},
        {"(a,,b)", {"a", "", "b"}},
        {"(one)", {"one"}},
        {"(a, b", {"a"}},  // no closing parenthesis: the last character is lost
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseValueText(c.text).items, c.items) << c.text;
}

TEST(CtlText, SectionsCommentsAndKeys) {
    // Directives are known by their beginning and in any case, so $sectionX opens a section and
    // $endofsection closes one, but $Other matches none and becomes an ordinary name. The blank
    // line is kept as an empty comment, which lets the writer put it back.
    auto t = Read(
        "# Orvandel settings\r\n"
        "$Section options\r\n"
        "  vidmode   0\r\n"
        "\r\n"
        "  $sectionX  Sound Stuff\r\n"
        "    ; nested\r\n"
        "    Volume\t80\r\n"
        "  $endofsection\r\n"
        "  $Other value\r\n"
        "  Empty\r\n"
        "$EndOfSection\r\n");
    EXPECT_EQ(Describe(*t),
              "comment:# Orvandel settings\n"
              "[options] T.CTL:\\OPTIONS\n"
              "vidmode=2:0\n"
              "comment:\n"
              "[Sound Stuff] T.CTL:\\OPTIONS\\SOUND STUFF\n"
              "comment:; nested\n"
              "Volume=2:80\n"
              "[/Sound Stuff]\n"
              "$Other=4:<value>\n"
              "Empty=4:<>\n"
              "[/options]\n");
    // The indexes count comments too: child 0 of the file is the first comment and child 1 is
    // options; in it come vidmode, the blank line and then Sound Stuff as child 2; in that the
    // nested comment is 0 and Volume is 1.
    auto* volume = NodeAs<TNamedValue>(t->Child(1)->Child(2)->Child(1));
    EXPECT_EQ(volume->key, "T.CTL:\\OPTIONS\\SOUND STUFF\\VOLUME");
}

TEST(CtlText, AByteOrderMarkIsNotPartOfTheFirstLine) {
    // With the three bytes left in place the first line would not begin with $Section, and the
    // section would be lost.
    auto t = Read("\xEF\xBB\xBF$Section options\n  vidmode 2\n$EndOfSection\n");
    EXPECT_EQ(Describe(*t), "[options] T.CTL:\\OPTIONS\nvidmode=2:2\n[/options]\n");
}

// A file is read the same whichever line ends it uses, and what is read writes
// back and reads again unchanged, an empty file included. Lines that were not
// changed are written as they were read, with LF line ends.
TEST(CtlText, LineEndsAndEmptyFilesRoundTrip) {
    struct Case {
        std::string text, described, written;
    };
    // CR LF counts as one line end, but two CRs in a row are two, so an empty line stands between
    // a and b. A last line without a line end gets one when it is written.
    const Case cases[] = {
        {"", "", ""},
        {"\n", "comment:\n", "\n"},
        {"a 1\r\nb 2\r\n", "a=2:1\nb=2:2\n", "a 1\nb 2\n"},
        {"a 1\rb 2", "a=2:1\nb=2:2\n", "a 1\nb 2\n"},
        {"a 1\r\rb 2\n", "a=2:1\ncomment:\nb=2:2\n", "a 1\n\nb 2\n"},
        // A lone CR in a comment ends the comment's line.
        {"#a\rb", "comment:#a\nb=4:<>\n", "#a\nb\n"},
        {"l (a,\r   b)\r", "l=5:<a><b>\n", "l (a,\n   b)\n"},
    };
    for (const Case& c : cases) {
        auto t = Read(c.text);
        EXPECT_EQ(Describe(*t), c.described) << c.text;
        const std::string written = WriteCtlText(*t);
        EXPECT_EQ(written, c.written) << c.text;
        // Compares the second reading with the same expected lines as the first, so an error that
        // reading and writing share cannot cancel out.
        EXPECT_EQ(Describe(*Read(written)), c.described) << c.text;
    }
}

// A list the file never closes runs on to the end of the file; kept as it was
// read, the section end written after it would join it when read back.
TEST(CtlText, AListNeverClosedIsWrittenClosed) {
    // The parenthesis is never closed, so the list takes in b 2 and $EndOfSection, and the section
    // ends with the text.
    auto t = Read("$Section s\n  l (a,\n  b 2\n$EndOfSection\n");
    const std::string described = Describe(*t);
    const std::string written = WriteCtlText(*t);
    EXPECT_EQ(Describe(*Read(written)), described) << written;
    // The closed form has to be stable: reading it and writing it once more changes nothing.
    EXPECT_EQ(WriteCtlText(*Read(written)), written);
}

// Files found by fuzzing that read but did not write back: control characters
// inside a name or at the start of a section or include name, and a first name
// that begins with the bytes of a byte order mark.
TEST(CtlText, WhatReadsWritesBackEqual) {
    struct Case {
        std::string text, described;
    };
    // The first literal is in two pieces because a hex escape takes in each hex digit that
    // follows, and \x18 would swallow the 9. The case that starts with a NUL gives its length,
    // since the NUL would otherwise end the string at once. In the last case one mark is skipped
    // and the second belongs to the name.
    const Case cases[] = {
        {"E\x18"
         "9",
         "E\x18"
         "9=4:<>\n"},
        {"$Section \x01s\n  x 1\n$EndOfSection\n", "[\x01s] T.CTL:\\\x01S\nx=2:1\n[/\x01s]\n"},
        {std::string("\0\xEF\xBB\xBF", 4), "\xEF\xBB\xBF=4:<>\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx 1", "\xEF\xBB\xBFx=2:1\n"},
    };
    for (const Case& c : cases) {
        auto t = Read(c.text);
        // Stops the test here if the first reading is already wrong, as the round trip would then
        // prove nothing.
        ASSERT_EQ(Describe(*t), c.described);
        const std::string written = WriteCtlText(*t);
        EXPECT_EQ(Describe(*Read(written)), c.described) << written;
    }
}

TEST(CtlText, AStrayEndOfSectionEndsTheFile) {
    // The surplus end is no error: reading just stops there, and b is not in the tree.
    auto t = Read("a 1\n$EndOfSection\nb 2\n");
    EXPECT_EQ(Describe(*t), "a=2:1\n");
}

TEST(CtlText, AnUnclosedSectionRunsToTheEnd) {
    auto t = Read("$Section s\na 1\n");
    // The closing line comes from Describe, which adds it for any section node; the text has none.
    EXPECT_EQ(Describe(*t), "[s] T.CTL:\\S\na=2:1\n[/s]\n");
}

TEST(CtlText, AnUnnamedSectionReportsItsLineFromTheTop) {
    auto t = NewFile();
    try {
        // Lines count from 1 at the top of the text, not from the start of the enclosing section:
        // the comment is 1, section a is 2, x is 3 and the unnamed section is 4.
        ReadCtlText("# one\n$Section a\n  x 1\n  $Section\n$EndOfSection\n", *t, NoIncludes());
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(), "CTL2: unnamed section in /t.ctl line: 4");
    }
}

TEST(CtlText, SectionsNestOnlySoDeep) {
    std::string deep;
    // Both ends of the range are included, so the text opens MaxCtlDepth + 1 sections, one more
    // than the limit.
    for (int i = 0; i <= MaxCtlDepth; ++i)
        deep += "$Section s\n";
    auto t = NewFile();
    EXPECT_THROW(ReadCtlText(deep, *t, NoIncludes()), EError);
}

// The values of a tree as if they had been made by the program, not read.
void Fresh(TCtlTree& node) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (auto* v = dynamic_cast<TNamedValue*>(node.Child(i)->Data())) {
            // While these hold text, the writer may repeat the line as it was read. Emptying them
            // makes it lay out the line from name and value.
            v->sourceLines = TMaskedString();
            v->sourceValue = TMaskedString();
        }
        if (auto* c = dynamic_cast<TCommentLine*>(node.Child(i)->Data())) c->source.clear();
        Fresh(*node.Child(i));
    }
}

TEST(CtlText, AListContinuesOverLinesAndIsWrittenBackOnOne) {
    auto t = Read("l (a,\n   b)\nafter 1\n");
    EXPECT_EQ(Describe(*t), "l=5:<a><b>\nafter=2:1\n");
    Fresh(*t);
    // The parenthesis stands at column 8, a at 9 and b at 17: items on a line start eight columns
    // apart, counted from just after the parenthesis.
    EXPECT_EQ(WriteCtlText(*t), "l       (a,      b)\nafter           1\n");
}

TEST(CtlText, LinesNobodyChangedAreWrittenAsTheyWereRead) {
    const std::string text =
        "# top\n"
        "$Section fonts\n"
        "  # the list of font files\n"
        "  fonts  (one.fnt, two.fnt,\n"
        "          three.fnt)\n"
        "   MainFont 1\n"
        "  Name \"Joe\"\n"
        "$EndOfSection\n";
    auto t = Read(text);
    EXPECT_EQ(WriteCtlText(*t), text);
    // A value given the same again is not a change; another value is written anew.
    auto* main = dynamic_cast<TIntValue*>(t->Child(1)->Child(2)->Data());
    ASSERT_NE(main, nullptr);
    main->SetValue(1);
    EXPECT_EQ(WriteCtlText(*t), text);
    main->SetValue(2);
    const std::string written = WriteCtlText(*t);
    // Only the changed line gets the writer's layout: two blanks of indent and eight letters end
    // at column 10, and the value starts at 16.
    EXPECT_NE(written.find("  MainFont      2\n"), std::string::npos) << written;
    EXPECT_NE(written.find("  fonts  (one.fnt, two.fnt,\n          three.fnt)\n"),
              std::string::npos)
        << written;
}

TEST(CtlText, IncludesAreLoadedThroughTheContext) {
    std::vector<std::string> asked;
    // Names reach the callback as spelled in the text, backslash included, and the number it
    // returns ends up in the node's handle. The callback holds a reference to asked, which
    // therefore has to outlive the context.
    TCtlReadContext context{"/t.ctl", [&](const std::string& name) {
                                asked.push_back(name);
                                return 42;
                            }};
    auto t = NewFile();
    ReadCtlText("$Include sounds.ctl\n$INCLUDEX more\\other.ctl\n", *t, context);
    EXPECT_EQ(asked, (Strings{"sounds.ctl", "more\\other.ctl"}));
    auto* inc = dynamic_cast<TInclude*>(t->Child(0)->Data());
    ASSERT_NE(inc, nullptr);
    EXPECT_EQ(inc->handle, 42);
    // The directive is written in its standard spelling, even where the text said $INCLUDEX.
    EXPECT_EQ(WriteCtlText(*t), "$Include sounds.ctl\n$Include more\\other.ctl\n");
}

TEST(CtlText, TheWriterAlignsValuesAndIndentsSections) {
    auto t = Read(
        "# top\n$Section options\nvidmode 0\nFullScreen off\nMusicVolume 80\nName \"Joe\"\n"
        "$Section deeper\nratio 1.25\n$EndOfSection\n$EndOfSection\n");
    Fresh(*t);
    // Values start at a multiple of eight columns with a gap of at least four. MusicVolume ends at
    // column 13, where 16 would leave a gap of three, so its value goes to 24; FullScreen ends at
    // 12 and its value fits at 16.
    EXPECT_EQ(WriteCtlText(*t),
              "# top\n"
              "$Section options\n"
              "  vidmode       0\n"
              "  FullScreen    OFF\n"
              "  MusicVolume           80\n"
              "  Name          \"Joe\"\n"
              "  $Section deeper\n"
              "    ratio       1.250000\n"
              "  $EndOfSection\n"
              "$EndOfSection\n");
}

TEST(CtlText, LongListsWrapPastSeventyFiveCharacters) {
    Strings items;
    for (int i = 0; i < 30; ++i)
        items.push_back("font" + std::to_string(i) + ".fnt");
    auto t = NewFile();
    TCtlValue v;
    v.type = CtlList;
    v.items = items;
    t->AddChild(MakeValueNode("fonts", "T.CTL:\\FONTS", v));
    std::string text = WriteCtlText(*t);
    size_t start = 0, lines = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // A line may run past 75 by about one item, because it is broken after passing that width
        // and not before.
        EXPECT_LE(line.size(), 75u + 16) << line;
        if (lines > 0) {
            EXPECT_EQ(line.rfind("         ", 0), 0u) << line;  // under the column after "("
        }
        // Moves just past the line end; the loop finishes because the last line has one too.
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 2u);
    EXPECT_EQ(Read(text)->Child(0)->Data()->Type(), CtlList);
    // The tree is a temporary that lives until the comparison is done. Equal items show that no
    // break fell inside an item or added one.
    EXPECT_EQ(ValueOf(*Read(text)->Child(0)->Data()).items, items);
}

// Whatever a program stores, the text form gives back exactly.
TEST(CtlText, EveryValueRoundTrips) {
    auto t = NewFile();
    auto add = [&](const std::string& name, TCtlValue v) {
        t->AddChild(MakeValueNode(name, "T.CTL:\\" + name, v));
    };
    // Sets no type, so it relies on a new TCtlValue being a string.
    auto str = [](std::string s) {
        TCtlValue v;
        v.text = std::move(s);
        return v;
    };
    auto real = [](double d) {
        TCtlValue v;
        v.type = CtlReal;
        v.real = d;
        return v;
    };
    auto list = [](Strings items) {
        TCtlValue v;
        v.type = CtlList;
        v.items = std::move(items);
        return v;
    };
    auto integer = [](int32_t i) {
        TCtlValue v;
        v.type = CtlInt;
        v.integer = i;
        return v;
    };
    int n = 0;
    auto name = [&] { return "v" + std::to_string(n++); };
    // Most of these would read back as something else if written bare: a boolean, a number, a
    // list, or text without its outer blanks.
    for (std::string s :
         {"",       "plain", "a b",   " lead",     "trail ",     "\"",           "\"quoted\"",
          "a\"\"b", "ON",    "off",   "80",        "1.5",        "(not a list)", "(",
          ")",      "#hash", ";semi", "tab\there", "$Section x", "x,y"}) {
        add(name(), str(s));
    }
    // Whole numbers such as 5.0 and 1e9 must not come back as integers, and -0.0 must keep its
    // sign.
    for (double d :
         {0.1, 1.0 / 3, 1e20, -0.0, 5.0, 1e-300, 123456789.123, -2.5e-7, 1e9, 2147483648.0,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        add(name(), real(d));
    }
    for (int32_t i : {0, -1, INT32_MAX, INT32_MIN})
        add(name(), integer(i));
    // No items and one empty item are different lists and must stay so in the text.
    add(name(), list({}));
    add(name(), list({""}));
    add(name(), list({"a,b", "c \"d\"", " e ", "", "\"f", "g)", "(h", "i;j", "#k", "x\ty"}));
    add(name(), list({"", ""}));
    TCtlValue flag;
    flag.type = CtlBool;
    flag.boolean = true;
    add(name(), flag);

    std::string text = WriteCtlText(*t);
    auto back = Read(text);
    EXPECT_EQ(Describe(*back), Describe(*t)) << text;
    EXPECT_EQ(WriteCtlText(*back), text);
}

TEST(CtlText, WhatTheTextFormCannotHoldIsRefusedNotMangled) {
    struct Case {
        const char* what;
        std::string name;
        TCtlValue value;
    };
    TCtlValue lineBreak;
    lineBreak.text = "two\nlines";
    TCtlValue infinite;
    infinite.type = CtlReal;
    infinite.real = std::numeric_limits<double>::infinity();
    TCtlValue listBreak;
    listBreak.type = CtlList;
    listBreak.items = {"a\rb"};
    TCtlValue fine;
    // Each case would change meaning if written: a line break ends the value early, a b reads as
    // name a with value b, #x as a comment and $Section as a directive. Infinity has no number
    // form.
    const Case cases[] = {
        {"line break", "s", lineBreak}, {"infinity", "r", infinite},
        {"list break", "l", listBreak}, {"blank in name", "a b", fine},
        {"comment name", "#x", fine},   {"directive name", "$Section", fine},
        {"empty name", "", fine},
    };
    for (const Case& c : cases) {
        auto t = NewFile();
        // Building the node has to succeed; the refusal is expected from the writer, so only that
        // call is checked for a throw.
        t->AddChild(MakeValueNode(c.name, "T.CTL:\\X", c.value));
        EXPECT_THROW(WriteCtlText(*t), EWarning) << c.what;
    }
}

TEST(CtlText, RealsUseSixDecimalsWhenTheyReadBackTheSame) {
    struct Case {
        double value;
        const char* text;
    };
    // Six decimals would turn 1.0 / 3 into 0.333333 and 1e-7 into zero, so such values get a form
    // that keeps them whole.
    for (const Case& c : {Case{1.5, "1.500000"}, Case{0.1, "0.100000"}, Case{-0.0, "-0.000000"},
                          Case{1.0 / 3, "0.3333333333333333"}, Case{1e20, "1e+20"},
                          Case{1e-7, "1e-07"}, Case{5e9, "5e+09"}, Case{4e9 + 1, "4000000001.0"}}) {
        EXPECT_EQ(RealText(c.value), c.text) << c.value;
        double back = ParseValueText(c.text).real;
        // Compares bytes because == takes -0.0 and 0.0 for equal.
        EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.text;
    }
}

}  // namespace
}  // namespace orv
