#pragma once

// SIGTERM, SIGINT, SIGHUP and SIGPIPE (a CI job's timeout, kill, Ctrl+C, a
// closed terminal, `vev --trace /dev/stdout | head`) end a run as its own end
// does: the handler only notes the signal,
// and the back end, which sees every keyboard read of the program, ends the
// run there through the ordinary way out (RunEnded with 128 + the signal's
// number), so that the trace is written whole and the snapshot "final" taken
// in the one place that does so for every end.

#include <csignal>
#include <string>

namespace vev {

// Catches those of the four signals whose handler is still the default: a
// signal the parent ignores stays ignored (nohup), and one the window's library
// already answers (closing on SIGINT and SIGTERM) stays its.
void catchStopSignals();

// The flag the handler sets: 0, or the number of the first signal caught.
const volatile std::sig_atomic_t* stopSignalFlag();

// The signal's name, "SIGTERM" for 15.
std::string signalName(int signal);

} // namespace vev
