#pragma once

// The emulated PC console: one state (text grid, 320 x 200 pixels, cursor,
// colours, key queue, random generator) and the operations the program calls
// on it. It knows nothing of how it is shown; a Backend presents it.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/backend.h"
#include "screen/keys.h"
#include "numbers/random.h"
#include "screen/session_observer.h"
#include "screen/stopping_error.h"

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

class Console {
public:
    explicit Console(Backend& backend);
    ~Console();
    Console(const Console&) = default;

    // ---- the program's operations ----
    void clearScreen();
    void setCursor(int16_t row, int16_t column);
    void setColours(int16_t foreground, int16_t background);
    void printText(std::string_view text);
    void printNumber(int16_t value);
    void printNumber(float value);
    int16_t readInteger(std::string_view prompt);
    std::string readLine(std::string_view prompt);
    Key pollKey();
    void waitKey();
    void setMode(Mode mode);
    void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
    void drawCircle(int16_t x, int16_t y, float radius, int16_t colour);
    float timeOfDay();
    void seedRandom(double seed);
    float nextRandom();

    // Shows a stopping error as the runtime did: message and note, an empty
    // row, "Hit any key to return to system", typed-ahead keys discarded, and
    // a key. The caller then ends the run.
    void showStoppingError(const StoppingError& error);

    // Puts the console back into the mode and column count it started with,
    // which clears the screen; does nothing when they are unchanged.
    void endRun();

    // ---- for back ends and tests ----
    void typeKey(Key key);
    void discardTypedKeys() { keyQueue_.clear(); }
    size_t queuedKeys() const { return keyQueue_.size(); }

    Mode mode() const { return mode_; }
    int columns() const { return columns_; }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    // Cells by 1-based row and column.
    const Cell& cell(int row, int column) const { return grid_[row - 1][column - 1]; }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint8_t pixel(int x, int y) const { return pixels_[y * screenWidth + x]; }
    uint8_t textAttribute() const { return textAttribute_; }
    int graphicsTextColour() const { return graphicsTextColour_; }
    // True while line input waits for keys: a back end shows a cursor then.
    bool editingLine() const { return editingLine_; }
    // Grows whenever anything visible changes.
    uint64_t pictureVersion() const { return pictureVersion_; }
    RandomGenerator& random() { return random_; }

    // Observers of the session (recording, filming), told in the order added,
    // each of as much of the keyboard as its listening() asks for.
    void addObserver(SessionObserver& observer);
    // A back end saved a screenshot `name` (without its extension): the
    // observers hear of it.
    void screenshotSaved(const std::string& name);

    // Each program operation, as it returns, writes one line here. A file's
    // stream keeps what it is given in its buffer before anyone sees it; the
    // console gathers the lines for it likewise, and hands them over when it
    // has gathered 16 KiB, whenever the program waits for a key, when it
    // takes another stream, and at the run's end and its own. Any other
    // stream (a string, a probe) gets each line as the operation returns.
    void setTrace(std::ostream* trace);

    // For tests: a console that draws every GraphicsMode glyph again, even
    // where the cell still shows it, to compare with one that does not.
    void drawEveryGlyph()
    {
        recordsShownGlyphs_ = false;
        forgetShownGlyphs();
    }

private:
    // Untraced building blocks that the operations share.
    void writeText(std::string_view text, bool roomTest);
    void putCharacter(char c);
    void lineEnd();
    void scrollWindow();
    void blankRow(int row);
    void writeCell(int row, int column, char c);
    bool holdsText(size_t row, size_t column, std::string_view text) const;
    void drawGlyph(int row, int column, char c);
    void forgetShownGlyphs();
    void forgetShownGlyphs(int y1, int y2, int x1, int x2);
    // The pixel (x, y) on the screen is drawn over.
    void forgetShownGlyph(int x, int y)
    {
        showsGlyph_[static_cast<unsigned>(y) / graphicsCellSize] &= ~(uint64_t{1} << (static_cast<unsigned>(x) / graphicsCellSize));
    }
    void clearAll();
    void screenClearing();
    void blankAll();
    void fillSpan(int y, int x1, int x2, uint8_t colour);
    void setPixel(int x, int y, uint8_t colour);
    void drawOnScreen(int ax, int ay, int bx, int by, uint8_t ink);
    template <bool forgetsGlyphs>
    void walkLine(int x, int y, int dx, int dy, int yStep, uint8_t ink);
    std::string editLine(std::string_view prompt);
    void eraseEditedCharacter();
    Key nextKey(SessionObserver::Read read);
    void tellKeyboardRead(SessionObserver::Read read);
    void changed() { ++pictureVersion_; }
    void printLine(std::string_view text, std::string_view operation);

