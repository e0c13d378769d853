// The text side of the console: printing, line ends, scrolling, colours,
// modes, line input and keys.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "screen/trace_writer.h"
#include "test_console.h"

namespace vev {
namespace {

using test::rowText;
using test::rowTrimmed;
using test::TestConsole;

// Drives a text console through its public operations and checks what it leaves behind:
// characters, colours, cursor, pixels, waiting keys and trace text. The tests queue keys on a
// scripted host before the call that reads them, run the operation, then read the result from the
// console's state. Tables of cases cover placement, colours and line input, with each case
// starting on a new console so that nothing carries over. Later tests attach observers or a trace
// stream to the same operations and compare the text these collect. Screen rows and columns count
// from 1, while pixels and string offsets count from 0.
struct Cursor {
    int row;
    int column;
    bool operator==(const Cursor&) const = default;
};
// Lets a failed comparison show both cursors as "(row, column)".
std::ostream& operator<<(std::ostream& out, const Cursor& c) { return out << "(" << c.row << ", " << c.column << ")"; }
Cursor cursorOf(const Console& console) { return {console.state().cursorRow, console.state().cursorColumn}; }

// A trip through graphics mode leaves text mode 40 columns wide. It also homes the cursor and
// resets the colours, so callers set the cursor afterwards.
void toFortyColumns(Console& console)
{
    console.setMode(Mode::GraphicsMode);
    console.setMode(Mode::TextMode);
}

// ---- printText ----

struct PrintCase {
    const char* name;
    int columns;     // 80 or 40
    Cursor start;
    int length;      // a text of this many 'x'
    // Cell expected to hold the first 'x'. It differs from start when the text does not fit in the
    // rest of the row and moves down.
    Cursor textStart;
    // Cursor after the line end that printText adds, so it is in column 1.
    Cursor end;
};

class PrintTextPlacement : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintTextPlacement, StartsWhereTheRoomTestSaysAndEndsTheLine)
{
    const PrintCase& c = GetParam();
    TestConsole t;
    if (c.columns == 40) toFortyColumns(t.console);
    t.console.setCursor(static_cast<int16_t>(c.start.row), static_cast<int16_t>(c.start.column));
    t.console.printText(std::string(static_cast<size_t>(c.length), 'x'));
    if (c.length > 0) {
        EXPECT_EQ(t.console.state().cell(c.textStart.row, c.textStart.column).character, 'x') << c.name;
    }
    // A blank to the left catches text that starts too early. Column 1 has no left neighbour to
    // look at.
    if (c.textStart.column > 1) {
        EXPECT_EQ(t.console.state().cell(c.textStart.row, c.textStart.column - 1).character, ' ') << c.name;
    }
    EXPECT_EQ(cursorOf(t.console), c.end) << c.name;
}

// Room is counted with the start column included: from column 71 of 80 there are 10 cells, so ten
// characters stay, while from 72 there are 9 and the text moves down. Eighty characters from
// column 1 fill row 3 and end on row 4, not 5: filling the last column adds no row of its own.
// With 81, one character wraps to row 4 and the line end leads to row 5. Test names are built from
// the index because googletest allows no blanks or punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTextPlacement,
    testing::Values(
        PrintCase{"fits", 80, {3, 5}, 10, {3, 5}, {4, 1}},
        PrintCase{"fills the rest of the row exactly", 80, {3, 71}, 10, {3, 71}, {4, 1}},
        PrintCase{"too long for the rest: next row", 80, {3, 72}, 10, {4, 1}, {5, 1}},
        PrintCase{"a whole row from column 1: one row down", 80, {3, 1}, 80, {3, 1}, {4, 1}},
        PrintCase{"longer than a row wraps", 80, {3, 1}, 81, {3, 1}, {5, 1}},
        PrintCase{"forty columns after graphics", 40, {10, 5}, 40, {11, 1}, {12, 1}},
        PrintCase{"empty text only ends the line", 80, {3, 7}, 0, {3, 7}, {4, 1}}),
    [](const testing::TestParamInfo<PrintCase>& param) { return "case" + std::to_string(param.index); });

