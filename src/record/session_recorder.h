#pragma once

// Records a session as a key script that replays it exactly: each key the
// program takes, as the script syntax writes it (Enter as a newline, so each
// typed answer stands on its own line), {wait N} for each run of N polls that
// found no key, {clock HH:MM:SS.CC} wherever the time of day the program read
// changed, and {shot NAME} for the window's screenshots. The file is written
// as the session goes and starts with a comment saying what recorded it.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <sys/types.h>

#include "screen/session_observer.h"

namespace vev {

// The recording could not be written (the disk is full). The file keeps the
// script up to its last whole line.
struct RecordWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SessionRecorder final : public SessionObserver {
public:
    // Takes over `fd`, a new empty file open for writing, and writes
    // `heading` (a comment's text) at once. `fileName` names it in messages.
    SessionRecorder(int fd, std::string fileName, const std::string& heading);
    // Closes the file if finish() was not called; never throws.
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void keyTaken(const Key& key) override;
    void emptyPoll() override { ++emptyPolls_; }
    void clockRead(int64_t hundredths) override;
    void runEnding(const Console& console) override;

    // A screenshot was saved within the current keyboard read: its {shot}
    // goes before that read's key.
    void screenshotSaved(const std::string& name) override;

    // Writes what is left and closes the file; does nothing the second time.
    // Throws RecordWriteError when the file could not be written whole.
    void finish();

private:
    void writeWaits();
    void append(const std::string& text);
    void flush();

    int fd_;
    std::string fileName_;
    std::string buffer_;          // written at the next flush
    off_t written_ = 0;           // bytes in the file
    off_t wholeLines_ = 0;        // bytes up to the end of the last newline in the file
    int64_t emptyPolls_ = 0;      // polls that found no key since the last item
    std::optional<int64_t> clock_; // the clock value written last
    bool failed_ = false;
    bool closed_ = false;
};

// The comment a recording starts with: what made it and when (UTC).
std::string recordingHeading(const std::string& backendName);

} // namespace vev
