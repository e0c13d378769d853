#pragma once

// SDL's video: which driver may show the window, and when SDL may be shut
// down.

#include <memory>
#include <string>

namespace vev {

// "vev: no display to open the window on (WHY); run with --headless ...".
std::string noDisplayMessage(const std::string& why);

// SDL's video subsystem, shut down when the last of SDL's objects is gone:
// always when the start-up fails, at the end of a run only where that is
// safe (see video_driver.cpp).
class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo();
    bool runStarted = false;
    bool displayLost = false; // SDL's teardown would wait for ever on the dead connection
};

// Sets SDL's hints and starts its video on a driver that shows a window
// (the one SDL_VIDEODRIVER names, if set). Null, with `error` set to one
// line, when there is none.
std::unique_ptr<SdlVideo> startVideo(const char* appName, std::string& error);

} // namespace vev
