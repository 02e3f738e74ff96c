// Every picture the game names loads from data/ through the game's own loader,
// with the size its screen draws it at: the list in art/inventory.txt (written
// by scripts/check-art --write-inventory), the window masks, the portraits,
// the cursor files and every picture named in data/*.ctl and data/Scripts.
// Pictures are created in a recording device's memory and never drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "engine/render/image_loader.h"
#include "engine/render/memory_device.h"
#include "engine/render/region.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Written as Extension returns them, in lower case and with the dot. The duplicate check reports
// the first match as the one the loader takes, so the order here has to follow the loader's. Masks
// (.bmp) are absent because TBitmapRegion reads them.
const char* const LoaderExtensions[] = {".dds", ".tga", ".jpg", ".txt", ".png"};

// Some tests fill this with braces, as in {file, '>', 152, 192}, so the order of the fields
// matters.
struct TEntry {
    std::string name;  // as the game writes it
    char rule = '-';   // '=' exact size, '>' at least, '-' any
    int32_t width = 0, height = 0;
};

std::string Extension(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "images\a.b\face" has no extension.
    // Both kinds of slash count, since names come from data files and from directory walks.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerCase(name.substr(dot));
}

// Meant for a bare file name. Unlike Extension it does not look for separators, so a dot in a
// folder name would cut the path there. Case is kept.
std::string Stem(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string SizeText(int32_t w, int32_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The fault of a size against the entry's rule, or "".
std::string SizeFault(const TEntry& e, int32_t w, int32_t h) {
    // Either side being off is a fault. Under '>' with 152 x 192, a picture of 150 x 200 fails on
    // its width although it is tall enough. Rule '-' matches neither test and accepts any size.
    if (e.rule == '=' && (w != e.width || h != e.height))
        return e.name + ": " + SizeText(w, h) + ", expected " + SizeText(e.width, e.height);
    if (e.rule == '>' && (w < e.width || h < e.height))
        return e.name + ": " + SizeText(w, h) + ", at least " + SizeText(e.width, e.height) +
               " expected";
    return "";
}

// Each line starts with a newline, so the list can follow a heading in a failure message, and an
// empty list adds nothing.
std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += "\n  " + l;
    return all;
}

// A file that cannot be opened gives an empty string, not an error. For the inventory this shows
// up as an empty list, which its test rejects.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The casts matter where char is signed: a byte such as 0x80 would otherwise spread its sign over
// the upper bits. There is no range check, so callers compare the length first.
uint32_t U16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1]))
                                             << 8;
}
uint32_t U32(const std::string& b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// The hot spot counts pixels from zero, so it has to be less than the width and height.
struct TCursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0;
};