    // A text the trace shows in double quotes, escaped.
    struct Quoted {
        std::string_view text;
    };
    // Each part is written at `out` with the blank before it, in at most
    // 1 + traceRoom characters; it returns where it ends.
    static size_t traceRoom(int16_t) { return 7; }
    static size_t traceRoom(int) { return 11; }
    static size_t traceRoom(float) { return 32; }
    static size_t traceRoom(std::string_view word) { return word.size(); }
    static size_t traceRoom(Quoted text) { return 4 * text.text.size() + 2; }
    // Most numbers in the trace are the screen's coordinates and colours,
    // from -1 (the drawing colour) to 319: those, with their blank, are one
    // look-up and one store of eight bytes (the room has them), whose last
    // bytes, the length among them, the next part or the line's end writes
    // over.
    static char* appendTracePart(char* out, int16_t value) { return appendTracePart(out, int{value}); }
    static char* appendTracePart(char* out, int value)
    {
        const unsigned index = static_cast<unsigned>(value) - static_cast<unsigned>(smallestNumber);
        if (index < smallNumbers.size()) [[likely]] {
            const std::array<char, 8>& number = smallNumbers[index];
            std::memcpy(out, number.data(), 8);
            return out + number[7];
        }
        *out++ = ' ';
        unsigned magnitude = static_cast<unsigned>(value);
        if (value < 0) {
            *out++ = '-';
            magnitude = 0u - magnitude;
        }
        return std::to_chars(out, out + 10, magnitude).ptr;
    }
    // Each a blank, the number's sign and digits, and in the last byte their
    // count with the blank.
    static constexpr int smallestNumber = -1;
    static constexpr int largestSmallNumber = screenWidth - 1;
    static constexpr std::array<std::array<char, 8>, largestSmallNumber - smallestNumber + 1> smallNumbers = [] {
        std::array<std::array<char, 8>, largestSmallNumber - smallestNumber + 1> numbers{};
        for (int value = smallestNumber; value <= largestSmallNumber; ++value) {
            std::array<char, 8>& number = numbers[static_cast<size_t>(value - smallestNumber)];
            const int magnitude = value < 0 ? -value : value;
            const int digits = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
            const int length = 1 + (value < 0 ? 1 : 0) + digits;
            number[0] = ' ';
            if (value < 0) number[1] = '-';
            for (int at = length - 1, rest = magnitude; at >= length - digits; --at, rest /= 10)
                number[static_cast<size_t>(at)] = static_cast<char>('0' + rest % 10);
            number[7] = static_cast<char>(length);
        }
        return numbers;
    }();
    static char* appendTracePart(char* out, float radius);
    static char* appendTracePart(char* out, std::string_view word);
    static char* appendTracePart(char* out, Quoted text);
    static char* appendOperation(char* out, std::string_view operation);

    // One trace line: the operation and its parts, a blank before each. The
    // line is built only when there is a trace to write it to, and out of
    // line, so that the test is all an untraced operation pays.
    template <typename... Parts>
    void trace(std::string_view operation, Parts... parts)
    {
        if (trace_ != nullptr) [[unlikely]]
            traceLine(operation, parts...);
    }
    template <typename... Parts>
    [[gnu::noinline]] void traceLine(std::string_view operation, Parts... parts)
    {
        const size_t room = operation.size() + 1 + (0 + ... + (1 + traceRoom(parts)));
        char* const line = traceBatch_.room(*this, room);
        char* out = appendOperation(line, operation);
        ((out = appendTracePart(out, parts)), ...);
        *out++ = '\n';
        traceBatch_.add(*this, static_cast<size_t>(out - line));
    }
    void writeTrace(const char* line, size_t size);
    // Hands the gathered lines to the stream.
    void flushTrace()
    {
        if (traceBatch_.used != 0) traceBatch_.flush(*this);
    }

