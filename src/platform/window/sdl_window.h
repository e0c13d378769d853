#pragma once

// The window SDL gives: the window, its renderer and the two picture
// textures, made one step at a time.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/window/video_driver.h"

namespace vev {

inline constexpr const char* windowTitle = "Vev";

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

// Everything SDL gives the window, in the order it is made; members are
// destroyed in the reverse order, the textures first and SDL itself last.
struct SdlWindow {
    std::unique_ptr<SdlVideo> video;
    WindowHandle window;
    RendererHandle renderer;
    TextureHandle textTexture;     // 720 x 400, for text screens
    TextureHandle graphicsTexture; // 320 x 200
};

// Opens the window (its size: see initialWindowSize), its renderer and the
// two picture textures on `sdl`'s video, one step at a time. A step that
// fails sets `error` to one line that names it, with SDL's reason; what the
// earlier steps made is freed with `sdl`.
bool openWindow(int scale, bool fullscreen, SdlWindow& sdl, std::string& error);

} // namespace vev
