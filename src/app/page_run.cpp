// The page's composition root, as main.cpp and run.cpp are the native one:
// the page's worker calls vevRun with the query of the page's address, and
// the whole program runs there, from the two counts to the credits, with the
// page's keys, the address's options and the recording for the Share button.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "announce/announcer.h"
#include "announce/screen_text.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_query.h"
#include "platform/web/web_platform.h"
#include "record/page_recorder.h"
#include "screen/console.h"
#include "base/exit_status.h"
#include "session/session_runner.h"
#include "shell/shell.h"

namespace vev {

namespace {

// The session the page records for its Share button. Under speed= a poll is
// held back anyway, so the page hears of each at once.
PageRecorder pageRecorder(const PageOptions& options)
{
    const auto send = [](const std::string& items) {
        vevPageRecorded(items.data(), static_cast<int>(items.size()));
    };
    const auto publish = [](int64_t sent, int64_t pending) {
        vevPagePending(static_cast<double>(sent), static_cast<double>(pending));
    };
    return PageRecorder(recordingHeading("on the page"), send, publish, options.speed > 0 ? 1 : pollsPerLook);
}

// The screen as text for the page's text layer, sent when it changed: at
// every prompt, and while the program polls at most every `pollSeconds`.
class ScreenTextSender final : public SessionObserver {
public:
    static constexpr double pollSeconds = 0.25;

    ScreenTextSender(const SessionClock& clock, int64_t pollsPerClockRead)
        : clock_(clock), pollsPerClockRead_(pollsPerClockRead)
    {
    }

    // The page's clock is a call out of the program: while the program polls,
    // it is looked at only once in so many polls.
    // Polls that go by unrun leave the text as it is.
    Listening listening() const override { return {pollsPerClockRead_, false, Listening::Passing::StillPicture}; }

    void keyboardRead(const Console& console, Read read) override
    {
        if (read == Read::Typing) return send(console);
        // The time first, since the last look: the picture's version costs a
        // comparison after each drawing.
        if (read == Read::Poll) {
            const double now = clock_.now();
            if (now - lookedAt_ < pollSeconds) return;
            lookedAt_ = now;
        }
        if (console.pictureVersion() == checkedVersion_) return;
        send(console);
    }
    void runEnding(const Console& console) override { send(console); }

private:
    void send(const Console& console)
    {
        checkedVersion_ = console.pictureVersion();
        std::string text;
        for (const std::string& line : screenLines(console.state())) text += line + '\n';
        if (text == sent_) return;
        sent_ = std::move(text);
        vevPageText(sent_.c_str(), console.state().columns, gridRows);
    }

    const SessionClock& clock_;
    int64_t pollsPerClockRead_;
    uint64_t checkedVersion_ = ~uint64_t{0};
    double lookedAt_ = -1e9;
    std::string sent_ = "-";
};

SessionOptions sessionOptions(PageOptions& options)
{
    SessionOptions session;
    session.script = std::move(options.script);
    session.takeShot = pageShots(options.replay);
    session.clock = options.clock;
    session.pace.realTime = true; // what a person watches
    session.skipStillPasses = !options.everyPoll;
    return session;
}

// Returns the exit status the command line would give (2 for refused
// parameters, which the page shows instead of the program).
int runOnPage(const char* query)
{
    PageQuery parsed = readPageQuery(query, pageReplayBytes());
    if (!parsed.options) {
        vevPageRefused(parsed.refusal.c_str(), parsed.badLink ? 1 : 0);
        return exitBadCommandLine;
    }
    PageOptions& options = *parsed.options;
    PageRecorder recorder = pageRecorder(options);
    SessionRunner session(sessionOptions(options), pagePlatform(options));
    Console console(session);
    console.addObserver(recorder);
    // What a listener hears goes to the page's live region; the page keeps
    // the real time, as the window does. Unpaced, the announcer and the text
    // layer look at the clock as seldom as the page's keys are looked at: a
    // clock read is a call out of the program, which costs more than a poll.
    const int64_t pollsPerClockRead = options.speed > 0 ? defaultPollsPerLook : pollsPerLook;
    Announcer announcer([](std::string_view line) { vevPageSpoken(std::string(line).c_str()); }, session.clock(),
                        pollsPerClockRead);
    ScreenTextSender screenText(session.clock(), pollsPerClockRead);
    const int readers = vevPageReaders();
    if ((readers & 1) != 0) console.addObserver(announcer);
    if ((readers & 2) != 0) console.addObserver(screenText);
    int status = exitOk;
    try {
        status = session.play(console, runProgram);
    } catch (const CheckFailed& failed) {
        // The program ended before checks its recording reached.
        // stdio, never the C++ streams, in the page: their locales alone
        // were a quarter of its download.
        std::fprintf(stderr, "vev: the replay stopped: %s\n", failed.what());
        if (options.replay) vevPageReplayDiffers(("the link's session: " + std::string(failed.what())).c_str());
        status = exitCheckFailed;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vev: %s\n", error.what());
        status = exitRunFailed;
    }
    vevPageEnded(status);
    return status;
}

} // namespace

} // namespace vev

extern "C" int vevRun(const char* query)
{
    return vev::runOnPage(query);
}
