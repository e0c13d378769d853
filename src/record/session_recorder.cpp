#include "record/session_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "script/key_script.h"
#include "writer/output_writer.h"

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
// line, so that what is left is still a script that replays. An output
// given up at a stop (a pipe whose reader stopped reading) only writes no
// more: the run ends at its next keyboard read all the same, and finish()
// tells.
void SessionRecorder::flush()
{
    if (failed_ || closed_ || buffer_.empty()) return;
    const OutputWrite write = writeOutput(fd_, buffer_.data(), buffer_.size());
    for (const size_t lineEnd : lineEnds_)
        if (lineEnd <= write.written) wholeLines_ = written_ + static_cast<off_t>(lineEnd);
    written_ += static_cast<off_t>(write.written);
    if (write.end == OutputWrite::End::givenUp) {
        failed_ = true;
        givenUp_ = true;
        return;
    }
    if (write.end == OutputWrite::End::failed) {
        failed_ = true;
        if (ftruncate(fd_, wholeLines_) != 0) {
            // Nothing more can be done for the file.
        }
        throw OutputError(fileName_, std::string("cannot write the file (") + std::strerror(write.error) +
                                         "); it keeps the session up to its last whole line");
    }
    buffer_.clear();
    lineEnds_.clear();
}

std::optional<int> SessionRecorder::emptiedForRestart()
{
    if (closed_ || failed_) return std::nullopt;
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) return std::nullopt;
    buffer_.clear();
    lineEnds_.clear();
    closed_ = true;
    return fd_;
}

void SessionRecorder::finish()
{
    if (closed_) return;
    if (!failed_) {
        addWaits();
        flush();
    }
    closed_ = true;
    const bool closed = ::close(fd_) == 0;
    if (givenUp_) throw OutputError(fileName_, givenUpText());
    if (!closed && !failed_)
        throw OutputError(fileName_, "cannot write the file (" + std::string(std::strerror(errno)) + ")");
}

} // namespace vev
