#pragma once

#include <cstdint>

namespace vev {

class Console;

// The console's only way out to the world: a display host presents the
// console's state and feeds it keys and the time of day. The console never
// presents anything itself; it bumps Console::pictureVersion() when the picture
// changes, and the host decides when to show it.
//
// Every keyboard read of the program passes through keyboardRead(), which is
// therefore the host's chance to present, pump its events and, when the
// program blocks, to sleep (a window host waits on its events; a browser
// host would yield to the page here, so the program's straight sequential
// code stays as it is).
class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;

    // The program is about to read the keyboard. The host may queue keys
    // with Console::typeKey(). `blocking` is true when the program will read
    // again at once if no key was queued (line input, waitKey): the host
    // may sleep until something happens. Throws RunEnded to end the run.
    virtual void keyboardRead(Console& console, bool blocking) = 0;

    // Seconds since midnight, with hundredths.
    virtual double timeOfDay() = 0;

    // The edit line is full; the original machine beeped.
    virtual void bell() {}

    // The program is about to discard every key typed so far (the stopping
    // error does). A host queues the keys it has received but not yet
    // handed over, so that they are discarded too. A script's keys are not
    // typed ahead and stay where they are.
    virtual void collectTypedKeys(Console& /*console*/) {}

    // How many of the program's next polls the host knows will find no
    // key (a replay's wait; a window nobody types into: as many as may be);
    // 0 when it knows of none. Asked once a pass by a loop that may be still
    // (screen/still_passes.h), so that it looks for a still pass only where
    // one could be skipped.
    virtual int64_t quietPolls() { return 0; }
    // The program's loop is still: each further pass of `passPolls` polls,
    // while no key comes, is the pass that just ran. Returns how many polls
    // (whole passes, at most `mostPolls`) go by without being run: a
    // replay's wait skips them, a window may rest until a key comes. 0: none.
    virtual int64_t stillPolls(Console& /*console*/, int64_t /*passPolls*/, int64_t /*mostPolls*/) { return 0; }

    // The run is about to end (after the session's observers heard of it,
    // before the console returns to its start mode): a replay compares what
    // the run ends on. May throw to say the replay went wrong.
    virtual void runEnding(const Console& /*console*/) {}
};

// Thrown by a host to end the run as its normal end does (the script is
// used up, the window was closed, a signal asked it to stop).
struct RunEnded {
    int exitStatus = 0;
    int signal = 0; // the signal that ended the run; its status 128 + signal wins over any other
};

} // namespace vev