// Two scrolls happen here. The line end after "status" on row 25 moves the window up once and
// takes "top" with it; the one after "bottom" moves it again, which lifts "bottom" from row 24 to
// 23.
TEST(PrintText, LineEndOnRow24ScrollsTheWindow)
{
    TestConsole t;
    t.console.setCursor(1, 1);
    t.console.printText("top");
    t.console.setCursor(25, 1);
    t.console.printText("status");
    t.console.setCursor(24, 1);
    t.console.printText("bottom");
    EXPECT_EQ(rowTrimmed(t.console.state(), 23), "bottom");
    EXPECT_EQ(rowTrimmed(t.console.state(), 24), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "");    // "top" scrolled away
    EXPECT_EQ(rowTrimmed(t.console.state(), 25), "status"); // row 25 never scrolls
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(cursorOf(t.console), (Cursor{24, 1}));
}

// A line end on row 25 cannot go further down, so it scrolls rows 1 to 24 and puts the cursor on
// row 24. "second" therefore moves from row 2 to row 1 although nothing was printed on row 24.
TEST(PrintText, TextOnRow25StaysWhileTheWindowScrolls)
{
    TestConsole t;
    t.console.setCursor(2, 1);
    t.console.printText("second");
    t.console.setCursor(25, 3);
    t.console.printText("status");
    EXPECT_EQ(rowTrimmed(t.console.state(), 25), "  status");
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "second");
    EXPECT_EQ(cursorOf(t.console), (Cursor{24, 1}));
}

TEST(PrintText, ScrolledRowTakesTheCurrentColours)
{
    TestConsole t;
    t.console.setColours(14, 1);
    t.console.setCursor(24, 1);
    t.console.printText("x");
    // Row 24 is the blank row that came in from below; the "x" itself is now on row 23. Its
    // attribute is background 1 in the high four bits and foreground 14 in the low four, 0x1E.
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(t.console.state().cell(24, column).attribute, 0x1E) << column;
}

TEST(PrintNumber, WritesTheNumberFormatAndObeysTheRoomTest)
{
    TestConsole t;
    // A minus sign takes the place of the blank that stands before a positive number, and both
    // kinds end in a blank. Printing ends the line, so the second number is found on row 2.
    t.console.printNumber(int16_t{-32768});
    t.console.printNumber(0.1f);
    t.console.setCursor(5, 76);
    t.console.printNumber(int16_t{12345}); // " 12345 " needs 7 columns; 5 are left
    EXPECT_EQ(rowText(t.console.state(), 1).substr(0, 7), "-32768 ");
    EXPECT_EQ(rowText(t.console.state(), 2).substr(0, 4), " .1 ");
    EXPECT_EQ(rowTrimmed(t.console.state(), 5), "");
    EXPECT_EQ(rowText(t.console.state(), 6).substr(0, 7), " 12345 ");
}

// ---- colours and clearing ----

TEST(SetColours, RedOnLightBlueClearsToBlue)
{
    // Background 9 is taken modulo 8 and becomes 1, so the attribute is 1 * 16 + 4 = 0x14.
    // Clearing fills row 25 as well, unlike scrolling.
    TestConsole t;
    t.console.setColours(4, 9);
    t.console.clearScreen();
    // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 failures for a single
    // mistake.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(t.console.state().cell(row, column).attribute, 0x14) << row << "," << column;
    EXPECT_EQ(cursorOf(t.console), (Cursor{1, 1}));
}

// The attribute byte holds the foreground modulo 16 in bits 0 to 3, the background modulo 8 in
// bits 4 to 6, and blink in bit 7 when the foreground is 16 or more.
struct ColourCase {
    int16_t foreground, background;
    uint8_t attribute;
};
class ColourRules : public testing::TestWithParam<ColourCase> {};
TEST_P(ColourRules, ForegroundModulo16WithBlinkBackgroundModulo8)
{
    TestConsole t;
    t.console.setColours(GetParam().foreground, GetParam().background);
    t.console.printText("a");
    EXPECT_EQ(t.console.state().cell(1, 1).attribute, GetParam().attribute);
}
// For 20 on 9, 20 is 16 + 4, which gives blink and foreground 4, and 9 modulo 8 is 1: 0x80 + 0x10
// + 0x04 = 0x94. Background 8 falls back to 0 and does not turn on blink.
INSTANTIATE_TEST_SUITE_P(Cases, ColourRules,
                         testing::Values(ColourCase{7, 0, 0x07}, ColourCase{0, 7, 0x70}, ColourCase{15, 8, 0x0F},
                                         ColourCase{16, 0, 0x80}, ColourCase{31, 15, 0xFF}, ColourCase{20, 9, 0x94}));

// Colours are stored with a cell when it is written, so a change shows only in what is written
// later.
TEST(SetColours, CellsAlreadyOnScreenKeepTheirColours)
{
    TestConsole t;
    t.console.printText("old");
    t.console.setColours(0, 7);
    EXPECT_EQ(t.console.state().cell(1, 1).attribute, 0x07);
}

