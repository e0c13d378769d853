/*
 * Puts a console into a known state by drawing on it, then checks the two records made of that
 * state: a text file with mode, cursor, character grid and attributes, and a PNG picture. Expected
 * text is assembled line by line from the few rows that matter, while expected pixels come from
 * rendering the same console state again and comparing it with the decoded file. The last tests
 * cover failure: errors must name the path concerned, and a refused picture must leave no file
 * behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "png_reader.h"
#include "output/snapshot.h"
#include "screen_rows.h"
#include "temp_folder.h"
#include "test_console.h"

namespace vev {
namespace {

using test::TestConsole;

// getline drops the line feeds and treats a last line without one like any other, so expectLines
// has to check the final line feed separately.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

using test::attributeRuns;
using test::padded;

void expectLines(const std::string& actual, const std::vector<std::string>& expected)
{
    // back() needs a non-empty string, so this must stop the helper. It ends only the helper; the
    // calling test goes on.
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual.back(), '\n') << "the last line ends with a line feed";
    const std::vector<std::string> lines = linesOf(actual);
    // Not fatal, so that after a wrong line count the common lines are still compared and show
    // where the texts part.
    EXPECT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

struct SnapshotCase {
    const char* name;
    std::function<void(Console&)> draw;
    std::vector<std::string> expected;
};

// The expected file of a screen whose first rows are given and the rest blank.
std::vector<std::string> textFile(const std::string& modeLine, const std::string& cursorLine, int columns,
                                  const std::vector<std::string>& rows, const std::vector<std::string>& attributeRows,
                                  const std::string& blankAttribute)
{
    std::vector<std::string> lines{modeLine, cursorLine};
    for (int row = 0; row < 25; ++row)
        lines.push_back(padded(row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : "", columns));
    // An empty blank attribute stands for a graphics screen, whose file ends after the grid: 27
    // lines in all, against 53 with the attributes.
    if (blankAttribute.empty()) return lines;
    lines.push_back("attributes");
    for (int row = 0; row < 25; ++row) {
        const std::string given = row < static_cast<int>(attributeRows.size()) ? attributeRows[static_cast<size_t>(row)] : "";
        // Given attributes take two hex digits a cell, so half their length is the number of cells
        // covered. "1414" covers 2 of 80 columns and the blank attribute fills the other 78.
        lines.push_back(given + attributeRuns({{blankAttribute, columns - static_cast<int>(given.size()) / 2}}));
    }
    return lines;
}

TEST(SnapshotText, GivesModeCursorGridAndTextAttributes)
{
    const SnapshotCase cases[] = {
        {"80 columns",
         [](Console& c) {
             // The background goes in the high digit without its bit of value 8: 9 becomes 1, and
             // with foreground 4 the attribute is 14.
             c.setColours(4, 9); // red on blue: 14
             c.clearScreen();
             c.printText("AB");
             // 30 is 16 + 14: the 16 turns into the blink bit 80 and the 14 stays as 0E.
             c.setColours(30, 2); // yellow, blinking, on green: 80 + 20 + 0E
             c.printText("C");
         },
         textFile("mode text 80x25", "cursor 3 1", 80, {"AB", "C"}, {"1414", "AE"}, "14")},
        {"40 columns",
         [](Console& c) {
             // Coming back from graphics leaves the text screen at 40 columns, where a new console
             // has 80; that is why the mode is set twice.
             c.setMode(Mode::GraphicsMode);
             c.setMode(Mode::TextMode);
             // Row 25, column 38: the three letters fill columns 38 to 40, which gives the 37
             // spaces in the expected row.
             c.setCursor(25, 38);
             c.printText("end"); // row 25 keeps its text while the window scrolls
         },
         textFile("mode text 40x25", "cursor 24 1", 40,
                  {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                   std::string(37, ' ') + "end"},
                  {}, "07")},
        {"graphics",
         [](Console& c) {
             c.setMode(Mode::GraphicsMode);
             c.printText("Hi");
             // The line must leave no trace in the text file, which holds characters only.
             c.drawLine(0, 0, 319, 199, 12);
         },
         textFile("mode graphics 40x25", "cursor 2 1", 40, {"Hi"}, {}, "")},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so that modes and colours do not carry over.
        TestConsole t;
        c.draw(t.console);
        expectLines(snapshotText(t.console.state()), c.expected);
    }
}

void drawColourfulGraphics(Console& console)
{
    console.setMode(Mode::GraphicsMode);
    // One full-height line for each colour number puts all 256 in the picture. The text printed
    // afterwards covers only part of the height, so each column still shows its colour further
    // down.
    for (int colour = 0; colour < 256; ++colour)
        console.drawLine(static_cast<int16_t>(colour), 0, static_cast<int16_t>(colour), 199, static_cast<int16_t>(colour));
    console.printText("PNG");
}

void expectPaletteIndices(const test::DecodedPng& png, const IndexedImage& image)
{
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(image.width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(image.height));
    // The size checks are fatal because the loops after them index by the expected size.
    ASSERT_EQ(png.palette.size(), 256u);
    for (size_t n = 0; n < 256; ++n) EXPECT_EQ(png.palette[n], vgaPalette()[n]) << "palette entry " << n;
    ASSERT_EQ(png.samples.size(), image.index.size());
    for (size_t i = 0; i < image.index.size(); ++i)
        ASSERT_EQ(png.samples[i], image.index[i]) << "pixel " << i % static_cast<size_t>(image.width) << ","
                                                  << i / static_cast<size_t>(image.width);
}

// The text picture uses few colours, yet its file must still have 8 bits a pixel and 256 palette
// entries. A writer that trimmed the palette or packed the pixels would fail here.
TEST(Png, IndexedPicturesKeepTheirColourNumbersAndTheWholePalette)
{
    const struct {
        const char* name;
        std::function<void(Console&)> draw;
    } pictures[] = {
        {"graphics", drawColourfulGraphics},
        {"text",
         [](Console& c) {
             c.setColours(30, 1);
             c.clearScreen();
             c.printText("Colours 0-15 only");
         }},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        test::TempFolder scratch;
        TestConsole t;
        picture.draw(t.console);
        const IndexedImage image = renderIndexed(t.console.state());
        const auto file = scratch.path() / "picture.png";
        writeIndexedPng(file, image);
        expectPaletteIndices(test::readPng(file), image);
    }
}

TEST(Png, RgbPicturesKeepTheirColours)
{
    test::TempFolder scratch;
    TestConsole t;
    drawColourfulGraphics(t.console);
    const RgbImage image = toRgb(renderIndexed(t.console.state()));
    const auto file = scratch.path() / "rgb.png";
    writeRgbPng(file, image);

    const test::DecodedPng png = test::readPng(file);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 200u);
    // Three samples a pixel, in the order red, green, blue.
    ASSERT_EQ(png.samples.size(), 3u * image.pixels.size());
    // The extra parentheses around Rgb keep the macro from splitting its arguments at the commas
    // inside the braces.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        ASSERT_EQ((Rgb{png.samples[3 * i], png.samples[3 * i + 1], png.samples[3 * i + 2]}), image.pixels[i])
            << "pixel " << i % 320 << "," << i / 320;
}

TEST(Snapshot, WritesTheTextAndThePicture)
{
    test::TempFolder scratch;
    TestConsole t;
    drawColourfulGraphics(t.console);
    // The name is the common stem of both files, to which .txt and .png are added.
    writeSnapshot(t.console.state(), scratch.path(), "menu-1_b");

    std::ifstream text(scratch.path() / "menu-1_b.txt", std::ios::binary);
    // Binary mode, so the bytes are compared exactly as written.
    ASSERT_TRUE(text);
    std::ostringstream written;
    written << text.rdbuf();
    EXPECT_EQ(written.str(), snapshotText(t.console.state()));
    expectPaletteIndices(test::readPng(scratch.path() / "menu-1_b.png"), renderIndexed(t.console.state()));
}

TEST(Snapshot, FilesThatCannotBeWrittenAreNamedInTheError)
{
    test::TempFolder scratch;
    // This folder is never created, so opening a file in it fails.
    const auto missing = scratch.path() / "no-such-folder";
    TestConsole t;
    const IndexedImage image = renderIndexed(t.console.state());
    // The last entry aims at a folder that exists, a path that cannot be opened as a file for
    // another reason. For the snapshot, the error must name the text file and not the picture.
    const struct {
        const char* name;
        std::function<void()> write;
        std::filesystem::path named;
    } writers[] = {
        {"indexed PNG", [&] { writeIndexedPng(missing / "a.png", image); }, missing / "a.png"},
        {"RGB PNG", [&] { writeRgbPng(missing / "b.png", toRgb(image)); }, missing / "b.png"},
        {"snapshot", [&] { writeSnapshot(t.console.state(), missing, "shot"); }, missing / "shot.txt"},
        {"PNG over a folder", [&] { writeIndexedPng(scratch.path(), image); }, scratch.path()},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        try {
            writer.write();
            // Records the failure without throwing, so the remaining writers are still tried.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(writer.named.string()), std::string::npos) << error.what();
        }
    }
    // A writer must report the missing folder and not create it.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(Png, APictureWhoseSizeDisagreesWithItsPixelsIsRefused)
{
    test::TempFolder scratch;
    IndexedImage image;
    image.width = 4;
    image.height = 4;
    // One short of the 4 x 4 = 16 pixels the size calls for.
    image.index.assign(15, 0);
    EXPECT_THROW(writeIndexedPng(scratch.path() / "short.png", image), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "short.png"));
}

} // namespace
} // namespace vev
