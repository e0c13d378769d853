#pragma once

// The trace: each console operation, as it returns, writes one line, the
// operation and its parts with a blank before each. Only the console's own
// files include this; the console asks for a line only while a trace is
// being written, so that the test is all an untraced operation pays.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

#include "screen/console_state.h"

namespace vev {

// A text the trace shows in double quotes, escaped.
struct Quoted {
    std::string_view text;
};

class TraceWriter {
public:
    // A file's stream keeps what it is given in its buffer before anyone sees
    // it; the writer gathers the lines for it likewise, and hands them over
    // when it has gathered 16 KiB, whenever the program waits for a key, and
    // at the end. Any other stream (a string, a probe) gets each line as the
    // operation returns.
    explicit TraceWriter(std::ostream& stream);
    ~TraceWriter() { flush(); }
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    template <typename... Parts>
    [[gnu::noinline]] void line(std::string_view operation, Parts... parts)
    {
        const size_t size = operation.size() + 1 + (0 + ... + (1 + room(parts)));
        char* const start = used_ + size <= capacity_ ? text_.get() + used_ : makeRoom(size);
        char* out = appendOperation(start, operation);
        ((out = append(out, parts)), ...);
        *out++ = '\n';
        used_ += static_cast<size_t>(out - start);
        if (!gathers_) flush();
    }

    // Hands the gathered lines to the stream.
    void flush()
    {
        if (used_ != 0) handOver();
    }

private:
    // Each part is written at `out` with the blank before it, in at most
    // 1 + room characters; append returns where it ends.
    static size_t room(int16_t) { return 7; }
    static size_t room(int) { return 11; }
    static size_t room(float) { return 32; }
    static size_t room(std::string_view word) { return word.size(); }
    static size_t room(Quoted text) { return 4 * text.text.size() + 2; }

    // Most numbers in the trace are the screen's coordinates and colours,
    // from -1 (the drawing colour) to 319: those, with their blank, are one
    // look-up and one store of eight bytes (the room has them), whose last
    // bytes, the length among them, the next part or the line's end writes
    // over.
    static char* append(char* out, int16_t value) { return append(out, int{value}); }
    static char* append(char* out, int value)
    {
        const unsigned index = static_cast<unsigned>(value) - static_cast<unsigned>(smallestNumber);
        if (index < smallNumbers.size()) [[likely]] {
            const std::array<char, 8>& number = smallNumbers[index];
            std::memcpy(out, number.data(), 8);
            return out + number[7];
        }
        *out++ = ' ';
        unsigned magnitude = static_cast<unsigned>(value);
        if (value < 0) {
            *out++ = '-';
            magnitude = 0u - magnitude;
        }
        return std::to_chars(out, out + 10, magnitude).ptr;
    }
    static char* append(char* out, float radius);
    static char* append(char* out, std::string_view word)
    {
        *out++ = ' ';
        return copyShort(out, word.data(), word.size());
    }
    static char* append(char* out, Quoted text);
    // Inline where the line is made, so that the operation's name, known
    // there, is a store or two.
    static char* appendOperation(char* out, std::string_view operation)
    {
        return copyShort(out, operation.data(), operation.size());
    }
    // Copies `size` bytes to `out` and returns where they end: the trace's words
    // and names are a few bytes long, too few for a call of memcpy to pay.
    static char* copyShort(char* out, const char* from, size_t size)
    {
        if (size >= 8 && size <= 16) { // two words that may overlap
            std::memcpy(out, from, 8);
            std::memcpy(out + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(out, from, 4);
            std::memcpy(out + size - 4, from + size - 4, 4);
        } else if (size < 4) {
            for (size_t i = 0; i < size; ++i) out[i] = from[i];
        } else {
            std::memcpy(out, from, size);
        }
        return out + size;
    }

    // Each a blank, the number's sign and digits, and in the last byte their
    // count with the blank.
    static constexpr int smallestNumber = -1;
    static constexpr int largestSmallNumber = screenWidth - 1;
    static constexpr std::array<std::array<char, 8>, largestSmallNumber - smallestNumber + 1> smallNumbers = [] {
        std::array<std::array<char, 8>, largestSmallNumber - smallestNumber + 1> numbers{};
        for (int value = smallestNumber; value <= largestSmallNumber; ++value) {
            std::array<char, 8>& number = numbers[static_cast<size_t>(value - smallestNumber)];
            const int magnitude = value < 0 ? -value : value;
            const int digits = magnitude < 10 ? 1 : magnitude < 100 ? 2 : 3;
            const int length = 1 + (value < 0 ? 1 : 0) + digits;
            number[0] = ' ';
            if (value < 0) number[1] = '-';
            for (int at = length - 1, rest = magnitude; at >= length - digits; --at, rest /= 10)
                number[static_cast<size_t>(at)] = static_cast<char>('0' + rest % 10);
            number[7] = static_cast<char>(length);
        }
        return numbers;
    }();

    // Room for `size` more characters, after handing over what is there.
    char* makeRoom(size_t size);
    void handOver();

    std::ostream& stream_;
    bool gathers_;
    std::unique_ptr<char[]> text_;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

// Quotes a text for the trace: double quotes, \" \\ and \xHH escapes.
std::string quoteForTrace(std::string_view text);

} // namespace vev
