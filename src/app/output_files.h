#pragma once

// The one place where a run makes its files. Nothing may be created before the
// run is known to start: a refused run (a bad command line, no display) leaves
// no trace file, no snapshot folder and no probe behind. So the command line
// only checks what can be checked without creating anything, and OutputFiles
// is opened once the back end is up; every output of the run (the trace, the
// snapshot folder, the recording and the film) is made here and closed here,
// on every way the run ends.

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "app/session_outputs.h"

namespace vev {

class Console;
struct Options;

// The folder that holds `directory` ("out/" names the folder out).
std::filesystem::path outputParentFolder(const std::filesystem::path& directory);

class OutputFiles {
public:
    // Creates the snapshot folder when snapshots will be written and only the
    // folder is missing, tries it with a probe file, creates the trace file,
    // then the recording and the film. On failure writes one line naming the
    // option to `err`, removes what it had made, and returns false (exit
    // status 2: the run has not begun).
    bool open(const Options& options, std::ostream& err);

    // The trace stream for the console, or nullptr without --trace.
    std::ostream* trace() { return trace_.is_open() ? &trace_ : nullptr; }

    // Lets the recording and the film watch `console`.
    void observe(Console& console) { session_.observe(console); }

    // Finishes the recording and the film, flushes and closes every file.
    // Returns `status`, or 3 when a file could not be written whole after a
    // run that had gone well (after one line on `err`).
    int close(int status, std::ostream& err);

private:
    std::ofstream trace_;
    std::optional<std::filesystem::path> traceFile_;
    SessionOutputs session_;
};

} // namespace vev
