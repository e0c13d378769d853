#include "backend/window/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/common/bell_tone.h"
#include "script/clock.h"
#include "session/script_player.h"
#include "backend/window/frame_geometry.h"
#include "backend/window/key_map.h"
#include "backend/common/present_policy.h"
#include "backend/window/x11_watch.h"
#include "picture/icon.h"
#include "picture/picture.h"
#include "output/snapshot.h"
#include "screen/console.h"

namespace vev {

namespace {

constexpr const char* windowTitle = "Vev";
constexpr double titleNoticeSeconds = 3.0;
// A sleep on events wakes at least this often, so a title notice ends in time
// even on a screen with nothing blinking.
constexpr double longestSleep = 0.25;

// SDL picks one of these when nothing else works and reports success, but
// nobody can see their window ("evdev" is the dummy driver with a keyboard).
bool isInvisibleDriver(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// SDL's video drivers that can show a window here, in SDL's order of
// preference. Wayland needs XDG_RUNTIME_DIR to find its socket; without it,
// trying Wayland only makes its library print a complaint of its own.
std::string visibleVideoDrivers()
{
    const bool waylandReachable = std::getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (isInvisibleDriver(driver) || (!waylandReachable && std::strcmp(driver, "wayland") == 0)) continue;
        if (!list.empty()) list += ',';
        list += driver;
    }
    return list;
}

// SDL wakes its own event wait with messages to the window over a second X
// connection, and SDL_Quit can meet an X error about one of them once the
// window is gone; Xlib's default handler then ends the process with status 1,
// so a closed window would end the run as if it had failed. On X the process
// is about to exit anyway and the server frees the window and everything else
// of ours when the connection drops, so SDL is not shut down there.
bool sdlQuitAtTheEnd()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "x11") != 0;
}

std::string noDisplayMessage(const std::string& why)
{
    return "vev: no display to open the window on (" + why + "); run with --headless to play without one";
}

// SDL's objects, each handed back to SDL by its own destroy function, so that
// nothing is left behind on any way out of the start-up or the run.
struct SdlDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowHandle = std::unique_ptr<SDL_Window, SdlDestroy>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDestroy>;

// SDL's video subsystem, shut down when the last of SDL's objects is gone:
// always when the start-up fails, at the end of a run only where that is
// safe (see sdlQuitAtTheEnd).
class SdlVideo {
public:
    SdlVideo() = default;
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    ~SdlVideo()
    {
        if (displayLost) return;
        if (!runStarted || sdlQuitAtTheEnd()) SDL_Quit();
    }
    bool runStarted = false;
    bool displayLost = false; // SDL's teardown would wait for ever on the dead connection
};

// The X server went away under the window: the run ends with status 3.
struct DisplayLost : std::runtime_error {
    DisplayLost()
        : std::runtime_error("the X server closed the window's connection (the session ended or the server "
                             "stopped); the run ends here")
    {
    }
};

// Everything SDL gives the window, in the order it is made; members are
// destroyed in the reverse order, the textures first and SDL itself last.
struct SdlWindow {
    std::unique_ptr<SdlVideo> video;
    WindowHandle window;
    RendererHandle renderer;
    TextureHandle textTexture;     // 720 x 400, for text screens
    TextureHandle graphicsTexture; // 320 x 200
};

// The bell through SDL's audio. The device is opened at the first bell, so
// that a run that never rings touches no sound system; a machine without a
// sound device stays silent, without a word.
class Speaker {
public:
    explicit Speaker(bool muted) : muted_(muted) {}
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    ~Speaker()
    {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Starts the tone; one still sounding starts over, as a speaker's would
    // when keys keep coming.
    void ring()
    {
        if (muted_) return;
        if (!tried_) open();
        if (device_ == 0) return;
        SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof tone_[0]));
    }

private:
    void open()
    {
        tried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        tone_ = bellSamples(wanted.freq);
        SDL_PauseAudioDevice(device_, 0);
    }

    bool muted_;
    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<int16_t> tone_;
};

class WindowBackend final : public Backend {
public:
    WindowBackend(WindowOptions options, SdlWindow sdl);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void keyboardRead(Console& console, bool blocking) override;
    double timeOfDay() override;
    void bell() override;
    void collectTypedKeys(Console& console) override;

