#include "backend/web/web_backend.h"

#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <utility>

#include "backend/common/bell_tone.h"
#include "script/clock.h"
#include "backend/common/present_policy.h"
#include "session/script_player.h"
#include "backend/web/page_bridge.h"
#include "backend/web/page_frames.h"
#include "picture/picture.h"
#include "record/page_recorder.h"
#include "screen/console.h"
#include "shell/shell.h"

namespace vev {

namespace {

constexpr int exitRunFailed = 3;
// The page's clock and keys are looked at once every so many polls: a call
// out to JavaScript costs more than a whole poll of the display loop.
constexpr int pollsPerLook = 32;

// A {shot NAME} hands the picture to the page, which saves it as NAME.png.
void shotToPage(const Console& console, const std::string& name)
{
    const IndexedImage picture = renderIndexed(console);
    vevPageShot(name.c_str(), picture.index.data(), picture.width, picture.height);
}

// A shared link comes from anyone: its {shot}s would drop files on the
// viewer's machine.
void noShot(const Console&, const std::string&) {}

using ReplayState = PageReplayState;

class WebBackend final : public Backend {
public:
    explicit WebBackend(PageOptions options);

    void keyboardRead(Console& console, bool blocking) override;
    double timeOfDay() override;
    void bell() override;
    void collectTypedKeys(Console& console) override { takeKeys(console); }

    // The program ended: the page gets its last picture, and the end of a
    // replay that the program's end cut short.
    void showLastPicture(const Console& console);
    void replayEnded();

private:
    double now() const { return vevPageNow() - started_; }
    void lookAtPage(Console& console);
    void waitForKeys(Console& console);
    void pacePoll(Console& console);
    void takeKeys(Console& console);
    void followReplay();
    void endScript(ReplayState state);
    void reportReplay(ReplayState state);
    void setWaiting(bool waiting);
    double wakeTime(const Console& console, double from);
    void presentIfDue(const Console& console, bool aboutToSleep, double t);
    void present(const Console& console, const Look& look);

