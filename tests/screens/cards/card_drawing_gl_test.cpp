// Card drawing on the real OpenGL back end, headless: each size puts its
// picture, frame, numbers, name and marks at the right pixels; the plain look
// (no picture files) against a small golden picture; the small-card sheet is
// cut into pictures and grey copies, and written when it is missing. The
// pictures are small ones written here, so the checks follow this code and
// not the game's art.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/png_reader.h"
#include "engine/render/texture_manager.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"
#include "tests/ui/gl_ui_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t Background = 0xFF000000;
constexpr uint32_t SmallColour = 0xFF2040A0;   // Goblin Warrior's cell in the sheet
constexpr uint32_t MediumColour = 0xFFA02020;  // cards\GoblinWarrior.tga
constexpr uint32_t LargeColour = 0xFF20A020;   // cards\GoblinWarriorlarge.tga
constexpr uint32_t IconColour = 0xFF8080FF;    // cards\Stakes.tga
constexpr uint32_t FrameColour = 0xFF00FF00;   // the border of images\combat\ramka
constexpr uint32_t LockColour = 0xFFFF00FF;

int IdOf(const std::string& name) {
    for (int id = 0; id <= LastCardId; ++id)
        if (CardInfo(id).Name == name) return id;
    ADD_FAILURE() << "no card " << name;
    return 0;
}

const int GoblinWarrior = IdOf("Goblin Warrior"), FireRain = IdOf("Fire Rain"),
          Stakes = IdOf("Stakes"), Dryad = IdOf("Dryad"), BlizzardTotem = IdOf("Blizzard Totem");

// A 32-bit TGA, rows top-down.
void WriteTga(const fs::path& path, int w, int h, const std::function<uint32_t(int, int)>& argb) {
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> bytes(18 + static_cast<size_t>(w) * h * 4, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(w);
    bytes[13] = static_cast<uint8_t>(w >> 8);
    bytes[14] = static_cast<uint8_t>(h);
    bytes[15] = static_cast<uint8_t>(h >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb(x, y);
            std::memcpy(&bytes[18 + (static_cast<size_t>(y) * w + x) * 4], &c, 4);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The shared pictures every folder below has.
void WriteSharedPictures(const fs::path& root) {
    WriteTga(root / "images/combat/ramka.tga", 98, 127, [](int x, int y) -> uint32_t {
        return x < 2 || y < 2 || x > 95 || y > 124 ? FrameColour : 0;
    });
    WriteTga(root / "images/combat/locked.tga", 40, 34, [](int, int) { return LockColour; });
    WriteTga(root / "images/combat/particles.tga", 384, 64, [](int, int) { return 0xFFFFFFFFu; });
}

// A folder with pictures for Goblin Warrior and Stakes only.
std::string PicturesFolder() {
    const fs::path root = fs::path(test::TestTmp()) / "pictures";
    if (fs::exists(root)) return root.string();
    WriteSharedPictures(root);
    const int gw = SmallCardCell * GoblinWarrior;
    WriteTga(root / "cards/smallcards.tga", SmallSheetWidth, SmallCardHeight,
             [gw](int x, int) -> uint32_t {
                 if (x >= gw && x < gw + SmallCardWidth) return SmallColour;
                 return 0x56565656u;
             });
    WriteTga(root / "cards/GoblinWarrior.tga", CardWidth, CardHeight,
             [](int, int) { return MediumColour; });
    WriteTga(root / "cards/GoblinWarriorlarge.tga", LargeCardWidth, LargeCardHeight,
             [](int, int) { return LargeColour; });
    WriteTga(root / "cards/Stakes.tga", CardIconSize, CardIconSize,
             [](int, int) { return IconColour; });
    return root.string();
}

// Runs the test in a folder as the working folder.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::string& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~TWorkingFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

uint32_t At(const std::vector<uint32_t>& screen, int x, int y) {
    return screen[static_cast<size_t>(y) * test::ScreenWidth + x];
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    return test::ChannelDifference(a | 0xFF000000u, b | 0xFF000000u) <= tolerance;
}

// Some pixel in the rectangle has the colour.
bool Shows(const std::vector<uint32_t>& screen, const TRect& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Near(At(screen, x, y), colour, 8)) return true;
    return false;
}

std::string PictureText(uint32_t c) {
    std::ostringstream s;
    s << std::hex << c;
    return s.str();
}

class CardDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics = &test::UIGraphics();
        SetPainter(graphics->painter);
        for (TFontSlot* slot : {&MainFont, &LargeFont, &SmallFont, &HugeFont})
            slot->font = graphics->font;
        SetWantedCard(0, 0);
        ClearCardMarks();
    }
    void TearDown() override {
        FreeCardPictures();
        SetPainter(nullptr);
        here.reset();
    }
    // Card pictures are looked for on first use too: the test stays in the folder.
    void Load(const std::string& folder) {
        here.reset();
        here = std::make_unique<TWorkingFolder>(folder);
        LoadCardPictures(*graphics->manager);
    }
    std::vector<uint32_t> Screen() {
        return test::ReadScreen({0, 0, test::ScreenWidth, test::ScreenHeight});
    }

    test::TUIGraphics* graphics = nullptr;
    std::unique_ptr<TWorkingFolder> here;
};

