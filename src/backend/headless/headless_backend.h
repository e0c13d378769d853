#pragma once

#include <csignal>
#include <filesystem>
#include <optional>

#include "script/key_script.h"
#include "session/script_player.h"
#include "screen/backend.h"

namespace vev {

struct HeadlessOptions {
    KeyScript script;
    std::filesystem::path snapshotDirectory = ".";
    bool finalSnapshot = false;   // write the snapshot "final" when the script is used up
    std::optional<double> clock;  // fixed time of day, seconds since midnight
    // Set by a signal handler to the signal's number: the run ends at the next
    // keyboard read as at the end of the script, with status 128 + the number.
    const volatile std::sig_atomic_t* stopSignal = nullptr;
};

// The back end with no window: the keys come from the script alone. When the
// program reads the keyboard after the script is used up, nobody is left to
// type, so the run ends there as its normal end does (RunEnded, status 0).
// A stop signal ends it the same way at the next read.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(HeadlessOptions options);

    void keyboardRead(Console& console, bool blocking) override;
    double timeOfDay() override;
    void bell() override {}

private:
    [[noreturn]] void endRun(const Console& console, int exitStatus, int signal);

    ScriptPlayer player_;
    std::filesystem::path snapshotDirectory_;
    bool finalSnapshot_;
    const volatile std::sig_atomic_t* stopSignal_;
    std::optional<double> clock_;
};

} // namespace vev
