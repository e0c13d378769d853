#include "backend/window/sdl_window.h"

#include "backend/window/frame_geometry.h"
#include "backend/window/x11_watch.h"
#include "picture/icon.h"
#include "picture/picture.h"

namespace vev {

namespace {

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

} // namespace

bool openWindow(int scale, bool fullscreen, SdlWindow& sdl, std::string& error)
{
    const WindowSize size = initialWindowSize(scale);
    // Hidden until its renderer is made: an OpenGL renderer makes SDL
    // destroy the window and create another, which would show twice.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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
    if (!sdl.graphicsTexture) return false;
    SDL_ShowWindow(sdl.window.get());
    return true;
}

} // namespace vev
