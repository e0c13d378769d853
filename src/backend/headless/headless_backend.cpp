#include "backend/headless/headless_backend.h"

#include <utility>

#include "script/clock.h"
#include "output/snapshot.h"

namespace vev {

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : player_(std::move(options.script), snapshotFiles(options.snapshotDirectory)),
      snapshotDirectory_(std::move(options.snapshotDirectory)),
      finalSnapshot_(options.finalSnapshot),
      stopSignal_(options.stopSignal),
      clock_(options.clock)
{
}

void HeadlessBackend::keyboardRead(Console& console, bool)
{
    if (stopSignal_ != nullptr && *stopSignal_ != 0) {
        const int signal = *stopSignal_;
        endRun(console, 128 + signal, signal);
    }
    if (player_.keyboardRead(console) != ScriptPlayer::Read::UsedUp) return;
    // A key still queued is the program's to take before the run can end.
    if (console.queuedKeys() > 0) return;
    endRun(console, 0, 0);
}

void HeadlessBackend::endRun(const Console& console, int exitStatus, int signal)
{
    if (finalSnapshot_) writeSnapshot(console, snapshotDirectory_, "final");
    throw RunEnded{exitStatus, signal};
}

// A recorded session replays with the clock it was recorded with.
double HeadlessBackend::timeOfDay()
{
    if (const auto scripted = player_.clock()) return *scripted;
    return clock_ ? *clock_ : systemTimeOfDay();
}

} // namespace vev
