#pragma once

// The geometry shared by the textured-face renderer and the texture erase
// pass: a face of slots s..s+3 is swept in 50 texture rows, each row running
// from a point on the edge (s+1 -> s) to a point on the edge (s+3 -> s+2), and
// the integer points on it are projected much like the wireframe.
//
// The coordinate differences and the doubled x are 16-bit integers and wrap
// past 32767; the pictures of far-apart corners depend on it.
// A value that had to be rounded into 16 bits and does not fit comes back as
// nothing: it lies far off the screen, and the callers leave its line out.

#include <cstdint>
#include <optional>

#include "scene/scene.h"

namespace vev {

inline constexpr int textureSize = 50; // texture rows, and segments per row

struct TexturePoint {
    int16_t x = 0, y = 0, z = 0;
    bool operator==(const TexturePoint&) const = default;
};

struct ScreenPoint {
    int16_t x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Texture row `row` (0..49) of the face at `slot`: its start on the edge from
// slot + 1 towards slot, and its end on the edge from slot + 3 towards slot + 2.
std::optional<TexturePoint> rowStart(const Scene& scene, int16_t object, int16_t slot, int row);
std::optional<TexturePoint> rowEnd(const Scene& scene, int16_t object, int16_t slot, int row);

// Step point `step` (0..50) of the row from `start` to `end`; step 50 is `end`.
std::optional<TexturePoint> stepPoint(TexturePoint start, TexturePoint end, int step);

// The screen point of an integer point.
std::optional<ScreenPoint> projectTexturePoint(TexturePoint point);

// `point` moved by whole pixels, or nothing when that leaves the 16-bit range.
std::optional<ScreenPoint> shifted(ScreenPoint point, int dx, int dy);

} // namespace vev
