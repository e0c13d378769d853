/*
 * Draws a ConsoleState as palette indices, one byte a pixel, and turns such a picture into RGB
 * colours. The state's mode picks the path: text is built cell by cell from font glyphs, graphics
 * copies the state's pixels. Both then lay the cursor over the finished picture, so the state
 * itself is never changed. Colours come in only through the palette, which is built once from the
 * 6-bit table.
 */
#include "picture/picture.h"

#include <algorithm>

namespace vev {

namespace embedded {
// Generated at build time from data/vga-palette.txt: 6-bit DAC components.
extern const uint8_t vgaPaletteDac[256][3];
} // namespace embedded

namespace {

// The DAC's 6 bits to 8, so that 63 gives 255 and the steps stay even.
constexpr uint8_t widen(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

constexpr int textCellHeight = 16;
constexpr int textCellDots = 9; // 8 glyph dots and a background column
constexpr int cursorFirstRow = 14;

// A glyph row expanded to one byte a dot (1 = foreground), `scale` bytes per
// dot, so that a cell row is a run of byte selects the compiler can vectorise.
template <int scale>
struct DotTable {
    // Indexed by the glyph's row byte, leftmost dot in the top bit. At scale 2, bits 0x80 sets
    // entries 0 and 1, since dot / 2 is 0 for both.
    std::array<std::array<uint8_t, 8 * scale>, 256> rows{};
    constexpr DotTable()
    {
        for (int bits = 0; bits < 256; ++bits)
            for (int dot = 0; dot < 8 * scale; ++dot) rows[bits][dot] = (bits >> (7 - dot / scale)) & 1;
    }
};

// `topLeft` points into a picture textPictureWidth wide, which is the step from one row to the
// next. The cell must lie wholly inside it, as nothing is clipped here.
template <int scale>
void drawTextCell(uint8_t* topLeft, const uint8_t* glyph, uint8_t foreground, uint8_t background)
{
    static constexpr DotTable<scale> table;
    constexpr int glyphDots = 8 * scale;
    constexpr int cellDots = textCellDots * scale;
    for (int y = 0; y < textCellHeight; ++y) {
        uint8_t* out = topLeft + y * textPictureWidth;
        // A null glyph takes the table's row 0, which has no dots set, so the whole cell becomes
        // background.
        const auto& dots = table.rows[glyph ? glyph[y] : 0];
        for (int x = 0; x < glyphDots; ++x) out[x] = dots[x] ? foreground : background;
        for (int x = glyphDots; x < cellDots; ++x) out[x] = background;
    }
}

// Cursor positions count from 1. One outside the grid draws no cursor, which keeps the fills below
// inside the image.
bool cursorInGrid(const ConsoleState& state, int columns)
{
    return state.cursorRow >= 1 && state.cursorRow <= gridRows && state.cursorColumn >= 1 &&
           state.cursorColumn <= columns;
}

void renderText(const ConsoleState& state, const PictureOptions& options, IndexedImage& image)
{
    const Font& font = font8x16();
    const int columns = state.columns;
    // Both widths fill the picture exactly: 40 x 18 and 80 x 9 are 720.
    const int scale = columns <= maxColumns / 2 ? 2 : 1; // 40 columns: each dot doubled
    const int cellWidth = textCellDots * scale;
    image.width = textPictureWidth;
    image.height = textPictureHeight;
    // resize keeps old bytes when the caller reuses an image, so each one has to be overwritten
    // below.
    image.index.resize(static_cast<size_t>(image.width) * image.height); // the cells cover every pixel

    for (int row = 1; row <= gridRows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = state.cell(row, column);
            const bool hidden = cell.blinks() && !options.blinkOn;
            const uint8_t* glyph = hidden ? nullptr : font.glyph(static_cast<unsigned char>(cell.character));
            uint8_t* topLeft = image.index.data() + (row - 1) * textCellHeight * textPictureWidth + (column - 1) * cellWidth;
            const auto foreground = static_cast<uint8_t>(cell.foreground());
            const auto background = static_cast<uint8_t>(cell.background());
            if (scale == 2)
                drawTextCell<2>(topLeft, glyph, foreground, background);
            else
                drawTextCell<1>(topLeft, glyph, foreground, background);
        }
    }

    // Drawn after the cells, so it covers the glyph's lowest rows, and it stays visible while a
    // blinking character is hidden.
    if (options.showCursor && cursorInGrid(state, columns)) {
        const Cell& cell = state.cell(state.cursorRow, state.cursorColumn);
        for (int y = cursorFirstRow; y < textCellHeight; ++y) {
            uint8_t* out = image.index.data() + ((state.cursorRow - 1) * textCellHeight + y) * textPictureWidth +
                           (state.cursorColumn - 1) * cellWidth;
            std::fill_n(out, cellWidth, static_cast<uint8_t>(cell.foreground()));
        }
    }
}

void renderGraphics(const ConsoleState& state, const PictureOptions& options, IndexedImage& image)
{
    image.width = screenWidth;
    image.height = screenHeight;
    // A copy, so the cursor drawn next leaves the state's own pixels alone.
    image.index.assign(state.pixels.data(), state.pixels.data() + screenWidth * screenHeight);

    if (options.showCursor && cursorInGrid(state, graphicsColumns)) {
        const int y = (state.cursorRow - 1) * graphicsCellSize + graphicsCellSize - 1;
        const int x = (state.cursorColumn - 1) * graphicsCellSize;
        std::fill_n(image.index.data() + y * screenWidth + x, graphicsCellSize,
                    static_cast<uint8_t>(state.graphicsTextColour));
    }
}

} // namespace

const std::array<Rgb, 256>& vgaPalette()
{
    // Built on the first call and kept for the program's life, so callers may hold the reference.
    static const std::array<Rgb, 256> palette = [] {
        std::array<Rgb, 256> entries{};
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint8_t* dac = embedded::vgaPaletteDac[i];
            // For example 42 becomes 168 | 2 = 170.
            entries[i] = Rgb{widen(dac[0]), widen(dac[1]), widen(dac[2])};
        }
        return entries;
    }();
    return palette;
}

void renderIndexed(const ConsoleState& state, const PictureOptions& options, IndexedImage& into)
{
    if (state.mode == Mode::GraphicsMode)
        renderGraphics(state, options, into);
    else
        renderText(state, options, into);
}

IndexedImage renderIndexed(const ConsoleState& state, const PictureOptions& options)
{
    IndexedImage image;
    renderIndexed(state, options, image);
    return image;
}

RgbImage toRgb(const IndexedImage& image)
{
    const auto& palette = vgaPalette();
    RgbImage rgb;
    rgb.width = image.width;
    rgb.height = image.height;
    rgb.pixels.resize(image.index.size());
    // A uint8_t index cannot pass the palette's 256 entries, so no check is needed.
    std::transform(image.index.begin(), image.index.end(), rgb.pixels.begin(),
                   [&palette](uint8_t index) { return palette[index]; });
    return rgb;
}

} // namespace vev
