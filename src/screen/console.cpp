#include "screen/console.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen/glyphs.h"
#include "numbers/numbers.h"

namespace vev {

namespace {

constexpr uint8_t drawingColour = 15;

// The colour a pixel gets: the low eight bits, except -1, the drawing colour.
uint8_t pixelColour(int16_t colour)
{
    return colour == -1 ? drawingColour : static_cast<uint8_t>(colour & 0xFF);
}

std::string_view modeName(Mode mode) { return mode == Mode::TextMode ? "text" : "graphics"; }

} // namespace

Console::Console(Backend& backend) : backend_(backend)
{
    clearAll();
}

// ---- tracing ----

std::string quoteForTrace(std::string_view text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            quoted += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            quoted += hex;
        }
    }
    return quoted + "\"";
}

void Console::appendTracePart(std::string& line, int value) { line += std::to_string(value); }

// A radius as a whole number when it is one.
void Console::appendTracePart(std::string& line, float radius)
{
    char text[32];
    if (std::floor(radius) == radius)
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(radius));
    else
        std::snprintf(text, sizeof text, "%g", static_cast<double>(radius));
    line += text;
}

void Console::appendTracePart(std::string& line, std::string_view word) { line += word; }

void Console::appendTracePart(std::string& line, Quoted text) { line += quoteForTrace(text.text); }

// ---- screen contents ----

void Console::clearAll()
{
    screenClearing();
    blankAll();
}

// The observers read the text about to go as it was written, in the mode and
// columns it was written in.
void Console::screenClearing()
{
    for (SessionObserver* observer : observers_) observer->screenClearing(*this);
}

void Console::blankAll()
{
    const Cell blank{' ', mode_ == Mode::TextMode ? textAttribute_ : uint8_t{0x07}};
    for (auto& row : grid_) row.fill(blank);
    pixels_.fill(0);
    cursorRow_ = 1;
    cursorColumn_ = 1;
    changed();
}

void Console::clearScreen()
{
    clearAll();
    trace("clearScreen");
}

void Console::setCursor(int16_t row, int16_t column)
{
    // The program passes only valid positions; keep the state sound regardless.
    cursorRow_ = std::clamp<int>(row, 1, gridRows);
    cursorColumn_ = std::clamp<int>(column, 1, columns_);
    changed();
    trace("setCursor", row, column);
}

void Console::setColours(int16_t foreground, int16_t background)
{
    const int fg = foreground & 0x0F;
    const bool blink = (foreground & 0x10) != 0;
    const int bg = background & 0x07;
    textAttribute_ = static_cast<uint8_t>((blink ? 0x80 : 0) | (bg << 4) | fg);
    if (mode_ == Mode::GraphicsMode) graphicsTextColour_ = foreground & 0xFF;
    trace("setColours", foreground, background);
}

void Console::blankRow(int row)
{
    const Cell blank{' ', textAttribute_};
    grid_[row - 1].fill(blank);
    if (mode_ == Mode::GraphicsMode) {
        std::memset(&pixels_[static_cast<size_t>((row - 1) * graphicsCellSize * screenWidth)], 0,
                    static_cast<size_t>(graphicsCellSize * screenWidth));
    }
}

// Rows 1-24 move up one row; row 25 stays where it is.
void Console::scrollWindow()
{
    for (SessionObserver* observer : observers_) observer->windowScrolling(*this);
    std::move(grid_.begin() + 1, grid_.begin() + windowRows, grid_.begin());
    if (mode_ == Mode::GraphicsMode) {
        const size_t rowBytes = static_cast<size_t>(graphicsCellSize * screenWidth);
        std::memmove(pixels_.data(), pixels_.data() + rowBytes, rowBytes * (windowRows - 1));
    }
    blankRow(windowRows);
    changed();
}

void Console::lineEnd()
{
    if (cursorRow_ < windowRows) {
        ++cursorRow_;
    } else {
        scrollWindow();
        cursorRow_ = windowRows;
    }
    cursorColumn_ = 1;
    changed();
}

void Console::drawGlyph(int row, int column, char c)
{
    // Each glyph row byte expands to eight bytes, 0xFF where a dot is set,
    // stored as one word: the pixel at x lies in the word's byte at address
    // offset x, whichever end of the word that is on this machine.
    static const auto masks = [] {
        std::array<uint64_t, 256> table{};
        for (unsigned bits = 0; bits < 256; ++bits)
            for (int x = 0; x < 8; ++x) {
                const int byte = std::endian::native == std::endian::little ? x : 7 - x;
                if (bits & (0x80u >> x)) table[bits] |= uint64_t{0xFF} << (8 * byte);
            }
        return table;
    }();
    const uint8_t* glyph = graphicsGlyph(static_cast<unsigned char>(c));
    const uint64_t ink = 0x0101010101010101ull * static_cast<uint8_t>(graphicsTextColour_);
    uint8_t* cellOrigin = &pixels_[static_cast<size_t>((row - 1) * graphicsCellSize * screenWidth + (column - 1) * graphicsCellSize)];
    for (int y = 0; y < graphicsCellSize; ++y) {
        const uint64_t line = masks[glyph[y]] & ink;
        std::memcpy(cellOrigin + y * screenWidth, &line, 8);
    }
}

