#include "picture/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vev {
namespace {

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

} // namespace
} // namespace vev