// ---- modes ----

TEST(SetMode, SameModeChangesNothing)
{
    TestConsole t;
    t.console.setColours(2, 1);
    t.console.printText("kept");
    t.console.setMode(Mode::TextMode);
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "kept");
    EXPECT_EQ(cursorOf(t.console), (Cursor{2, 1}));
    EXPECT_EQ(t.console.state().columns, 80);
    // The current colours are seen through a cell written after the call: 0x12 is foreground 2 on
    // background 1, as set before it.
    t.console.printText("x");
    EXPECT_EQ(t.console.state().cell(2, 1).attribute, 0x12);
}

TEST(SetMode, GraphicsAndBackGivesFortyColumnsInSevenOnZero)
{
    TestConsole t;
    t.console.setColours(4, 7);
    t.console.printText("text");
    t.console.setMode(Mode::GraphicsMode);
    EXPECT_EQ(t.console.state().mode, Mode::GraphicsMode);
    EXPECT_EQ(t.console.state().columns, 40);
    EXPECT_EQ(cursorOf(t.console), (Cursor{1, 1}));
    // Comparing the count of colour 0 with the whole area proves that no pixel was left in another
    // colour.
    EXPECT_EQ(test::countPixels(t.console.state(), 0), screenWidth * screenHeight);
    t.console.drawLine(0, 0, 10, 0, 3);
    t.console.setMode(Mode::TextMode);
    EXPECT_EQ(t.console.state().columns, 40);
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "");
    // This character shows that the colours went back to 7 on 0; with 4 on 7 kept, the attribute
    // would be 0x74.
    t.console.printText("y");
    EXPECT_EQ(t.console.state().cell(1, 1).attribute, 0x07);
}

// The second console is back in text mode when its run ends, but at 40 columns. The width alone
// therefore counts as a change, and endRun goes back to 80 columns and clears the text.
TEST(EndRun, RestoresTheStartingScreenOnlyWhenItChanged)
{
    TestConsole unchanged;
    unchanged.console.printText("stays");
    unchanged.console.endRun();
    EXPECT_EQ(rowTrimmed(unchanged.console.state(), 1), "stays");

    TestConsole changed;
    toFortyColumns(changed.console);
    changed.console.printText("goes");
    changed.console.endRun();
    EXPECT_EQ(changed.console.state().mode, Mode::TextMode);
    EXPECT_EQ(changed.console.state().columns, 80);
    EXPECT_EQ(rowTrimmed(changed.console.state(), 1), "");
}

// ---- graphics text ----

TEST(GraphicsText, GlyphsAreDrawnInTextColourOverColourZero)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(0, 0, 319, 0, 9); // picture under the first cell row
    t.console.setCursor(1, 1);
    t.console.printText("  ");           // blanks replace the picture with colour 0
    for (int x = 0; x < 16; ++x) EXPECT_EQ(t.console.state().pixel(x, 0), 0) << x;
    // Two blanks cover pixels 0 to 15. The line end after them must not wipe the rest of the row,
    // so pixel 16 keeps the line's colour.
    EXPECT_EQ(t.console.state().pixel(16, 0), 9);

    t.console.setCursor(3, 2);
    t.console.printText("H");
    int ink = 0;
    // Cell (3, 2) covers y from (3 - 1) * 8 = 16 to 23 and x from (2 - 1) * 8 = 8 to 15.
    for (int y = 16; y < 24; ++y)
        for (int x = 8; x < 16; ++x) {
            const uint8_t p = t.console.state().pixel(x, y);
            EXPECT_TRUE(p == 0 || p == 15) << x << "," << y;
            ink += p == 15;
        }
    // A glyph drawn with no dots would pass the colour check above, so some ink is required too.
    EXPECT_GT(ink, 8);
    EXPECT_EQ(t.console.state().cell(3, 2).character, 'H');
}

