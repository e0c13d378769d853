#pragma once

// The six move keys of the display loop: each shifts slots 0 to lineCount of
// the active object by the movement step along one axis, after painting the
// old wireframe over in colour 0 unless the texture erase pass already did.

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

// Each leaves `pointIndex` (the display loop's slot variable) at 1, so the
// object being drawn starts again from its first segment.
void moveLeft(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);
void moveRight(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);
void moveBackwards(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);
void moveForwards(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);
void moveZPlus(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);
void moveZMinus(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex);

// Draws the object's segments that start at slots 1, 3, 5, ... up to
// lineCount in colour 0. It steps by 2 whatever the draw step is, so in
// continuous mode the segments at even slots stay on the screen.
void eraseWireframe(Console& console, const Scene& scene, int16_t object, int16_t lineCount);

} // namespace vev
