#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

// Menu choice 4: asks for an object and whether it is meant for texturing,
// then writes the flat rectangle figure into its first slots ("y": the four
// corners of one face; any other answer: the corners twice, so that the
// segments at odd slots are the four sides), raises its slot bound by 5 ("y")
// or 9 ("n") and colours its segments 100. Draws nothing.
// `objectIndex` ends at the typed number, `pointIndex` past the last colour.
void buildCube(Console& console, Scene& scene, int16_t& objectIndex, int16_t& pointIndex);

} // namespace vev
