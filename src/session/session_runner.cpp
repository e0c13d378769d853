#include "session/session_runner.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "screen/console.h"
#include "base/exit_status.h"

namespace vev {

SessionRunner::SessionRunner(SessionOptions options, std::unique_ptr<Platform> platform)
    : platform_(std::move(platform)),
      pace_(options.pace),
      sessionClock_(options.pace),
      player_(std::move(options.script), options.takeShot),
      takeShot_(std::move(options.takeShot)),
      finalSnapshot_(options.finalSnapshot),
      clock_(options.clock),
      stopSignal_(options.stopSignal),
      pacesPolls_(platform_->pacesPolls()),
      skipStillPasses_(options.skipStillPasses),
      readsPerLook_(std::max(platform_->readsPerLook(), 1)),
      keepsTime_(player_.keepsTime()),
      followsTime_(keepsTime_ && options.followScriptTime && platform_->followsScriptTime())
{
}

void SessionRunner::keyboardRead(Console& console, bool blocking)
{
    realClock_.reset();
    if (stopSignal_ != nullptr && *stopSignal_ != 0) {
        const int signal = *stopSignal_;
        endRun(console, exitStatusOfSignal(signal), signal);
    }
    // The display loop's polls through a long wait: a count, when the
    // platform is due no look (which may end the run, below).
    if (!blocking && playing_ && !pacesPolls_ && !lookDue() && player_.waitGoesOn()) {
        ++readsSinceLook_;
        return;
    }
    // A platform that ends the run (its window closed) ends it here, as every
    // run ends; the final snapshot is taken outside the catch, so that the
    // end is never taken twice.
    std::optional<RunEnded> ended;
    try {
        if (endedWhileStill_) throw *std::exchange(endedWhileStill_, std::nullopt);
        if (playRead(console, blocking)) return;
        ended = RunEnded{exitOk};
    } catch (const RunEnded& platformEnded) {
        ended = platformEnded;
        // A window closed after its replay went otherwise says so in the status.
        if (differed_ && ended->exitStatus == exitOk && ended->signal == 0) ended->exitStatus = exitCheckFailed;
    }
    endRun(console, ended->exitStatus, ended->signal);
}

bool SessionRunner::playRead(Console& console, bool blocking)
{
    if (!blocking && pacesPolls_) platform_->pacePoll(*this, console);
    if (playing_) {
        if (keepsTime_) keepScriptTime(console);
        // A viewer's key may stop a replay while its key waits for its time.
        if (!playing_) return platform_->keyboardRead(*this, console, blocking);
        ScriptPlayer::Read read = ScriptPlayer::Read::UsedUp;
        try {
            read = player_.keyboardRead(console);
        } catch (const CheckFailed& failed) {
            differed_ = true; // before the platform's wait, which a closed window ends
            if (!platform_->showsReplays()) throw;
            stopDifferingReplay(console, failed);
            return platform_->keyboardRead(*this, console, blocking);
        }
        if (read != ScriptPlayer::Read::UsedUp) {
            scriptPlayed(console);
            return true;
        }
        endScript(console);
        platform_->scriptUsedUp(*this);
    }
    return platform_->keyboardRead(*this, console, blocking);
}

// A replay that no longer shows what was recorded stops there, said once,
// and the picture stays as replayed (a display loop would draw over it) until
// a key, which only ends the wait; then the platform's keyboard takes over.
void SessionRunner::stopDifferingReplay(Console& console, const CheckFailed& failed)
{
    std::fprintf(stderr, "vev: the replay stopped: %s\n", failed.what());
    platform_->replayDiffers(*this, console, failed);
    endScript(console); // a key typed during the replay ends the wait as well
    while (console.state().keyQueue.empty()) {
        if (!platform_->keyboardRead(*this, console, true)) throw RunEnded{exitCheckFailed};
    }
    console.discardTypedKeys();
}

// The recorded time of the key due at this read: the session's clock keeps
// it (a recording of the replay writes it again), and a platform that follows
// it waits for it.
void SessionRunner::keepScriptTime(Console& console)
{
    const std::optional<double> due = player_.dueTime();
    if (!due) return;
    sessionClock_.scriptTimeReached(*due);
    if (followsTime_) platform_->scriptTimeDue(*this, console, *due);
}

void SessionRunner::scriptPlayed(Console& console)
{
    if (!lookDue()) {
        ++readsSinceLook_;
        return;
    }
    readsSinceLook_ = 0;
    platform_->scriptPlayed(*this, console);
}

int64_t SessionRunner::quietPolls()
{
    // A paced session takes its time poll by poll; a signal ends it at the
    // next read.
    if (!skipStillPasses_ || pacesPolls_ || (stopSignal_ != nullptr && *stopSignal_ != 0)) return 0;
    if (playing_) return player_.quietPolls();
    return platform_->quietPolls();
}

int64_t SessionRunner::stillPolls(Console& console, int64_t passPolls, int64_t mostPolls)
{
    if (quietPolls() == 0 || passPolls <= 0) return 0;
    if (!playing_) {
        // A window closed while it rested ends the run at the read to come,
        // as every run ends.
        try {
            return platform_->stillPolls(*this, console, passPolls, mostPolls);
        } catch (const RunEnded& ended) {
            endedWhileStill_ = ended;
            return 0;
        }
    }
    const int64_t polls = std::min(player_.quietPolls(), mostPolls) / passPolls * passPolls;
    player_.skipPolls(polls);
    return polls;
}

double SessionRunner::timeOfDay()
{
    if (playing_) {
        if (const auto scripted = player_.clock()) return *scripted;
    }
    if (clock_) return *clock_;
    if (!realClock_) realClock_ = platform_->realTimeOfDay();
    return *realClock_;
}

// Keys still with the platform, and those held while the script plays, were
// typed ahead as much as those in the console's queue.
void SessionRunner::collectTypedKeys(Console& console)
{
    platform_->collectTypedKeys(*this, console);
    for (Key key : heldKeys_) console.typeKey(key);
    heldKeys_.clear();
}

void SessionRunner::typeKey(Console& console, Key key)
{
    if (playing_)
        heldKeys_.push_back(key);
    else
        console.typeKey(key);
}

void SessionRunner::endScript(Console& console)
{
    playing_ = false;
    sessionClock_.scriptEnded();
    for (Key key : heldKeys_) console.typeKey(key);
    heldKeys_.clear();
}

void SessionRunner::runEnding(const Console& console)
{
    if (playing_ && !endedAtRead_) player_.runEnding(console);
}

void SessionRunner::endRun(const Console& console, int exitStatus, int signal)
{
    endedAtRead_ = true;
    if (finalSnapshot_) takeShot_(console.state(), "final");
    throw RunEnded{exitStatus, signal};
}

void SessionRunner::restart(KeyScript script)
{
    // In place: the outputs keep a reference to the session's clock.
    sessionClock_ = SessionClock(pace_);
    player_ = ScriptPlayer(std::move(script), takeShot_);
    realClock_.reset();
    readsSinceLook_ = 0;
    keepsTime_ = player_.keepsTime();
    followsTime_ = false;
    playing_ = true;
    endedAtRead_ = false;
    differed_ = false;
    heldKeys_.clear();
    endedWhileStill_.reset();
    platform_->sessionRestarted(*this);
}

int SessionRunner::play(Console& console, const std::function<int(Console&)>& program)
{
    sessionClock_.follow(console.state());
    int status = exitOk;
    try {
        status = program(console);
    } catch (const RunEnded& ended) {
        // The program handles the end of the run itself; this is a safety net.
        status = ended.exitStatus;
    } catch (const Restart&) {
        throw; // the program has not finished: it begins again
    } catch (...) {
        platform_->runFinished(*this, console);
        throw;
    }
    platform_->runFinished(*this, console);
    return status;
}

} // namespace vev
