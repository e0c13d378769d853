#pragma once

// A test console for the polling loops (display, renderer, editor strip),
// whose console operations are traced for checks of the exact drawing calls.
// Its key script places a key at an exact step ({wait N} for the polls that
// find none); a loop that polls past its script ends the run with status 1,
// which the test reports as a failure to leave.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_console.h"

namespace vev::test {

struct PacedConsole {
    PacedConsole()
    {
        host.endStatus = 1;
        console.setTrace(&trace);
    }

    // The trace lines that start with `prefix` ("drawLine", "pollKey", ...).
    std::vector<std::string> traced(std::string_view prefix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(prefix)) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> traceLines() const { return traced(""); }
    void clearTrace() { trace.str(""); }

    ScriptedHost host;
    Console console{host};
    std::ostringstream trace;
};

} // namespace vev::test