// Writes one character at the cursor, wrapping first when the cursor stands
// past the last column (so a text exactly as wide as a row ends the row, and
// its line end moves down one row only).
void Console::putCharacter(char c)
{
    if (cursorColumn_ > columns_) lineEnd();
    grid_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{c, textAttribute_};
    if (mode_ == Mode::GraphicsMode) drawGlyph(cursorRow_, cursorColumn_, c);
    ++cursorColumn_;
    changed();
}

void Console::writeText(std::string_view text, bool roomTest)
{
    const int room = columns_ - cursorColumn_ + 1;
    if (roomTest && static_cast<int>(text.size()) > room && cursorColumn_ != 1) lineEnd();
    for (char c : text) putCharacter(c);
}

// What printText and printNumber share: the text, wrapped to the next row
// first if it does not fit, then the line end.
void Console::printLine(std::string_view text, std::string_view operation)
{
    writeText(text, true);
    lineEnd();
    trace(operation, Quoted{text});
}

void Console::printText(std::string_view text) { printLine(text, "printText"); }

void Console::printNumber(int16_t value) { printLine(formatNumber(value), "printNumber"); }

void Console::printNumber(float value) { printLine(formatNumber(value), "printNumber"); }

// ---- keyboard ----

void Console::typeKey(Key key)
{
    keyQueue_.push_back(key);
}

// Every keyboard read passes the back end first: it may type a key, present
// the picture or, when the read blocks, sleep until something happens.
Key Console::nextKey(SessionObserver::Read read)
{
    for (SessionObserver* observer : observers_) observer->keyboardRead(*this, read);
    const bool blocking = read != SessionObserver::Read::Poll;
    for (;;) {
        backend_.keyboardRead(*this, blocking);
        if (!keyQueue_.empty()) {
            const Key key = keyQueue_.front();
            keyQueue_.pop_front();
            for (SessionObserver* observer : observers_) observer->keyTaken(key);
            return key;
        }
        if (!blocking) {
            for (SessionObserver* observer : observers_) observer->emptyPoll();
            return {};
        }
    }
}

void Console::screenshotSaved(const std::string& name)
{
    for (SessionObserver* observer : observers_) observer->screenshotSaved(name);
}

Key Console::pollKey()
{
    Key key = nextKey(SessionObserver::Read::Poll);
    if (key) trace("pollKey", Quoted{key.text()});
    return key;
}

void Console::waitKey()
{
    nextKey(SessionObserver::Read::Answer);
    trace("waitKey");
}

void Console::eraseEditedCharacter()
{
    if (cursorColumn_ > 1) {
        --cursorColumn_;
    } else if (cursorRow_ > 1) {
        --cursorRow_;
        cursorColumn_ = columns_;
    }
    grid_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{' ', textAttribute_};
    if (mode_ == Mode::GraphicsMode) drawGlyph(cursorRow_, cursorColumn_, ' ');
    changed();
}

// Shows the prompt and collects one edited line, echoing it; ends the line.
std::string Console::editLine(std::string_view prompt)
{
    writeText(prompt, false);
    std::string line;
    editingLine_ = true;
    changed();
    // The first key answers the prompt; the others type on.
    for (auto read = SessionObserver::Read::Answer;; read = SessionObserver::Read::Typing) {
        const Key key = nextKey(read);
        if (!key.isCharacter()) continue; // keys without a character do not edit
        const char c = key.character();
        if (c == keys::enter) break;
        if (c == keys::backspace) {
            if (!line.empty()) {
                line.pop_back();
                eraseEditedCharacter();
            }
            continue;
        }
        if (c < 0x20 || c > 0x7E) continue;
        if (static_cast<int>(line.size()) >= editLineLimit) {
            backend_.bell();
            for (SessionObserver* observer : observers_) observer->bellRung();
            continue;
        }
        line += c;
        putCharacter(c);
    }
    editingLine_ = false;
    lineEnd();
    return line;
}

int16_t Console::readInteger(std::string_view prompt)
{
    for (;;) {
        const IntegerAnswer answer = parseInteger(editLine(prompt));
        if (answer.status == IntegerAnswer::Status::Accepted) {
            trace("readInteger", Quoted{prompt}, "->", answer.value);
            return answer.value;
        }
        lineEnd();
        if (answer.status == IntegerAnswer::Status::Overflow) {
            writeText("Overflow", false);
            lineEnd();
        }
        writeText("Redo from start", false);
        lineEnd();
    }
}