    // The lines gathered for a file's stream; for any other stream, the one
    // line being written. A copy of the console starts with none: they are
    // the original's to write.
    struct TraceBatch {
        TraceBatch() = default;
        TraceBatch(const TraceBatch& other) : gathers(other.gathers) {}
        TraceBatch& operator=(const TraceBatch& other)
        {
            gathers = other.gathers;
            return *this;
        }
        // Room for `size` more characters, after handing over what is there
        // when they would not fit.
        char* room(Console& console, size_t size)
        {
            return capacity - used >= size ? text.get() + used : makeRoom(console, size);
        }
        char* makeRoom(Console& console, size_t size);
        // The line at room() is `size` characters long.
        void add(Console& console, size_t size)
        {
            used += size;
            if (!gathers) flush(console);
        }
        void flush(Console& console);

        bool gathers = false;
        std::unique_ptr<char[]> text;
        size_t used = 0;
        size_t capacity = 0;
    };

    Backend& backend_;
    Mode mode_ = Mode::TextMode;
    int columns_ = maxColumns;
    int startColumns_ = maxColumns;
    Mode startMode_ = Mode::TextMode;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    uint8_t textAttribute_ = 0x07;
    int graphicsTextColour_ = 15;
    std::array<std::array<Cell, maxColumns>, gridRows> grid_{};
    std::array<uint8_t, screenWidth * screenHeight> pixels_{};
    // Which GraphicsMode cells still show their glyph: bit c - 1 of row r's
    // word is set while the cell's pixels are the glyph of its character in
    // the ink shown_ holds for it, nothing having drawn over them since. Text
    // written again in the same colours then draws nothing: the display
    // loop's status lines print the same 38 cells at every step, and only
    // where a line crossed them does a glyph need drawing again.
    struct ShownRow {
        // The grid's characters again (in GraphicsMode), apart from its
        // interleaved cells, so that a text compares with them eight
        // characters at a time.
        std::array<char, graphicsColumns> characters;
        std::array<uint8_t, graphicsColumns> inks;
        // The attribute and ink (style()) of every cell whose bit is set,
        // when they all have the same; otherwise mixedStyles.
        uint32_t style;
    };
    static constexpr uint32_t mixedStyles = 0x10000;
    uint32_t style() const { return textAttribute_ | static_cast<uint32_t>(static_cast<uint8_t>(graphicsTextColour_)) << 8; }
    std::array<uint64_t, gridRows> showsGlyph_{};
    std::array<ShownRow, gridRows> shown_{};
    uint32_t rowsShowingGlyphs_ = 0; // bit r - 1 set: row r may have such cells
    bool recordsShownGlyphs_ = true;
    const uint8_t* glyphs_; // the 8 x 8 font, 8 rows a character
    std::deque<Key> keyQueue_;
    RandomGenerator random_;
    bool editingLine_ = false;
    uint64_t pictureVersion_ = 0;
    std::ostream* trace_ = nullptr;
    TraceBatch traceBatch_;
    std::vector<SessionObserver*> observers_;
    // Those that hear of keyboard reads, with the polls each is yet to skip
    // in the present run of polls; and those that hear of keys and empty polls.
    struct ReadListener {
        SessionObserver* observer;
        int64_t pollStride;
        int64_t pollsToSkip;
    };
    std::vector<ReadListener> readListeners_;
    std::vector<SessionObserver*> keyListeners_;
    bool polling_ = false; // the last keyboard read was a poll
};

// Quotes a text for the trace: double quotes, \" \\ and \xHH escapes.
std::string quoteForTrace(std::string_view text);

} // namespace vev
