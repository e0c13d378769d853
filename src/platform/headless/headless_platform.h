#pragma once

#include <csignal>
#include <filesystem>
#include <optional>

#include "script/key_script.h"
#include "session/platform.h"
#include "session/session_runner.h"

namespace vev {

// The platform with no window: no events, no picture and nobody at the
// keyboard. When the program reads the keyboard after the script is used up
// with no key queued, nobody is left to type, so the run ends there as its
// normal end does.
class HeadlessPlatform final : public Platform {
public:
    double realTimeOfDay() override;
    bool keyboardRead(SessionRunner& session, Console& console, bool blocking) override;
};

struct HeadlessOptions {
    KeyScript script;
    std::filesystem::path snapshotDirectory = ".";
    bool finalSnapshot = false;   // write the snapshot "final" when the run ends at a keyboard read
    std::optional<double> clock;  // fixed time of day, seconds since midnight
    // Set by a signal handler to the signal's number: the run ends at the next
    // keyboard read as at the end of the script, with status 128 + the number.
    const volatile std::sig_atomic_t* stopSignal = nullptr;
};

// A console's platform that plays a key script and nothing else, its
// snapshots written as files into the snapshot folder: the simple way to run
// the program from a script.
class HeadlessSession final : public SessionRunner {
public:
    explicit HeadlessSession(HeadlessOptions options);
};

} // namespace vev
