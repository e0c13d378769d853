/*
 * Checks the waits ReplayPace gives between replayed keys, with made-up real times so that nothing
 * sleeps. waitFor may be asked repeatedly for the same key; played then fixes the point from which
 * the next wait counts.
 */
#include <gtest/gtest.h>

#include "platform/common/replay_pace.h"

namespace vev {
namespace {

// Keys recorded at 1 s, 1.5 s and 60 s, replayed from the real time 100.
TEST(ReplayPace, KeysComeAsLongAfterEachOtherAsRecordedUpToTheIdleLimit)
{
    ReplayPace pace(2.0, 100);
    // The recording's time 0 falls on real time 100, so the key is due at 101 and 0.25 s remain at
    // 100.75.
    EXPECT_DOUBLE_EQ(pace.waitFor(1, 100), 1);
    EXPECT_DOUBLE_EQ(pace.waitFor(1, 100.75), 0.25) << "asked again as the wait goes on";
    pace.played(1, 101);
    EXPECT_DOUBLE_EQ(pace.waitFor(1.5, 101), 0.5);
    pace.played(1.5, 101.5);
    EXPECT_DOUBLE_EQ(pace.waitFor(60, 101.5), 2) << "58.5 s of nothing plays in the idle limit";
    EXPECT_DOUBLE_EQ(pace.waitFor(60, 110), 0) << "a key overdue plays at once";

    ReplayPace whole(0, 100);
    EXPECT_DOUBLE_EQ(whole.waitFor(60, 100), 60) << "no idle limit: every pause whole";
}

TEST(ReplayPace, SpeedsDivideTheWaitsAndPausesMoveTheSchedule)
{
    ReplayPace pace(0, 0);
    EXPECT_EQ(pace.speedName(), "1x");
    EXPECT_TRUE(pace.slower());
    EXPECT_TRUE(pace.slower());
    EXPECT_FALSE(pace.slower()) << "1/4x is the slowest";
    EXPECT_EQ(pace.speedName(), "1/4x");
    // At quarter speed one recorded second takes four; the hold then moves the due time from 4 to
    // 14.
    EXPECT_DOUBLE_EQ(pace.waitFor(1, 0), 4);
    pace.heldFor(10);
    EXPECT_DOUBLE_EQ(pace.waitFor(1, 0), 14) << "paused for 10 s";
    for (const char* name : {"1/2x", "1x", "2x", "4x", "16x", "as fast as possible"}) {
        EXPECT_TRUE(pace.faster());
        EXPECT_EQ(pace.speedName(), name);
    }
    EXPECT_FALSE(pace.faster());
    EXPECT_DOUBLE_EQ(pace.waitFor(1000, 0), 0);
}

} // namespace
} // namespace vev