std::string Console::readLine(std::string_view prompt)
{
    for (;;) {
        if (auto text = parseLine(editLine(prompt))) {
            trace("readLine", Quoted{prompt}, "->", Quoted{*text});
            return *text;
        }
        lineEnd();
        writeText("Redo from start", false);
        lineEnd();
    }
}

// ---- modes ----

void Console::setMode(Mode mode)
{
    if (mode == mode_) {
        trace("setMode", modeName(mode));
        return;
    }
    screenClearing();
    mode_ = mode;
    // Either way the grid has 40 columns: a TextMode entered from GraphicsMode
    // keeps those of the grid being left.
    columns_ = graphicsColumns;
    if (mode == Mode::GraphicsMode)
        graphicsTextColour_ = drawingColour;
    else
        textAttribute_ = 0x07;
    blankAll();
    trace("setMode", modeName(mode));
}

void Console::endRun()
{
    for (SessionObserver* observer : observers_) observer->runEnding(*this);
    if (mode_ == startMode_ && columns_ == startColumns_) return;
    screenClearing();
    mode_ = startMode_;
    columns_ = startColumns_;
    textAttribute_ = 0x07;
    blankAll();
}

// ---- drawing ----

void Console::setPixel(int x, int y, uint8_t colour)
{
    pixels_[static_cast<size_t>(y * screenWidth + x)] = colour;
}

void Console::fillSpan(int y, int x1, int x2, uint8_t colour)
{
    std::memset(&pixels_[static_cast<size_t>(y * screenWidth + x1)], colour, static_cast<size_t>(x2 - x1 + 1));
}

namespace {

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

} // namespace

void Console::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    trace("drawLine", x1, y1, x2, y2, colour);
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (!clipToScreen(ax, ay, bx, by)) return;
    const uint8_t ink = pixelColour(colour);
    changed();

    if (ay == by) { // a horizontal line is one fill
        fillSpan(static_cast<int>(ay), static_cast<int>(std::min(ax, bx)), static_cast<int>(std::max(ax, bx)), ink);
        return;
    }
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // From the left end along the major axis; y is major on a tie.
    const int dx = static_cast<int>(bx - ax);
    const int dy = static_cast<int>(by > ay ? by - ay : ay - by);
    const int yStep = by > ay ? 1 : -1;
    int x = static_cast<int>(ax);
    int y = static_cast<int>(ay);
    if (dx > dy) {
        int decision = 4 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            setPixel(x, y, ink);
            if (decision < 0) {
                decision += 4 * dy;
            } else {
                decision += 4 * (dy - dx);
                y += yStep;
            }
            ++x;
        }
    } else {
        int decision = 4 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            setPixel(x, y, ink);
            if (decision < 0) {
                decision += 4 * dx;
            } else {
                decision += 4 * (dx - dy);
                ++x;
            }
            y += yStep;
        }
    }
}

void Console::drawCircle(int16_t x, int16_t y, float radius, int16_t colour)
{
    const int16_t r = roundToInt(radius, "drawCircle");
    trace("drawCircle", x, y, radius, colour);
    const uint8_t ink = pixelColour(colour);
    // 64 bits: the decision values reach 2^62 for the largest radii, and a
    // long is only 32 bits on some targets.
    const int64_t rx = std::abs(int64_t{r});
    const int64_t ry = (rx * 213 + 128) / 256; // the screen's pixel aspect: round on a 4:3 display
    auto plot4 = [&](int64_t dx, int64_t dy) {
        const int64_t px[2] = {x + dx, x - dx};
        const int64_t py[2] = {y + dy, y - dy};
        for (int64_t cy : py) {
            for (int64_t cx : px) {
                if (cx >= 0 && cx < screenWidth && cy >= 0 && cy < screenHeight) {
                    setPixel(static_cast<int>(cx), static_cast<int>(cy), ink);
                }
            }
        }
    };
    changed();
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

// ---- clock and generator ----

float Console::timeOfDay()
{
    // Whole hundredths first, then seconds, as the system clock counts them.
    const double seconds = backend_.timeOfDay();
    const auto hundredths = static_cast<int64_t>(std::floor(seconds * 100.0 + 1e-6));
    for (SessionObserver* observer : observers_) observer->clockRead(hundredths);
    return static_cast<float>(hundredths) / 100.0f;
}

void Console::seedRandom(double seed) { random_.seedRandom(seed); }

float Console::nextRandom() { return random_.nextRandom(); }

// ---- the stopping error ----

void Console::showStoppingError(const StoppingError& error)
{
    trace("stop", Quoted{error.message});
    lineEnd();
    writeText(error.message + (error.where.empty() ? "" : " in " + error.where), false);
    lineEnd();
    lineEnd();
    writeText("Hit any key to return to system", false);
    backend_.collectTypedKeys(*this);
    keyQueue_.clear();
    nextKey(SessionObserver::Read::Answer);
}

} // namespace vev
