#include "viewer/moves.h"

#include "viewer/projection.h"

namespace vev {

void eraseWireframe(Console& console, const Scene& scene, int16_t object, int16_t lineCount)
{
    int16_t slot = 1;
    do {
        const auto y1 = projectY(scene, object, slot);
        const auto y2 = projectY(scene, object, static_cast<int16_t>(slot + 1));
        const auto x1 = projectX(scene, object, slot);
        const auto x2 = projectX(scene, object, static_cast<int16_t>(slot + 1));
        if (x1 && y1 && x2 && y2) console.drawLine(*x1, *y1, *x2, *y2, 0);
        slot = static_cast<int16_t>(slot + 2);
    } while (slot < lineCount + 1 && slot > 1); // slot > 1: stop if the counter wraps
}

namespace {

// `step` is +accelFactor or -accelFactor; float addition rounds the exact sum
// once, so a coordinate of 2^24 plus 1 stays 2^24.
void moveAlong(Console& console, Scene& scene, Table Scene::*axis, int16_t activeObject, int step, int16_t lineCount,
               int16_t& pointIndex)
{
    if (scene.textureDrawn(activeObject) != 1.0f) eraseWireframe(console, scene, activeObject, lineCount);
    Table& table = scene.*axis;
    const float change = static_cast<float>(step);
    pointIndex = 0;
    do {
        table.set(activeObject, pointIndex, table(activeObject, pointIndex) + change);
        pointIndex = static_cast<int16_t>(pointIndex + 1);
    } while (pointIndex < lineCount + 1 && pointIndex > 0);
    pointIndex = 1;
}

} // namespace

void moveLeft(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointX, activeObject, -accelFactor, lineCount, pointIndex);
}

void moveRight(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointX, activeObject, accelFactor, lineCount, pointIndex);
}

void moveBackwards(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointY, activeObject, -accelFactor, lineCount, pointIndex);
}

void moveForwards(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointY, activeObject, accelFactor, lineCount, pointIndex);
}

void moveZPlus(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointZ, activeObject, accelFactor, lineCount, pointIndex);
}

void moveZMinus(Console& console, Scene& scene, int16_t activeObject, int16_t accelFactor, int16_t lineCount, int16_t& pointIndex)
{
    moveAlong(console, scene, &Scene::pointZ, activeObject, -accelFactor, lineCount, pointIndex);
}

} // namespace vev
