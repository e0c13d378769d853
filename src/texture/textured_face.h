#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

// Fills the face on slots slot..slot+3 of `object` with the texture, straight
// onto the graphics screen: 50 rows of 50 segments, one texel each, with
// one-pixel copies of the previous segment above and below it to close the
// gaps between rows. The keyboard is polled before every texel step and every
// key read is used up; "b" breaks the draw off and asks whether to switch
// texturing off (the answer "y" sets `texturesOn` to 0). Either way the
// object's textureDrawn flag ends at 1.0.
void renderTexturedFace(Console& console, Scene& scene, int16_t object, int16_t slot, int16_t& texturesOn);

} // namespace vev
