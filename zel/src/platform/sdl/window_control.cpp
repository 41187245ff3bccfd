// Window control on SDL2: titles, client positions, frame-buffer sizes,
// showing and hiding, and the monitors with full screen on one of them.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "../../utf8.h"
#include "sdl_platform.h"

// Last: the X11 headers define short names (Below, None, ...) as macros.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace zel::platform::sdl {

namespace {

// The DPI the desktop asks programs to draw at: the Xft.dpi resource in the
// server's resource database (desktops set 192 for a scale of 2), 0 when it
// is not set. Read on a connection of its own, so that it works before any
// window is open and sees the database as it is now.
double xftDpi() {
    const char *video = SDL_GetCurrentVideoDriver();
    if (!video || std::strcmp(video, "x11") != 0) return 0;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return 0;
    double dpi = 0;
    if (const char *resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char *type = nullptr;
            XrmValue value;
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                dpi = std::strtod(value.addr, nullptr);
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return dpi > 0 ? dpi : 0;
}

}  // namespace

// SDL writes a title through the locale's conversions: in a program that
// never called setlocale (the C locale) WM_NAME gets the UTF-8 bytes typed
// as Latin-1, a garbled title. Both names are written here from the UTF-8
// title, whatever the locale.
void writeX11Title(SDL_Window *window, const char *title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display *display = info.info.x11.display;
    const ::Window xWindow = info.info.x11.window;
    const size_t size = std::strlen(title);
    XChangeProperty(display, xWindow, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title), int(size));
    // WM_NAME for window managers that read no _NET_WM_NAME: a STRING is
    // Latin-1, printable characters with tab and newline. A character takes
    // one byte there and at least one in UTF-8.
    char latin1[ZEL_WINDOW_MAX_TITLE];
    size_t used = 0;
    for (size_t at = 0; at < size && used < sizeof latin1;) {
        const auto lead = static_cast<unsigned char>(title[at]);
        const size_t length = utf8CharacterLength(title + at, size - at);
        if (length == 0) {  // never in a title from windowTitle
            latin1[used++] = '?';
            at++;
            continue;
        }
        unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) code = code << 6 | (title[at + k] & 0x3F);
        const bool printable = (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF) ||
                               code == '\t' || code == '\n';
        latin1[used++] = printable ? char(code) : '?';
        at += length;
    }
    XChangeProperty(display, xWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(latin1), int(used));
    XFlush(display);
}

void setClientPositionOnDisplay(NativeWindow *window, int x, int y) {
    SDL_Window *sdl = window->window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
        // The window has StaticGravity (it was placed so when made), and the
        // window manager puts its client area where it is moved. SDL's own
        // move subtracts the frame first, as for a window whose frame goes
        // at the position asked for. The ConfigureNotify that follows tells
        // SDL the new place.
        XMoveWindow(info.info.x11.display, info.info.x11.window, x, y);
        XFlush(info.info.x11.display);
        return;
    }
    SDL_SetWindowPosition(sdl, x, y);
}

bool clientPositionOnDisplay(NativeWindow *window, int &x, int &y) {
    SDL_GetWindowPosition(window->window, &x, &y);
    return true;
}

void setVisibleOnDisplay(NativeWindow *window, bool visible) {
    if (visible)
        showWindow(window);
    else
        SDL_HideWindow(window->window);
}

bool listMonitors(std::vector<Monitor> &list, std::string &reason) {
    const int count = SDL_GetNumVideoDisplays();
    const double dpi = xftDpi();
    for (int index = 0; index < count; ++index) {
        SDL_Rect bounds, usable;
        if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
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
        monitor.contentScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        const char *name = SDL_GetDisplayName(index);
        monitor.name = name ? name : "";
        list.push_back(monitor);
    }
    if (list.empty()) reason = std::string("the window system lists no monitor (") + SDL_GetError() + ")";
    return !list.empty();
}

bool setFullscreenOnMonitor(NativeWindow *window, int index) {
    if (index < 0 || index >= SDL_GetNumVideoDisplays()) return false;
    SDL_Window *sdl = window->window;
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
    sdl::writeX11Title(window->window, title);
}

void framebufferSize(NativeWindow *window, int &width, int &height) {
    width = height = 0;
    if (window) SDL_GetWindowSizeInPixels(window->window, &width, &height);
}

}  // namespace zel::platform
