/*
 * Builds a screenshot's file name from a broken-down time, and turns an indexed picture into an
 * RGB PNG.
 */
#include "output/screenshot.h"

#include <cstdio>

#include "output/snapshot.h"
#include "picture/scaling.h"

namespace vev {

std::string screenshotFileName(const std::tm& when, int attempt)
{
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 202401.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::string name = std::string("vev-") + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

void writeScreenshot(const std::filesystem::path& file, const IndexedImage& picture)
{
    writeRgbPng(file, scaleNearest(toRgb(picture), screenshotWidth, screenshotHeight));
}

} // namespace vev
