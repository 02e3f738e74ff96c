// fuzz_make_seeds ROOT: writes the seed corpora under ROOT/fuzz/corpus/, one
// folder per target: files of data/ and of the test fixtures, and records
// and message lists our own encoders write. Seeds kept beside them (minimised
// inputs of faults once found, named "regression-*") are left alone, but for
// the few regression records written here; every other file of a corpus
// folder is written afresh.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ctl_binary.h"
#include "engine/core/ctl_text.h"
#include "engine/core/exceptions.h"
#include "engine/render/fonts/inline_pictures.h"
#include "engine/render/fonts/source_font.h"
#include "fuzz/fuzz_support.h"
#include "game/lobby/protocol_password.h"
#include "game/lobby/protocol_records.h"
#include "game/rules/duel_records.h"
#include "server/server_config.h"

using namespace orv;
using namespace orv::fuzz;
namespace fs = std::filesystem;

namespace {

// Set once by main before the first writer runs. ReadFile takes the paths it is given, but
// SeedFile builds its sources on root, and Fresh and Seed build their targets on corpus, so
// neither may be used while these are empty.
fs::path root, corpus;
// Counts calls of Seed, not files on disk: a second seed of the same name in the same folder
// replaces the first but is counted again.
int written = 0;

// Reads a whole file unchanged. Binary mode stops line ends from being translated, and the stream
// buffer iterators keep white space that formatted reading would skip. A file that can't be opened
// throws, while an empty file gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EError("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empties a target's folder but for its regression seeds.
void Fresh(const std::string& target) {
    // Has to run before the first Seed of its target: it creates the folder Seed writes into, and
    // run later it would delete the seeds just written.
    const fs::path dir = corpus / target;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(dir)) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        // "regression-a" gives 0 and stays; "old-regression-a" gives npos and is removed.
        if (entry.path().filename().string().rfind("regression-", 0) != 0) fs::remove(entry.path());
    }
}

// Replaces a file of the same name, regression seeds included. The string is written by its size,
// so zero bytes inside it reach the file; a caller has to build such strings with an explicit
// length, because a plain literal stops at its first zero.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    std::ofstream(corpus / target / name, std::ios::binary | std::ios::trunc) << bytes;
    ++written;
}

// A file of the tree, with a prefix of the target's own in front.
void SeedFile(const std::string& target, const std::string& relative,
              const std::string& prefix = "") {
    // Only the last part of the path names the seed, so two sources with the same file name in
    // different folders would overwrite each other within one target.
    Seed(target, fs::path(relative).filename().string(), prefix + ReadFile(root / relative));
}

// Turns raw bytes into a string, which is how Seed and the prefixes are joined throughout. The
// length is passed, so zero bytes are kept.
std::string Bytes(const uint8_t* p, size_t n) {
    return {reinterpret_cast<const char*>(p), n};
}
// Overload for encoders that return a fixed-size array; the size comes from the type, so a caller
// can't pass a wrong one.
template <size_t N>
std::string Bytes(const std::array<uint8_t, N>& a) {
    return Bytes(a.data(), a.size());
}

// ---------------------------------------------------------------------------
// Pictures

void Pictures() {
    // The last two targets list no files but must stay in the table: the loop below calls Fresh
    // for them too, and their seeds, written after it, need the folders.
    const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
        {"tga",
         {"tests/fixtures/images/tga8.tga", "tests/fixtures/images/tga16.tga",
          "tests/fixtures/images/tga24.tga", "tests/fixtures/images/tga24_rle.tga",
          "tests/fixtures/images/tga24_top.tga", "tests/fixtures/images/tga32.tga",
          "tests/fixtures/images/tga32_rle.tga"}},
        {"dds",
         {"tests/fixtures/images/dds_argb.dds", "tests/fixtures/images/dds_dxt1.dds",
          "tests/fixtures/images/dds_dxt3.dds", "tests/fixtures/images/dds_dxt5.dds"}},
        {"jpeg", {"tests/fixtures/images/quad.jpg"}},
        {"png",
         {"tests/fixtures/images/png8.png", "tests/fixtures/images/png32.png",
          "data/images/cursors/clock.png"}},
        {"region", {"tests/fixtures/images/mask.bmp"}},
        {"pvr", {}},
        {"txt", {}},
    };
    for (const auto& [target, files] : readers) {
        Fresh(target);
        for (const std::string& f : files)
            SeedFile(target, f);
    }
    // Text pictures: a frame, and a frame with texts.
    Seed("txt", "frame.txt", "4 4\n0 0 255\n255 0 0\n");
    Seed("txt", "texts.txt", "$10 8\n1 2 3\n4 5 6\n7 8\n8 2\nHello\n3 4\n!Alt\n");
    // A PVR file: a 52-byte header, 2 x 2 R5G6B5 pixels from the bottom row up.
    std::string pvr(52 + 8, '\0');
    // The string starts out zero-filled, so only the header bytes that differ from zero are set.
    // 52 is the header's own length, which is also where the pixels begin.
    pvr[0] = 52;
    pvr[4] = 2;
    pvr[8] = 2;
    pvr[16] = 2;
    pvr[18] = 1;
    pvr.replace(44, 4, "PVR!");
    // Eight bytes make four two-byte pixels. The shift cycles through 0, 1 and 2, so the bytes run
    // 1F, 3E, 7C, 1F and so on, which gives neighbouring pixels different values.
    for (int i = 0; i < 8; ++i)
        pvr[52 + i] = static_cast<char>(0x1F << (i % 3));
    Seed("pvr", "r5g6b5-2x2.pvr", pvr);
}

