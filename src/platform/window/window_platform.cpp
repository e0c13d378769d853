#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/common/poll_rate.h"
#include "platform/common/present_loop.h"
#include "platform/common/system_clock.h"
#include "platform/window/frame_geometry.h"
#include "platform/window/key_map.h"
#include "platform/window/sdl_window.h"
#include "platform/window/speaker.h"
#include "platform/window/x11_place.h"
#include "platform/window/x11_watch.h"
#include "output/screenshot.h"
#include "picture/picture.h"
#include "screen/console.h"
#include "session/session_runner.h"

namespace vev {

namespace {

constexpr double titleNoticeSeconds = 3.0;
// A sleep on events wakes at least this often, so a title notice ends in time
// even on a screen with nothing blinking.
constexpr double longestSleep = 0.25;

class WindowPlatform final : public Platform {
public:
    WindowPlatform(const WindowOptions& options, SdlWindow sdl);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    double realTimeOfDay() override { return systemTimeOfDay(); }
    bool pacesPolls() const override { return loop_.paced(); }
    bool followsScriptTime() const override { return true; }
    void scriptTimeDue(SessionRunner& session, Console& console, double seconds) override;
    void pacePoll(SessionRunner& session, Console& console) override;
    void scriptPlayed(SessionRunner& session, Console& console) override;
    bool keyboardRead(SessionRunner& session, Console& console, bool blocking) override;
    // A still loop rests on the window's events, as a prompt does.
    int64_t quietPolls() override { return std::numeric_limits<int64_t>::max() / 4; }
    int64_t stillPolls(SessionRunner& session, Console& console, int64_t passPolls, int64_t mostPolls) override;
    void bell() override { speaker_.ring(); }
    bool showsReplays() const override { return true; }
    void replayDiffers(SessionRunner& session, Console& console, const CheckFailed& failed) override;
    // Keys still waiting in the window's events were typed ahead too.
    void collectTypedKeys(SessionRunner& session, Console& console) override { pumpEvents(session, console); }
    void sessionRestarted(SessionRunner& session) override;

    // A first, black frame, so the window never shows what lay in its memory.
    void presentBlank();

private:
    double now() const;
    // `livePoll`: a poll of the platform's own keyboard, timed for the loop's
    // pace (a replay's reads go faster than any live loop).
    void lookAtEvents(SessionRunner& session, Console& console, bool livePoll);
    void sleepOnEvents(SessionRunner& session, Console& console, double until);
    void pumpEvents(SessionRunner& session, Console& console);
    void handleEvent(const SDL_Event& event, SessionRunner& session, Console& console);
    void present(const Console& console, const Look& look);
    void toggleFullscreen();
    void fillScreenUnmanaged();
    void saveScreenshot(Console& console);
    void markMoment(Console& console);
    void saveState(const Console& console);
    void loadState();
    void pause(SessionRunner& session, Console& console);
    void changeSpeed(bool faster);
    void showTitle(const std::string& title, double seconds);
    double wakeTime(const Console& console, double from);

    SdlWindow sdl_;
    Speaker speaker_; // after sdl_: closed before SDL goes
    SDL_Window* window_;     // sdl_'s, for short
    SDL_Renderer* renderer_; // likewise
    std::array<Uint32, 256> argb_{};
    IndexedImage indexed_;

    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    PresentLoop loop_;
    KeyboardTranslator translator_;

