// Whole runs through the menu into the display, as a user types them.

#include <algorithm>

#include <gtest/gtest.h>

#include "paced_console.h"
#include "shell/shell.h"

namespace vev {
namespace {

using test::PacedConsole;
using test::rowTrimmed;
using Lines = std::vector<std::string>;

// Counts 3 and 10; object 1 gets the rectangle figure with answer `cube`.
std::string startWithCube(const std::string& cube) { return "3\n10\n4\n1\n" + cube + "\n"; }
// Texture setup of object 1: ON, the rainbow, and a look at it (one key).
const std::string rainbowOnObject1 = "12\n1\n1\n2\n\n ";

size_t indexOf(const Lines& lines, const std::string& line, size_t from = 0)
{
    return static_cast<size_t>(std::find(lines.begin() + static_cast<long>(from), lines.end(), line) - lines.begin());
}

struct Session {
    int run()
    {
        const int status = runProgram(t.console);
        lines = t.traceLines();
        return status;
    }
    PacedConsole t;
    Lines lines;
};

TEST(DisplaySession, TexturedCubeDrawsTheWorkedExampleFace)
{
    Session s;
    // Display: the key after the box, object 0's step, object 1's step with
    // its face (2,500 polls), then q. The menu again, then 11 and two keys.
    s.t.backend.type(startWithCube("y") + rainbowOnObject1 + "8\n ").play(waitItem(1 + 1 + 2500) + "q11\n  ");
    struct Shown {
        int columns = 0;
        std::string row7, row23, row24, row11;
    };
    std::vector<Shown> shown;
    s.t.backend.onRead = [&](const Console& console, bool blocking) {
        if (blocking) shown.push_back({console.state().columns, rowTrimmed(console.state(), 7), rowTrimmed(console.state(), 23), rowTrimmed(console.state(), 24),
                         rowTrimmed(console.state(), 11)});
    };
    EXPECT_EQ(s.run(), 0);

    const size_t display = indexOf(s.lines, "printText \"|  INSTRUCTIONS                       |\"");
    ASSERT_LT(display, s.lines.size());
    const size_t face = indexOf(s.lines, "drawLine 94 149 96 149 0", display);
    ASSERT_LT(face, s.lines.size()) << "the face's first texel line";
    const auto firstDrawing =
        std::find_if(s.lines.begin() + static_cast<long>(display), s.lines.end(), [](const std::string& l) {
            return l.starts_with("drawLine") && l != "drawLine 1 100 300 100 100" && l != "drawLine 150 1 150 200 100";
        });
    EXPECT_EQ(*firstDrawing, "drawLine 94 149 96 149 0") << "textures on: no wireframe before the face";
    EXPECT_NE(std::find_if(s.lines.begin() + static_cast<long>(face), s.lines.end(),
                           [](const std::string& l) { return l.starts_with("drawLine") && l.ends_with(" 163 104 98"); }),
              s.lines.end())
        << "row 49 reaches screen (163, 104)";

    // After q the menu is drawn in the graphics text grid, its prompt on row 24.
    const auto lastMenu = std::find_if(shown.rbegin(), shown.rend(), [](const Shown& v) {
        return v.row24.starts_with("Faites Voitre Choix:") && v.row7 == "+==============================+";
    });
    ASSERT_NE(lastMenu, shown.rend());
    const Shown& afterDisplay = *lastMenu;
    EXPECT_EQ(afterDisplay.columns, 40);
    EXPECT_EQ(afterDisplay.row23, "+==============================+");
    EXPECT_EQ(s.t.console.state().mode, Mode::TextMode) << "the run ends back in the mode it started in";
    // The exit screen after GraphicsMode: 40 columns, the box moved to column 1.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].columns, 40);
    EXPECT_EQ(shown[shown.size() - 2].row11, "+======================================+");
}

TEST(DisplaySession, CubeSidesAndAMoveKey)
{
    Session s;
    // Staggered drawing: object 0, then slots 1, 3, 5, 7, 9 of object 1; one
    // pass, then "6" in object 2's step, one more pass and m.
    std::vector<uint8_t> pixels;
    std::string status1, status2;
    s.t.backend.type(startWithCube("n") + "8\n ").play(waitItem(1 + 5) + "6{wait 8}m11\n  ");
    // The last poll of the display (the one that finds m) sees its picture.
    s.t.backend.onRead = [&](const Console& console, bool blocking) {
        if (blocking || console.state().mode != Mode::GraphicsMode) return;
        pixels.assign(console.state().pixels.data(), console.state().pixels.data() + screenWidth * screenHeight);
        status1 = rowTrimmed(console.state(), 1);
        status2 = rowTrimmed(console.state(), 2);
    };
    EXPECT_EQ(s.run(), 0);
    const size_t display = indexOf(s.lines, "setMode graphics");
    ASSERT_LT(display, s.lines.size());
    const Lines sides = {"drawLine 134 104 94 149 100", "drawLine 163 104 195 149 100",
                         "drawLine 134 104 163 104 100", "drawLine 94 149 195 149 100"};
    size_t at = display;
    for (const std::string& side : sides) {
        at = indexOf(s.lines, side, at);
        EXPECT_LT(at, s.lines.size()) << side << " in order";
    }
    const size_t key = indexOf(s.lines, "pollKey \"6\"", display);
    ASSERT_LT(key, s.lines.size());
    EXPECT_EQ(s.lines[key + 1], "drawLine 94 149 195 149 0") << "the texture erase pass of object 1 first";
    for (size_t i = key + 1; i <= key + 500; ++i) // lineCount 10: two faces
        ASSERT_TRUE(s.lines[i].starts_with("drawLine") && s.lines[i].ends_with(" 0")) << s.lines[i];
    EXPECT_LT(indexOf(s.lines, "drawLine 134 104 95 149 100", key), s.lines.size()) << "slot 2 moved to X = 5";

    // The picture as m is polled: sides and crosshair in colour 100, the
    // status lines.
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(status1, "Active Object :  1");
    EXPECT_EQ(status2, "Accel Factor  :  4");
    const auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y * screenWidth + x)]; };
    for (auto [x, y] : {std::pair{163, 104}, {195, 149}, {120, 149}, {140, 104}, {300, 100}, {150, 199}})
        EXPECT_EQ(pixel(x, y), 100) << "(" << x << ", " << y << ")";
}