// A cursor file: an icon directory of type 2 whose first image (a 32-bit DIB
// with its AND mask, or a PNG) lies inside the file. "" when sound.
std::string ReadCur(const std::string& b, TCursorImage& out) {
    // 22 bytes are the 6-byte directory and one 16-byte entry, which covers the fixed offsets read
    // below up to the data offset at 18.
    if (b.size() < 22) return "too short";
    if (U16(b, 0) != 0 || U16(b, 2) != 2 || U16(b, 4) < 1) return "not a cursor directory";
    // The directory stores a size in one byte, where 0 stands for 256.
    out.width = static_cast<uint8_t>(b[6]) ? static_cast<uint8_t>(b[6]) : 256;
    out.height = static_cast<uint8_t>(b[7]) ? static_cast<uint8_t>(b[7]) : 256;
    out.hotX = static_cast<int>(U16(b, 10));
    out.hotY = static_cast<int>(U16(b, 12));
    // Both values are 32 bits wide in the file; holding them in 64 bits keeps their sum from
    // wrapping past the length check. The minimum of 40 makes the DIB header fields below
    // readable.
    const uint64_t size = U32(b, 14), offset = U32(b, 18);
    if (offset + size > b.size() || size < 40) return "image outside the file";
    if (out.hotX >= out.width || out.hotY >= out.height) return "hot spot outside the image";
    // For a PNG image only the signature is looked at; its own size is not compared with the
    // directory.
    if (b.compare(offset, 4, "\x89PNG") == 0) return "";
    if (U32(b, offset) != 40) return "image is neither a DIB nor a PNG";
    const int32_t w = static_cast<int32_t>(U32(b, offset + 4));
    const int32_t h = static_cast<int32_t>(U32(b, offset + 8));
    const uint32_t bits = U16(b, offset + 14);
    // A cursor's DIB states twice the height, because the AND mask rows follow the colour rows.
    // This comparison also bounds w to 1 to 256 before it is used in the sums below.
    if (w != out.width || h != 2 * out.height) return "DIB size differs from the directory";
    // Header, colour rows and one-bit mask rows padded to 4 bytes. A 32 x 32 image at 32 bits
    // needs 40 + 4096 + 128 = 4264 bytes.
    const uint64_t need = 40 + uint64_t{bits} * w / 8 * out.height +
                          static_cast<uint64_t>((w + 31) / 32 * 4) * out.height;
    if (bits != 32 || need > size) return "DIB is not a 32-bit image with its mask";
    return "";
}

// An animated cursor: RIFF "ACON" with an "anih" header and a "fram" list of
// cursor files. "" when sound.
std::string ReadAni(const std::string& b, int& frames, int& jiffies,
                    std::vector<TCursorImage>& images) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "ACON") != 0)
        return "not a RIFF ACON file";
    // The RIFF size leaves out its own 8-byte header, hence the 8 added here.
    if (uint64_t{U32(b, 4)} + 8 != b.size()) return "RIFF size differs from the file";
    bool header = false;
    // Walks the chunks after the 12-byte RIFF header. Kinds other than "anih" and the "fram" list
    // are stepped over, and a tail too short for a chunk header ends the walk.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const size_t len = U32(b, at + 4), body = at + 8;
        if (body + len > b.size()) return "chunk " + id + " runs past the end";
        if (id == "anih") {
            // The header fields read here end at byte 36: the frame count at 4, the display time
            // in sixtieths of a second at 28 and the flags at 32. Bit 0 of the flags says that the
            // frames are icon or cursor files.
            if (len < 36) return "short anih";
            frames = static_cast<int>(U32(b, body + 4));
            jiffies = static_cast<int>(U32(b, body + 28));
            if ((U32(b, body + 32) & 1) == 0) return "frames are not cursor files";
            header = true;
        } else if (id == "LIST" && len >= 4 && b.compare(body, 4, "fram") == 0) {
            // The frames begin after the 4-byte list type. The bound is the end of the list, not
            // of the file, so a frame cannot reach into the next chunk.
            for (size_t f = body + 4; f + 8 <= body + len;) {
                const size_t flen = U32(b, f + 4);
                if (b.compare(f, 4, "icon") != 0 || f + 8 + flen > body + len)
                    return "bad frame chunk";
                TCursorImage image;
                // The frame is cut out as a string of its own because offsets inside a cursor file
                // count from that file's start. The number in the message is the zero-based frame
                // index.
                const std::string fault = ReadCur(b.substr(f + 8, flen), image);
                if (!fault.empty()) return "frame " + std::to_string(images.size()) + ": " + fault;
                images.push_back(image);
                // Chunks start on even offsets, so an odd length is followed by a padding byte
                // that the length does not count: 5 bytes of data advance by 8 + 5 + 1 = 14. The
                // outer loop does the same.
                f += 8 + flen + (flen & 1);
            }
        }
        at = body + len + (len & 1);
    }
    if (!header) return "no anih header";
    // The count is tested for being positive before it is cast. A caller that gets "" can
    // therefore rely on at least one image.
    if (frames < 1 || static_cast<size_t>(frames) != images.size())
        return "anih counts " + std::to_string(frames) + " frames, the list holds " +
               std::to_string(images.size());
    return "";
}

