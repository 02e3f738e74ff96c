/*
 * Tests the binary form of control files: round trips, recognition and damaged input. Trees built
 * from text are written with WriteCtlBinary, read back with ReadCtlBinary and compared through the
 * text writer. For bad input, TBody builds a plain chunk stream and PackCtlBinary turns it into
 * file data under a key, so that the reader meets the fault in the chunks themselves. The
 * robustness fixture goes through LoadControlFile and a real file instead.
 */
#include "engine/core/ctl_binary.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

std::unique_ptr<TCtlTree> NewFile() {
    return std::make_unique<TCtlTree>(true, true, new TCtlFile("t.ctl", "/t.ctl", CtlBinary, 0));
}

// Error messages name this path. Includes are answered with the made-up handle 7 and recorded when
// a list is given; the list is held by pointer and must outlive the context.
TCtlReadContext Context(std::vector<std::string>* includes = nullptr) {
    return {"/data/t.ctl", [includes](const std::string& name) {
                if (includes) includes->push_back(name);
                return 7;
            }};
}

// The file as the text form writes it: a full comparison of two trees.
std::string AsText(const TCtlTree& t) {
    return WriteCtlText(t);
}

// Drops what the text reader keeps of the lines it read, so that the text
// writer writes every value in its own layout, as it does after the binary reader.
void ForgetSourceLines(TCtlTree& node) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (auto* v = dynamic_cast<TNamedValue*>(node.Child(i)->Data())) {
            v->sourceLines = TMaskedString();
            v->sourceValue = TMaskedString();
        }
        if (auto* c = dynamic_cast<TCommentLine*>(node.Child(i)->Data())) c->source.clear();
        ForgetSourceLines(*node.Child(i));
    }
}

// Gathers values that are easy to spoil: the doubled quotes make Name the text Joe "M" with a
// trailing space, one list item contains a comma, another is empty, and one list has no items.
std::unique_ptr<TCtlTree> Sample() {
    auto t = NewFile();
    ReadCtlText(
        "# comment\n$Section options\n  vidmode 2\n  FullScreen ON\n  Name \"Joe \"\"M\"\" \"\n"
        "  ratio 0.3333333333333333\n  fonts (a.fnt, \"b, c.fnt\", \"\")\n  empty ()\n"
        "$Section inner\n  x -5\n$EndOfSection\n$EndOfSection\n; end\n",
        *t, Context());
    ForgetSourceLines(*t);
    return t;
}

// Little-endian pieces of a plain chunk stream.
struct TBody {
    std::string bytes;
    TBody& U8(int v) {
        bytes += static_cast<char>(v);
        return *this;
    }
    TBody& U32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>(v >> (8 * k));
        return *this;
    }
    // A string is its length in two bytes, low byte first, then its characters without a
    // terminator: "i" becomes 01 00 69.
    TBody& Text(const std::string& s) {
        bytes += static_cast<char>(s.size() & 0xFF);
        bytes += static_cast<char>(s.size() >> 8);
        bytes += s;
        return *this;
    }
};

TEST(CtlBinary, ReadsBackWhatItWrites) {
    auto t = Sample();
    for (uint32_t key : {0u, CtlKeyNumber("campaign"), 0xFFFFFFFFu}) {
        std::string data = WriteCtlBinary(*t, key);
        EXPECT_TRUE(IsBinaryCtl(data));
        EXPECT_NE(data.find("vidmode"), 0u);
        EXPECT_EQ(data.find("FullScreen"), std::string::npos);  // enciphered
        auto back = NewFile();
        ReadCtlBinary(data, *back, key, Context());
        EXPECT_EQ(AsText(*back), AsText(*t));
        // A fresh salt every time.
        EXPECT_NE(WriteCtlBinary(*t, key), data);
    }
}

