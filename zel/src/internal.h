// The library's shared state: a context, its windows, its handlers, and the
// hooks through which fonts, menus and the harness attach to them.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gl_request.h"
#include "platform/platform.h"
#include "zel.h"

namespace zel {

struct Context;
struct FontStore;  // font.cpp
struct MenuStore;  // menu/state.cpp

struct Window {
    int32_t id = 0;
    Context *context = nullptr;
    platform::NativeWindow *native = nullptr;
    bool createDelivered = false;  // its flag-1 creation event has been sent
    bool destroyed = false;        // closed; the record goes at the loop's next turn
    bool redisplayPending = true;  // a display call is owed (the first one too)
    // The display owed was asked for by the window system's damage alone,
    // and the one under way repairs it: a frame that shows nothing new,
    // which the script player and the recording do not count (trace.cpp).
    bool damageOnly = false, repairing = false;
    int width = 0, height = 0;     // client size as the window system reports it
    int reportedWidth = -1, reportedHeight = -1;  // last size sent to the reshape handler
    int32_t menuId = 0;            // top menu attached to the window
    // Window control (window_control.cpp, focus.cpp): the client position
    // kept where the window system has none (offscreen, and on X11 while the
    // window is hidden), and the last focus and pointer entry reported, so
    // that each change is reported once.
    int keptX = 0, keptY = 0;
    int reportedX = 0, reportedY = 0;   // last position sent to the position handler
    int32_t state = ZEL_WINDOW_NORMAL;  // last state sent to the state handler (window.cpp)
    bool hidden = false;
    bool focused = false, pointerInside = false;
    int32_t cursorShape = ZEL_CURSOR_ARROW;
    bool pointerCaptured = false;  // zelCapturePointer: motion arrives as deltas
    uint64_t framesPresented = 0;
    bool coreProfile = false;      // its OpenGL context has no legacy calls (gl_format.cpp)
    // The last presented frame, kept only while a script may capture it:
    // RGBA rows bottom first, width * height * 4 bytes.
    std::vector<unsigned char> lastFrame;
    int lastFrameWidth = 0, lastFrameHeight = 0;
};

struct Timer {
    int32_t id = 0;
    double intervalMs = 10;
    bool repeat = true;
    double dueMs = 0;
    ZelTimerHandler handler = nullptr;
};

struct Handlers {
    ZelCreateHandler create = nullptr;
    ZelDisplayHandler display = nullptr;
    ZelReshapeHandler reshape = nullptr;
    ZelMouseClickHandler mouseClick = nullptr;
    ZelMouseDragHandler mouseDrag = nullptr;
    ZelMouseMoveHandler mouseMove = nullptr;
    ZelKeyboardHandler keyboard = nullptr;
    ZelSystemKeyHandler systemKey = nullptr;
    ZelFocusHandler focus = nullptr;
    ZelWindowPositionHandler windowPosition = nullptr;
    ZelWindowStateHandler windowState = nullptr;
    ZelEntryHandler entry = nullptr;
    ZelPointerDeltaHandler pointerDelta = nullptr;
    ZelGamepadHandler gamepad = nullptr;
    ZelTextHandler text = nullptr;
    ZelDropHandler drop = nullptr;
    ZelIdleHandler idle = nullptr;
    ZelErrorHandler error = nullptr;
};

// The last failure of a context, until zelGetError reads it (errors.cpp).
struct ErrorRecord {
    int32_t code = 0;  // 0: none since the last read
    char message[ZEL_ERROR_MAX_MESSAGE + 1] = "";
};

struct Context {
    ZelContext handle = 0;
    ErrorRecord lastError;
    bool reportingError = false;  // its error handler runs: a failure in it calls no other
    std::map<int32_t, std::unique_ptr<Window>> windows;  // by id, in creation order
    int32_t nextWindowId = 1;
    Handlers handlers;
    // Set with zelInitWindowProperty, applied to each window created later
    // (the codes and how they combine: zel.h).
    platform::WindowSettings properties;
    int cascadeIndex = 0;  // windows made by zelCreateWindow since the position was set
    std::vector<Timer> timers;
    bool inLoop = false;
    bool breakRequested = false;
    int handlerDepth = 0;  // > 0 while a handler runs
    // The window system stays up from the context's first window until the
    // context is freed: a window opened when none is open would otherwise
    // start it all over again (a new X connection and OpenGL driver set-up).
    bool holdsWindowSystem = false;
    FontStore *fonts = nullptr;  // owned; released by releaseFonts
    MenuStore *menus = nullptr;  // owned; released by releaseMenus
    // Frame-rate measurement.
    bool fpsRunning = false;
    double fpsSecondStartMs = 0;
    int32_t fpsFramesThisSecond = 0;
    int32_t fpsLastSecond = 0;
    // Modifier keys held, by key-state code 51..56.
    bool modifierDown[8] = {};
    // Buttons held, a bit set (1 left, 2 middle, 4 right).
    int buttonsHeld = 0;
};

// Counts a handler call in progress, so that window records are not reaped
// under it and zelFreeContext can refuse to run inside the loop.
struct HandlerScope {
    Context *context;
    explicit HandlerScope(Context *c) : context(c) { context->handlerDepth++; }
    ~HandlerScope() { context->handlerDepth--; }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
};

// Context registry (context.cpp).
Context *contextForHandle(ZelContext handle);
Window *windowForId(Context *context, int32_t id);  // live windows only
Window *windowForId(ZelContext handle, int32_t id);
bool anyLiveWindow(const Context *context);
// A ZEL_BUTTON_* code as its bit in Context::buttonsHeld (0: no such button).
int pointerButtonBit(int button);
// The live window of an exported call, or null after saying why the call
// is ignored (ignoredCall).
Window *liveWindow(const char *function, ZelContext context, int32_t id);
// A window title as it goes to the window system (window.cpp): well-formed
// UTF-8 of at most ZEL_WINDOW_MAX_TITLE bytes, a cut said as by cutValue.
// It needs no memory, so that a new title is set when none is left.
struct WindowTitle {
    char text[ZEL_WINDOW_MAX_TITLE + 1];
};
WindowTitle windowTitle(ZelContext context, const char *function, const char *title);
// Says, on standard error in debug builds and in the trace, that a call's
// value was cut to one of the library's bounds; reported as
// ZEL_ERROR_VALUE_CUT (errors.cpp).
void cutValue(ZelContext context, const char *function, const char *what);
// Every live context, for the harness (which plays into the running loop).
std::vector<Context *> liveContexts();

// The library's clock in milliseconds: real time, or the script's virtual
// time in a scripted run.
double clockMs();

// Puts UTF-8 text on the clipboard as zelSetClipboardText does
// (clipboard.cpp); the script's `clipboard` line too. False with a reason
// when the text is over the limit or the window system's clipboard failed;
// *kept (when given) tells a text that reaches other clients only from the
// window system's next input event.
bool putOnClipboard(const std::string &text, std::string &reason, bool *kept = nullptr);

// Handler dispatch (loop.cpp): make the window's GL context current, deliver
// its creation event first if it is still owed, then call. Each returns
// false when the window is gone.
bool ensureCreated(Window *window);
bool makeWindowCurrent(Window *window);
void dispatchReshapeIfChanged(Window *window);
void dispatchDisplay(Window *window);
void requestClose(Window *window);

// Closes the window as zelDestroyWindow does.
void destroyWindow(Window *window);
// Removes destroyed windows' records (called between loop turns).
void reapWindows(Context *context);

// Says, on standard error in debug builds, that a call was ignored, and
// reports it with `code` (in every build) for the context (errors.cpp).
void ignoredCall(ZelContext context, int32_t code, const char *function, const char *why);

// Says on standard error, in one line, that an exported function failed
// inside the library (memory exhausted, above all), and reports it.
// Never throws.
void internalFailure(ZelContext context, const char *function, const char *why) noexcept;

// Admits an exported call only on the thread the live contexts belong to
// (SDL's video and every store of the library are bound to one thread).
// While no context lives, one thread at a time is admitted; a context it
// makes binds the library to it, and the last zelFreeContext unbinds it.
// The owner is an atomic checked before any lookup, so a refused call
// touches nothing else.
class ContextThreadEntry {
   public:
    ContextThreadEntry() noexcept;
    ~ContextThreadEntry();
    ContextThreadEntry(const ContextThreadEntry &) = delete;
    ContextThreadEntry &operator=(const ContextThreadEntry &) = delete;
    // False, after saying why as ignoredCall does (reported for context 0,
    // errors.h), on a foreign thread.
    bool admitted(const char *function) const noexcept;

