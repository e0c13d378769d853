#include "app/stop_signals.h"

#include <poll.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace vev {

namespace {

// A signal is one per process: this flag is the platform's, not the program's.
volatile std::sig_atomic_t caught = 0;

constexpr std::array<int, 4> stopSignals = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// Read by the handler, so lock-free: the outputs' descriptors, -1 for none.
static_assert(std::atomic<int>::is_always_lock_free);
std::array<std::atomic<int>, 4> watchedPipes = {-1, -1, -1, -1};

// Whether one of the outputs is a pipe (or a socket) whose reader has gone:
// its write end polls as an error (a socket as hung up). Called from the
// handler: poll is safe there.
bool watchedPipeClosed()
{
    std::array<pollfd, watchedPipes.size()> fds{};
    nfds_t count = 0;
    for (const std::atomic<int>& watched : watchedPipes) {
        const int fd = watched.load();
        if (fd >= 0) fds[count++] = pollfd{fd, POLLOUT, 0};
    }
    if (count == 0 || ::poll(fds.data(), count, 0) <= 0) return false;
    for (nfds_t i = 0; i < count; ++i)
        if ((fds[i].revents & (POLLERR | POLLHUP)) != 0) return true;
    return false;
}

extern "C" void noteStopSignal(int signal)
{
    const int savedErrno = errno;
    // The first one counts; a second Ctrl+C while the run winds down changes nothing.
    if (caught == 0 && (signal != SIGPIPE || watchedPipeClosed())) caught = signal;
    errno = savedErrno;
}

} // namespace

void catchStopSignals()
{
    for (int signal : stopSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = noteStopSignal;
        sigemptyset(&action.sa_mask);
        // A write of the trace or a snapshot goes on undisturbed; a write to
        // a closed pipe fails (EPIPE) instead of ending the process.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

void watchForClosedPipes(std::span<const int> fds)
{
    size_t next = 0;
    for (const int fd : fds)
        if (fd >= 0 && next < watchedPipes.size()) watchedPipes[next++].store(fd);
    while (next < watchedPipes.size()) watchedPipes[next++].store(-1);
}

const volatile std::sig_atomic_t* stopSignalFlag() { return &caught; }

std::string signalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
    default: return "signal " + std::to_string(signal);
    }
}

} // namespace vev
