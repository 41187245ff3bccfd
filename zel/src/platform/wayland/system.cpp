// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows. The part asks the seat what the
// pointer can do (on SDL's connection, wayland_platform.h).
#include "../system.h"

#include <EGL/egl.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <set>

#include "../sdl/sdl_platform.h"
#include "wayland_platform.h"

namespace zel::platform::system {

namespace {

// SDL's connection to the compositor, once a window is open on Wayland.
wl_display *display = nullptr;

// The windows (SDL's ids) the program asked to minimize and that have not
// been seen on the screen since: the protocol tells a client neither that
// its window is minimized nor that the user brought it back.
std::set<Uint32> minimizeAsked;

// The size of the frame the current EGL context is drawing, as the driver
// set it when the frame began; false when EGL cannot tell.
bool currentFrameSize(int &width, int &height) {
    using GetDisplay = EGLDisplay (*)();
    using GetSurface = EGLSurface (*)(EGLint);
    using Query = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint *);
    static const auto getDisplay =
        reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    static const auto getSurface =
        reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    static const auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("eglQuerySurface"));
    if (!getDisplay || !getSurface || !query) return false;
    const EGLDisplay eglDisplay = getDisplay();
    const EGLSurface surface = getSurface(EGL_DRAW);
    EGLint wide = 0, high = 0;
    if (eglDisplay == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE ||
        !query(eglDisplay, surface, EGL_WIDTH, &wide) ||
        !query(eglDisplay, surface, EGL_HEIGHT, &high))
        return false;
    width = wide;
    height = high;
    return true;
}

class WaylandPart final : public SystemPart {
   public:
    void stop() override {
        display = nullptr;
        minimizeAsked.clear();
    }
    // The same Mesa libraries as on X11, kept loaded as there.
    void pinDriver() override { x11Part().pinDriver(); }
    void windowMade(NativeWindow *native) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!display && SDL_GetWindowWMInfo(native->window, &info) &&
            info.subsystem == SDL_SYSWM_WAYLAND)
            display = info.info.wl.display;
    }
    void windowUnmade(NativeWindow *native) override {
        minimizeAsked.erase(SDL_GetWindowID(native->window));
    }
    // A minimized window shows again when the user brings it back (weston:
    // its window switcher), or when it is shown anew after a hide.
    void showWindow(NativeWindow *native) override {
        minimizeAsked.erase(SDL_GetWindowID(native->window));
        SystemPart::showWindow(native);
    }
    void iconify(NativeWindow *native) override {
        minimizeAsked.insert(SDL_GetWindowID(native->window));
        SystemPart::iconify(native);
    }
    // xdg_toplevel has a request to minimize and none to come back: only
    // the user brings a minimized window back.
    bool restore(NativeWindow *native, std::string &reason) override {
        if (minimizeAsked.count(SDL_GetWindowID(native->window))) {
            reason =
                "the compositor lets no program bring back a window it minimized (Wayland); "
                "the user brings it back";
            return false;
        }
        return SystemPart::restore(native, reason);
    }
    void windowEvent(const SDL_WindowEvent &event) override {
        switch (event.event) {
            // Only a window on the screen gets the focus or the pointer.
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_ENTER: minimizeAsked.erase(event.windowID); break;
            default: break;
        }
    }
    // SDL's driver reports each configure of a window as a move to 0,0, and
    // one that changes its activation as a focus change: the frame the
    // program drew before (its only one, for a program that draws once) was
    // committed before the configure, and the compositor shows the window,
    // and the decoration drawn for the configure, only with the next frame.
    bool configuredBy(const SDL_WindowEvent &event) override {
        switch (event.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST: return true;
            default: return false;
        }
    }
    // Mesa's software rasteriser sizes a frame, and picks its buffer, when
    // the frame begins: when the context is bound or first drawn with after
    // a swap. A handler's call binds it, so a frame may begin before the
    // compositor's configure resizes the window (SDL resizes the EGL window
    // then), and it is presented at the old size: a window gone full screen
    // would show its old picture in the middle of the screen, a maximized
    // one only its old corner. Such a frame is drawn again, at the new size.
    bool frameOutdated(NativeWindow *native) override {
        int frameWidth = 0, frameHeight = 0, width = 0, height = 0;
        if (!native->gl || !currentFrameSize(frameWidth, frameHeight)) return false;
        SDL_GL_GetDrawableSize(native->window, &width, &height);
        return frameWidth != width || frameHeight != height;
    }
    // The compositor places windows and tells no client where.
    bool placesWindows() override { return false; }
    MouseCaps mouseCapabilities() override { return wayland::seatMouse(display); }
};

}  // namespace

SystemPart &waylandPart() {
    static WaylandPart part;
    return part;
}

}  // namespace zel::platform::system
