#pragma once

#include <string>

namespace vev {

// The one error report the program has: the run stops with a message, the
// user presses a key, and the program ends. Raised deep inside an operation,
// it unwinds to the program's entry, which shows it (Console::showStoppingError).
struct StoppingError {
    std::string message; // "Overflow", "Subscript out of range", "Out of memory"
    // The operation in which it arose, for the note after the message: the
    // name of one of the program's operations, given by the code that raises
    // it, so that it stays the same whatever the code's own functions are called.
    std::string where;
};

} // namespace vev