TEST_F(CardDrawingTest, SmallCardsShowTheirPictureNumberLockAndStates) {
    Load(PicturesFolder());
    ASSERT_NE(SmallCardPicture(GoblinWarrior, false), nullptr);
    test::BeginTestFrame(Background);
    DrawSmallCard(GoblinWarrior, 10, 20, true, false, false, false, 255, 7);
    DrawSmallCard(GoblinWarrior, 70, 20, false, false, false, true, 255, 3);   // greyed
    DrawSmallCard(GoblinWarrior, 130, 20, false, false, true, false, 255, 3);  // hovered
    DrawSmallCard(GoblinWarrior, 190, 20, false, true, false, false, 255, 3);  // highlighted
    const auto s = Screen();
    test::EndTestFrame();
    // The picture fills the card; the lock mark sits at (x + 2, y + 24).
    EXPECT_TRUE(Near(At(s, 10 + 40, 20 + 15), SmallColour)) << PictureText(At(s, 50, 35));
    EXPECT_TRUE(Near(At(s, 10 + 2, 20 + 24), LockColour));
    EXPECT_TRUE(Near(At(s, 10 + 41, 20 + 24 + 33), LockColour));
    EXPECT_TRUE(Near(At(s, 10 + 42, 20 + 24 + 34), SmallColour));
    // The number in the top-left corner, in the cream text colour.
    EXPECT_TRUE(Shows(s, {13, 22, 20, 31}, 0xFFFFFFC0));
    EXPECT_FALSE(Shows(s, {30, 22, 40, 31}, 0xFFFFFFC0));
    // Greyed: the grey copy; hovered: the picture brightened by 0x20 a channel.
    EXPECT_TRUE(Near(At(s, 70 + 40, 20 + 55), GreyPixel(SmallColour)))
        << PictureText(At(s, 110, 75));
    EXPECT_TRUE(Near(At(s, 130 + 40, 20 + 55), 0xFF2850C8)) << PictureText(At(s, 170, 75));
    EXPECT_TRUE(Near(At(s, 10 + 40, 20 + 55), SmallColour) == false);  // under the lock
    // Highlighted: the frame round the card.
    EXPECT_TRUE(Near(At(s, 190, 20 + 30), 0xFFFF8060));
    EXPECT_TRUE(Near(At(s, 190 + 44, 20 + 30), 0xFFFF8060));
}