// ---------------------------------------------------------------------------
// Control files

const char* SampleCtl =
    "# Every value type, sections, lists and includes\n"
    "$Section options\n"
    "  vidmode       2\n"
    "  FullScreen    OFF\n"
    "  Volume        080\n"
    "  Big           2147483648\n"
    "  Ratio         0.333333\n"
    "  Small         -1.5e-7\n"
    "  Name          \"Joe \"\"M\"\" \"\n"
    "  Plain         some text\n"
    "  Hex           0x1F\n"
    "  fonts         (a.fnt, \"b, c.fnt\", \"\")\n"
    "  long          (one,\n"
    "                 two,   three)\n"
    "  empty         ()\n"
    "  $Section inner\n"
    "    ; nested\n"
    "    x           -5\n"
    "  $EndOfSection\n"
    "$EndOfSection\n"
    "$Include other.ctl\n"
    "\n"
    "; end\r\n"
    "a 1\rb 2\r\n";

// Parses text into a tree for the binary writers. The callback answers 1 for whatever string it
// receives and opens nothing, so the sample's "$Include other.ctl" needs no such file on disk.
std::unique_ptr<TCtlTree> ReadText(const std::string& text) {
    auto tree = std::make_unique<TCtlTree>(true, true, new TCtlFile("f.ctl", "/f.ctl", CtlText, 0));
    ReadCtlText(text, *tree, {"/f.ctl", [](const std::string&) { return 1; }});
    return tree;
}

// The plain chunk stream of a tree, as the binary form holds it before it is enciphered.
void PlainLevel(const TCtlTree& node, std::string& out) {
    // Low byte first, whatever the byte order of the machine: 258 is written as 02 01 00 00.
    const auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out += static_cast<char>(v >> (8 * k));
    };
    // A two-byte length, low byte first, then the characters: "Hi" becomes 02 00 48 69. The length
    // field holds at most 65535, so longer strings don't fit this form.
    const auto text = [&](const std::string& s) {
        out += static_cast<char>(s.size() & 0xFF);
        out += static_cast<char>(s.size() >> 8 & 0xFF);
        out += s;
    };
    // The count comes before the children, and there is no end mark, so it must agree with the
    // number of records that follow. A new node type therefore needs a branch of its own below. A
    // node without children is just four zero bytes, which also ends the recursion.
    u32(static_cast<uint32_t>(node.ChildCount()));
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TCtlNode* d = node.Child(i)->Data();
        if (auto* c = dynamic_cast<const TCommentLine*>(d)) {
            out += '\1';
            text(c->text);
        } else if (auto* inc = dynamic_cast<const TInclude*>(d)) {
            out += '\2';
            text(inc->fileName);
        } else if (auto* s = dynamic_cast<const TSection*>(d)) {
            out += '\3';
            text(s->name);
            // A section's body has the same layout as the root: its own count, then its children.
            // Nested sections thus need nothing more than this call.
            PlainLevel(*node.Child(i), out);
        } else if (auto* v = dynamic_cast<const TNamedValue*>(d)) {
            const TCtlValue x = ValueOf(*v);
            // The tag is 10 plus the distance of the value's type from CtlBool, so a boolean gets
            // 10 and the others follow the order of the enumeration. Reordering those constants
            // would change the bytes written here.
            out += static_cast<char>(10 + x.type - CtlBool);
            text(v->name);
            switch (x.type) {
                case CtlBool:
                    out += x.boolean ? '\1' : '\0';
                    break;
                case CtlInt:
                    u32(static_cast<uint32_t>(x.integer));
                    break;
                case CtlReal: {
                    uint64_t bits;
                    // Copies the bit pattern of the real number instead of converting its value.
                    // The low half goes out first, so 1.0, which is 3FF0000000000000 in hex,
                    // becomes six zero bytes, then F0 3F.
                    std::memcpy(&bits, &x.real, 8);
                    u32(static_cast<uint32_t>(bits));
                    u32(static_cast<uint32_t>(bits >> 32));
                    break;
                }
                case CtlString:
                    text(x.text);
                    break;
                // Whatever isn't one of the four types above is written as a list: the number of
                // items, then each as a length and its text. A list without items is four zero
                // bytes.
                default:
                    u32(static_cast<uint32_t>(x.items.size()));
                    for (const std::string& item : x.items)
                        text(item);
                    break;
            }
        }
    }
}