TEST(GraphicsText, EveryGlyphIsTheFontsDotsLeftToRight)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    for (int16_t y = 0; y < 48; ++y) t.console.drawLine(0, y, 319, y, 9); // a picture under rows 1-6
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    t.console.setCursor(2, 1);
    t.console.printText(printable); // 95 characters: rows 2 and 3 whole, 15 cells of row 4

    const Font& font = font8x8();
    int dots = 0;
    for (size_t i = 0; i < printable.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(printable[i]);
        const int left = static_cast<int>(i % 40) * 8;
        // Turns the index into the top pixel of its cell. Character 85 is in the third printed
        // row, so top is (2 + 2 - 1) * 8 = 24 and left is (85 % 40) * 8 = 40.
        const int top = (2 + static_cast<int>(i / 40) - 1) * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int expected = font.pixel(c, x, y) ? 15 : 0;
                // Counts the dots that should be lit, so that an empty font cannot make the
                // comparison pass with zeros on both sides.
                dots += expected != 0;
                ASSERT_EQ(t.console.state().pixel(left + x, top + y), expected)
                    << "'" << printable[i] << "' dot x " << x << ", y " << y << " (pixel " << left + x << ","
                    << top + y << ")";
            }
    }
    EXPECT_GT(dots, 500); // the font really has dots to compare
    EXPECT_EQ(t.console.state().pixel(0, 7), 9);       // row 1 keeps its picture
    EXPECT_EQ(t.console.state().pixel(15 * 8, 24), 9); // and so does row 4 after its last character
}

// One text row is 8 pixels, so the dot at y 190 moves to 182 and row 24 is refilled with colour 0.
// Row 25 starts at y 192 and stays put. The dot at y 3 is pushed off the top, and what replaces it
// comes from y 11, which is empty.
TEST(GraphicsText, ScrollingMovesThePictureOfRows1To24Only)
{
    TestConsole t;
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(5, 190, 5, 190, 7);   // in the band of row 24
    t.console.drawLine(6, 195, 6, 195, 8);   // in the band of row 25
    t.console.drawLine(7, 3, 7, 3, 9);       // in the band of row 1
    t.console.setCursor(24, 40);
    t.console.printText("");                 // a line end on row 24
    EXPECT_EQ(t.console.state().pixel(5, 182), 7);
    EXPECT_EQ(t.console.state().pixel(5, 190), 0);
    EXPECT_EQ(t.console.state().pixel(6, 195), 8);
    EXPECT_EQ(t.console.state().pixel(7, 3), 0);
}

// ---- line input ----

struct IntegerInputCase {
    const char* typed;     // the keys; '\n' is Enter
    int16_t value;
    int promptRowOfAnswer; // the row on which the accepted line was typed
};

class ReadIntegerInput : public testing::TestWithParam<IntegerInputCase> {};

TEST_P(ReadIntegerInput, AcceptsOrAsksAgainRowsBelow)
{
    const IntegerInputCase& c = GetParam();
    TestConsole t;
    t.console.setCursor(3, 1);
    t.host.type(c.typed);
    EXPECT_EQ(t.console.readInteger("N? "), c.value) << c.typed;
    EXPECT_EQ(rowText(t.console.state(), c.promptRowOfAnswer).substr(0, 3), "N? ") << c.typed;
    // Enter ends the accepted line, so the cursor stands at the start of the row below.
    EXPECT_EQ(cursorOf(t.console), (Cursor{c.promptRowOfAnswer + 1, 1})) << c.typed;
}

// The answer rows follow from the layout after a refusal: an empty row, "Redo from start", then
// the prompt again, three rows in all. One refusal moves the prompt from row 3 to 6, two to 9 and
// three to 12. An overflow adds a row for its message, hence 7 for 40000. An empty line is
// accepted as 0 and 2.5 as 2, while a comma, trailing letters or an unfinished number is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ReadIntegerInput,
                         testing::Values(IntegerInputCase{"  12  \n", 12, 3}, IntegerInputCase{"2.5\n", 2, 3},
                                         IntegerInputCase{"\n", 0, 3}, IntegerInputCase{"-7\n", -7, 3},
                                         IntegerInputCase{"12abc\n5\n", 5, 6}, IntegerInputCase{"abc\n5\n", 5, 6},
                                         IntegerInputCase{"1,2\n5\n", 5, 6}, IntegerInputCase{"40000\n5\n", 5, 7},
                                         IntegerInputCase{"x\ny\n9\n", 9, 9},
                                         IntegerInputCase{"-\n.\n1E\n8\n", 8, 12}));

TEST(ReadInteger, RedoFromStartLayout)
{
    TestConsole t;
    t.console.setCursor(3, 1);
    t.host.type("40000\nabc\n4\n");
    t.console.readInteger("N? ");
    EXPECT_EQ(rowTrimmed(t.console.state(), 3), "N? 40000");
    EXPECT_EQ(rowTrimmed(t.console.state(), 4), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 5), "Overflow");
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "Redo from start");
    EXPECT_EQ(rowTrimmed(t.console.state(), 7), "N? abc");
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 9), "Redo from start");
    EXPECT_EQ(rowTrimmed(t.console.state(), 10), "N? 4");
}

