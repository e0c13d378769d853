#pragma once

// The pace and present loop of a platform that shows the console (the
// window, the page): the decisions of present_policy.h carried out with the
// platform's few calls, its clock and its way of showing a picture, passed
// in. Written once, so that the window and the page pace and present alike.

#include <functional>
#include <optional>

#include "platform/common/present_policy.h"
#include "screen/console.h"

namespace vev {

class PresentLoop {
public:
    // Seconds on the platform's steady clock.
    using Clock = std::function<double()>;
    // Shows the console's picture as `look` has it.
    using Show = std::function<void(const Console& console, const Look& look)>;
    // Sleeps `seconds` at most while a poll waits its turn; the platform may
    // look at its events meanwhile.
    using Wait = std::function<void(double seconds)>;

    // `pollsPerSecond`: the pace of the program's polls; 0: no limit.
    PresentLoop(double pollsPerSecond, Clock now, Show show);

    double now() const { return now_(); }
    bool paced() const { return pacer_.limited(); }

    // Holds a poll back until its turn under the pace, showing frames
    // meanwhile.
    void pacePoll(const Console& console, const Wait& wait);
    // Shows the picture at `t` if a frame is due and it differs from the one
    // shown (see PresentPolicy).
    void presentIfDue(const Console& console, bool aboutToSleep, double t);
    // When the picture next changes by itself: its next blink toggle, or
    // nothing when nothing blinks.
    std::optional<double> nextChange(const Console& console, double from);
    // The console's look at `t`, for a picture shown outside the loop.
    Look lookOf(const Console& console, double t) { return looks_.lookOf(console, t); }

    PresentPolicy& policy() { return policy_; }

private:
    Clock now_;
    Show show_;
    PresentPolicy policy_;
    PollPacer pacer_;
    LookTracker looks_;
};

} // namespace vev
