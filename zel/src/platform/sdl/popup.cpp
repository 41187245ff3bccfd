// Pop-up menu windows on SDL2: borderless windows above the others, drawn
// through SDL's window surface (plain pixels, no OpenGL), and the pointer
// grab through which a press outside the program's windows closes an open
// menu. Where the window system's part makes the pop-ups itself (Wayland's
// xdg_popups, which grab the seat themselves) they are the part's.
#include "sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../events.h"
#include "../system.h"
#include "zel.h"

namespace zel::platform {

struct PopupWindow {
    SDL_Window *window = nullptr;        // null for one of the part's own
    system::Popup *partPopup = nullptr;  // one of the part's own
    NativeWindow *parent = nullptr;
    int x = 0, y = 0;  // in the parent's client coordinates
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
};

namespace sdl {
namespace {

std::vector<PopupWindow *> openPopups;
// The grab must be taken (again). Taking it when it is held would report
// crossing events, which wake the loop, which would take it again...
bool grabLost = true;

bool insideWindow(SDL_Window *window, int x, int y) {
    int left = 0, top = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_GetWindowSize(window, &width, &height);
    return x >= left && y >= top && x < left + width && y < top + height;
}

void draw(PopupWindow *popup) {
    if (popup->rgba.empty()) return;
    if (popup->partPopup) {
        system::showPopup(popup->partPopup, popup->rgba.data(), popup->width, popup->height);
        return;
    }
    SDL_Surface *target = SDL_GetWindowSurface(popup->window);
    SDL_Surface *source =
        SDL_CreateRGBSurfaceWithFormatFrom(popup->rgba.data(), popup->width, popup->height, 32,
                                           popup->width * 4, SDL_PIXELFORMAT_RGBA32);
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

// A pop-up of the part's own: of the parent window, or of the pop-up last opened on it (a
// submenu opens beside its item in the panel before it).
PopupWindow *createPartPopup(NativeWindow *parent, int x, int y, int width, int height) {
    auto made = std::make_unique<PopupWindow>();
    openPopups.reserve(openPopups.size() + 1);
    PopupWindow *above = openPopups.empty() ? nullptr : openPopups.back();
    system::Popup *parentPopup = nullptr;
    int localX = x, localY = y;
    if (above && above->parent == parent && above->partPopup) {
        parentPopup = above->partPopup;
        localX -= above->x;
        localY -= above->y;
    }
    system::Popup *shown =
        system::createPopup(parent->window, parentPopup, localX, localY, width, height, made.get());
    if (!shown) return nullptr;
    PopupWindow *popup = made.release();
    popup->partPopup = shown;
    popup->parent = parent;
    popup->x = x;
    popup->y = y;
    openPopups.push_back(popup);
    return popup;
}

}  // namespace

PopupWindow *createPopupWindow(NativeWindow *parent, int x, int y, int width, int height) {
    if (system::makesPopups()) return createPartPopup(parent, x, y, width, height);
    SDL_Window *parentWindow = parent->window;
    int parentX = 0, parentY = 0;
    SDL_GetWindowPosition(parentWindow, &parentX, &parentY);
    // The window surface must be plain pixels: an accelerated one would
    // make an OpenGL context of its own current.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The record and its place in the list come first: once the window
    // exists, nothing that needs memory is left to fail.
    auto made = std::make_unique<PopupWindow>();
    openPopups.reserve(openPopups.size() + 1);
    SDL_Window *window =
        SDL_CreateWindow("menu", parentX + x, parentY + y, width, height,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP |
                             SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    PopupWindow *popup = made.release();
    popup->window = window;
    popup->parent = parent;
    popup->x = x;
    popup->y = y;
    SDL_SetWindowData(window, "zelpopup", popup);
    system::popupMade(window);
    SDL_ShowWindow(window);
    if (openPopups.empty()) grabLost = true;
    openPopups.push_back(popup);
    holdPointer();
    restoreCurrentContext();
    return popup;
}

}  // namespace sdl

// The same on every backend (only the SDL backend makes pop-ups).
void showPopup(PopupWindow *popup, const unsigned char *rgba, int width, int height) {
    if (!popup || !rgba || width < 1 || height < 1) return;
    popup->rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    popup->width = width;
    popup->height = height;
    sdl::draw(popup);
}

void destroyPopup(PopupWindow *popup) {
    using namespace sdl;
    if (!popup) return;
    openPopups.erase(std::remove(openPopups.begin(), openPopups.end(), popup), openPopups.end());
    if (popup->partPopup) {
        system::destroyPopup(popup->partPopup);
        delete popup;
        return;
    }
    if (openPopups.empty()) {
        system::ungrabPointer();
    }
    SDL_SetWindowData(popup->window, "zelpopup", nullptr);
    SDL_DestroyWindow(popup->window);
    delete popup;
    restoreCurrentContext();
}

namespace sdl {

bool screenAreaOnDisplay(NativeWindow *window, int &x, int &y, int &width, int &height) {
    SDL_Window *sdl = window->window;
    int display = SDL_GetWindowDisplayIndex(sdl);
    SDL_Rect area;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return false;
    if (!system::placesWindows()) {
        // The client does not know where its window is (Wayland). A window
        // maximized or full screen lies on the output, so a menu fits in
        // it; elsewhere the menu opens where it is asked to, and the
        // compositor is asked to keep it on the output.
        int clientWidth = 0, clientHeight = 0;
        SDL_GetWindowSize(sdl, &clientWidth, &clientHeight);
        if (SDL_GetWindowFlags(sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) {
            x = y = 0;
            width = clientWidth;
            height = clientHeight;
            return true;
        }
        x = -area.w;
        y = -area.h;
        width = clientWidth + 2 * area.w;
        height = clientHeight + 2 * area.h;
        return true;
    }
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(sdl, &windowX, &windowY);
    x = area.x - windowX;
    y = area.y - windowY;
    width = area.w;
    height = area.h;
    return true;
}

NativeWindow *popupOwner(Uint32 sdlWindowId, int &dx, int &dy) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    if (!window) return nullptr;
    auto *popup = static_cast<PopupWindow *>(SDL_GetWindowData(window, "zelpopup"));
    if (!popup) return nullptr;
    dx = popup->x;
    dy = popup->y;
    return popup->parent;
}

bool popupPointerPlace(Uint32 sdlWindowId, int &x, int &y) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    auto *popup =
        window ? static_cast<PopupWindow *>(SDL_GetWindowData(window, "zelpopup")) : nullptr;
    if (!popup) return false;
    return system::pointerInWindow(popup->parent->window, x, y);
}

void popupExposed(Uint32 sdlWindowId) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    auto *popup =
        window ? static_cast<PopupWindow *>(SDL_GetWindowData(window, "zelpopup")) : nullptr;
    if (popup) draw(popup);
}

bool popupsOpen() {
    return !openPopups.empty();
}

void holdPointer() {
    if (openPopups.empty() || !grabLost) return;
    if (openPopups.front()->partPopup) return;  // the part's own grab
    grabLost = false;
    system::grabPointer(openPopups.front()->parent);
}

void popupSystemEvent(const SDL_SysWMmsg &message) {
    if (openPopups.empty()) return;
    int button = 0, x = 0, y = 0;
    if (!system::pressOutside(message, grabLost, button, x, y)) return;
    NativeWindow *parent = openPopups.front()->parent;
    if (insideWindow(parent->window, x, y)) return;
    for (PopupWindow *popup : openPopups)
        if (insideWindow(popup->window, x, y)) return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(parent->window, &left, &top);
    inputPointerButton(parent->owner, button, true, x - left, y - top, 1);
}

}  // namespace sdl
}  // namespace zel::platform

