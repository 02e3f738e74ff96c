// orvandel-mkfont: makes a source font of the game from a TrueType font.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "orvandel/version.h"
#include "tools/mkfont/font_maker.h"

namespace {

const char* const Help =
    "usage: orvandel-mkfont [options] FONT.ttf SIZE OUTPUT\n"
    "Renders FONT at SIZE pixels (the em) into the game's source font OUTPUT:\n"
    "one glyph for each code 32..255 of the Windows-1252 code page, coverage in\n"
    "16 levels, identical glyphs stored once.\n"
    "  --mono            every character advances alike and nothing kerns (console fonts)\n"
    "  --border N        N empty rows above and below the cell, 0..3 (default 0)\n"
    "  --hinting MODE    light (default), normal or none\n"
    "  --gamma G         coverage c becomes c^(1/G) before it is cut, 0.25..4 (default 1)\n"
    "  --help            this text; --version  the program's version\n";

// Returns 1 so that main can end with "return Fail(...)". The line goes to stderr, which keeps
// stdout for the help, the version and the final report.
int Fail(const std::string& why) {
    std::fprintf(stderr, "orvandel-mkfont: %s\n", why.c_str());
    return 1;
}

// Accepts a whole decimal number and leaves out unchanged on failure. strtol stops at the first
// character it can't use, so "12px" is refused by *end. An empty string leaves end on the
// terminator and needs its own test. The limits keep the cast to int in range.
bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    orv::TFontMakerOptions options;
    std::string positional[3];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop doesn't read it again as an
        // option or a file name. False when the option is the last argument.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(Help, stdout);
            return 0;
        } else if (a == "--version") {
            std::fputs(orv::VersionLine("orvandel-mkfont").c_str(), stdout);
            return 0;
        } else if (a == "--mono") {
            options.monospaced = true;
        } else if (a == "--border") {
            if (!value(v) || !ParseInt(v, options.border)) return Fail("--border needs a number");
        } else if (a == "--hinting") {
            if (!value(v)) return Fail("--hinting needs light, normal or none");
            if (v == "light")
                options.hinting = orv::THinting::Light;
            else if (v == "normal")
                options.hinting = orv::THinting::Normal;
            else if (v == "none")
                options.hinting = orv::THinting::None;
            else
                return Fail("--hinting needs light, normal or none, not " + v);
        } else if (a == "--gamma") {
            char* end = nullptr;
            if (!value(v)) return Fail("--gamma needs a number");
            options.gamma = std::strtod(v.c_str(), &end);
            if (v.empty() || *end) return Fail("--gamma needs a number, not " + v);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only a double dash marks an unknown option; a word such as "-x" is counted as a
            // positional argument.
            return Fail("unknown option " + a + " (see --help)");
        } else if (count < 3) {
            positional[count++] = a;
        } else {
            return Fail("too many arguments (see --help)");
        }
    }
    if (count < 3) return Fail("needs FONT.ttf SIZE OUTPUT (see --help)");
    options.input = positional[0];
    if (!ParseInt(positional[1], options.size))
        return Fail("the size must be a number, not " + positional[1]);
    try {
        orv::TFontMakerReport report;
        // The complete font is built in memory before the output is touched, so a failure here
        // leaves an existing OUTPUT as it was.
        const std::string data = orv::MakeSourceFont(options, &report);
        orv::WriteFileAtomic(positional[2], data);
        // The temporary strings behind the c_str() calls live until the end of this full
        // expression, so they must stay inside the call.
        std::printf(
            "%s: %s at %d px, cell %d x %d, baseline %d, %d glyphs%s\n", positional[2].c_str(),
            report.family.c_str(), options.size, report.cellWidth, report.cellHeight, report.ascent,
            report.glyphs,
            report.missing
                ? (", " + std::to_string(report.missing) + " codes drawn as a replacement").c_str()
                : "");
    } catch (const std::exception& e) {
        // Bad option values within ParseInt's limits, such as a size of 500, end up here too:
        // MakeSourceFont checks the real ranges and throws.
        return Fail(orv::ExceptionMessage(e));
    }
    return 0;
}
