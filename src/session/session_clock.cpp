/*
 * Measures a session's time either from the monotonic clock or, without real time, from the counts
 * of the console given to follow(), which reads as 0 until then.
 */
#include "session/session_clock.h"

#include <time.h>

namespace vev {

double monotonicSeconds()
{
    // The coarse clock is cheap where there is one (not in the browser).
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

SessionClock::SessionClock(Pace pace) : pace_(pace), realStart_(monotonicSeconds()) {}

double SessionClock::now() const { return nowAfterPolls(0); }

double SessionClock::keyTime() const
{
    if (!scriptTime_) return now();
    if (!scriptEndedAt_) return *scriptTime_;
    // With a last {at} of 12 s and the script ended 3 s ago, a key comes at 15 s.
    return *scriptTime_ + monotonicSeconds() - *scriptEndedAt_;
}

void SessionClock::scriptEnded()
{
    // Only the first call counts; a later one would set the key times back.
    if (!scriptEndedAt_) scriptEndedAt_ = monotonicSeconds();
}

double SessionClock::nowAfterPolls(int64_t polls) const
{
    if (pace_.realTime) return monotonicSeconds() - realStart_;
    if (counts_ == nullptr) return 0;
    return static_cast<double>(counts_->polls + polls) / pace_.pollsPerSecond +
           static_cast<double>(counts_->answers) * answerSeconds + static_cast<double>(counts_->typing) * typingSeconds;
}

} // namespace vev
