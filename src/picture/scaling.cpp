/*
 * Maps each target row and column to a source one by its pixel centre, then copies pixels through
 * the two maps, which saves a division for each pixel.
 */
#include "picture/scaling.h"

#include <cstdint>

namespace vev {

std::vector<int> nearestMap(int from, int to)
{
    // From 2 to 5 gives 0, 0, 1, 1, 1. For a positive `from` the result stays below it.
    std::vector<int> map(static_cast<size_t>(to > 0 ? to : 0));
    for (int i = 0; i < to; ++i)
        map[static_cast<size_t>(i)] = static_cast<int>((int64_t{2} * i + 1) * from / (int64_t{2} * to));
    return map;
}

RgbImage scaleNearest(const RgbImage& image, int width, int height)
{
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    // An empty source leaves a black picture of the requested size.
    if (image.width <= 0 || image.height <= 0) return out;
    const std::vector<int> columns = nearestMap(image.width, width);
    const std::vector<int> rows = nearestMap(image.height, height);
    for (int y = 0; y < height; ++y) {
        const Rgb* source = image.pixels.data() + static_cast<size_t>(rows[static_cast<size_t>(y)]) * image.width;
        Rgb* target = out.pixels.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) target[x] = source[columns[static_cast<size_t>(x)]];
    }
    return out;
}

} // namespace vev
