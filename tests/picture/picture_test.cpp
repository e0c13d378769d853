/*
 * Renders consoles in known states and compares each picture, pixel by pixel, with colours worked
 * out from the font and the cell geometry. The tests drive a TestConsole through its ordinary
 * calls, assert the state they rely on, and mostly hand the image and an expected-colour lambda to
 * firstDifference, which returns an empty string on agreement. The text tests share textLayouts
 * and inkOfA, so the same expectation serves 80 and 40 columns. Image sizes need assertions of
 * their own, because firstDifference takes its bounds from the image and finds no difference in an
 * empty one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "picture/picture.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;

// The first pixel where a picture differs from the expected colour function,
// as "x,y: got G, expected E", or "" when they agree everywhere.
std::string firstDifference(const IndexedImage& image, const std::function<int(int, int)>& expected)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels lie row by row without padding, so (x, y) is at y * width + x. The index must
            // hold width * height entries, as nothing here checks the bound.
            const int got = image.index[static_cast<size_t>(y * image.width + x)];
            const int want = expected(x, y);
            if (got != want)
                return std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got) + ", expected " +
                       std::to_string(want);
        }
    return "";
}

// Blue screen, red "A" in the top-left cell (setColours(4, 9) shows
// background 9 as 1), the cursor left at row 2, column 1.
void redAOnBlue(Console& console, bool fortyColumns)
{
    // Text mode entered from graphics mode has 40 columns, while a new console starts with 80, so
    // the detour through graphics is needed.
    if (fortyColumns) {
        console.setMode(Mode::GraphicsMode);
        console.setMode(Mode::TextMode);
    }
    // The colours go first because clearScreen fills the cells with the current background; the
    // other way round the screen would not be blue.
    console.setColours(4, 9);
    console.clearScreen();
    console.printText("A");
}

// Geometry of one text layout in picture pixels. Both fill the same 720 pixel width: 80 * 9 and 40
// * 18.
struct TextLayout {
    const char* name;
    bool fortyColumns;
    int columns;
    int cellWidth;
    // Picture pixels across for one font dot; in 40 columns each dot is doubled.
    int dotWidth;
};
const TextLayout textLayouts[] = {
    {"80 columns", false, 80, 9, 1},
    {"40 columns", true, 40, 18, 2},
};

// Is (x, y) an inked dot of the top-left cell's 'A' in the given layout?
bool inkOfA(const TextLayout& layout, int x, int y)
{
    if (x >= layout.cellWidth || y >= 16) return false;
    // With a dotWidth of 2, x 14 and 15 give dot 7, while x 16 and 17 give dot 8, the ninth
    // column, which the next line rejects before the eight-dot font is asked.
    const int dot = x / layout.dotWidth;
    return dot < 8 && font8x16().pixel('A', dot, y);
}

TEST(TextPicture, CellsAreGlyphsInTheirColoursWithABackgroundNinthColumn)
{
    for (const TextLayout& layout : textLayouts) {
        SCOPED_TRACE(layout.name);
        TestConsole t;
        redAOnBlue(t.console, layout.fortyColumns);
        ASSERT_EQ(t.console.state().columns, layout.columns);

        // The default options must leave the cursor out: it stands at row 2, where the expected
        // picture has background only.
        const IndexedImage image = renderIndexed(t.console.state());
        ASSERT_EQ(image.width, 720);
        ASSERT_EQ(image.height, 400);
        ASSERT_EQ(image.index.size(), 720u * 400u);
        EXPECT_EQ(firstDifference(image, [&](int x, int y) { return inkOfA(layout, x, y) ? 4 : 1; }), "");
        // The ninth column (doubled in 40 columns) is background on every row.
        for (int y = 0; y < 16; ++y)
            for (int x = 8 * layout.dotWidth; x < layout.cellWidth; ++x)
                EXPECT_EQ(image.index[static_cast<size_t>(y * 720 + x)], 1) << "x " << x << " y " << y;
    }
}

TEST(TextPicture, BlinkingGlyphsAreHiddenInTheOffPhaseOnly)
{
    TestConsole t;
    t.console.setColours(20, 0); // 20 = red with the blink flag
    t.console.clearScreen();
    // printText ends the line, so the blinking A is in row 1 and the steady one below it in row 2,
    // both in column 1.
    t.console.printText("A");
    t.console.setColours(4, 0); // red, steady
    t.console.printText("A");
    ASSERT_TRUE(t.console.state().cell(1, 1).blinks());
    ASSERT_FALSE(t.console.state().cell(2, 1).blinks());

    // Only the first glyph follows the phase; the steady one is expected in both, so hiding all
    // text in the off phase would fail.
    const struct {
        bool blinkOn;
        bool firstShown;
    } phases[] = {{true, true}, {false, false}};
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.blinkOn ? "blink on" : "blink off");
        PictureOptions options;
        options.blinkOn = phase.blinkOn;
        const IndexedImage image = renderIndexed(t.console.state(), options);
        const TextLayout& layout = textLayouts[0];
        EXPECT_EQ(firstDifference(image,
                                  [&](int x, int y) {
                                      const bool firstCell = y < 16 && phase.firstShown && inkOfA(layout, x, y);
                                      // The second cell starts at y 16, so y 20 is glyph row 4.
                                      // The y >= 16 test must come first, because inkOfA does not
                                      // reject negative rows.
                                      const bool secondCell = y >= 16 && inkOfA(layout, x, y - 16);
                                      return firstCell || secondCell ? 4 : 0;
                                  }),
                  "");
    }
}

TEST(TextPicture, CursorUnderlinesItsCellInTheForegroundColour)
{
    for (const TextLayout& layout : textLayouts) {
        SCOPED_TRACE(layout.name);
        TestConsole t;
        redAOnBlue(t.console, layout.fortyColumns);
        ASSERT_EQ(t.console.state().cursorRow, 2);
        ASSERT_EQ(t.console.state().cursorColumn, 1);

        for (bool showCursor : {false, true}) {
            SCOPED_TRACE(showCursor ? "cursor shown" : "cursor hidden");
            PictureOptions options;
            options.showCursor = showCursor;
            const IndexedImage image = renderIndexed(t.console.state(), options);
            EXPECT_EQ(firstDifference(image,
                                      [&](int x, int y) {
                                          // Row 2 spans y 16-31, so the underline is its last two
                                          // rows. It runs the full cell width, ninth column
                                          // included: 9 pixels, or 18 in 40 columns.
                                          const bool underline = showCursor && x < layout.cellWidth && (y == 30 || y == 31);
                                          return inkOfA(layout, x, y) || underline ? 4 : 1;
                                      }),
                      "");
        }
    }
}

TEST(GraphicsPicture, IsTheConsolePixelsAsTheyAre)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(0, 0, 319, 199, 200);
    t.console.drawLine(0, 199, 319, 0, 44);
    t.console.drawCircle(160, 100, 10.0f, 9);
    t.console.printText("Hi");

    const IndexedImage image = renderIndexed(t.console.state());
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    ASSERT_EQ(image.index.size(), 320u * 200u);
    EXPECT_EQ(firstDifference(image, [&](int x, int y) { return t.console.state().pixel(x, y); }), "");
    // The comparison above would also pass if nothing had been drawn, as both sides read the same
    // console. This fixed value proves that pixel (0, 199) was really set.
    ASSERT_EQ(image.index[320 * 199], 44) << "the second line's first pixel";

    const RgbImage rgb = toRgb(image);
    ASSERT_EQ(rgb.width, 320);
    ASSERT_EQ(rgb.height, 200);
    EXPECT_EQ(rgb.pixels[320 * 199], vgaPalette()[44]);
}

TEST(GraphicsPicture, CursorIsTheBottomRowOfItsCellInTheTextColour)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.console.setCursor(3, 5);
    PictureOptions options;
    options.showCursor = true;
    const IndexedImage image = renderIndexed(t.console.state(), options);
    // Cell (3, 5) spans x 32-39, y 16-23; the text colour after the switch is 15.
    EXPECT_EQ(firstDifference(image, [](int x, int y) { return y == 23 && x >= 32 && x < 40 ? 15 : 0; }), "");
}

TEST(Picture, RenderingIntoAKeptImageReplacesItsSize)
{
    TestConsole t;
    IndexedImage kept;
    // The image starts empty and is passed to both renderings, so the second has to shrink 288000
    // entries to 64000.
    renderIndexed(t.console.state(), {}, kept);
    EXPECT_EQ(kept.width * kept.height, 720 * 400);
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(5, 5, 5, 5, 77);
    renderIndexed(t.console.state(), {}, kept);
    ASSERT_EQ(kept.width, 320);
    ASSERT_EQ(kept.height, 200);
    ASSERT_EQ(kept.index.size(), 320u * 200u);
    // The drawn point must be found with the new row length: at width 320 it is entry 1605, where
    // a leftover width of 720 would put it at 3605.
    EXPECT_EQ(kept.index[5 * 320 + 5], 77);
}

} // namespace
} // namespace vev
