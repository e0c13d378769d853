#pragma once

// The emulated PC console as one plain value: everything the program can
// observe of it, and everything that decides its next picture. It holds no
// pointer to a back end, an observer or a trace, so a copy is a whole
// console as it stood, and two copies compare with ==: what a save, a
// rewind or a proof that a pass of a loop changed nothing are made of. The
// services that act on it (painting, text and line editing, the trace, the
// observers) live beside it; Console (screen/console.h) puts them together.

#include <array>
#include <bit>
#include <cstdint>
#include <deque>

#include "numbers/random.h"
#include "screen/keys.h"

namespace vev {

enum class Mode { TextMode, GraphicsMode };

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr int gridRows = 25;
inline constexpr int maxColumns = 80;
inline constexpr int windowRows = 24; // rows that line ends scroll
// The graphics screen's text grid: 40 x 25 cells of 8 x 8 pixels. After the
// first GraphicsMode the text screen keeps its 40 columns too.
inline constexpr int graphicsColumns = 40;
inline constexpr int graphicsCellSize = 8;
static_assert(graphicsColumns * graphicsCellSize == screenWidth && gridRows * graphicsCellSize == screenHeight);
inline constexpr int editLineLimit = 255;

// One character cell. The attribute byte is the PC's: bit 7 blink, bits 4-6
// background, bits 0-3 foreground.
struct Cell {
    char character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;

    int foreground() const { return attribute & 0x0F; }
    int background() const { return (attribute >> 4) & 0x07; }
    bool blinks() const { return (attribute & 0x80) != 0; }
};

// Which GraphicsMode cells still show their glyph: bit c - 1 of row r's word
// is set while the cell's pixels are the glyph of its character in the ink
// rows[r - 1] holds for it, nothing having drawn over them since. Text
// written again in the same colours then draws nothing: the display loop's
// status lines print the same 38 cells at every step, and only where a line
// crossed them does a glyph need drawing again.
struct ShownGlyphs {
    struct Row {
        // The grid's characters again (in GraphicsMode), apart from its
        // interleaved cells, so that a text compares with them eight
        // characters at a time.
        std::array<char, graphicsColumns> characters;
        std::array<uint8_t, graphicsColumns> inks;
        // The attribute and ink (styleOf) of every cell whose bit is set,
        // when they all have the same; otherwise mixedStyles.
        uint32_t style;
        bool operator==(const Row&) const = default;
    };
    static constexpr uint32_t mixedStyles = 0x10000;
    static constexpr uint32_t styleOf(uint8_t attribute, int ink)
    {
        return attribute | static_cast<uint32_t>(static_cast<uint8_t>(ink)) << 8;
    }

    std::array<uint64_t, gridRows> showing{};
    std::array<Row, gridRows> rows{};
    uint32_t rowsShowing = 0; // bit r - 1 set: row r may have such cells
    // Off only for tests that compare with a console drawing every glyph.
    bool recorded = true;

    bool operator==(const ShownGlyphs&) const = default;

    // The pixel (x, y) on the screen is drawn over.
    void forget(int x, int y)
    {
        showing[static_cast<unsigned>(y) / graphicsCellSize] &= ~(uint64_t{1} << (static_cast<unsigned>(x) / graphicsCellSize));
    }
    // Pixel rows y1 to y2 of pixel columns x1 to x2 (0 <= y1 <= y2, x1 <= x2).
    void forget(int y1, int y2, int x1, int x2)
    {
        uint32_t rowBits = rowsShowing & gridRowsOf(y1, y2);
        if (rowBits == 0) return;
        const uint64_t kept = ~gridColumnsOf(x1, x2);
        do {
            showing[static_cast<size_t>(std::countr_zero(rowBits))] &= kept;
            rowBits &= rowBits - 1;
        } while (rowBits != 0);
    }
    void forgetAll()
    {
        showing.fill(0);
        rowsShowing = 0;
    }
    // Whether any cell of pixel rows y1 to y2 may show its glyph.
    bool anyIn(int y1, int y2) const { return (rowsShowing & gridRowsOf(y1, y2)) != 0; }

    // The bits of the grid rows (bit r - 1 for row r) that pixel rows y1 to
    // y2 (0 <= y1 <= y2) lie in; the same for columns and pixel columns.
    static uint32_t gridRowsOf(int y1, int y2)
    {
        return (2u << (static_cast<unsigned>(y2) / graphicsCellSize)) - (1u << (static_cast<unsigned>(y1) / graphicsCellSize));
    }
    static uint64_t gridColumnsOf(int x1, int x2)
    {
        return (uint64_t{2} << (static_cast<unsigned>(x2) / graphicsCellSize)) -
               (uint64_t{1} << (static_cast<unsigned>(x1) / graphicsCellSize));
    }
};

// What the console has been asked for so far: its keyboard reads and the
// inputs the program took. A recording counts its polls by them, a replay's
// checks say how far they got, and a pass of a loop that took no key, clock
// or random number is known by them to have taken no input.
struct ConsoleCounts {
    int64_t polls = 0;   // pollKey
    int64_t answers = 0; // waitKey, and the first key of each typed line
    int64_t typing = 0;  // the further keys of typed lines
    int64_t keysTaken = 0;
    int64_t clockReads = 0;
    int64_t randomDraws = 0;
    bool operator==(const ConsoleCounts&) const = default;

    // Any key, clock read or random number: what makes a pass of a loop
    // depend on more than the state it started from.
    int64_t inputs() const { return keysTaken + clockReads + randomDraws; }
};

struct ConsoleState {
    Mode mode = Mode::TextMode;
    int columns = maxColumns;
    // What the run started with, and returns to at its end.
    Mode startMode = Mode::TextMode;
    int startColumns = maxColumns;
    int cursorRow = 1;
    int cursorColumn = 1;
    uint8_t textAttribute = 0x07;
    int graphicsTextColour = 15;
    std::array<std::array<Cell, maxColumns>, gridRows> grid{};
    std::array<uint8_t, screenWidth * screenHeight> pixels{};
    ShownGlyphs shownGlyphs;
    std::deque<Key> keyQueue;
    RandomGenerator random;
    // True while line input waits for keys: a back end shows a cursor then.
    bool editingLine = false;
    // The time of day the program read last, in whole hundredths since
    // midnight; -1 before the first read.
    int64_t clock = -1;
    ConsoleCounts counts;

    bool operator==(const ConsoleState&) const = default;

    // Cells by 1-based row and column.
    const Cell& cell(int row, int column) const
    {
        return grid[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
    }
    uint8_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y * screenWidth + x)]; }
    // The attribute and ink of text written now, as ShownGlyphs keeps them.
    uint32_t textStyle() const { return ShownGlyphs::styleOf(textAttribute, graphicsTextColour); }
};

} // namespace vev
