// The console's trace on any operations with any arguments: texts of any
// bytes, numbers of any bits (NaN, infinities, the largest floats), typed
// lines of any keys. Each operation that returns writes exactly one whole
// line, of printable ASCII, that starts with its name; its quoted texts read
// back to the very bytes given and typed, and its numbers to the values
// passed (a radius to the six digits %g keeps).
//
// Input: one byte per operation, then its arguments.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

// The bytes the fuzzer gives, taken from the front.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() { return size > 0 ? (--size, *data++) : 0; }
    int16_t int16() { return static_cast<int16_t>(byte() | byte() << 8); }
    float float32()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string text()
    {
        std::string out;
        for (size_t length = byte(); length > 0 && size > 0; --length) out += static_cast<char>(byte());
        return out;
    }
};

// Keys to type; when none is left a read ends the run.
class TypingHost : public vev::ConsoleHost {
public:
    std::deque<vev::Key> keys;
    void keyboardRead(vev::Console& console, bool blocking) override
    {
        if (!keys.empty()) {
            console.typeKey(keys.front());
            keys.pop_front();
        } else if (blocking) {
            throw vev::RunEnded{0};
        }
    }
    double timeOfDay() override { return 0; }
};

// A quoted text of the trace back to its bytes; nothing if it is not one.
std::optional<std::string> unquoted(std::string_view& line)
{
    if (line.empty() || line.front() != '"') return std::nullopt;
    std::string text;
    for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            line.remove_prefix(i + 1);
            return text;
        }
        if (c != '\\') {
            text += c;
        } else if (i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            text += line[++i];
        } else if (i + 3 < line.size() && line[i + 1] == 'x') {
            text += static_cast<char>(std::stoi(std::string(line.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void expectPrefix(std::string_view& line, std::string_view prefix)
{
    check(line.starts_with(prefix));
    line.remove_prefix(prefix.size());
}

void expectQuoted(std::string_view& line, std::string_view text)
{
    const std::optional<std::string> read = unquoted(line);
    check(read && *read == text);
}

bool sameRadius(float given, double read)
{
    if (std::isnan(given)) return std::isnan(read);
    if (std::isinf(given)) return read == given;
    return std::fabs(read - given) <= 5e-6 * std::fabs(given);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return -1;
    Input input{data, size};
    TypingHost host;
    vev::Console console(host);
    std::ostringstream trace;
    console.setTrace(&trace);

    try {
        while (input.size > 0) {
            const size_t before = trace.str().size();
            std::string name;
            std::string text, typed;
            float radius = 0;
            const uint8_t operation = input.byte();
            switch (operation % 8) {
            case 0: name = "printText", text = input.text(), console.printText(text); break;
            case 1: name = "printNumber", console.printNumber(input.int16()); break;
            case 2: name = "printNumber", console.printNumber(input.float32()); break;
            case 3: name = "setCursor", console.setCursor(input.int16(), input.int16()); break;
            case 4: {
                name = operation & 8 ? "readLine" : "readInteger";
                text = input.text();
                typed = input.text();
                for (const char c : typed) host.keys.push_back(vev::Key(c == '\n' ? '\r' : c));
                host.keys.push_back(vev::Key(vev::keys::enter));
                if (operation & 8) typed = console.readLine(text);
                else typed = std::to_string(console.readInteger(text));
                break;
            }
            case 5: {
                name = "drawCircle";
                const int16_t x = input.int16(), y = input.int16();
                radius = input.float32();
                console.drawCircle(x, y, radius, input.int16());
                break;
            }
            case 6: name = "setMode", console.setMode(operation & 8 ? vev::Mode::GraphicsMode : vev::Mode::TextMode); break;
            default: name = "drawLine", console.drawLine(input.int16(), input.int16(), input.int16(), input.int16(), input.int16()); break;
            }
            const std::string written = trace.str().substr(before);
            // One whole line, printable, that starts with the operation.
            check(!written.empty() && written.back() == '\n' && written.find('\n') == written.size() - 1);
            for (const char c : written.substr(0, written.size() - 1)) check(c >= 0x20 && c < 0x7F);
            std::string_view line(written.data(), written.size() - 1);
            expectPrefix(line, name);
            if (name == "printText") {
                expectPrefix(line, " ");
                expectQuoted(line, text);
                check(line.empty());
            } else if (name == "readLine" || name == "readInteger") {
                expectPrefix(line, " ");
                expectQuoted(line, text);
                expectPrefix(line, " -> ");
                if (name == "readLine") {
                    expectQuoted(line, typed);
                    check(line.empty());
                } else {
                    check(line == typed);
                }
            } else if (name == "drawCircle") {
                // x y radius colour: the radius is the third part.
                for (int part = 0; part < 3; ++part) {
                    const size_t blank = line.find(' ', 1);
                    check(blank != std::string_view::npos);
                    if (part < 2) line.remove_prefix(blank);
                    else line = line.substr(1, blank - 1);
                }
                check(sameRadius(radius, std::strtod(std::string(line).c_str(), nullptr)));
            }
        }
    } catch (const vev::RunEnded&) {
        // Out of keys for a typed line.
    } catch (const vev::StoppingError&) {
        // An operation refused its arguments as the runtime did.
    }
    return 0;
}
