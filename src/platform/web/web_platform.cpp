#include "platform/web/web_platform.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/common/bell_tone.h"
#include "platform/common/poll_rate.h"
#include "platform/common/present_loop.h"
#include "platform/common/replay_pace.h"
#include "platform/common/system_clock.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_frames.h"
#include "platform/web/page_replay.h"
#include "picture/picture.h"
#include "screen/console.h"
#include "session/session_runner.h"

namespace vev {

namespace {

using ReplayState = PageReplayState;

class WebPlatform final : public Platform {
public:
    explicit WebPlatform(const PageOptions& options);

    double realTimeOfDay() override { return systemTimeOfDay(); }
    bool pacesPolls() const override { return loop_.paced(); }
    // A link's recorded session plays as long as it took (but for its long
    // pauses); keys= plays as fast as it can.
    bool followsScriptTime() const override { return replay_; }
    void scriptTimeDue(SessionRunner& session, Console& console, double seconds) override;
    // A look at the page calls out of the program: one in so many reads.
    int readsPerLook() const override { return pollsPerLook; }
    void pacePoll(SessionRunner& session, Console& console) override;
    void scriptPlayed(SessionRunner& session, Console& console) override { lookAtPage(session, console); }
    // The page's keys wait in the ring until the script is used up.
    void scriptUsedUp(SessionRunner& session) override { reportEnd(session, ReplayState::Done); }
    bool keyboardRead(SessionRunner& session, Console& console, bool blocking) override;
    // A still loop rests until a key comes, as a prompt does.
    int64_t quietPolls() override { return std::numeric_limits<int64_t>::max() / 4; }
    int64_t stillPolls(SessionRunner& session, Console& console, int64_t passPolls, int64_t mostPolls) override;
    void bell() override;
    void collectTypedKeys(SessionRunner& session, Console& console) override { takeKeys(session, console); }
    bool showsReplays() const override { return true; }
    void replayDiffers(SessionRunner& session, Console& console, const CheckFailed& failed) override;
    // The page gets its last picture, and the end of a replay that the
    // program's end cut short.
    void runFinished(SessionRunner& session, Console& console) override;

private:
    double now() const { return vevPageNow() - started_; }
    void lookAtPage(SessionRunner& session, Console& console);
    void waitForKeys(SessionRunner& session, Console& console);
    void watchReplayKeys(SessionRunner& session, Console& console);
    void takeKeys(SessionRunner& session, Console& console);
    void followReplay(SessionRunner& session, Console& console);
    void stopReplay(SessionRunner& session, Console& console);
    bool followControl(SessionRunner& session, Console& console);
    bool holdPaused(SessionRunner& session, Console& console);
    void reportEnd(const SessionRunner& session, ReplayState state);
    void reportReplay(const SessionRunner& session, ReplayState state);
    void setWaiting(bool waiting);
    void present(const Console& console, const Look& look);

