/*
 * Decides from a clock in seconds when a picture is presented, events are pumped and polls go
 * ahead. LookTracker boils the console down to a Look, which PresentPolicy compares with the one
 * last shown. The stored times move only when the caller reports back through pumped, looked,
 * presented or released.
 */
#include "platform/common/present_policy.h"

#include <cmath>

namespace vev {

namespace {

bool anyCellBlinks(const Console& console)
{
    for (int row = 1; row <= gridRows; ++row)
        for (int column = 1; column <= console.state().columns; ++column)
            if (console.state().cell(row, column).blinks()) return true;
    return false;
}

} // namespace

Look LookTracker::lookOf(const Console& console, double seconds)
{
    Look look;
    look.pictureVersion = console.pictureVersion();
    const bool phase = blinkPhaseOn(seconds);
    if (console.state().mode == Mode::TextMode) {
        // Starts at all ones, so that picture version 0 is scanned too.
        if (checkedVersion_ != look.pictureVersion) {
            blinkingCells_ = anyCellBlinks(console);
            checkedVersion_ = look.pictureVersion;
        }
        if (blinkingCells_) look.blinkOn = phase;
    }
    look.cursorOn = console.state().editingLine && phase;
    return look;
}

bool LookTracker::blinks(const Console& console, double seconds)
{
    return lookOf(console, seconds) != lookOf(console, seconds + blinkHalfPeriod);
}

bool blinkPhaseOn(double seconds)
{
    // At 0.3 s, 0.3 / 0.2286 floors to 1, which is odd: hidden.
    return static_cast<int64_t>(std::floor(seconds / blinkHalfPeriod)) % 2 == 0;
}

double nextBlinkToggle(double seconds)
{
    return (std::floor(seconds / blinkHalfPeriod) + 1) * blinkHalfPeriod;
}

bool PresentPolicy::pumpDue(double now)
{
    // The increment comes first, so that a read is counted even when the time alone decides.
    return ++pollsSincePump_ >= pumpEveryPolls || now - lastPump_ >= pumpInterval;
}

void PresentPolicy::pumped(double now)
{
    lastPump_ = now;
    pollsSincePump_ = 0;
}

bool PresentPolicy::frameDue(double now, bool aboutToSleep) const
{
    return aboutToSleep || now - lastLook_ >= frameInterval;
}

bool PresentPolicy::needsPresent(const Look& look) const
{
    return !valid_ || look != shown_;
}

void PresentPolicy::presented(const Look& look, double now)
{
    shown_ = look;
    valid_ = true;
    lastLook_ = now;
}

double PollPacer::releaseTime(double now) const
{
    // Further behind than one interval: the schedule is stale.
    return next_ < now - interval_ ? now : next_;
}

void PollPacer::released(double now)
{
    // Stepping from the scheduled time, not `now`, lets a poll slightly late keep the average
    // rate.
    const double start = next_ < now - interval_ ? now : next_;
    next_ = start + interval_;
}

} // namespace vev