// Each control file is seeded as text and in three binary forms made from the tree that ReadText
// parses, so a file added to the list gives four seeds. The server's files go to a separate target
// afterwards.
void ControlFiles() {
    Fresh("ctl_text");
    Fresh("ctl_binary");
    Fresh("server_config");
    std::vector<std::pair<std::string, std::string>> files = {
        {"sample.ctl", SampleCtl},
        {"game.ctl", ReadFile(root / "data/game.ctl")},
        {"sounds.ctl", ReadFile(root / "data/sounds.ctl")},
        {"cursors.ctl", ReadFile(root / "data/images/cursors/cursors.ctl")},
        {"lobbyd.ctl", ServerConfigText(TServerConfig{})},
    };
    // The number made from "campaign" is the same for the whole list, so it is worked out once
    // before the loop.
    const uint32_t campaign = CtlKeyNumber("campaign");
    for (const auto& [name, text] : files) {
        Seed("ctl_text", name, text);
        auto tree = ReadText(text);
        // The first byte tells the three binary forms apart: 0 before the form written with number
        // 0, 1 before the one written with the campaign number, 2 before the plain chunks. For
        // "sample.ctl" the names are sample.ctl.bin, sample.ctl.key.bin and sample.ctl.plain.
        Seed("ctl_binary", name + ".bin", std::string(1, '\0') + WriteCtlBinary(*tree, 0));
        Seed("ctl_binary", name + ".key.bin",
             std::string(1, '\1') + WriteCtlBinary(*tree, campaign));
        std::string plain;
        PlainLevel(*tree, plain);
        Seed("ctl_binary", name + ".plain", std::string(1, '\2') + plain);
    }
    // The server's files: its settings, server.cfg and its key file.
    TServerConfig config;
    // Gives this seed a host and one digest, so that its settings differ from those of the
    // defaults seed written just after it.
    config.host = "lobby.example.org";
    config.lookupDigests.push_back(TLookupDigest{1, 2, 3});
    // The first byte says which of the three files follows: 0 for the settings, 1 for server.cfg,
    // 2 for the key file.
    Seed("server_config", "lobbyd.ctl", std::string(1, '\0') + ServerConfigText(config));
    Seed("server_config", "lobbyd-defaults.ctl",
         std::string(1, '\0') + ServerConfigText(TServerConfig{}));
    // One pair serves the three seeds below, so the public key in both server.cfg variants belongs
    // to the private text in server.key.
    const TServerKeyPair key = GenerateServerKey();
    Seed("server_config", "server.cfg",
         std::string(1, '\1') + "10.0.0.1:4996\n" + PublicKeyText(key.publicKey) + "\n");
    // The same content in another shape: a port without a host, CR LF line ends and a blank line
    // before the key.
    Seed("server_config", "server-port.cfg",
         std::string(1, '\1') + ":4996\r\n\r\n" + PublicKeyText(key.publicKey) + "\r\n");
    Seed("server_config", "server.key", std::string(1, '\2') + PrivateKeyText(key) + "\n");
}

// ---------------------------------------------------------------------------
// Scripts, the dictionary, input scripts

void Scripts() {
    Fresh("script");
    Fresh("dictionary");
    Fresh("input_script");
    for (const auto& entry : fs::directory_iterator(root / "data/Scripts")) {
        // Takes only scripts below 4096 bytes, which keeps the seeds small; one of exactly 4096 is
        // left out. The iterator doesn't descend, so scripts in subfolders aren't picked up.
        if (fs::file_size(entry.path()) < 4096)
            Seed("script", entry.path().filename().string(), ReadFile(entry.path()));
    }
    // Covers separators, queries, a semicolon inside quotes and an unknown command. The last
    // number, 99999999999, is too large for 32 bits.
    Seed("script", "builtins.txt",
         "# every built-in command\n"
         "Number=5; Number?; $Number?; %Number?\n"
         "Flag=ON; Flag?; Text=\"a;b\"; Text?\n"
         "USE Thing; Colour=red; Colour?; FAIL=1; USE NONE\n"
         "Thing.Size=12; Thing.Size?\n"
         "LINK Fuzz\\A Fuzz\\B 7; SIGNAL Fuzz\\A 3; UNLINK Fuzz\\A Fuzz\\B\n"
         "SIGNAL Fuzz\\Queued $FF; SIGNAL Fuzz 0x10\n"
         "unknown command\n"
         "Number=99999999999\n");
    // A zero byte parts the dictionary entries from the text that uses them. It is added as a
    // character, because a zero inside the literal would end the string there and lose the second
    // half.
    Seed("dictionary", "entries.dic",
         std::string("^MainMenu`Play^^Play^\n^Hi^^Hello^\n# no entry\n^Both^^a^Hi^b^\n") + '\0' +
             "x ^MainMenu`Play^ y ^Hi^ ^Missing`Key^ ^");
    // Begins with the three bytes of the UTF-8 byte order mark and holds a word with two-byte
    // letters and an entry whose key is empty.
    Seed("dictionary", "utf8.dic",
         std::string("\xEF\xBB\xBF^E^^\xC3\xA9t\xC3\xA9^\n^^^empty^\n") + '\0' + "^E^^^");
    Seed("input_script", "steps.txt",
         "# every step\n"
         "focus\nwait 0\nkey Win+Grave\nkey F11\ndown Ctrl+Shift+A\nup Ctrl+Shift+A\n"
         "text h\xC3\xA9llo, a text longer than thirty-one bytes in one go\n"
         "move 100 200\nclick left\npress right\nrelease right\nwheel -3\nblur\n"
         "wait 10\nclose\nquit\n");
}

// ---------------------------------------------------------------------------
// Fonts and the help book

