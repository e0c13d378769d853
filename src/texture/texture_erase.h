#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "screen/console.h"

namespace vev {

// Paints over the object's textured faces in colour 0 before a move: for each
// texture row the straight chord from the row's projected start to its end,
// and four copies of it two pixels left, right, up and down. Rows that the
// projection bends leave pixels farther from the chord on the screen. Faces
// at slots 1, 5, 9, ... while slot + 4 < lineCount (always the one at slot 1).
// Polls no key; sets the object's textureDrawn flag to 1.0.
void eraseTexturedFaces(Console& console, Scene& scene, int16_t object);

} // namespace vev
