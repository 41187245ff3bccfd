// The SDL backend: SDL's start on a display, windows with their OpenGL
// contexts, the event pump and the clock. Events are translated here and
// reported through the event interface; nothing outside platform/ sees SDL.
#include <GL/gl.h>
#include <SDL.h>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "../events.h"
#include "../system.h"
#include "sdl_platform.h"

namespace zel::platform::sdl {

namespace {

bool videoUp = false;
bool statesInBackend = false;
// The window whose context the program last made current. It is a borrowed pointer, so
// destroyWindow and stop clear it before it can dangle.
NativeWindow *currentWindow = nullptr;

}  // namespace

// Null for an id SDL no longer knows and for a window without the "zel" entry, such as a pop-up,
// which is registered under "zelpopup" instead.
NativeWindow *nativeOf(Uint32 sdlWindowId) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    return window ? static_cast<NativeWindow *>(SDL_GetWindowData(window, "zel")) : nullptr;
}

// Puts the program's context back after SDL calls that may have switched it. makeCurrent returns
// early when currentWindow already matches, so it would not repair such a switch itself. The
// context is compared first, and nothing is bound when it is still the right one.
void restoreCurrentContext() {
    if (!currentWindow) return;
    if (currentWindow->context) {
        if (!system::isCurrent(currentWindow->context)) system::makeCurrent(currentWindow->context);
    } else if (SDL_GL_GetCurrentContext() != currentWindow->gl) {
        SDL_GL_MakeCurrent(currentWindow->window, currentWindow->gl);
    }
}

namespace {

// SDL on a display, with the window system's own part (system.h) around it.
bool startOnDisplay(std::string &reason) {
    // A failure here returns without videoFailed; that call is paired only with a prepareVideo
    // that succeeded.
    if (!system::prepareVideo(reason)) return false;
    if (!startVideo(reason, "; run with ZEL_HEADLESS=1 to draw offscreen")) {
        system::videoFailed();
        return false;
    }
    system::videoStarted();
    videoReady();
    return true;
}

}  // namespace

