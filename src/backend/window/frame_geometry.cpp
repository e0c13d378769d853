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

WindowSize initialWindowSize(int scale)
{
    if (scale <= 0) return {960, 720};
    return {320 * scale, 240 * scale};
}

} // namespace vev