    double started_ = vevPageNow();
    bool replay_;
    int64_t reportedShare_ = -1; // the replay's progress last reported, in thousandths
    ReplayState reportedState_ = ReplayState::Replaying;
    bool mute_;
    PresentLoop loop_;
    int pollsSinceLook_ = 0;
    bool waiting_ = false;
    bool watchingKeys_ = false; // a paced poll of a replay wakes for a key, which stops it
    PollRate pollRate_; // the loop's pace while it runs, for the polls a rest stands for
    ReplayPace replayPace_;
    IndexedImage shown_;
    IndexedImage next_;
};

WebPlatform::WebPlatform(const PageOptions& options)
    : replay_(options.replay),
      mute_(options.mute),
      loop_(
          options.speed, [this] { return now(); },
          [this](const Console& console, const Look& look) { present(console, look); }),
      replayPace_(options.idleLimit, now())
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

// The window's tone, played by the page through Web Audio.
void WebPlatform::bell()
{
    if (!mute_) vevPageBell(bellHertz, bellSeconds, bellVolume);
}

bool WebPlatform::keyboardRead(SessionRunner& session, Console& console, bool blocking)
{
    if (blocking) pollRate_.stopped();
    if (blocking && console.state().keyQueue.size() == 0) {
        waitForKeys(session, console);
    } else if (++pollsSinceLook_ >= pollsPerLook) {
        pollsSinceLook_ = 0;
        lookAtPage(session, console);
    }
    return true;
}

// While the program runs, one read in pollsPerLook: the keys, and a frame
// when one is due.
void WebPlatform::lookAtPage(SessionRunner& session, Console& console)
{
    const double t = now();
    if (!session.scriptPlaying()) {
        pollRate_.polled(console.state().counts.polls, t);
        takeKeys(session, console);
    } else if (replay_) {
        followReplay(session, console);
    }
    setWaiting(false);
    loop_.presentIfDue(console, false, t);
}

// The program's loop stands still: the worker sleeps until a key comes (or
// the picture changes by itself, or a quarter of a second at most), then
// counts the polls the loop would have run meanwhile, in whole passes.
int64_t WebPlatform::stillPolls(SessionRunner& session, Console& console, int64_t passPolls, int64_t mostPolls)
{
    constexpr double longestRest = 0.25;
    pollRate_.stopped();
    takeKeys(session, console);
    if (!console.state().keyQueue.empty()) return 0;
    const double start = now();
    loop_.presentIfDue(console, true, start);
    const std::optional<double> change = loop_.nextChange(console, start);
    vevPageWait(std::min(change ? *change - start : longestRest, longestRest), 1);
    takeKeys(session, console);
    const int64_t passes = std::min(pollRate_.pollsIn(now() - start) / passPolls, mostPolls / passPolls);
    return passes * passPolls;
}

// The program waits for a key: show the picture, then sleep until a key comes
// or the picture must blink.
void WebPlatform::waitForKeys(SessionRunner& session, Console& console)
{
    takeKeys(session, console);
    if (console.state().keyQueue.size() > 0) return;
    const double t = now();
    loop_.presentIfDue(console, true, t);
    setWaiting(true);
    const std::optional<double> change = loop_.nextChange(console, t);
    vevPageWait(change ? *change - t : -1, 1); // nothing blinks: no limit
    takeKeys(session, console);
    if (console.state().keyQueue.size() > 0) setWaiting(false);
}

// The replay's key waits for its recorded time, the picture shown and
// blinking meanwhile; a key typed meanwhile stops the replay there, before
// the key it waited for.
void WebPlatform::scriptTimeDue(SessionRunner& session, Console& console, double seconds)
{
    // The viewer's pause or speed takes effect within a tenth of a second.
    constexpr double longestWait = 0.1;
    if (!followControl(session, console)) return;
    for (double wait = replayPace_.waitFor(seconds, now()); wait > 0; wait = replayPace_.waitFor(seconds, now())) {
        if (vevPageKeysWaiting() != 0) return stopReplay(session, console);
        const double t = now();
        reportReplay(session, ReplayState::Replaying);
        loop_.presentIfDue(console, true, t);
        const std::optional<double> change = loop_.nextChange(console, t);
        vevPageWait(std::min(change ? std::min(wait, *change - t) : wait, longestWait), 1);
        if (!followControl(session, console)) return;
    }
    replayPace_.played(seconds, now());
    pollRate_.stopped();
}

// Holds the poll back until its turn under speed=, showing frames meanwhile.
// Keys typed meanwhile wait for the next look, but for a key that stops a
// replay: a slow replay would take many seconds to get there.
void WebPlatform::pacePoll(SessionRunner& session, Console& console)
{
    if (!loop_.paced()) return;
    watchReplayKeys(session, console);
    loop_.pacePoll(console, [&](double seconds) {
        vevPageWait(seconds, watchingKeys_ ? 1 : 0);
        watchReplayKeys(session, console);
    });
}

void WebPlatform::watchReplayKeys(SessionRunner& session, Console& console)
{
    watchingKeys_ = session.scriptPlaying() && replay_;
    if (watchingKeys_ && vevPageKeysWaiting() != 0) stopReplay(session, console);
}

// A key typed during a replay stops it and hands over to the keyboard. The
// key itself only stops: the viewer cannot know where the replay will be
// when the key arrives, and a key the program took there (a move, a menu
// choice, the q that leaves the display) would change the session by chance.
void WebPlatform::followReplay(SessionRunner& session, Console& console)
{
    if (vevPageKeysWaiting() != 0) {
        stopReplay(session, console);
        return;
    }
    if (followControl(session, console)) reportReplay(session, ReplayState::Replaying);
}

// The viewer's speed and pause, from the replay bar; false when a key typed
// while paused stopped the replay.
bool WebPlatform::followControl(SessionRunner& session, Console& console)
{
    const int control = vevPageReplayControl();
    replayPace_.choose(static_cast<size_t>(control >> 1));
    return (control & 1) == 0 || holdPaused(session, console);
}

// Paused, the program stands still at this read of the replay, no poll
// counted, and the picture holds as it was shown (a blink stops too) until
// the viewer plays on; a key stops the replay here, as it would have while
// it played.
bool WebPlatform::holdPaused(SessionRunner& session, Console& console)
{
    constexpr double pauseLook = 0.1;
    const double start = now();
    reportReplay(session, ReplayState::Paused);
    while ((vevPageReplayControl() & 1) != 0) {
        if (vevPageKeysWaiting() != 0) {
            stopReplay(session, console);
            return false;
        }
        vevPageWait(pauseLook, 1);
    }
    replayPace_.heldFor(now() - start);
    pollRate_.stopped();
    replayPace_.choose(static_cast<size_t>(vevPageReplayControl() >> 1));
    reportReplay(session, ReplayState::Replaying);
    return true;
}

void WebPlatform::stopReplay(SessionRunner& session, Console& console)
{
    session.endScript(console);
    std::array<int32_t, 64> discarded{};
    while (vevPageTakeKeys(discarded.data(), static_cast<int>(discarded.size())) > 0) {
    }
    reportReplay(session, ReplayState::Stopped);
}

// A replay that no longer shows what was recorded stops there (the session
// holds it until a key): the page's bar says where and what.
void WebPlatform::replayDiffers(SessionRunner& session, Console& /*console*/, const CheckFailed& failed)
{
    if (!replay_) return;
    vevPageReplayDiffers(("the link's session: " + std::string(failed.what())).c_str());
    reportReplay(session, ReplayState::Differs);
}

void WebPlatform::reportEnd(const SessionRunner& session, ReplayState state)
{
    if (replay_) reportReplay(session, state);
}

// While it plays, only when the share shown (in thousandths) changes.
void WebPlatform::reportReplay(const SessionRunner& session, ReplayState state)
{
    const int64_t steps = session.player().steps();
    const int64_t played = session.player().played();
    const int64_t share = steps > 0 ? played * 1000 / steps : 1000;
    if (state == ReplayState::Replaying && state == reportedState_ && share == reportedShare_) return;
    reportedShare_ = share;
    reportedState_ = state;
    vevPageReplay(static_cast<double>(played), static_cast<double>(steps), static_cast<int>(state));
}

void WebPlatform::takeKeys(SessionRunner& session, Console& console)
{
    std::array<int32_t, 64> codes{};
    int count = 0;
    while ((count = vevPageTakeKeys(codes.data(), static_cast<int>(codes.size()))) > 0)
        for (int i = 0; i < count; ++i)
            if (const std::optional<Key> key = keyFromPage(codes[static_cast<size_t>(i)]))
                session.typeKey(console, *key);
}

void WebPlatform::setWaiting(bool waiting)
{
    if (waiting == waiting_) return;
    waiting_ = waiting;
    vevPageState(waiting ? 1 : 0);
}

void WebPlatform::present(const Console& console, const Look& look)
{
    renderIndexed(console.state(), PictureOptions{look.blinkOn, look.cursorOn}, next_);
    const RowSpan rows = changedRows(shown_, next_);
    if (rows.count > 0) {
        const size_t offset = static_cast<size_t>(rows.first) * static_cast<size_t>(next_.width);
        vevPageShow(next_.index.data() + offset, next_.width, next_.height, rows.first, rows.count);
    }
    std::swap(shown_, next_);
}

// A recorded session that ends the program ends with its last key: the
// player never gets to say that it is used up.
void WebPlatform::runFinished(SessionRunner& session, Console& console)
{
    present(console, loop_.lookOf(console, now()));
    if (!session.scriptPlaying()) return;
    session.endScript(console);
    reportEnd(session, ReplayState::Done);
}

void shotToPage(const ConsoleState& state, const std::string& name)
{
    const IndexedImage picture = renderIndexed(state);
    vevPageShot(name.c_str(), picture.index.data(), picture.width, picture.height);
}

void noShot(const ConsoleState&, const std::string&) {}

} // namespace

std::unique_ptr<Platform> pagePlatform(const PageOptions& options) { return std::make_unique<WebPlatform>(options); }

ScriptPlayer::ShotTaker pageShots(bool replay) { return replay ? noShot : shotToPage; }

std::optional<std::string> pageReplayBytes()
{
    const int size = vevPageReplaySize();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0) vevPageReplayBytes(reinterpret_cast<uint8_t*>(bytes.data()), size);
    return bytes;
}

} // namespace vev
