// The SDL backend: SDL's start on a display, windows with their OpenGL
// contexts, the event pump and the clock. Events are translated here and
// reported through the event interface; nothing outside platform/ sees SDL.
#include <GL/gl.h>
#include <SDL.h>

#include <dlfcn.h>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "../events.h"
#include "../x11/x11_platform.h"
#include "sdl_platform.h"

// Last: the X11 headers define short names (Below, None, ...) as macros.
#include <SDL_syswm.h>

namespace zel::platform::sdl {


namespace {

bool videoUp = false;
bool x11Video = false;  // SDL's video driver is x11
bool useGlx = false;  // windows get GLX contexts made by the library
NativeWindow *currentWindow = nullptr;
// The X connection SDL draws and reads events through, once a window is open
// on X11; null on other window systems and on the offscreen driver (see
// waitOnDisplay).
Display *xDisplay = nullptr;

void pinDriverLibraries() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    const char *libraries[] = {"libGL.so.1", "libGLX.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                               "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char *library : libraries)
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE | RTLD_NOLOAD);
}

}  // namespace

bool x11WindowOf(SDL_Window *window, Display *&display, ::Window &xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

void writeTitle(SDL_Window *window, const char *title) {
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (x11WindowOf(window, display, xWindow)) x11::writeTitle(display, xWindow, title);
}

namespace {

}  // namespace

NativeWindow *nativeOf(Uint32 sdlWindowId) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    return window ? static_cast<NativeWindow *>(SDL_GetWindowData(window, "zel")) : nullptr;
}

// A window manager forgets a window's states when the window is hidden
// (withdrawn), the layer among them, and reads them again when it is shown:
// a window kept below or above is marked again before it is mapped.
void showWindow(NativeWindow *native) {
    if (!native) return;
    const WindowLayer kept = native->settings.layer;
    const char *layer = kept == WindowLayer::KeptBelow   ? "_NET_WM_STATE_BELOW"
                        : kept == WindowLayer::KeptAbove ? "_NET_WM_STATE_ABOVE"
                                                         : nullptr;
    const bool hidden = SDL_GetWindowFlags(native->window) & SDL_WINDOW_HIDDEN;
    if (!hidden || !layer) {
        SDL_ShowWindow(native->window);
        return;
    }
    Display *display = nullptr;
    ::Window xWindow = 0;
    if (x11WindowOf(native->window, display, xWindow)) x11::markLayer(display, xWindow, layer);
    SDL_ShowWindow(native->window);
    if (x11WindowOf(native->window, display, xWindow)) x11::requestState(display, xWindow, layer);
}
void restoreCurrentContext() {
    if (!currentWindow) return;
    if (currentWindow->glx) {
        if (!glx::isCurrent(currentWindow->glx)) glx::makeCurrent(currentWindow->glx);
    } else if (SDL_GL_GetCurrentContext() != currentWindow->gl) {
        SDL_GL_MakeCurrent(currentWindow->window, currentWindow->gl);
    }
}


