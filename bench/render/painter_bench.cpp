// Sprites through the painter on the OpenGL device (offscreen): one texture,
// 2,000 sprites a frame, and the GL draw calls such a frame takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/pixel_convert.h"

namespace orv {
namespace {

constexpr int Width = 1024, Height = 768, Sprites = 2000;

// Shared graphics setup. The order in the constructor matters: the layer opens the device, the
// manager is given that device, and the painter is given the manager. Destruction runs the other
// way, from the painter back to the layer.
struct TBench {
    std::unique_ptr<TDXCommon> layer;
    std::unique_ptr<TDxTextureMan> manager;
    std::unique_ptr<TDXPainter8> painter;
    TDxManagedTexture* sprite = nullptr;
    TGLDeviceControl* control = nullptr;

    TBench() {
        // The last argument 0 keeps a driver already chosen in the environment. This has to come
        // before the graphics system is created, since SDL reads the variable when its video part
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        layer = std::make_unique<TDXCommon>(CreateGLGraphicsSystem());
        SetGraphicsLayer(layer.get());
        TDXCommon::TGraphRequest request;
        request.width = Width;
        request.height = Height;
        layer->InitGraphDevice(request);
        // Finish and DrawCallsThisFrame belong to the GL control interface, so it is taken from
        // the device by a cast.
        control = dynamic_cast<TGLDeviceControl*>(layer->Device().get());
        manager = std::make_unique<TDxTextureMan>(layer->Device(), 64 * 1024);
        painter = std::make_unique<TDXPainter8>(manager.get());
        sprite = manager->AllocImage(32, 32, 512, 512, FmtA8R8G8B8, 0, "sprite");
        sprite->Lock(0);
        for (int i = 0; i < 32 * 32; ++i) {
            const int x = i % 32, y = i / 32;
            // A disc of radius 15 around (16, 16), as 225 is 15 squared; pixels outside it are
            // fully transparent.
            const bool in = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 225;
            // Red grows with x and green with y, so the pixel at (16, 16) is 0xFF8080C0.
            EncodePixel(in ? 0xFF000000u | (x * 8) << 16 | (y * 8) << 8 | 0xC0 : 0,
                        sprite->data + i * 4, FmtA8R8G8B8);
        }
        sprite->Unlock();
    }
};

TBench& Bench() {
    static TBench bench;
    return bench;
}

void BM_Sprites(benchmark::State& state) {
    TBench& b = Bench();
    int frame = 0, drawCalls = 0;
    for (auto _ : state) {
        b.painter->BeginPaint(nullptr);
        b.painter->Clear(0xFF000000, -1, -1);
        for (int i = 0; i < Sprites; ++i) {
            // The modulus keeps the whole 32-pixel sprite on the screen, and the frame number
            // shifts the pattern. Sprite 100 in frame 10 lands at x = 3730 % 992 = 754 and y =
            // 5310 % 736 = 158.
            const int x = (i * 37 + frame * 3) % (Width - 32), y = (i * 53 + frame) % (Height - 32);
            b.painter->DrawImage(x, y, b.sprite, 0xFF808080);
        }
        b.painter->EndPaint();
        b.control->Finish();
        // Read before Present, while the counted frame is still the current one.
        drawCalls = b.control->DrawCallsThisFrame();
        b.layer->Device()->Present(nullptr);
        ++frame;
    }
    // kIsRate divides by the elapsed time, which UseRealTime makes wall time: 100 frames in 0.5 s
    // give 400,000 sprites/s.
    state.counters["sprites/s"] = benchmark::Counter(
        static_cast<double>(Sprites) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["GL draws/frame"] = drawCalls;
}
BENCHMARK(BM_Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Particles(benchmark::State& state) {
    TBench& b = Bench();
    std::vector<TParticle> particles(Sprites);
    for (int i = 0; i < Sprites; ++i) {
        // Positions lie around zero, x from -512 to 511 and y from -384 to 383, and the draw call
        // passes the screen centre. Particle 100 gets x = 628 - 512 = 116.
        particles[i] = {static_cast<float>((i * 37) % Width - Width / 2),
                        static_cast<float>((i * 53) % Height - Height / 2),
                        static_cast<float>(i % 7),
                        0xFF808080,
                        1.0f,
                        i * 0.1f,
                        0};
    }
    int drawCalls = 0;
    for (auto _ : state) {
        b.painter->BeginPaint(nullptr);
        b.painter->Clear(0xFF000000, -1, -1);
        b.painter->DrawParticles(Width / 2, Height / 2, 10, 32, b.sprite, Sprites,
                                 particles.data());
        b.painter->EndPaint();
        b.control->Finish();
        drawCalls = b.control->DrawCallsThisFrame();
        b.layer->Device()->Present(nullptr);
    }
    state.counters["sprites/s"] = benchmark::Counter(
        static_cast<double>(Sprites) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["GL draws/frame"] = drawCalls;
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orv
