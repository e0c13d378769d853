// The speech's threads against a speech service that a test plays: one that
// takes every line, is slow, never answers, falls behind or goes away. The
// real service (speech-dispatcher) cannot be made to do these on demand, so
// a stand-in Voice does; the window's tests run the real one.

#include "announce/speech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vev {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// How long a test waits for what must come soon: far more than it takes.
constexpr auto patience = 20s;

// The stand-in service: its voice's calls block while it is held, and a
// line it is told to refuse fails. A held call is let go when the test ends
// (the speech may have left its thread in the call), or after `patience`,
// which a test then finds noted: the speech waited on the service.
struct StandInService {
    enum class Hold { None, Open, FirstLine };

    std::mutex mutex;
    std::condition_variable changed;
    Hold hold = Hold::None;
    bool opens = true;
    int refusedLine = -1; // the index of the line it refuses, -1 none
    std::chrono::milliseconds perLine{0};
    bool released = false;
    bool patienceLost = false;
    bool holding = false; // a call waits in the hold now
    Lines said;

    // Blocks while held; false when the test let it go.
    void waitIfHeld(std::unique_lock<std::mutex>& lock)
    {
        holding = true;
        changed.notify_all();
        if (!changed.wait_for(lock, patience, [&] { return released; })) patienceLost = released = true;
        holding = false;
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool waitUntilHolding()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, patience, [&] { return holding; });
    }
};

class StandInVoice final : public Voice {
public:
    explicit StandInVoice(std::shared_ptr<StandInService> service) : service_(std::move(service)) {}

    bool say(const std::string& line) override
    {
        std::unique_lock lock(service_->mutex);
        const int index = calls_++;
        if (index == 0 && service_->hold == StandInService::Hold::FirstLine) service_->waitIfHeld(lock);
        if (index == service_->refusedLine) return false;
        if (service_->perLine.count() > 0) {
            lock.unlock();
            std::this_thread::sleep_for(service_->perLine);
            lock.lock();
        }
        service_->said.push_back(line);
        return true;
    }

private:
    std::shared_ptr<StandInService> service_;
    int calls_ = 0;
};

VoiceOpener standInOpener(const std::shared_ptr<StandInService>& service)
{
    return [service](std::string& why) -> std::unique_ptr<Voice> {
        std::unique_lock lock(service->mutex);
        if (service->hold == StandInService::Hold::Open) service->waitIfHeld(lock);
        if (!service->opens) {
            why = "no socket here";
            return nullptr;
        }
        return std::make_unique<StandInVoice>(service);
    };
}

// What the speech told, as it came.
struct Told {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<SpeechNews, std::string>> news;

    bool waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, patience, [&] { return news.size() >= count; });
    }
    std::vector<std::pair<SpeechNews, std::string>> all()
    {
        const std::lock_guard lock(mutex);
        return news;
    }
};

// A speech on the stand-in service. The service is let go as the test ends,
// so that a speaker left in a call ends too.
struct Speaking {
    explicit Speaking(SpeechLimits limits, std::function<void(StandInService&)> setUp = {})
    {
        if (setUp) setUp(*service);
        speech = std::make_unique<Speech>(
            standInOpener(service),
            [told = told](SpeechNews news, std::string_view detail) {
                const std::lock_guard lock(told->mutex);
                told->news.emplace_back(news, std::string(detail));
                told->changed.notify_all();
            },
            limits);
    }
    ~Speaking()
    {
        speech.reset();
        service->release();
    }
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;

    Lines said()
    {
        const std::lock_guard lock(service->mutex);
        return service->said;
    }
    bool waitedOnTheService()
    {
        const std::lock_guard lock(service->mutex);
        return service->patienceLost;
    }

    std::shared_ptr<StandInService> service = std::make_shared<StandInService>();
    std::shared_ptr<Told> told = std::make_shared<Told>();
    std::unique_ptr<Speech> speech;
};

Lines numbered(int from, int to)
{
    Lines lines;
    for (int n = from; n <= to; ++n) lines.push_back("line " + std::to_string(n));
    return lines;
}