// A file without entries stays without entries through both forms.
TEST(CtlBinary, AnEmptyFileStaysEmptyInTheTextForm) {
    auto empty = NewFile();
    auto back = NewFile();
    ReadCtlBinary(WriteCtlBinary(*empty, 0), *back, 0, Context());
    EXPECT_EQ(back->ChildCount(), 0);
    const std::string text = AsText(*back);
    EXPECT_EQ(text, "");
    auto again = NewFile();
    ReadCtlText(text, *again, Context());
    EXPECT_EQ(again->ChildCount(), 0);
}

TEST(CtlBinary, IncludesAreLoadedByName) {
    auto t = NewFile();
    t->AddChild(std::make_unique<TInclude>("sounds.ctl", 3));
    std::vector<std::string> asked;
    auto back = NewFile();
    ReadCtlBinary(WriteCtlBinary(*t, 0), *back, 0, Context(&asked));
    EXPECT_EQ(asked, std::vector<std::string>{"sounds.ctl"});
    // The include was written with handle 3 and comes back with 7, because the reader takes the
    // handle from loading the name again.
    EXPECT_EQ(dynamic_cast<TInclude*>(back->Child(0)->Data())->handle, 7);
}

TEST(CtlBinary, TextAndShortDataAreNotBinary) {
    EXPECT_FALSE(IsBinaryCtl(""));
    EXPECT_FALSE(IsBinaryCtl("abc"));
    EXPECT_FALSE(IsBinaryCtl("$Section options\nvidmode 0\n"));
    std::string data = WriteCtlBinary(*Sample(), 0);
    EXPECT_FALSE(IsBinaryCtl(data.substr(0, 7)));
    EXPECT_TRUE(IsBinaryCtl(data.substr(0, 8)));
}

TEST(CtlBinary, ASaltPositionOutOfRangeIsAnInvalidHeader) {
    std::string data = WriteCtlBinary(*Sample(), 0);
    int invalid = 0;
    // Tries each value of the byte. Only 20 of them are positions in range, so the other 236 must
    // give this error; what happens with the 20 is not counted.
    for (int b = 0; b < 256; ++b) {
        std::string changed = data;
        changed[4] = static_cast<char>(b);  // the position's byte of the second word
        auto t = NewFile();
        try {
            ReadCtlBinary(changed, *t, 0, Context());
        } catch (const EError& e) {
            invalid += e.Text() == "Invalid file header";
        } catch (const TBaseException&) {
        }
    }
    EXPECT_EQ(invalid, 256 - 20);
}

TEST(CtlBinary, ABadChunkTypeIsANewVersion) {
    // Whatever follows the type byte: the payload of an unknown type is not read.
    const std::string bodies[] = {
        TBody().U32(1).U8(99).Text("x").bytes,
        TBody().U32(1).U8(0).U8(0).U8(0).bytes,
        TBody().U32(1).U8(15).U8(0xFF).U8(0xFF).bytes,
        TBody().U32(2).U8(11).Text("i").U32(5).U8(4).bytes,
    };
    // The type is checked for later chunks too: the last body has a whole integer chunk named i
    // before the bad type 4.
    for (const std::string& body : bodies) {
        auto t = NewFile();
        try {
            ReadCtlBinary(PackCtlBinary(body, 0), *t, 0, Context());
            ADD_FAILURE();
        } catch (const EWarning& e) {
            EXPECT_EQ(e.Text(), "Unknown chunk type - new version?");
        }
    }
}

TEST(CtlBinary, CountsAndLengthsAreCheckedBeforeUse) {
    struct Case {
        const char* what;
        std::string body;
    };
    // A body starts with a chunk count, then come a type byte, a name and the payload. The text
    // case announces 0xFFFF = 65535 bytes and supplies none; the huge list announces 0x7FFFFFFF
    // items, which must be refused before room is made for them.
    const Case cases[] = {
        {"huge chunk count", TBody().U32(0xFFFFFFFF).bytes},
        {"count past the data", TBody().U32(2).U8(10).Text("a").U8(1).bytes},
        {"text past the data", TBody().U32(1).U8(13).Text("name").U8(0xFF).U8(0xFF).bytes},
        {"huge list", TBody().U32(1).U8(14).Text("l").U32(0x7FFFFFFF).bytes},
        {"list items missing", TBody().U32(1).U8(14).Text("l").U32(3).Text("a").bytes},
        {"integer cut", TBody().U32(1).U8(11).Text("i").U8(1).U8(2).bytes},
        {"real cut", TBody().U32(1).U8(12).Text("r").U32(0).bytes},
        {"section count cut", TBody().U32(1).U8(3).Text("s").U8(1).bytes},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        auto t = NewFile();
        try {
            ReadCtlBinary(PackCtlBinary(c.body, 0), *t, 0, Context());
            ADD_FAILURE() << c.what;
        } catch (const EError& e) {
            EXPECT_NE(e.Text().find("damaged binary file /data/t.ctl"), std::string::npos)
                << c.what << ": " << e.Text();
        }
    }
}

