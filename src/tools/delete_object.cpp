#include "tools/delete_object.h"

#include "screen/text_blocks.h"

namespace vev {

namespace {

// The dialogue's frame, 34 wide inside, at the top of the screen.
constexpr int frameInner = 34;

// The framed dialogue, asked again until the number names an object.
int16_t askObjectToDelete(Console& console, const Scene& scene)
{
    for (;;) {
        console.clearScreen();
        printFrame(console, 0, frameInner);
        console.setCursor(2, 3);
        const int16_t object = console.readInteger("Object to Delete      :");

        const bool refused = !namesObject(scene, object);
        console.setCursor(2, 3);
        if (refused) console.printText("ERROR : Object does not exist"); // over the prompt, inside the frame
        console.setCursor(5, 2);
        if (refused) console.printText("Arrays must be Redimmed...");
        if (!refused) return object;
        console.waitKey();
    }
}

} // namespace

// Deletes the geometry only: the object keeps its point count, colours and
// texture flags, and slot lineCount + 1 keeps its coordinates.
void deleteObject(Console& console, Scene& scene, int16_t& objectIndex, int16_t& pointIndex)
{
    objectIndex = askObjectToDelete(console, scene);

    pointIndex = 0;
    do {
        scene.pointX.set(objectIndex, pointIndex, 0.0f);
        scene.pointY.set(objectIndex, pointIndex, 0.0f);
        scene.pointZ.set(objectIndex, pointIndex, 0.0f);
        ++pointIndex;
    } while (pointIndex < scene.lineCount + 1);
}

} // namespace vev
