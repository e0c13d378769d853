#pragma once

// The file of --trace as the console writes it: a stream over the descriptor
// OutputFiles opened, buffered, that keeps the file to whole lines. A write
// that fails (a full disk) ends the trace there, cut back to its last whole
// line as a recording is, so that every line of it is a whole operation.

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace vev {

class TraceFile {
public:
    // Takes over `fd`, a file open for writing and empty; `name` ("--trace
    // FILE") names it in messages.
    TraceFile(int fd, std::string name);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::ostream& stream() { return stream_; }

    // Writes what is left and closes the file; the complaint, once, when the
    // trace could not be written whole.
    std::optional<std::string> finish();

    // The lines in the file so far.
    int64_t lines() const;

    class Buffer;

private:
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
};

} // namespace vev