   private:
    bool admitted_ = false;
};

// Runs the body of an exported function: no C++ exception crosses the C
// interface. One that escapes the body becomes the result `failure`, with
// the one line of internalFailure. A call from a thread the contexts do not
// belong to returns `failure` at once.
template <typename Result, typename Body>
Result guardedCall(const char *function, Result failure, Body &&body,
                   ZelContext context = 0) noexcept {
    const ContextThreadEntry entry;
    if (!entry.admitted(function)) return failure;
    try {
        return body();
    } catch (const std::bad_alloc &) {
        internalFailure(context, function, "not enough memory");
    } catch (const std::exception &error) {
        internalFailure(context, function, error.what());
    } catch (...) {
        internalFailure(context, function, "an unexpected internal error");
    }
    return failure;
}

// Hooks of the concerns that keep per-context stores (fonts and their text
// blocks, menus, image blocks); called by zelFreeContext. Each is a no-op
// when its store is empty.
void releaseFonts(Context *context);
void releaseMenus(Context *context);
void releaseImages(Context *context);
void closeMenuOf(Window *window);  // a pop-up open on a closing window goes
bool menuIsOpen(const Context *context);  // a pop-up menu of the context is open
// Starts reading gamepads (gamepad.cpp); false with a reason.
bool watchGamepads(std::string &reason);

}  // namespace zel
