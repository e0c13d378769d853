#include "screen/console.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numbers/numbers.h"
#include "screen/painter.h"
#include "screen/text_grid.h"
#include "screen/trace_writer.h"

namespace vev {

namespace {

constexpr uint8_t drawingColour = 15;

std::string_view modeName(Mode mode) { return mode == Mode::TextMode ? "text" : "graphics"; }

} // namespace

Console::Console(Backend& backend) : backend_(backend)
{
    grid::clearAll(state_, observers_);
    changed(); // a console starts with a picture nobody has seen
}

Console::~Console() = default;

// ---- tracing ----

template <typename... Parts>
inline void Console::trace(std::string_view operation, Parts... parts)
{
    if (tracing_ != nullptr) [[unlikely]]
        tracing_->line(operation, parts...);
}

void Console::flushTrace()
{
    if (tracing_ != nullptr) tracing_->flush();
}

void Console::setTrace(std::ostream* trace)
{
    tracing_.reset(); // hands over what it gathered
    if (trace != nullptr) tracing_ = std::make_unique<TraceWriter>(*trace);
}

// ---- text ----

void Console::clearScreen()
{
    grid::clearAll(state_, observers_);
    changed();
    trace("clearScreen");
}

void Console::setCursor(int16_t row, int16_t column)
{
    // The program passes only valid positions; keep the state sound regardless.
    state_.cursorRow = std::clamp<int>(row, 1, gridRows);
    state_.cursorColumn = std::clamp<int>(column, 1, state_.columns);
    changed();
    trace("setCursor", row, column);
}

void Console::setColours(int16_t foreground, int16_t background)
{
    const int fg = foreground & 0x0F;
    const bool blink = (foreground & 0x10) != 0;
    const int bg = background & 0x07;
    state_.textAttribute = static_cast<uint8_t>((blink ? 0x80 : 0) | (bg << 4) | fg);
    if (state_.mode == Mode::GraphicsMode) state_.graphicsTextColour = foreground & 0xFF;
    trace("setColours", foreground, background);
}

// What printText and printNumber share: the text, wrapped to the next row
// first if it does not fit, then the line end.
void Console::printLine(std::string_view line, std::string_view operation)
{
    grid::printLine(state_, observers_, line);
    changed();
    trace(operation, Quoted{line});
}

void Console::printText(std::string_view line) { printLine(line, "printText"); }

void Console::printNumber(int16_t value) { printLine(integerText(value).view(), "printNumber"); }

void Console::printNumber(float value) { printLine(formatNumber(value), "printNumber"); }

// ---- keyboard ----

// Every keyboard read passes the back end first: it may type a key, present
// the picture or, when the read blocks, sleep until something happens.
Key Console::nextKey(SessionObserver::Read read)
{
    const bool blocking = read != SessionObserver::Read::Poll;
    // The program may wait for a person now: the file has every line. A poll
    // hands over nothing, for the display loop polls at every step.
    if (blocking) flushTrace();
    // The observers hear of the read before it is counted: the session's
    // time then is that of the reads before it (session/session_clock.h).
    observers_.keyboardRead(read);
    ConsoleCounts& counts = state_.counts;
    if (read == SessionObserver::Read::Poll) ++counts.polls;
    else if (read == SessionObserver::Read::Answer) ++counts.answers;
    else ++counts.typing;
    for (;;) {
        backend_.keyboardRead(*this, blocking);
        if (!state_.keyQueue.empty()) {
            const Key key = state_.keyQueue.front();
            state_.keyQueue.pop_front();
            ++counts.keysTaken;
            observers_.keyTaken(key);
            return key;
        }
        if (!blocking) {
            observers_.emptyPoll();
            return {};
        }
    }
}

Key Console::readKey(SessionObserver::Read read) { return nextKey(read); }

void Console::ringBell()
{
    backend_.bell();
    observers_.bellRung();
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

int16_t Console::readInteger(std::string_view prompt)
{
    const int16_t value = lineEditor().readInteger(prompt);
    trace("readInteger", Quoted{prompt}, "->", value);
    return value;
}

std::string Console::readLine(std::string_view prompt)
{
    std::string answer = lineEditor().readLine(prompt);
    trace("readLine", Quoted{prompt}, "->", Quoted{answer});
    return answer;
}

// ---- modes ----

void Console::setMode(Mode mode)
{
    if (mode == state_.mode) {
        trace("setMode", modeName(mode));
        return;
    }
    observers_.screenClearing();
    state_.mode = mode;
    // Either way the grid has 40 columns: a TextMode entered from GraphicsMode
    // keeps those of the grid being left.
    state_.columns = graphicsColumns;
    if (mode == Mode::GraphicsMode)
        state_.graphicsTextColour = drawingColour;
    else
        state_.textAttribute = 0x07;
    grid::blankAll(state_);
    changed();
    trace("setMode", modeName(mode));
}

void Console::endRun()
{
    flushTrace();
    observers_.runEnding();
    backend_.runEnding(*this);
    if (state_.mode == state_.startMode && state_.columns == state_.startColumns) return;
    observers_.screenClearing();
    state_.mode = state_.startMode;
    state_.columns = state_.startColumns;
    state_.textAttribute = 0x07;
    grid::blankAll(state_);
    changed();
}

// ---- drawing ----

void Console::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    trace("drawLine", x1, y1, x2, y2, colour);
    if (painter::drawLine(state_, x1, y1, x2, y2, colour)) changed();
}

void Console::drawCircle(int16_t x, int16_t y, float radius, int16_t colour)
{
    const int16_t r = roundToInt(radius, "drawCircle");
    trace("drawCircle", x, y, radius, colour);
    painter::drawCircle(state_, x, y, r, colour);
    changed();
}

// ---- clock and generator ----

float Console::timeOfDay()
{
    // Whole hundredths first, then seconds, as the system clock counts them.
    const double seconds = backend_.timeOfDay();
    const auto hundredths = static_cast<int64_t>(std::floor(seconds * 100.0 + 1e-6));
    state_.clock = hundredths;
    ++state_.counts.clockReads;
    observers_.clockRead(hundredths);
    return static_cast<float>(hundredths) / 100.0f;
}

void Console::seedRandom(double seed) { state_.random.seedRandom(seed); }

float Console::nextRandom()
{
    ++state_.counts.randomDraws;
    return state_.random.nextRandom();
}

// ---- the stopping error ----

void Console::showStoppingError(const StoppingError& error)
{
    trace("stop", Quoted{error.message});
    grid::lineEnd(state_, observers_);
    grid::writeText(state_, observers_, error.message + (error.where.empty() ? "" : " in " + error.where), false);
    grid::lineEnd(state_, observers_);
    grid::lineEnd(state_, observers_);
    grid::writeText(state_, observers_, "Hit any key to return to system", false);
    changed();
    backend_.collectTypedKeys(*this);
    state_.keyQueue.clear();
    nextKey(SessionObserver::Read::Answer);
}

} // namespace vev
