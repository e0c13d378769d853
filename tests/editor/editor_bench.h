#pragma once

// A scene, settings and editor state on a test console in GraphicsMode, as
// the editor's drawing loop finds them, for driving the loop step by step.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "editor/point_editor.h"
#include "scene/scene.h"
#include "scene/settings.h"
#include "test_console.h"

namespace vev::test {

struct EditorBench {
    EditorBench(int16_t objectCount, int16_t lineCount) : scene(createScene(objectCount, lineCount))
    {
        t.console.setMode(Mode::GraphicsMode);
        settings.activeObject = 1;
    }

    // Queues `keys` and runs one step; the step polls the first of them.
    bool step(std::string_view keys = "")
    {
        t.backend.type(keys);
        return runEditorStep(t.console, scene, settings, state, objectIndex, pointIndex);
    }

    void setPoint(int object, int slot, float x, float y, float z)
    {
        scene.pointX.set(object, slot, x);
        scene.pointY.set(object, slot, y);
        scene.pointZ.set(object, slot, z);
    }

    uint8_t pixel(int x, int y) const { return t.console.state().pixel(x, y); }

    TestConsole t;
    Scene scene;
    Settings settings;
    EditorState state;
    int16_t objectIndex = 1;
    int16_t pointIndex = 1;
};

// A failure names the row and shows both texts padded to the grid's width.
inline void expectRowText(const ConsoleState& state, int row, std::string_view text)
{
    std::string expected(text);
    expected.resize(static_cast<size_t>(state.columns), ' ');
    EXPECT_EQ(rowText(state, row), expected) << "text of row " << row;
}

struct Pixel {
    int x;
    int y;
};

// Every pixel in `pixels` has `colour`; a failure names the pixel.
inline void expectPixels(const ConsoleState& state, const std::vector<Pixel>& pixels, int colour, std::string_view what)
{
    for (const Pixel& p : pixels)
        EXPECT_EQ(state.pixel(p.x, p.y), colour) << what << ": pixel (" << p.x << ", " << p.y << ")";
}

// The pointer cross around (x, y): the centre and the four ends, 10 pixels out.
inline std::vector<Pixel> crossPixels(int x, int y)
{
    return {{x, y}, {x - 10, y}, {x + 10, y}, {x, y - 10}, {x, y + 10}};
}

// The outline of a marking circle around (x, y) (radius 10 across, 8 down):
// its four extreme points.
inline std::vector<Pixel> circlePixels(int x, int y)
{
    return {{x - 10, y}, {x + 10, y}, {x, y - 8}, {x, y + 8}};
}

} // namespace vev::test