std::string TinySourceFont() {
    // Cells are 6 wide and 8 high, hence the 48 bytes of each glyph, stored row by row: the pixel
    // at x, y is at y * 6 + x. The bar fills column 2 of rows 1 to 6, from index 8 to index 38;
    // the dot is the single pixel at index 27.
    TSourceFontBuilder b(6, 8, 1);
    std::vector<uint8_t> bar(48, 0), dot(48, 0);
    for (int y = 1; y < 7; ++y)
        bar[y * 6 + 2] = 15;
    dot[4 * 6 + 3] = 9;
    const int g1 = b.AddGlyph(bar), g2 = b.AddGlyph(dot);
    // Two glyphs serve every code from 33 up: odd codes get the bar, even ones the dot. Widths run
    // from 4 to 6, so none exceeds the cell; 'A', code 65, is a bar of width 4 + 65 % 3 = 6.
    for (int c = 33; c <= 255; ++c)
        b.Map(c, c % 2 ? g1 : g2, 4 + c % 3);
    // The space gets a blank glyph and a width of its own, 3, narrower than any other character
    // here.
    b.Map(32, b.AddGlyph(std::vector<uint8_t>(48, 0)), 3);
    return b.Build();
}

void Fonts() {
    Fresh("source_font");
    Fresh("font_files");
    Seed("source_font", "tiny.fnt", std::string(1, '\1') + TinySourceFont());
    TSourceFontBuilder mono(8, 10, 0, true);
    std::vector<uint8_t> box(80, 0);
    // Fills the top row, indices 0 to 7, and the bottom row, 72 to 79, of an 8 x 10 cell. This one
    // glyph then stands for every code from 32 to 126, all 8 wide.
    for (int i = 0; i < 8; ++i)
        box[i] = box[72 + i] = 15;
    const int g = mono.AddGlyph(box);
    for (int c = 32; c <= 126; ++c)
        mono.Map(c, g, 8);
    // Inputs of this target have one byte in front of the font; it is 0 here and 1 for the other
    // two fonts.
    Seed("source_font", "mono.fnt", std::string(1, '\0') + mono.Build());
    SeedFile("source_font", "data/fonts/dejavu-sans-mono-12.fnt", std::string(1, '\1'));

    // A painter font pair: a 16 x 8 picture and glyphs of codes 'a' and 'b' in it.
    std::string fnd(4 + 224 * 20, '\0');
    fnd[0] = 8;  // height 8, border 0
    const auto glyph = [&](int code, int x, int w) {
        // Records are 20 bytes each, for codes 32 to 255, after a 4-byte header. For 'a', code 97,
        // this gives 4 + 65 * 20 = 1304. A code below 32 would give an offset outside the string.
        const size_t at = 4 + static_cast<size_t>(code - 32) * 20;
        fnd[at] = 1;                         // yOffset
        fnd[at + 1] = static_cast<char>(w);  // width
        fnd[at + 2] = 6;                     // height
        fnd[at + 4] = static_cast<char>(x);  // texX1
        fnd[at + 6] = 1;                     // texY1
        // The right and bottom edges lie one past the last pixel: left plus width here, and 1 + 6
        // = 7 on the next line. Changing the height or the top means changing that 7 as well.
        fnd[at + 8] = static_cast<char>(x + w);
        fnd[at + 10] = 7;
        fnd[at + 12] = 0x0F;  // left profile
        fnd[at + 14] = 0x3C;  // right profile
    };
    // Both glyphs fit the 16 x 8 picture made below: 'a' covers columns 0 to 4 and 'b' 6 to 9,
    // with column 5 free between them.
    glyph('a', 0, 5);
    glyph('b', 6, 4);
    fnd[4 + 20 * ('c' - 32) + 1] = 3;  // a glyph without a picture
    std::string tga(18, '\0');
    // Header of an uncompressed true-colour TGA, 16 x 8 at 32 bits with 8 bits of alpha. Only the
    // low bytes of the width and height are set, which is enough for sizes below 256.
    tga[2] = 2;
    tga[12] = 16;
    tga[14] = 8;
    tga[16] = 32;
    tga[17] = 8;
    // Pixels are stored as blue, green, red, alpha. Green is i * 3 cut to one byte, so pixel 100
    // gets 300 - 256 = 44. Alpha alternates between 80 and FF in hex, which gives both half and
    // fully opaque pixels.
    for (int i = 0; i < 16 * 8; ++i)
        tga += std::string{static_cast<char>(i), static_cast<char>(i * 3), '\x40',
                           static_cast<char>(i % 2 ? 0xFF : 0x80)};
    TInputWriter pair;
    // The leading 0 marks a font pair, as 1 marks the Unicode font further down. The font goes in
    // as a piece and the picture follows raw, as the last part of the input.
    pair.U8(0).Piece(fnd).Raw(tga);
    Seed("font_files", "pair.fnd-tga", pair.Bytes());
    // A Unicode font of two glyphs.
    std::string ufont(32 + 16 * 2, '\0');
    // The 3 is the length of the name "Uni" placed right behind it, and the 2 at offset 28 matches
    // the two 16-byte records that follow the 32-byte header.
    ufont[4] = 3;
    ufont.replace(5, 3, "Uni");
    ufont[28] = 2;
    // Fills record i: the code in its first two bytes, low byte first, and the advance in byte 6.
    // Record 1 begins at 48, so the accented letter puts E9 at 48, 0 at 49 and its advance of 7 at
    // 54.
    const auto record = [&](int i, char16_t code, uint8_t advance) {
        ufont[32 + 16 * i] = static_cast<char>(code & 0xFF);
        ufont[33 + 16 * i] = static_cast<char>(code >> 8);
        ufont[38 + 16 * i] = static_cast<char>(advance);
    };
    record(0, u'a', 5);
    record(1, u'\u00e9', 7);
    ufont += std::string(8, '\x11');
    TInputWriter unicode;
    // Three two-byte characters to draw, with the length given because of the zeros between them.
    // The font has records for the first two; 'b' has none.
    unicode.U8(1).Piece(ufont).Raw(std::string("a\0\xE9\0b\0", 6));
    Seed("font_files", "unicode.ufnt", unicode.Bytes());

    Fresh("formatted_text");
    SeedFile("formatted_text", "data/help/index.help", std::string(1, '\1'));
    SeedFile("formatted_text", "data/help/credits.help", std::string(1, '\0'));
    // Mixes upper and lower case tags, quoted and bare arguments, tabs with a negative and a
    // non-numeric argument, an empty tag and a word too long to break at a space. It stops inside
    // a tag that is never closed.
    Seed("formatted_text", "tags.help",
         std::string(1, '\1') +
             "<FONT LARGE>Title</FONT> <color F80>orange</color> <COLOR 102030>x</COLOR>\n"
             "<LINK FIRE>Fire cards</LINK> <link \"CREDITS\">credits</link>\n"
             "x<TAB 30>y<TAB -4>z<VTAB 7>w<TAB many>\n"
             "<font large=1>kept</font> <unknown tag=1>u<>v\n"
             "a  b wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww c\r\n"
             "an icon " +
             InlinePictureText(9, 3, 1, 1) + " and a lone \x01 code\n<b c");
}

