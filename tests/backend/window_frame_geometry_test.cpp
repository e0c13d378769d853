#include "backend/window/frame_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vev {
namespace {

TEST(Letterbox, LargestCentredFourByThreeFrame)
{
    struct Case {
        int width, height;
        FrameRect frame;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},         // the default window: no bars
        {1920, 1080, {240, 0, 1440, 1080}},   // a 16:9 screen: bars at the sides
        {1280, 800, {107, 0, 1066, 800}},     // 16:10
        {3840, 2160, {480, 0, 2880, 2160}},   // high-DPI drawable of a 1920 x 1080 window
        {800, 800, {0, 100, 800, 600}},       // square: bars above and below
        {641, 480, {0, 0, 640, 480}},         // one spare column stays at the right
        {1, 1, {0, 0, 1, 0}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(letterbox(c.width, c.height), c.frame) << c.width << " x " << c.height;
}

// Fullscreen on a bare X server: SDL draws for the screen, the window stays
// as it was, and only the output's top-left corner shows.
TEST(ShownLetterbox, FitsThePictureIntoWhatTheWindowReallyShows)
{
    struct Case {
        int width, height;
        WindowSize believed, real;
        FrameRect frame;
    };
    const Case cases[] = {
        {1280, 1024, {1280, 1024}, {960, 720}, {0, 0, 960, 720}},     // F11 with no window manager
        {1280, 1024, {1280, 1024}, {1000, 720}, {20, 0, 960, 720}},   // centred in what shows
        {1280, 1024, {1280, 1024}, {1280, 1024}, {0, 32, 1280, 960}}, // a window manager obliged
        {1280, 1024, {1280, 1024}, {1600, 1200}, {0, 32, 1280, 960}}, // larger than drawn: the output counts
        {2560, 2048, {1280, 1024}, {960, 720}, {0, 0, 1920, 1440}},   // high DPI: real size in output pixels
        {1280, 1024, {1280, 1024}, {0, 0}, {0, 32, 1280, 960}},       // no real size known
        {0, 0, {0, 0}, {960, 720}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownLetterbox(c.width, c.height, c.believed, c.real), c.frame)
            << c.width << " x " << c.height << ", window " << c.real.width << " x " << c.real.height;
}

TEST(InitialWindowSize, DefaultOrScaleTimes320By240)
{
    EXPECT_EQ(initialWindowSize(0), (WindowSize{960, 720}));
    EXPECT_EQ(initialWindowSize(1), (WindowSize{320, 240}));
    EXPECT_EQ(initialWindowSize(3), (WindowSize{960, 720}));
    EXPECT_EQ(initialWindowSize(4), (WindowSize{1280, 960}));
}

// Every source pixel a colour of its own, so a stretched pixel names its
// source: x in red and the low bits of green, y in blue and the high bits.
RgbImage numbered(int width, int height)
{
    RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>((x >> 8) | (y >> 8) << 4),
                                       static_cast<uint8_t>(y)});
    return image;
}
int sourceX(Rgb p) { return p.r | (p.g & 0x0F) << 8; }
int sourceY(Rgb p) { return p.b | (p.g >> 4) << 8; }

// Lengths of the runs of equal source indices along a line, checking that
// the indices rise by one from run to run, starting at 0.
std::vector<int> runs(const std::vector<int>& sources)
{
    std::vector<int> lengths;
    int expected = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (i > 0 && sources[i] == sources[i - 1]) {
            ++lengths.back();
            continue;
        }
        EXPECT_EQ(sources[i], expected) << "at " << i;
        expected = sources[i] + 1;
        lengths.push_back(1);
    }
    return lengths;
}

TEST(ScaleNearest, StretchesEachSourcePixelToABlockInOrder)
{
    struct Case {
        int fromW, fromH, toW, toH;
        int minW, maxW, minH, maxH; // block sizes in whole pixels
    };
    const Case cases[] = {
        {320, 200, 960, 720, 3, 3, 3, 4}, // graphics
        {720, 400, 960, 720, 1, 2, 1, 2}, // text
        {720, 400, 720, 400, 1, 1, 1, 1}, // same size: a copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + " x " + std::to_string(c.fromH));
        const RgbImage out = scaleNearest(numbered(c.fromW, c.fromH), c.toW, c.toH);
        ASSERT_EQ(out.width, c.toW);
        ASSERT_EQ(out.height, c.toH);
        std::vector<int> across, down;
        for (int x = 0; x < c.toW; ++x) across.push_back(sourceX(out.pixels[x]));
        for (int y = 0; y < c.toH; ++y) down.push_back(sourceY(out.pixels[static_cast<size_t>(y) * c.toW]));
        const std::vector<int> widths = runs(across);
        const std::vector<int> heights = runs(down);
        ASSERT_EQ(static_cast<int>(widths.size()), c.fromW);
        ASSERT_EQ(static_cast<int>(heights.size()), c.fromH);
        EXPECT_EQ(*std::min_element(widths.begin(), widths.end()), c.minW);
        EXPECT_EQ(*std::max_element(widths.begin(), widths.end()), c.maxW);
        EXPECT_EQ(*std::min_element(heights.begin(), heights.end()), c.minH);
        EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), c.maxH);
        const Rgb corner = out.pixels.back();
        EXPECT_EQ(sourceX(corner), c.fromW - 1);
        EXPECT_EQ(sourceY(corner), c.fromH - 1);
    }
}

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
