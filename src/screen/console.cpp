#include "screen/console.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

// Copies `size` bytes to `out` and returns where they end: the trace's words
// and names are a few bytes long, too few for a call of memcpy to pay.
char* copyShort(char* out, const char* from, size_t size)
{
    if (size >= 8 && size <= 16) { // two words that may overlap
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        for (size_t i = 0; i < size; ++i) out[i] = from[i];
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

// Whether any of the 16 bytes at `from` is below 0x20, above 0x7E, '"' or
// '\\': bytes that the trace shows escaped. A vector of bytes, which the
// machine tests in a few instructions where it has such registers.
bool needsEscapes(const char* from)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    const auto escaped = (bytes < 0x20) | (bytes > 0x7E) | (bytes == '"') | (bytes == '\\');
    uint64_t halves[2];
    static_assert(sizeof escaped == sizeof halves);
    std::memcpy(halves, &escaped, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Writes `text` at `out` in double quotes, with \" \\ and \xHH escapes:
// at most 4 x its size + 2 characters. Returns where it ends.
char* appendQuoted(char* out, std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    *out++ = '"';
    // Sixteen plain characters at a time while there are; eight to fifteen
    // as their first and last eight, in two pieces that may overlap. Fewer
    // go one by one: that costs less than gathering them.
    while (text.size() >= 16 && !needsEscapes(text.data())) {
        std::memcpy(out, text.data(), 16);
        out += 16;
        text.remove_prefix(16);
    }
    if (text.size() >= 8 && text.size() < 16) {
        char ends[16];
        std::memcpy(ends, text.data(), 8);
        std::memcpy(ends + 8, text.data() + text.size() - 8, 8);
        if (!needsEscapes(ends)) {
            std::memcpy(out, ends, 8);
            std::memcpy(out + text.size() - 8, ends + 8, 8);
            out += text.size();
            text = {};
        }
    }
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hexDigits[c >> 4];
            *out++ = hexDigits[c & 0x0F];
        }
    }
    *out++ = '"';
    return out;
}

// The bits of the grid rows (bit r - 1 for row r) that pixel rows y1 to y2
// (0 <= y1 <= y2) lie in; the same for columns and pixel columns.
uint32_t gridRowsOf(int y1, int y2)
{
    return (2u << (static_cast<unsigned>(y2) / graphicsCellSize)) - (1u << (static_cast<unsigned>(y1) / graphicsCellSize));
}
uint64_t gridColumnsOf(int x1, int x2)
{
    return (uint64_t{2} << (static_cast<unsigned>(x2) / graphicsCellSize)) -
           (uint64_t{1} << (static_cast<unsigned>(x1) / graphicsCellSize));
}

} // namespace

Console::Console(Backend& backend) : backend_(backend), glyphs_(graphicsGlyph(0))
{
    clearAll();
}

Console::~Console() { flushTrace(); }

// ---- tracing ----

std::string quoteForTrace(std::string_view text)
{
    std::string quoted(4 * text.size() + 2, '\0');
    char* end = appendQuoted(quoted.data(), text);
    quoted.resize(static_cast<size_t>(end - quoted.data()));
    return quoted;
}

void Console::setTrace(std::ostream* trace)
{
    flushTrace();
    trace_ = trace;
    traceBatch_.gathers = trace != nullptr && dynamic_cast<std::filebuf*>(trace->rdbuf()) != nullptr;
    if (traceBatch_.gathers && traceBatch_.capacity < 16384) traceBatch_.capacity = 0; // room() makes a larger one
}

char* Console::TraceBatch::makeRoom(Console& console, size_t size)
{
    if (used != 0) flush(console);
    if (capacity < size) {
        capacity = std::max<size_t>(size, gathers ? 16384 : 256);
        text = std::make_unique<char[]>(capacity);
    }
    return text.get();
}

void Console::TraceBatch::flush(Console& console)
{
    const size_t size = used;
    used = 0;
    if (console.trace_ != nullptr) console.writeTrace(text.get(), size);
}


