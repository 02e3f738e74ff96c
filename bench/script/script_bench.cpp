// TranslateText runs for every text the painter measures or draws, each frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/script/dictionary.h"

namespace orv {
namespace {

// Makes 2000 entries, Key0 to Key1999, and installs them before the timed loop, so parsing is not
// measured.
void UseDictionary() {
    std::string data;
    for (int i = 0; i < 2000; ++i) {
        data += "^Key" + std::to_string(i) + "^ = ^Translation number " + std::to_string(i) + "^\n";
    }
    SetDictionary(TDictionary::Parse(data));
}

void BM_TranslatePlainText(benchmark::State& state) {
    UseDictionary();
    // Holds no caret, so it gives the base cost of a text with nothing to look up.
    const std::string text = "Plain caption without keys";
    for (auto _ : state)
        benchmark::DoNotOptimize(TranslateText(text));
}
BENCHMARK(BM_TranslatePlainText);

void BM_TranslateTwoKeys(benchmark::State& state) {
    UseDictionary();
    // Both key numbers are below 2000, so both names are in the dictionary.
    const std::string text = "^Key1234^: ^Key77`fallback^";
    for (auto _ : state)
        benchmark::DoNotOptimize(TranslateText(text));
}
BENCHMARK(BM_TranslateTwoKeys);

}  // namespace
}  // namespace orv
