#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/common/replay_pace.h"
#include "session/platform.h"

namespace vev {

class Console;

struct WindowOptions {
    int scale = 0;                 // 0: the default 960 x 720 window; N: N times 320 x 240
    bool fullscreen = false;       // start in desktop fullscreen
    bool mute = false;             // no bell
    double speed = 0;              // keyboard polls per second at most; 0: no limit
    // A replay that follows its recording's time keeps no pause longer than
    // this many seconds (0: every pause whole).
    double idleLimit = ReplayPace::defaultIdleLimit;
    // The session so far as a key script with a check of this moment, for
    // Alt+S's saved state; none: Alt+S says states are not kept.
    std::function<std::string(const Console&)> stateHere;
};

// The window's platform: it shows the console at most 60 frames a second,
// sleeps on its events at prompts and types the desktop's keys; closing it
// ends the run. Opens the window; returns nullptr and sets `error` to a
// one-line message when no display can be had.
std::unique_ptr<Platform> openWindowPlatform(WindowOptions options, std::string& error);

} // namespace vev
