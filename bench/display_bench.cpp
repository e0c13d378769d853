// One display step against the bare pixel stores it makes.

#include <fstream>

#include <benchmark/benchmark.h>

#include "cases.h"

namespace vev::bench {
namespace {

void displayStep(benchmark::State& state)
{
    displaySteps([&] { return state.KeepRunning(); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(displayStep);

// With a move every 100 polls, the loop looking for still passes.
void displayStepBusy(benchmark::State& state)
{
    displaySteps([&] { return state.KeepRunning(); }, nullptr, 100);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(displayStepBusy);

// The same step with the trace on, written to a file as --trace does.
void displayStepTraced(benchmark::State& state)
{
    std::ofstream trace("/dev/null", std::ios::binary);
    displaySteps([&] { return state.KeepRunning(); }, &trace);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(displayStepTraced);

void displayStepStores(benchmark::State& state)
{
    StoreOnlySteps steps;
    uint64_t stores = 0;
    for (auto _ : state) {
        stores += steps.step();
        benchmark::DoNotOptimize(steps.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stores/step"] = static_cast<double>(stores) / static_cast<double>(state.iterations());
}
BENCHMARK(displayStepStores);

} // namespace
} // namespace vev::bench
