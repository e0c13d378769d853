#pragma once

// The one place where a run makes its files. Nothing may be created before the
// run is known to start: a refused run (a bad command line, no display) leaves
// no trace file, no snapshot folder and no probe behind. So the command line
// only checks what can be checked without creating anything, and OutputFiles
// is opened once the back end is up; every output of the run (the trace, the
// snapshot folder, the recording and the film) is made here and closed here,
// on every way the run ends.
//
// Nor may a run that does not begin change what was there: every output is
// opened before any is changed (a file that exists is opened as it is, a new
// one created exclusively), and only once all of them are open and the rest
// has started are the files that existed emptied. A run given up on removes the files and the folder it
// created itself, and nothing else.

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session_outputs.h"
#include "app/trace_file.h"

namespace vev {

class Console;
class SessionClock;
struct Options;

// The folder that holds `directory` ("out/" names the folder out).
std::filesystem::path outputParentFolder(const std::filesystem::path& directory);

class OutputFiles {
public:
    explicit OutputFiles(const SessionClock& clock);
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Opens the recording, the film and the announcer's file, creates the
    // snapshot folder when snapshots will be written and only the folder is
    // missing and tries it with a probe file, opens the trace; then starts
    // the recording, the film and the announcer on new files and devices,
    // and last empties the files that existed and starts those. On failure
    // writes one line naming the option to `err`, removes what it had
    // created, and returns false (exit status 2: the run has not begun).
    // So it does, after one line naming the signal, when a stop signal came
    // while an output that is a FIFO waited for its reader.
    bool open(const Options& options, std::ostream& err);
    bool stoppedBeforeRun() const { return stoppedBeforeRun_; }

    // The trace stream for the console, or nullptr without --trace.
    std::ostream* trace() { return trace_ ? &trace_->stream() : nullptr; }

    // Lets the recording and the film watch `console`.
    void observe(Console& console) { session_.observe(console); }

    // Finishes the recording and the film, flushes and closes every file.
    // Returns `status`, or 3 when a file could not be written whole after a
    // run that had gone well (after one line on `err`, unless `quiet`: a
    // closed pipe ended the run, and its own line says so).
    int close(int status, std::ostream& err, bool quiet = false);
    // What close() made of each output, in the order of OutputReport::Output.
    const std::vector<OutputReport>& reports() const { return reports_; }

    // An output opened for the run: the file descriptor, and the file this
    // run created for it (empty when the file was there before).
    struct Opened {
        int fd = -1;
        std::filesystem::path made;
        dev_t device = 0;
        ino_t inode = 0;
    };

private:
    bool giveUp();

    std::array<Opened, 4> opened_; // the trace, the recording, the film, the announcer's lines
    std::array<std::filesystem::path, 4> files_; // as the command line names them; empty for none
    std::vector<OutputReport> reports_;
    std::optional<std::filesystem::path> madeFolder_;
    std::unique_ptr<TraceFile> trace_;
    bool stoppedBeforeRun_ = false;
    SessionOutputs session_;
};

} // namespace vev
