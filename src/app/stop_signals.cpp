#include "app/stop_signals.h"

#include <array>

namespace vev {

namespace {

// A signal is one per process: this flag is the platform's, not the program's.
volatile std::sig_atomic_t caught = 0;

constexpr std::array<int, 4> stopSignals = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

extern "C" void noteStopSignal(int signal)
{
    // The first one counts; a second Ctrl+C while the run winds down changes nothing.
    if (caught == 0) caught = signal;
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
