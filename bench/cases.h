#pragma once

// The cases the benchmarks time and scripts/count counts, each run for as
// many steps as `more` allows: the same code under both.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "bench_support.h"
#include "texture/texture_setup.h"
#include "texture/textured_face.h"
#include "viewer/display.h"
#include "viewer/projection.h"

namespace vev::bench {

inline constexpr int16_t cubeObjects = 9; // objects 0 to 9

// Each poll of the display loop is one step; when `more` says no, the poll
// finds "q".
template <typename More>
class SteppingHost : public ConsoleHost {
public:
    explicit SteppingHost(More& more) : more_(more) {}
    void keyboardRead(Console& console, bool blocking) override
    {
        if (blocking) {
            console.typeKey(Key(' ')); // the key after the instruction box
            return;
        }
        if (!more_()) console.typeKey(Key('q'));
    }
    double timeOfDay() override { return 43200.0; }

private:
    More& more_;
};

// The same steps with a move of the active object every `pollsPerMove`
// polls (4, 6, 4, ...), the platform saying how many polls are quiet before
// the next, as a replay's does: the loop looks for still passes where they
// could be skipped, and here none is still.
template <typename More>
class MovingHost : public SteppingHost<More> {
public:
    MovingHost(More& more, int64_t pollsPerMove) : SteppingHost<More>(more), pollsPerMove_(pollsPerMove) {}
    void keyboardRead(Console& console, bool blocking) override
    {
        SteppingHost<More>::keyboardRead(console, blocking);
        if (blocking || !console.state().keyQueue.empty()) return;
        if (++polls_ % pollsPerMove_ == 0) console.typeKey(Key((polls_ / pollsPerMove_) % 2 ? '4' : '6'));
    }
    int64_t quietPolls() override { return pollsPerMove_ - 1 - polls_ % pollsPerMove_; }

private:
    int64_t pollsPerMove_;
    int64_t polls_ = 0;
};

// The display loop over ten rectangle figures on `host`.
template <typename Host>
void displayStepsOn(Host& host, std::ostream* trace)
{
    Console console(host);
    console.setTrace(trace);
    Scene scene = sceneOfCubes(cubeObjects);
    Settings settings;
    int16_t objectIndex = 0, pointIndex = 0;
    runDisplay(console, scene, settings, objectIndex, pointIndex);
}

// The display loop over ten rectangle figures, traced to `trace` if given;
// with `pollsPerMove`, a move that often.
template <typename More>
void displaySteps(More more, std::ostream* trace = nullptr, int64_t pollsPerMove = 0)
{
    if (pollsPerMove > 0) {
        MovingHost<More> host(more, pollsPerMove);
        displayStepsOn(host, trace);
        return;
    }
    SteppingHost<More> host(more);
    displayStepsOn(host, trace);
}


// What a display step stores at the least, written straight into an array:
// the crosshair (one 300-pixel span and a 199-pixel column), 38 text cells of
// the status lines (8 rows of 8 pixels each) and the step's segment.
class StoreOnlySteps {
public:
    StoreOnlySteps() : segments_(segmentPixels(sceneOfCubes(cubeObjects))) {}

    // One step; returns the pixels it stored.
    size_t step()
    {
        static constexpr uint8_t glyphRow[8] = {0, 15, 15, 0, 15, 0, 15, 0};
        constexpr int statusCells = 16 + 3 + 16 + 3;
        std::memset(&pixels_[100 * screenWidth + 1], 100, 300);
        for (int y = 1; y < screenHeight; ++y) pixels_[static_cast<size_t>(y * screenWidth + 150)] = 100;
        for (int cell = 0; cell < statusCells; ++cell) {
            const int row = cell / 19, column = cell % 19; // the label, then the number from column 17
            uint8_t* origin = &pixels_[static_cast<size_t>(row * 8 * screenWidth + column * 8)];
            for (int line = 0; line < 8; ++line) std::memcpy(origin + line * screenWidth, glyphRow, 8);
        }
        const std::vector<uint32_t>& segment = segments_[next_];
        for (uint32_t offset : segment) pixels_[offset] = 100;
        next_ = next_ + 1 == segments_.size() ? 0 : next_ + 1;
        return 300 + 199 + statusCells * 64 + segment.size();
    }
    const uint8_t* pixels() const { return pixels_.data(); }

private:
    // The pixels of the segments the display draws, in its order, found once
    // with a plain line walk (no clipping: every cube lies on the screen).
    static std::vector<std::vector<uint32_t>> segmentPixels(const Scene& scene)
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

    std::vector<std::vector<uint32_t>> segments_;
    std::array<uint8_t, screenWidth * screenHeight> pixels_{};
    size_t next_ = 0;
};

// One whole textured face (2,500 polls, 2,500 segments, 4,800 thickening
// lines) as often as `more` allows.
template <typename More>
void texturedFaces(More more)
{
    QuietHost host;
    Console console(host);
    console.setMode(Mode::GraphicsMode);
    Scene scene = sceneOfCubes(1);
    fillRainbowTexture(scene);
    int16_t texturesOn = 1;
    while (more()) {
        scene.textureDrawn.set(1, 0.0f);
        renderTexturedFace(console, scene, 1, 1, texturesOn);
    }
}

} // namespace vev::bench
