#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "scene/settings.h"
#include "screen/console.h"

namespace vev {

// Menu choice 12: switches one object's texture status on or off, offers the
// editor screen or the rainbow texture, and on every way out switches
// texturing on for the display.
void textureSetup(Console& console, Scene& scene, Settings& settings);

// A strip of the first 320 colour numbers across the top of the graphics
// screen, until "q" is polled. Leaves the screen in GraphicsMode.
void textureEditorScreen(Console& console);

// textureMap(p, q) = p + q for p, q in 0..49; row and column 50 stay as they are.
void fillRainbowTexture(Scene& scene);

// Shows the 50 x 50 texels in the top left corner of the graphics screen
// until a key; then clears the screen, staying in GraphicsMode.
void viewTexture(Console& console, const Scene& scene);

} // namespace vev
