#include "backend/window/x11_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>

namespace vev {

namespace {

// The X library calls back on whichever thread met the loss.
std::atomic<bool> lost{false};

// Instead of the library's exit(1): the call that met the loss returns.
void returnFromTheCall(Display*, void*) {}

int noteLostConnection(Display* display)
{
    lost = true;
    // SDL keeps more than one connection; whichever meets the loss first must
    // return too, not only the one set up in watchX11Display.
    XSetIOErrorExitHandler(display, returnFromTheCall, nullptr);
    return 0;
}

} // namespace

void watchX11Display(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(noteLostConnection);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        XSetIOErrorExitHandler(info.info.x11.display, returnFromTheCall, nullptr);
}

bool x11DisplayLost() { return lost; }

DisplayLost::DisplayLost()
    : std::runtime_error("the X server closed the window's connection (the session ended or the server "
                         "stopped); the run ends here")
{
}

void checkDisplay()
{
    if (x11DisplayLost()) throw DisplayLost();
}

} // namespace vev
