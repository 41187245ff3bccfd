// The offscreen backend's table (offscreen_platform.h).
#include "offscreen_platform.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <unordered_map>

#include "../events.h"
#include "../sdl/sdl_platform.h"
#include "zel.h"

namespace zel::platform::offscreen {

namespace {

// The window states the offscreen driver cannot show, kept here so that
// headless runs see the size changes a desktop would make.
struct States {
    bool maximized = false, minimized = false, fullscreen = false;
    int normalWidth = 0, normalHeight = 0;      // before maximizing
    int windowedWidth = 0, windowedHeight = 0;  // before full screen
};
std::unordered_map<NativeWindow *, States> statesOf;

// The state the window's states add up to, for the state handler; none
// when the reshape handler closed the window on the way.
void reportState(NativeWindow *native) {
    auto found = statesOf.find(native);
    if (found == statesOf.end()) return;
    const States &states = found->second;
    int state = ZEL_WINDOW_NORMAL;
    if (states.minimized)
        state = ZEL_WINDOW_MINIMIZED;
    else if (states.fullscreen)
        state = ZEL_WINDOW_FULLSCREEN;
    else if (states.maximized)
        state = ZEL_WINDOW_MAXIMIZED;
    inputWindowState(native->owner, state);
}

// The longest sleep of an offscreen loop between two looks at SDL's queue.
constexpr int kWaitSliceMs = 50;

#ifdef _WIN32
// SDL's offscreen driver draws through EGL, which Windows lacks: there the
// offscreen windows are hidden windows of SDL's Windows driver, drawn into
// and read back as shown ones are, on an offscreen desktop of their own.
constexpr const char *kDriver = "windows";
constexpr Uint32 kWindowFlags = SDL_WINDOW_HIDDEN;
constexpr int kDesktopWidth = 1024, kDesktopHeight = 768;
#else
constexpr const char *kDriver = "offscreen";
constexpr Uint32 kWindowFlags = 0;
#endif

bool start(std::string &reason) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, kDriver);
    if (!sdl::startVideo(reason, "")) return false;
    sdl::keepStatesInBackend(true);
    sdl::videoReady();
    return true;
}

NativeWindow *createWindow(const WindowSettings &settings, Window *owner, std::string &reason) {
    NativeWindow *native = sdl::makeWindow(settings, owner, kWindowFlags, reason);
    if (!native) return nullptr;
    try {
        statesOf[native] = States();
    } catch (...) {  // memory exhausted: the window goes with the failure
        sdl::destroyWindow(native);
        throw;
    }
    return native;
}

void destroyWindow(NativeWindow *native) {
    statesOf.erase(native);
    sdl::destroyWindow(native);
}

const char *contextPath(NativeWindow *) { return "offscreen"; }

void swapBuffers(NativeWindow *native) {
    sdl::swapBuffers(native);
    // The swap of a pbuffer is no flush: without one the driver queues
    // every frame's commands unrendered and memory grows without end.
    glFlush();
}

// The offscreen driver sizes a window's drawing surface once, when the
// window is made. A new size therefore gets a new window, and the same
// OpenGL context (with its textures and state) moves over to it, on a
// surface of the same frame buffer.
void setClientSize(NativeWindow *native, int width, int height) {
    sdl::setGLAttributes(native->settings.gl);
    SDL_Window *grown = SDL_CreateWindow(SDL_GetWindowTitle(native->window), 0, 0, width, height,
                                         SDL_GetWindowFlags(native->window) & ~SDL_WINDOW_SHOWN);
    if (!grown) return;
    if (SDL_GL_MakeCurrent(grown, native->gl) != 0) {
        SDL_DestroyWindow(grown);
        return;
    }
    SDL_SetWindowData(native->window, "zel", nullptr);
    SDL_DestroyWindow(native->window);
    native->window = grown;
    SDL_SetWindowData(grown, "zel", native);
    sdl::setCurrent(native);
    inputWindowSize(native->owner, width, height);
}

// The screen of the offscreen driver, as a desktop would fill it.
void screenSize(NativeWindow *native, int &width, int &height) {
#ifdef _WIN32
    (void)native;
    width = kDesktopWidth;
    height = kDesktopHeight;
#else
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(native->window);
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 &&
        mode.h > 0) {
        width = mode.w;
        height = mode.h;
    } else {
        clientSize(native, width, height);
    }
#endif
}

// The window states are played out on the window's size alone: maximize
// and full screen take the screen's size, restore and the return from full
// screen give back the size from before, minimize keeps the size.
// Each then reports the state it left the window in.
void maximize(NativeWindow *native) {
    States &states = statesOf[native];
    states.minimized = false;
    if (!states.maximized && !states.fullscreen) {
        clientSize(native, states.normalWidth, states.normalHeight);
        states.maximized = true;
        int width = 0, height = 0;
        screenSize(native, width, height);
        platform::setClientSize(native, width, height);
    }
    reportState(native);
}

