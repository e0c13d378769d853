/*
 * Times each key from the real moment the one before it was played, so played must be called after
 * each key for waitFor to measure the next gap.
 */
#include "platform/common/replay_pace.h"

#include <algorithm>

namespace vev {

double ReplayPace::waitFor(double recorded, double now) const
{
    // Also keeps the division below from dividing by zero.
    if (speed() == 0) return 0;
    double gap = std::max(recorded - lastRecorded_, 0.0);
    if (idleLimit_ > 0) gap = std::min(gap, idleLimit_);
    // A 3 s gap limited to 2 s, at speed 4, ends 0.5 s after lastReal_.
    return std::max(lastReal_ + gap / speed() - now, 0.0);
}

void ReplayPace::played(double recorded, double now)
{
    lastRecorded_ = recorded;
    lastReal_ = now;
}

bool ReplayPace::faster()
{
    if (speedIndex_ + 1 == speeds.size()) return false;
    ++speedIndex_;
    return true;
}

bool ReplayPace::slower()
{
    if (speedIndex_ == 0) return false;
    --speedIndex_;
    return true;
}

std::string ReplayPace::speedName() const
{
    const double value = speed();
    if (value == 0) return "as fast as possible";
    if (value < 1) return "1/" + std::to_string(static_cast<int>(1 / value)) + "x";
    return std::to_string(static_cast<int>(value)) + "x";
}

} // namespace vev