// Picture names written in data or scripts: "images\..." and "cards\...";
// folders ("images\cstyle\") are not pictures.
std::vector<std::string> PictureNames(const std::string& text) {
    // Only backslash paths match. The character set includes the dot and the backslash, so
    // subfolders and extensions are taken along, and the match ends at a quote or a space.
    static const std::regex name(R"((?:images|cards)\\[A-Za-z0-9_.\\-]+)", std::regex::icase);
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
        std::string n = it->str();
        // Drops a full stop that ended a sentence around the name. The string cannot run empty, as
        // the match begins with a folder name and a backslash.
        while (n.back() == '.')
            n.pop_back();
        if (n.back() != '\\') names.push_back(n);
    }
    return names;
}

// Style pictures named in scripts: CustomStyle.<group>\IMAGE...=name[,LOW],
// loaded from images\cstyle\.
std::vector<std::string> StylePictureNames(const std::string& text) {
    static const std::regex image(
        R"(CustomStyle\.[^\\\s]+\\IMAGE(?:OVER|DOWN|DEFAULT|FOCUSED|DISABLED)?\s*=\s*"?([^,"\s]+))",
        std::regex::icase);
    // The captured name stops at a comma, quote or space, which leaves out a ",LOW" suffix.
    // "CustomStyle.MBOk\IMAGEOVER=mbok_over,LOW" gives "images\cstyle\mbok_over".
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it)
        names.push_back("images\\cstyle\\" + (*it)[1].str());
    return names;
}

// The window masks, their scale and the window each shapes.
struct TMaskCase {
    const char* mask;
    // Window pixels per mask pixel along each side.
    uint8_t scale;
    const char* window;  // the picture the window draws at its origin
    int32_t windowWidth, windowHeight;
};
const TMaskCase Masks[] = {
    {"images\\NewGame\\mask.bmp", 1, "images\\NewGame\\base", 1024, 550},
    {"images\\options\\mask.bmp", 2, "images\\Options\\base", 675, 479},
    {"images\\help\\mask.bmp", 1, "images\\help\\book", 1024, 728},
    {"images\\newacc\\mask.bmp", 1, "images\\NewAcc\\base", 560, 510},
};

uint8_t MaskScale(const std::string& name) {
    // Names from the directory walk use forward slashes, while the table uses backslashes, so they
    // are converted before comparing. A mask that is not in the table gets scale 1.
    for (const TMaskCase& m : Masks) {
        if (SameText(m.mask, SlashesToBackslashes(name))) return m.scale;
    }
    return 1;
}

class PictureInventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("ORV_SOURCE_DIR");
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_NE(source, nullptr) << "ORV_SOURCE_DIR is not set";
        root = source;
        // Saved before the change below. The working directory belongs to the whole process, so
        // other tests would look for their files in the wrong place if it were not restored.
        previous = fs::current_path();
        // The game finds its pictures relative to its base folder.
        fs::current_path(root + "/data");
        TFormatSupport s;
        for (uint8_t f : {FmtA8, FmtA4R4G4B4, FmtR5G6B5, FmtX1R5G5B5, FmtA1R5G5B5, FmtR8G8B8,
                          FmtX8R8G8B8, FmtA8R8G8B8, FmtDXT1, FmtDXT2, FmtDXT3, FmtDXT5}) {
            s.texture[f] = true;
        }
        SetCurrentFormatSupport(s);
    }
    void TearDown() override {
        // Empty when SetUp stopped before saving the folder; there is nothing to go back to then.
        if (!previous.empty()) fs::current_path(previous);
    }

    // Loads a picture as the screens do (packed, reserve 512 x 512); the
    // loader's error text, or "" with its size.
    std::string Load(const std::string& name, int32_t& w, int32_t& h) {
        // The picture is freed as soon as its size is known, so a run over many files does not
        // pile up textures. On an error w and h stay as they were, so callers look at the returned
        // text first.
        try {
            TDxManagedTexture* image = LoadImageFromFile(manager, name, 512, 512, false, FmtNone);
            w = image->width;
            h = image->height;
            manager.FreeImage(image);
            return "";
        } catch (const TBaseException& e) {
            return e.Text();
        }
    }

    // Loads a picture or reads a mask and checks the entry's size rule; the faults.
    void Check(const TEntry& e, std::vector<std::string>& faults) {
        // Faults are added to the caller's list, so one run reports many bad pictures. A picture
        // that fails to load returns early and does not also get a size fault for 0 x 0.
        int32_t w = 0, h = 0;
        if (Extension(e.name) == ".bmp") {
            try {
                TBitmapRegion region(e.name, MaskScale(e.name));
                // Bitmap rows are padded to 4 bytes. At one bit per pixel a mask 1024 wide has
                // rows of 128 bytes; at eight bits they would be 1024.
                if (region.rowSize != (region.maskWidth + 31) / 32 * 4)
                    faults.push_back(e.name + ": mask is not one bit per pixel");
                // The size in mask pixels, before scaling, is what the inventory rule is compared
                // with.
                w = region.maskWidth;
                h = region.maskHeight;
            } catch (const TBaseException& x) {
                faults.push_back(x.Text());
                return;
            }
        } else {
            const std::string fault = Load(e.name, w, h);
            if (!fault.empty()) {
                faults.push_back(fault);
                return;
            }
        }
        const std::string fault = SizeFault(e, w, h);
        if (!fault.empty()) faults.push_back(fault);
    }

    std::vector<TEntry> Inventory() {
        std::vector<TEntry> entries;
        std::istringstream in(ReadText(root + "/art/inventory.txt"));
        std::string line;
        // The number counts comment and blank lines too, so it matches the line an editor shows.
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, '\t');)
                f.push_back(field);
            TEntry e;
            // With any other number of fields the name stays empty, and the line is reported below
            // together with those whose rule is unknown.
            if (f.size() == 4) {
                e.name = f[0];
                e.rule = f[1] == "=" ? '=' : f[1] == ">=" ? '>' : f[1] == "-" ? '-' : '?';
                e.width = std::atoi(f[2].c_str());
                e.height = std::atoi(f[3].c_str());
            }
            if (e.name.empty() || e.rule == '?') {
                ADD_FAILURE() << "art/inventory.txt line " << number
                              << " is not name, rule, width, height";
                // Reading goes on after a bad line, so one run names the others as well.
                continue;
            }
            entries.push_back(e);
        }
        return entries;
    }

    std::string root;
    fs::path previous;
    // Has to stand before the manager, whose initialiser uses it; members are initialised in the
    // order they are declared.
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 256 * 1024};
};