    bool fullscreen_ = false;
    WindowSize windowedSize_;
    std::optional<double> titleRestoreAt_;
    // The loop's own pace, running: its polls and their seconds, from the
    // end of each rest to the next.
    PollRate pollRate_;
    std::string restingTitle_ = windowTitle; // what a title notice gives way to
    int marksMade_ = 0;
    std::function<std::string(const Console&)> stateHere_;
    ReplayPace replayPace_;
    bool paused_ = false;
    double pausedSeconds_ = 0; // all the pauses so far
    double idleLimit_;
    std::string restartNotice_; // what the title says once the session has started again
};

WindowPlatform::WindowPlatform(const WindowOptions& options, SdlWindow sdl)
    : sdl_(std::move(sdl)),
      speaker_(options.mute),
      window_(sdl_.window.get()),
      renderer_(sdl_.renderer.get()),
      loop_(
          options.speed, [this] { return now(); },
          [this](const Console& console, const Look& look) { present(console, look); }),
      fullscreen_(options.fullscreen),
      windowedSize_(initialWindowSize(options.scale)),
      stateHere_(options.stateHere),
      replayPace_(options.idleLimit, now()),
      idleLimit_(options.idleLimit)
{
    const auto& palette = vgaPalette();
    for (size_t i = 0; i < palette.size(); ++i)
        argb_[i] = 0xFF000000u | Uint32{palette[i].r} << 16 | Uint32{palette[i].g} << 8 | Uint32{palette[i].b};
    sdl_.video->runStarted = true;
    if (fullscreen_) fillScreenUnmanaged();
}

WindowPlatform::~WindowPlatform()
{
    if (!x11DisplayLost()) return;
    // Nothing may be asked of SDL once the server is gone: its objects are
    // left as they are (SDL still holds them) for the process's end.
    (void)sdl_.graphicsTexture.release();
    (void)sdl_.textTexture.release();
    (void)sdl_.renderer.release();
    (void)sdl_.window.release();
    sdl_.video->displayLost = true;
}

double WindowPlatform::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
}

// Holds the poll back until its turn under --speed, showing frames and
// answering events meanwhile.
void WindowPlatform::pacePoll(SessionRunner& session, Console& console)
{
    if (!loop_.paced()) return;
    loop_.pacePoll(console, [&](double wait) {
        if (wait >= 0.002) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(wait * 1000))) handleEvent(event, session, console);
            pumpEvents(session, console);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    });
}

// The replay's key waits for its recorded time, the window showing frames and
// answering events meanwhile (a pause holds it, a change of speed takes
// effect at once).
void WindowPlatform::scriptTimeDue(SessionRunner& session, Console& console, double seconds)
{
    for (double wait = replayPace_.waitFor(seconds, now()); wait > 0; wait = replayPace_.waitFor(seconds, now()))
        sleepOnEvents(session, console, std::min(now() + wait, wakeTime(console, now())));
    replayPace_.played(seconds, now());
    pollRate_.stopped();
}

// The script types; the window still shows it and answers to events.
void WindowPlatform::scriptPlayed(SessionRunner& session, Console& console) { lookAtEvents(session, console, false); }

bool WindowPlatform::keyboardRead(SessionRunner& session, Console& console, bool blocking)
{
    if (blocking) pollRate_.stopped();
    if (blocking && console.state().keyQueue.size() == 0) {
        pumpEvents(session, console);
        if (console.state().keyQueue.size() == 0) sleepOnEvents(session, console, wakeTime(console, now()));
        return true;
    }
    lookAtEvents(session, console, !blocking);
    return true;
}

// One clock read per poll: the display loop polls about a million times a
// second, and reading the clock is a good part of what a poll costs here.
void WindowPlatform::lookAtEvents(SessionRunner& session, Console& console, bool livePoll)
{
    const double t = now();
    if (livePoll) pollRate_.polled(console.state().counts.polls, t);
    if (loop_.policy().pumpDue(t)) pumpEvents(session, console);
    loop_.presentIfDue(console, false, t);
}

// When the picture next needs redrawing on its own: a blink toggle if
// anything blinks, the end of a title notice, and never later than
// longestSleep.
double WindowPlatform::wakeTime(const Console& console, double from)
{
    double wake = from + longestSleep;
    if (const auto change = loop_.nextChange(console, from)) wake = std::min(wake, *change);
    if (titleRestoreAt_) wake = std::min(wake, *titleRestoreAt_);
    return wake;
}

