/*
 * Runs the viewer as an endless sweep: a pass visits the objects in order, and each step of it
 * polls one key, applies it, reprints the status and draws at most one wire segment. runDisplay
 * holds the loops and runStep does one step; they share the object, the slot and the clip flag
 * through DisplayState, so a step can send the sweep back to slot 1. Keys change the scene and the
 * settings in place, and StillPasses is given both afresh as a pass starts. The loop ends when a
 * step returns Leave.
 */
#include "viewer/display.h"

#include <array>
#include <string_view>

#include "numbers/numbers.h"
#include "screen/still_passes.h"
#include "screen/text_blocks.h"
#include "texture/texture_erase.h"
#include "texture/textured_face.h"
#include "viewer/moves.h"
#include "viewer/projection.h"

namespace vev {

namespace {

constexpr std::array<std::string_view, 14> instructionBox{
    "+=====================================+",
    "|  INSTRUCTIONS                       |",
    "|-------------------------------------|",
    "|  2 - Active object backwards        |",
    "|  8 - Active object forwards         |",
    "|  4 - Active object left             |",
    "|  6 - Active object right            |",
    "|  A - Scroll through active objects  |",
    "|  X - Increase Acceleration Factor   |",
    "|  Z - Decrease Acceleration Factor   |",
    "|  B - Break Texturing                |",
    "|  Q - Quit                           |",
    "|  M - Return to Main Menu            |",
    "+=====================================+",
};

void showInstructions(Console& console)
{
    console.clearScreen();
    printLines(console, instructionBox);
}

void drawCrosshair(Console& console)
{
    // The lines cross at (150, 100), where the projection puts the world origin: x is 1000000 /
    // 12500 + 70 = 150.
    console.drawLine(1, 100, 300, 100, 100);
    console.drawLine(150, 1, 150, 200, 100);
}

void showStatus(Console& console, const Settings& settings)
{
    console.setCursor(1, 1);
    console.printText("Active Object : ");
    console.setCursor(1, 17);
    console.printNumber(settings.activeObject);
    console.setCursor(2, 1);
    console.printText("Accel Factor  : ");
    console.setCursor(2, 17);
    console.printNumber(settings.accelFactor);
}

enum class StepResult { Continue, Leave };

// What a pass reads besides the console: the scene and the settings (the
// shell's two indexes start afresh each pass).
struct PassInputs {
    uint64_t sceneStores;
    Settings settings;
    bool operator==(const PassInputs&) const = default;
};

// The loop's state beyond the shell's two variables.
struct DisplayState {
    Scene& scene;
    Settings& settings;
    int16_t& objectIndex;
    int16_t& pointIndex;
    bool objectClipped = false;
};

// One step: crosshair, key, moves and settings, status lines, texture hook,
// and the current segment. Not inlined: on the page a call is what gets the
// browser's optimised code, and runDisplay's loop never returns while it runs
// (CMakeLists.txt).
[[gnu::noinline]] StepResult runStep(Console& console, DisplayState& state)
{
    Scene& scene = state.scene;
    Settings& settings = state.settings;
    // The object is a copy but the slot a reference: a move sets the slot to 1 in the middle of
    // the step, and the texture test and the segment below must use that new value.
    const int16_t object = state.objectIndex;
    int16_t& slot = state.pointIndex;

    drawCrosshair(console);
    const Key lastKey = console.pollKey();
    if (lastKey == 'q') return StepResult::Leave;

    const Move* move = moveFor(lastKey);
    const bool wipedTexture = move && wipesTexture(*move, scene, settings);
    // The faces are painted over before the move, while the tables still hold the coordinates they
    // were drawn at.
    if (wipedTexture) eraseTexturedFaces(console, scene, settings.activeObject);
    if (move) moveActiveObject(console, scene, *move, settings, slot);
    if (lastKey == 'x') settings.accelFactor = static_cast<int16_t>(settings.accelFactor + 1);
    if (lastKey == 'z') settings.accelFactor = static_cast<int16_t>(settings.accelFactor - 1);
    if (lastKey == 'a') settings.activeObject = static_cast<int16_t>(settings.activeObject + 1);
    if (lastKey == 'm') return StepResult::Leave;

    // The object being drawn, not the moved one, has its face redrawn.
    if (wipedTexture) scene.textureDrawn.set(object, 0.0f);
    // A factor of 0 is allowed and gives moves of no length: from 1, "z" leads to 0, and a second
    // "z" to -1, which becomes 1 here.
    if (settings.accelFactor < 0) settings.accelFactor = 1;
    if (settings.activeObject > scene.objectCount + 1) settings.activeObject = 0;
    showStatus(console, settings);

    if (settings.texturesOn == 1 && scene.faceTextured(object, 1) == 1.0f &&
        static_cast<float>(slot + 2) < scene.pointCount(object) && scene.textureDrawn(object) == 0.0f)
        renderTexturedFace(console, scene, object, slot, settings.texturesOn);

    const int16_t nextSlot = static_cast<int16_t>(slot + 1);
    const auto y1 = projectY(scene, object, slot);
    // Either end can set the flag, and it stays set for the object's later segments. With z 0, y
    // 1000 lands on 10 x 10 + 100 = 200 and is kept; y 1010 lands on 202, past the limit of 201.
    if (settings.clippingOn == 1 && beyondClipLimit(y1)) state.objectClipped = true;
    const auto y2 = projectY(scene, object, nextSlot);
    if (settings.clippingOn == 1 && beyondClipLimit(y2)) state.objectClipped = true;
    const auto x1 = projectX(scene, object, slot);
    const auto x2 = projectX(scene, object, nextSlot);
    // With clipping off, a coordinate that does not fit drops this one segment and the object goes
    // on.
    if (!state.objectClipped && settings.texturesOn == 0 && x1 && y1 && x2 && y2)
        console.drawLine(*x1, *y1, *x2, *y2, roundToInt(scene.lineColour(object, slot), "runDisplay"));

    slot = static_cast<int16_t>(slot + settings.drawStep);
    return StepResult::Continue;
}

} // namespace

void runDisplay(Console& console, Scene& scene, Settings& settings, int16_t& objectIndex, int16_t& pointIndex)
{
    showInstructions(console);
    console.waitKey();
    console.setMode(Mode::GraphicsMode);
    console.clearScreen();
    settings.activeObject = 1;

    DisplayState state{scene, settings, objectIndex, pointIndex};
    StillPasses<PassInputs> still(console);
    for (;;) {
        still.passStarts({scene.stores(), settings});
        for (objectIndex = 0; objectIndex <= scene.objectCount; ++objectIndex) {
            pointIndex = 1;
            state.objectClipped = false;
            // The test comes last, so an object without points still takes one step and polls a
            // key. Without a move, pointCount 5 gives slots 1 to 4 at draw step 1, and slots 1 and
            // 3 at step 2.
            do {
                if (runStep(console, state) == StepResult::Leave) return;
            } while (static_cast<float>(pointIndex) < scene.pointCount(objectIndex));
        }
    }
}

} // namespace vev
