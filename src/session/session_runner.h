#pragma once

// One session, played the same way on every host: the key script typed
// into the console (ScriptPlayer), the clock it sets, the stop signal, the
// final snapshot and the run's end. The host's platform (platform.h)
// adds what only it can do: show the picture, pump its events, sleep, and
// read the real clock.

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screen/console_host.h"
#include "screen/keys.h"
#include "script/key_script.h"
#include "session/platform.h"
#include "session/script_player.h"
#include "session/session_clock.h"

namespace vev {

struct SessionOptions {
    KeyScript script;                   // typed before the platform's own keys
    ScriptPlayer::ShotTaker takeShot;   // takes a {shot NAME}, and the snapshot "final"
    bool finalSnapshot = false;         // take the snapshot "final" when the run ends at a keyboard read
    std::optional<double> clock;        // fixed time of day, seconds since midnight
    SessionClock::Pace pace;            // how the session's own time goes on
    // Set by a signal handler to the signal's number: the run ends at the next
    // keyboard read as its normal end does, with status 128 + the number.
    const volatile std::sig_atomic_t* stopSignal = nullptr;
    // Whether a still loop's passes (screen/still_passes.h) may go by unrun
    // through a wait of the script, or while the platform rests: false runs
    // every poll, to compare with and to measure.
    bool skipStillPasses = true;
    // Whether a platform that can (the window) plays the script's keys at
    // the times its {at} items give; false plays them as fast as it can.
    bool followScriptTime = true;
};

// The console's host: a session on a platform.
class SessionRunner : public ConsoleHost {
public:
    SessionRunner(SessionOptions options, std::unique_ptr<Platform> platform);

    // ConsoleHost: every keyboard read, the clock, the bell and the keys typed
    // ahead go through the session to the platform.
    void keyboardRead(Console& console, bool blocking) override;
    // While the script plays, its last {clock} holds, so that a recorded
    // session replays exactly; the platform's keys after it meet the fixed
    // clock, or the real one, again. The real clock is read once between two
    // keyboard reads and holds until the next: a recording's {clock} takes
    // effect at a keyboard read, so a tick between two clock reads with no
    // keyboard read between (the random colours' loop) would replay
    // otherwise.
    double timeOfDay() override;
    void bell() override { platform_->bell(); }
    // A wait of the script is skipped in whole passes, as far as it goes
    // (the poll after it, with what is due there, is played as ever); after
    // the script, the platform says.
    int64_t quietPolls() override;
    int64_t stillPolls(Console& console, int64_t passPolls, int64_t mostPolls) override;
    void collectTypedKeys(Console& console) override;
    // The program ended by itself while the script still played: the checks
    // due at its end are compared, and those it never reached fail
    // (CheckFailed passes through).
    void runEnding(const Console& console) override;

    // Runs `program` on `console` (whose host this is) and returns its
    // exit status, also when the run was ended by a RunEnded that the program
    // let through; then gives the platform its last look, on every way out.
    int play(Console& console, const std::function<int(Console&)>& program);

    // Begins the session again from `script`, for a new console: the
    // script plays as fast as it can, then the platform's keyboard; the
    // session's time starts again (the script's {at}s, if any, give it).
    // The platform stays, and hears of it (Platform::sessionRestarted).
    void restart(KeyScript script);

    // For the platform:
    // A key from the platform's keyboard: it waits while the script plays,
    // then reaches the console in the order it was typed.
    void typeKey(Console& console, Key key);
    bool scriptPlaying() const { return playing_; }
    // The script plays no further (a key stopped the replay of a shared
    // session); the keys it held reach the console.
    void endScript(Console& console);
    // The session's time, which its observers keep.
    const SessionClock& clock() const { return sessionClock_; }
    // How far the script has played (ScriptPlayer::played and steps).
    const ScriptPlayer& player() const { return player_; }

private:
    // One keyboard read: false when the platform has nobody left to type.
    bool playRead(Console& console, bool blocking);
    void scriptPlayed(Console& console);
    void stopDifferingReplay(Console& console, const CheckFailed& failed);
    void keepScriptTime(Console& console);
    // The platform looks at this read of the script's (one in readsPerLook_).
    bool lookDue() const { return readsSinceLook_ + 1 >= readsPerLook_; }
    [[noreturn]] void endRun(const Console& console, int exitStatus, int signal);

    std::unique_ptr<Platform> platform_;
    SessionClock::Pace pace_;
    SessionClock sessionClock_;
    ScriptPlayer player_;
    ScriptPlayer::ShotTaker takeShot_;
    bool finalSnapshot_;
    std::optional<double> clock_;
    std::optional<double> realClock_; // the real clock as read since the last keyboard read
    const volatile std::sig_atomic_t* stopSignal_;
    bool pacesPolls_;
    bool skipStillPasses_;
    int readsPerLook_;
    int readsSinceLook_ = 0;
    bool keepsTime_;   // the script has {at} items
    bool followsTime_; // and the platform waits for them
    bool playing_ = true;
    bool endedAtRead_ = false; // the run ended at a keyboard read: by the platform, a signal, or a used-up script
    bool differed_ = false;    // a check of the script did not hold
    std::deque<Key> heldKeys_; // typed on the platform while the script plays
    std::optional<RunEnded> endedWhileStill_; // the platform ended the run as the program's loop rested
};

} // namespace vev
