/*
 * Runs a session without a window by translating its options for the shared session runner and
 * supplying the platform that answers for clock and keyboard.
 */
#include "backend/headless/headless_backend.h"

#include <memory>
#include <utility>

#include "backend/common/system_clock.h"
#include "output/snapshot.h"
#include "screen/console.h"

namespace vev {

namespace {

SessionOptions sessionOptions(HeadlessOptions options)
{
    SessionOptions session;
    session.script = std::move(options.script);
    session.takeShot = snapshotFiles(std::move(options.snapshotDirectory));
    session.finalSnapshot = options.finalSnapshot;
    session.clock = options.clock;
    // The flag's address goes on, not its present value, so the flag must outlive the run.
    session.stopSignal = options.stopSignal;
    return session;
}

} // namespace

double HeadlessPlatform::realTimeOfDay() { return systemTimeOfDay(); }

// A key still queued is the program's to take before the run can end.
bool HeadlessPlatform::keyboardRead(SessionRunner&, Console& console, bool) { return console.state().keyQueue.size() > 0; }

// Ownership of the platform passes to the base class, which does all the work; nothing is kept
// here.
HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : SessionRunner(sessionOptions(std::move(options)), std::make_unique<HeadlessPlatform>())
{
}

} // namespace vev