    // A first, black frame, so the window never shows what lay in its memory.
    void presentBlank();

private:
    void checkDisplay();
    double now() const;
    void readKeyboard(Console& console, bool blocking);
    void pacePoll(Console& console);
    void sleepOnEvents(Console& console, double until);
    void pumpEvents(Console& console);
    void handleEvent(const SDL_Event& event, Console& console);
    void typeKey(Console& console, Key key);
    void presentIfDue(const Console& console, bool aboutToSleep, double t);
    void present(const Console& console, const Look& look);
    void toggleFullscreen();
    void measureWindow();
    void saveScreenshot(Console& console);
    void showTitle(const std::string& title, double seconds);
    double wakeTime(const Console& console, double from);

    SdlWindow sdl_;
    Speaker speaker_; // after sdl_: closed before SDL goes
    SDL_Window* window_;     // sdl_'s, for short
    SDL_Renderer* renderer_; // likewise
    std::array<Uint32, 256> argb_{};
    IndexedImage indexed_;

    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    PresentPolicy policy_;
    PollPacer pacer_;
    KeyboardTranslator translator_;
    ScriptPlayer player_;
    bool scriptPlaying_;
    std::deque<Key> keysAfterScript_; // typed on the keyboard while the script plays
    std::optional<double> clock_;
    const volatile std::sig_atomic_t* stopSignal_;

    bool fullscreen_ = false;
    WindowSize windowedSize_;
    WindowSize realSize_; // as the X server has it; {0, 0} off X11
    std::optional<double> titleRestoreAt_;
    LookTracker looks_;
};

WindowBackend::WindowBackend(WindowOptions options, SdlWindow sdl)
    : sdl_(std::move(sdl)),
      speaker_(options.mute),
      window_(sdl_.window.get()),
      renderer_(sdl_.renderer.get()),
      pacer_(options.speed),
      player_(std::move(options.script), snapshotFiles(options.snapshotDirectory)),
      scriptPlaying_(player_.hasSteps()),
      clock_(options.clock),
      stopSignal_(options.stopSignal),
      fullscreen_(options.fullscreen),
      windowedSize_(initialWindowSize(options.scale))
{
    const auto& palette = vgaPalette();
    for (size_t i = 0; i < palette.size(); ++i)
        argb_[i] = 0xFF000000u | Uint32{palette[i].r} << 16 | Uint32{palette[i].g} << 8 | Uint32{palette[i].b};
    sdl_.video->runStarted = true;
    measureWindow();
}

WindowBackend::~WindowBackend()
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

// Every SDL call may be the one that met the lost connection; the X library
// returns from it (x11_watch), and the run ends at the next check.
void WindowBackend::checkDisplay()
{
    if (x11DisplayLost()) throw DisplayLost();
}

double WindowBackend::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
}

// While a script plays, its {clock} items set the clock, so that a recorded
// session replays exactly; the keyboard's keys after it meet the real clock
// (or --clock) again.
double WindowBackend::timeOfDay()
{
    if (scriptPlaying_) {
        if (const auto scripted = player_.clock()) return *scripted;
    }
    return clock_ ? *clock_ : systemTimeOfDay();
}

void WindowBackend::bell() { speaker_.ring(); }

// Keys still waiting in the window's events, and those typed while a script
// played, were typed ahead as much as those in the console's queue.
void WindowBackend::collectTypedKeys(Console& console)
{
    pumpEvents(console);
    for (Key key : keysAfterScript_) console.typeKey(key);
    keysAfterScript_.clear();
}

void WindowBackend::keyboardRead(Console& console, bool blocking)
{
    if (stopSignal_ != nullptr && *stopSignal_ != 0) throw RunEnded{128 + *stopSignal_, *stopSignal_};
    if (!blocking && pacer_.limited()) pacePoll(console);
    if (scriptPlaying_) {
        if (player_.keyboardRead(console) != ScriptPlayer::Read::UsedUp) {
            // The script types; the window still shows it and answers to events.
            const double t = now();
            if (policy_.pumpDue(t)) pumpEvents(console);
            presentIfDue(console, false, t);
            return;
        }
        scriptPlaying_ = false;
        for (Key key : keysAfterScript_) console.typeKey(key);
        keysAfterScript_.clear();
    }
    readKeyboard(console, blocking);
}

void WindowBackend::readKeyboard(Console& console, bool blocking)
{
    if (blocking && console.queuedKeys() == 0) {
        pumpEvents(console);
        if (console.queuedKeys() == 0) sleepOnEvents(console, wakeTime(console, now()));
        return;
    }
    // One clock read per poll: the display loop polls about a million times a
    // second, and reading the clock is a good part of what a poll costs here.
    const double t = now();
    if (policy_.pumpDue(t)) pumpEvents(console);
    presentIfDue(console, false, t);
}

