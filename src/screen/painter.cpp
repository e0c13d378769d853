#include "screen/painter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen/glyphs.h"

namespace vev::painter {

namespace {

constexpr uint8_t drawingColour = 15;

// The colour a pixel gets: the low eight bits, except -1, the drawing colour.
uint8_t pixelColour(int16_t colour)
{
    return colour == -1 ? drawingColour : static_cast<uint8_t>(colour & 0xFF);
}

// Each glyph row byte expands to eight bytes, 0xFF where a dot is set, stored
// as one word: the pixel at x lies in the word's byte at address offset x,
// whichever end of the word that is on this machine.
constexpr std::array<uint64_t, 256> glyphRowMasks = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (int x = 0; x < 8; ++x) {
            const int byte = std::endian::native == std::endian::little ? x : 7 - x;
            if (bits & (0x80u >> x)) table[bits] |= uint64_t{0xFF} << (8 * byte);
        }
    return table;
}();

// Cohen-Sutherland outcodes against 0..319 x 0..199.
enum : unsigned { inside = 0, leftOf = 1, rightOf = 2, above = 4, below = 8 };

unsigned outcode(int64_t x, int64_t y)
{
    unsigned code = inside;
    if (x < 0) code |= leftOf;
    else if (x > screenWidth - 1) code |= rightOf;
    if (y < 0) code |= above;
    else if (y > screenHeight - 1) code |= below;
    return code;
}

bool onScreen(int16_t x, int16_t y)
{
    return static_cast<uint16_t>(x) < screenWidth && static_cast<uint16_t>(y) < screenHeight;
}

// Clips the segment to the screen in 64-bit integer arithmetic, which holds
// every product of two 16-bit differences. False when nothing is left.
bool clipToScreen(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2)
{
    unsigned code1 = outcode(x1, y1);
    unsigned code2 = outcode(x2, y2);
    // Each round puts one end on an edge line; a few rounds always settle it.
    for (int round = 0; round < 8; ++round) {
        if ((code1 | code2) == inside) return true;
        if ((code1 & code2) != inside) return false;
        const unsigned code = code1 != inside ? code1 : code2;
        int64_t x = 0;
        int64_t y = 0;
        if (code & above) {
            y = 0;
            x = x1 + (x2 - x1) * (0 - y1) / (y2 - y1);
        } else if (code & below) {
            y = screenHeight - 1;
            x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        } else if (code & leftOf) {
            x = 0;
            y = y1 + (y2 - y1) * (0 - x1) / (x2 - x1);
        } else {
            x = screenWidth - 1;
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        }
        if (code == code1) {
            x1 = x;
            y1 = y;
            code1 = outcode(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            code2 = outcode(x2, y2);
        }
    }
    return (code1 | code2) == inside;
}

void fillSpan(ConsoleState& state, int y, int x1, int x2, uint8_t colour)
{
    std::memset(&state.pixels[static_cast<size_t>(y * screenWidth + x1)], colour, static_cast<size_t>(x2 - x1 + 1));
}

// The pixels of a line that is neither horizontal nor vertical, from its left
// end (x, y); forgetsGlyphs when it may cross cells that show their glyph.
template <bool forgetsGlyphs>
void walkLine(ConsoleState& state, int x, int y, int dx, int dy, int yStep, uint8_t ink)
{
    // Offsets rather than pointers: the last step may leave the screen.
    uint8_t* const pixels = state.pixels.data();
    ShownGlyphs& shown = state.shownGlyphs;
    int at = y * screenWidth + x;
    const int rowStep = yStep * screenWidth;
    if (dx > dy) {
        int decision = 4 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            pixels[at] = ink;
            if constexpr (forgetsGlyphs) shown.forget(x + i, y);
            if (decision < 0) {
                decision += 4 * dy;
            } else {
                decision += 4 * (dy - dx);
                at += rowStep;
                if constexpr (forgetsGlyphs) y += yStep;
            }
            ++at;
        }
    } else {
        int decision = 4 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            pixels[at] = ink;
            if constexpr (forgetsGlyphs) shown.forget(x, y + i * yStep);
            if (decision < 0) {
                decision += 4 * dx;
            } else {
                decision += 4 * (dx - dy);
                ++at;
                if constexpr (forgetsGlyphs) ++x;
            }
            at += rowStep;
        }
    }
}

