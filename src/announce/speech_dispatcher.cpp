#include "announce/speech.h"

// The desktop's speech service, speech-dispatcher (Debian's libspeechd-dev):
// built only with VEV_SPEECH, the one part of the speech that needs it.

#include <libspeechd.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vev {

namespace {

class SpeechDispatcherVoice final : public Voice {
public:
    explicit SpeechDispatcherVoice(SPDConnection* spd) : spd_(spd) {}
    ~SpeechDispatcherVoice() override { spd_close(spd_); }
    SpeechDispatcherVoice(const SpeechDispatcherVoice&) = delete;
    SpeechDispatcherVoice& operator=(const SpeechDispatcherVoice&) = delete;

    bool say(const std::string& line) override { return spd_say(spd_, SPD_MESSAGE, line.c_str()) >= 0; }

private:
    SPDConnection* spd_;
};

std::unique_ptr<Voice> openSpeechDispatcher(double waitSeconds, std::string& why)
{
    char* error = nullptr;
    SPDConnection* spd = spd_open2("vev", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (spd == nullptr) {
        why = error != nullptr && *error != '\0' ? error : "speech-dispatcher did not answer";
        std::free(error);
        // Its messages end with a newline of their own.
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        return nullptr;
    }
    std::free(error);
    // A read or a write on the connection that waits longer fails, and the
    // line with it.
    const double whole = std::floor(waitSeconds);
    const timeval limit{static_cast<time_t>(whole), static_cast<suseconds_t>((waitSeconds - whole) * 1e6)};
    setsockopt(spd->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(spd->socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return std::make_unique<SpeechDispatcherVoice>(spd);
}

} // namespace

VoiceOpener speechDispatcher(const SpeechLimits& limits)
{
    const double waitSeconds = limits.answerSeconds + 1.0;
    return [waitSeconds](std::string& why) { return openSpeechDispatcher(waitSeconds, why); };
}

} // namespace vev
