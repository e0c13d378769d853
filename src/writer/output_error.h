#pragma once

#include <stdexcept>
#include <string>

namespace vev {

// An output of the run (the trace, the recording, the film, the announcer's
// lines) could not be written whole: a full disk, a stop while a pipe took
// nothing. `output` names it as the command line does ("--record FILE"), and
// what() is the message, that name first. What the output keeps is its own
// to say (its last whole line, its last whole frame).
struct OutputError : std::runtime_error {
    OutputError(const std::string& name, const std::string& complaint)
        : std::runtime_error(name + ": " + complaint), output(name)
    {
    }
    std::string output;
};

} // namespace vev