namespace {

// SDL on a display: X11 (with the library's GLX contexts and its X event
// watch) or another window system SDL drives.
bool startOnDisplay(std::string &reason) {
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
        // Nothing to connect to: say so plainly instead of letting every
        // video driver try (and print its own complaints).
        reason = "no display could be opened (DISPLAY is not set); "
                 "run with ZEL_HEADLESS=1 to draw offscreen";
        return false;
    }
    // Only ZEL_HEADLESS gives offscreen windows: the drivers SDL may try are
    // named, so that a display that cannot be reached is a failure, not a
    // fall back to invisible windows. With no Wayland display named, SDL is
    // kept from trying Wayland (whose client library would print a line of
    // its own on X11). SDL_VIDEODRIVER in the environment still decides.
    struct ProbeRelease {
        ~ProbeRelease() { x11::dropProbe(); }
    } probeRelease;
    if (!driver || !*driver) {
        const bool x11 = display && *display, onWayland = wayland && *wayland;
        if (x11 && !onWayland && !x11::reachable(display, reason)) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, onWayland ? (x11 ? "wayland,x11" : "wayland") : "x11");
    } else if (std::strcmp(driver, "x11") == 0 && display && *display &&
               !x11::reachable(display, reason)) {
        return false;
    }
    // When SDL makes the OpenGL contexts on X11 (ZEL_GL=sdl, or no usable
    // GLX of the library's own), it makes them through EGL: SDL's GLX set-up
    // makes and throws away a context of its own before the window's, a
    // third of the start-up with Mesa. A machine without a working EGL falls
    // back to SDL's GLX (makeWindow). SDL_VIDEO_X11_FORCE_EGL in the
    // environment still decides.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // On X11 the library makes the OpenGL contexts itself, through GLX
    // (x11_platform.h); its set-up runs while SDL starts.
    const bool x11Possible = display && *display;
    if (x11Possible) glx::beginStart();
    if (!startVideo(reason, "; run with ZEL_HEADLESS=1 to draw offscreen")) {
        if (x11Possible) glx::stop();
        return false;
    }
    const char *video = SDL_GetCurrentVideoDriver();
    x11Video = video && std::strcmp(video, "x11") == 0;
    useGlx = false;
    if (x11Possible) {
        useGlx = glx::finishStart() && x11Video;
        if (!useGlx) glx::stop();
    }
    // On X11 every X event also comes as a system event: for the key
    // presses (the key watch), for the DestroyNotify SDL reports nothing of,
    // and for the pop-up menus, which watch the pointer.
    x11::startKeyWatch(x11Video);
    if (x11Video) {
        x11::installErrorHandlers();
        x11::noteGlxErrorBase(useGlx ? glx::errorBase() : -1);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    videoReady();
    return true;
}

}  // namespace

bool startVideo(std::string &reason, const char *advice) {
    // Closing the last window is the program's business, not a quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window is the program's click too (SDL drops
    // it by default). SDL_MOUSE_FOCUS_CLICKTHROUGH in the environment still
    // decides.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("no display could be opened (") + SDL_GetError() + ")" + advice;
        return false;
    }
    return true;
}

void videoReady() {
    inputVideoStarted(SDL_GetCurrentVideoDriver());
    videoUp = true;
    restartGamepadsIfWanted();
}

void stop() {
    resetKeyboard();
    x11::startKeyWatch(false);
    currentWindow = nullptr;
    xDisplay = nullptr;
    videoUp = x11Video = false;
    if (useGlx) glx::stop();
    useGlx = false;
    x11::stopClipboard();  // before its connections' errors lose their handler
    x11::removeErrorHandlers();
    releaseCursors();
    stopGamepads();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The frame buffer and context SDL makes for the next OpenGL window (and
// for the window the offscreen backend makes anew when one changes size).
void setGLAttributes(const GLRequest &gl) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // OpenGL 1.1 immediate mode needs a compatibility context; a window that
    // asks for more gets what it asks for, or no window.
    const bool firstCore = gl.core && gl.major == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gl.core ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION,
                        firstCore ? kFirstCoreMajor : (gl.major > 0 ? gl.major : 2));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION,
                        firstCore ? kFirstCoreMinor : (gl.major > 0 ? gl.minor : 1));
    if (gl.debug) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    if (gl.samples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, gl.samples);
    }
    if (gl.stencil > 0) SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gl.stencil);
    if (gl.srgb) SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
}

