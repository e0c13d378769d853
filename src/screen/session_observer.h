#pragma once

#include <cstdint>
#include <string>

#include "screen/keys.h"

namespace vev {

class Console;

// Sees a session as the console lives it, for recording it (keys and clock),
// filming it (pictures) and reading it aloud (text): every keyboard read, with
// the picture finished; every key the program takes off the queue and every
// poll that found none; every clock read; the text about to leave the screen
// and the bell; the screenshots a host saves; and the end of the run. The console calls these on every
// host alike, so neither the window nor the headless runner has a line of
// its own for them. An observer may throw to end the run (a file that cannot
// be written); the exception leaves the program like any run failure.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;

    enum class Read {
        Poll,   // pollKey: the program goes on whether or not a key comes
        Answer, // waitKey, or the first key of a typed line: the screen waits to be read
        Typing, // a further key of a typed line
    };

    // How much of the keyboard an observer needs to hear of, asked once, as
    // it is added. A recording needs every read and every key; a reader of
    // the screen only a look now and then while the program polls on and on:
    // the display loop polls about a million times a second, and on the page
    // a call to each observer at each poll costs more than the poll itself.
    struct Listening {
        // Of a run of polls, keyboardRead hears of the first and then of one
        // in `pollStride`. Every read that is not a poll is heard.
        int64_t pollStride = 1;
        // Whether keyTaken and emptyPoll are heard.
        bool keys = true;
        // Whether polls that go by unrun, a still loop's passes skipped
        // (screen/still_passes.h), are heard by pollsPassed as the observer
        // would have heard them one by one: not at all (the session then
        // runs every poll), while the picture stands still throughout, or
        // whatever the loop draws between them.
        enum class Passing { No, StillPicture, Any };
        Passing passing = Passing::No;
    };
    virtual Listening listening() const { return {}; }

    // The program is about to read the keyboard (before the host types
    // or presents anything).
    virtual void keyboardRead(const Console& /*console*/, Read /*read*/) {}
    // The program took `key` off the queue.
    virtual void keyTaken(const Key& /*key*/) {}
    // A poll found no key.
    virtual void emptyPoll() {}
    // A run of empty polls went by without being run, the picture as it is
    // now: `polls` of them, of which the observer would have heard (by
    // keyboardRead, and emptyPoll when it hears keys) the one at `firstHeard`
    // (from 0) and then one in `stride`. The console's counts are still
    // those before the first of them.
    struct PassedPolls {
        int64_t polls = 0;
        int64_t firstHeard = 0;
        int64_t stride = 1;

        // The heard polls, by number from 0.
        int64_t heard() const { return polls > firstHeard ? (polls - firstHeard + stride - 1) / stride : 0; }
        // Which poll (from 0 of all) the heard one `k` is.
        int64_t poll(int64_t k) const { return firstHeard + k * stride; }
        // The first heard poll from `k` on at which `due(poll)` holds, for a
        // `due` that once true stays true (a time come); heard() if none.
        // Galloping, then halving: a wait of millions of polls asks a few
        // dozen times.
        template <typename Due>
        int64_t firstDue(int64_t k, Due due) const
        {
            const int64_t end = heard();
            if (k >= end || due(poll(k))) return k;
            int64_t low = k, step = 1; // not due at low
            while (low + step < end && !due(poll(low + step))) {
                low += step;
                step *= 2;
            }
            int64_t high = low + step < end ? low + step : end; // the first due is in (low, high]
            while (high - low > 1) {
                const int64_t middle = low + (high - low) / 2;
                if (due(poll(middle)))
                    high = middle;
                else
                    low = middle;
            }
            return high;
        }
        // Calls `look(k)` at each heard poll k at which `due(poll)` holds,
        // where `due` depends on the look before (the time since it): the
        // looks of a reader that looks every so often. Only the first look
        // may do more than note when it was; over a run of looks at a steady
        // number of polls (a headless wait of millions), once two gaps agree
        // it jumps to the end of the run, if the looks agree there.
        template <typename Due, typename Look>
        void eachLook(Due due, Look look) const
        {
            const int64_t end = heard();
            int64_t gap = 0;
            for (int64_t k = firstDue(0, due); k < end;) {
                look(k);
                const int64_t next = firstDue(k + 1, due);
                if (next < end && next - k == gap && (end - 1 - next) / gap >= 2) {
                    const int64_t landing = next + ((end - 1 - next) / gap - 1) * gap;
                    look(landing - gap);
                    if (firstDue(landing - gap + 1, due) == landing) {
                        k = landing;
                        continue;
                    }
                    look(k); // as it was: on look by look
                    gap = -1;
                    k = next;
                    continue;
                }
                if (gap >= 0) gap = next - k;
                k = next;
            }
        }
    };
    virtual void pollsPassed(const Console& /*console*/, const PassedPolls& /*passed*/) {}
    // The program read the time of day: whole hundredths since midnight.
    virtual void clockRead(int64_t /*hundredths*/) {}
    // The whole text grid is about to be blanked (a clear, a change of mode),
    // or its top row about to scroll away: the last chance to read it.
    virtual void screenClearing(const Console& /*console*/) {}
    virtual void windowScrolling(const Console& /*console*/) {}
    // The edit line is full and the bell rang (or would have, muted).
    virtual void bellRung() {}
    // A host saved a screenshot, named `name`, within the current
    // keyboard read (the window's F12).
    virtual void screenshotSaved(const Console& /*console*/, const std::string& /*name*/) {}
    // A host marked this moment of the session, named `name` (the window's
    // Alt+M), within the current keyboard read.
    virtual void markMade(const Console& /*console*/, const std::string& /*name*/) {}
    // The run is about to end (before the console returns to its start mode,
    // which clears the screen).
    virtual void runEnding(const Console& /*console*/) {}
};

} // namespace vev
