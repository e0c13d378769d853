#include "backend/window/x11_place.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

#include "backend/window/x11_watch.h"

namespace vev {

namespace {

// Set by the error handler while windowManagerRuns asks about a window that
// may be gone.
bool requestFailed = false;

int noteFailedRequest(Display*, XErrorEvent*)
{
    requestFailed = true;
    return 0;
}

// The window that `property` (of type WINDOW) on `on` names.
std::optional<::Window> namedWindow(Display* display, ::Window on, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) !=
        Success)
        return std::nullopt;
    std::optional<::Window> named;
    // Format 32 comes as longs, whatever their size.
    if (data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
        named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return named;
}

// An EWMH window manager names a window of its own on the root, which names
// itself the same way; a manager that ended leaves the root's name behind,
// for a window that is gone (an error the X library would otherwise end the
// process on).
bool windowManagerRuns(Display* display, ::Window root)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const std::optional<::Window> own = namedWindow(display, root, check);
    if (!own) return false;
    XSync(display, False);
    requestFailed = false;
    auto* const previous = XSetErrorHandler(noteFailedRequest);
    const std::optional<::Window> itself = namedWindow(display, *own, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !requestFailed && itself == own;
}

} // namespace

void placeUnmanaged(SDL_Window* window, const SDL_Rect& place)
{
    if (x11DisplayLost() || place.w <= 0 || place.h <= 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* const display = info.info.x11.display;
    const ::Window xWindow = info.info.x11.window;
    if (windowManagerRuns(display, DefaultRootWindow(display))) return;
    XWindowChanges changes{};
    changes.x = place.x;
    changes.y = place.y;
    changes.width = place.w;
    changes.height = place.h;
    changes.stack_mode = Above;
    XConfigureWindow(display, xWindow, CWX | CWY | CWWidth | CWHeight | CWStackMode, &changes);
    // The next frame must be drawn into the window at its new size.
    XSync(display, False);
}

} // namespace vev