// Holds the poll back until its turn under --speed, showing frames meanwhile.
void WindowBackend::pacePoll(Console& console)
{
    for (;;) {
        const double t = now();
        const double release = pacer_.releaseTime(t);
        if (t >= release) {
            pacer_.released(t);
            return;
        }
        presentIfDue(console, false, t);
        const double wait = release - t;
        if (wait >= 0.002) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(wait * 1000))) handleEvent(event, console);
            pumpEvents(console);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
}

// When the picture next needs redrawing on its own: a blink toggle if
// anything blinks, the end of a title notice, and never later than
// longestSleep.
double WindowBackend::wakeTime(const Console& console, double from)
{
    double wake = from + longestSleep;
    if (looks_.blinks(console, from)) wake = std::min(wake, nextBlinkToggle(from));
    if (titleRestoreAt_) wake = std::min(wake, *titleRestoreAt_);
    return wake;
}

void WindowBackend::sleepOnEvents(Console& console, double until)
{
    presentIfDue(console, true, now());
    const double wait = std::max(0.0, until - now());
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000)))) handleEvent(event, console);
    pumpEvents(console);
}

void WindowBackend::pumpEvents(Console& console)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, console);
    checkDisplay();
    const double t = now();
    policy_.pumped(t);
    if (titleRestoreAt_ && t >= *titleRestoreAt_) {
        SDL_SetWindowTitle(window_, windowTitle);
        titleRestoreAt_.reset();
    }
}

void WindowBackend::handleEvent(const SDL_Event& event, Console& console)
{
    switch (event.type) {
    case SDL_QUIT: // the close button, or Ctrl+C in the terminal
        throw RunEnded{0};
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        const KeyAction action = translator_.keyDown(keysym.scancode, keysym.mod, event.key.repeat != 0);
        if (action.key) typeKey(console, action.key);
        if (action.command == WindowCommand::ToggleFullscreen) toggleFullscreen();
        if (action.command == WindowCommand::Screenshot) saveScreenshot(console);
        break;
    }
    case SDL_TEXTINPUT:
        for (Key key : translator_.textInput(event.text.text)) typeKey(console, key);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw RunEnded{0};
        // Anything that may have lost or resized the picture gets a new frame.
        policy_.invalidate();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        policy_.invalidate();
        break;
    default:
        break;
    }
}

void WindowBackend::typeKey(Console& console, Key key)
{
    if (scriptPlaying_)
        keysAfterScript_.push_back(key);
    else
        console.typeKey(key);
}

void WindowBackend::presentIfDue(const Console& console, bool aboutToSleep, double t)
{
    if (!policy_.frameDue(t, aboutToSleep)) return;
    const Look look = looks_.lookOf(console, t);
    if (!policy_.needsPresent(look)) return;
    present(console, look);
    checkDisplay();
    policy_.presented(look, t);
}

