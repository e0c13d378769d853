#pragma once

// The session's time: the one clock that every observer and output asks (a
// film's frames, the announcer's pace, the page's text layer). A session a
// person watches, in the window or on the page, follows the real time. A
// headless one has none, so it keeps its own, made of its keyboard reads:
// each poll takes 1/pollsPerSecond of a second, each further key of a typed
// line typingSeconds, and each screen that waits for an answer answerSeconds,
// so that a headless run keeps the same time whenever and wherever it runs.

#include <cstdint>
#include <optional>

#include "screen/console_state.h"

namespace vev {

class SessionClock {
public:
    static constexpr double answerSeconds = 1.0;
    static constexpr double typingSeconds = 0.1;

    struct Pace {
        bool realTime = false;
        double pollsPerSecond = 500;
    };

    explicit SessionClock(Pace pace);

    // Seconds since the session began: in a headless session, the time of
    // the keyboard reads before the present one, whose observers are
    // hearing of it.
    double now() const;
    // What now() will say `polls` polls on, if nothing but polls comes
    // between: the time of polls that go by unrun (a still loop's passes).
    double nowAfterPolls(int64_t polls) const;
    bool realTime() const { return pace_.realTime; }

    // When a key comes, in the time a recording keeps ({at}): while a
    // script that keeps time plays, the time of its last {at}; after it,
    // that time and the real time since the script ended; without one,
    // now().
    double keyTime() const;
    void scriptTimeReached(double seconds) { scriptTime_ = seconds; }
    void scriptEnded();

    // The console whose reads make a headless session's time.
    void follow(const ConsoleState& console) { counts_ = &console.counts; }

private:
    Pace pace_;
    double realStart_;
    std::optional<double> scriptTime_;
    std::optional<double> scriptEndedAt_; // the real time the script ended
    const ConsoleCounts* counts_ = nullptr;
};

// The coarse monotonic clock, in seconds: what a clock read costs matters
// where the display loop polls millions of times a second.
double monotonicSeconds();

} // namespace vev
