#pragma once

// Where the picture goes: the original screen was 4:3 whatever its pixel
// count (720 x 400 text, 320 x 200 graphics), so every picture is shown and
// saved at 4:3.

#include <ctime>
#include <string>

#include "picture/picture.h"

namespace vev {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FrameRect&) const = default;
};

// The largest 4:3 rectangle centred in an output of `width` x `height`
// pixels; the rest is the black bars.
FrameRect letterbox(int width, int height);

// The window's size in screen coordinates: `scale` times 320 x 240, or
// 960 x 720 when `scale` is 0.
struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize initialWindowSize(int scale);

// Where the picture goes in a renderer output of `width` x `height` pixels
// drawn for a window SDL believes is `believed` in size, when the window
// really is `real`: the output's top-left corner is all that shows of it.
// (Without a window manager, fullscreen gives SDL the screen's size while
// the window keeps its own.) The picture is letterboxed into that corner.
FrameRect shownLetterbox(int width, int height, WindowSize believed, WindowSize real);

// `image` stretched to `width` x `height` by nearest neighbour: destination
// pixel x takes source pixel floor((x + 0.5) * source width / width).
RgbImage scaleNearest(const RgbImage& image, int width, int height);

// The size a screenshot is saved at: 4:3, as tall as the window's default.
inline constexpr int screenshotWidth = 960;
inline constexpr int screenshotHeight = 720;

// "vev-YYYYMMDD-HHMMSS.png" for the local time `when`; `attempt` > 1 adds
// "-N" before ".png" for a second screenshot within one second.
std::string screenshotFileName(const std::tm& when, int attempt = 1);

} // namespace vev
