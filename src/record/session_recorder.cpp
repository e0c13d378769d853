#include "record/session_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "script/key_script.h"

namespace vev {

SessionRecorder::SessionRecorder(int fd, std::string fileName, const std::string& heading)
    : fd_(fd), fileName_(std::move(fileName))
{
    add(commentItem(heading));
    try {
        flush();
    } catch (...) {
        ::close(fd_);
        closed_ = true;
        throw;
    }
}

SessionRecorder::~SessionRecorder()
{
    try {
        finish();
    } catch (...) {
        // The file holds what could be written; a destructor cannot say more.
    }
}

// Writes the buffer out. A failed write cuts the file back to its last whole
// line, so that what is left is still a script that replays.
void SessionRecorder::flush()
{
    if (failed_ || closed_ || buffer_.empty()) return;
    const char* bytes = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t done = ::write(fd_, bytes, left);
        if (done < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            failed_ = true;
            if (ftruncate(fd_, wholeLines_) != 0) {
                // Nothing more can be done for the file.
            }
            throw RecordWriteError(fileName_ + ": cannot write the file (" + std::strerror(error) +
                                   "); it keeps the session up to its last whole line");
        }
        const auto* end = bytes + done;
        for (const char* p = bytes; p < end; ++p)
            if (*p == '\n') wholeLines_ = written_ + (p - buffer_.data()) + 1;
        bytes = end;
        left -= static_cast<size_t>(done);
    }
    written_ += static_cast<off_t>(buffer_.size());
    buffer_.clear();
}

void SessionRecorder::finish()
{
    if (closed_) return;
    if (!failed_) {
        addWaits();
        flush();
    }
    closed_ = true;
    if (::close(fd_) != 0 && !failed_)
        throw RecordWriteError(fileName_ + ": cannot write the file (" + std::string(std::strerror(errno)) + ")");
}

} // namespace vev
