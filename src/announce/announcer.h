#pragma once

// What a person who cannot see the screen should hear of a session, as lines
// of text: written to a file (--announce), spoken (--speak) or put in the
// page's live region. It only reads the console, so nothing it does changes a
// picture, a trace or a recording.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/session_observer.h"
#include "session/session_clock.h"

namespace vev {

// How often the announcer looks at the screen while the program polls on
// and on, following the real time: it hears of one poll in this many, and
// reads the clock then (a clock read costs more than a poll of the display
// loop, on the page a call out of the program, and the announcer's pace is a
// second). Headless, the session's time is its polls, and each is heard.
inline constexpr int64_t defaultPollsPerLook = 32;

// The policy, once for every back end:
// - each new row and prompt is heard whole, once, when the program waits for
//   the keyboard, or as it leaves the screen (cleared, scrolled away);
// - a screen that is cleared and redrawn is heard as its new rows;
// - a typed line is heard when it is entered (as the text after its prompt),
//   never key by key;
// - while the program polls (the display loop, the point editor), rows are
//   heard only when their text changes, and at most every `statusSeconds`: a
//   loop that reprints its status at every step says nothing new;
// - the bell of a full edit line is heard as "line full", once a line.
// Rows are heard as heardText() makes them: no frames, no runs of blanks.
class Announcer final : public SessionObserver {
public:
    using Hear = std::function<void(std::string_view line)>;
    static constexpr double statusSeconds = 1.0;
    static constexpr std::string_view bellWords = "line full";

    Announcer(Hear hear, const SessionClock& clock, int64_t pollsPerLook = defaultPollsPerLook);

    Listening listening() const override { return {clock_.realTime() ? pollsPerLook_ : 1, false}; }
    void keyboardRead(const Console& console, Read read) override;
    void screenClearing(const Console& console) override;
    void windowScrolling(const Console& console) override;
    void bellRung() override;
    void runEnding(const Console& console) override;

private:
    // Tells every row that differs from what was heard, top to bottom, and
    // takes the screen as heard. True when a row with text was told.
    bool tellChangedRows(const Console& console);
    void tellRow(const Console& console, int row);
    void forgetScreen();
    bool polling() const { return lastRead_ == Read::Poll; }

    Hear hear_;
    const SessionClock& clock_;
    int64_t pollsPerLook_;
    // Each row's cells as last heard (their characters), empty for none.
    std::array<std::string, gridRows> heard_{};
    Read lastRead_ = Read::Answer;
    // The screen was cleared while the program polled: the next prompt's
    // screen is heard whole.
    bool clearedWhilePolling_ = false;
    double lastScan_ = -1e9;
    double lastStatus_ = -1e9;
    // Where the line being typed starts (row 0: none), and what was typed on
    // that row as of its last key: from its start to the cursor, or to the
    // row's end when the line runs on. What follows the cursor was there
    // before (a frame's side), and the program may write over the row before
    // the answer is heard.
    int inputRow_ = 0;
    int inputColumn_ = 0;
    std::string typed_;
    bool bellTold_ = false;
    bool ended_ = false;
};

} // namespace vev