// ---------------------------------------------------------------------------
// Duel records

void DuelRecords() {
    Fresh("duel_records");
    const std::string moves = "\x00\x03\x07\x01\x05\x02\x09\x04\x00\x06\x08\x02";
    {
        // A Fire card in the Craft book, in view: offered as a move the rules refused.
        TRandomGenerator random(7);
        TDuel d;
        d.Create(random);
        d.Players[0].Books[5][3] = 1;
        // Has to name the slot filled on the line above, 3, because it is this index that brings
        // the card into view.
        d.Players[0].TopIndex[5] = 3;
        Seed("duel_records", "regression-foreign-book-card",
             std::string(1, '\0') + Bytes(BuildSaveRecord(d)) + moves);
        Seed("duel_records", "regression-foreign-book-card-online",
             std::string(1, '\2') + Bytes(BuildStartRecord(d, 0)));
    }
    // Fixed seeds, so the deals and the moves picked below stay the same from run to run.
    for (uint64_t seed : {1u, 7u, 42u}) {
        TRandomGenerator random(seed);
        TDuel d;
        d.Create(random);
        std::string file;
        // States along a duel: the start, and after a few moves.
        for (int ply = 0; ply < 9; ++ply) {
            // Records are taken at plies 0, 4 and 8, as long as the duel lasts that long; for seed
            // 7 the names end in 7-0, 7-4 and 7-8.
            if (ply % 4 == 0) {
                const std::string n = std::to_string(seed) + "-" + std::to_string(ply);
                Seed("duel_records", "save-" + n, "\x00" + Bytes(BuildSaveRecord(d)) + moves);
                Seed("duel_records", "compact-" + n,
                     std::string(1, '\1') + Bytes(StoreCompact(d)) + moves);
            }
            const std::string record = Bytes(BuildSaveRecord(d));
            // Pads every state to AutosaveStride, so state k begins at k * AutosaveStride. A
            // record may not be longer than the stride: the unsigned subtraction would wrap to a
            // huge length and the string constructor would throw.
            file += record + std::string(AutosaveStride - record.size(), '\0');
            const std::vector<TMove> legal = d.LegalMoves();
            // A duel without legal moves ends the loop early, after its last state has been
            // stored. The test also keeps an empty range away from the random pick on the next
            // line.
            if (legal.empty()) break;
            const TMove& m = legal[random.Next(static_cast<uint32_t>(legal.size()))];
            d.MakeMove(m.Card, m.Slot);
        }
        TInputWriter autosave;
        // Keeps the first three padded states; substr takes what there is if the duel ended
        // sooner.
        autosave.U8(3).Piece(file.substr(0, 3 * AutosaveStride)).Raw(moves);
        Seed("duel_records", "autosave-" + std::to_string(seed), autosave.Bytes());
        // The start records of both players, with turn data for the moves.
        TDuel dealt;
        dealt.UseCompiledCatalogue(true);
        // A second generator from the same seed, because the first has already been advanced by
        // the deal and the moves above.
        TRandomGenerator again(seed);
        dealt.Create(again);
        // The same deal is written once for each player, so the pair of seeds differs only in the
        // receiver of the start record.
        for (int receiver = 0; receiver < 2; ++receiver) {
            std::string turns;
            for (const TTurnData& t : {TTurnData{-1, 0, 0}, TTurnData{2, 1, 3}, TTurnData{5, 0, 1},
                                       TTurnData{25, 9, 4}, TTurnData{0, 0, 0}})
                turns += Bytes(EncodeTurnData(t));
            Seed("duel_records", "start-" + std::to_string(seed) + "-" + std::to_string(receiver),
                 std::string(1, '\2') + Bytes(BuildStartRecord(dealt, receiver)) + turns);
        }
    }
}

// ---------------------------------------------------------------------------
// The network and the lobby

std::string LengthPrefixed(const std::string& m) {
    // Puts a four-byte length before the message, the framing the assembler and forged packets
    // need. The length counts the message alone, not its own four bytes.
    TInputWriter w;
    w.U32(static_cast<uint32_t>(m.size())).Raw(m);
    return w.Bytes();
}

