#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace vev {

// Writes every byte, going on after a signal cuts a write short; false on a
// write that fails, with errno saying why.
inline bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

} // namespace vev
