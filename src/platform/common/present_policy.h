#pragma once

// When a platform that shows the console (the window, the page) presents its
// picture, looks at its events and lets the program poll again. Pure
// decisions over a clock in seconds, so that they can be tested without a
// display.

#include <cstdint>

#include "screen/console.h"

namespace vev {

// The original display ran at 70 frames a second and toggled blinking text
// every 16 frames; the line-input cursor blinks at the same pace.
inline constexpr double blinkHalfPeriod = 16.0 / 70.0;

// True in the visible half of the blink at `seconds` since the window opened.
bool blinkPhaseOn(double seconds);
// The time of the next blink toggle after `seconds`.
double nextBlinkToggle(double seconds);

// What a presented frame showed. Two frames with equal looks are the same
// picture; `blinkOn` and `cursorOn` are only set when they make a difference
// (blinking cells on the screen, a cursor during line input), so that idle
// prompts without them are not redrawn.
struct Look {
    uint64_t pictureVersion = 0;
    bool blinkOn = true;
    bool cursorOn = false;
    bool operator==(const Look&) const = default;
};

// The look of the console at a time: its picture version, with the blink and
// cursor phases where they make a difference. Remembers whether the text
// screen holds blinking cells until the picture changes, so that a platform
// may ask at every poll.
class LookTracker {
public:
    Look lookOf(const Console& console, double seconds);
    // Whether the look at `seconds` changes by itself within a blink half
    // period: something blinks.
    bool blinks(const Console& console, double seconds);

private:
    uint64_t checkedVersion_ = ~uint64_t{0};
    bool blinkingCells_ = false;
};

class PresentPolicy {
public:
    static constexpr double frameInterval = 1.0 / 60.0; // at most one frame per display refresh
    static constexpr double pumpInterval = 0.001;       // events are looked at this often while polling
    static constexpr int pumpEveryPolls = 1024;         // ... or after this many polls, whichever is first

    // A keyboard read at `now`: are the window's events due to be pumped?
    // Counts the read.
    bool pumpDue(double now);
    void pumped(double now);

    // May a frame be shown now? Always before sleeping on events, so that the
    // picture a prompt waits on is on the screen; otherwise once a frame
    // interval has passed since the last look at the picture (shown or found
    // the same: its version costs a comparison after each drawing).
    bool frameDue(double now, bool aboutToSleep) const;
    // The picture was looked at, at `now`, and found as shown.
    void looked(double now) { lastLook_ = now; }
    // Does `look` differ from what the window shows?
    bool needsPresent(const Look& look) const;
    void presented(const Look& look, double now);
    // The window lost its picture (exposed, resized, fullscreen toggled).
    void invalidate() { valid_ = false; }

private:
    double lastPump_ = -1e9;
    int pollsSincePump_ = 0;
    double lastLook_ = -1e9;
    Look shown_{};
    bool valid_ = false;
};

// Paces the program's polls to at most `pollsPerSecond` (0: no limit). A
// program that falls behind (a slow frame, a sleep on events) starts afresh
// from the moment it polls again instead of catching up in a burst.
class PollPacer {
public:
    explicit PollPacer(double pollsPerSecond) : interval_(pollsPerSecond > 0 ? 1.0 / pollsPerSecond : 0) {}

    bool limited() const { return interval_ > 0; }
    // The time the poll asked for at `now` may go ahead.
    double releaseTime(double now) const;
    // The poll went ahead at `now`.
    void released(double now);

private:
    double interval_;
    double next_ = -1e9;
};

} // namespace vev