TEST(Speech, SaysEveryLineWholeAndInOrderAndHandsTheLastOverAtTheEnd)
{
    // A service that takes a while over each line: the end still waits for
    // them, well within its drain time.
    Speaking speaking({100, 30.0, 10.0}, [](StandInService& service) { service.perLine = 2ms; });
    const Lines lines = numbered(1, 40);
    for (const std::string& line : lines) speaking.speech->say(line);
    speaking.speech->finish();
    EXPECT_EQ(speaking.said(), lines);
    EXPECT_TRUE(speaking.told->all().empty());
}

// A service that takes the connection and never answers, or answers the
// greeting but never a line: one line says so after answerSeconds, the
// lines before and after are dropped, and neither a line nor the end waits
// on the service.
TEST(Speech, GivesUpOnAServiceThatDoesNotAnswerWithoutWaitingOnIt)
{
    for (const auto hold : {StandInService::Hold::Open, StandInService::Hold::FirstLine}) {
        SCOPED_TRACE(hold == StandInService::Hold::Open ? "silent from the start" : "silent at the first line");
        Speaking speaking({100, 0.2, 0.1}, [hold](StandInService& service) { service.hold = hold; });
        for (const std::string& line : numbered(1, 5)) speaking.speech->say(line);
        ASSERT_TRUE(speaking.told->waitFor(1));
        for (const std::string& line : numbered(6, 10)) speaking.speech->say(line);
        speaking.speech->finish();
        EXPECT_FALSE(speaking.waitedOnTheService());
        EXPECT_EQ(speaking.told->all(), (std::vector<std::pair<SpeechNews, std::string>>{{SpeechNews::NoAnswer, ""}}));
        EXPECT_TRUE(speaking.said().empty());
    }
}

// The end comes while the service holds a line: it waits drainSeconds, not
// for the service, and says how many lines were not handed over (the one
// held and those queued).
TEST(Speech, TheEndWaitsABoundedTimeAndSaysWhatWasLeftUnsaid)
{
    Speaking speaking({100, 30.0, 0.1}, [](StandInService& service) { service.hold = StandInService::Hold::FirstLine; });
    for (const std::string& line : numbered(1, 3)) speaking.speech->say(line);
    ASSERT_TRUE(speaking.service->waitUntilHolding());
    speaking.speech->finish();
    EXPECT_FALSE(speaking.waitedOnTheService());
    EXPECT_EQ(speaking.told->all(), (std::vector<std::pair<SpeechNews, std::string>>{{SpeechNews::LeftUnsaid, "3"}}));
}

// While the service holds the first line, the queue keeps the newest lines
// it has room for, and says once that speech is behind.
TEST(Speech, AServiceThatFallsBehindLosesTheOldestLinesNotYetSaid)
{
    Speaking speaking({3, 30.0, 10.0}, [](StandInService& service) { service.hold = StandInService::Hold::FirstLine; });
    speaking.speech->say("line 1");
    ASSERT_TRUE(speaking.service->waitUntilHolding());
    for (const std::string& line : numbered(2, 10)) speaking.speech->say(line);
    speaking.service->release();
    speaking.speech->finish();
    EXPECT_EQ(speaking.said(), (Lines{"line 1", "line 8", "line 9", "line 10"}));
    EXPECT_EQ(speaking.told->all(), (std::vector<std::pair<SpeechNews, std::string>>{{SpeechNews::Behind, ""}}));
}

TEST(Speech, WithoutAServiceOrWhenItGoesAwayItSaysSoOnceAndGoesOnSilent)
{
    struct Case {
        const char* name;
        std::function<void(StandInService&)> setUp;
        Lines said;
        std::pair<SpeechNews, std::string> news;
    };
    const Case cases[] = {
        {"no service", [](StandInService& service) { service.opens = false; }, {}, {SpeechNews::NoService, "no socket here"}},
        {"gone at the third line", [](StandInService& service) { service.refusedLine = 2; }, numbered(1, 2),
         {SpeechNews::WentAway, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Speaking speaking({100, 30.0, 10.0}, c.setUp);
        for (const std::string& line : numbered(1, 3)) speaking.speech->say(line);
        ASSERT_TRUE(speaking.told->waitFor(1));
        for (const std::string& line : numbered(4, 6)) speaking.speech->say(line);
        speaking.speech->finish();
        EXPECT_EQ(speaking.said(), c.said);
        EXPECT_EQ(speaking.told->all(), (std::vector<std::pair<SpeechNews, std::string>>{c.news}));
    }
}

} // namespace
} // namespace vev
