#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

// Menu choice 8, the viewer: after the instruction box and a key, sweeps over
// objects 0 to objectCount on the graphics screen again and again, one
// segment and one polled key per step, never clearing the screen. The move
// keys act on the active object; "q" and "m" return, still in GraphicsMode.
// `objectIndex` and `pointIndex` are the shell's working variables, used as
// the object being drawn and the slot its current segment starts at.
void runDisplay(Console& console, Scene& scene, Settings& settings, int16_t& objectIndex, int16_t& pointIndex);

} // namespace vev