// A radius as a whole number when it is one.
char* Console::appendTracePart(char* out, float radius)
{
    *out++ = ' ';
    char text[32];
    const int length = std::floor(radius) == radius
                           ? std::snprintf(text, sizeof text, "%.0f", static_cast<double>(radius))
                           : std::snprintf(text, sizeof text, "%g", static_cast<double>(radius));
    const size_t size = std::clamp<size_t>(static_cast<size_t>(std::max(length, 0)), 0, sizeof text - 1);
    std::memcpy(out, text, size);
    return out + size;
}

char* Console::appendOperation(char* out, std::string_view operation)
{
    return copyShort(out, operation.data(), operation.size());
}

char* Console::appendTracePart(char* out, std::string_view word)
{
    *out++ = ' ';
    return copyShort(out, word.data(), word.size());
}

char* Console::appendTracePart(char* out, Quoted text)
{
    *out++ = ' ';
    return appendQuoted(out, text.text);
}

// Straight into the stream's buffer: what `<<` would do, without its checks
// for each piece.
void Console::writeTrace(const char* line, size_t size)
{
    if (!trace_->good()) {
        trace_->setstate(std::ios::failbit);
        return;
    }
    std::streambuf* buffer = trace_->rdbuf();
    if (buffer == nullptr || buffer->sputn(line, static_cast<std::streamsize>(size)) != static_cast<std::streamsize>(size))
        trace_->setstate(std::ios::badbit);
}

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
    forgetShownGlyphs();
    for (ShownRow& row : shown_) row.characters.fill(' ');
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
        showsGlyph_[static_cast<size_t>(row - 1)] = 0;
        shown_[static_cast<size_t>(row - 1)].characters.fill(' ');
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
        // The glyphs move with their pixels.
        std::move(showsGlyph_.begin() + 1, showsGlyph_.begin() + windowRows, showsGlyph_.begin());
        std::move(shown_.begin() + 1, shown_.begin() + windowRows, shown_.begin());
        const uint32_t lastRow = 1u << (gridRows - 1);
        rowsShowingGlyphs_ = (rowsShowingGlyphs_ & lastRow) | ((rowsShowingGlyphs_ >> 1) & (lastRow - 1));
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

void Console::forgetShownGlyphs()
{
    showsGlyph_.fill(0);
    rowsShowingGlyphs_ = 0;
}

// Pixel rows y1 to y2 of pixel columns x1 to x2 are drawn over.
void Console::forgetShownGlyphs(int y1, int y2, int x1, int x2)
{
    uint32_t rows = rowsShowingGlyphs_ & gridRowsOf(y1, y2);
    if (rows == 0) return;
    const uint64_t kept = ~gridColumnsOf(x1, x2);
    do {
        showsGlyph_[static_cast<size_t>(std::countr_zero(rows))] &= kept;
        rows &= rows - 1;
    } while (rows != 0);
}

// Out of line: the loops that call it mostly find the glyph shown already.
[[gnu::noinline]] void Console::drawGlyph(int row, int column, char c)
{
    const uint8_t* glyph = glyphs_ + static_cast<unsigned char>(c) * graphicsCellSize;
    const uint8_t colour = static_cast<uint8_t>(graphicsTextColour_);
    const uint64_t ink = 0x0101010101010101ull * colour;
    uint8_t* cellOrigin = &pixels_[static_cast<size_t>((row - 1) * graphicsCellSize * screenWidth + (column - 1) * graphicsCellSize)];
    for (int y = 0; y < graphicsCellSize; ++y) {
        const uint64_t line = glyphRowMasks[glyph[y]] & ink;
        std::memcpy(cellOrigin + y * screenWidth, &line, 8);
    }
    if (recordsShownGlyphs_) {
        shown_[static_cast<size_t>(row - 1)].inks[static_cast<size_t>(column - 1)] = colour;
        showsGlyph_[static_cast<size_t>(row - 1)] |= uint64_t{1} << (column - 1);
        rowsShowingGlyphs_ |= 1u << (row - 1);
    }
}

