#include "platform/common/present_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_console.h"

namespace vev {
namespace {

// A loop on a clock that only the waits move, noting what it shows.
struct LoopOnAClock {
    explicit LoopOnAClock(double pollsPerSecond)
        : loop(
              pollsPerSecond, [this] { return now; },
              [this](const Console&, const Look& look) { shown.push_back({now, look}); })
    {
    }
    void wait(double seconds)
    {
        waits.push_back(seconds);
        now += seconds;
    }
    struct Shown {
        double at;
        Look look;
    };
    double now = 10.0;
    std::vector<double> waits;
    std::vector<Shown> shown;
    PresentLoop loop;
};

// A paced poll is never let go before its turn, and a picture that changed
// is shown while it waits.
TEST(PresentLoop, APacedPollWaitsItsTurnAndShowsThePictureMeanwhile)
{
    test::TestConsole console;
    LoopOnAClock clock(100); // a poll every 10 ms
    ASSERT_TRUE(clock.loop.paced());
    std::vector<double> released;
    for (int poll = 0; poll < 5; ++poll) {
        console.console.printText("x"); // a new picture at every poll
        clock.loop.pacePoll(console.console, [&](double seconds) { clock.wait(seconds); });
        released.push_back(clock.now);
    }
    for (size_t i = 1; i < released.size(); ++i) EXPECT_GE(released[i] - released[i - 1], 0.01 - 1e-9) << i;
    EXPECT_EQ(clock.waits.size(), 4u) << "the first poll goes at once";
    // Four waits of 10 ms: a new picture at each, shown at most once a refresh.
    ASSERT_EQ(clock.shown.size(), 2u);
    EXPECT_GE(clock.shown[1].at - clock.shown[0].at, PresentPolicy::frameInterval);
}

TEST(PresentLoop, AnUnpacedPollNeverWaits)
{
    test::TestConsole console;
    LoopOnAClock clock(0);
    EXPECT_FALSE(clock.loop.paced());
    for (int poll = 0; poll < 100; ++poll)
        clock.loop.pacePoll(console.console, [&](double seconds) { clock.wait(seconds); });
    EXPECT_TRUE(clock.waits.empty());
}

// Frames at most once a refresh, always before a prompt sleeps, and only of
// a look not shown yet.
TEST(PresentLoop, ShowsANewLookWhenAFrameIsDue)
{
    test::TestConsole console;
    LoopOnAClock clock(0);
    clock.loop.presentIfDue(console.console, false, 10.0);
    clock.loop.presentIfDue(console.console, false, 10.5); // the same look
    console.console.printText("x");
    clock.loop.presentIfDue(console.console, false, 10.501); // too soon
    clock.loop.presentIfDue(console.console, true, 10.502);  // the prompt sleeps
    ASSERT_EQ(clock.shown.size(), 2u);
    EXPECT_EQ(clock.shown[1].look.pictureVersion, console.console.pictureVersion());
}

TEST(PresentLoop, ThePictureChangesByItselfOnlyWhenSomethingBlinks)
{
    test::TestConsole console;
    LoopOnAClock clock(0);
    EXPECT_EQ(clock.loop.nextChange(console.console, 1.0), std::nullopt);
    console.console.setColours(16 + 14, 1); // blinking yellow on blue
    console.console.printText("blink");
    ASSERT_TRUE(clock.loop.nextChange(console.console, 1.0));
    EXPECT_DOUBLE_EQ(*clock.loop.nextChange(console.console, 1.0), nextBlinkToggle(1.0));
}

} // namespace
} // namespace vev