NativeWindow *makeWindow(const WindowSettings &settings, Window *owner, Uint32 extraFlags,
                         std::string &reason) {
    const GLRequest &gl = settings.gl;
    setGLAttributes(gl);

    Uint32 flags = (useGlx ? 0 : SDL_WINDOW_OPENGL) | extraFlags;
    if (settings.frame == WindowFrame::Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.frame == WindowFrame::Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (settings.layer == WindowLayer::KeptAbove) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    int x = settings.positioned ? settings.x : SDL_WINDOWPOS_UNDEFINED;
    int y = settings.positioned ? settings.y : SDL_WINDOWPOS_UNDEFINED;

    // Until the window is handed out, a failure, or an exception (memory
    // exhausted), takes everything made so far with it.
    struct Unmade {
        NativeWindow *native = new NativeWindow;
        ~Unmade() {
            if (!native) return;
            if (native->xWindow) x11::forgetWindow(native->xWindow);
            if (native->glx) glx::destroy(native->glx);
            if (native->gl) SDL_GL_DeleteContext(native->gl);
            if (native->window) SDL_DestroyWindow(native->window);
            delete native;
        }
    } unmade;
    NativeWindow *native = unmade.native;
    native->owner = owner;
    native->settings = settings;
    if (useGlx) {
        // The window is made on the visual GLX chose for its frame buffer;
        // pop-ups keep SDL's own.
        const unsigned long visual = glx::visualFor(gl, reason);
        if (!visual) {
            reason = "no OpenGL frame buffer with " + gl.frameBufferName() + " (" + reason + ")";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
    }
    const char *title = settings.title.c_str();
    native->window = SDL_CreateWindow(title, x, y, settings.width, settings.height, flags);
    if (useGlx) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!native->window && !useGlx && x11Video &&
        SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE)) {
        // No usable EGL: the same window through GLX.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        native->window = SDL_CreateWindow(title, x, y, settings.width, settings.height, flags);
    }
    if (!native->window) {
        reason = SDL_GetError();
        if (!gl.defaultFrameBuffer())
            reason = "no OpenGL frame buffer with " + gl.frameBufferName() + " (" + reason + ")";
        return nullptr;
    }
    writeTitle(native->window, title);
    // The driver is loaded with the window: pinned now, before a context is
    // asked for, so that it stays also when the driver refuses the context.
    pinDriverLibraries();
    if (useGlx) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(native->window, &info) && info.subsystem == SDL_SYSWM_X11)
            native->glx = glx::create(info.info.x11.window, gl, settings.swapInterval, reason);
        else
            reason = "the window is not an X11 window";
        if (!native->glx) {
            reason = "no OpenGL context: " + reason;
            return nullptr;
        }
    } else {
        native->gl = SDL_GL_CreateContext(native->window);
        if (!native->gl) {
            reason = std::string("no OpenGL context: ") +
                     (gl.defaultContext() ? "" : "the driver cannot make an " + gl.contextName() + " (") +
                     SDL_GetError() + (gl.defaultContext() ? "" : ")");
            return nullptr;
        }
    }
    SDL_SetWindowData(native->window, "zel", native);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(native->window, &info) && info.subsystem == SDL_SYSWM_X11) {
        if (!xDisplay) {
            xDisplay = info.info.x11.display;
            x11::noteEventDisplay(xDisplay);
        }
        native->xWindow = info.info.x11.window;
        x11::watchWindow(native, native->xWindow);
    }
    currentWindow = native;
    if (!native->glx) SDL_GL_MakeCurrent(native->window, native->gl);
    unmade.native = nullptr;
    return native;
}

namespace {

NativeWindow *createOnDisplay(const WindowSettings &settings, Window *owner, std::string &reason) {
    // A window kept below, or placed, is marked so before it is first shown.
    const bool markBelow = settings.layer == WindowLayer::KeptBelow;
    const bool place = settings.positioned;
    NativeWindow *native =
        makeWindow(settings, owner, markBelow || place ? SDL_WINDOW_HIDDEN : 0, reason);
    if (!native) return nullptr;
    Display *display = nullptr;
    ::Window xWindow = 0;
    if ((markBelow || place) && x11WindowOf(native->window, display, xWindow)) {
        // SDL has a flag for the layer above other windows but none for the
        // layer below; other window systems keep the normal layer.
        if (markBelow) x11::markLayer(display, xWindow, "_NET_WM_STATE_BELOW");
        if (place) x11::placeClientArea(display, xWindow);
    }
    if (markBelow || place) SDL_ShowWindow(native->window);
    if (!native->glx) SDL_GL_SetSwapInterval(settings.swapInterval);
    return native;
}

}  // namespace

