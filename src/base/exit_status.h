#pragma once

// The exit statuses of a run, the same on the command line and on the page.

namespace vev {

inline constexpr int exitOk = 0;
inline constexpr int exitStoppingError = 1;  // the program's stopping error ended it
inline constexpr int exitBadCommandLine = 2; // refused options (or page parameters), or no display: nothing ran
inline constexpr int exitRunFailed = 3;      // the run failed outside the program (a file that could not be written)
inline constexpr int exitCheckFailed = 4;    // a replay's check did not hold: it no longer shows what was recorded

// A stop signal ends the run with 128 + its number, as a shell reports it.
constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }

} // namespace vev
