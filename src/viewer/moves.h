#pragma once

// The six move keys of the display loop: each shifts slots 0 to lineCount of
// the active object by the movement step along one axis, after painting the
// old wireframe over in colour 0 unless the texture erase pass already did.

#include <array>
#include <cstdint>

#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

struct Move {
    // Before the move, the display loop paints the active object's textured
    // faces over: for every move key, or only when the object is textured.
    enum class TextureWipe { Always, WhenTextured };

    char key;
    Table Scene::*axis;
    int sign; // the step is sign x accelFactor
    TextureWipe wipe;
};

// A row per move key. Only "-" asks whether the object is textured.
inline constexpr std::array<Move, 6> moves{{
    {'4', &Scene::pointX, -1, Move::TextureWipe::Always},       // left
    {'6', &Scene::pointX, +1, Move::TextureWipe::Always},       // right
    {'2', &Scene::pointY, -1, Move::TextureWipe::Always},       // backwards
    {'8', &Scene::pointY, +1, Move::TextureWipe::Always},       // forwards
    {'+', &Scene::pointZ, +1, Move::TextureWipe::Always},       // z plus
    {'-', &Scene::pointZ, -1, Move::TextureWipe::WhenTextured}, // z minus
}};

// The row of a move key; nullptr for any other key.
const Move* moveFor(Key key);

// Whether the move's key wipes the active object's textured faces first.
bool wipesTexture(const Move& move, const Scene& scene, const Settings& settings);

// Moves the active object by accelFactor along the move's axis. Leaves
// `pointIndex` (the display loop's slot variable) at 1, so the object being
// drawn starts again from its first segment.
void moveActiveObject(Console& console, Scene& scene, const Move& move, const Settings& settings, int16_t& pointIndex);

// Draws the object's segments that start at slots 1, 3, 5, ... up to
// lineCount in colour 0. It steps by 2 whatever the draw step is, so in
// continuous mode the segments at even slots stay on the screen.
void eraseWireframe(Console& console, const Scene& scene, int16_t object);

} // namespace vev
