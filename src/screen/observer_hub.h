#pragma once

// Tells the session's observers (screen/session_observer.h) what happens to
// the console, in the order they were added, each of as much of the keyboard
// as its listening() asks for: the display loop polls about a million times
// a second, and only the recorder needs to hear of every poll.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/session_observer.h"

namespace vev {

class Console;

class ObserverHub {
public:
    explicit ObserverHub(const Console& console) : console_(console) {}
    ObserverHub(const ObserverHub&) = delete;
    ObserverHub& operator=(const ObserverHub&) = delete;

    void add(SessionObserver& observer)
    {
        all_.push_back(&observer);
        const SessionObserver::Listening listening = observer.listening();
        readListeners_.push_back({&observer, std::max<int64_t>(listening.pollStride, 1), 0});
        if (listening.keys) keyListeners_.push_back(&observer);
        using Passing = SessionObserver::Listening::Passing;
        if (listening.passing == Passing::No) passing_ = Passing::No;
        else if (listening.passing == Passing::StillPicture && passing_ == Passing::Any) passing_ = listening.passing;
    }

    // What every observer allows of polls that go by unrun: the least of
    // what each allows.
    SessionObserver::Listening::Passing passing() const { return passing_; }

    // `polls` empty polls go by unrun, after a poll: each observer hears
    // them as it would one by one, at its stride.
    void pollsPassed(int64_t polls)
    {
        for (ReadListener& listener : readListeners_) {
            // A run of polls goes on: a listener skips pollsToSkip more, then
            // hears one, skips stride - 1, and so on.
            const int64_t first = listener.pollsToSkip;
            listener.observer->pollsPassed(console_, {polls, first, listener.pollStride});
            if (polls <= first)
                listener.pollsToSkip = first - polls;
            else
                listener.pollsToSkip = listener.pollStride - 1 - (polls - first - 1) % listener.pollStride;
        }
    }

    // A run of polls is heard at its first poll, then at each listener's
    // stride.
    void keyboardRead(SessionObserver::Read read)
    {
        const bool pollsGoOn = read == SessionObserver::Read::Poll && polling_;
        polling_ = read == SessionObserver::Read::Poll;
        for (ReadListener& listener : readListeners_) {
            if (pollsGoOn && listener.pollsToSkip-- > 0) continue;
            listener.pollsToSkip = listener.pollStride - 1;
            listener.observer->keyboardRead(console_, read);
        }
    }
    void keyTaken(const Key& key)
    {
        for (SessionObserver* observer : keyListeners_) observer->keyTaken(key);
    }
    void emptyPoll()
    {
        for (SessionObserver* observer : keyListeners_) observer->emptyPoll();
    }

    void clockRead(int64_t hundredths)
    {
        for (SessionObserver* observer : all_) observer->clockRead(hundredths);
    }
    void screenClearing()
    {
        for (SessionObserver* observer : all_) observer->screenClearing(console_);
    }
    void windowScrolling()
    {
        for (SessionObserver* observer : all_) observer->windowScrolling(console_);
    }
    void bellRung()
    {
        for (SessionObserver* observer : all_) observer->bellRung();
    }
    void screenshotSaved(const std::string& name)
    {
        for (SessionObserver* observer : all_) observer->screenshotSaved(console_, name);
    }
    void markMade(const std::string& name)
    {
        for (SessionObserver* observer : all_) observer->markMade(console_, name);
    }
    void runEnding()
    {
        for (SessionObserver* observer : all_) observer->runEnding(console_);
    }

private:
    // Those that hear of keyboard reads, with the polls each is yet to skip
    // in the present run of polls.
    struct ReadListener {
        SessionObserver* observer;
        int64_t pollStride;
        int64_t pollsToSkip;
    };

    const Console& console_;
    std::vector<SessionObserver*> all_;
    std::vector<ReadListener> readListeners_;
    std::vector<SessionObserver*> keyListeners_; // those that hear of keys and empty polls
    bool polling_ = false;                       // the last keyboard read was a poll
    SessionObserver::Listening::Passing passing_ = SessionObserver::Listening::Passing::Any;
};

} // namespace vev
