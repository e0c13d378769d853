#pragma once

// The pace of a replay that follows its recording's time ({at} items): each
// key is played as long after the one before it as it came in the recorded
// session, divided by the replay's speed, with no pause longer than the idle
// limit (a session left alone for an hour plays on after a few seconds).
// Pure arithmetic on times the platform reads, so that it is tested without
// a window and the page can share it.

#include <array>
#include <string>

namespace vev {

class ReplayPace {
public:
    // The speeds Alt+Up and Alt+Down step through; 0 is as fast as possible.
    static constexpr std::array<double, 7> speeds = {0.25, 0.5, 1, 2, 4, 16, 0};
    static constexpr double defaultIdleLimit = 2.0;
    static constexpr size_t startingSpeed = 2; // 1x

    // `idleLimit`: the longest pause kept, in recorded seconds (0: none);
    // `start`: the real time the replay starts at.
    ReplayPace(double idleLimit, double start) : idleLimit_(idleLimit), lastReal_(start) {}

    // How long, from the real time `now`, the key that came `recorded`
    // seconds into the session waits for its turn (0: it is due). Asked
    // again as the wait goes on: a change of speed meanwhile takes effect.
    double waitFor(double recorded, double now) const;
    // That key was played at `now`: the next is timed from here.
    void played(double recorded, double now);
    // The replay stood still for `seconds` (paused): its schedule moves on.
    void heldFor(double seconds) { lastReal_ += seconds; }

    // One step up or down the speeds; false at either end.
    bool faster();
    bool slower();
    // speeds[index]; an index past them changes nothing.
    void choose(size_t index)
    {
        if (index < speeds.size()) speedIndex_ = index;
    }
    double speed() const { return speeds[speedIndex_]; }
    // "1/4x", "2x", "as fast as possible".
    std::string speedName() const;

private:
    double idleLimit_;
    double lastRecorded_ = 0; // the recorded time of the key played last
    double lastReal_;         // and the real time it was played at
    size_t speedIndex_ = startingSpeed;
};

} // namespace vev