void iconify(NativeWindow *native) {
    statesOf[native].minimized = true;
    reportState(native);
}

bool restore(NativeWindow *native, std::string &) {
    States &states = statesOf[native];
    states.minimized = false;
    if (states.maximized && !states.fullscreen) {
        states.maximized = false;
        platform::setClientSize(native, states.normalWidth, states.normalHeight);
    }
    reportState(native);
    return true;
}

void setFullscreen(NativeWindow *native, bool on) {
    States &states = statesOf[native];
    if (on == states.fullscreen) return;
    states.fullscreen = on;
    if (on) {
        states.minimized = false;
        clientSize(native, states.windowedWidth, states.windowedHeight);
        int width = 0, height = 0;
        screenSize(native, width, height);
        platform::setClientSize(native, width, height);
    } else {
        platform::setClientSize(native, states.windowedWidth, states.windowedHeight);
    }
    reportState(native);
}

bool setFullscreenOn(NativeWindow *native, int index) {
#ifdef _WIN32
    const int count = 1;  // the offscreen desktop
#else
    const int count = SDL_GetNumVideoDisplays();
#endif
    if (index < 0 || index >= count) return false;
    offscreen::setFullscreen(native, true);
    return true;
}

// No window system keeps a position or shows a window.
void setClientPosition(NativeWindow *, int, int) {}
bool clientPosition(NativeWindow *, int &, int &) { return false; }
// The position asked for is kept as the window's.
bool placesWindows() {
    return true;
}
void setVisible(NativeWindow *, bool) {}

bool monitors(std::vector<Monitor> &list, std::string &reason) {
#ifdef _WIN32
    // The offscreen desktop, not the screens the hidden windows are on.
    (void)reason;
    Monitor desktop;
    desktop.width = desktop.workWidth = kDesktopWidth;
    desktop.height = desktop.workHeight = kDesktopHeight;
    list.push_back(desktop);
#else
    if (!sdl::listMonitors(list, reason)) return false;
#endif
    for (Monitor &monitor : list) {
        monitor.contentScale = 1;
        monitor.name = "offscreen";
    }
    return true;
}

PopupWindow *createPopup(NativeWindow *, int, int, int, int) { return nullptr; }

// No screen to ask: the offscreen desktop's size, with the window's client
// area at its top-left corner and wholly on it.
bool screenArea(NativeWindow *native, int &x, int &y, int &width, int &height) {
    int clientWidth = 0, clientHeight = 0;
    screenSize(native, width, height);
    clientSize(native, clientWidth, clientHeight);
    x = y = 0;
    width = std::max(width, clientWidth);
    height = std::max(height, clientHeight);
    return true;
}

// Nothing reaches an offscreen window from outside but a signal, which
// SDL's next pump turns into a quit event: the loop sleeps in slices. SDL's
// own wait would pump every millisecond, queueing a marker event each time.
void waitEvents(int timeoutMs) {
    timeoutMs = sdl::boundedWait(timeoutMs);
    if (timeoutMs == sdl::kNoWait) return;
    const bool slice = timeoutMs < 0 || timeoutMs > kWaitSliceMs;
    SDL_Delay(Uint32(slice ? kWaitSliceMs : timeoutMs));
}

int keyStateFromSystem(int) { return -1; }  // no keyboard

void setCursorShape(NativeWindow *native, int shape) { native->cursorShape = shape; }

// The offscreen driver has no pointer to move and reports nothing: the
// motion a desktop would report is queued here, for the loop's next turn.
bool warpPointer(NativeWindow *native, int x, int y) {
    SDL_Event motion;
    SDL_zero(motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(native->window);
    motion.motion.x = x;
    motion.motion.y = y;
    return SDL_PushEvent(&motion) == 1;
}

void capturePointer(NativeWindow *native, bool on) { sdl::notePointerCapture(native, on, nullptr); }

// SDL's offscreen driver has no clipboard of its own; SDL would keep the
// text in its video device, which goes when the window system stops. The
// library's own clipboard outlives that.
ClipboardResult setSystemClipboard(const std::string &, std::string &) {
    return ClipboardResult::Unreachable;
}
ClipboardResult systemClipboard(std::string &, std::string &) {
    return ClipboardResult::Unreachable;
}

MouseCaps mouseCapabilities() { return MouseCaps(); }

}  // namespace

const Backend &backend() {
    static const Backend table = {
        start,           createWindow,      destroyWindow,   contextPath,
        swapBuffers,     setClientSize,     maximize,        iconify,
        restore,         setFullscreen,     setFullscreenOn, setClientPosition,
        clientPosition,  setVisible,        monitors,        false,
        createPopup,     screenArea,        waitEvents,      keyStateFromSystem,
        setCursorShape,  warpPointer,       capturePointer,  setSystemClipboard,
        systemClipboard, mouseCapabilities, placesWindows,
    };
    return table;
}

}  // namespace zel::platform::offscreen