void destroyWindow(NativeWindow *native) {
    forgetKeysOf(native->owner);
    forgetPointerOf(native);
    if (currentWindow == native) {
        if (!native->glx) SDL_GL_MakeCurrent(native->window, nullptr);
        currentWindow = nullptr;
    }
    SDL_SetWindowData(native->window, "zel", nullptr);
    if (native->glx)
        glx::destroy(native->glx);
    else
        SDL_GL_DeleteContext(native->gl);
    if (native->xWindow && xDisplay) x11::prepareDestroy(xDisplay, native->xWindow);
    SDL_DestroyWindow(native->window);
    if (native->xWindow && xDisplay) {
        // The errors the destruction causes (all of them, when another
        // client destroyed the window first) arrive here, while the window
        // is still known; SDL would otherwise meet them with Xlib's default
        // handler when it closes the connection.
        x11::sync(xDisplay);
        x11::forgetWindow(native->xWindow);
    }
    delete native;
}

const char *contextPath(NativeWindow *native) {
    if (native->glx) return "glx";
    if (!xDisplay) return "sdl";
    return SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? "sdl-egl" : "sdl-glx";
}

void setCurrent(NativeWindow *native) { currentWindow = native; }
bool videoStarted() { return videoUp; }
Display *eventDisplay() { return xDisplay; }

void swapBuffers(NativeWindow *native) {
    if (native->glx)
        glx::swap(native->glx);
    else
        SDL_GL_SwapWindow(native->window);
}

namespace {

void setClientSizeOnDisplay(NativeWindow *native, int width, int height) {
    SDL_SetWindowSize(native->window, width, height);
}
void maximizeOnDisplay(NativeWindow *native) { SDL_MaximizeWindow(native->window); }
void iconifyOnDisplay(NativeWindow *native) { SDL_MinimizeWindow(native->window); }
void restoreOnDisplay(NativeWindow *native) { SDL_RestoreWindow(native->window); }
void setFullscreenOnDisplay(NativeWindow *native, bool on) {
    SDL_SetWindowFullscreen(native->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace

const Backend &backend() {
    static const Backend table = {
        startOnDisplay,
        createOnDisplay,
        destroyWindow,
        contextPath,
        swapBuffers,
        setClientSizeOnDisplay,
        maximizeOnDisplay,
        iconifyOnDisplay,
        restoreOnDisplay,
        setFullscreenOnDisplay,
        setFullscreenOnMonitor,
        setClientPositionOnDisplay,
        clientPositionOnDisplay,
        setVisibleOnDisplay,
        listMonitors,
        true,
        createPopupWindow,
        screenAreaOnDisplay,
        waitOnDisplay,
        keyStateOnDisplay,
        setCursorShapeOnDisplay,
        warpPointerOnDisplay,
        capturePointerOnDisplay,
        setClipboardOnDisplay,
        clipboardOnDisplay,
        x11::mouseCapabilities,
    };
    return table;
}

}  // namespace zel::platform::sdl

// The calls that are the same on every backend.
namespace zel::platform {

NativeWindow *current() { return sdl::currentWindow; }

bool makeCurrent(NativeWindow *native) {
    if (!native) return false;
    if (sdl::currentWindow == native) return true;
    if (native->glx ? !glx::makeCurrent(native->glx)
                    : SDL_GL_MakeCurrent(native->window, native->gl) != 0)
        return false;
    sdl::setCurrent(native);
    return true;
}

void clientSize(NativeWindow *native, int &width, int &height) {
    width = height = 0;
    if (native) SDL_GetWindowSize(native->window, &width, &height);
}

double realTimeMs() {
    static const Uint64 start = SDL_GetPerformanceCounter();
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 /
           double(SDL_GetPerformanceFrequency());
}

}  // namespace zel::platform
