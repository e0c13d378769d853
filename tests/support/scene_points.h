#pragma once

// A scene for tests whose object holds given points from slot 1 on.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "scene/scene.h"

namespace vev::test {

// createScene(objectCount, lineCount) with `points` (x, y, z) in slots 1, 2, ...
// of `object`; every other slot stays the origin.
inline Scene sceneWithPoints(int16_t objectCount, int16_t lineCount, int16_t object,
                             std::initializer_list<std::array<float, 3>> points)
{
    Scene scene = createScene(objectCount, lineCount);
    int16_t slot = 1;
    for (const std::array<float, 3>& point : points) {
        scene.pointX.set(object, slot, point[0]);
        scene.pointY.set(object, slot, point[1]);
        scene.pointZ.set(object, slot, point[2]);
        ++slot;
    }
    return scene;
}

} // namespace vev::test
