#pragma once

// The emulated PC console as the program sees it: the operations it calls.
// The console's state is one value (screen/console_state.h); each operation
// acts on it through the services beside it (the painter, the text writer,
// line input), writes its trace line, and tells the session's observers what
// they asked to hear. It knows nothing of how it is shown: every keyboard
// read and clock read goes out through its Backend, which presents it.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/stopping_error.h"
#include "screen/backend.h"
#include "screen/console_state.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/observer_hub.h"
#include "screen/session_observer.h"

namespace vev {

class TraceWriter;

class Console : private LineKeyboard {
public:
    explicit Console(Backend& backend);
    ~Console() override;
    // A console is its back end's and its observers'; its state is what
    // copies (state()).
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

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

    // ---- what it shows and holds ----
    const ConsoleState& state() const { return state_; }
    // Grows whenever anything visible changes.
    uint64_t pictureVersion() const { return pictureVersion_; }

    // ---- for back ends and tests ----
    void typeKey(Key key) { state_.keyQueue.push_back(key); }
    void discardTypedKeys() { state_.keyQueue.clear(); }

    // Observers of the session (recording, filming, reading aloud), told in
    // the order added, each of as much of the keyboard as its listening()
    // asks for.
    void addObserver(SessionObserver& observer) { observers_.add(observer); }
    // A back end saved a screenshot `name` (without its extension): the
    // observers hear of it.
    void screenshotSaved(const std::string& name) { observers_.screenshotSaved(name); }

    // Each program operation, as it returns, writes one line to `trace`
    // (screen/trace_writer.h says when a file gets them); nullptr: none.
    // The lines gathered for the stream before are handed to it first.
    void setTrace(std::ostream* trace);

    // For tests: a console that draws every GraphicsMode glyph again, even
    // where the cell still shows it, to compare with one that does not.
    void drawEveryGlyph()
    {
        state_.shownGlyphs.recorded = false;
        state_.shownGlyphs.forgetAll();
    }

private:
    // LineKeyboard: line input's keys and bell.
    Key readKey(SessionObserver::Read read) override;
    void ringBell() override;

    // Every keyboard read passes the back end first.
    Key nextKey(SessionObserver::Read read);
    void printLine(std::string_view text, std::string_view operation);
    // The trace line of an operation, built only when a trace is written.
    template <typename... Parts>
    void trace(std::string_view operation, Parts... parts);
    void flushTrace();

    LineEditor lineEditor() { return LineEditor(state_, pictureVersion_, observers_, *this); }
    // Something visible changed.
    void changed() { ++pictureVersion_; }

    ConsoleState state_;
    uint64_t pictureVersion_ = 0;
    Backend& backend_;
    ObserverHub observers_{*this};
    std::unique_ptr<TraceWriter> tracing_;
};

} // namespace vev