void WindowPlatform::sleepOnEvents(SessionRunner& session, Console& console, double until)
{
    loop_.presentIfDue(console, true, now());
    const double wait = std::max(0.0, until - now());
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000)))) handleEvent(event, session, console);
    pumpEvents(session, console);
}

// Sleeps on the events until a key or another event comes (or the picture
// changes by itself), then counts the polls the loop would have run
// meanwhile, in whole passes: a recording made so replays exactly, and its
// waits keep their meaning in time.
int64_t WindowPlatform::stillPolls(SessionRunner& session, Console& console, int64_t passPolls, int64_t mostPolls)
{
    pollRate_.stopped();
    if (!console.state().keyQueue.empty()) return 0;
    const double start = now();
    const double pausedBefore = pausedSeconds_;
    sleepOnEvents(session, console, wakeTime(console, start));
    // A pause meanwhile counts no polls.
    const double rested = std::max(now() - start - (pausedSeconds_ - pausedBefore), 0.0);
    const int64_t passes = std::min(pollRate_.pollsIn(rested) / passPolls, mostPolls / passPolls);
    return passes * passPolls;
}

void WindowPlatform::pumpEvents(SessionRunner& session, Console& console)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, session, console);
    checkDisplay();
    const double t = now();
    loop_.policy().pumped(t);
    if (titleRestoreAt_ && t >= *titleRestoreAt_) {
        SDL_SetWindowTitle(window_, restingTitle_.c_str());
        titleRestoreAt_.reset();
    }
}

void WindowPlatform::handleEvent(const SDL_Event& event, SessionRunner& session, Console& console)
{
    switch (event.type) {
    case SDL_QUIT: // the close button, or Ctrl+C in the terminal
        throw RunEnded{0};
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        const KeyAction action = translator_.keyDown(keysym.scancode, keysym.mod, event.key.repeat != 0);
        if (action.key) session.typeKey(console, action.key);
        if (action.command == WindowCommand::ToggleFullscreen) toggleFullscreen();
        if (action.command == WindowCommand::Screenshot) saveScreenshot(console);
        if (action.command == WindowCommand::Mark) markMoment(console);
        if (action.command == WindowCommand::SaveState) saveState(console);
        if (action.command == WindowCommand::LoadState) loadState();
        if (action.command == WindowCommand::Faster || action.command == WindowCommand::Slower)
            changeSpeed(action.command == WindowCommand::Faster);
        if (action.command == WindowCommand::Pause) {
            if (paused_) paused_ = false; // the pause below, further up the stack, ends
            else pause(session, console);
        }
        break;
    }
    case SDL_TEXTINPUT:
        for (Key key : translator_.textInput(event.text.text)) session.typeKey(console, key);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw RunEnded{0};
        // Anything that may have lost or resized the picture gets a new frame.
        loop_.policy().invalidate();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        loop_.policy().invalidate();
        break;
    default:
        break;
    }
}

void WindowPlatform::presentBlank()
{
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void WindowPlatform::present(const Console& console, const Look& look)
{
    renderIndexed(console.state(), PictureOptions{look.blinkOn, look.cursorOn}, indexed_);
    SDL_Texture* texture = indexed_.width == screenWidth ? sdl_.graphicsTexture.get() : sdl_.textTexture.get();
    void* pixels = nullptr;
    int pitch = 0;
    // A texture that cannot be locked would leave the window black for the
    // rest of the run: the run ends with a message instead.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        throw std::runtime_error(std::string("SDL could not lock the picture's texture: ") + SDL_GetError());
    for (int y = 0; y < indexed_.height; ++y) {
        const uint8_t* source = indexed_.index.data() + static_cast<size_t>(y) * indexed_.width;
        auto* target = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < indexed_.width; ++x) target[x] = argb_[source[x]];
    }
    SDL_UnlockTexture(texture);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height); // drawable pixels: sharp on high-DPI screens
    const FrameRect frame = letterbox(width, height);
    const SDL_Rect target{frame.x, frame.y, frame.w, frame.h};
    // Only bars need the clear; a 4:3 window is covered by the picture, and
    // the software renderer would fill every pixel twice.
    if (frame.w != width || frame.h != height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
    checkDisplay();
}

