#pragma once

namespace vev {

// The whole of vev: reads the command line, builds the platform (the window,
// or the headless runner), the console and the trace, runs the program and
// returns the process's exit status: 0 after an ordinary end, 1 after a
// stopping error, 2 for a refused command line or a missing display, 3 when
// the run failed outside the program (a snapshot that could not be written).
int runVev(int argc, const char* const argv[]);

} // namespace vev
