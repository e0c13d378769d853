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
    put(commentItem(heading));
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

// A line ends after an item, never inside one: the newline of the comment
// "{#" and a newline is followed by its "}".
void SessionRecorder::add(const std::string& items)
{
    buffer_ += items;
    if (items.find('\n') != std::string::npos) lineEnds_.push_back(buffer_.size());
}

// Writes the buffer out. A failed write cuts the file back to its last whole
// line, so that what is left is still a script that replays.
void SessionRecorder::flush()
{
    if (failed_ || closed_ || buffer_.empty()) return;
    size_t done = 0;
    auto lineEnd = lineEnds_.begin();
    while (done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            failed_ = true;
            if (ftruncate(fd_, wholeLines_) != 0) {
                // Nothing more can be done for the file.
            }
            throw RecordWriteError(fileName_ + ": cannot write the file (" + std::strerror(error) +
                                   "); it keeps the session up to its last whole line");
        }
        done += static_cast<size_t>(wrote);
        for (; lineEnd != lineEnds_.end() && *lineEnd <= done; ++lineEnd)
            wholeLines_ = written_ + static_cast<off_t>(*lineEnd);
    }
    written_ += static_cast<off_t>(buffer_.size());
    buffer_.clear();
    lineEnds_.clear();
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
