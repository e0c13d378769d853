#pragma once

// How the run's outputs write their bytes (the trace, the recording, the
// film, the announcer's lines), so that a stop signal always ends the run.
// A regular file takes its bytes at once, or fails (a full disk). A pipe, a
// FIFO, a socket or a terminal may take none for ever: a reader that stopped
// reading, a terminal stopped by Ctrl+S. A blocking write there cannot be
// interrupted (the stop signals' handler restarts what it cuts short, and
// the library's file buffers retry it themselves), so such an output is
// written without blocking (O_NONBLOCK, set where it is opened) and waited
// for with poll(), together with a wake-up that the signal's handler sets
// off. After a stop the outputs have a short while in all to take what is
// left (a reader that reads takes it); one that still takes nothing then is
// given up, and the run ends all the same.

#include <chrono>
#include <cstddef>

namespace vev {

// Makes the wake-up, once: before the handlers that set it off are caught.
void prepareOutputWakeUp();

// From a signal's handler (async-signal-safe): the run is to stop. Every
// wait of an output ends, now and from now on.
void wakeOutputWaits();

// How long after a stop the outputs still wait for a reader that reads.
inline constexpr std::chrono::milliseconds outputGraceAfterStop{250};

struct OutputWrite {
    enum class End {
        whole,   // every byte went in
        failed,  // a write failed: `error` says why (errno)
        givenUp, // the run is to stop, and the output took no more
    };
    End end = End::whole;
    size_t written = 0; // the bytes that went in, also when not all did
    int error = 0;
};

// Writes `size` bytes into `fd`, waiting for one opened without blocking to
// take them (see above).
OutputWrite writeOutput(int fd, const void* data, size_t size);

// Waits `timeout`, less when a stop comes: whether one has come.
bool outputStopComes(std::chrono::milliseconds timeout);

// The end of a message about an output given up, after its name and ": ".
const char* givenUpText();

} // namespace vev
