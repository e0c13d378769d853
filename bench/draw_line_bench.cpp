// drawLine over lines within the screen and over lines that need clipping.

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace vev::bench {
namespace {

struct Line {
    int16_t x1, y1, x2, y2, colour;
};

struct Range {
    int from, to;
};

// 4,096 lines from a point in `x1` x `y1` to one in `x2` x `y2`.
std::vector<Line> randomLines(Range x1, Range y1, Range x2, Range y2)
{
    std::mt19937 random(20031);
    const auto pick = [&](Range range) {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(range.from, range.to)(random));
    };
    std::vector<Line> lines(4096);
    for (Line& line : lines) line = {pick(x1), pick(y1), pick(x2), pick(y2), pick({0, 255})};
    return lines;
}

void drawLines(benchmark::State& state, const std::vector<Line>& lines)
{
    QuietBackend backend;
    Console console(backend);
    console.setMode(Mode::GraphicsMode);
    size_t next = 0;
    for (auto _ : state) {
        const Line& line = lines[next];
        console.drawLine(line.x1, line.y1, line.x2, line.y2, line.colour);
        next = (next + 1) & (lines.size() - 1);
    }
    benchmark::DoNotOptimize(console.state().pixels.data());
    state.SetItemsProcessed(state.iterations());
}

// Both ends anywhere on the screen.
void drawLineRandom(benchmark::State& state)
{
    drawLines(state, randomLines({0, 319}, {0, 199}, {0, 319}, {0, 199}));
}
BENCHMARK(drawLineRandom);

// One end on the screen, the other far off it anywhere in the 16-bit range:
// every line is cut at an edge.
void drawLineClipped(benchmark::State& state)
{
    drawLines(state, randomLines({0, 319}, {0, 199}, {-32768, 32767}, {-32768, 32767}));
}
BENCHMARK(drawLineClipped);

} // namespace
} // namespace vev::bench