// Stores one character in the grid and, in GraphicsMode, draws its glyph
// unless the cell shows it already.
inline void Console::writeCell(int row, int column, char c)
{
    const size_t r = static_cast<size_t>(row - 1);
    const size_t k = static_cast<size_t>(column - 1);
    grid_[r][k] = Cell{c, textAttribute_};
    if (mode_ != Mode::GraphicsMode) return;
    ShownRow& shown = shown_[r];
    const uint64_t bit = uint64_t{1} << k;
    const bool showing = (showsGlyph_[r] & bit) != 0 && shown.characters[k] == c &&
                         shown.inks[k] == static_cast<uint8_t>(graphicsTextColour_);
    shown.characters[k] = c;
    if (!showing) {
        drawGlyph(row, column, c);
        if (!recordsShownGlyphs_) return;
    }
    if (shown.style != style()) shown.style = (showsGlyph_[r] & ~bit) == 0 ? style() : mixedStyles;
}

// In GraphicsMode: whether the cells of `row` from `column` (both from 0) on
// hold the characters of `text`, and those that show their glyph (all, or
// none) in the current colours.
bool Console::holdsText(size_t row, size_t column, std::string_view text) const
{
    const ShownRow& shown = shown_[row];
    if (shown.style != style() || text.size() > graphicsColumns - column) return false;
    // Eight characters at a time, and one test at the end rather than one a cell.
    const char* const characters = &shown.characters[column];
    const size_t size = text.size();
    uint64_t differences = 0;
    size_t done = 0;
    for (; size - done >= 8; done += 8) {
        uint64_t have = 0, want = 0;
        std::memcpy(&have, characters + done, 8);
        std::memcpy(&want, text.data() + done, 8);
        differences |= have ^ want;
    }
    for (size_t i = done; i < size; ++i) differences |= static_cast<unsigned char>(characters[i] ^ text[i]);
    return differences == 0;
}

// Writes one character at the cursor, wrapping first when the cursor stands
// past the last column (so a text exactly as wide as a row ends the row, and
// its line end moves down one row only).
void Console::putCharacter(char c)
{
    if (cursorColumn_ > columns_) lineEnd();
    writeCell(cursorRow_, cursorColumn_, c);
    ++cursorColumn_;
    changed();
}

void Console::writeText(std::string_view text, bool roomTest)
{
    const int size = static_cast<int>(text.size());
    if (size > columns_ - cursorColumn_ + 1) {
        if (roomTest && cursorColumn_ != 1) lineEnd();
        if (size > columns_ - cursorColumn_ + 1) {
            for (char c : text) putCharacter(c);
            return;
        }
    }
    if (size == 0) return;
    // It fits in the row: no wrap to test for at each character, and what
    // the row shows already stays.
    const size_t row = static_cast<size_t>(cursorRow_ - 1);
    const size_t column = static_cast<size_t>(cursorColumn_ - 1);
    if (mode_ != Mode::GraphicsMode) {
        Cell* const cells = &grid_[row][column];
        for (size_t i = 0; i < text.size(); ++i) cells[i] = Cell{text[i], textAttribute_};
    } else if (holdsText(row, column, text)) {
        // Only the cells drawn over since need their glyph again.
        uint64_t redraw = (((uint64_t{1} << text.size()) - 1) << column) & ~showsGlyph_[row];
        while (redraw != 0) {
            const int k = std::countr_zero(redraw);
            redraw &= redraw - 1;
            grid_[row][static_cast<size_t>(k)].attribute = textAttribute_;
            drawGlyph(cursorRow_, k + 1, text[static_cast<size_t>(k) - column]);
        }
    } else {
        for (size_t i = 0; i < text.size(); ++i) writeCell(cursorRow_, cursorColumn_ + static_cast<int>(i), text[i]);
    }
    cursorColumn_ += static_cast<int>(text.size());
    changed();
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

void Console::printNumber(int16_t value) { printLine(integerText(value).view(), "printNumber"); }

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
    const bool blocking = read != SessionObserver::Read::Poll;
    // The program may wait for a person now: the file has every line. A poll
    // hands over nothing, for the display loop polls at every step.
    if (blocking) flushTrace();
    tellKeyboardRead(read);
    for (;;) {
        backend_.keyboardRead(*this, blocking);
        if (!keyQueue_.empty()) {
            const Key key = keyQueue_.front();
            keyQueue_.pop_front();
            for (SessionObserver* observer : keyListeners_) observer->keyTaken(key);
            return key;
        }
        if (!blocking) {
            for (SessionObserver* observer : keyListeners_) observer->emptyPoll();
            return {};
        }
    }
}

