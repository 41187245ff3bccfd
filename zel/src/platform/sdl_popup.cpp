// Pop-up menu windows on SDL2: borderless windows above the others, drawn
// through SDL's window surface (plain pixels, no OpenGL), and the pointer
// grab that lets an open menu hear a click anywhere.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform.h"
#include "sdl_popup.h"

namespace zel::platform {

// Fields of NativeWindow that this file needs (sdl_platform.cpp owns it).
SDL_Window *sdlWindowOf(NativeWindow *window);
Window *ownerOfNative(NativeWindow *window);
bool offscreenDriver();
void restoreCurrentContext();

struct PopupWindow {
    SDL_Window *window = nullptr;
    NativeWindow *parent = nullptr;
    int x = 0, y = 0;  // in the parent's client coordinates
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
};

namespace {

void draw(PopupWindow *popup) {
    if (popup->rgba.empty()) return;
    SDL_Surface *target = SDL_GetWindowSurface(popup->window);
    SDL_Surface *source = SDL_CreateRGBSurfaceWithFormatFrom(
        popup->rgba.data(), popup->width, popup->height, 32, popup->width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (target && source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(popup->window);
    }
    if (source) SDL_FreeSurface(source);
    // Nothing here uses OpenGL, but make sure the program's context is the
    // current one whatever SDL did behind the surface.
    restoreCurrentContext();
}

}  // namespace

PopupWindow *createPopup(NativeWindow *parent, int x, int y, int width, int height) {
    if (!parent || offscreenDriver() || width < 1 || height < 1) return nullptr;
    SDL_Window *parentWindow = sdlWindowOf(parent);
    int parentX = 0, parentY = 0;
    SDL_GetWindowPosition(parentWindow, &parentX, &parentY);
    // The window surface must be plain pixels: an accelerated one would
    // make an OpenGL context of its own current.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window *window = SDL_CreateWindow(
        "menu", parentX + x, parentY + y, width, height,
        SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP |
            SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    auto *popup = new PopupWindow;
    popup->window = window;
    popup->parent = parent;
    popup->x = x;
    popup->y = y;
    SDL_SetWindowData(window, "zelpopup", popup);
    SDL_ShowWindow(window);
    restoreCurrentContext();
    return popup;
}

void showPopup(PopupWindow *popup, const unsigned char *rgba, int width, int height) {
    if (!popup || !rgba || width < 1 || height < 1) return;
    popup->rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    popup->width = width;
    popup->height = height;
    draw(popup);
}

void destroyPopup(PopupWindow *popup) {
    if (!popup) return;
    SDL_SetWindowData(popup->window, "zelpopup", nullptr);
    SDL_DestroyWindow(popup->window);
    delete popup;
    restoreCurrentContext();
}

bool grabPointer(NativeWindow *window, bool on) {
    if (!window || offscreenDriver()) return false;
    if (!on) return SDL_CaptureMouse(SDL_FALSE) == 0;
    // SDL grabs for the window that has the keyboard focus; the menu opens
    // from a click in it, so that is normally ours.
    if (SDL_GetKeyboardFocus() != sdlWindowOf(window)) return false;
    return SDL_CaptureMouse(SDL_TRUE) == 0;
}

bool screenArea(NativeWindow *window, int &x, int &y, int &width, int &height) {
    if (!window || offscreenDriver()) return false;
    SDL_Window *sdl = sdlWindowOf(window);
    int display = SDL_GetWindowDisplayIndex(sdl);
    SDL_Rect area;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return false;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(sdl, &windowX, &windowY);
    x = area.x - windowX;
    y = area.y - windowY;
    width = area.w;
    height = area.h;
    return true;
}

Window *popupOwner(Uint32 sdlWindowId, int &dx, int &dy) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    if (!window) return nullptr;
    auto *popup = static_cast<PopupWindow *>(SDL_GetWindowData(window, "zelpopup"));
    if (!popup) return nullptr;
    dx = popup->x;
    dy = popup->y;
    return ownerOfNative(popup->parent);
}

void popupExposed(Uint32 sdlWindowId) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    auto *popup = window ? static_cast<PopupWindow *>(SDL_GetWindowData(window, "zelpopup")) : nullptr;
    if (popup) draw(popup);
}

}  // namespace zel::platform
