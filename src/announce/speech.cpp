#include "announce/speech.h"

// Two threads of the speech's own: the speaker, which makes the voice's calls
// (they may block for ever: libspeechd has no time limit of its own), and a
// watch, which gives up on a call that takes too long. The session's thread
// only queues lines and, at the end, waits a bounded time; a speaker still
// blocked then is left to the process's end.

#include <libspeechd.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace vev {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration secondsOf(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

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

// What the three threads share, under `mutex`.
struct Speech::Shared {
    Shared(VoiceOpener openVoice, Tell tellNews, SpeechLimits speechLimits)
        : open(std::move(openVoice)), tell(std::move(tellNews)), limits(speechLimits)
    {
    }

    // Tells `news` and ends the speech, unless it has ended already: nothing
    // more is said or told.
    void giveUp(SpeechNews news, std::string_view detail = {})
    {
        if (gone) return;
        gone = true;
        lines.clear();
        tell(news, detail);
        changed.notify_all();
    }
    void startCall(bool saysLine)
    {
        call = ++calls;
        callStart = Clock::now();
        lineInCall = saysLine;
        changed.notify_all();
    }
    void endCall()
    {
        call = 0;
        lineInCall = false;
        changed.notify_all();
    }

    const VoiceOpener open;
    const Tell tell;
    const SpeechLimits limits;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool closing = false; // the run's end: the speaker says what is queued, then ends
    bool gone = false; // given up on, or ended: nothing more is said or told
    bool toldBehind = false;
    bool speakerEnded = false;
    // The voice's call in progress (0: none), numbered, since when, and
    // whether it says a line (or opens the voice).
    uint64_t call = 0;
    uint64_t calls = 0;
    Clock::time_point callStart;
    bool lineInCall = false;
};

Speech::Speech(VoiceOpener open, Tell tell, SpeechLimits limits)
    : shared_(std::make_shared<Shared>(std::move(open), std::move(tell), limits))
{
    // The threads keep the signal mask they are born with, for the service
    // the speaker may start inherits it; a stop signal from outside goes to
    // the session's thread still (the kernel's first choice), and the
    // handler only notes it on whichever thread takes it.
    speaker_ = std::thread(speak, shared_);
    watch_ = std::thread(watch, shared_);
}

Speech::~Speech() { end(false); }

void Speech::speak(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    {
        const std::lock_guard lock(s.mutex);
        s.startCall(false);
    }
    std::string why;
    std::unique_ptr<Voice> voice = s.open(why);
    {
        const std::lock_guard lock(s.mutex);
        s.endCall();
        if (!voice) s.giveUp(SpeechNews::NoService, why);
    }
    if (voice) sayLines(s, *voice);
    voice.reset(); // closes the connection
    const std::lock_guard lock(s.mutex);
    s.speakerEnded = true;
    s.changed.notify_all();
}

// Says the queued lines one by one until the speech ends, or the run's end
// finds the queue empty.
void Speech::sayLines(Shared& s, Voice& voice)
{
    for (;;) {
        std::string line;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.gone || s.closing || !s.lines.empty(); });
            if (s.gone || s.lines.empty()) return;
            line = std::move(s.lines.front());
            s.lines.pop_front();
            s.startCall(true);
        }
        const bool said = voice.say(line);
        const std::lock_guard lock(s.mutex);
        s.endCall();
        // A call the watch gave up on fails too, later: told already.
        if (!said) s.giveUp(SpeechNews::WentAway);
        if (s.gone) return;
    }
}

void Speech::watch(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    while (!s.gone && !s.speakerEnded) {
        if (s.call == 0) {
            s.changed.wait(lock);
            continue;
        }
        const uint64_t call = s.call;
        const Clock::time_point deadline = s.callStart + secondsOf(s.limits.answerSeconds);
        const bool over = s.changed.wait_until(lock, deadline, [&] { return s.gone || s.speakerEnded || s.call != call; });
        if (!over) s.giveUp(SpeechNews::NoAnswer);
    }
}

void Speech::say(std::string_view line)
{
    Shared& s = *shared_;
    const std::lock_guard lock(s.mutex);
    if (s.gone || s.closing) return;
    if (s.lines.size() >= std::max<size_t>(s.limits.queuedLines, 1)) {
        s.lines.pop_front();
        if (!std::exchange(s.toldBehind, true)) s.tell(SpeechNews::Behind, {});
    }
    s.lines.emplace_back(line);
    s.changed.notify_all();
}

void Speech::finish() { end(true); }

void Speech::end(bool drain)
{
    if (!speaker_.joinable()) return;
    Shared& s = *shared_;
    bool speakerEnded = false;
    {
        std::unique_lock lock(s.mutex);
        s.closing = true;
        s.changed.notify_all();
        if (drain) {
            s.changed.wait_for(lock, secondsOf(s.limits.drainSeconds), [&] { return s.gone || s.speakerEnded; });
            const size_t unsaid = s.lines.size() + (s.lineInCall ? 1 : 0);
            if (!s.gone && !s.speakerEnded && unsaid > 0) s.giveUp(SpeechNews::LeftUnsaid, std::to_string(unsaid));
        }
        s.gone = true;
        s.lines.clear();
        s.changed.notify_all();
        speakerEnded = s.speakerEnded;
    }
    watch_.join();
    // A speaker still in a call waits on the service: it is not waited for.
    if (speakerEnded) speaker_.join();
    else speaker_.detach();
}

} // namespace vev