void Console::addObserver(SessionObserver& observer)
{
    observers_.push_back(&observer);
    const SessionObserver::Listening listening = observer.listening();
    readListeners_.push_back({&observer, std::max<int64_t>(listening.pollStride, 1), 0});
    if (listening.keys) keyListeners_.push_back(&observer);
}

// A run of polls is heard at its first poll, then at each listener's stride.
void Console::tellKeyboardRead(SessionObserver::Read read)
{
    const bool pollsGoOn = read == SessionObserver::Read::Poll && polling_;
    polling_ = read == SessionObserver::Read::Poll;
    for (ReadListener& listener : readListeners_) {
        if (pollsGoOn && listener.pollsToSkip-- > 0) continue;
        listener.pollsToSkip = listener.pollStride - 1;
        listener.observer->keyboardRead(*this, read);
    }
}

void Console::screenshotSaved(const std::string& name)
{
    for (SessionObserver* observer : observers_) observer->screenshotSaved(*this, name);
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
    writeCell(cursorRow_, cursorColumn_, ' ');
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
    flushTrace();
    for (SessionObserver* observer : observers_) observer->runEnding(*this);
    backend_.runEnding(*this);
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

} // namespace

void Console::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    trace("drawLine", x1, y1, x2, y2, colour);
    const uint8_t ink = pixelColour(colour);
    if (onScreen(x1, y1) && onScreen(x2, y2)) {
        drawOnScreen(x1, y1, x2, y2, ink);
        return;
    }
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (!clipToScreen(ax, ay, bx, by)) return;
    drawOnScreen(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by), ink);
}

// A line whose ends lie on the screen.
inline void Console::drawOnScreen(int ax, int ay, int bx, int by, uint8_t ink)
{
    changed();
    if (ay == by) { // a horizontal line is one fill
        const int left = std::min(ax, bx);
        const int right = std::max(ax, bx);
        forgetShownGlyphs(ay, ay, left, right);
        fillSpan(ay, left, right, ink);
        return;
    }
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int top = std::min(ay, by);
    const int bottom = std::max(ay, by);
    if (ax == bx) { // a vertical one, top down
        forgetShownGlyphs(top, bottom, ax, ax);
        uint8_t* const pixels = pixels_.data();
        const int end = (bottom + 1) * screenWidth + ax;
#pragma GCC unroll 16
        for (int at = top * screenWidth + ax; at != end; at += screenWidth) pixels[at] = ink;
        return;
    }
    // From the left end along the major axis; y is major on a tie.
    const int dx = bx - ax;
    const int dy = bottom - top;
    const int yStep = by > ay ? 1 : -1;
    if ((rowsShowingGlyphs_ & gridRowsOf(top, bottom)) != 0)
        walkLine<true>(ax, ay, dx, dy, yStep, ink);
    else
        walkLine<false>(ax, ay, dx, dy, yStep, ink);
}

// The pixels of a line that is neither horizontal nor vertical, from its left
// end (x, y); forgetsGlyphs when it may cross cells that show their glyph.
template <bool forgetsGlyphs>
void Console::walkLine(int x, int y, int dx, int dy, int yStep, uint8_t ink)
{
    // Offsets rather than pointers: the last step may leave the screen.
    uint8_t* const pixels = pixels_.data();
    int at = y * screenWidth + x;
    const int rowStep = yStep * screenWidth;
    if (dx > dy) {
        int decision = 4 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            pixels[at] = ink;
            if constexpr (forgetsGlyphs) forgetShownGlyph(x + i, y);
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
            if constexpr (forgetsGlyphs) forgetShownGlyph(x, y + i * yStep);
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
                    forgetShownGlyph(static_cast<int>(cx), static_cast<int>(cy));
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
