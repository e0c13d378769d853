#include "backend/window/frame_geometry.h"

#include <gtest/gtest.h>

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

TEST(InitialWindowSize, DefaultOrScaleTimes320By240)
{
    EXPECT_EQ(initialWindowSize(0), (WindowSize{960, 720}));
    EXPECT_EQ(initialWindowSize(1), (WindowSize{320, 240}));
    EXPECT_EQ(initialWindowSize(3), (WindowSize{960, 720}));
    EXPECT_EQ(initialWindowSize(4), (WindowSize{1280, 960}));
}

} // namespace
} // namespace vev
