// Processor cost of text on the recording device: measuring, building the
// glyph quads of TextOut, composing a glowing caption with TextOutEx, and
// preparing the game's main font. Run: bin/fonts_bench (from a Release build).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/files.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// The members are built in the order device, manager, painter and destroyed in reverse, so the
// painter goes before the manager it points to, and all three exist before the constructor body
// runs.
struct TBench {
    TBench() {
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = true;
        SetCurrentFormatSupport(s);
        painter = std::make_unique<TDXPainter8>(&manager);
        InstallFonts(*painter);
        source = LoadSourceFont(std::string(ORV_DATA) + "/fonts/dejavu-sans-12.fnt");
        font = painter->PrepareFont(source, 0);
        painter->SetFont(font);
        // Painting is begun once here and stays open, so the draw benchmarks time the text calls
        // without a BeginPaint of their own.
        painter->BeginPaint(nullptr);
    }
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    int source = 0, font = 0;
};
// Built on the first call and shared by the benchmarks, which fetch it before their loops so that
// loading the font is not timed.
TBench& Bench() {
    static TBench bench;
    return bench;
}

const std::string Line = "Fire Elemental deals 12 damage to the tower";  // 44 characters

void BM_TextWidth(benchmark::State& state) {
    TBench& b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.painter->TextWidth(Line, 0));
}
BENCHMARK(BM_TextWidth);

void BM_TextOut(benchmark::State& state) {
    TBench& b = Bench();
    for (auto _ : state) {
        b.painter->TextOut(10, 10, 0xFFFFFFFF, Line, AlignCenter, 0);
        // The device records calls, so they are dropped in each iteration to keep the record from
        // growing; this small cost is part of the measured time.
        b.device->ClearCalls();
    }
}
BENCHMARK(BM_TextOut);

void BM_TextOutExGlow(benchmark::State& state) {
    TBench& b = Bench();
    b.painter->textEffects[0] = {true, 1.5f, 2, 2, 0xFFFFC040, 0, 0, 0.5f};
    for (auto _ : state) {
        b.painter->TextOutEx(10, 10, 0xFFFFFFFF, "Start the campaign", AlignCenter, 0);
        b.device->ClearCalls();
    }
    // The fixture is shared, so slot 0 goes back to its default for the benchmarks that run later.
    b.painter->textEffects[0] = {};
}
BENCHMARK(BM_TextOutExGlow);

void BM_PrepareFont(benchmark::State& state) {
    TBench& b = Bench();
    for (auto _ : state) {
        const int f = b.painter->PrepareFont(b.source, 0);
        // Each prepared font is freed at once; the one selected in the constructor is a separate
        // handle and stays set.
        b.painter->FreeFont(f);
    }
}
BENCHMARK(BM_PrepareFont);

}  // namespace
}  // namespace orv
