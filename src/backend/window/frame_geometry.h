#pragma once

// Where the picture goes: the original screen was 4:3 whatever its pixel
// count (720 x 400 text, 320 x 200 graphics), so every picture is shown and
// saved at 4:3.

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

} // namespace vev
