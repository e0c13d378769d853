#include "tools/random_colours.h"

#include "numbers/numbers.h"

namespace vev {

void randomColours(Console& console, Scene& scene, int16_t& objectIndex, int16_t& pointIndex)
{
    // The prompt follows the menu's own prompt: the screen is left as it is.
    objectIndex = console.readInteger("Object to Affect: ");
    if (!namesObject(scene, objectIndex)) return;

    pointIndex = 1;
    do {
        // Reseeding before every draw keeps the generator's low byte, so the
        // slots coloured within one clock tick still get different draws.
        console.seedRandom(console.timeOfDay());
        // 256, not 255: every colour 0 to 255 can come out, 256 never does.
        scene.lineColour.set(objectIndex, pointIndex, floorToInt(console.nextRandom() * 256.0));
        ++pointIndex;
    } while (pointIndex < scene.lineCount); // slot 1 is coloured even for lineCount 0 or 1
}

} // namespace vev
