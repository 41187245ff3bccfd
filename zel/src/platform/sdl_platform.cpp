// The window system, on SDL2: windows with compatibility OpenGL contexts,
// the event pump and the clock. Events are translated here and reported
// through the event interface; nothing outside platform/ sees SDL.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "../events.h"
#include "../internal.h"
#include "keymap.h"
#include "platform.h"

namespace zel::platform {

// Runs the window system on SDL2: it starts and stops SDL video, makes windows with their OpenGL
// contexts, and turns SDL events into calls of the input functions. acquire comes first, and
// release stops SDL when the last user goes. pollEvents and waitEvents feed dispatch, which finds
// the owner through the window's "zel" data and holds a printable key press until its text
// arrives. The user count, the offscreen choice, the current window and the pending press are
// shared by the whole file, without locking.
struct NativeWindow {
    SDL_Window *window = nullptr;
    SDL_GLContext gl = nullptr;
    Window *owner = nullptr;
    WindowConfig config;
};

namespace {

// Successful acquire calls not yet released; SDL video runs while this is above zero.
int users = 0;
// Chosen by the acquire that starts SDL and kept while it runs; it also decides how windows are
// resized and swapped.
bool offscreen = false;
// Mirrors the context SDL has current. makeCurrent skips the SDL call on the strength of it, so
// code that switches contexts must update it too.
NativeWindow *currentWindow = nullptr;

// Unset, empty and exactly "0" mean no; any other value, even "no", means yes.
bool wantsHeadless() {
    const char *value = std::getenv("ZEL_HEADLESS");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Null when the id belongs to no living window, or to one without the "zel" data, as happens for
// events still queued after a window was destroyed.
Window *ownerOf(Uint32 sdlWindowId) {
    SDL_Window *window = SDL_GetWindowFromID(sdlWindowId);
    if (!window) return nullptr;
    auto *native = static_cast<NativeWindow *>(SDL_GetWindowData(window, "zel"));
    return native ? native->owner : nullptr;
}

// Printable keys: SDL reports the key press first and the typed text
// right after it. The press waits for its text, so that the handler gets
// the character as typed (layout and Shift applied); the release reports the
// character its press produced.
struct PendingPress {
    bool active = false;
    Window *window = nullptr;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    int fallback = 0;  // the key's own character, for presses that type nothing
    bool repeat = false;
};
PendingPress pending;
// Keyed by the physical key, because Shift may change before the release: Shift+A pressed as 'A'
// is still released as 'A' when Shift went up first.
std::unordered_map<int, int> characterOfScancode;

// Zero asks for the key's own character; if that is zero too, the press is dropped and nothing is
// remembered, so its release stays silent as well.
void deliverPending(int character) {
    if (!pending.active) return;
    // Cleared before the handler runs, so that a handler which pumps events itself cannot deliver
    // the same press twice.
    pending.active = false;
    if (character == 0) character = pending.fallback;
    if (character == 0) return;
    characterOfScancode[pending.scancode] = character;
    KeyEvent key;
    key.character = character;
    key.pressed = true;
    key.repeat = pending.repeat;
    inputKey(pending.window, key);
}

// The first character of UTF-8 text, when it is Latin-1; 0 otherwise.
int latin1FromUtf8(const char *text) {
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and pass the
    // ASCII test.
    auto *bytes = reinterpret_cast<const unsigned char *>(text);
    if (bytes[0] < 0x80) return bytes[0];
    if ((bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80) {
        // Five bits of the first byte and six of the second: C3 A9 gives (3 << 6) | 0x29 = 0xE9,
        // which is Latin-1, while C5 81 gives 0x141 and is turned away.
        int code = ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
        return code <= 0xFF ? code : 0;
    }
    return 0;
}

void translateKey(const SDL_KeyboardEvent &event, Window *window) {
    bool pressed = event.type == SDL_KEYDOWN;
    KeyEvent key;
    key.pressed = pressed;
    key.repeat = event.repeat != 0;
    // Named keys type no text and are reported at once, press and release alike, after any waiting
    // press so that the order holds.
    if (namedKey(event.keysym.sym, key.systemKey, key.keyStateCode)) {
        deliverPending(0);
        inputKey(window, key);
        return;
    }
    if (pressed) {
        deliverPending(0);
        pending.active = true;
        pending.window = window;
        pending.scancode = event.keysym.scancode;
        pending.repeat = key.repeat;
        pending.fallback = fallbackCharacter(event.keysym.sym, event.keysym.mod);
        return;
    }
    deliverPending(0);
    // No entry means the press produced no character or the table was cleared since, so there is
    // no press for this release to match.
    auto found = characterOfScancode.find(event.keysym.scancode);
    if (found == characterOfScancode.end()) return;
    key.character = found->second;
    characterOfScancode.erase(found);
    inputKey(window, key);
}

void dispatch(const SDL_Event &event) {
    // Any event but text proves that no text follows the waiting press, so it goes first with its
    // fallback and events keep their order.
    if (event.type != SDL_TEXTINPUT) deliverPending(0);
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        Window *window = ownerOf(event.window.windowID);
        if (!window) return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            inputWindowSize(window, event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED: inputWindowDamage(window); break;
        case SDL_WINDOWEVENT_CLOSE: inputWindowClose(window); break;
        default: break;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        inputPointerMotion(ownerOf(event.motion.windowID), event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL numbers left, middle and right 1, 2 and 3, as the library does.
        if (event.button.button >= SDL_BUTTON_LEFT && event.button.button <= SDL_BUTTON_RIGHT)
            inputPointerButton(ownerOf(event.button.windowID), event.button.button,
                               event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y,
                               event.button.clicks);
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        int steps = event.wheel.y;
        // A flipped wheel reports reversed values; negating them gives the same sign for the same
        // direction on every setting.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        inputPointerWheel(ownerOf(event.wheel.windowID), steps, x, y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window *window = ownerOf(event.key.windowID);
        if (window) translateKey(event.key, window);
        break;
    }
    case SDL_TEXTINPUT:
        // Text outside Latin-1 comes back as 0, so the press falls back to the key's own
        // character. Text without a waiting press, or for another window, is ignored.
        if (pending.active && ownerOf(event.text.windowID) == pending.window)
            deliverPending(latin1FromUtf8(event.text.text));
        break;
    default: break;
    }
}

}  // namespace

// Only the first user starts SDL; later ones just raise the count. A failed start leaves the count
// at zero, so the next call tries again from the beginning.
bool acquire(std::string &reason) {
    if (users > 0) {
        users++;
        return true;
    }
    offscreen = wantsHeadless();
    // The hints must be set before the video start below, which is when SDL picks its driver.
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Closing the last window is the program's business, not a quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL's handlers would turn an interrupt such as Ctrl+C into a quit event, which dispatch
    // ignores; without them the signal keeps its usual effect.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char *display = std::getenv("DISPLAY");
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        if (!offscreen && (!display || !*display) && (!wayland || !*wayland))
            reason = "no display could be opened (DISPLAY is not set); "
                     "run with ZEL_HEADLESS=1 to draw offscreen";
        else
            reason = std::string("the window system could not be started (") + SDL_GetError() +
                     ")" + (offscreen ? "" : "; run with ZEL_HEADLESS=1 to draw offscreen");
        return false;
    }
    users = 1;
    return true;
}

void release() {
    if (users <= 0) return;
    if (--users == 0) {
        // Key state and the current window must not carry over into a later start. Extra calls to
        // release are ignored above.
        pending = PendingPress();
        characterOfScancode.clear();
        currentWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
}

bool headless() { return offscreen; }

NativeWindow *createWindow(const WindowConfig &config, Window *owner, std::string &reason) {
    // These attributes are global to SDL and apply to the next window made, so they are reset and
    // set in full before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // OpenGL 1.1 immediate mode needs a compatibility context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    // Borderless wins: a window that asks for both is not resizable.
    if (config.resizable && !config.borderless) flags |= SDL_WINDOW_RESIZABLE;
    if (config.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (config.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (config.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    int x = config.positioned ? config.x : SDL_WINDOWPOS_UNDEFINED;
    int y = config.positioned ? config.y : SDL_WINDOWPOS_UNDEFINED;

    auto *native = new NativeWindow;
    native->owner = owner;
    native->config = config;
    native->window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
    if (!native->window) {
        reason = SDL_GetError();
        delete native;
        return nullptr;
    }
    native->gl = SDL_GL_CreateContext(native->window);
    // Each failure undoes what was made so far, so the caller gets either a complete window or
    // null with a reason.
    if (!native->gl) {
        reason = std::string("no OpenGL context: ") + SDL_GetError();
        SDL_DestroyWindow(native->window);
        delete native;
        return nullptr;
    }
    SDL_SetWindowData(native->window, "zel", native);
    SDL_GL_MakeCurrent(native->window, native->gl);
    currentWindow = native;
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
    if (!offscreen) SDL_GL_SetSwapInterval(config.swapInterval);
    return native;
}

void destroyWindow(NativeWindow *native) {
    if (!native) return;
    // A press still waiting would otherwise be delivered to an owner whose window is gone.
    if (pending.active && pending.window == native->owner) pending.active = false;
    // The context is unbound before it is deleted, and the context goes before its window.
    if (currentWindow == native) {
        SDL_GL_MakeCurrent(native->window, nullptr);
        currentWindow = nullptr;
    }
    SDL_SetWindowData(native->window, "zel", nullptr);
    SDL_GL_DeleteContext(native->gl);
    SDL_DestroyWindow(native->window);
    delete native;
}

NativeWindow *current() { return currentWindow; }

bool makeCurrent(NativeWindow *native) {
    if (!native) return false;
    if (currentWindow == native) return true;
    if (SDL_GL_MakeCurrent(native->window, native->gl) != 0) return false;
    currentWindow = native;
    return true;
}

void swapBuffers(NativeWindow *native) {
    if (!native) return;
    SDL_GL_SwapWindow(native->window);
    // Offscreen, the swap of a pbuffer is no flush: without one the driver
    // queues every frame's commands unrendered and memory grows without end.
    if (offscreen) glFlush();
}

void clientSize(NativeWindow *native, int &width, int &height) {
    width = height = 0;
    if (native) SDL_GetWindowSize(native->window, &width, &height);
}

void setClientSize(NativeWindow *native, int width, int height) {
    if (!native || width < 1 || height < 1) return;
    if (!offscreen) {
        SDL_SetWindowSize(native->window, width, height);
        return;
    }
    // The offscreen driver sizes a window's drawing surface once, when the
    // window is made. A new size therefore gets a new window, and the same
    // OpenGL context (with its textures and state) moves over to it.
    SDL_Window *grown = SDL_CreateWindow(native->config.title.c_str(), 0, 0, width, height,
                                         SDL_GetWindowFlags(native->window) & ~SDL_WINDOW_SHOWN);
    if (!grown) return;
    // The old window is given up only after the context has moved; on failure the new one is
    // discarded and the old one stays in use.
    if (SDL_GL_MakeCurrent(grown, native->gl) != 0) {
        SDL_DestroyWindow(grown);
        return;
    }
    SDL_SetWindowData(native->window, "zel", nullptr);
    SDL_DestroyWindow(native->window);
    native->window = grown;
    SDL_SetWindowData(grown, "zel", native);
    // The move made this context current, even if another window's was current before.
    currentWindow = native;
    // Reported last, when the window, its "zel" data and currentWindow all refer to the new
    // window.
    inputWindowSize(native->owner, width, height);
}

void maximize(NativeWindow *native) {
    if (native) SDL_MaximizeWindow(native->window);
}
void iconify(NativeWindow *native) {
    if (native) SDL_MinimizeWindow(native->window);
}
void restore(NativeWindow *native) {
    if (native) SDL_RestoreWindow(native->window);
}
void setFullscreen(NativeWindow *native, bool on) {
    if (native) SDL_SetWindowFullscreen(native->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

uint64_t nativeId(NativeWindow *native) {
    (void)native;
    return 0;
}

void pollEvents() {
    if (users == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
    // A press that ended the queue, such as Ctrl+C with no text after it, would otherwise wait
    // until the next event arrives.
    deliverPending(0);
}

void waitEvents(int timeoutMs) {
    if (users == 0) return;
    SDL_Event event;
    // A negative timeout waits without limit and 0 only looks. The first event is dispatched by
    // itself, then pollEvents takes whatever else is queued.
    int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got) dispatch(event);
    pollEvents();
}

double realTimeMs() {
    // Fixed at the first call, which therefore returns about 0. With a counter of 1,000,000 ticks
    // a second, 2,500 ticks later gives 2.5.
    static const Uint64 start = SDL_GetPerformanceCounter();
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 /
           double(SDL_GetPerformanceFrequency());
}

}  // namespace zel::platform
