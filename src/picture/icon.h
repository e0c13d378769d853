#pragma once

// The program's icon, drawn by the program itself at any size: a cube in
// wireframe on a dark, rounded screen, its front face carrying the rainbow
// texture in the VGA palette's hues. The window sets it on itself; the build
// writes the desktop's icon files from it.

#include <cstdint>
#include <vector>

namespace vev {

// Non-premultiplied RGBA, row by row, 4 bytes a pixel.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The icon at `size` x `size` pixels (size from 1 to 1024), antialiased.
RgbaImage drawIcon(int size);

} // namespace vev