// The prompt has 18 characters and row 2 has 11 cells left from column 30. Where printText would
// move the whole text to row 3, the prompt is split: 11 characters, then the remaining 7, with the
// typed digit right after them.
TEST(ReadInteger, PromptIsShownWithoutTheRoomTestAndWraps)
{
    TestConsole t;
    toFortyColumns(t.console);
    t.console.setCursor(2, 30);
    t.host.type("7\n");
    EXPECT_EQ(t.console.readInteger("Object to change: "), 7);
    EXPECT_EQ(rowText(t.console.state(), 2).substr(29), "Object to c");
    EXPECT_EQ(rowTrimmed(t.console.state(), 3), "hange: 7");
}

struct LineInputCase {
    const char* typed;
    const char* value;
    bool askedAgain;
};
class ReadLineInput : public testing::TestWithParam<LineInputCase> {};
TEST_P(ReadLineInput, TrimsQuotesAndRefusesCommas)
{
    const LineInputCase& c = GetParam();
    TestConsole t;
    t.host.type(c.typed);
    EXPECT_EQ(t.console.readLine("? "), c.value) << c.typed;
    // The prompt is on row 1 and a refusal leaves row 2 empty, so its message can only be on row
    // 3. Comparing two booleans also fails a case that was refused but should have been accepted.
    EXPECT_EQ(rowTrimmed(t.console.state(), 3) == "Redo from start", c.askedAgain) << c.typed;
}
// Blanks around an unquoted answer are dropped, and a comma in it is refused. Quotes are removed
// from the value but protect what they enclose: both the comma in "a,b" and the leading blank in "
// 2" survive.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLineInput,
                         testing::Values(LineInputCase{"  y  \n", "y", false}, LineInputCase{"a,b\nz\n", "z", true},
                                         LineInputCase{"\"a,b\"\n", "a,b", false}, LineInputCase{"\n", "", false},
                                         LineInputCase{"\" 2\"\n", " 2", false}));

// The third backspace comes when the line is already empty. It must do nothing; otherwise it would
// eat into the prompt.
TEST(LineInput, BackspaceErasesOnScreenAndInTheLine)
{
    TestConsole t;
    t.host.type("13\b\b\b42\n");
    EXPECT_EQ(t.console.readInteger("N: "), 42);
    EXPECT_EQ(rowTrimmed(t.console.state(), 1), "N: 42");
}

struct BackspaceCase {
    const char* typed;
    const char* value;
    const char* promptRowTail; // row 5 from column 39
    const char* nextRow;       // row 6, trimmed
};
class BackspaceAcrossRows : public testing::TestWithParam<BackspaceCase> {};

// The prompt leaves two columns on its row: the third typed character wraps.
TEST_P(BackspaceAcrossRows, ErasesBackOverTheRowBoundary)
{
    const BackspaceCase& c = GetParam();
    TestConsole t;
    toFortyColumns(t.console);
    t.console.setCursor(5, 1);
    t.host.type(c.typed);
    EXPECT_EQ(t.console.readLine(std::string(37, 'P') + ":"), c.value) << c.typed;
    EXPECT_EQ(rowText(t.console.state(), 5).substr(38), c.promptRowTail) << c.typed;
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), c.nextRow) << c.typed;
}
// The prompt takes columns 1 to 38. In the first case a and b fill columns 39 and 40, and c and d
// go to row 6; three backspaces remove d, c and b, so Z lands in column 40 of row 5. In the last
// case two backspaces are left over, and the x still lands in column 39, just after the prompt.
INSTANTIATE_TEST_SUITE_P(Cases, BackspaceAcrossRows,
                         testing::Values(BackspaceCase{"abcd\b\b\bZ\n", "aZ", "aZ", ""},
                                         BackspaceCase{"ab\bZ\n", "aZ", "aZ", ""},
                                         BackspaceCase{"abc\b\bZc\n", "aZc", "aZ", "c"},
                                         BackspaceCase{"abc\b\b\b\b\bx\n", "x", "x ", ""}));

TEST(LineInput, KeysWithoutCharacterDoNotEdit)
{
    TestConsole t;
    t.host.typeKey(keys::special(keys::Special::Left));
    t.host.type("5\n");
    EXPECT_EQ(t.console.readInteger("N: "), 5);
}

