#pragma once

// Runs the built vev binary as a user would, in a folder of its own, with no
// shell in between and no display, and gives up on a run that hangs. The
// end-to-end tests all start vev through this.

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vev::test {

struct VevProcess {
    std::filesystem::path binary;
    std::filesystem::path folder;    // the run's current folder; its output files go there
    std::vector<std::string> arguments;
    rlim_t fileSizeLimit = 0;        // bytes a file may grow to, standing in for a full disk; 0: no limit
    // Called once vev has started, with its process id, before the run is
    // waited for (to signal it at a chosen moment).
    std::function<void(pid_t)> whileRunning;
};

// What a few runs need besides.
struct VevConditions {
    rlim_t memoryLimit = 0; // bytes of address space; 0: no limit
    // When given: standard output is a pipe, closed once this many bytes of
    // it were read (what `vev ... | head -c N` does); VevExit::out holds them.
    std::optional<size_t> stdoutClosedAfter;
    // Standard error is a terminal (a pseudo-terminal passing bytes as they
    // are), as when vev runs in a shell; VevExit::err holds what it showed.
    bool stderrTerminal = false;
};

struct VevExit {
    int status = -1;        // the exit status, or -1 if vev did not exit by itself
    std::string out;        // standard output
    std::string err;        // standard error
    long maxResidentKb = 0;
    double seconds = 0;     // wall clock
    double cpuSeconds = 0;  // vev's own CPU time, which other work on the machine disturbs far less
};

// Standard input is /dev/null; SIGTERM, SIGINT, SIGHUP and SIGPIPE have their
// default handling whatever the test inherited; a run is killed after 120 s.
VevExit runVevProcess(const VevProcess& run, const VevConditions& conditions = {});

} // namespace vev::test
