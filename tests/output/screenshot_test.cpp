/*
 * Checks that a screenshot's name is built from zero-padded std::tm fields, with month 2 written
 * as 03, and an optional number before the extension.
 */
#include "output/screenshot.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vev {
namespace {

TEST(ScreenshotFileName, DateAndTimeOfTheShot)
{
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2; // March
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    EXPECT_EQ(screenshotFileName(when), "vev-20240305-070809.png");
    EXPECT_EQ(screenshotFileName(when, 2), "vev-20240305-070809-2.png");
}

} // namespace
} // namespace vev
