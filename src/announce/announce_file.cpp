#include "announce/announce_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "writer/output_writer.h"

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

// A file given up at a stop (a pipe whose reader stopped reading) only
// writes no more: the run ends at its next keyboard read all the same, and
// finish() tells.
void AnnounceFile::write(std::string_view line)
{
    if (failed_ || fd_ < 0) return;
    std::string text(line);
    text += '\n';
    const OutputWrite write = writeOutput(fd_, text.data(), text.size());
    if (write.end == OutputWrite::End::givenUp) {
        failed_ = true;
        givenUp_ = true;
        return;
    }
    if (write.end == OutputWrite::End::failed) fail(std::string("cannot write the file: ") + std::strerror(write.error));
    wholeLines_ += static_cast<off_t>(text.size());
    ++lines_;
}

void AnnounceFile::finish()
{
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    const bool closed = ::close(fd) == 0;
    if (givenUp_) throw AnnounceWriteError(fileName_ + ": " + givenUpText());
    // A line that could not be written has been told already, by its throw:
    // one failure, one line.
    if (!closed && !failed_) {
        failed_ = true;
        throw AnnounceWriteError(fileName_ + ": cannot write the file: " + std::strerror(errno));
    }
}

} // namespace vev
