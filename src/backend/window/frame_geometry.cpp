#include "backend/window/frame_geometry.h"

#include <cstdint>

namespace vev {

FrameRect letterbox(int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    // Compare 4:3 against the output in integers: wider outputs get bars at
    // the sides, taller ones above and below.
    int w = width;
    int h = height;
    if (int64_t{width} * 3 > int64_t{height} * 4)
        w = static_cast<int>(int64_t{height} * 4 / 3);
    else
        h = static_cast<int>(int64_t{width} * 3 / 4);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

FrameRect shownLetterbox(int width, int height, WindowSize believed, WindowSize real)
{
    // Output pixels per window unit may differ (high DPI): scale the real
    // size into the output's pixels.
    if (believed.width > 0 && real.width > 0 && real.width < believed.width)
        width = static_cast<int>(int64_t{width} * real.width / believed.width);
    if (believed.height > 0 && real.height > 0 && real.height < believed.height)
        height = static_cast<int>(int64_t{height} * real.height / believed.height);
    return letterbox(width, height);
}

WindowSize initialWindowSize(int scale)
{
    if (scale <= 0) return {960, 720};
    return {320 * scale, 240 * scale};
}

} // namespace vev