TEST_F(CardDrawingTest, MediumCardsSitInTheirFrameWithNumbersAtTheBottom) {
    Load(PicturesFolder());
    test::BeginTestFrame(Background);
    DrawCard(GoblinWarrior, 20, 30, 255, "12", "12", "4");
    const auto s = Screen();
    test::EndTestFrame();
    EXPECT_TRUE(Near(At(s, 20 + 45, 30 + 40), MediumColour));
    EXPECT_TRUE(Near(At(s, 20, 30), MediumColour));
    EXPECT_TRUE(Near(At(s, 20 + 89, 30 + 119), MediumColour));
    // The frame at (x - 4, y - 3), 98 x 127.
    EXPECT_TRUE(Near(At(s, 16, 27), FrameColour));
    EXPECT_TRUE(Near(At(s, 16 + 97, 27 + 126), FrameColour));
    EXPECT_TRUE(Near(At(s, 18, 60), MediumColour) == false);
    // The attack centred at (x + 10, y + 107), life "12/12" centred at (x + 78, y + 107).
    EXPECT_TRUE(Shows(s, {22, 137, 38, 147}, 0xFFF08080));
    EXPECT_TRUE(Shows(s, {80, 137, 116, 147}, 0xFF80F080));
    EXPECT_FALSE(Shows(s, {40, 137, 75, 147}, 0xFF80F080));
}

TEST_F(CardDrawingTest, LargeCardsAndIconsUseTheirPictures) {
    Load(PicturesFolder());
    test::BeginTestFrame(Background);
    DrawLargeCard(GoblinWarrior, 0, 0, 255);
    DrawCardIcon(Stakes, 200, 10, 255);
    const auto s = Screen();
    test::EndTestFrame();
    EXPECT_TRUE(Near(At(s, 0, 0), LargeColour));
    EXPECT_TRUE(Near(At(s, 179, 239), LargeColour));
    EXPECT_TRUE(Near(At(s, 180, 100), Background));
    EXPECT_TRUE(Near(At(s, 200, 10), IconColour));
    EXPECT_TRUE(Near(At(s, 234, 44), IconColour));
    EXPECT_TRUE(Near(At(s, 235, 45), Background));
}

// The plain look: coloured rectangles by kind with the name, one word a line.
TEST_F(CardDrawingTest, WithoutPicturesEveryCardShowsItsPlainLook) {
    const fs::path empty = fs::path(test::TestTmp()) / "plain";
    fs::remove_all(empty);
    WriteSharedPictures(empty);
    Load(empty.string());
    test::BeginTestFrame(Background);
    DrawSmallCard(FireRain, 4, 4, false, false, false, false, 255, 2);
    DrawCard(Dryad, 60, 7, 255, "10", "10", "2");
    DrawCardIcon(BlizzardTotem, 162, 4, 255);
    const TRect region{0, 0, 200, 132};
    const auto s = test::ReadScreen(region);
    test::EndTestFrame();
    auto px = [&s](int x, int y) { return s[static_cast<size_t>(y) * 200 + x]; };
    EXPECT_TRUE(Near(px(4 + 30, 4 + 50), 0xFF306070));        // spell, small
    EXPECT_TRUE(Near(px(4, 4 + 40), 0xFFFFFFC0));             // its border in the text colour
    EXPECT_TRUE(Near(px(60 + 80, 7 + 95), 0xFF306030));       // creature, medium
    EXPECT_TRUE(Near(px(162 + 20, 4 + 30), 0xFF603070));      // enchantment icon
    EXPECT_TRUE(Near(px(162, 4 + 20), 0xFFFFFFC0));
    // The golden picture: words placed and centred as the look wants them.
    const std::string golden = test::SourceDir() + "/tests/screens/cards/golden/plain_cards.png";
    auto write = [&](const std::string& to) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 200;
        image.height = 132;
        image.format = PNG_FORMAT_BGRA;
        return png_image_write_to_file(&image, to.c_str(), 0, s.data(), 200 * 4, nullptr) != 0;
    };
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
        fs::create_directories(fs::path(golden).parent_path());
        ASSERT_TRUE(write(golden));
        return;
    }
    const std::string bytes = ReadWholeFile(golden);
    const auto picture = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(picture->width, 200);
    ASSERT_EQ(picture->height, 132);
    int differing = 0;
    for (int y = 0; y < 132; ++y) {
        for (int x = 0; x < 200; ++x) {
            uint32_t g;
            std::memcpy(&g, picture->Row(y) + x * 4, 4);
            if (!Near(g, px(x, y), 2)) ++differing;
        }
    }
    if (differing > 0) write(test::TestTmp() + "/plain_cards.png");
    EXPECT_EQ(differing, 0) << "drawn: " << test::TestTmp() << "/plain_cards.png";
}

