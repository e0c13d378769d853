#include "screen/trace_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace vev {

namespace {

constexpr size_t gatheredBytes = 16384;
constexpr size_t lineBytes = 256;

// Whether any of the 16 bytes at `from` is below 0x20, above 0x7E, '"' or
// '\\': bytes that the trace shows escaped. A vector of bytes, which the
// machine tests in a few instructions where it has such registers.
bool needsEscapes(const char* from)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    const auto escaped = (bytes < 0x20) | (bytes > 0x7E) | (bytes == '"') | (bytes == '\\');
    uint64_t halves[2];
    static_assert(sizeof escaped == sizeof halves);
    std::memcpy(halves, &escaped, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Writes `text` at `out` in double quotes, with \" \\ and \xHH escapes:
// at most 4 x its size + 2 characters. Returns where it ends.
char* appendQuoted(char* out, std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    *out++ = '"';
    // Sixteen plain characters at a time while there are; eight to fifteen
    // as their first and last eight, in two pieces that may overlap. Fewer
    // go one by one: that costs less than gathering them.
    while (text.size() >= 16 && !needsEscapes(text.data())) {
        std::memcpy(out, text.data(), 16);
        out += 16;
        text.remove_prefix(16);
    }
    if (text.size() >= 8 && text.size() < 16) {
        char ends[16];
        std::memcpy(ends, text.data(), 8);
        std::memcpy(ends + 8, text.data() + text.size() - 8, 8);
        if (!needsEscapes(ends)) {
            std::memcpy(out, ends, 8);
            std::memcpy(out + text.size() - 8, ends + 8, 8);
            out += text.size();
            text = {};
        }
    }
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hexDigits[c >> 4];
            *out++ = hexDigits[c & 0x0F];
        }
    }
    *out++ = '"';
    return out;
}

} // namespace

std::string quoteForTrace(std::string_view text)
{
    std::string quoted(4 * text.size() + 2, '\0');
    char* end = appendQuoted(quoted.data(), text);
    quoted.resize(static_cast<size_t>(end - quoted.data()));
    return quoted;
}

TraceWriter::TraceWriter(std::ostream& stream)
    : stream_(stream), gathers_(dynamic_cast<std::filebuf*>(stream.rdbuf()) != nullptr)
{
}

char* TraceWriter::makeRoom(size_t size)
{
    flush();
    if (capacity_ < size) {
        capacity_ = std::max(size, gathers_ ? gatheredBytes : lineBytes);
        text_ = std::make_unique<char[]>(capacity_);
    }
    return text_.get();
}

// Straight into the stream's buffer: what `<<` would do, without its checks
// for each piece.
void TraceWriter::handOver()
{
    const auto size = static_cast<std::streamsize>(used_);
    used_ = 0;
    if (!stream_.good()) {
        stream_.setstate(std::ios::failbit);
        return;
    }
    std::streambuf* buffer = stream_.rdbuf();
    if (buffer == nullptr || buffer->sputn(text_.get(), size) != size) stream_.setstate(std::ios::badbit);
}

// A radius as a whole number when it is one.
char* TraceWriter::append(char* out, float radius)
{
    *out++ = ' ';
    char text[32];
    const int length = std::floor(radius) == radius
                           ? std::snprintf(text, sizeof text, "%.0f", static_cast<double>(radius))
                           : std::snprintf(text, sizeof text, "%g", static_cast<double>(radius));
    const size_t size = std::clamp<size_t>(static_cast<size_t>(std::max(length, 0)), 0, sizeof text - 1);
    std::memcpy(out, text, size);
    return out + size;
}

char* TraceWriter::append(char* out, Quoted text)
{
    *out++ = ' ';
    return appendQuoted(out, text.text);
}

} // namespace vev
