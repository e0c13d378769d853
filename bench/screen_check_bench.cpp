// What a recording's check costs: the hash of the whole screen, taken at
// most once every 1,000 polls of a display loop (a poll costs about 1 µs).

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "script/screen_check.h"

namespace vev::bench {
namespace {

void screenCheckOfGraphics(benchmark::State& state)
{
    QuietBackend backend;
    Console console(backend);
    console.setMode(Mode::GraphicsMode);
    for (int16_t i = 0; i < 200; ++i) console.drawLine(0, i, 319, static_cast<int16_t>(199 - i), i);
    for (auto _ : state) benchmark::DoNotOptimize(screenCheck(console.state()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (screenWidth * screenHeight + 2000));
}
BENCHMARK(screenCheckOfGraphics);

} // namespace
} // namespace vev::bench
