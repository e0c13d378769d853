#include "editor/point_entry.h"

#include <string_view>

#include "numbers/numbers.h"

namespace vev {

namespace {

constexpr std::string_view fullMessage = "ATTENTION: Array to small!";
// Blanks the prompt and the typed digits on row 1.
constexpr std::string_view promptBlank = "                                 ";
static_assert(promptBlank.size() == 33);

struct WorldPoint {
    float horizontal;
    float vertical;
    float depth;
};

void writeSlot(Scene& scene, const View& view, int16_t object, int slot, const WorldPoint& point)
{
    (scene.*view.horizontal).set(object, slot, point.horizontal);
    (scene.*view.vertical).set(object, slot, point.vertical);
    (scene.*view.depth).set(object, slot, point.depth);
}

} // namespace

void plotPoint(Console& console, Scene& scene, const EditorState& state, int16_t activeObject)
{
    const View& view = entryViewFor(state.viewLetter);
    console.setCursor(1, 1);
    const int16_t typedValue = console.readInteger(view.prompt);

    // The message goes to row 25; its line end scrolls the text window, and
    // the prompt on row 1 with it.
    console.setCursor(25, 10);
    const float count = scene.pointCount(activeObject);
    if (count > static_cast<float>(scene.lineCount)) {
        console.printText(fullMessage);
        return;
    }

    const WorldPoint point{pointerHorizontal(state.pointerColumn),
                           static_cast<float>(pointerVertical(state.pointerRow)),
                           static_cast<float>(typedValue)};
    const int16_t slot = roundToInt(count, "plotPoint");
    // count + 1 is exact in double unless count is below 2^-28, where any
    // rounding of it still gives 1.
    const int16_t copySlot = roundToInt(double{count} + 1.0, "plotPoint");
    writeSlot(scene, view, activeObject, slot, point);
    writeSlot(scene, view, activeObject, copySlot, point);

    // faceTextured is one slot and one object smaller than the point tables;
    // its accessor drops the marks that fall beyond it.
    scene.faceTextured.set(activeObject, slot, 1.0f);
    scene.faceTextured.set(activeObject, copySlot, 1.0f);
    scene.pointCount.set(activeObject, count + 1.0f);

    console.setCursor(1, 1);
    console.printText(promptBlank);
}

} // namespace vev
