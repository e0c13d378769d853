#pragma once

// The wireframe projection: a fixed mapping of a slot's X, Y and Z onto the
// 320 x 200 screen, with the world origin on pixel (150, 100). There is no
// camera and no division by depth.

#include <cstdint>
#include <optional>

#include "scene/scene.h"

namespace vev {

// Screen x and screen y of slot `slot` of `object`. Nothing when the value
// does not fit a 16-bit integer: such a point lies far off the screen, and the
// callers leave its segment out rather than stop the run.
std::optional<int16_t> projectX(const Scene& scene, int16_t object, int16_t slot);
std::optional<int16_t> projectY(const Scene& scene, int16_t object, int16_t slot);

// The same on the table values: projectY's from Y and Z, projectX's from X and Y.
std::optional<int16_t> projectedY(float y, float z);
std::optional<int16_t> projectedX(float x, float y);

// The clip rule of the display loop: an end below this screen y (or off the
// 16-bit range altogether) ends the object's drawing for the pass.
inline constexpr int16_t clipLimitY = 201;
inline bool beyondClipLimit(std::optional<int16_t> screenY) { return !screenY || *screenY > clipLimitY; }

} // namespace vev
