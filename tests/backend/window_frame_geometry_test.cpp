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

} // namespace
} // namespace vev
