/*
 * Gives the segments of one chosen object random colours.
 */
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

void randomColours(Console& console, Scene& scene, int16_t& objectIndex, int16_t& pointIndex);

} // namespace vev