void WindowPlatform::toggleFullscreen()
{
    if (fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedSize_.width, windowedSize_.height);
        // SDL has the window's place from before fullscreen back.
        SDL_Rect place;
        SDL_GetWindowPosition(window_, &place.x, &place.y);
        SDL_GetWindowSize(window_, &place.w, &place.h);
        placeUnmanaged(window_, place);
    } else {
        SDL_GetWindowSize(window_, &windowedSize_.width, &windowedSize_.height);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fillScreenUnmanaged();
    }
    fullscreen_ = !fullscreen_;
    loop_.policy().invalidate();
}

// Desktop fullscreen is the whole of the window's display.
void WindowPlatform::fillScreenUnmanaged()
{
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) placeUnmanaged(window_, screen);
}

void WindowPlatform::saveScreenshot(Console& console)
{
    const std::time_t clockNow = std::time(nullptr);
    std::tm local{};
    localtime_r(&clockNow, &local);
    std::filesystem::path file;
    for (int attempt = 1; attempt < 100; ++attempt) {
        file = screenshotFileName(local, attempt);
        if (!std::filesystem::exists(file)) break;
    }
    try {
        const Look look = loop_.lookOf(console, now());
        writeScreenshot(file, renderIndexed(console.state(), PictureOptions{look.blinkOn, look.cursorOn}));
        std::cerr << "vev: screenshot saved as " << std::filesystem::absolute(file).string() << '\n';
        showTitle(std::string(windowTitle) + " - screenshot saved as " + file.string(), titleNoticeSeconds);
    } catch (const std::exception& error) {
        std::cerr << "vev: screenshot not saved: " << error.what() << '\n';
        showTitle(std::string(windowTitle) + " - screenshot not saved (see the terminal)", titleNoticeSeconds);
        return;
    }
    console.screenshotSaved(file.stem().string()); // a recording replays it as {shot NAME}
}

// Marks are numbered in the order made, from 1: a name short enough to say
// in the title and to seek to (--seek mark:N).
void WindowPlatform::markMoment(Console& console)
{
    const std::string name = std::to_string(++marksMade_);
    console.markMade(name);
    std::cerr << "vev: mark " << name << " made\n";
    showTitle(std::string(windowTitle) + " - mark " + name + " made", titleNoticeSeconds);
}

// The program stands still where it is, at a keyboard read, until Pause
// again: no poll is counted meanwhile, and the window shows the picture and
// answers its other events (keys typed wait for the program, as ever).
void WindowPlatform::pause(SessionRunner& session, Console& console)
{
    paused_ = true;
    const double start = now();
    const std::string resting = restingTitle_;
    restingTitle_ = std::string(windowTitle) + " - paused (Pause goes on)";
    SDL_SetWindowTitle(window_, restingTitle_.c_str());
    titleRestoreAt_.reset();
    std::cerr << "vev: paused\n";
    while (paused_) sleepOnEvents(session, console, wakeTime(console, now()));
    const double held = now() - start;
    pausedSeconds_ += held;
    replayPace_.heldFor(held);
    pollRate_.stopped();
    restingTitle_ = resting;
    showTitle(std::string(windowTitle) + " - going on", titleNoticeSeconds);
    std::cerr << "vev: going on\n";
}

void WindowPlatform::changeSpeed(bool faster)
{
    const bool changed = faster ? replayPace_.faster() : replayPace_.slower();
    const std::string speed = replayPace_.speedName();
    std::cerr << "vev: replay speed " << speed << (changed ? "" : faster ? " (the fastest)" : " (the slowest)") << '\n';
    showTitle(std::string(windowTitle) + " - replay speed " + speed, titleNoticeSeconds);
}

