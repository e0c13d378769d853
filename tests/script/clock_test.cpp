/*
 * Runs parseClock over a table of texts, each paired with the seconds since midnight it must give,
 * or with nullopt where the text is no clock time. The one test body reads its row through
 * GetParam, so a new case needs only a new row.
 */
#include "script/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace vev {
namespace {

struct ClockCase {
    std::string text;
    // nullopt means refused, which is not the same as 0.0, the answer for midnight.
    std::optional<double> seconds;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ParseClock : public testing::TestWithParam<ClockCase> {};

TEST_P(ParseClock, ReadsHoursMinutesSecondsAndHundredths)
{
    // Compares the doubles exactly, with no tolerance: 01:02:03.04 must be the very double that
    // 372304 / 100.0 gives.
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
