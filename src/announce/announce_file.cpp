#include "announce/announce_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vev {

AnnounceFile::AnnounceFile(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}

AnnounceFile::~AnnounceFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void AnnounceFile::fail(const std::string& why)
{
    failed_ = true;
    // The part of a line that went in is no line: the file ends on the last
    // whole one.
    if (::ftruncate(fd_, wholeLines_) != 0) {
        // nothing more to do: the run ends with the complaint below all the same
    }
    throw AnnounceWriteError(fileName_ + ": " + why);
}

void AnnounceFile::write(std::string_view line)
{
    if (failed_ || fd_ < 0) return;
    std::string text(line);
    text += '\n';
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t wrote = ::write(fd_, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) fail(std::string("cannot write the file: ") + std::strerror(errno));
        written += static_cast<size_t>(wrote);
    }
    wholeLines_ += static_cast<off_t>(text.size());
}

void AnnounceFile::finish()
{
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    // A line that could not be written has been told already, by its throw:
    // one failure, one line.
    if (::close(fd) != 0 && !failed_) {
        failed_ = true;
        throw AnnounceWriteError(fileName_ + ": cannot write the file: " + std::strerror(errno));
    }
}

} // namespace vev
