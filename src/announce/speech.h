#pragma once

// The announcer's lines said for --speak, from a thread of the speech's own:
// the session's thread only hands a line over and goes on, so a speech
// service that is slow, or that answers nothing at all, never holds a key or
// a picture. Lines are said whole and in order; a service that falls behind
// loses the oldest lines not yet said, and one that does not answer within
// a limit is given up on, the run going on silent as without a service.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace vev {

// A way to say lines: the desktop's speech service, or a test's stand-in.
// Its calls may take as long as the service takes, or for ever.
class Voice {
public:
    virtual ~Voice() = default;
    // False when the service would not take the line.
    virtual bool say(const std::string& line) = 0;
};

// Connects a voice; null when there is none, with why in `why`.
using VoiceOpener = std::function<std::unique_ptr<Voice>(std::string& why)>;

struct SpeechLimits {
    // Four screens of rows: what a run prints while the service starts.
    size_t queuedLines = 100;
    // The longest a connection or a line may wait on the service.
    double answerSeconds = 2.0;
    // What the run's end gives the queue to be handed over.
    double drainSeconds = 1.0;
};

// The desktop's speech service (speech-dispatcher), connected as the client
// "vev" and started if it is installed and not running. Each line is queued
// as a message, which the service says whole and in order, even after the
// program has gone (its priority of text would drop lines that come while
// one is said). Once connected, a line that waits on the service a second
// longer than the speech gives it fails, so that the speech's thread ends.
VoiceOpener speechDispatcher(const SpeechLimits& limits);

// What the speech tells the user, each once at most, on the speech's own
// thread or the session's.
enum class SpeechNews {
    NoService,  // no voice to open; the detail says why
    WentAway,   // the service would not take a line
    NoAnswer,   // a call waited answerSeconds: given up on
    Behind,     // the queue was full: the oldest line left out, and others may follow
    LeftUnsaid, // the end came with lines not handed over; the detail is their count
};

class Speech {
public:
    using Tell = std::function<void(SpeechNews news, std::string_view detail)>;

    // Starts opening the voice on the speech's thread and returns at once.
    // `tell` is called from either thread, never two at a time, and never
    // once finish() or the destructor has returned.
    Speech(VoiceOpener open, Tell tell, SpeechLimits limits = {});
    // Ends at once, without waiting for the queue.
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // Queues `line` to be said and returns; nothing once the speech is given
    // up on.
    void say(std::string_view line);

    // The run's end: gives the queue drainSeconds at most to be handed over,
    // then goes, whatever the voice is doing.
    void finish();

private:
    struct Shared;
    static void speak(const std::shared_ptr<Shared>& shared);
    static void sayLines(Shared& shared, Voice& voice);
    static void watch(const std::shared_ptr<Shared>& shared);
    void end(bool drain);

    std::shared_ptr<Shared> shared_;
    std::thread speaker_;
    std::thread watch_;
};

} // namespace vev
