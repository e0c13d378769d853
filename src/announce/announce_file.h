#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace vev {

// The announcer's lines could not be written (the disk is full).
struct AnnounceWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file of --announce: one line of UTF-8 text for each line heard, written
// as it comes, so that another program can follow the run as it goes and the
// file holds every whole line heard however the run ends.
class AnnounceFile {
public:
    // Takes over `fd`, a new empty file open for writing; `fileName` names it
    // in messages.
    AnnounceFile(int fd, std::string fileName);
    ~AnnounceFile();
    AnnounceFile(const AnnounceFile&) = delete;
    AnnounceFile& operator=(const AnnounceFile&) = delete;

    // Writes `line` and its newline. Throws AnnounceWriteError when the file
    // cannot take it; after that the file writes nothing more.
    void write(std::string_view line);
    // Closes the file; does nothing the second time. Throws AnnounceWriteError
    // when the file could not be closed, or was given up at a stop (see
    // writer/output_writer.h); a line that could not be written has thrown
    // already.
    void finish();

    // The lines written whole; whether a write failed or was given up.
    int64_t lines() const { return lines_; }
    bool failed() const { return failed_; }

private:
    [[noreturn]] void fail(const std::string& why);

    int fd_;
    std::string fileName_;
    off_t wholeLines_ = 0; // bytes up to the end of the last line written whole
    bool failed_ = false;
    bool givenUp_ = false; // a stop came while the file took nothing
    int64_t lines_ = 0;
};

} // namespace vev
