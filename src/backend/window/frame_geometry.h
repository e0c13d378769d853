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

// Where the picture goes in a renderer output of `width` x `height` pixels
// drawn for a window SDL believes is `believed` in size, when the window
// really is `real`: the output's top-left corner is all that shows of it.
// (Without a window manager, fullscreen gives SDL the screen's size while
// the window keeps its own.) The picture is letterboxed into that corner.
FrameRect shownLetterbox(int width, int height, WindowSize believed, WindowSize real);

} // namespace vev