// The typed line is a quote and 254 digits, 255 characters in all, which fills it. The x and the y
// each ring the bell, and Enter still ends the line. The value is one character shorter because
// the opening quote is not part of it; no closing quote is needed.
TEST(LineInput, FullLineRingsTheBellAndDropsTheKey)
{
    TestConsole t;
    t.host.type(std::string(255, '1').replace(0, 1, "\"") + "xy\n");
    const std::string text = t.console.readLine("");
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(t.host.bells, 2);
}

// ---- keys ----

TEST(PollKey, NeverWaitsAndTakesKeysInOrder)
{
    TestConsole t;
    EXPECT_EQ(t.console.pollKey(), Key{});
    t.host.type("46");
    EXPECT_EQ(t.console.pollKey(), '4');
    EXPECT_EQ(t.console.pollKey(), '6');
    EXPECT_EQ(t.console.pollKey(), Key{});
}

TEST(WaitKey, DiscardsOneKey)
{
    TestConsole t;
    t.host.type("ab");
    t.console.waitKey();
    EXPECT_EQ(t.console.pollKey(), 'b');
}

// Writes down what it hears of the keyboard: A (an answer), T (typing), P
// (a poll), K (a key taken), E (an empty poll).
class Listener : public SessionObserver {
public:
    explicit Listener(Listening listening) : listening_(listening) {}
    Listening listening() const override { return listening_; }
    void keyboardRead(const Console&, Read read) override
    {
        // Anything that is neither a poll nor an answer is noted as typing.
        heard += read == Read::Poll ? 'P' : read == Read::Answer ? 'A' : 'T';
    }
    void keyTaken(const Key&) override { heard += 'K'; }
    void emptyPoll() override { heard += 'E'; }
    std::string heard;

private:
    Listening listening_;
};

// A run of polls is heard at its first poll and then at each stride, counted
// afresh after any other read; keys only by those that ask for them.
TEST(Observers, HearAsMuchOfTheKeyboardAsTheyAsk)
{
    TestConsole t;
    Listener everything({1, true});
    Listener glances({4, false});
    Listener never({1'000'000, false});
    for (Listener* listener : {&everything, &glances, &never}) t.console.addObserver(*listener);
    // The first waitKey takes a. The ten polls are five empty ones, b, three empty ones and c; the
    // next wait takes d. Three more polls give two empty ones and e, and the last wait takes f.
    // With a stride of 4, the run of ten is heard at polls 1, 5 and 9, and the run of three only
    // at its first.
    t.host.play("a{wait 5}b{wait 3}cd{wait 2}ef");
    t.console.waitKey();
    for (int poll = 0; poll < 10; ++poll) t.console.pollKey();
    t.console.waitKey();
    for (int poll = 0; poll < 3; ++poll) t.console.pollKey();
    t.console.waitKey();
    EXPECT_EQ(everything.heard, "AK" "PEPEPEPEPE" "PK" "PEPEPE" "PK" "AK" "PEPE" "PK" "AK");
    EXPECT_EQ(glances.heard, "A" "PPP" "A" "P" "A");
    EXPECT_EQ(never.heard, "A" "P" "A" "P" "A");
}

// ---- stopping error ----

TEST(StoppingErrorScreen, MessageNoteEmptyRowAndPrompt)
{
    TestConsole t;
    t.console.setCursor(5, 10);
    t.console.typeKey(Key('z')); // typed ahead: discarded
    t.host.type("k");
    t.console.showStoppingError(StoppingError{"Overflow", "projectY"});
    EXPECT_EQ(rowTrimmed(t.console.state(), 6), "Overflow in projectY");
    EXPECT_EQ(rowTrimmed(t.console.state(), 7), "");
    EXPECT_EQ(rowTrimmed(t.console.state(), 8), "Hit any key to return to system");
    EXPECT_EQ(t.host.pendingKeys(), 0u);
    EXPECT_EQ(t.console.state().keyQueue.size(), 0u);
}

// A host that holds on to keys it received until asked for them, as a
// window holds the events it has not pumped yet.
class HoldingHost : public test::ScriptedHost {
public:
    // Hands over the held keys in their order and empties the store, so that a second call does
    // not type them again.
    void collectTypedKeys(Console& console) override
    {
        for (const Key key : held) console.typeKey(key);
        held.clear();
    }
    std::vector<Key> held;
};

