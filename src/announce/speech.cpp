/*
 * Holds one connection to speech-dispatcher for as long as the Speech object lives, and queues
 * each line on it as a message. Opening either hands over a connected object or gives the reason
 * as text.
 */
#include "announce/speech.h"

#include <libspeechd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace vev {

struct Speech::Connection {
    SPDConnection* spd;
    ~Connection() { spd_close(spd); }
};

Speech::Speech(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

// Defined here because the unique_ptr's deleter needs Connection complete.
Speech::~Speech() = default;

std::unique_ptr<Speech> Speech::open(std::string& why)
{
    char* error = nullptr;
    SPDConnection* spd = spd_open2("vev", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (spd == nullptr) {
        why = error != nullptr && *error != '\0' ? error : "speech-dispatcher did not answer";
        // The library allocates the message, so it is freed here, after `why` has copied it.
        std::free(error);
        // Its messages end with a newline of their own.
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return nullptr;
    }
    std::free(error);
    return std::unique_ptr<Speech>(new Speech(std::unique_ptr<Connection>(new Connection{spd})));
}

bool Speech::say(std::string_view line)
{
    // The C call needs a terminating zero, which a string_view does not promise.
    const std::string text(line);
    return spd_say(connection_->spd, SPD_MESSAGE, text.c_str()) >= 0;
}

} // namespace vev