TEST_F(PictureInventoryTest, EveryInventoryPictureLoadsWithItsSize) {
    const std::vector<TEntry> entries = Inventory();
    // An empty list would let the loop below pass without checking a picture.
    ASSERT_FALSE(entries.empty()) << "art/inventory.txt lists no pictures";
    std::vector<std::string> faults;
    for (const TEntry& e : entries) {
        const std::string ext = Extension(e.name);
        if (ext == ".ani" || ext == ".cur") {
            if (!FileExists(e.name)) faults.push_back(e.name + " not found");
            continue;  // read by CursorFilesAgreeWithTheCursorPictures
        }
        // A name with an extension picks its file directly, so only names without one can be
        // ambiguous. The picture is still loaded and measured after such a fault.
        if (ext.empty()) {
            // A second file of the same name would be shadowed by the loader's order.
            std::vector<std::string> found;
            for (const char* x : LoaderExtensions) {
                if (FileExists(e.name + x)) found.push_back(x);
            }
            if (found.size() > 1)
                faults.push_back(e.name + ": several files (" + found[0] + ", " + found[1] +
                                 ") and the loader takes the first");
        }
        Check(e, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Join(faults);
}

TEST_F(PictureInventoryTest, MasksShapeTheirWindows) {
    for (const TMaskCase& m : Masks) {
        SCOPED_TRACE(m.mask);
        TBitmapRegion region(m.mask, m.scale);
        // The region covers the window to within one mask pixel.
        EXPECT_GE(region.width, m.windowWidth);
        // With the lower bound this allows less than one mask pixel of excess. The options window
        // is 675 wide at scale 2, so 675 and 676 pass and 677 fails.
        EXPECT_LT(region.width, m.windowWidth + m.scale);
        EXPECT_GE(region.height, m.windowHeight);
        EXPECT_LT(region.height, m.windowHeight + m.scale);

        // The window takes the mouse where its picture is solid: an inverted
        // mask, or one made from another shape, disagrees widely.
        TDxManagedTexture* window = LoadImageFromFile(manager, m.window, -1, -1, false, FmtNone);
        // Kept in a variable and asserted only after the picture is freed, since a failing ASSERT
        // leaves the function at once. The format is part of it because the loop below reads alpha
        // as the fourth byte of a 4-byte pixel.
        const bool sized = window->width == m.windowWidth && window->height == m.windowHeight &&
                           window->pixelFormat == FmtA8R8G8B8;
        int64_t agree = 0;
        if (sized) {
            window->Lock(0);
            const TRawImage pixels = window->GetRawImage();
            for (int32_t y = 0; y < m.windowHeight; ++y) {
                const uint8_t* row = pixels.Row(y);
                // The region is asked at one more than the picture's coordinates, so pixel (0, 0)
                // is tested as point (1, 1). A pixel counts as solid from alpha 128 up.
                for (int32_t x = 0; x < m.windowWidth; ++x)
                    agree += region.TestPoint(x + 1, y + 1) == (row[x * 4 + 3] >= 128);
            }
            window->Unlock();
        }
        manager.FreeImage(window);
        ASSERT_TRUE(sized) << m.window << " is not an ARGB picture of the window's size";
        // A tenth of the pixels may differ, which leaves room for soft edges and coarse mask
        // pixels. For 675 x 479 = 323325 pixels at least 290993 must agree.
        EXPECT_GE(static_cast<double>(agree) / (m.windowWidth * m.windowHeight), 0.9)
            << "mask and picture agree on " << agree << " pixels";
    }
}

TEST_F(PictureInventoryTest, PortraitsRunFromOneWithoutGapsByExactName) {
    const std::vector<std::string> files = ListFiles("images\\faces", "face*");
    auto isPicture = [](const std::string& file) {
        for (const char* x : LoaderExtensions) {
            if (Extension(file) == x) return true;
        }
        return false;
    };
    std::vector<std::string> faults;
    int count = 0;
    for (int n = 1; n < 101; ++n) {
        const std::string stem = "face" + std::to_string(n);
        std::string file;
        for (const std::string& f : files) {
            // The whole stem is compared, so "face10.png" does not match face1. If several files
            // share the stem, the first one listed is kept.
            if (file.empty() && SameText(Stem(f), stem) && isPicture(f)) file = f;
        }
        // The first missing number ends the run, and count keeps the last one found. Files beyond
        // the gap are reported by the second loop.
        if (file.empty()) break;
        count = n;
        // The extension-less name goes to this portrait, never to face10 for face1.
        const std::string found = FindPictureFile("images\\faces\\" + stem);
        // FindPictureFile returns a path, so only its last part is compared with the file from the
        // listing.
        if (!SameText(fs::path(found).filename().string(), file))
            faults.push_back(stem + " resolves to " + (found.empty() ? "nothing" : found));
        int32_t w = 0, h = 0;
        const std::string fault = Load("images\\faces\\" + file, w, h);
        if (!fault.empty()) {
            faults.push_back(fault);
            continue;
        }
        // The windows clip portraits to 150 x 170 and the profile to 152 x 172 drawn 20 px higher.
        const std::string size = SizeFault({file, '>', 152, 192}, w, h);
        if (!size.empty()) faults.push_back(size);
    }
    EXPECT_GE(count, 40) << "portraits without a gap from face1";
    // Every portrait file belongs to the run: one beyond a gap would never be shown.
    for (const std::string& f : files) {
        // The listing pattern makes names begin with "face", so cutting four characters is within
        // range; a file called just "face.png" leaves an empty string and is reported.
        const std::string digits = Stem(f).substr(4);
        const bool numbered =
            !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
        // With a run of 40, "face42.png" is reported for its number, "face7b.png" for the letter
        // and "face7.doc" for its extension.
        if (!numbered || std::atoi(digits.c_str()) > count || !isPicture(f))
            faults.push_back(f + " is not one of the portraits face1 .. face" +
                             std::to_string(count));
    }
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(PictureInventoryTest, CursorFilesAgreeWithTheCursorPictures) {
    // The start-up's cursors: the file it names and the cursor's section of
    // images\cursors\cursors.ctl, where the host reads the pictures it shows.
    struct Case {
        const char* file;
        const char* section;
    };
    const Case cases[] = {{"images\\cursors\\default32.ani", "default"},
                          {"images\\cursors\\clock.cur", "clock"}};
    TControlFile table(ResolvePath("images\\cursors\\cursors.ctl"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadWholeFile(c.file);
        std::vector<TCursorImage> images;
        // A .cur file holds a still picture, so it keeps one frame and skips the animation checks
        // at the end.
        int frames = 1, jiffies = 0;
        if (Extension(c.file) == ".ani") {
            ASSERT_EQ(ReadAni(bytes, frames, jiffies, images), "");
        } else {
            images.resize(1);
            ASSERT_EQ(ReadCur(bytes, images[0]), "");
        }
        // Keys in the table are the section name, a backslash and the field, such as
        // "default\HotX".
        const std::string s = c.section + std::string("\\");
        const int hotX = table.ReadInt(s + "HotX"), hotY = table.ReadInt(s + "HotY");
        // All frames must share the hot spot, because the table has a single pair per cursor.
        for (const TCursorImage& i : images) {
            EXPECT_EQ(i.hotX, hotX);
            EXPECT_EQ(i.hotY, hotY);
        }
        int32_t w = 0, h = 0;
        ASSERT_EQ(Load("images\\cursors\\" + table.ReadString(s + "file"), w, h), "");
        // images[0] exists here: ReadAni accepts a file only with one frame or more, and the other
        // branch makes one entry. The picture is compared with the first frame's size.
        EXPECT_EQ(w, images[0].width);
        EXPECT_EQ(h, images[0].height);
        if (frames > 1) {
            EXPECT_EQ(table.ReadInt(s + "Frames"), frames);
            // A frame lasts jiffies / 60 s in the file.
            EXPECT_NEAR(table.ReadInt(s + "FrameMs"), jiffies * 1000 / 60, 17);
            // The host reads the frames from the strip NAME_frames beside the picture.
            const std::string file = table.ReadString(s + "file");
            // The suffix goes before the extension, so "a.png" leads to "a_frames.png". The frames
            // lie side by side: 8 frames of 32 x 32 need a strip of 256 x 32.
            ASSERT_EQ(Load("images\\cursors\\" + Stem(file) + "_frames" + Extension(file), w, h),
                      "");
            EXPECT_EQ(w, frames * images[0].width);
            EXPECT_EQ(h, images[0].height);
        }
    }
}

TEST_F(PictureInventoryTest, EveryPictureNamedInDataAndScriptsLoads) {
    // Tries both name scanners on a known line first. A pattern that matched nothing would
    // otherwise let the loops below pass with no picture loaded.
    ASSERT_EQ(PictureNames("UIIMAGE 0 0 8 8 \"images\\Combat\\arrow\" Root"),
              std::vector<std::string>{"images\\Combat\\arrow"});
    ASSERT_EQ(StylePictureNames("CustomStyle.MBOk\\IMAGEOVER=mbok_over,LOW"),
              std::vector<std::string>{"images\\cstyle\\mbok_over"});
    std::vector<std::string> sources = ListFiles(".", "*.ctl");
    for (const std::string& s : ListFiles("Scripts", "*.txt"))
        sources.push_back("Scripts/" + s);
    ASSERT_FALSE(sources.empty());
    std::vector<std::string> faults;
    for (const std::string& source : sources) {
        const std::string text = ReadText(ResolvePath(source));
        for (const std::string& name : PictureNames(text)) {
            // A separate list for each name, so that the faults can be prefixed with the file that
            // mentions the picture.
            std::vector<std::string> own;
            Check({name, '-', 0, 0}, own);
            for (const std::string& f : own)
                faults.push_back(source + ": " + f);
        }
        // Style pictures are packed into 512 x 512 textures.
        for (const std::string& name : StylePictureNames(text)) {
            // A size is judged only after a successful load, as w and h mean nothing otherwise.
            // 512 itself is still allowed on either side.
            int32_t w = 0, h = 0;
            const std::string fault = Load(name, w, h);
            if (!fault.empty())
                faults.push_back(source + ": " + fault);
            else if (w > 512 || h > 512)
                faults.push_back(source + ": " + name + ": " + SizeText(w, h) +
                                 ", at most 512x512");
        }
    }
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(PictureInventoryTest, EveryPictureFileLoadsAndNoNamesDifferOnlyInCase) {
    std::vector<std::string> faults;
    // The recursive walk gives the entries below "." but not "." itself, so it is put in first.
    std::vector<fs::path> folders{"."};
    for (const fs::directory_entry& d : fs::recursive_directory_iterator("."))
        if (d.is_directory()) folders.push_back(d.path());
    // Of two names that differ only in case, ResolvePath would take one.
    for (const fs::path& folder : folders) {
        // Lower-cased names that differed only in case become equal, and sorting puts them side by
        // side for adjacent_find. One pair is reported per folder, even if there are more.
        std::vector<std::string> names;
        for (const fs::directory_entry& c : fs::directory_iterator(folder))
            names.push_back(LowerCase(c.path().filename().string()));
        std::sort(names.begin(), names.end());
        const auto twin = std::adjacent_find(names.begin(), names.end());
        if (twin != names.end())
            faults.push_back(folder.generic_string() + ": two entries named " + *twin);
    }
    for (const char* top : {"images", "cards"}) {
        for (const fs::directory_entry& d : fs::recursive_directory_iterator(top)) {
            // Forward slashes on any platform, which the "images/cstyle/" test below depends on.
            // MaskScale converts them back for its table.
            const std::string path = d.path().generic_string();
            const std::string ext = Extension(path);
            if (!d.is_regular_file()) continue;
            if (ext == ".bmp") {
                Check({path, '-', 0, 0}, faults);
                continue;
            }
            // Other files in these folders, such as cursors and control files, are passed over.
            if (std::find(std::begin(LoaderExtensions), std::end(LoaderExtensions), ext) ==
                std::end(LoaderExtensions))
                continue;
            // The rfind call with position 0 below tests whether the path starts with the style
            // folder. The limit of 512 x 512 applies there only; pictures elsewhere just have to
            // load.
            int32_t w = 0, h = 0;
            const std::string fault = Load(path, w, h);
            if (!fault.empty())
                faults.push_back(fault);
            else if (path.rfind("images/cstyle/", 0) == 0 && (w > 512 || h > 512))
                faults.push_back(path + ": " + SizeText(w, h) +
                                 ", style pictures are at most 512x512");
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << Join(faults);
}

}  // namespace
}  // namespace orv
