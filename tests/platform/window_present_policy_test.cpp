#include "platform/common/present_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "test_console.h"

namespace vev {
namespace {

// The original display: 70 frames a second, blinking text toggled every 16.
constexpr double frame70 = 1.0 / 70.0;

TEST(Blink, TogglesEverySixteenFramesOfTheOriginalDisplay)
{
    struct Case {
        double seconds;
        bool on;
    };
    const Case cases[] = {
        {0.0, true},  {15.9 * frame70, true},  {16.1 * frame70, false}, {31.9 * frame70, false},
        {32.1 * frame70, true}, {48.1 * frame70, false}, {700.1 * frame70, false}, {704.1 * frame70, true},
    };
    for (const Case& c : cases) EXPECT_EQ(blinkPhaseOn(c.seconds), c.on) << c.seconds;
    EXPECT_NEAR(nextBlinkToggle(0.0), 16 * frame70, 1e-9);
    EXPECT_NEAR(nextBlinkToggle(20 * frame70), 32 * frame70, 1e-9);
}

TEST(PresentPolicy, ShowsEveryChangedLookOnceAndNothingElse)
{
    PresentPolicy policy;
    const Look first{7, true, false};
    EXPECT_TRUE(policy.needsPresent(first)) << "nothing shown yet";
    policy.presented(first, 1.0);
    EXPECT_FALSE(policy.needsPresent(first));
    EXPECT_TRUE(policy.needsPresent(Look{8, true, false})) << "the picture changed";
    EXPECT_TRUE(policy.needsPresent(Look{7, false, false})) << "blinking text went dark";
    EXPECT_TRUE(policy.needsPresent(Look{7, true, true})) << "the cursor came on";
    policy.invalidate();
    EXPECT_TRUE(policy.needsPresent(first)) << "the window lost its picture";
}

TEST(PresentPolicy, FramesComeAtMostOncePerRefreshUnlessThePromptIsAboutToSleep)
{
    PresentPolicy policy;
    policy.presented(Look{1}, 2.0);
    EXPECT_FALSE(policy.frameDue(2.0 + 0.005, false));
    EXPECT_FALSE(policy.frameDue(2.0 + 0.016, false));
    EXPECT_TRUE(policy.frameDue(2.0 + 0.017, false));
    EXPECT_TRUE(policy.frameDue(2.0 + 0.001, true)) << "a prompt must not wait on a stale picture";
}

TEST(PresentPolicy, PumpsAfterAMillisecondOrAfterManyPolls)
{
    PresentPolicy policy;
    policy.pumped(5.0);
    int polls = 0;
    while (!policy.pumpDue(5.0)) ++polls; // a program that polls faster than the clock ticks
    EXPECT_EQ(polls + 1, PresentPolicy::pumpEveryPolls);
    policy.pumped(5.0);
    EXPECT_FALSE(policy.pumpDue(5.0009));
    EXPECT_TRUE(policy.pumpDue(5.001));
}

// The display loop's pace: a poll every 4 microseconds for a second, the
// picture changing at every step, the platform doing what the policy says.
TEST(PresentPolicy, BusyLoopShowsSixtyFramesAndPumpsEveryMillisecond)
{
    PresentPolicy policy;
    int presents = 0;
    int pumps = 0;
    double lastPresent = 0;
    double lastPump = 0;
    double longestPumpGap = 0;
    double longestPresentGap = 0;
    const double step = 4e-6;
    for (int i = 0; i * step < 1.0; ++i) {
        const double now = i * step;
        if (policy.pumpDue(now)) {
            longestPumpGap = std::max(longestPumpGap, now - lastPump);
            policy.pumped(now);
            lastPump = now;
            ++pumps;
        }
        const Look look{static_cast<uint64_t>(i)};
        if (policy.frameDue(now, false) && policy.needsPresent(look)) {
            if (presents > 0) longestPresentGap = std::max(longestPresentGap, now - lastPresent);
            policy.presented(look, now);
            lastPresent = now;
            ++presents;
        }
    }
    EXPECT_GE(presents, 59);
    EXPECT_LE(presents, 61);
    EXPECT_LE(longestPresentGap, PresentPolicy::frameInterval + step) << "the picture fell more than a frame behind";
    EXPECT_GE(pumps, 990);
    EXPECT_LE(pumps, 1001) << "events pumped on (almost) every poll";
    EXPECT_LE(longestPumpGap, 0.001 + step);
}

TEST(PollPacer, CapsThePollRate)
{
    PollPacer pacer(100);
    ASSERT_TRUE(pacer.limited());
    int polls = 0;
    double now = 0;
    while (now < 1.0) { // a program that polls whenever it is let
        now = std::max(now, pacer.releaseTime(now));
        if (now >= 1.0) break;
        pacer.released(now);
        ++polls;
        now += 1e-5;
    }
    EXPECT_GE(polls, 99);
    EXPECT_LE(polls, 101);
}

TEST(PollPacer, ALateProgramStartsAfreshInsteadOfCatchingUp)
{
    PollPacer pacer(100);
    pacer.released(0.0);
    EXPECT_NEAR(pacer.releaseTime(0.001), 0.01, 1e-12);
    // Half a second at a prompt, then polling again: no burst of fifty polls.
    EXPECT_NEAR(pacer.releaseTime(0.5), 0.5, 1e-12);
    pacer.released(0.5);
    EXPECT_NEAR(pacer.releaseTime(0.5), 0.51, 1e-12);
}

TEST(PollPacer, NoLimitByDefault)
{
    EXPECT_FALSE(PollPacer(0).limited());
}

} // namespace
} // namespace vev

namespace vev {
namespace {

// The blink phase shows in the look only where it makes a difference:
// blinking cells on a text screen, the cursor while a line is typed.
TEST(LookTracker, BlinkAndCursorPhasesOnlyWhereTheyShow)
{
    test::TestConsole plain;
    LookTracker looks;
    const double off = 20 * frame70; // in the hidden half of the blink
    EXPECT_EQ(looks.lookOf(plain.console, off), (Look{plain.console.pictureVersion(), true, false}));
    EXPECT_FALSE(looks.blinks(plain.console, off));

    plain.console.setColours(16 + 14, 1); // blinking yellow on blue
    plain.console.printText("blink");
    EXPECT_FALSE(looks.lookOf(plain.console, off).blinkOn); // the new picture is looked at again
    EXPECT_TRUE(looks.lookOf(plain.console, 0.0).blinkOn);
    EXPECT_TRUE(looks.blinks(plain.console, off));

    plain.console.setMode(Mode::GraphicsMode); // no blinking cells in graphics
    EXPECT_TRUE(looks.lookOf(plain.console, off).blinkOn);
    EXPECT_FALSE(looks.blinks(plain.console, off));
}

TEST(LookTracker, TheCursorBlinksWhileALineIsTyped)
{
    LookTracker looks;
    std::vector<Look> seen;
    test::ScriptedHost host;
    host.onRead = [&](const Console& console, bool) {
        seen.push_back(looks.lookOf(console, 0.0));
        seen.push_back(looks.lookOf(console, 20 * frame70));
    };
    host.type("7\n");
    Console console(host);
    EXPECT_EQ(console.readInteger("N: "), 7);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen[0].cursorOn);
    EXPECT_FALSE(seen[1].cursorOn);
    EXPECT_FALSE(LookTracker{}.lookOf(console, 0.0).cursorOn); // the line was taken
}

} // namespace
} // namespace vev
