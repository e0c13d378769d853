#pragma once

// The emulated PC console as the program sees it: the operations it calls.
// The console's state is one value (screen/console_state.h); each operation
// acts on it through the services beside it (the painter, the text writer,
// line input), writes its trace line, and tells the session's observers what
// they asked to hear. It knows nothing of how it is shown: every keyboard
// read and clock read goes out through its ConsoleHost, which presents it.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/stopping_error.h"
#include "screen/console_host.h"
#include "screen/console_state.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/observer_hub.h"
#include "screen/session_observer.h"

namespace vev {

class TraceWriter;

class Console : private LineKeyboard {
public:
    explicit Console(ConsoleHost& host);
    ~Console() override;
    // A console is its host's and its observers'; its state is what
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

    // ---- still passes (screen/still_passes.h) ----
    // How many of the next polls the host knows will find no key; 0
    // when none, or when an observer cannot hear polls go by unrun.
    int64_t quietPolls();
    // What the observers need of polls that go by unrun.
    SessionObserver::Listening::Passing passing() const { return observers_.passing(); }
    // A loop's pass of `passPolls` polls is still, and its trace lines, from
    // its top, were `passTrace`: at the pass's first poll, before anyone
    // hears of it, the host lets as many whole passes go by as it may,
    // each counted, heard by the observers and traced as if it had run. The
    // first poll is where they go: the picture there is what every poll of
    // a still pass shows, as the top of a pass need not be.
    void stillPassesFromNextPoll(int64_t passPolls, std::string passTrace);
    // The polls let go by so far.
    int64_t pollsLetGo() const { return pollsLetGo_; }
    // From now on the trace lines are kept as well as written, until
    // takeTraceKept() hands them over.
    void keepTrace();
    std::string takeTraceKept();
    // While watched, the polls' pictures are compared with the first's:
    // pictureMoved() says whether one differed (observers that need the
    // picture to stand still through a pass that is to be skipped).
    void watchPicture(bool watch);
    bool pictureMoved() const { return still_.moved; }
    // The loop is left: no pass is watched or due.
    void endStillPasses();

    // ---- what it shows and holds ----
    const ConsoleState& state() const { return state_; }
    // Grows when the picture (screen/console_state.h: samePicture) differs
    // from what it was when last asked, and only then: a pass that redraws
    // what the screen shows already, or a store of the byte already there,
    // leaves it as it was. Drawing only notes that something was drawn; the
    // picture is compared when someone asks after a drawing, so a reader
    // that asks at every poll pays a comparison each time (ask seldom).
    uint64_t pictureVersion() const;

    // ---- for hosts and tests ----
    void typeKey(Key key) { state_.keyQueue.push_back(key); }
    void discardTypedKeys() { state_.keyQueue.clear(); }

    // Observers of the session (recording, filming, reading aloud), told in
    // the order added, each of as much of the keyboard as its listening()
    // asks for.
    void addObserver(SessionObserver& observer) { observers_.add(observer); }
    // A host saved a screenshot `name` (without its extension): the
    // observers hear of it.
    void screenshotSaved(const std::string& name) { observers_.screenshotSaved(name); }
    // A host marked the moment `name`: a recording keeps it as {mark NAME}.
    void markMade(const std::string& name) { observers_.markMade(name); }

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

    // Every keyboard read passes the host first.
    Key nextKey(SessionObserver::Read read);
    void printLine(std::string_view text, std::string_view operation);
    // The trace line of an operation, built only when a trace is written.
    template <typename... Parts>
    void trace(std::string_view operation, Parts... parts);
    void flushTrace();

    LineEditor lineEditor() { return LineEditor(state_, drawings_, observers_, *this); }
    // Something visible may have changed.
    void changed() { ++drawings_; }

    // What the picture was when its version last grew.
    struct VersionedPicture {
        bool taken = false;
        ConsoleState state; // its picture only: samePicture
    };

    ConsoleState state_;
    uint64_t drawings_ = 0;
    mutable uint64_t drawingsAsked_ = 0;
    mutable uint64_t pictureVersion_ = 0;
    mutable VersionedPicture versioned_;
    // At each poll while a pass is watched or due to be let go.
    struct StillPoll {
        bool hooked = false; // watching, or passes due
        bool watching = false;
        bool pictureTaken = false;
        bool moved = false;
        ConsoleState picture; // the watched pass's first poll's: its picture only
        int64_t duePassPolls = 0;
        std::string passTrace;
    };
    void atHookedPoll();
    void letStillPassesGo();

    StillPoll still_;
    int64_t pollsLetGo_ = 0;
    ConsoleHost& host_;
    ObserverHub observers_{*this};
    std::unique_ptr<TraceWriter> tracing_;
};

} // namespace vev