// A line whose ends lie on the screen.
inline void drawOnScreen(ConsoleState& state, int ax, int ay, int bx, int by, uint8_t ink)
{
    ShownGlyphs& shown = state.shownGlyphs;
    if (ay == by) { // a horizontal line is one fill
        const int left = std::min(ax, bx);
        const int right = std::max(ax, bx);
        shown.forget(ay, ay, left, right);
        fillSpan(state, ay, left, right, ink);
        return;
    }
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int top = std::min(ay, by);
    const int bottom = std::max(ay, by);
    if (ax == bx) { // a vertical one, top down
        shown.forget(top, bottom, ax, ax);
        uint8_t* const pixels = state.pixels.data();
        const int end = (bottom + 1) * screenWidth + ax;
#pragma GCC unroll 16
        for (int at = top * screenWidth + ax; at != end; at += screenWidth) pixels[at] = ink;
        return;
    }
    // From the left end along the major axis; y is major on a tie.
    const int dx = bx - ax;
    const int dy = bottom - top;
    const int yStep = by > ay ? 1 : -1;
    if (shown.anyIn(top, bottom))
        walkLine<true>(state, ax, ay, dx, dy, yStep, ink);
    else
        walkLine<false>(state, ax, ay, dx, dy, yStep, ink);
}

} // namespace

bool drawLine(ConsoleState& state, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    const uint8_t ink = pixelColour(colour);
    if (onScreen(x1, y1) && onScreen(x2, y2)) {
        drawOnScreen(state, x1, y1, x2, y2, ink);
        return true;
    }
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (!clipToScreen(ax, ay, bx, by)) return false;
    drawOnScreen(state, static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by), ink);
    return true;
}

void drawCircle(ConsoleState& state, int16_t x, int16_t y, int16_t radius, int16_t colour)
{
    const uint8_t ink = pixelColour(colour);
    // 64 bits: the decision values reach 2^62 for the largest radii, and a
    // long is only 32 bits on some targets.
    const int64_t rx = std::abs(int64_t{radius});
    const int64_t ry = (rx * 213 + 128) / 256; // the screen's pixel aspect: round on a 4:3 display
    auto plot4 = [&](int64_t dx, int64_t dy) {
        const int64_t px[2] = {x + dx, x - dx};
        const int64_t py[2] = {y + dy, y - dy};
        for (int64_t cy : py) {
            for (int64_t cx : px) {
                if (cx >= 0 && cx < screenWidth && cy >= 0 && cy < screenHeight) {
                    state.pixels[static_cast<size_t>(cy * screenWidth + cx)] = ink;
                    state.shownGlyphs.forget(static_cast<int>(cx), static_cast<int>(cy));
                }
            }
        }
    };
    if (rx == 0 || ry == 0) { // degenerate: a point or a flat line
        for (int64_t dx = 0; dx <= rx; ++dx) plot4(dx, 0);
        return;
    }
    // Midpoint ellipse, in two regions split where the slope passes -1.
    const int64_t rx2 = rx * rx;
    const int64_t ry2 = ry * ry;
    int64_t px = 0;
    int64_t py = ry;
    int64_t ddx = 0;             // 2 * ry2 * px
    int64_t ddy = 2 * rx2 * py;  // 2 * rx2 * py
    int64_t d = 4 * ry2 - 4 * rx2 * ry + rx2; // 4 * (ry2 - rx2 * ry + rx2 / 4)
    while (ddx < ddy) {
        plot4(px, py);
        ++px;
        ddx += 2 * ry2;
        if (d < 0) {
            d += 4 * (ddx + ry2);
        } else {
            --py;
            ddy -= 2 * rx2;
            d += 4 * (ddx - ddy + ry2);
        }
    }
    // Region 2, with the decision value taken at (px + 1/2, py - 1), scaled by 4.
    d = ry2 * (2 * px + 1) * (2 * px + 1) + 4 * rx2 * (py - 1) * (py - 1) - 4 * rx2 * ry2;
    while (py >= 0) {
        plot4(px, py);
        --py;
        ddy -= 2 * rx2;
        if (d > 0) {
            d += 4 * (rx2 - ddy);
        } else {
            ++px;
            ddx += 2 * ry2;
            d += 4 * (ddx - ddy + rx2);
        }
    }
}

// Out of line: the loops that call it mostly find the glyph shown already.
[[gnu::noinline]] void drawGlyph(ConsoleState& state, int row, int column, char c)
{
    const uint8_t* glyph = graphicsGlyph(static_cast<unsigned char>(c));
    const uint8_t colour = static_cast<uint8_t>(state.graphicsTextColour);
    const uint64_t ink = 0x0101010101010101ull * colour;
    uint8_t* cellOrigin =
        &state.pixels[static_cast<size_t>((row - 1) * graphicsCellSize * screenWidth + (column - 1) * graphicsCellSize)];
    for (int y = 0; y < graphicsCellSize; ++y) {
        const uint64_t line = glyphRowMasks[glyph[y]] & ink;
        std::memcpy(cellOrigin + y * screenWidth, &line, 8);
    }
    ShownGlyphs& shown = state.shownGlyphs;
    if (shown.recorded) {
        shown.rows[static_cast<size_t>(row - 1)].inks[static_cast<size_t>(column - 1)] = colour;
        shown.showing[static_cast<size_t>(row - 1)] |= uint64_t{1} << (column - 1);
        shown.rowsShowing |= 1u << (row - 1);
    }
}

} // namespace vev::painter
