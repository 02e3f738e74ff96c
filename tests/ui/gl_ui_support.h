// The real back end for the interface's pixel tests: an OpenGL device made
// once per test binary (headless, SDL_VIDEODRIVER=offscreen), its texture
// manager and painter published for the interface, and a small block-letter
// test font. Goldens are PNG pictures under tests/fixtures/ui/;
// ORV_UPDATE_GOLDEN=1 writes them anew instead of comparing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"

namespace orv {
class TDXPainter8;
class TDxTextureMan;
class TDxManagedTexture;
}  // namespace orv

namespace orv::test {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

struct TUIGraphics {
    TDXPainter8* painter = nullptr;
    TDxTextureMan* manager = nullptr;
    int font = 0;  // painter font of the test font (cell 9 pixels high)
};

// Made at the first call; lives for the test binary.
TUIGraphics& UIGraphics();

// The painter ready for a frame: clipping reset, a paint open on the screen,
// alpha blending, the screen cleared to the colour.
void BeginTestFrame(TColor background);
// Ends every open paint.
void EndTestFrame();

// The back buffer's pixels in the rectangle, alpha forced to 0xFF.
std::vector<uint32_t> ReadScreen(const TRect& r);

// Compares the pixels with tests/fixtures/ui/<name>.png (each channel within
// tolerance); with ORV_UPDATE_GOLDEN set, writes the picture instead.
void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width,
                  int height, int tolerance = 2);
void ExpectScreenGolden(const std::string& name, const TRect& r, int tolerance = 2);

// A picture of the size filled from the function (A8R8G8B8), owned by the manager.
TDxManagedTexture* MakePicture(int width, int height, uint32_t (*argb)(int x, int y));

std::string SourceDir();
std::string TestTmp();

// Largest channel difference of two colours.
int ChannelDifference(uint32_t a, uint32_t b);

}  // namespace orv::test
