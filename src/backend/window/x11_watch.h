#pragma once

// The X server under the window can go away (the session ends, the server
// crashes). The X library's default answer is to end the process with status
// 1 from inside whichever SDL call meets the loss, and SDL's teardown would
// then wait for ever on the dead connection. This file keeps the X headers,
// whose macros (None, KeyPress, ...) clash with ordinary names, to itself.

#include <stdexcept>

struct SDL_Window;

namespace vev {

// The X server went away under the window: the run ends with status 3.
struct DisplayLost : std::runtime_error {
    DisplayLost();
};

// On SDL's X11 driver: makes the X library note a lost connection and return
// from the call that met it, on SDL's own connection (found through the
// window) and on any other it opens. Elsewhere it does nothing.
void watchX11Display(SDL_Window* window);

// True once the connection to the X server was lost; from then on nothing
// may be asked of SDL's video, its teardown included.
bool x11DisplayLost();

// Every SDL call may be the one that met the lost connection; the X library
// returns from it, and the run ends at the next check: throws DisplayLost
// once the connection is lost.
void checkDisplay();

} // namespace vev