void Network() {
    Fresh("net");
    // The order of the steps matters here: the fourth text is meant to follow the 3000-byte one
    // directly, with no step of kind 6 between them. An empty message comes near the end.
    TInputWriter talk;
    talk.U8(0).U8(0).Piece("hello server");
    talk.U8(1).U8(5).Piece("hello client");
    talk.U8(0).U8(30).Piece(std::string(3000, 'x'));
    talk.U8(0).U8(30).Piece("packed with the one before");
    talk.U8(6).U8(20);
    talk.U8(0).U8(0).Piece("");
    talk.U8(6).U8(63);
    Seed("net", "talk", talk.Bytes());
    // Two messages of 30000 and 30001 bytes, one step of size apart, sent in opposite directions.
    TInputWriter big;
    big.U8(0).U8(0).Piece(std::string(30000, 'b'));
    big.U8(1).U8(0).Piece(std::string(30001, 'c'));
    big.U8(6).U8(63).U8(6).U8(63);
    Seed("net", "big", big.Bytes());
    TInputWriter forged;
    forged.U8(3).U16(1).U8(5).U8(0).Piece(LengthPrefixed("forged"));
    forged.U8(3).U16(1).U8(6).U8(0).Piece("");
    forged.U8(5).U16(2).U8(4).U8(0).Piece("");
    // The length 8 is passed because the bytes contain zeros; without it the string would end
    // after the first one.
    forged.U8(4).Piece(std::string("\x01\x00\x00\x00\x07\x00\x01\x00", 8));
    forged.U8(2).Piece(std::string(8, '\0'));
    forged.U8(6).U8(10);
    Seed("net", "forged", forged.Bytes());
    TInputWriter pieces;
    pieces.U8(7).Piece(LengthPrefixed("one") + LengthPrefixed("two"));
    const std::string three = LengthPrefixed("three, in two payloads");
    // With its prefix the message is 4 + 22 = 26 bytes. The cut at 10 leaves the prefix and
    // "three," in the first payload and the other 16 bytes in the second, so neither is complete
    // alone.
    pieces.U8(7).Piece(three.substr(0, 10)).U8(7).Piece(three.substr(10));
    // Read low byte first, the prefix is 7531 in hex, or 30001, and no message bytes follow it.
    pieces.U8(7).Piece(std::string("\x31\x75\x00\x00", 4));  // over the limit
    pieces.U8(7).Piece(std::string("\x05\x00", 2));          // a cut prefix
    Seed("net", "assembler", pieces.Bytes());
}

std::vector<uint8_t> Int32(int32_t v) {
    // PutInt32 alone decides the byte order, so the numbers in these hand-made messages change
    // with it.
    uint8_t b[4];
    PutInt32(b, v);
    return {b, b + 4};
}
// Builds a message from its leading bytes and an optional body. The braces reject constants that
// don't fit a byte at compile time.
std::string Msg(std::initializer_list<uint8_t> head, const std::string& tail = "") {
    return std::string(head.begin(), head.end()) + tail;
}
// The same four bytes as a string, so that numbers can be joined with + into the body of a
// message.
std::string I32(int32_t v) {
    const auto b = Int32(v);
    return {b.begin(), b.end()};
}

// Each seed is one encoded record behind a byte from 0 to 6 that tells the kinds apart. A new kind
// needs an unused number.
void LobbyRecords() {
    Fresh("lobby_records");
    TWirePlayer wp{42, "Morgana", 3, true};
    uint8_t wire[PlayerRecordWireSize];
    EncodeWirePlayer(wp, wire);
    // sizeof gives the full record size only because wire is an array in this scope; through a
    // pointer it would give the size of the pointer.
    Seed("lobby_records", "player", std::string(1, '\0') + Bytes(wire, sizeof wire));
    TPlayerInfo info;
    info.id = 7;
    info.login = "Alpha";
    info.portrait = 3;
    info.email = "alpha@example.org";
    info.fullName = "Alpha Centauri";
    info.age = 33;
    info.location = "Nowhere";
    info.about = "Plays Fire first.";
    info.secondFigure = 12;
    info.level = 4;
    Seed("lobby_records", "player-info", std::string(1, '\1') + Bytes(EncodePlayerInfo(info)));
    TProfile profile;
    profile.portrait = 2;
    profile.email = "b@example.org";
    profile.fullName = "Bravo";
    profile.age = 20;
    profile.location = "Here";
    profile.about = "About me";
    Seed("lobby_records", "profile", std::string(1, '\2') + Bytes(EncodeProfile(profile)));
    TLoginRecord login;
    login.login = "Alpha";
    login.block = PasswordBlock("secret1");
    Seed("lobby_records", "login", std::string(1, '\3') + Bytes(EncodeLoginRecord(login)));
    TNewAccountRecord account;
    account.login = "Bravo";
    account.portrait = 4;
    account.email = "b@example.org";
    account.fullName = "Bravo B";
    account.age = 41;
    account.location = "There";
    account.block = login.block;
    Seed("lobby_records", "new-account",
         std::string(1, '\4') + Bytes(EncodeNewAccountRecord(account)));
    // The same record as the "login" seed, but behind a 5 instead of a 3, so the two seeds take
    // the same content in under different kinds.
    Seed("lobby_records", "scrambled", std::string(1, '\5') + Bytes(EncodeLoginRecord(login)));
    Seed("lobby_records", "block", std::string(1, '\6') + Bytes(login.block));
}

