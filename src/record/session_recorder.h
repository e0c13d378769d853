#pragma once

// Records a session into a key script file that replays it exactly (the
// items of record/script_recorder.h). The file is written as the session goes
// and starts with a comment saying what recorded it.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "record/script_recorder.h"
#include "writer/output_error.h"

namespace vev {

class SessionRecorder final : public ScriptRecorder {
public:
    // Takes over `fd`, a new empty file open for writing, and writes
    // `heading` (a comment's text) at once. `fileName` names it in messages.
    SessionRecorder(int fd, std::string fileName, const std::string& heading);
    // Closes the file if finish() was not called; never throws.
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Writes what is left and closes the file; does nothing the second time.
    // Throws OutputError when the file could not be written whole (or was
    // given up at a stop: see writer/output_writer.h); the file keeps the
    // script up to its last whole line.
    void finish();
    // Empties the file for a recording that starts again (the session was
    // restarted) and hands it back, this recorder writing no more: only a
    // file that can be cut back to nothing can; otherwise nothing changes.
    std::optional<int> emptiedForRestart();
    // A write failed, or the file was given up: it is not whole.
    bool failed() const { return failed_; }

private:
    void add(const std::string& items) override;
    void itemsDone() override { flush(); }
    void flush();

    int fd_;
    std::string fileName_;
    std::string buffer_;          // written at the next flush
    std::vector<size_t> lineEnds_; // in buffer_: the ends of the items that end a line
    off_t written_ = 0;           // bytes in the file
    off_t wholeLines_ = 0;        // bytes up to the end of the last newline in the file
    bool failed_ = false;
    bool givenUp_ = false; // a stop came while the file took nothing
    bool closed_ = false;
};

} // namespace vev
