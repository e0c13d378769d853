#pragma once

// How fast the program's loop polls while it runs, to count the polls that a
// rest of the window or the page stands for: measured over the loop's runs
// between two rests, those long enough for a clock to time (a run of a pass
// or two, just woken, is neither long enough nor typical).

#include <cmath>
#include <cstdint>

namespace vev {

class PollRate {
public:
    // Until a run was timed: about what the display loop polls in the window.
    static constexpr double unmeasuredPollsPerSecond = 1'000'000;
    // A shorter run says more of the clock than of the loop.
    static constexpr double shortestRunSeconds = 20e-6;

    // The loop polled, its poll `polls` at `seconds`: a run of polls goes on.
    void polled(int64_t polls, double seconds)
    {
        if (!running_) {
            running_ = true;
            fromPolls_ = polls;
            fromSeconds_ = seconds;
        }
        toPolls_ = polls;
        toSeconds_ = seconds;
    }
    // The run of polls ended (a rest, a prompt): it is timed.
    void stopped()
    {
        if (running_ && toSeconds_ - fromSeconds_ >= shortestRunSeconds && toPolls_ > fromPolls_) {
            ranPolls_ += static_cast<double>(toPolls_ - fromPolls_);
            ranSeconds_ += toSeconds_ - fromSeconds_;
        }
        running_ = false;
    }

    double pollsPerSecond() const { return ranSeconds_ > 0 ? ranPolls_ / ranSeconds_ : unmeasuredPollsPerSecond; }
    // The polls the loop runs in `seconds`.
    int64_t pollsIn(double seconds) const
    {
        return seconds > 0 ? static_cast<int64_t>(std::floor(seconds * pollsPerSecond())) : 0;
    }

private:
    bool running_ = false;
    int64_t fromPolls_ = 0;
    int64_t toPolls_ = 0;
    double fromSeconds_ = 0;
    double toSeconds_ = 0;
    double ranPolls_ = 0;
    double ranSeconds_ = 0;
};

} // namespace vev
