#pragma once

// The one place where a run makes its files. Nothing may be created before the
// run is known to start: a refused run (a bad command line, no display) leaves
// no trace file, no snapshot folder and no probe behind. So the command line
// only checks what can be checked without creating anything, and OutputFiles
// is opened once the platform is up; every output of the run (the trace, the
// snapshot folder, the recording and the film) is made here and closed here,
// on every way the run ends.
//
// Nor may a run that does not begin change what was there: every output is
// opened before any is changed (a file that exists is opened as it is, a new
// one created exclusively), and only once all of them are open and the rest
// has started are the files that existed emptied. A run given up on removes the files and the folder it
// created itself, and nothing else.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session_outputs.h"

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
    // the outputs on new files and devices, and last empties the files that
    // existed and starts those. On failure
    // writes one line naming the option to `err`, removes what it had
    // created, and returns false (exit status 2: the run has not begun).
    // So it does, after one line naming the signal, when a stop signal came
    // while an output that is a FIFO waited for its reader.
    bool open(const Options& options, std::ostream& err);
    bool stoppedBeforeRun() const { return stoppedBeforeRun_; }

    // Lets every output watch `console`: the trace is written by it.
    void observe(Console& console) { session_.observe(console); }
    // The session starts again (a restart in the window): see
    // RunOutput::startAgain; then observe() the new console.
    void startAgain() { session_.startAgain(); }

    // Finishes every output, flushes and closes every file. Returns
    // `status`, or 3 when a file could not be written whole after a run that
    // had gone well (after one line on `err`; `quiet`: a closed pipe ended
    // the run, and its own line says so, see RunOutput::silentAfterClosedPipe).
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
    bool openOne(const RunOutput& output, Opened& opened, std::ostream& err);
    bool start(const std::vector<std::unique_ptr<RunOutput>>& outputs, std::ostream& err);

    std::vector<Opened> opened_; // as SessionOutputs::choose lists the outputs
    std::vector<OutputReport> reports_;
    std::optional<std::filesystem::path> madeFolder_;
    bool stoppedBeforeRun_ = false;
    SessionOutputs session_;
};

} // namespace vev
