#include "backend/window/frame_geometry.h"

#include <algorithm>
#include <cstdio>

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

RgbImage scaleNearest(const RgbImage& image, int width, int height)
{
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    if (image.width <= 0 || image.height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((int64_t{2} * y + 1) * image.height / (int64_t{2} * height));
        const Rgb* source = image.pixels.data() + static_cast<size_t>(sy) * image.width;
        Rgb* target = out.pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = source[(int64_t{2} * x + 1) * image.width / (int64_t{2} * width)];
    }
    return out;
}

std::string screenshotFileName(const std::tm& when, int attempt)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::string name = std::string("vev-") + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

} // namespace vev
