#pragma once

// A loop that redraws its scene pass after pass (the display loop, the point
// editor) is still when a pass took no input and left everything it reads as
// it found it: the console's state, and the program's own `Data` (its scene
// and settings). Every further pass, until a key comes, is then that same
// pass again, poll for poll and trace line for trace line, so the host
// may let whole passes go by without running them: a replay's long wait
// costs a count, and a window nobody types into rests.
//
// Looking costs a copy of the state and a comparison, so a loop looks only
// where the host says enough quiet polls lie ahead for a pass to be
// skipped, and looks ever more seldom while its passes keep changing (a
// textured face drawn a segment a pass).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/console.h"

namespace vev {

// `Data` is what the loop's pass reads besides the console, comparable.
template <typename Data>
class StillPasses {
public:
    // Whether passes are looked at at all is the host's to say (by
    // quietPolls()): a session may be told to run every poll.
    explicit StillPasses(Console& console) : console_(console) {}
    ~StillPasses()
    {
        if (start_ && !tracedStill_) console_.takeTraceKept();
        console_.endStillPasses();
    }
    StillPasses(const StillPasses&) = delete;
    StillPasses& operator=(const StillPasses&) = delete;

    // At the top of each pass, `data` as the pass will read it.
    void passStarts(const Data& data)
    {
        const int64_t polls = console_.state().counts.polls - console_.pollsLetGo();
        const int64_t passPolls = polls - lastTop_;
        lastTop_ = polls;
        if (start_) {
            if (passPolls > 0 && isStill(data)) {
                console_.stillPassesFromNextPoll(passPolls, passTrace_);
                return; // still the same: it is looked at again next pass
            }
            stopLooking();
            waitPasses_ = std::min(waitPasses_ * 2 + 1, longestWait);
            passesToWait_ = waitPasses_;
        }
        if (passesToWait_ > 0) {
            --passesToWait_;
            return;
        }
        if (passPolls > 0 && console_.quietPolls() >= passesWorthLooking * passPolls) startLooking(data);
    }

private:
    // A pass to compare and at least a few to skip.
    static constexpr int64_t passesWorthLooking = 4;
    // Passes between two looks at a loop that keeps changing, at most.
    static constexpr int64_t longestWait = 63;

    void startLooking(const Data& data)
    {
        start_ = console_.state();
        data_ = data;
        console_.keepTrace();
        console_.watchPicture(console_.passing() == SessionObserver::Listening::Passing::StillPicture);
    }

    void stopLooking()
    {
        start_.reset();
        console_.watchPicture(false);
        if (!tracedStill_) console_.takeTraceKept();
        tracedStill_ = false;
        passTrace_.clear();
    }

    bool isStill(const Data& data)
    {
        const ConsoleState& now = console_.state();
        if (now.counts.inputs() != start_->counts.inputs() || console_.pictureMoved() || !(data == *data_))
            return false;
        // The counts are the only part of the state a still pass moves on.
        start_->counts = now.counts;
        if (!(*start_ == now)) return false;
        // The first still pass's lines are every skipped pass's lines.
        if (!tracedStill_) {
            passTrace_ = console_.takeTraceKept();
            console_.watchPicture(false); // the next passes are this one again
        }
        tracedStill_ = true;
        waitPasses_ = 0;
        return true;
    }

    Console& console_;
    int64_t lastTop_ = 0;
    std::optional<ConsoleState> start_; // the state at the top of the pass looked at
    std::optional<Data> data_;
    std::string passTrace_;
    bool tracedStill_ = false;
    int64_t waitPasses_ = 0;
    int64_t passesToWait_ = 0;
};

} // namespace vev
