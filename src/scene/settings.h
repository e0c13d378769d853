#pragma once

#include <cstdint>

namespace vev {

// The run settings, changed by the menu, the display loop and the tools.
struct Settings {
    int16_t drawStep = 2;     // slot increment of the drawing loops: 1 continuous, 2 staggered
    int16_t accelFactor = 4;  // movement step of the move keys, in world units
    int16_t clippingOn = 0;   // 1: stop drawing an object at a segment below screen y 201
    int16_t activeObject = 0; // the object the move keys act on and the editor marks
    int16_t texturesOn = 0;   // 1: the display loop draws textured faces and no wireframe

    bool operator==(const Settings&) const = default;
};

} // namespace vev
