#include "platform/window/video_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace vev {

namespace {

// SDL picks one of these when nothing else works and reports success, but
// nobody can see their window ("evdev" is the dummy driver with a keyboard).
bool isInvisibleDriver(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// SDL's video drivers that can show a window here, in SDL's order of
// preference. Wayland needs XDG_RUNTIME_DIR to find its socket; without it,
// trying Wayland only makes its library print a complaint of its own.
std::string visibleVideoDrivers()
{
    const bool waylandReachable = std::getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (isInvisibleDriver(driver) || (!waylandReachable && std::strcmp(driver, "wayland") == 0)) continue;
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

// SDL wakes its own event wait with messages to the window over a second X
// connection, and SDL_Quit can meet an X error about one of them once the
// window is gone; Xlib's default handler then ends the process with status 1,
// so a closed window would end the run as if it had failed. On X the process
// is about to exit anyway and the server frees the window and everything else
// of ours when the connection drops, so SDL is not shut down there.
bool sdlQuitAtTheEnd()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "x11") != 0;
}

} // namespace

std::string noDisplayMessage(const std::string& why)
{
    return "vev: no display to open the window on (" + why + "); run with --headless to play without one";
}

SdlVideo::~SdlVideo()
{
    if (displayLost) return;
    if (!runStarted || sdlQuitAtTheEnd()) SDL_Quit();
}

std::unique_ptr<SdlVideo> startVideo(const char* appName, std::string& error)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, appName);
    // With the software renderer, SDL would otherwise put the window's frame
    // buffer on OpenGL, which recreates the window and, without a GPU, starts
    // a software GL with a thread per core.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver the user names is taken as asked; otherwise SDL must not fall
    // back on a driver whose window nobody sees.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        const std::string drivers = visibleVideoDrivers();
        if (drivers.empty()) {
            error = noDisplayMessage("SDL has no video driver for a visible window");
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = noDisplayMessage(std::string("SDL: ") + SDL_GetError());
        return nullptr;
    }
    auto video = std::make_unique<SdlVideo>();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isInvisibleDriver(driver)) {
        error = noDisplayMessage(std::string("only SDL's invisible \"") + (driver ? driver : "none") + "\" video driver");
        return nullptr;
    }
    return video;
}

} // namespace vev