void LobbyClient() {
    Fresh("lobby_client");
    // The messages of the server, each as one dispatch step.
    std::string list(PlayerListHeader + 3 * PlayerRecordWireSize, '\0');
    list[0] = static_cast<char>(lobby_msg::PlayerList);
    // The own id is that of the first player listed below, 10, so the list contains the client
    // itself. The count on the next line must equal the number of records written behind the
    // header.
    PutInt32(reinterpret_cast<uint8_t*>(&list[PlayerListOwnId]), 10);
    list[PlayerListCount] = 3;
    const TWirePlayer listed[] = {
        {10, "Fuzzer", 1, false}, {5, "Rival", 2, false}, {6, "Busy", 3, true}};
    // Encodes each player straight into the string, at the header plus i records. That is why the
    // string was created at its full size beforehand.
    for (int i = 0; i < 3; ++i)
        EncodeWirePlayer(listed[i], reinterpret_cast<uint8_t*>(
                                        &list[PlayerListHeader + i * PlayerRecordWireSize]));
    uint8_t entered[PlayerRecordWireSize];
    EncodeWirePlayer({11, "Newcomer", 1, false}, entered);
    TRandomGenerator random(77);
    TDuel dealt;
    dealt.UseCompiledCatalogue(true);
    dealt.Create(random);
    TPlayerInfo info;
    info.id = 5;
    info.login = "Rival";
    // The order carries meaning: the list comes first, so that the later messages can name players
    // 5 and 6 from it, and 6 leaves only near the end. Both chat texts hold a zero between name
    // and text, hence their explicit lengths, such as 5 + 1 + 9 = 15.
    const std::vector<std::string> messages = {
        list,
        Msg({lobby_msg::PlayerEntered, 0}, Bytes(entered, sizeof entered)),
        Msg({lobby_msg::Chat}, std::string("Rival\0hello all", 15)),
        Msg({lobby_msg::PrivateMessage}, std::string("Rival\0just you", 14)),
        Msg({lobby_msg::Propose, ProposeDuel}, I32(5)),
        Msg({lobby_msg::Propose, ProposeTraining}, I32(6)),
        Msg({lobby_msg::Reject, ProposeDuel}, I32(5)),
        Msg({lobby_msg::Cancel, ProposeTraining}, I32(6)),
        Msg({lobby_msg::PlayerInfo}, Bytes(EncodePlayerInfo(info))),
        Msg({lobby_msg::DuelStarted, 0}, I32(5) + I32(6)),
        Msg({lobby_msg::DuelStart, 0},
            I32(5) + I32(3) + I32(4) + std::string(1, '\0') + Bytes(BuildStartRecord(dealt, 1))),
        Msg({lobby_msg::Duel, dmTurn}, I32(25) + I32(2) + std::string(1, '\0')),
        Msg({lobby_msg::Duel, dmChat}, "good luck"),
        Msg({lobby_msg::Duel, dmSurrender}),
        Msg({lobby_msg::Timeout, TimeoutWarning}),
        Msg({lobby_msg::Timeout, TimeoutOpponentLost}),
        Msg({lobby_msg::Error, 20}, "player not online"),
        Msg({lobby_msg::Notice, 0}, "server going down"),
        Msg({lobby_msg::Notice, 1}, "welcome"),
        Msg({lobby_msg::PlayerLeft, 0}, I32(6)),
        Msg({lobby_msg::SearchOff}),
    };
    TInputWriter lobby;
    // The first byte differs among the three seeds of this target: 2 here, 1 for the answers, 0
    // for the idle one. Each message then follows as a step of kind 0.
    lobby.U8(2);
    for (const std::string& m : messages)
        lobby.U8(0).Piece(m);
    lobby.U8(200).U8(3);  // take the chat texts
    lobby.U8(202).U32(5).U8(ProposeDuel);
    Seed("lobby_client", "lobby", lobby.Bytes());
    TInputWriter answers;
    answers.U8(1).U8(0).Piece(Msg({lobby_msg::Login, 7}, "game data differ"));
    // A login answer that is only its type byte, without the code and text that the refusal above
    // carries.
    answers.U8(0).Piece(Msg({lobby_msg::Login}));
    answers.U8(0).Piece(Msg({lobby_msg::NewAccount, 2}, "name taken"));
    Seed("lobby_client", "answers", answers.Bytes());
    TInputWriter idle;
    // The turn message stops after its two leading bytes; the full one in the list above has nine
    // more, two numbers and a final byte.
    idle.U8(0).U8(0).Piece(list).U8(0).Piece(Msg({lobby_msg::Duel, dmTurn}));
    Seed("lobby_client", "idle", idle.Bytes());
}

