#include "app/stop_signals.h"

#include <poll.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "writer/output_writer.h"

namespace vev {

namespace {

// A signal is one per process: this flag is the platform's, not the program's.
volatile std::sig_atomic_t caught = 0;
// The first stop signal at all, also one the window's library answers.
volatile std::sig_atomic_t stopSeen = 0;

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

// A stop wakes every output that waits for a reader (writer/output_writer.h).
void wakeOutputs(int signal)
{
    if (stopSeen == 0) stopSeen = signal;
    wakeOutputWaits();
}

extern "C" void noteStopSignal(int signal)
{
    const int savedErrno = errno;
    // The first one counts; a second Ctrl+C while the run winds down changes nothing.
    if (caught == 0 && (signal != SIGPIPE || watchedPipeClosed())) {
        caught = signal;
        wakeOutputs(signal);
    }
    errno = savedErrno;
}

// The handlers that the window's library had for SIGINT and SIGTERM, by the
// signal's place in stopSignals; set before the handler that calls them.
std::array<struct sigaction, stopSignals.size()> passedOn{};

size_t placeOf(int signal)
{
    size_t place = 0;
    while (place + 1 < stopSignals.size() && stopSignals[place] != signal) ++place;
    return place;
}

// The window's library ends the run at its next look at its events; an
// output that waits for a reader would never let it look.
extern "C" void wakeAndPassOn(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    wakeOutputs(signal);
    errno = savedErrno;
    const struct sigaction& theirs = passedOn[placeOf(signal)];
    if ((theirs.sa_flags & SA_SIGINFO) != 0)
        theirs.sa_sigaction(signal, info, context);
    else if (theirs.sa_handler != SIG_DFL && theirs.sa_handler != SIG_IGN)
        theirs.sa_handler(signal);
}

// Keeps `theirs` as the signal's answer, after the wake-up.
void passOn(int signal, const struct sigaction& theirs)
{
    passedOn[placeOf(signal)] = theirs;
    struct sigaction action = theirs;
    action.sa_sigaction = wakeAndPassOn;
    action.sa_flags |= SA_SIGINFO;
    sigaction(signal, &action, nullptr);
}

} // namespace

void catchStopSignals()
{
    prepareOutputWakeUp();
    for (int signal : stopSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        const bool info = (current.sa_flags & SA_SIGINFO) != 0;
        if (info ? current.sa_sigaction == wakeAndPassOn : current.sa_handler == noteStopSignal) continue;
        if (signal != SIGPIPE && (info || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))) {
            passOn(signal, current);
            continue;
        }
        if (current.sa_handler != SIG_DFL) continue;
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

int firstStopSignal() { return stopSeen; }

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
