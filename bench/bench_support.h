#pragma once

// What the benchmarks share: a console whose platform does nothing, and a
// scene of rectangle figures.

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev::bench {

// Reads find no key, the clock stands still.
class QuietHost : public ConsoleHost {
public:
    void keyboardRead(Console&, bool) override {}
    double timeOfDay() override { return 43200.0; }
};

// `objects` + 1 rectangle figures answered "n" (slot bound 10, colour 100),
// each 50 units right of the one before; lineCount 10.
inline Scene sceneOfCubes(int16_t objects)
{
    Scene scene = createScene(objects, 10);
    const float corners[8][2] = {{1, 200}, {1, 700}, {900, 200}, {900, 700},
                                 {1, 200}, {900, 200}, {1, 700}, {900, 700}};
    for (int object = 0; object <= objects; ++object) {
        for (int slot = 1; slot <= 8; ++slot) {
            scene.pointX.set(object, slot, corners[slot - 1][0] + 50.0f * static_cast<float>(object));
            scene.pointY.set(object, slot, corners[slot - 1][1]);
            scene.pointZ.set(object, slot, 1.0f);
        }
        for (int slot = 1; slot <= 9; ++slot) scene.lineColour.set(object, slot, 100.0f);
        scene.pointCount.set(object, 10.0f);
    }
    return scene;
}

} // namespace vev::bench
