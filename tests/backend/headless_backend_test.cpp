#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "backend/headless/clock.h"
#include "backend/headless/headless_backend.h"
#include "temp_folder.h"

namespace vev {
namespace {

HeadlessOptions scriptOptions(const std::string& script, const std::filesystem::path& folder, bool finalSnapshot)
{
    HeadlessOptions options;
    options.script = parseKeyScript(script);
    options.snapshotDirectory = folder;
    options.finalSnapshot = finalSnapshot;
    return options;
}

struct HeadlessFixture : testing::Test {
    test::TempFolder folder;
};

TEST_F(HeadlessFixture, TheRunEndsAtTheFirstReadAfterTheScriptIsUsedUp)
{
    for (const bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "line input" : "polling");
        HeadlessBackend backend(scriptOptions("7\n", folder.path(), false));
        Console console(backend);
        EXPECT_EQ(console.readInteger("N: "), 7);
        try {
            if (blocking)
                console.waitKey();
            else
                console.pollKey();
            FAIL() << "the run went on with no keys left";
        } catch (const RunEnded& ended) {
            EXPECT_EQ(ended.exitStatus, 0);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "final.txt"));
}

TEST_F(HeadlessFixture, AWaitKeepsTheRunGoingWithoutAKey)
{
    HeadlessBackend backend(scriptOptions("{wait 3}", folder.path(), false));
    Console console(backend);
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(console.pollKey(), Key{}) << "poll " << poll;
    EXPECT_THROW(console.pollKey(), RunEnded);
}

TEST_F(HeadlessFixture, WritesTheFinalSnapshotWhenAsked)
{
    HeadlessBackend backend(scriptOptions("{shot before}", folder.path(), true));
    Console console(backend);
    console.printText("last words");
    EXPECT_THROW(console.pollKey(), RunEnded);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "before.txt"));
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "final.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "final.png"));
    const std::vector<std::string> lines = test::fileLines(folder.path() / "final.txt");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "mode text 80x25");
    EXPECT_EQ(lines[2].substr(0, 10), "last words");
}

TEST_F(HeadlessFixture, AFixedClockGivesTheSameTimeEveryCall)
{
    HeadlessOptions options = scriptOptions("", folder.path(), false);
    options.clock = 3723.04;
    HeadlessBackend backend(std::move(options));
    Console console(backend);
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
    EXPECT_EQ(console.timeOfDay(), 3723.04f);
}

TEST(SystemClock, GivesSecondsSinceMidnightInHundredths)
{
    const double now = systemTimeOfDay();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 86400.0);
    const double hundredths = now * 100.0;
    EXPECT_NEAR(hundredths, std::round(hundredths), 1e-6);
}

struct ClockCase {
    std::string text;
    std::optional<double> seconds;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ParseClock : public testing::TestWithParam<ClockCase> {};

TEST_P(ParseClock, ReadsHoursMinutesSecondsAndHundredths)
{
    EXPECT_EQ(parseClock(GetParam().text), GetParam().seconds) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ParseClock,
    testing::Values(
        // ((hours x 60 + minutes) x 60 + seconds) x 100 + hundredths, over 100
        ClockCase{"00:00:00.00", 0.0}, ClockCase{"12:00:00.00", 43200.0}, ClockCase{"01:02:03.04", 372304 / 100.0},
        ClockCase{"23:59:59.99", 8639999 / 100.0}, ClockCase{"00:00:00.01", 0.01},
        // out of range
        ClockCase{"24:00:00.00", std::nullopt}, ClockCase{"12:60:00.00", std::nullopt},
        ClockCase{"12:00:60.00", std::nullopt}, ClockCase{"99:99:99.99", std::nullopt},
        // not the form HH:MM:SS.CC
        ClockCase{"", std::nullopt}, ClockCase{"1:00:00.00", std::nullopt}, ClockCase{"12:00:00", std::nullopt},
        ClockCase{"12:00:00.0", std::nullopt}, ClockCase{"12:00:00.000", std::nullopt},
        ClockCase{"12-00-00.00", std::nullopt}, ClockCase{"12:00:00,00", std::nullopt},
        ClockCase{" 2:00:00.00", std::nullopt}, ClockCase{"+1:00:00.00", std::nullopt},
        ClockCase{"ab:cd:ef.gh", std::nullopt}));

} // namespace
} // namespace vev
