#pragma once

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "script/key_script.h"
#include "screen/backend.h"

namespace vev {

struct WindowOptions {
    int scale = 0;                 // 0: the default 960 x 720 window; N: N times 320 x 240
    bool fullscreen = false;       // start in desktop fullscreen
    bool mute = false;             // no bell
    double speed = 0;              // keyboard polls per second at most; 0: no limit
    KeyScript script;              // typed before the keyboard's keys
    std::filesystem::path snapshotDirectory = ".";
    std::optional<double> clock;   // fixed time of day, seconds since midnight
    // Set by a signal handler to the signal's number: the run ends at the next
    // keyboard read with status 128 + the number (SIGINT and SIGTERM stay
    // SDL's, which close the window).
    const volatile std::sig_atomic_t* stopSignal = nullptr;
};

// Opens the window. Returns nullptr and sets `error` to a one-line message
// when no display can be had.
std::unique_ptr<Backend> createWindowBackend(WindowOptions options, std::string& error);

} // namespace vev