void LobbyServer() {
    Fresh("lobby_server");
    // Steps: the op's top bit names the player (0 Alpha, 1 Bravo), op % 10 the step.
    TInputWriter duel;
    duel.U8(4).U8(0);               // Alpha proposes a rated duel
    duel.U8(9).U8(5);               // time passes
    duel.U8(0x80 | 4).U8(1).U8(0);  // Bravo accepts proposal 1
    duel.U8(9).U8(10);
    // Each round gives both players a step; 0x80 | 5 is Bravo's. The choices i * 7 and i * 5 reach
    // at most 77 and 55, so they fit a byte.
    for (int i = 0; i < 12; ++i)  // both try to move; the one to move does
        duel.U8(5).U8(static_cast<uint8_t>(i * 7)).U8(0x80 | 5).U8(static_cast<uint8_t>(i * 5));
    duel.U8(6).U8(0).Piece("well played");
    duel.U8(0x80 | 6).U8(4).Piece("thanks");
    duel.U8(7).U16(1600);     // the turn timer warns
    duel.U8(7).U16(600);      // and runs out
    duel.U8(0x80 | 8).U8(1);  // a surrender after the end
    Seed("lobby_server", "duel", duel.Bytes());
    TInputWriter lobby;
    lobby.U8(6).U8(1).Piece("hello everybody");
    lobby.U8(0x80 | 6).U8(5).Piece("to Bravo");
    lobby.U8(6).U8(2).Raw(Bytes(EncodeProfile(TProfile{3, "a@b.c", "Al", 30, "Here", "me"})));
    lobby.U8(6).U8(7);
    lobby.U8(0x80 | 6).U8(3).U32(12345);
    lobby.U8(8).U8(0).U8(0x88).U8(0);  // both search
    lobby.U8(9).U8(30);
    lobby.U8(4).U8(4).U8(0x84).U8(3).U8(0);  // a training, cancelled
    Seed("lobby_server", "lobby", lobby.Bytes());
    TInputWriter raw;
    raw.U8(1).Piece(Msg({lobby_msg::PlayerList}));
    // One byte for the message type plus the size of a full login record, all with the same value,
    // so the length is that of a real login while the content is filler.
    raw.U8(1).Piece(std::string(1 + LoginRecordSize, '\x0A'));
    raw.U8(0).Piece(Msg({lobby_msg::Duel, dmTurn}, I32(3) + I32(2) + std::string(1, '\0')));
    raw.U8(0).Piece(Msg({lobby_msg::Accept, 0}, I32(99)));
    raw.U8(0).Piece(Msg({lobby_msg::PlayerInfo}, I32(1)));
    raw.U8(0).Piece(Msg({lobby_msg::EnterLobby, 1}));
    raw.U8(2).U8(7).U16(5000).Piece(std::string("\x01\x00\x00\x00\x07\x00\x01\x00", 8));
    // The forged payload carries a message with its length prefix inside, so the bytes are framed
    // like those of a genuine message.
    raw.U8(3).U16(1).U8(5).Piece(LengthPrefixed(Msg({lobby_msg::Chat}, "forged")));
    raw.U8(0x83).U16(0).U8(4).Piece("");
    raw.U8(7).U16(700);  // the peer that never logged in is closed
    Seed("lobby_server", "raw", raw.Bytes());
}

// ---------------------------------------------------------------------------
// Sound and cursors

void SoundAndCursors() {
    Fresh("sound");
    // The first byte doesn't follow the file type: WAV files come with 0 and 1, Ogg files with 1
    // and 2, the module with 3.
    SeedFile("sound", "tests/fixtures/sound/beep.wav", std::string(1, '\0'));
    SeedFile("sound", "tests/fixtures/sound/beep8.wav", std::string(1, '\1'));
    SeedFile("sound", "tests/fixtures/sound/damaged.wav", std::string(1, '\0'));
    SeedFile("sound", "tests/fixtures/sound/short.ogg", std::string(1, '\2'));
    SeedFile("sound", "tests/fixtures/sound/damaged.ogg", std::string(1, '\1'));
    SeedFile("sound", "tests/fixtures/sound/tiny.mod", std::string(1, '\3'));
    Fresh("cursor");
    const std::string table = ReadFile(root / "data/images/cursors/cursors.ctl");
    const std::string one = ReadFile(root / "data/images/cursors/clock.png");
    const std::string strip = ReadFile(root / "data/images/cursors/default32_frames.png");
    TInputWriter game;
    // Both cursor seeds keep this order: the table, the single picture, then the strip, raw and
    // last.
    game.Piece(table).Piece(one).Raw(strip);
    Seed("cursor", "game", game.Bytes());
    TInputWriter own;
    // A small table of its own with edge values: a negative hot spot and a frame time of 0. The
    // second section gives nothing but a file.
    own.Piece(
           "$Section default\n  file cursor.png\n  HotX 3\n  HotY -2\n  Frames 4\n"
           "  FrameMs 0\n$EndOfSection\n$Section clock\n  file cursor.png\n$EndOfSection\n")
        .Piece(one)
        .Raw(strip);
    Seed("cursor", "frames", own.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only if it exists. A lone --help prints the
    // usage and returns 0; a wrong number of arguments prints the same text and returns 1.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::printf("usage: fuzz_make_seeds ROOT  (writes ROOT/fuzz/corpus/*)\n");
        return argc == 2 ? 0 : 1;
    }
    try {
        root = argv[1];
        corpus = root / "fuzz" / "corpus";
        // Each writer clears and fills folders no other one touches, so their order is free, but
        // all of them need the two paths set above.
        Pictures();
        ControlFiles();
        Scripts();
        Fonts();
        DuelRecords();
        Network();
        LobbyRecords();
        LobbyClient();
        LobbyServer();
        SoundAndCursors();
    } catch (const std::exception& e) {
        // The first failure ends the run. Folders finished before it keep their new seeds, the one
        // in progress may be partly filled, and later ones are left as they were.
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("%d seeds written under %s\n", written, corpus.string().c_str());
    return 0;
}
