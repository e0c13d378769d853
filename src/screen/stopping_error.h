#pragma once

#include <source_location>
#include <string>

namespace vev {

// The one error report the program has: the run stops with a message, the
// user presses a key, and the program ends. Raised deep inside an operation,
// it unwinds to the program's entry, which shows it (Console::showStoppingError).
struct StoppingError {
    std::string message; // "Overflow", "Subscript out of range", "Out of memory"
    std::string where;   // the operation in which it arose, for the note after the message
};

// The unqualified name of the function that `location` lies in, for the note
// of a stopping error ("Overflow in projectY").
std::string operationName(const std::source_location& location);

} // namespace vev