// If a were passed on but not discarded, it would end the screen and leave k pending, which the
// check on pendingKeys would show.
TEST(StoppingErrorScreen, KeysTheHostStillHoldsAreDiscardedToo)
{
    HoldingHost host;
    Console console(host);
    host.held = {Key('a'), Key('b')};
    host.type("k");
    console.showStoppingError(StoppingError{"Overflow", "projectX"});
    EXPECT_TRUE(host.held.empty());
    EXPECT_EQ(host.pendingKeys(), 0u) << "the key after the message ends the screen";
    EXPECT_EQ(console.state().keyQueue.size(), 0u);
}

// ---- trace ----

TEST(Trace, OneLinePerProgramOperationAsItReturns)
{
    TestConsole t;
    std::ostringstream trace;
    t.console.setTrace(&trace);
    t.host.type("x\n3\nq");
    t.console.clearScreen();
    t.console.setCursor(2, 3);
    t.console.setColours(4, 9);
    t.console.printText("a\"b\\");
    t.console.printNumber(3.125f);
    t.console.readInteger("N: ");
    t.console.pollKey();
    t.console.pollKey();
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawLine(1, 2, 3, 4, 300);
    t.console.drawCircle(10, 20, 10.0f, 100);
    EXPECT_EQ(trace.str(),
              "clearScreen\n"
              "setCursor 2 3\n"
              "setColours 4 9\n"
              "printText \"a\\\"b\\\\\"\n"
              "printNumber \" 3.125 \"\n"
              "readInteger \"N: \" -> 3\n"
              "pollKey \"q\"\n"
              "setMode graphics\n"
              "drawLine 1 2 3 4 300\n"
              "drawCircle 10 20 10 100\n");
}

// Refused answers are left out here too, both the unquoted a,b and the overflowing 40000. The
// second switch to text mode changes nothing on screen but is still an operation and gets its
// line. The stop line carries the message without the note "projectY".
TEST(Trace, LineInputKeysModesAndTheStop)
{
    TestConsole t;
    std::ostringstream trace;
    t.console.setTrace(&trace);
    t.host.type("a,b\n\"a,b\"\nk40000\n-2\n");
    t.console.readLine("? ");
    t.console.waitKey();
    t.console.readInteger("N: ");
    t.console.printNumber(int16_t{-2});
    t.console.setMode(Mode::GraphicsMode);
    t.console.drawCircle(1, 2, 10.5f, -1);
    t.console.drawLine(-5, 0, 400, 0, -1);
    t.console.setMode(Mode::TextMode);
    t.console.setMode(Mode::TextMode);
    t.host.type("x");
    t.console.showStoppingError(StoppingError{"Overflow", "projectY"});
    EXPECT_EQ(trace.str(),
              "readLine \"? \" -> \"a,b\"\n"
              "waitKey\n"
              "readInteger \"N: \" -> -2\n"
              "printNumber \"-2 \"\n"
              "setMode graphics\n"
              "drawCircle 1 2 10.5 -1\n"
              "drawLine -5 0 400 0 -1\n"
              "setMode text\n"
              "setMode text\n"
              "stop \"Overflow\"\n");
}

TEST(Trace, QuotesBytesOutsidePrintableAscii)
{
    // The length is given because a plain C string would end at the leading zero byte.
    EXPECT_EQ(quoteForTrace(std::string("\0H", 2)), "\"\\x00H\"");
    EXPECT_EQ(quoteForTrace("\x7f\xff"), "\"\\x7F\\xFF\"");
}

// The quoting goes through a text in pieces of 16 and 8 bytes: every length
// around those, plain or with one byte that needs an escape at any place,
// quotes as byte by byte.
TEST(Trace, QuotesEveryLengthAndPlaceOfAnEscapeAsByteByByte)
{
    // The plain reference that quoteForTrace is compared with. The loop takes unsigned bytes so
    // that c >> 4 stays within 0 to 15 for bytes from 0x80 up: 0x80 gives the digits 8 and 0.
    const auto byteByByte = [](const std::string& text) {
        std::string quoted = "\"";
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
                quoted += static_cast<char>(c);
            } else if (c >= 0x20 && c < 0x7F) {
                quoted += static_cast<char>(c);
            } else {
                static constexpr char hex[] = "0123456789ABCDEF";
                quoted += {'\\', 'x', hex[c >> 4], hex[c & 0x0F]};
            }
        }
        return quoted + "\"";
    };
    // Length 40 is room for two pieces of 16 and one of 8; the lengths between leave every
    // possible remainder. At length 0 only the two quotes are expected.
    for (size_t length = 0; length <= 40; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i) plain += static_cast<char>(i % 2 == 0 ? ' ' + i : '~' - i);
        EXPECT_EQ(quoteForTrace(plain), byteByByte(plain)) << length;
        for (size_t place = 0; place < length; ++place) {
            // Besides the quote and the backslash, these sit at the edges of the printable range:
            // 0x1F just below the blank, 0x7F just above '~', 0x80 as the first byte with its high
            // bit set, and zero.
            for (char escaped : {'"', '\\', '\x1f', '\x7f', '\x80', '\0'}) {
                std::string text = plain;
                text[place] = escaped;
                EXPECT_EQ(quoteForTrace(text), byteByByte(text)) << length << " " << place;
            }
        }
    }
}

