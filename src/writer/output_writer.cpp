#include "writer/output_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>

namespace vev {

namespace {

using Clock = std::chrono::steady_clock;

// One per process, as the signals that set it off. The handler reads the
// pipe's write end, so it is lock-free.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
volatile std::sig_atomic_t woken = 0;

// When the outputs' grace after the stop ends: set by the first wait that
// saw the stop, and shared by all the waits after it.
std::optional<Clock::time_point> graceEnds;

// What is left of the grace, in whole milliseconds rounded up.
int graceLeft()
{
    const Clock::time_point now = Clock::now();
    if (!graceEnds) graceEnds = now + outputGraceAfterStop;
    if (now >= *graceEnds) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*graceEnds - now).count());
}

enum class Waited { writable, givenUp, failed };

// Waits for `fd` to take bytes (or to fail, which the write then tells),
// or for the stop and the end of its grace.
Waited waitToWrite(int fd)
{
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, POLLOUT, 0}, {wakeRead.load(), POLLIN, 0}}};
        nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        int timeout = -1;
        if (woken != 0) {
            // The wake-up stays set: from now on only the grace counts.
            count = 1;
            timeout = graceLeft();
            if (timeout == 0) return Waited::givenUp;
        }
        const int ready = ::poll(fds.data(), count, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Waited::failed;
        }
        if (fds[0].revents != 0) return Waited::writable;
        if (ready == 0 && woken != 0) return Waited::givenUp;
    }
}

} // namespace

void prepareOutputWakeUp()
{
    if (wakeRead.load() >= 0) return;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return; // the outputs then wait for their readers only
    wakeWrite.store(ends[1]);
    wakeRead.store(ends[0]);
}

void wakeOutputWaits()
{
    const int savedErrno = errno;
    woken = 1;
    const int fd = wakeWrite.load();
    // One byte that nobody reads wakes every poll from now on; a full pipe
    // (a stop after many) is as good.
    if (fd >= 0 && ::write(fd, "!", 1) < 0) {
    }
    errno = savedErrno;
}

OutputWrite writeOutput(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    OutputWrite result;
    while (result.written < size) {
        const ssize_t done = ::write(fd, bytes + result.written, size - result.written);
        if (done > 0) {
            result.written += static_cast<size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Waited waited = waitToWrite(fd);
            if (waited == Waited::writable) continue;
            result.end = waited == Waited::givenUp ? OutputWrite::End::givenUp : OutputWrite::End::failed;
            result.error = waited == Waited::givenUp ? 0 : errno;
            return result;
        }
        result.end = OutputWrite::End::failed;
        result.error = done < 0 ? errno : EIO;
        return result;
    }
    return result;
}

bool outputStopComes(std::chrono::milliseconds timeout)
{
    if (woken != 0) return true;
    pollfd wake{wakeRead.load(), POLLIN, 0};
    const int count = wake.fd >= 0 ? 1 : 0;
    // An interrupted poll (the stop's signal, or another) returns early: the caller waits again.
    ::poll(count > 0 ? &wake : nullptr, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
    return woken != 0;
}

const char* givenUpText() { return "given up as the run was stopped: it took nothing more"; }

} // namespace vev
