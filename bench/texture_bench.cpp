// One whole textured face: 2,500 polls, 2,500 segments, 4,800 thickening lines.

#include <benchmark/benchmark.h>

#include "cases.h"

namespace vev::bench {
namespace {

void texturedFace(benchmark::State& state)
{
    texturedFaces([&] { return state.KeepRunning(); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(texturedFace)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vev::bench