TEST(Trace, NumbersOfEveryWidthAndSign)
{
    TestConsole t;
    std::ostringstream trace;
    t.console.setMode(Mode::GraphicsMode);
    // Set after the mode change, so the expected text holds nothing but the drawLine lines.
    t.console.setTrace(&trace);
    // Values on both sides of each change in the number of digits, together with the two ends of
    // int16_t, where -32768 has no positive counterpart of the same type.
    const int16_t values[] = {0,   9,  10,  99,  100, 319,  320,  999,  1000,  9999,  10000,
                              32767, -1, -2, -9, -10, -99, -100, -999, -1000, -32768};
    std::string expected;
    for (int16_t value : values) {
        t.console.drawLine(value, 0, 0, value, value);
        const std::string text = std::to_string(value);
        expected += "drawLine " + text + " 0 0 " + text + " " + text + "\n";
    }
    EXPECT_EQ(trace.str(), expected);
}

// A file's stream, as far as the console can tell, that keeps each piece it
// is handed.
class FileProbe : public std::filebuf {
public:
    std::vector<std::string> pieces;
    std::string received() const
    {
        std::string all;
        for (const std::string& piece : pieces) all += piece;
        return all;
    }

protected:
    // Takes the piece instead of writing it to a file. The text is copied because the caller's
    // buffer need not outlive the call, and returning the full size tells the stream that the
    // write succeeded.
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        pieces.emplace_back(text, static_cast<size_t>(size));
        return size;
    }
};

// The lines a file gets are those a string gets, in whole lines; all of them
// by the time the program waits for a key, and at the console's end.
TEST(Trace, AFileGetsEveryLineWholeByTheTimeTheProgramWaits)
{
    // The same calls run once into a string and once into the probe. The printText every 1000
    // rounds puts quotes and a control byte among the plain lines, and the setCursor after the
    // wait leaves a line that only the console's end can hand over.
    const auto session = [](Console& console) {
        console.setMode(Mode::GraphicsMode);
        for (int16_t i = 0; i < 3000; ++i) {
            console.drawLine(i, 1, 2, 3, -1);
            console.pollKey();
            if (i % 1000 == 999) console.printText("\"step\" \x01");
        }
        console.waitKey();
        console.setCursor(2, 3);
    };
    std::ostringstream expected;
    {
        TestConsole t;
        t.console.setTrace(&expected);
        t.host.pollsPastScript = 1000000;
        // A key is typed only when the console blocks, so the 3000 polls before it stay empty and
        // the wait still ends.
        t.host.onRead = [&](const Console&, bool blocking) {
            if (blocking) t.host.type("k");
        };
        session(t.console);
    }
    FileProbe probe;
    // The probe and its stream are declared outside the block so that they outlive the console,
    // which hands over its last lines when it is destroyed.
    std::ostream file(&probe);
    std::string atTheWait;
    {
        TestConsole t;
        t.console.setTrace(&file);
        t.host.pollsPastScript = 1000000;
        t.host.onRead = [&](const Console&, bool blocking) {
            if (!blocking) return;
            // Copied before the key is typed, so it shows what had reached the file while the
            // program was still waiting.
            atTheWait = probe.received();
            t.host.type("k");
        };
        session(t.console);
    }
    const std::string all = expected.str();
    // An operation is traced as it returns, so during the wait the waitKey line does not exist
    // yet. It and the setCursor line are cut from the end of the expected text.
    EXPECT_EQ(atTheWait, all.substr(0, all.size() - std::string_view("waitKey\nsetCursor 2 3\n").size()));
    EXPECT_EQ(probe.received(), all);
    EXPECT_GT(probe.pieces.size(), 2u) << "handed over as it fills, not all at the end";
    for (const std::string& piece : probe.pieces) EXPECT_EQ(piece.back(), '\n');
}

} // namespace
} // namespace vev
