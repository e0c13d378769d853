/*
 * Finds the row of a pressed move key and carries it out: the old wireframe is painted over while
 * the tables still hold the old coordinates, then one axis is shifted slot by slot. Nothing here
 * paints faces, so the caller asks wipesTexture for that beforehand.
 */
#include "viewer/moves.h"

#include "viewer/projection.h"

namespace vev {

void eraseWireframe(Console& console, const Scene& scene, int16_t object)
{
    int16_t slot = 1;
    // The body runs before the test, so segment 1-2 is drawn even with lineCount 0; lineCount 4
    // gives segments 1-2 and 3-4.
    do {
        const auto y1 = projectY(scene, object, slot);
        const auto y2 = projectY(scene, object, static_cast<int16_t>(slot + 1));
        const auto x1 = projectX(scene, object, slot);
        const auto x2 = projectX(scene, object, static_cast<int16_t>(slot + 1));
        if (x1 && y1 && x2 && y2) console.drawLine(*x1, *y1, *x2, *y2, 0);
        slot = static_cast<int16_t>(slot + 2);
    } while (slot < scene.lineCount + 1 && slot > 1); // slot > 1: stop if the counter wraps
}

const Move* moveFor(Key key)
{
    for (const Move& move : moves)
        if (key == move.key) return &move;
    return nullptr;
}

bool wipesTexture(const Move& move, const Scene& scene, const Settings& settings)
{
    return move.wipe == Move::TextureWipe::Always || scene.faceTextured(settings.activeObject, 1) == 1.0f;
}

// Float addition rounds the exact sum once, so a coordinate of 2^24 plus 1
// stays 2^24.
void moveActiveObject(Console& console, Scene& scene, const Move& move, const Settings& settings, int16_t& pointIndex)
{
    const int16_t object = settings.activeObject;
    if (scene.textureDrawn(object) != 1.0f) eraseWireframe(console, scene, object);
    Table& table = scene.*move.axis;
    const float change = static_cast<float>(move.sign * settings.accelFactor);
    pointIndex = 0;
    // Slot 0 shifts too, and the test for pointIndex > 0 ends the loop should 32767 + 1 wrap to
    // -32768.
    do {
        table.set(object, pointIndex, table(object, pointIndex) + change);
        pointIndex = static_cast<int16_t>(pointIndex + 1);
    } while (pointIndex < scene.lineCount + 1 && pointIndex > 0);
    pointIndex = 1;
}

} // namespace vev