// On failure the advice is appended straight after the closing bracket of SDL's error, so it has
// to bring its own punctuation, as in "; run with ...".
bool startVideo(std::string &reason, const char *advice) {
    // Closing the last window is the program's business, not a quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit events.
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

// The last step of a start, once SDL's video is up, since it asks SDL for the driver's name.
// Gamepads come back here if they were asked for before: stopGamepads closes them but leaves that
// wish standing.
void videoReady() {
    inputVideoStarted(SDL_GetCurrentVideoDriver());
    videoUp = true;
    restartGamepadsIfWanted();
}

// Cursors and gamepads are let go while SDL is still running, and SDL_Quit comes last. Windows are
// not destroyed here; only the pointer to the current one is dropped.
void stop() {
    resetKeyboard();
    currentWindow = nullptr;
    videoUp = statesInBackend = false;
    system::stop();
    releaseCursors();
    stopGamepads();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The frame buffer and context SDL makes for the next OpenGL window (and
// for the window the offscreen backend makes anew when one changes size).
void setGLAttributes(const GLRequest &gl) {
    // SDL keeps attributes from one window to the next, and the debug, samples, stencil and sRGB
    // ones below are set only on request. Without the reset a plain window would inherit them from
    // the one before.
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
    // A major version of 0 means none was named: a compatibility request then becomes 2.1 and a
    // core request the first core version. A named version passes through, so 4 and 5 ask for 4.5;
    // the minor number counts only beside a named major.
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

    const bool ownContext = system::ownsContexts();
    Uint32 flags = (ownContext ? 0 : SDL_WINDOW_OPENGL) | extraFlags;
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
            system::windowUnmade(native);
            if (native->context) system::destroyContext(native->context);
            if (native->gl) SDL_GL_DeleteContext(native->gl);
            if (native->window) SDL_DestroyWindow(native->window);
            delete native;
        }
    } unmade;
    NativeWindow *native = unmade.native;
    native->owner = owner;
    native->settings = settings;
    if (!system::beforeWindow(gl, reason)) {
        reason = "no OpenGL frame buffer with " + gl.frameBufferName() + " (" + reason + ")";
        return nullptr;
    }
    const char *title = settings.title.c_str();
    native->window = SDL_CreateWindow(title, x, y, settings.width, settings.height, flags);
    system::afterWindowAttempt();
    if (!native->window && system::retryWindow())
        native->window = SDL_CreateWindow(title, x, y, settings.width, settings.height, flags);
    if (!native->window) {
        reason = SDL_GetError();
        if (!gl.defaultFrameBuffer())
            reason = "no OpenGL frame buffer with " + gl.frameBufferName() + " (" + reason + ")";
        return nullptr;
    }
    system::writeTitle(native->window, title);
    // The driver is loaded with the window: pinned now, before a context is
    // asked for, so that it stays also when the driver refuses the context.
    system::pinDriver();
    if (ownContext) {
        native->context = system::createContext(native, gl, settings.swapInterval, reason);
        if (!native->context) {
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
        if (!system::frameBufferServes(gl, reason)) {
            reason = "no OpenGL frame buffer with " + gl.frameBufferName() + " (" + reason + ")";
            return nullptr;
        }
        // A new context below OpenGL 3.0 comes from SDL with a GL_INVALID_ENUM
        // raised (a query of GL_MAJOR_VERSION, which it does not know): the
        // program's first glGetError would report it. Nothing of the
        // program's has run on the context yet.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
    SDL_SetWindowData(native->window, "zel", native);
    system::windowMade(native);
    currentWindow = native;
    if (!native->context) SDL_GL_MakeCurrent(native->window, native->gl);
    unmade.native = nullptr;
    return native;
}

namespace {

NativeWindow *createOnDisplay(const WindowSettings &settings, Window *owner, std::string &reason) {
    // A window kept below, or placed, is marked so before it is first shown.
    const bool markBelow = settings.layer == WindowLayer::KeptBelow;
    const bool place = settings.positioned;
    // Created hidden in these cases, so that beforeFirstShow runs before the user can see the
    // window.
    NativeWindow *native =
        makeWindow(settings, owner, markBelow || place ? SDL_WINDOW_HIDDEN : 0, reason);
    if (!native) return nullptr;
    if (markBelow || place) {
        system::beforeFirstShow(native);
        SDL_ShowWindow(native->window);
    }
    // SDL applies the interval to the current context, which makeWindow has just set. A context
    // made by the window system's part was given its interval at creation.
    if (!native->context) SDL_GL_SetSwapInterval(settings.swapInterval);
    return native;
}

}  // namespace

// Takes a non-null window and frees it. Pending key and pointer state goes first, since it refers
// to this window or its owner.
void destroyWindow(NativeWindow *native) {
    forgetKeysOf(native->owner);
    forgetPointerOf(native);
    if (currentWindow == native) {
        // The context is released from the thread before it is deleted. No other window takes its
        // place: currentWindow stays null until makeCurrent or a new window sets it.
        if (!native->context) SDL_GL_MakeCurrent(native->window, nullptr);
        currentWindow = nullptr;
    }
    // An event still queued for this window now finds no record, rather than one about to be
    // freed.
    SDL_SetWindowData(native->window, "zel", nullptr);
    if (native->context)
        system::destroyContext(native->context);
    else
        SDL_GL_DeleteContext(native->gl);
    system::beforeDestroy(native);
    SDL_DestroyWindow(native->window);
    system::afterDestroy(native);
    delete native;
}

const char *contextPath(NativeWindow *native) {
    return system::contextPath(native);
}

void setCurrent(NativeWindow *native) { currentWindow = native; }
bool videoStarted() { return videoUp; }
void keepStatesInBackend(bool on) { statesInBackend = on; }
bool statesKeptInBackend() { return statesInBackend; }

void swapBuffers(NativeWindow *native) {
    if (native->context) {
        system::swap(native->context);
        return;
    }
    const bool outdated = system::frameOutdated(native);
    system::beforeSwap(native);
    SDL_GL_SwapWindow(native->window);
    if (outdated) inputWindowDamage(native->owner);
}

namespace {

void setClientSizeOnDisplay(NativeWindow *native, int width, int height) {
    SDL_SetWindowSize(native->window, width, height);
}
void maximizeOnDisplay(NativeWindow *native) { SDL_MaximizeWindow(native->window); }
void iconifyOnDisplay(NativeWindow *native) {
    system::iconify(native);
}
bool restoreOnDisplay(NativeWindow *native, std::string &reason) {
    return system::restore(native, reason);
}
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
        system::mouseCapabilities,
        system::placesWindows,
    };
    return table;
}

}  // namespace zel::platform::sdl

// The calls that are the same on every backend.
namespace zel::platform {

NativeWindow *current() { return sdl::currentWindow; }

void *glFunction(const char *name) {
    NativeWindow *native = sdl::currentWindow;
    // Functions are looked up through whichever side made the current context. With no current
    // window the question goes to SDL.
    if (native && native->context) return system::contextFunction(name);
    return SDL_GL_GetProcAddress(name);
}

bool makeCurrent(NativeWindow *native) {
    if (!native) return false;
    // Relies on currentWindow being true to the real binding, which is why code that may disturb
    // it calls restoreCurrentContext.
    if (sdl::currentWindow == native) return true;
    if (native->context ? !system::makeCurrent(native->context)
                    : SDL_GL_MakeCurrent(native->window, native->gl) != 0)
        return false;
    // Recorded only after the switch succeeded; on failure the previous window remains the current
    // one.
    sdl::setCurrent(native);
    return true;
}

// A null window measures 0 by 0.
void clientSize(NativeWindow *native, int &width, int &height) {
    width = height = 0;
    if (native) SDL_GetWindowSize(native->window, &width, &height);
}

double realTimeMs() {
    // The clock starts at the first call, which therefore returns about 0. At a frequency of
    // 1,000,000 ticks a second, 2,500 ticks give 2.5 ms.
    static const Uint64 start = SDL_GetPerformanceCounter();
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 /
           double(SDL_GetPerformanceFrequency());
}

}  // namespace zel::platform
