#pragma once

// Fullscreen on an X server without a window manager (a kiosk, a bare X
// server). SDL's X11 driver makes a window fullscreen only by asking the
// window manager (_NET_WM_STATE_FULLSCREEN), and takes the screen's place and
// size for the window's at once. With nobody to act on the request, the
// window stays where it was at its size while every renderer draws for the
// screen: the software renderer's frame shows its top-left corner, OpenGL's
// (whose rows count from the bottom) its bottom-left one, the top rows lost
// above the window. Where no window manager places windows, vev places its
// own, as one would.

struct SDL_Rect;
struct SDL_Window;

namespace vev {

// On SDL's X11 driver with no window manager that takes fullscreen requests
// (none that follows the EWMH): moves and sizes `window` to `place`, in the
// screen's coordinates, above the other windows. Anywhere else, or once the
// display is lost, nothing.
void placeUnmanaged(SDL_Window* window, const SDL_Rect& place);

} // namespace vev
