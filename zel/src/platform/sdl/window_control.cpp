// Window control on SDL2: titles, client positions, frame-buffer sizes,
// showing and hiding, and the monitors with full screen on one of them.
#include <SDL.h>

#include <cstring>

#include "../system.h"
#include "sdl_platform.h"

namespace zel::platform::sdl {

// Carries out window requests through SDL, letting the active window-system part step in for
// moving, showing, titles and monitor scale. A move goes to SDL when the part declines it, while
// hiding and reading a position go straight to SDL. The monitor index that full screen takes is
// SDL's display index, checked against the current display count. The display functions
// dereference their window unchecked, whereas the title and frame-buffer functions accept null.
void setClientPositionOnDisplay(NativeWindow *window, int x, int y) {
    if (!system::moveClientArea(window, x, y)) SDL_SetWindowPosition(window->window, x, y);
}

bool clientPositionOnDisplay(NativeWindow *window, int &x, int &y) {
    SDL_GetWindowPosition(window->window, &x, &y);
    return true;
}

void setVisibleOnDisplay(NativeWindow *window, bool visible) {
    if (visible)
        system::showWindow(window);
    else
        SDL_HideWindow(window->window);
}

bool listMonitors(std::vector<Monitor> &list, std::string &reason) {
    // A negative count, SDL's error result, skips the loop, so an empty list ends in the failure
    // reason below.
    const int count = SDL_GetNumVideoDisplays();
    const double dpi = system::desktopDpi();
    for (int index = 0; index < count; ++index) {
        SDL_Rect bounds, usable;
        if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
        // Without a usable area the whole monitor serves as the work area.
        if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = bounds;
        Monitor monitor;
        monitor.x = bounds.x;
        monitor.y = bounds.y;
        monitor.width = bounds.w;
        monitor.height = bounds.h;
        monitor.workX = usable.x;
        monitor.workY = usable.y;
        monitor.workWidth = usable.w;
        monitor.workHeight = usable.h;
        const double scale = system::monitorScale(index);
        // The monitor's own scale wins, then the desktop setting over 96, then 1: with scale 0 and
        // dpi 144 the result is 1.5.
        monitor.contentScale = scale > 0 ? float(scale) : dpi > 0 ? float(dpi / 96.0) : 1.0f;
        const char *name = SDL_GetDisplayName(index);
        // SDL may return null here, which a std::string must not be assigned from.
        monitor.name = name ? name : "";
        list.push_back(monitor);
    }
    if (list.empty()) reason = std::string("the window system lists no monitor (") + SDL_GetError() + ")";
    return !list.empty();
}

bool setFullscreenOnMonitor(NativeWindow *window, int index) {
    if (index < 0 || index >= SDL_GetNumVideoDisplays()) return false;
    SDL_Window *sdl = window->window;
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so both kinds of full screen count.
    const bool full = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_GetWindowDisplayIndex(sdl) == index) {
        if (!full) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return true;
    }
    // SDL fills the monitor the window is on: out of full screen, over to
    // that monitor, and back in.
    if (full) SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowPosition(sdl, SDL_WINDOWPOS_CENTERED_DISPLAY(index),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(index));
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

}  // namespace zel::platform::sdl

// The same on every backend.
namespace zel::platform {

void setTitle(NativeWindow *window, const char *title) {
    if (!window) return;
    SDL_SetWindowTitle(window->window, title);
    // Comes after SDL's call so that the part's version of the title is the one that stays.
    system::writeTitle(window->window, title);
}

void framebufferSize(NativeWindow *window, int &width, int &height) {
    // A null window leaves both sizes at 0.
    width = height = 0;
    if (window) SDL_GetWindowSizeInPixels(window->window, &width, &height);
}

}  // namespace zel::platform
