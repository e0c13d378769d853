/*
 * Holds polls to their pace and shows a picture only when the policy finds a frame due and the
 * look changed. Waiting polls present through the same path.
 */
#include "platform/common/present_loop.h"

#include <utility>

namespace vev {

PresentLoop::PresentLoop(double pollsPerSecond, Clock now, Show show)
    : now_(std::move(now)), show_(std::move(show)), pacer_(pollsPerSecond)
{
}

void PresentLoop::pacePoll(const Console& console, const Wait& wait)
{
    for (;;) {
        // The clock is read anew each round, because a wait may end early.
        const double t = now_();
        const double release = pacer_.releaseTime(t);
        if (t >= release) {
            pacer_.released(t);
            return;
        }
        presentIfDue(console, false, t);
        wait(release - t);
    }
}

void PresentLoop::presentIfDue(const Console& console, bool aboutToSleep, double t)
{
    if (!policy_.frameDue(t, aboutToSleep)) return;
    const Look look = looks_.lookOf(console, t);
    if (!policy_.needsPresent(look)) {
        // The policy is told of the look even though nothing was shown.
        policy_.looked(t);
        return;
    }
    show_(console, look);
    policy_.presented(look, t);
}

std::optional<double> PresentLoop::nextChange(const Console& console, double from)
{
    if (looks_.blinks(console, from)) return nextBlinkToggle(from);
    return std::nullopt;
}

} // namespace vev
