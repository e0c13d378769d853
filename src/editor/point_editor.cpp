#include "editor/point_editor.h"

// The editor's drawing loop never waits: each step polls one key, draws one
// segment of the scene in the chosen view and then applies the key, in a fixed
// order of stages that decides what a key sees (the pointer keys move the
// cross after it was drawn, the read-outs show the advanced slot, p is tested
// against pointCount only in the next step). The picture builds up segment by
// segment and is only erased by clearScreen, the colour-0 cross and text.

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "editor/point_entry.h"
#include "numbers/numbers.h"
#include "screen/still_passes.h"
#include "screen/text_blocks.h"

namespace vev {

namespace {

constexpr std::array<std::string_view, 4> banner{
    "+================================+",
    "| Welcome to Vozuz...            |",
    "|  A Component of the Vev Suite  |",
    "+================================+",
};

// Lists the letter keys in capitals, though only the lower-case ones act.
constexpr std::array<std::string_view, 13> keyHelp{
    "+================================+",
    "|  Vozuz Menu                    |",
    "|--------------------------------|",
    "|   Use these keys at any time   |",
    "|      during the program        |",
    "|--------------------------------|",
    "| x,y,z - switch to axis views   |",
    "| 2,4,6,8 - Move pointer         |",
    "| H - Plot point                 |",
    "| P - Scroll Points              |",
    "| G - Delete Point               |",
    "| V - Info On                    |",
    "+================================+",
};

constexpr std::string_view viewQuestion = "Ah,Oui - C'est le temps pour faites voitre choix: ";

constexpr int16_t markColour = 100; // circles on the marked segment and the pointer cross
constexpr float markRadius = 10.0f;
constexpr int crossReach = 10;      // pixels of the cross on either side of the pointer
constexpr int pointerStep = 2;
constexpr int16_t readOutColumn = 32;


// The pointer has no bounds: like every 16-bit value of the program it wraps
// past +-32767, far off the screen on either side, where the cross, the
// read-out and a plotted point still agree.
int16_t wrapped(int value) { return static_cast<int16_t>(value); }

// An end of the cross beyond the 16-bit range lies off the screen as surely as
// one at the range's end, so it is held there: wrapped, it would land on the
// far side and draw the cross as a line across the whole screen.
int16_t saturated(int value)
{
    return static_cast<int16_t>(
        std::clamp(value, int{std::numeric_limits<int16_t>::min()}, int{std::numeric_limits<int16_t>::max()}));
}

bool isViewKey(Key key) { return key == 'x' || key == 'y' || key == 'z'; }
bool isViewLetter(std::string_view answer) { return answer == "x" || answer == "y" || answer == "z"; }

// The banner, the key help and the view question. Returns false when the
// answer was q.
bool runEntryDialogue(Console& console, Settings& settings, EditorState& state)
{
    console.setMode(Mode::TextMode);
    console.clearScreen();
    console.setCursor(5, 1);
    console.setColours(4, 9);
    printLines(console, banner);
    console.waitKey();

    console.setColours(7, 0);
    console.clearScreen();
    state = EditorState{};
    settings.activeObject = 1;
    console.setCursor(9, 1);
    console.setColours(4, 7);
    printLines(console, keyHelp);

    console.setColours(7, 0);
    const std::string answer = console.readLine(viewQuestion);
    if (answer == "q") return false;
    if (isViewLetter(answer)) state.viewLetter = answer;
    if (answer == "v") state.infoOn = true;

    console.clearScreen();
    console.setMode(Mode::GraphicsMode);
    return true;
}

void printInfoLines(Console& console, const Settings& settings, const EditorState& state, const View& view)
{
    console.setCursor(1, 1);
    if (state.infoOn && !view.title.empty()) console.printText(view.title);
    console.setCursor(2, 1);
    if (state.infoOn) console.printText("Active Object:");
    console.setCursor(2, 15);
    if (state.infoOn) console.printNumber(settings.activeObject);
    console.setCursor(3, 1);
    if (state.infoOn) console.printText("Active Point :");
    console.setCursor(3, 15);
    if (state.infoOn) console.printNumber(state.activePoint);
}

// The segment from `slot` to `slot` + 1, and the two circles when it is the
// marked one. An end too far off the screen for a 16-bit position (a point
// moved far away in the display) leaves out the segment and that end's
// circle instead of stopping the run.
void drawSegment(Console& console, const Scene& scene, const Settings& settings, const EditorState& state,
                 const View& view, int16_t object, int16_t slot)
{
    const Table& across = scene.*view.horizontal;
    const Table& down = scene.*view.vertical;
    const auto x1 = screenX(across(object, slot));
    const auto x2 = screenX(across(object, slot + 1));
    const auto y1 = screenY(down(object, slot));
    const auto y2 = screenY(down(object, slot + 1));
    const int16_t colour = roundToInt(scene.lineColour(object, slot), "pointEditor");
    if (x1 && y1 && x2 && y2) console.drawLine(*x1, *y1, *x2, *y2, colour);
    if (slot == state.activePoint && object == settings.activeObject) {
        if (x1 && y1) console.drawCircle(*x1, *y1, markRadius, markColour);
        if (x2 && y2) console.drawCircle(*x2, *y2, markRadius, markColour);
    }
}

void drawCross(Console& console, const EditorState& state, int16_t colour)
{
    const int column = state.pointerColumn;
    const int row = state.pointerRow;
    console.drawLine(saturated(column - crossReach), state.pointerRow, saturated(column + crossReach),
                     state.pointerRow, colour);
    console.drawLine(state.pointerColumn, saturated(row - crossReach), state.pointerColumn,
                     saturated(row + crossReach), colour);
}

void movePointer(EditorState& state)
{
    const Key key = state.editorKey;
    if (key == '2') state.pointerRow = wrapped(state.pointerRow + pointerStep);
    if (key == '8') state.pointerRow = wrapped(state.pointerRow - pointerStep);
    if (key == '4') state.pointerColumn = wrapped(state.pointerColumn - pointerStep);
    if (key == '6') state.pointerColumn = wrapped(state.pointerColumn + pointerStep);
}

// Objects 0 and objectCount + 1 can be active (and take points) though no
// pass draws them.
void nextActiveObject(const Scene& scene, Settings& settings)
{
    const int next = settings.activeObject + 1;
    settings.activeObject = next > scene.objectCount + 1 ? 0 : static_cast<int16_t>(next);
}

void printMarkedPoint(Console& console, const Scene& scene, const Settings& settings, const EditorState& state)
{
    const int16_t object = settings.activeObject;
    const int16_t slot = state.activePoint;
    console.setCursor(21, readOutColumn);
    console.printNumber(scene.pointX(object, slot));
    console.setCursor(22, readOutColumn);
    console.printNumber(scene.pointY(object, slot));
    console.setCursor(23, readOutColumn);
    console.printNumber(scene.pointZ(object, slot));
}

// Two prints from row 21: the line end of the first puts the second on row 22.
void printPointer(Console& console, const EditorState& state)
{
    console.printNumber(pointerHorizontal(state.pointerColumn));
    const int32_t vertical = pointerVertical(state.pointerRow);
    if (vertical >= std::numeric_limits<int16_t>::min() && vertical <= std::numeric_limits<int16_t>::max())
        console.printNumber(static_cast<int16_t>(vertical));
    else
        console.printNumber(static_cast<float>(vertical)); // the same text an integer would give
}

// The table accessors drop the writes that fall beyond the last slot (g on a
// segment that starts at the last slot, or just after p or a).
void zeroMarkedSegment(Scene& scene, const Settings& settings, const EditorState& state)
{
    const int16_t object = settings.activeObject;
    for (int slot : {state.activePoint + 0, state.activePoint + 1}) {
        scene.pointX.set(object, slot, 0.0f);
        scene.pointY.set(object, slot, 0.0f);
        scene.pointZ.set(object, slot, 0.0f);
    }
}

// A pass covers objects 1 to objectCount, object 1 also when there are none.
void advanceToNextSegment(const Scene& scene, int16_t& objectIndex, int16_t& pointIndex)
{
    if (static_cast<float>(pointIndex) < scene.pointCount(objectIndex)) return;
    ++objectIndex;
    pointIndex = 1;
    if (objectIndex >= scene.objectCount + 1) objectIndex = 1;
}

// What a pass of the editor reads besides the console.
struct PassInputs {
    uint64_t sceneStores;
    Settings settings;
    EditorState state;
    bool operator==(const PassInputs&) const = default;
};

} // namespace

bool runEditorStep(Console& console, Scene& scene, Settings& settings, EditorState& state, int16_t& objectIndex,
                   int16_t& pointIndex)
{
    state.editorKey = console.pollKey();
    const Key key = state.editorKey;
    const View& view = viewFor(state.viewLetter);

    printInfoLines(console, settings, state, view);
    drawSegment(console, scene, settings, state, view, objectIndex, pointIndex);
    drawCross(console, state, markColour);
    if (key) drawCross(console, state, 0);
    movePointer(state);
    pointIndex = static_cast<int16_t>(pointIndex + settings.drawStep);

    if (isViewKey(key)) {
        state.viewLetter = key.text();
        console.clearScreen();
    }
    if (key == 'v') state.infoOn = true;
    if (key == 'q') return true;
    if (key == 'a') {
        nextActiveObject(scene, settings);
        console.clearScreen();
    }

    if (state.infoOn && pointIndex == state.activePoint) printMarkedPoint(console, scene, settings, state);
    console.setCursor(21, 1);
    if (state.infoOn) printPointer(console, state);

    if (key == 'g') {
        zeroMarkedSegment(scene, settings, state);
        console.clearScreen();
    }
    if (static_cast<float>(state.activePoint) > scene.pointCount(settings.activeObject)) state.activePoint = 1;
    if (key == 'p') {
        console.clearScreen();
        state.activePoint = static_cast<int16_t>(state.activePoint + 2);
    }
    if (key == 'h') plotPoint(console, scene, state, settings.activeObject);

    advanceToNextSegment(scene, objectIndex, pointIndex);
    return false;
}

void pointEditor(Console& console, Scene& scene, Settings& settings, int16_t& objectIndex, int16_t& pointIndex)
{
    EditorState state;
    if (runEntryDialogue(console, settings, state)) {
        objectIndex = 1;
        pointIndex = 1;
        StillPasses<PassInputs> still(console);
        do {
            // A pass starts where the segments start again.
            if (objectIndex == 1 && pointIndex == 1) still.passStarts({scene.stores(), settings, state});
        } while (!runEditorStep(console, scene, settings, state, objectIndex, pointIndex));
    }
    console.setMode(Mode::TextMode);
    console.setColours(7, 0);
}

} // namespace vev
