// Raising per-frame events: "Mouse\Move" with handlers bound along its name,
// and a queued event raised and processed.
#include <benchmark/benchmark.h>

#include "engine/events/event_manager.h"

namespace orv {
namespace {

// The handlers capture the local calls by reference, so the event manager is reset again before
// this function returns and the captured variable goes away.
void BM_SignalImmediate(benchmark::State& state) {
    ResetEventManager();
    int calls = 0;
    AddEventHandler(
        "Mouse", [&](const std::string&, TEventTag) { ++calls; }, EventImmediate);
    AddEventHandler(
        "Mouse\\Move", [&](const std::string&, TEventTag) { ++calls; }, EventImmediate);
    // Built once outside the loop, so the cost of making the string stays out of the timing.
    const std::string name = "Mouse\\Move";
    for (auto _ : state)
        Signal(name, 0x00100010);
    benchmark::DoNotOptimize(calls);
    ResetEventManager();
}
BENCHMARK(BM_SignalImmediate);

// Starts from a reset manager, so no handler bound by an earlier benchmark answers this name.
void BM_SignalNoHandler(benchmark::State& state) {
    ResetEventManager();
    const std::string name = "Sound\\Play\\WndShow";
    for (auto _ : state)
        Signal(name, 0);
}
BENCHMARK(BM_SignalNoHandler);

void BM_SignalQueuedAndProcess(benchmark::State& state) {
    ResetEventManager();
    int calls = 0;
    AddEventHandler(
        "UI\\MainMenu", [&](const std::string&, TEventTag) { ++calls; }, EventQueued);
    const std::string name = "UI\\MainMenu\\Play\\Click";
    for (auto _ : state) {
        // Raising and processing share one iteration, so the queue does not grow with the number
        // of iterations.
        Signal(name, 1);
        ProcessQueuedEvents();
    }
    benchmark::DoNotOptimize(calls);
    ResetEventManager();
}
BENCHMARK(BM_SignalQueuedAndProcess);

}  // namespace
}  // namespace orv
