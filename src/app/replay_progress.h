#pragma once

// How far a long headless replay is (--verify, --keys-file of a recording),
// shown on standard error when it is a terminal: after a second, one line
// rewritten in place a few times a second, "vev: --verify s.keys: 24% (1200
// of 5000 keys and polls)", and cleared at the end, so that what the run
// says then stands alone. A replay that is over within the second shows
// nothing.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "screen/session_observer.h"

namespace vev {

class ScriptPlayer;

class ReplayProgress final : public SessionObserver {
public:
    // `player` plays the script; `origin` names it ("--verify s.keys").
    ReplayProgress(const ScriptPlayer& player, std::string origin, std::ostream& terminal);
    // Clears the line, if shown.
    ~ReplayProgress() override;
    ReplayProgress(const ReplayProgress&) = delete;
    ReplayProgress& operator=(const ReplayProgress&) = delete;

    // A look now and then is enough: the display loop polls a million times a second.
    Listening listening() const override { return {4096, false}; }
    void keyboardRead(const Console& console, Read read) override;

    // Clears the line, if shown; shows nothing more.
    void finish();

    // The line for `played` of `steps`, at most `width` characters.
    static std::string line(const std::string& origin, int64_t played, int64_t steps, size_t width);

private:
    using Clock = std::chrono::steady_clock;

    const ScriptPlayer& player_;
    std::string origin_;
    std::ostream& terminal_;
    Clock::time_point nextLook_;
    size_t shownLength_ = 0; // of the line on the terminal; 0: none shown
    std::string shown_;
    bool finished_ = false;
};

// Whether standard error is a terminal, where a line rewritten in place is read.
bool standardErrorIsATerminal();

} // namespace vev
