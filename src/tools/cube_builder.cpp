#include "tools/cube_builder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/text_blocks.h"

namespace vev {

namespace {

struct FigurePoint {
    float x, y, z;
};

// The flat rectangle X 1..900, Y 200..700 in the plane Z = 1, by slot from 1.
// Slots 1-4 are the face that texturing works on; slots 5-8 repeat the
// corners so that the segments at slots 1, 3, 5 and 7 are the four sides.
constexpr std::array<FigurePoint, 8> figure{{
    {1.0f, 200.0f, 1.0f},
    {1.0f, 700.0f, 1.0f},
    {900.0f, 200.0f, 1.0f},
    {900.0f, 700.0f, 1.0f},
    {1.0f, 200.0f, 1.0f},
    {900.0f, 200.0f, 1.0f},
    {1.0f, 700.0f, 1.0f},
    {900.0f, 700.0f, 1.0f},
}};

constexpr int faceSlots = 4;
// The figure fills slots 1-8 and a fresh object's colours reach slot 9: the
// last slot of the tables when lineCount is 8.
constexpr int16_t slotsNeeded = 8;
constexpr float cubeColour = 100.0f;

void writeFigure(Scene& scene, int16_t object, size_t slots)
{
    for (size_t i = 0; i < slots; ++i) {
        const int slot = static_cast<int>(i) + 1;
        scene.pointX.set(object, slot, figure[i].x);
        scene.pointY.set(object, slot, figure[i].y);
        scene.pointZ.set(object, slot, figure[i].z);
    }
}

// The dialogue's frame, 34 wide inside, at the top of the screen.
constexpr int frameInner = 34;

// Asks for the object until it names one that can hold the figure; nothing
// when it names no object at all.
std::optional<int16_t> askObject(Console& console, const Scene& scene, int16_t& objectIndex)
{
    for (;;) {
        console.clearScreen();
        printFrame(console, 0, frameInner);
        console.setCursor(2, 3);
        objectIndex = console.readInteger("Object to create Cube At:");
        const bool missing = !namesObject(scene, objectIndex);
        console.setCursor(2, 3);
        if (missing) console.printText("ERROR : Object does not exist");
        console.setCursor(5, 1);
        if (scene.lineCount < slotsNeeded) console.printText("Arrays must be Redimmed...");
        if (missing) console.printText("Arrays must be Redimmed...");
        if (!missing && scene.lineCount >= slotsNeeded) return objectIndex;
        console.waitKey();
        if (missing) return std::nullopt;
    }
}

} // namespace

void buildCube(Console& console, Scene& scene, int16_t& objectIndex, int16_t& pointIndex)
{
    const std::optional<int16_t> object = askObject(console, scene, objectIndex);
    if (!object) return;

    console.setCursor(5, 1);
    const std::string answer = console.readLine("Object for texturing (y/n) : ");
    writeFigure(scene, *object, answer == "y" ? faceSlots : figure.size());
    if (answer == "y") scene.pointCount.set(*object, scene.pointCount(*object) + 5.0f);
    if (answer == "n") scene.pointCount.set(*object, scene.pointCount(*object) + 9.0f);

    // Colours every segment below the slot bound, slot 1 always. The counter
    // is the shell's 16-bit variable; it stops at its top rather than wrap
    // round into a loop without end under a bound grown that far.
    pointIndex = 1;
    do {
        scene.lineColour.set(*object, pointIndex, cubeColour);
        if (pointIndex == INT16_MAX) break;
        pointIndex = static_cast<int16_t>(pointIndex + 1);
    } while (static_cast<float>(pointIndex) < scene.pointCount(*object));
}

} // namespace vev
