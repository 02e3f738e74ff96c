// The real OpenGL device for pixel tests, made once per test binary (headless
// with SDL_VIDEODRIVER=offscreen): the graphics layer, a texture manager and a
// painter on it, and the back buffer read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"

namespace orv::test {

struct TOffscreenGraphics {
    std::unique_ptr<TDXCommon> layer;
    std::unique_ptr<TDxTextureMan> manager;
    std::unique_ptr<TDXPainter8> painter;

    // A device with a back buffer of the size, published as the program's
    // graphics layer, with a texture manager and a painter on it.
    void Open(int width, int height) {
        layer = std::make_unique<TDXCommon>(CreateGLGraphicsSystem());
        SetGraphicsLayer(layer.get());
        TDXCommon::TGraphRequest request;
        request.width = width;
        request.height = height;
        layer->InitGraphDevice(request);
        manager = std::make_unique<TDxTextureMan>(layer->Device(), 32 * 1024);
        painter = std::make_unique<TDXPainter8>(manager.get());
    }
    // Ends the painter and the texture manager. The device and its context
    // stay to the end of the process, so the GL driver is still loaded when
    // the leak checker looks at what it keeps (and the driver's suppressions
    // match).
    void ClosePainter() {
        painter.reset();
        manager.reset();
    }
    TGraphicsDevice& Device() { return *layer->Device(); }
};

// The back buffer's top-left width x height pixels, alpha forced to 0xFF (the
// back buffer has no alpha of its own); the paint stays open, pending
// primitives are drawn first.
inline std::vector<uint32_t> ReadBackBuffer(TGraphicsDevice& device, int width, int height) {
    std::shared_ptr<TDeviceSurface> back;
    device.GetBackBuffer(0, back);
    TLockedRect locked;
    EXPECT_EQ(back->LockRect(locked, nullptr, LockReadOnly), DevOk);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * width], locked.bits + y * locked.pitch,
                    static_cast<size_t>(width) * 4);
    back->UnlockRect();
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

}  // namespace orv::test