namespace zel::platform::sdl {

void popupsTurn() {
    // Each handler may close the menu: every event is looked up anew, and
    // nothing of a pop-up is read after its handler ran.
    system::PopupEvent event;
    while (system::takePopupEvent(event)) {
        auto *popup = static_cast<PopupWindow *>(event.owner);
        Window *owner = popup->parent->owner;
        const int x = event.x + popup->x, y = event.y + popup->y;
        switch (event.kind) {
            case system::PopupEvent::Motion: inputPointerMotion(owner, x, y); break;
            case system::PopupEvent::Button:
                inputPointerButton(owner, event.button, event.pressed, x, y, 1);
                break;
            case system::PopupEvent::Wheel: inputPointerWheel(owner, event.steps, x, y); break;
            case system::PopupEvent::Key: {
                SDL_KeyboardEvent key{};
                key.type = event.pressed ? SDL_KEYDOWN : SDL_KEYUP;
                key.state = event.pressed ? SDL_PRESSED : SDL_RELEASED;
                key.keysym.scancode = event.scancode;
                key.keysym.sym = event.key;
                translateKey(key, owner);
                break;
            }
            case system::PopupEvent::Dismissed:
                // The compositor closed the pop-ups (a press on another
                // client): for the menu, a press outside it, as on X11.
                inputPointerButton(owner, ZEL_BUTTON_LEFT, true, popup->x - 0x10000,
                                   popup->y - 0x10000, 1);
                break;
        }
    }
}

}  // namespace zel::platform::sdl