TEST_F(CardDrawingTest, CardsOfTheWantedKindLeaveMarksUnlessGreyed) {
    Load(PicturesFolder());
    test::BeginTestFrame(Background);
    SetWantedCard(ckCreature, 0);
    DrawSmallCard(GoblinWarrior, 10, 20, false, false, false, false, 255, 2);
    DrawSmallCard(GoblinWarrior, 60, 20, false, false, false, true, 255, 2);  // greyed
    DrawSmallCard(FireRain, 110, 20, false, false, false, false, 255, 2);     // a spell
    EXPECT_EQ(CardMarks(), (std::vector<TPoint>{{45, 62}}));
    ClearCardMarks();
    SetWantedCard(WantedCardId, FireRain);
    DrawSmallCard(GoblinWarrior, 10, 20, false, false, false, false, 255, 2);
    DrawSmallCard(FireRain, 110, 20, false, false, false, false, 255, 2);
    EXPECT_EQ(CardMarks(), (std::vector<TPoint>{{145, 62}}));
    ClearCardMarks();
    SetWantedCard(ckCreature, 0);
    for (int i = 0; i < 40; ++i) DrawSmallCard(GoblinWarrior, 10, 20, false, false, false, false, 255, 2);
    EXPECT_EQ(CardMarks().size(), static_cast<size_t>(MaxCardMarks));
    test::EndTestFrame();
}

TEST_F(CardDrawingTest, TheSheetIsCutIntoPicturesAndGreyCopies) {
    Load(PicturesFolder());
    TDxManagedTexture* small = SmallCardPicture(GoblinWarrior, false);
    TDxManagedTexture* grey = SmallCardPicture(GoblinWarrior, true);
    ASSERT_TRUE(small && grey);
    EXPECT_EQ(small->width, SmallCardCell);
    EXPECT_EQ(small->height, SmallCardHeight);
    EXPECT_EQ(grey->name.substr(0, 3), "GR_");
    grey->Lock(0);
    uint32_t p;
    std::memcpy(&p, grey->data + 5 * grey->pitch + 10 * 4, 4);
    grey->Unlock();
    EXPECT_EQ(p, GreyPixel(SmallColour));
    // Cells left as the sheet's fill hold no picture: those cards keep the plain look.
    EXPECT_EQ(SmallCardPicture(FireRain, false), nullptr);
    EXPECT_NE(CardIconPicture(Stakes), nullptr);
    EXPECT_EQ(CardIconPicture(BlizzardTotem), nullptr);
}

TEST_F(CardDrawingTest, AMissingSheetIsWrittenAsTheFillAndReadBackAsNoPictures) {
    const fs::path root = fs::path(test::TestTmp()) / "nosheet";
    fs::remove_all(root);
    WriteSharedPictures(root);
    Load(root.string());
    const fs::path sheet = root / "cards" / "smallcards.tga";
    ASSERT_TRUE(fs::exists(sheet));
    const std::string bytes = ReadWholeFile(sheet.string());
    ASSERT_GE(bytes.size(), 18u + static_cast<size_t>(SmallSheetWidth) * SmallCardHeight * 4);
    const auto u8 = [&bytes](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    EXPECT_EQ(u8(12) | u8(13) << 8, SmallSheetWidth);
    EXPECT_EQ(u8(14) | u8(15) << 8, SmallCardHeight);
    EXPECT_EQ(u8(16), 32);
    size_t other = 0;
    for (size_t i = 18; i < 18 + static_cast<size_t>(SmallSheetWidth) * SmallCardHeight * 4; ++i)
        other += u8(i) != SmallSheetFill;
    EXPECT_EQ(other, 0u);
    for (int id = 0; id <= LastCardId; ++id) EXPECT_EQ(SmallCardPicture(id, false), nullptr);
    // Read again: the written sheet gives no pictures and is not written anew.
    const auto written = fs::last_write_time(sheet);
    FreeCardPictures();
    Load(root.string());
    EXPECT_EQ(fs::last_write_time(sheet), written);
    EXPECT_EQ(SmallCardPicture(GoblinWarrior, false), nullptr);
}

}  // namespace
}  // namespace orv
