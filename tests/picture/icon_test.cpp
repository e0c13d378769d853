#include "picture/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>


namespace vev {
namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

Pixel at(const RgbaImage& icon, double x, double y)
{
    const size_t column = static_cast<size_t>(x * icon.width);
    const size_t row = static_cast<size_t>(y * icon.height);
    const uint8_t* p = icon.rgba.data() + (row * static_cast<size_t>(icon.width) + column) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// At every size the desktop asks for: a rounded screen (clear corners), the
// front face in the palette's full hues, and nothing else but the screen,
// the cube's two dark faces and its white edges: no crosshair across it.
TEST(Icon, ACubeWithARainbowFaceOnARoundedScreenAtEverySize)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const RgbaImage icon = drawIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size) * size * 4);
        EXPECT_LT(at(icon, 0, 0).a, 32);
        EXPECT_LT(at(icon, 0.999, 0.999).a, 32);
        // A full hue, or between two neighbouring ones where bands meet.
        const Pixel face = at(icon, 0.39, 0.61);
        EXPECT_EQ(face.a, 255);
        EXPECT_EQ(std::max({face.r, face.g, face.b}), 255);
        EXPECT_LE(std::min({face.r, face.g, face.b}), 70);
        // The screen's middle row left of the cube, and its middle column
        // below it, where a crosshair would run: the screen's own dark colour.
        const Pixel left = at(icon, 0.08, 0.5);
        const Pixel below = at(icon, 0.5, 0.92);
        EXPECT_EQ(left.a, 255);
        EXPECT_LT(left.r + left.g + left.b, 3 * 40);
        EXPECT_EQ((std::array<uint8_t, 4>{left.r, left.g, left.b, left.a}),
                  (std::array<uint8_t, 4>{below.r, below.g, below.b, below.a}));
    }
}

} // namespace
} // namespace vev
