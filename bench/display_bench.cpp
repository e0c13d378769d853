// One display step against the bare pixel stores it makes.

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "viewer/display.h"
#include "viewer/projection.h"

namespace vev::bench {
namespace {

constexpr int16_t cubeObjects = 9; // objects 0 to 9

// Each poll of the display loop is one benchmark iteration; when the
// benchmark has run long enough, the poll finds "q".
class SteppingBackend : public Backend {
public:
    explicit SteppingBackend(benchmark::State& state) : state_(state) {}
    void keyboardRead(Console& console, bool blocking) override
    {
        if (blocking) {
            console.typeKey(Key(' ')); // the key after the instruction box
            return;
        }
        if (!state_.KeepRunning()) console.typeKey(Key('q'));
    }
    double timeOfDay() override { return 43200.0; }

private:
    benchmark::State& state_;
};

void displayStep(benchmark::State& state)
{
    SteppingBackend backend(state);
    Console console(backend);
    Scene scene = sceneOfCubes(cubeObjects);
    Settings settings;
    int16_t objectIndex = 0, pointIndex = 0;
    runDisplay(console, scene, settings, objectIndex, pointIndex);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(displayStep);

// The pixels of the segments the display draws, in its order, found once
// with a plain line walk (no clipping: every cube lies on the screen).
std::vector<std::vector<uint32_t>> segmentPixels(const Scene& scene)
{
    std::vector<std::vector<uint32_t>> segments;
    for (int16_t object = 0; object <= scene.objectCount; ++object) {
        for (int16_t slot = 1; slot < 10; slot = static_cast<int16_t>(slot + 2)) {
            int x = *projectX(scene, object, slot), y = *projectY(scene, object, slot);
            const int x2 = *projectX(scene, object, static_cast<int16_t>(slot + 1));
            const int y2 = *projectY(scene, object, static_cast<int16_t>(slot + 1));
            const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
            const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
            std::vector<uint32_t> pixels;
            for (int error = dx + dy;;) {
                pixels.push_back(static_cast<uint32_t>(y * screenWidth + x));
                if (x == x2 && y == y2) break;
                const int twice = 2 * error;
                if (twice >= dy) {
                    error += dy;
                    x += sx;
                }
                if (twice <= dx) {
                    error += dx;
                    y += sy;
                }
            }
            segments.push_back(std::move(pixels));
        }
    }
    return segments;
}

// What a step stores at the least: the crosshair (one 300-pixel span and a
// 200-pixel column), 38 text cells of the status lines (8 rows of 8 pixels
// each) and the step's segment.
void displayStepStores(benchmark::State& state)
{
    const Scene scene = sceneOfCubes(cubeObjects);
    const std::vector<std::vector<uint32_t>> segments = segmentPixels(scene);
    std::array<uint8_t, screenWidth * screenHeight> pixels{};
    const uint8_t glyphRow[8] = {0, 15, 15, 0, 15, 0, 15, 0};
    constexpr int statusCells = 16 + 3 + 16 + 3;
    size_t segment = 0;
    uint64_t stores = 0;
    for (auto _ : state) {
        std::memset(&pixels[100 * screenWidth + 1], 100, 300);
        for (int y = 1; y < screenHeight; ++y) pixels[static_cast<size_t>(y * screenWidth + 150)] = 100;
        for (int cell = 0; cell < statusCells; ++cell) {
            const int row = cell / 19, column = cell % 19; // the label, then the number from column 17
            uint8_t* origin = &pixels[static_cast<size_t>(row * 8 * screenWidth + column * 8)];
            for (int line = 0; line < 8; ++line) std::memcpy(origin + line * screenWidth, glyphRow, 8);
        }
        for (uint32_t offset : segments[segment]) pixels[offset] = 100;
        stores += 300 + 199 + statusCells * 64 + segments[segment].size();
        segment = segment + 1 == segments.size() ? 0 : segment + 1;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stores/step"] = static_cast<double>(stores) / static_cast<double>(state.iterations());
}
BENCHMARK(displayStepStores);

} // namespace
} // namespace vev::bench
