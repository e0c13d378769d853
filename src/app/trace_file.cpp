#include "app/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "writer/output_writer.h"

namespace vev {

namespace {

constexpr size_t bufferBytes = 65536;

// The newlines in `size` bytes, in blocks whose count a byte holds: the
// compiler compares 16 bytes at a time there, where std::count takes one (a
// traced display loop writes a hundred megabytes a second). Kept out of
// line: inlined into the buffer's writes, it was compiled a byte at a time.
[[gnu::noinline]] int64_t newlines(const char* text, size_t size)
{
    constexpr size_t block = 240; // a multiple of 16, below 256
    int64_t total = 0;
    for (; size >= block; text += block, size -= block) {
        uint8_t count = 0;
        for (size_t i = 0; i < block; ++i) count = static_cast<uint8_t>(count + (text[i] == '\n'));
        total += count;
    }
    for (size_t i = 0; i < size; ++i) total += text[i] == '\n';
    return total;
}

} // namespace

// A std::filebuf only in name: the console gathers its trace lines into
// large batches for a file's buffer, which it knows by that type, and hands
// any other buffer one line at a time. None of the file buffer's own
// machinery is used; the writes are this class's, so that it knows where
// the last whole line ends.
class TraceFile::Buffer final : public std::filebuf {
public:
    Buffer(int fd, std::string name) : fd_(fd), name_(std::move(name)), bytes_(bufferBytes)
    {
        struct stat status {};
        regularFile_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }
    ~Buffer() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    std::optional<std::string> finish()
    {
        if (fd_ < 0) return std::nullopt;
        writeBuffered();
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && !complaint_) complaint_ = cannotWrite(errno);
        return std::exchange(complaint_, std::nullopt);
    }

    int64_t lines() const { return lines_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!writeBuffered()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        const auto size = static_cast<size_t>(count);
        if (size <= static_cast<size_t>(epptr() - pptr())) {
            std::memcpy(pptr(), text, size);
            pbump(static_cast<int>(size));
            return count;
        }
        if (!writeBuffered()) return 0;
        if (size >= bytes_.size()) return write(text, size) ? count : 0;
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(size));
        return count;
    }

    int sync() override { return writeBuffered() ? 0 : -1; }

private:
    bool writeBuffered()
    {
        const size_t size = static_cast<size_t>(pptr() - pbase());
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return size == 0 || write(bytes_.data(), size);
    }

    // Writes `size` bytes into the file; after a failure nothing more. A
    // pipe given up at a stop keeps what its reader has read.
    bool write(const char* text, size_t size)
    {
        if (failed_ || fd_ < 0) return false;
        const OutputWrite write = writeOutput(fd_, text, size);
        written(text, write.written);
        if (write.end == OutputWrite::End::whole) return true;
        if (write.end == OutputWrite::End::givenUp) {
            failed_ = true;
            complaint_ = name_ + ": " + givenUpText();
        } else {
            fail(write.error);
        }
        return false;
    }

    void written(const char* text, size_t size)
    {
        lines_ += newlines(text, size);
        const void* newline = ::memrchr(text, '\n', size);
        offset_ += static_cast<off_t>(size);
        if (newline != nullptr)
            wholeLines_ = offset_ - static_cast<off_t>(size) + (static_cast<const char*>(newline) - text) + 1;
    }

    // The part of a line that went in is no operation: the file ends on the
    // last whole one. A pipe keeps what its reader has read.
    void fail(int error)
    {
        failed_ = true;
        complaint_ = cannotWrite(error) + "; it ends with its last whole line";
        if (regularFile_ && ::ftruncate(fd_, wholeLines_) != 0) {
            // Nothing more can be done for the file; the complaint says it was not written whole.
        }
    }

    std::string cannotWrite(int error) const
    {
        return name_ + ": cannot write the file (" + std::strerror(error) + ")";
    }

    int fd_;
    std::string name_;
    std::vector<char> bytes_;
    bool regularFile_ = false;
    bool failed_ = false;
    std::optional<std::string> complaint_;
    off_t offset_ = 0;     // bytes in the file
    off_t wholeLines_ = 0; // bytes up to the end of the last newline in the file
    int64_t lines_ = 0;
};

TraceFile::TraceFile(int fd, std::string name)
    : buffer_(std::make_unique<Buffer>(fd, std::move(name))), stream_(buffer_.get())
{
}

TraceFile::~TraceFile() = default;

std::optional<std::string> TraceFile::finish()
{
    stream_.flush();
    return buffer_->finish();
}

int64_t TraceFile::lines() const { return buffer_->lines(); }

} // namespace vev