// The state is written whole or not at all: a new file, never one of the
// same name (a second state within the second gets -2, -3, ...).
void WindowPlatform::saveState(const Console& console)
{
    if (!stateHere_) return;
    const std::time_t clockNow = std::time(nullptr);
    std::tm local{};
    localtime_r(&clockNow, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "vev-state-%Y%m%d-%H%M%S", &local);
    std::filesystem::path file;
    for (int attempt = 1; attempt < 100; ++attempt) {
        file = std::string(stamp) + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".keys";
        if (!std::filesystem::exists(file)) break;
    }
    const std::string state = stateHere_(console);
    std::ofstream out(file, std::ios::binary);
    out << state;
    out.close();
    if (!out) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::cerr << "vev: state not saved: cannot write " << file.string() << '\n';
        showTitle(std::string(windowTitle) + " - state not saved (see the terminal)", titleNoticeSeconds);
        return;
    }
    std::cerr << "vev: state saved as " << std::filesystem::absolute(file).string() << '\n';
    showTitle(std::string(windowTitle) + " - state saved as " + file.string(), titleNoticeSeconds);
}

// The newest state by name, which holds the time it was saved at; none in
// the folder, or one that is no key script, changes nothing but the title.
void WindowPlatform::loadState()
{
    std::optional<std::filesystem::path> newest;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("vev-state-") || !name.ends_with(".keys") || !entry.is_regular_file(error)) continue;
        if (!newest || name > newest->filename().string()) newest = entry.path().filename();
    }
    if (!newest) {
        std::cerr << "vev: no state to load: no vev-state-*.keys in this folder\n";
        showTitle(std::string(windowTitle) + " - no state to load in this folder", titleNoticeSeconds);
        return;
    }
    std::ifstream in(*newest, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KeyScript script;
    try {
        if (!in && !in.eof()) throw std::runtime_error("cannot read it");
        script = parseKeyScript(text);
    } catch (const std::exception& failure) {
        std::cerr << "vev: state not loaded: " << newest->string() << ": " << failure.what() << '\n';
        showTitle(std::string(windowTitle) + " - state not loaded (see the terminal)", titleNoticeSeconds);
        return;
    }
    std::cerr << "vev: loading the state " << std::filesystem::absolute(*newest).string() << '\n';
    restartNotice_ = std::string(windowTitle) + " - state " + newest->string() + " loaded";
    throw Restart{std::move(script)};
}

// What this window kept of the session before no longer holds; what it
// shows does not change until the new session draws.
void WindowPlatform::sessionRestarted(SessionRunner& /*session*/)
{
    paused_ = false;
    replayPace_ = ReplayPace(idleLimit_, now());
    pollRate_.stopped();
    restingTitle_ = windowTitle;
    showTitle(restartNotice_, titleNoticeSeconds);
    loop_.policy().invalidate();
}

// A replay that no longer shows what was recorded stops there: the title
// says so for good, and the program does not go on (a display loop would
// draw over the picture) until a key, which only ends the wait: nobody could
// know where the program was when it came.
void WindowPlatform::replayDiffers(SessionRunner& /*session*/, Console& /*console*/, const CheckFailed& failed)
{
    restingTitle_ = std::string(windowTitle) + " - the replay stopped at line " + std::to_string(failed.place.line) +
                    ", column " + std::to_string(failed.place.column) +
                    ": it differs from the recording there (see the terminal)";
    SDL_SetWindowTitle(window_, restingTitle_.c_str());
    titleRestoreAt_.reset();
}

void WindowPlatform::showTitle(const std::string& title, double seconds)
{
    SDL_SetWindowTitle(window_, title.c_str());
    titleRestoreAt_ = now() + seconds;
}

} // namespace

std::unique_ptr<Platform> openWindowPlatform(WindowOptions options, std::string& error)
{
    SdlWindow sdl;
    sdl.video = startVideo(windowTitle, error);
    if (!sdl.video) return nullptr;
    if (!openWindow(options.scale, options.fullscreen, sdl, error)) return nullptr;
    auto platform = std::make_unique<WindowPlatform>(options, std::move(sdl));
    platform->presentBlank();
    return platform;
}

} // namespace vev
