// orvandel-picture: reports on picture files, converts them to TGA, and draws
// the demonstration scene through the real painter and OpenGL device offscreen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dxt_decode.h"
#include "engine/render/jpeg_reader.h"
#include "engine/render/picture_file.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/png_reader.h"
#include "orvandel/version.h"
#include "tools/picture/demo_scene.h"
#ifdef ORV_PICTURE_FONTS
#include "tools/picture/font_demo.h"
#endif

namespace orv {
namespace {

const char* const Usage =
    "usage: orvandel-picture info FILE\n"
    "       orvandel-picture convert IN OUT.tga\n"
    "       orvandel-picture demo -o OUT.tga [--size WxH] [--data DIR]\n"
    "       orvandel-picture --help | --version\n"
    "info tells a picture's kind, size, pixel format and mipmap levels; convert writes any\n"
    "picture the game reads (TGA, DDS, PVR, JPEG with its .raw alpha, PNG, text pictures)\n"
    "as a TGA; demo draws the painter's test scene offscreen (no display needed), with a\n"
    "line of each of the game's fonts from DIR/game.ctl (default: the installed game's data\n"
    "in share/orvandel beside this program's bin/, else the source tree's data).\n";

const char* KindName(int kind) {
    switch (kind) {
        case PicTGA:
            return "TGA";
        case PicJPEG:
            return "JPEG";
        case PicPNG:
            return "PNG";
        case PicTXT:
            return "text picture";
        case PicDDS:
            return "DDS";
        case PicPVR:
            return "PVR";
        default:
            return "unknown";
    }
}

// The whole picture as a bitmap in a format SaveTGA writes (R8G8B8 or A8R8G8B8).
std::unique_ptr<TBitmapImage> Decode(const std::string& path, TPictureInfo& info) {
    const std::string bytes = ReadWholeFile(path);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Fills in the kind that picks the decoder below. For TGA, DDS and PVR these details stay as
    // the file gives them, even when the bitmap returned has been converted.
    info = CheckFileFormat(data, bytes.size());
    std::unique_ptr<TBitmapImage> own;
    switch (info.kind) {
        case PicTGA:
            own = LoadTGA(data, bytes.size(), nullptr, true);
            break;
        case PicDDS:
            own = LoadDDS(data, bytes.size(), nullptr, true);
            break;
        case PicPVR:
            own = LoadPVR(data, bytes.size(), nullptr, true);
            break;
        case PicJPEG:
            own = DecodeJPEG(data, bytes.size());
            break;
        case PicPNG:
            own = DecodePNG(data, bytes.size());
            break;
        case PicTXT:
            own = LoadTXT(bytes.data(), bytes.size());
            break;
        default:
            // Leaving here guarantees that own is set by one of the decoders before it is used
            // below.
            throw EError("image format not supported");
    }
    // For these kinds the size and format come from the decoded bitmap.
    if (info.kind == PicJPEG || info.kind == PicPNG || info.kind == PicTXT) {
        info.width = own->width;
        info.height = own->height;
        info.pixelFormat = own->pixelFormat;
    }
    if (IsBlockCompressed(own->pixelFormat)) return DecodeDXT(*own, info.width, info.height);
    if (own->pixelFormat == FmtR8G8B8 || own->pixelFormat == FmtA8R8G8B8) {
        if (info.kind == PicJPEG) {
            // The alpha lies beside the picture under the same name: "face.jpg" looks for
            // "face.raw". Without that file the JPEG is returned as it was decoded.
            const std::string raw = path.substr(0, path.rfind('.')) + ".raw";
            if (FileExists(raw)) {
                const std::string alpha = ReadWholeFile(raw);
                auto out = std::make_unique<TBitmapImage>(own->width, 0, PalNone, FmtA8R8G8B8,
                                                          own->height);
                for (int32_t y = 0; y < own->height; ++y) {
                    ConvertLine(own->Row(y), out->Row(y), FmtR8G8B8, own->width, PalNone, nullptr,
                                FmtA8R8G8B8);
                    for (int32_t x = 0; x < own->width; ++x) {
                        // One byte for each pixel, row after row with no header. Pixels beyond the
                        // end of a short file get alpha 0.
                        const size_t at = static_cast<size_t>(y) * own->width + x;
                        const uint8_t v =
                            at < alpha.size() ? static_cast<uint8_t>(alpha[at]) & 31 : 0;
                        // Spreads the 5-bit alpha over 0..255 so that both ends are reached: 0
                        // stays 0, 16 gives 128 + 4 = 132 and 31 gives 248 + 7 = 255. Byte 3 of a
                        // pixel is its alpha.
                        out->Row(y)[x * 4 + 3] = static_cast<uint8_t>(v * 8 + v / 4);
                    }
                }
                return out;
            }
        }
        return own;
    }
    // Every other format, paletted ones included, is expanded line by line to A8R8G8B8, which
    // SaveTGA can write.
    auto out = std::make_unique<TBitmapImage>(own->width, 0, PalNone, FmtA8R8G8B8, own->height);
    for (int32_t y = 0; y < own->height; ++y) {
        ConvertLine(own->Row(y), out->Row(y), own->pixelFormat, own->width, own->paletteFormat,
                    own->palette, FmtA8R8G8B8, own->paletteSize);
    }
    return out;
}

// The image must be in a format SaveTGA writes, which Decode sees to. The file is encoded
// completely in memory before anything is written.
void Save(const TRawImage& image, const std::string& path) {
    std::string buffer(SaveTGASize(image), '\0');
    SaveTGA(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), image);
    WriteFileAtomic(path, buffer);
}

int Info(const std::string& path) {
    TPictureInfo info;
    // The bitmap itself isn't used; decoding fills info and makes a picture that can't be decoded
    // fail instead of being described.
    auto decoded = Decode(path, info);
    std::printf("%s: %s, %dx%d, %s (%d), %d level%s\n", path.c_str(), KindName(info.kind),
                info.width, info.height,
                info.pixelFormat == FmtDXT5 ? "DXT5" : PixelFormatName(info.pixelFormat).c_str(),
                info.pixelFormat, info.mipLevels, info.mipLevels == 1 ? "" : "s");
    return 0;
}

int Convert(const std::string& in, const std::string& out) {
    TPictureInfo info;
    auto decoded = Decode(in, info);
    Save(*decoded, out);
    std::printf("%s -> %s (%dx%d)\n", in.c_str(), out.c_str(), decoded->width, decoded->height);
    return 0;
}

int Demo(const std::string& out, int width, int height, const std::string& dataFolder) {
    // Headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    TDXCommon layer(CreateGLGraphicsSystem());
    // The layer is a local object, so the global pointer to it has to be cleared at the end of
    // this function, before the layer is destroyed.
    SetGraphicsLayer(&layer);
    TDXCommon::TGraphRequest request;
    request.width = width;
    request.height = height;
    layer.InitGraphDevice(request);
    {
        // The inner block makes the manager, the painter and the back buffer go away while the
        // layer and its device still exist.
        TDxTextureMan manager(layer.Device(), 64 * 1024);
        TDXPainter8 painter(&manager);
#ifdef ORV_PICTURE_FONTS
        // Has to come before DrawDemoScene, which adds up the heights of the font rows to size its
        // cells.
        AddFontSections(painter, dataFolder);
#else
        (void)dataFolder;
#endif
        painter.BeginPaint(nullptr);
        DrawDemoScene(painter, manager, width, height);
        // Painting is finished before the back buffer is locked and read.
        painter.EndPaint();
        std::shared_ptr<TDeviceSurface> back;
        CheckResult(layer.Device()->GetBackBuffer(0, back), "GetBackBuffer");
        TLockedRect locked;
        CheckResult(back->LockRect(locked, nullptr, LockReadOnly), "LockRect");
        TBitmapImage picture(width, 0, PalNone, FmtR8G8B8, height);
        for (int y = 0; y < height; ++y) {
            // Rows of the locked surface are pitch bytes apart, which needn't equal width * 4, so
            // each is found by its own offset. The conversion drops the unused fourth byte.
            ConvertLine(locked.bits + static_cast<size_t>(y) * locked.pitch, picture.Row(y),
                        FmtX8R8G8B8, width, PalNone, nullptr, FmtR8G8B8);
        }
        back->UnlockRect();
        Save(picture, out);
        // The draw calls and the description come from the OpenGL device's own interface; with
        // another device the picture is still saved and just this line is left out.
        if (auto* control = dynamic_cast<TGLDeviceControl*>(layer.Device().get())) {
            std::printf("%s: %dx%d, %d draw calls, %s\n", out.c_str(), width, height,
                        control->DrawCallsThisFrame(), control->Description().c_str());
        }
    }
    SetGraphicsLayer(nullptr);
    return 0;
}

int Fail(const std::string& line) {
    std::fprintf(stderr, "orvandel-picture: %s\n", line.c_str());
    return 1;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    using namespace orv;
    // Drops the program name, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Fail("no command (see --help)");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::fputs(VersionLine("orvandel-picture").c_str(), stdout);
        return 0;
    }
    try {
        // info and convert insist on their exact number of arguments; with any other number they
        // fall through to the "bad command line" message.
        if (args[0] == "info" && args.size() == 2) return Info(args[1]);
        if (args[0] == "convert" && args.size() == 3) return Convert(args[1], args[2]);
        if (args[0] == "demo") {
            std::string out;
            // The path is joined without a separator, so this counts on ExecutableFolder ending in
            // one.
            const std::string installed = ExecutableFolder() + "../share/orvandel";
            // The presence of game.ctl decides: the installed data if it is there, else the folder
            // set at build time. --data replaces either.
            std::string data = FileExists(installed + "/game.ctl") ? installed : ORV_PICTURE_DATA;
            int width = 640, height = 480;
            for (size_t i = 1; i < args.size(); ++i) {
                // An option that stands last, without its value, fails the i + 1 test and is
                // reported as an unknown argument.
                if (args[i] == "-o" && i + 1 < args.size()) {
                    out = args[++i];
                } else if (args[i] == "--data" && i + 1 < args.size()) {
                    data = args[++i];
                } else if (args[i] == "--size" && i + 1 < args.size()) {
                    // Both numbers must be read and in range. The lower limits are the smallest
                    // screen DrawDemoScene is meant for.
                    if (std::sscanf(args[++i].c_str(), "%dx%d", &width, &height) != 2 ||
                        width < 320 || height < 240 || width > 4096 || height > 4096) {
                        return Fail("--size wants WxH between 320x240 and 4096x4096");
                    }
                } else {
                    return Fail("demo: unknown argument " + args[i]);
                }
            }
            // Checked after the loop, because -o may stand anywhere among the options.
            if (out.empty()) return Fail("demo needs -o OUT.tga");
            return Demo(out, width, height, data);
        }
        return Fail("bad command line (see --help)");
    } catch (const TBaseException& e) {
        // Tried before std::exception, so that the engine's own exceptions report through Text().
        return Fail(e.Text());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