TEST(CtlBinary, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    TBody body;
    // Each round opens a section s, and the count written by the next round belongs to it. The
    // U32(0) after the loop leaves the innermost section empty.
    for (int i = 0; i < 5000; ++i)
        body.U32(1).U8(3).Text("s");
    body.U32(0);
    auto t = NewFile();
    EXPECT_THROW(ReadCtlBinary(PackCtlBinary(body.bytes, 0), *t, 0, Context()), EError);
}

// Random, mutated and truncated files give an EError naming the file (or, by
// chance, a valid file), never a crash, a hang or a huge allocation.
class CtlBinaryRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::TestFolder();
        path = dir + "/damaged.ctl";
        good = WriteCtlBinary(*Sample(), CtlKeyNumber("k"));
    }
    // True when it loaded; false when it raised the expected EError.
    bool Load(const std::string& data) {
        test::WriteFile(path, data);
        // Only EError counts as a refusal; an exception of another type leaves Load and fails the
        // test. A file that does load is released at once, since a second load would share it and
        // not read the changed data.
        try {
            int h = LoadControlFile(path, "k");
            UnloadControlFile(h);
            return true;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text().rfind("CTL2: Can't load control file: " + path, 0), 0u) << e.Text();
            return false;
        }
    }
    std::string dir, path, good;
};

TEST_F(CtlBinaryRobustness, EveryTruncationFails) {
    ASSERT_TRUE(Load(good));
    // IsBinaryCtl wants 8 bytes, so the cuts start where the data still counts as binary. The load
    // of the whole file above shows that the cut alone causes the failure.
    for (size_t n = 8; n < good.size(); ++n)
        EXPECT_FALSE(Load(good.substr(0, n))) << n;
}

TEST_F(CtlBinaryRobustness, RandomBodiesAndMutationsNeverCrash) {
    std::mt19937 random(20261218);
    for (int i = 0; i < 400; ++i) {
        std::string body(random() % 64, '\0');
        for (char& c : body)
            c = static_cast<char>(random());
        // Bodies that start with a small count get past the first check.
        if (i % 2 == 0 && body.size() >= 4)
            body[0] = static_cast<char>(random() % 4), body[1] = body[2] = body[3] = 0;
        Load(PackCtlBinary(body, CtlKeyNumber("k")));
    }
    for (int i = 0; i < 400; ++i) {
        std::string data = good;
        // Up to three bytes change, since a position can come up twice or get its old value back.
        // Positions start at CtlHeaderSize to leave the header whole. The result of Load is
        // ignored because a change may leave a valid file.
        for (int k = 0; k < 3; ++k) {
            data[CtlHeaderSize + random() % (data.size() - CtlHeaderSize)] =
                static_cast<char>(random());
        }
        Load(data);
    }
    EXPECT_TRUE(LoadedControlFiles().empty());
}

TEST_F(CtlBinaryRobustness, AWrongKeyDoesNotReadTheFile) {
    test::WriteFile(path, WriteCtlBinary(*Sample(), CtlKeyNumber("right")));
    EXPECT_THROW(LoadControlFile(path, "wrong"), EError);
    // The right key still loads the same file, so the refusal above is due to the key.
    int h = LoadControlFile(path, "right");
    UnloadControlFile(h);
}

}  // namespace
}  // namespace orv