    double started_ = vevPageNow();
    ScriptPlayer player_;
    bool scriptPlaying_;
    bool replay_;
    int64_t reportedShare_ = -1; // the replay's progress last reported, in thousandths
    std::optional<double> clock_;
    bool mute_;
    PollPacer pacer_;
    PresentPolicy policy_;
    int pollsSinceLook_ = 0;
    bool waiting_ = false;
    IndexedImage shown_;
    IndexedImage next_;
    LookTracker looks_;
};

WebBackend::WebBackend(PageOptions options)
    : player_(std::move(options.script), options.replay ? noShot : shotToPage),
      scriptPlaying_(true),
      replay_(options.replay),
      clock_(options.clock),
      mute_(options.mute),
      pacer_(options.speed)
{
    std::array<uint8_t, 256 * 3> rgb{};
    const auto& palette = vgaPalette();
    for (size_t i = 0; i < palette.size(); ++i) {
        rgb[i * 3] = palette[i].r;
        rgb[i * 3 + 1] = palette[i].g;
        rgb[i * 3 + 2] = palette[i].b;
    }
    vevPagePalette(rgb.data(), static_cast<int>(palette.size()));
}

// A {clock} of the script holds while it plays, as in the window: the
// keyboard's keys after it meet the real clock (or clock=) again.
double WebBackend::timeOfDay()
{
    if (scriptPlaying_) {
        if (const auto scripted = player_.clock()) return *scripted;
    }
    return clock_ ? *clock_ : systemTimeOfDay();
}

// The window's tone, played by the page through Web Audio.
void WebBackend::bell()
{
    if (!mute_) vevPageBell(bellHertz, bellSeconds, bellVolume);
}

void WebBackend::keyboardRead(Console& console, bool blocking)
{
    if (!blocking && pacer_.limited()) pacePoll(console);
    if (scriptPlaying_) {
        // The page's keys wait in the ring until the script is used up.
        if (player_.keyboardRead(console) != ScriptPlayer::Read::UsedUp) {
            lookAtPage(console);
            return;
        }
        endScript(ReplayState::Done);
    }
    if (blocking && console.queuedKeys() == 0) {
        waitForKeys(console);
        return;
    }
    lookAtPage(console);
}

// While the program runs: now and then the keys, and a frame when one is due.
void WebBackend::lookAtPage(Console& console)
{
    if (++pollsSinceLook_ < pollsPerLook) return;
    pollsSinceLook_ = 0;
    if (!scriptPlaying_)
        takeKeys(console);
    else if (replay_)
        followReplay();
    setWaiting(false);
    presentIfDue(console, false, now());
}

// The program waits for a key: show the picture, then sleep until a key comes
// or the picture must blink.
void WebBackend::waitForKeys(Console& console)
{
    takeKeys(console);
    if (console.queuedKeys() > 0) return;
    const double t = now();
    presentIfDue(console, true, t);
    setWaiting(true);
    vevPageWait(wakeTime(console, t) - t, 1);
    takeKeys(console);
    if (console.queuedKeys() > 0) setWaiting(false);
}

// Holds the poll back until its turn under speed=, showing frames meanwhile.
// Keys typed meanwhile wait for the next look, but for a key that stops a
// replay: a slow replay would take many seconds to get there.
void WebBackend::pacePoll(Console& console)
{
    for (;;) {
        const bool watchKeys = scriptPlaying_ && replay_;
        if (watchKeys && vevPageKeysWaiting() != 0) endScript(ReplayState::Stopped);
        const double t = now();
        const double release = pacer_.releaseTime(t);
        if (t >= release) {
            pacer_.released(t);
            return;
        }
        presentIfDue(console, false, t);
        vevPageWait(release - t, watchKeys ? 1 : 0);
    }
}

// A key typed during a replay stops it and hands over to the keyboard. The
// key itself only stops: the viewer cannot know where the replay will be
// when the key arrives, and a key the program took there (a move, a menu
// choice, the q that leaves the display) would change the session by chance.
void WebBackend::followReplay()
{
    if (vevPageKeysWaiting() != 0) {
        endScript(ReplayState::Stopped);
        return;
    }
    reportReplay(ReplayState::Replaying);
}

void WebBackend::endScript(ReplayState state)
{
    scriptPlaying_ = false;
    if (!replay_) return;
    if (state == ReplayState::Stopped) {
        std::array<int32_t, 64> discarded{};
        while (vevPageTakeKeys(discarded.data(), static_cast<int>(discarded.size())) > 0) {
        }
    }
    reportReplay(state);
}

// While it plays, only when the share shown (in thousandths) changes.
void WebBackend::reportReplay(ReplayState state)
{
    const int64_t steps = player_.steps();
    const int64_t share = steps > 0 ? player_.played() * 1000 / steps : 1000;
    if (state == ReplayState::Replaying && share == reportedShare_) return;
    reportedShare_ = share;
    vevPageReplay(static_cast<double>(player_.played()), static_cast<double>(steps), static_cast<int>(state));
}

void WebBackend::takeKeys(Console& console)
{
    std::array<int32_t, 64> codes{};
    int count = 0;
    while ((count = vevPageTakeKeys(codes.data(), static_cast<int>(codes.size()))) > 0)
        for (int i = 0; i < count; ++i)
            if (const std::optional<Key> key = keyFromPage(codes[static_cast<size_t>(i)])) console.typeKey(*key);
}

void WebBackend::setWaiting(bool waiting)
{
    if (waiting == waiting_) return;
    waiting_ = waiting;
    vevPageState(waiting ? 1 : 0);
}

// The next blink toggle if the picture blinks; otherwise no limit (-1 from
// `from`), since nothing but a key can change it.
double WebBackend::wakeTime(const Console& console, double from)
{
    if (looks_.blinks(console, from)) return nextBlinkToggle(from);
    return from - 1;
}

void WebBackend::presentIfDue(const Console& console, bool aboutToSleep, double t)
{
    if (!policy_.frameDue(t, aboutToSleep)) return;
    const Look look = looks_.lookOf(console, t);
    if (!policy_.needsPresent(look)) return;
    present(console, look);
    policy_.presented(look, t);
}

void WebBackend::present(const Console& console, const Look& look)
{
    renderIndexed(console, PictureOptions{look.blinkOn, look.cursorOn}, next_);
    const RowSpan rows = changedRows(shown_, next_);
    if (rows.count > 0) {
        const size_t offset = static_cast<size_t>(rows.first) * static_cast<size_t>(next_.width);
        vevPageShow(next_.index.data() + offset, next_.width, next_.height, rows.first, rows.count);
    }
    std::swap(shown_, next_);
}

void WebBackend::showLastPicture(const Console& console)
{
    present(console, looks_.lookOf(console, now()));
}

// A recorded session that ends the program ends with its last key: the
// player never gets to say that it is used up.
void WebBackend::replayEnded()
{
    if (scriptPlaying_) endScript(ReplayState::Done);
}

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

std::optional<std::string> replayBytes()
{
    const int size = vevPageReplaySize();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0) vevPageReplayBytes(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

} // namespace

int runOnPage(const char* query)
{
    PageQuery parsed = readPageQuery(query, replayBytes());
    if (!parsed.options) {
        vevPageRefused(parsed.refusal.c_str(), parsed.badLink ? 1 : 0);
        return 2;
    }
    PageRecorder recorder = pageRecorder(*parsed.options);
    WebBackend backend(std::move(*parsed.options));
    Console console(backend);
    console.addObserver(recorder);
    int status = 0;
    try {
        status = runProgram(console);
    } catch (const RunEnded& ended) {
        status = ended.exitStatus;
    } catch (const std::exception& error) {
        std::cerr << "vev: " << error.what() << '\n';
        status = exitRunFailed;
    }
    backend.showLastPicture(console);
    backend.replayEnded();
    vevPageEnded(status);
    return status;
}

} // namespace vev
