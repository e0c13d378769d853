#pragma once

// Nearest-neighbour scaling, the one way a picture is stretched on its way
// out (screenshots, films): every source pixel becomes a block, sharp.

#include <vector>

#include "picture/picture.h"

namespace vev {

// For each of `to` target pixels along one axis, the source pixel it takes
// out of `from`: floor((i + 0.5) * from / to).
std::vector<int> nearestMap(int from, int to);

// `image` stretched to `width` x `height` by nearest neighbour.
RgbImage scaleNearest(const RgbImage& image, int width, int height);

} // namespace vev