void WindowBackend::presentBlank()
{
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void WindowBackend::present(const Console& console, const Look& look)
{
    renderIndexed(console, PictureOptions{look.blinkOn, look.cursorOn}, indexed_);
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
    WindowSize believed;
    SDL_GetWindowSize(window_, &believed.width, &believed.height);
    // The X server is asked again only while the sizes differ (a resize, or
    // fullscreen with no window manager): a round trip at every frame would
    // cost the display loop.
    if (realSize_ != believed && realSize_ != WindowSize{}) measureWindow();
    const FrameRect frame = shownLetterbox(width, height, believed, realSize_);
    const SDL_Rect target{frame.x, frame.y, frame.w, frame.h};
    // Only bars need the clear; a 4:3 window is covered by the picture, and
    // the software renderer would fill every pixel twice.
    if (frame.w != width || frame.h != height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void WindowBackend::toggleFullscreen()
{
    if (fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedSize_.width, windowedSize_.height);
    } else {
        SDL_GetWindowSize(window_, &windowedSize_.width, &windowedSize_.height);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fullscreen_ = !fullscreen_;
    policy_.invalidate();
}

void WindowBackend::measureWindow()
{
    if (!x11WindowSize(window_, realSize_.width, realSize_.height)) realSize_ = {};
}

void WindowBackend::saveScreenshot(Console& console)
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
        const Look look = looks_.lookOf(console, now());
        const RgbImage picture = toRgb(renderIndexed(console, PictureOptions{look.blinkOn, look.cursorOn}));
        writeRgbPng(file, scaleNearest(picture, screenshotWidth, screenshotHeight));
        std::cerr << "vev: screenshot saved as " << std::filesystem::absolute(file).string() << '\n';
        showTitle(std::string(windowTitle) + " - screenshot saved as " + file.string(), titleNoticeSeconds);
    } catch (const std::exception& error) {
        std::cerr << "vev: screenshot not saved: " << error.what() << '\n';
        showTitle(std::string(windowTitle) + " - screenshot not saved (see the terminal)", titleNoticeSeconds);
        return;
    }
    console.screenshotSaved(file.stem().string()); // a recording replays it as {shot NAME}
}

void WindowBackend::showTitle(const std::string& title, double seconds)
{
    SDL_SetWindowTitle(window_, title.c_str());
    titleRestoreAt_ = now() + seconds;
}

// A streaming texture for a picture of width x height; null, with `error`
// set, when SDL cannot make one.
TextureHandle pictureTexture(SDL_Renderer* renderer, Uint32 format, int width, int height, std::string& error)
{
    TextureHandle texture(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture) {
        error = noDisplayMessage("SDL could not create the " + std::to_string(width) + " x " + std::to_string(height) +
                                 " picture texture: " + SDL_GetError());
        return texture;
    }
    // The picture is opaque: copying it must not blend, which would also cost
    // the software renderer a blend per pixel.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    return texture;
}

// The program's own icon, for the window manager's title bar and task list
// (_NET_WM_ICON on X). A window without it still works: no complaint.
void setIcon(SDL_Window* window)
{
    static const RgbaImage icon = drawIcon(64);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// The window, its renderer and the two picture textures, one step at a time.
// A step that fails sets `error` to one line that names it, with SDL's
// reason; what the earlier steps made is freed with `sdl`.
bool openWindow(const WindowOptions& options, SdlWindow& sdl, std::string& error)
{
    const WindowSize size = initialWindowSize(options.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window.reset(
        SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags));
    if (!sdl.window) {
        error = noDisplayMessage(std::string("SDL could not create the window: ") + SDL_GetError());
        return false;
    }
    watchX11Display(sdl.window.get());
    setIcon(sdl.window.get());
    SDL_SetWindowMinimumSize(sdl.window.get(), 320, 240);
    sdl.renderer.reset(SDL_CreateRenderer(sdl.window.get(), -1, 0));
    if (!sdl.renderer) {
        error = noDisplayMessage(std::string("SDL could not draw in the window: ") + SDL_GetError());
        return false;
    }
    // Textures in the window's own format spare the software renderer a
    // conversion on every frame; both formats keep red, green and blue in the
    // same bits.
    const Uint32 format = SDL_GetWindowPixelFormat(sdl.window.get()) == SDL_PIXELFORMAT_RGB888
                              ? SDL_PIXELFORMAT_RGB888
                              : SDL_PIXELFORMAT_ARGB8888;
    sdl.textTexture = pictureTexture(sdl.renderer.get(), format, textPictureWidth, textPictureHeight, error);
    if (!sdl.textTexture) return false;
    sdl.graphicsTexture = pictureTexture(sdl.renderer.get(), format, screenWidth, screenHeight, error);
    return sdl.graphicsTexture != nullptr;
}

} // namespace

std::unique_ptr<Backend> createWindowBackend(WindowOptions options, std::string& error)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, windowTitle);
    // With the software renderer, SDL would otherwise put the window's frame
    // buffer on OpenGL, which recreates the window and, without a GPU, starts
    // a software GL with a thread per core.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver the user names is taken as asked; otherwise SDL must not fall
    // back on a driver whose window nobody sees.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        const std::string drivers = visibleVideoDrivers();
        if (drivers.empty()) {
            error = noDisplayMessage("SDL has no video driver for a visible window");
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = noDisplayMessage(std::string("SDL: ") + SDL_GetError());
        return nullptr;
    }
    SdlWindow sdl;
    sdl.video = std::make_unique<SdlVideo>();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isInvisibleDriver(driver)) {
        error = noDisplayMessage(std::string("only SDL's invisible \"") + (driver ? driver : "none") + "\" video driver");
        return nullptr;
    }
    if (!openWindow(options, sdl, error)) return nullptr;
    auto backend = std::make_unique<WindowBackend>(std::move(options), std::move(sdl));
    backend->presentBlank();
    return backend;
}

} // namespace vev
