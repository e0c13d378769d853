/*
 * Wipes textured faces by redrawing their rows in colour 0. The two ends of a row are computed
 * from the scene's present coordinates, projected, and joined by a straight line that is repeated
 * at small offsets. The wipe must therefore run before the coordinates change.
 */
#include "texture/texture_erase.h"

#include <array>

#include "texture/face_geometry.h"

namespace vev {

namespace {

struct Offset {
    int dx, dy;
};
constexpr std::array<Offset, 5> chordCopies{{{0, 0}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}}};

void eraseRow(Console& console, const Scene& scene, int16_t object, int16_t slot, int row)
{
    const auto start = rowStart(scene, object, slot, row);
    const auto end = rowEnd(scene, object, slot, row);
    if (!start || !end) return;
    const auto a = projectTexturePoint(*start);
    const auto b = projectTexturePoint(*end);
    if (!a || !b) return;
    for (const Offset& offset : chordCopies) {
        const auto from = shifted(*a, offset.dx, offset.dy);
        const auto to = shifted(*b, offset.dx, offset.dy);
        if (from && to) console.drawLine(from->x, from->y, to->x, to->y, 0);
    }
}

} // namespace

void eraseTexturedFaces(Console& console, Scene& scene, int16_t object)
{
    // With lineCount 12 the faces at slots 1 and 5 are wiped; 9 fails 9 < 8.
    int16_t slot = 1;
    do {
        for (int row = 0; row < textureSize; ++row) eraseRow(console, scene, object, slot, row);
        slot = static_cast<int16_t>(slot + 4);
    } while (slot < scene.lineCount - 4);
    scene.textureDrawn.set(object, 1.0f);
}

} // namespace vev
