// A loop's still passes skipped against every pass run, on a loop of the
// test's own whose pass reads one value besides the console: with the value
// among what the pass is known by, the two agree; left out, they do not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/still_passes.h"

namespace vev {
namespace {

// A host whose keyboard gives no key for `polls` polls, then 'q'; it
// lets still passes go as far as those polls go, or none when `skips` is
// false.
class QuietHost : public ConsoleHost {
public:
    QuietHost(int64_t polls, bool skips) : left_(polls), skips_(skips) {}

    void keyboardRead(Console& console, bool /*blocking*/) override
    {
        if (left_-- <= 0) console.typeKey(Key('q'));
    }
    double timeOfDay() override { return 0; }
    int64_t quietPolls() override { return skips_ ? std::max<int64_t>(left_, 0) : 0; }
    int64_t stillPolls(Console& /*console*/, int64_t passPolls, int64_t mostPolls) override
    {
        const int64_t polls = std::min(std::max<int64_t>(left_, 0), mostPolls) / passPolls * passPolls;
        left_ -= polls;
        skipped += polls;
        return polls;
    }

    int64_t skipped = 0;

private:
    int64_t left_;
    bool skips_;
};

// Hears every poll, and every run of them that goes by, as the polls it
// would have heard at its stride.
class PollCounter : public SessionObserver {
public:
    explicit PollCounter(int64_t stride) : stride_(stride) {}
    Listening listening() const override { return {stride_, false, Listening::Passing::Any}; }
    void keyboardRead(const Console& console, Read read) override
    {
        if (read == Read::Poll) heard.push_back(console.state().counts.polls);
    }
    void pollsPassed(const Console& console, const PassedPolls& passed) override
    {
        for (int64_t k = 0; k < passed.heard(); ++k) heard.push_back(console.state().counts.polls + passed.poll(k));
    }

    std::vector<int64_t> heard;

private:
    int64_t stride_;
};

// What a pass of the test's loop is known by.
struct Known {
    int passesLeft;
    bool operator==(const Known&) const = default;
};

struct LoopRun {
    std::string trace;
    ConsoleState state;
    std::vector<int64_t> heardEvery7th;
    int64_t skipped;
};

// Passes of three polls, each drawing a line, in colour 1 for the first 500
// passes and in colour 2 after them: the loop counts its passes down itself,
// no key needed, as the textured face draws on pass by pass. `knowAll`
// false leaves the count out of what a pass is known by.
LoopRun runLoop(int64_t polls, bool skips, bool knowAll)
{
    QuietHost host(polls, skips);
    Console console(host);
    std::ostringstream trace;
    console.setTrace(&trace);
    PollCounter counter(7);
    console.addObserver(counter);
    console.setMode(Mode::GraphicsMode);
    StillPasses<Known> still(console);
    int passesLeft = 500;
    for (;;) {
        still.passStarts({knowAll ? passesLeft : 0});
        const int16_t colour = passesLeft > 0 ? 1 : 2;
        if (passesLeft > 0) --passesLeft;
        for (int step = 0; step < 3; ++step) {
            console.drawLine(10, 10, 20, static_cast<int16_t>(10 + step), colour);
            if (console.pollKey() == 'q') {
                console.setTrace(nullptr);
                return {trace.str(), console.state(), counter.heard, host.skipped};
            }
        }
    }
}

TEST(StillPasses, SkippedPassesGiveTheStateTheTraceAndThePollsHeardOfEveryPass)
{
    for (const int64_t polls : {0, 2, 3, 100, 1499, 1501, 10'000, 100'003}) {
        SCOPED_TRACE(polls);
        const LoopRun straight = runLoop(polls, false, true);
        const LoopRun skipped = runLoop(polls, true, true);
        EXPECT_EQ(straight.skipped, 0);
        if (polls >= 10'000) {
            EXPECT_GT(skipped.skipped, polls / 2) << "most of the wait went by unrun";
        }
        EXPECT_TRUE(skipped.state == straight.state);
        EXPECT_EQ(skipped.trace, straight.trace);
        EXPECT_EQ(skipped.heardEvery7th, straight.heardEvery7th);
    }
}

TEST(StillPasses, APassKnownWithoutAllItReadsIsTakenForStillWhenItIsNot)
{
    // The fault the comparison of what a pass reads guards against: the
    // colour changes after the 500th pass, which the skipped run never runs.
    const LoopRun straight = runLoop(100'000, false, false);
    const LoopRun skipped = runLoop(100'000, true, false);
    EXPECT_FALSE(skipped.state == straight.state);
    EXPECT_NE(skipped.trace, straight.trace);
}

} // namespace
} // namespace vev
