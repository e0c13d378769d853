#pragma once

// SIGTERM, SIGINT, SIGHUP and SIGPIPE (a CI job's timeout, kill, Ctrl+C, a
// closed terminal, `vev --trace /dev/stdout | head`) end a run as its own end
// does: the handler only notes the signal (and wakes an output that waits
// for a reader, which gives up soon after: writer/output_writer.h),
// and the back end, which sees every keyboard read of the program, ends the
// run there through the ordinary way out (RunEnded with 128 + the signal's
// number), so that the trace is written whole and the snapshot "final" taken
// in the one place that does so for every end.
//
// SIGPIPE says only that some write met a pipe or a socket with no reader,
// not which: the run's own outputs, or the X server's connection that has
// just died, or the speech service's. It ends the run only when one of the
// outputs is such a closed pipe; any other write that raised it fails with
// EPIPE and is answered where it was made (the window's lost display is
// status 3, lost speech goes on silent).

#include <csignal>
#include <span>
#include <string>

namespace vev {

// Catches those of the four signals whose handler is still the default: a
// signal the parent ignores stays ignored (nohup), and one the window's library
// already answers (closing on SIGINT and SIGTERM) stays its, though it first
// wakes the outputs that wait for a reader, as every stop signal does
// (writer/output_writer.h).
void catchStopSignals();

// The file descriptors of the run's outputs, whose closed pipe is the SIGPIPE
// that ends the run (at most 4; negative ones are left out). Empty: none, as
// before the outputs are open and once they are closed.
void watchForClosedPipes(std::span<const int> fds);

// The flag the handler sets: 0, or the number of the first signal caught.
const volatile std::sig_atomic_t* stopSignalFlag();

// The first stop signal that came, also one the window's library answers; 0
// for none.
int firstStopSignal();

// The signal's name, "SIGTERM" for 15.
std::string signalName(int signal);

} // namespace vev