TEST(DisplaySession, BreakingTheTextureWithEachAnswer)
{
    struct {
        std::string answer;
        bool wireframeAfter; // slots 1-2 of the cube drawn as a line
        bool cleared;
    } cases[] = {{"y", true, true}, {"n", false, true}, {"Y", false, false}};
    for (const auto& c : cases) {
        Session s;
        s.t.backend.type(startWithCube("y") + rainbowOnObject1 + "8\n ").play("{wait 2}").type("b" + c.answer + "\n");
        s.t.backend.play("{wait 4}q11\n  ");
        EXPECT_EQ(s.run(), 0) << c.answer;
        const size_t answer = indexOf(s.lines, "readLine \"Texturing Off (y/n): \" -> \"" + c.answer + "\"");
        ASSERT_LT(answer, s.lines.size()) << c.answer;
        EXPECT_EQ(s.lines[answer + 1] == "clearScreen", c.cleared) << c.answer;
        const size_t menu = indexOf(s.lines, "readInteger \"Faites Voitre Choix: \" -> 11");
        const auto wire = std::find(s.lines.begin() + static_cast<long>(answer), s.lines.begin() + static_cast<long>(menu),
                                    "drawLine 134 104 94 149 100");
        EXPECT_EQ(wire != s.lines.begin() + static_cast<long>(menu), c.wireframeAfter) << c.answer;
    }
}

} // namespace
} // namespace vev
