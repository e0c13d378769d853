// One whole textured face: 2,500 polls, 2,500 segments, 4,800 thickening lines.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "texture/texture_setup.h"
#include "texture/textured_face.h"

namespace vev::bench {
namespace {

void texturedFace(benchmark::State& state)
{
    QuietBackend backend;
    Console console(backend);
    console.setMode(Mode::GraphicsMode);
    Scene scene = sceneOfCubes(1);
    fillRainbowTexture(scene);
    int16_t texturesOn = 1;
    for (auto _ : state) {
        scene.textureDrawn.set(1, 0.0f);
        renderTexturedFace(console, scene, 1, 1, texturesOn);
        benchmark::DoNotOptimize(console.pixels());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(texturedFace)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vev::bench
