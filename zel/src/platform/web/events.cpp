// The page's events: HTML5 callbacks queue them while the loop sleeps in
// the browser, and pollEvents reports them through events.h on the loop's
// turn. The loop yields to the browser in waitEvents and, while it is
// busy, once a frame in pollEvents: the page stays alive, and what a
// window drew is shown.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "web_platform.h"
#include "zel.h"

namespace zel::platform {

namespace {

enum class Kind { Motion, Button, Wheel, Key, Text, Focus, Entry, Delta, Close, Size, State };

struct Queued {
    explicit Queued(Kind k) : kind(k) {}
    Kind kind;
    int windowId = 0;
    int a = 0, b = 0, c = 0, d = 0;  // by kind: x, y, button, clicks, ...
    bool on = false;
    KeyEvent key;
    std::string text;
    unsigned long turn = 0;  // the turn of pollEvents it waits for
};

// The queue keeps its storage between turns (a deque emptied from the front
// keeps a spare block): a window's size and state changes, queued by the
// calls that make them, then need no memory.
std::deque<Queued> queue;
unsigned long turnNow = 0;

// The press a drag started with: the window keeps the pointer until every
// button is up, as a desktop's implicit grab does.
int dragWindowId = 0;
int buttonsDown = 0;
// An event seen by the canvas is not seen again by the document.
double canvasEventTime = -1;
int capturedWindowId = 0;
// While a pop-up is open: the window a press outside every window goes to,
// and the buttons of such presses whose releases go there too.
int popupParentId = 0;
int outsideWindowId = 0;
int outsideButtons = 0;

// Keys: which named key is down (by code, so that a release matches its
// press), the character each typing key's press gave, and the modifiers.
std::map<std::string, bool> namedDown;
std::map<std::string, int> characterOfCode;
std::bitset<8> modifierDown;  // ZEL_KEYSTATE_* - ZEL_KEYSTATE_LCONTROL

bool framePending = false;
double lastYieldMs = 0;
// The busy loop yields at least this often, drawing or not.
constexpr double kMaxBusyMs = 16;
constexpr double kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

EM_JS(int, zel_web_canvas_left, (int id), {
    var canvas = document.getElementById('zel-canvas-' + id);
    return canvas ? Math.round(canvas.getBoundingClientRect().left) : 0;
});
EM_JS(int, zel_web_canvas_top, (int id), {
    var canvas = document.getElementById('zel-canvas-' + id);
    return canvas ? Math.round(canvas.getBoundingClientRect().top) : 0;
});
EM_JS(void, zel_web_set_cursor, (int id, const char *css), {
    var canvas = document.getElementById('zel-canvas-' + id);
    if (canvas) canvas.style.cursor = UTF8ToString(css);
});
// The browser's next animation frame, which shows what the windows drew:
// asked for, then waited for in short sleeps (emscripten_sleep, whose
// wake-up runs as the page's own callbacks do, so that the program's end
// inside it is handled as anywhere else).
EM_JS(void, zel_web_request_frame, (), {
    Module.zelFrameCame = false;
    requestAnimationFrame(function() { Module.zelFrameCame = true; });
});
EM_JS(int, zel_web_frame_came, (), { return Module.zelFrameCame ? 1 : 0; });
// A page the browser does not draw (a background tab) gets no animation
// frames: the loop goes on after this long.
constexpr double kFrameWaitMs = 100;

int windowIdOf(void *userData) {
    return int(reinterpret_cast<intptr_t>(userData));
}
void *userDataOf(int id) {
    return reinterpret_cast<void *>(intptr_t(id));
}

int zelButton(unsigned short domButton) {
    switch (domButton) {
        case 0: return ZEL_BUTTON_LEFT;
        case 1: return ZEL_BUTTON_MIDDLE;
        case 2: return ZEL_BUTTON_RIGHT;
        default: return 0;
    }
}

void push(Queued event) {
    event.turn = turnNow;
    queue.push_back(std::move(event));
}

void pushMotion(int id, int x, int y) {
    // Motion reports only the latest place between two turns.
    if (!queue.empty() && queue.back().kind == Kind::Motion && queue.back().windowId == id) {
        queue.back().a = x;
        queue.back().b = y;
        return;
    }
    Queued event{Kind::Motion};
    event.windowId = id;
    event.a = x;
    event.b = y;
    push(event);
}

void pointerAt(NativeWindow *window, const EmscriptenMouseEvent *e, bool onCanvas, int &x, int &y) {
    if (onCanvas) {
        x = int(e->targetX);
        y = int(e->targetY);
    } else {
        x = int(e->clientX) - zel_web_canvas_left(window->id);
        y = int(e->clientY) - zel_web_canvas_top(window->id);
    }
}

void mouseEvent(int type, NativeWindow *window, const EmscriptenMouseEvent *e, bool onCanvas) {
    int x = 0, y = 0;
    pointerAt(window, e, onCanvas, x, y);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (capturedWindowId == window->id) {
            if (e->movementX == 0 && e->movementY == 0) return;  // no movement to report
            Queued event{Kind::Delta};
            event.windowId = window->id;
            event.a = int(e->movementX);
            event.b = int(e->movementY);
            push(event);
            return;
        }
        pushMotion(window->id, x, y);
        return;
    }
    const int button = zelButton(e->button);
    if (!button) return;
    const bool pressed = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    const int bit = 1 << button;
    if (pressed) {
        buttonsDown |= bit;
        dragWindowId = window->id;
    } else {
        if (!(buttonsDown & bit)) return;  // pressed before the page saw it
        buttonsDown &= ~bit;
        if (!buttonsDown) dragWindowId = 0;
    }
    int clicks = 1;
    if (pressed) {
        const double now = emscripten_get_now();
        if (window->lastButton == button && now - window->lastPressMs < kDoubleClickMs &&
            std::abs(x - window->lastPressX) <= kDoubleClickDistance &&
            std::abs(y - window->lastPressY) <= kDoubleClickDistance) {
            clicks = 2;
            window->lastButton = 0;  // a third press starts anew
        } else {
            window->lastButton = button;
        }
        window->lastPressMs = now;
        window->lastPressX = x;
        window->lastPressY = y;
    }
    Queued event{Kind::Button};
    event.windowId = window->id;
    event.a = x;
    event.b = y;
    event.c = button;
    event.d = clicks;
    event.on = pressed;
    push(event);
}

EM_BOOL onCanvasMouse(int type, const EmscriptenMouseEvent *e, void *userData) {
    NativeWindow *window = web::windowById(windowIdOf(userData));
    if (!window) return false;
    canvasEventTime = e->timestamp;
    // While another window holds the pointer (a drag from it), the moves
    // and the release are that window's: the document's listener sends them.
    if (dragWindowId && dragWindowId != window->id && type != EMSCRIPTEN_EVENT_MOUSEDOWN) {
        canvasEventTime = -1;
        return false;
    }
    mouseEvent(type, window, e, true);
    // The middle button's press would start the page's autoscroll.
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

// A press outside every window (on the page) while a pop-up is open closes
// the menu: the parent's, off its client area. No moves follow it, as none
// would on a desktop, but its release does, so that the program sees
// neither.
void outsidePress(int type, const EmscriptenMouseEvent *e) {
    const int button = zelButton(e->button);
    const int bit = 1 << button;
    if (!button) return;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (!popupParentId || e->timestamp == canvasEventTime) return;
        outsideWindowId = popupParentId;
        outsideButtons |= bit;
    } else if (!(outsideButtons & bit)) {
        return;
    } else {
        outsideButtons &= ~bit;
    }
    NativeWindow *window = web::windowById(outsideWindowId);
    if (!window) return;
    Queued event{Kind::Button};
    event.windowId = window->id;
    pointerAt(window, e, false, event.a, event.b);
    event.c = button;
    event.d = 1;
    event.on = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    push(event);
}

EM_BOOL onDocumentMouse(int type, const EmscriptenMouseEvent *e, void *) {
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) outsidePress(type, e);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) return false;
    if (e->timestamp == canvasEventTime || !dragWindowId) return false;
    NativeWindow *window = web::windowById(dragWindowId);
    if (!window) {
        dragWindowId = 0;
        buttonsDown = 0;
        return false;
    }
    mouseEvent(type, window, e, false);
    return false;
}

EM_BOOL onEntry(int type, const EmscriptenMouseEvent *, void *userData) {
    Queued event{Kind::Entry};
    event.windowId = windowIdOf(userData);
    event.on = type == EMSCRIPTEN_EVENT_MOUSEENTER;
    push(event);
    return false;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent *e, void *userData) {
    NativeWindow *window = web::windowById(windowIdOf(userData));
    if (!window) return false;
    if (e->deltaY != 0) {
        Queued event{Kind::Wheel};
        event.windowId = window->id;
        event.a = int(e->mouse.targetX);
        event.b = int(e->mouse.targetY);
        event.c = e->deltaY < 0 ? 1 : -1;  // away from the user is up, as on the desktops
        push(event);
    }
    return true;  // the page does not scroll under a window
}

// The first character of one-character UTF-8 text, or -1 when the text
// is longer; `latin1` is that character when it is within Latin-1, else 0.
int singleCharacter(const char *text) {
    auto *bytes = reinterpret_cast<const unsigned char *>(text);
    int length = 0, code = 0;
    if (bytes[0] < 0x80) {
        length = 1;
        code = bytes[0];
    } else if ((bytes[0] & 0xE0) == 0xC0) {
        length = 2;
        code = bytes[0] & 0x1F;
    } else if ((bytes[0] & 0xF0) == 0xE0) {
        length = 3;
        code = bytes[0] & 0x0F;
    } else if ((bytes[0] & 0xF8) == 0xF0) {
        length = 4;
        code = bytes[0] & 0x07;
    } else {
        return -1;
    }
    for (int i = 1; i < length; i++) {
        if ((bytes[i] & 0xC0) != 0x80) return -1;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return bytes[length] == 0 ? code : -1;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent *e, void *userData) {
    const int id = windowIdOf(userData);
    if (!web::windowById(id)) return false;
    const bool pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const std::string code = e->code;
    KeyEvent key;
    key.pressed = pressed;
    key.repeat = pressed && e->repeat;
    if (web::namedKey(e->key, e->code, key.systemKey, key.keyStateCode)) {
        if (!pressed && !namedDown[code]) return true;
        namedDown[code] = pressed;
        if (key.keyStateCode) modifierDown[key.keyStateCode - ZEL_KEYSTATE_LCONTROL] = pressed;
        Queued event{Kind::Key};
        event.windowId = id;
        event.key = key;
        push(event);
        return true;
    }
    if (!pressed) {
        auto found = characterOfCode.find(code);
        if (found == characterOfCode.end()) return true;
        key.character = found->second;
        characterOfCode.erase(found);
        Queued event{Kind::Key};
        event.windowId = id;
        event.key = key;
        push(event);
        return true;
    }
    const int character = singleCharacter(e->key);
    if (character < 32 || character == 127) return false;  // Alt, dead keys: nothing typed
    // A key beyond Latin-1 (the euro sign) is the text handler's alone.
    if (character <= 0xFF) {
        key.character = character;
        characterOfCode[code] = character;
        Queued event{Kind::Key};
        event.windowId = id;
        event.key = key;
        push(event);
    }
    // With Control or Command a key is a shortcut, not text (as on the
    // desktops); Windows' browsers report AltGr as Control with Alt, and
    // that types.
    const bool shortcut = (e->ctrlKey && !e->altKey) || e->metaKey;
    if (!shortcut) {
        Queued text{Kind::Text};
        text.windowId = id;
        text.text = e->key;
        push(text);
    }
    return true;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent *, void *userData) {
    Queued event{Kind::Focus};
    event.windowId = windowIdOf(userData);
    event.on = type == EMSCRIPTEN_EVENT_FOCUS;
    if (!event.on) {
        // Keys held when the focus goes are released for the program, as
        // the page will not tell their releases to this window.
        namedDown.clear();
        characterOfCode.clear();
        modifierDown.reset();
    }
    push(event);
    return false;
}

EM_BOOL onClose(int, const EmscriptenMouseEvent *, void *userData) {
    Queued event{Kind::Close};
    event.windowId = windowIdOf(userData);
    push(event);
    return true;
}

const char *cursorCss(int shape) {
    switch (shape) {
        case ZEL_CURSOR_TEXT: return "text";
        case ZEL_CURSOR_WAIT: return "wait";
        case ZEL_CURSOR_CROSSHAIR: return "crosshair";
        case ZEL_CURSOR_WAIT_ARROW: return "progress";
        case ZEL_CURSOR_RESIZE_NWSE: return "nwse-resize";
        case ZEL_CURSOR_RESIZE_NESW: return "nesw-resize";
        case ZEL_CURSOR_RESIZE_EW: return "ew-resize";
        case ZEL_CURSOR_RESIZE_NS: return "ns-resize";
        case ZEL_CURSOR_MOVE: return "move";
        case ZEL_CURSOR_NOT_ALLOWED: return "not-allowed";
        case ZEL_CURSOR_HAND: return "pointer";
        case ZEL_CURSOR_HIDDEN: return "none";
        default: return "default";
    }
}

void yieldToBrowser() {
    if (framePending) {
        framePending = false;
        zel_web_request_frame();
        const double until = emscripten_get_now() + kFrameWaitMs;
        do emscripten_sleep(1);
        while (!zel_web_frame_came() && emscripten_get_now() < until);
    } else {
        emscripten_sleep(0);
    }
    lastYieldMs = emscripten_get_now();
}

void dispatch(const Queued &event) {
    NativeWindow *native = web::windowById(event.windowId);
    if (!native) return;
    Window *window = native->owner;
    switch (event.kind) {
        case Kind::Motion: inputPointerMotion(window, event.a, event.b); break;
        case Kind::Button:
            inputPointerButton(window, event.c, event.on, event.a, event.b, event.d);
            break;
        case Kind::Wheel: inputPointerWheel(window, event.c, event.a, event.b); break;
        case Kind::Key: inputKey(window, event.key); break;
        case Kind::Text: inputText(window, event.text.c_str()); break;
        case Kind::Focus: inputWindowFocus(window, event.on); break;
        case Kind::Entry: inputPointerEntry(window, event.on); break;
        case Kind::Delta: inputPointerDelta(window, event.a, event.b); break;
        case Kind::Close: inputWindowClose(window); break;
        case Kind::Size: inputWindowSize(window, native->width, native->height); break;
        case Kind::State: inputWindowState(window, native->state); break;
    }
}

}  // namespace

namespace web {

void listen(NativeWindow *window) {
    const char *canvas = window->selector.c_str();
    void *data = userDataOf(window->id);
    emscripten_set_mousedown_callback(canvas, data, false, onCanvasMouse);
    emscripten_set_mouseup_callback(canvas, data, false, onCanvasMouse);
    emscripten_set_mousemove_callback(canvas, data, false, onCanvasMouse);
    emscripten_set_mouseenter_callback(canvas, data, false, onEntry);
    emscripten_set_mouseleave_callback(canvas, data, false, onEntry);
    emscripten_set_wheel_callback(canvas, data, false, onWheel);
    emscripten_set_keydown_callback(canvas, data, false, onKey);
    emscripten_set_keyup_callback(canvas, data, false, onKey);
    emscripten_set_focus_callback(canvas, data, false, onFocus);
    emscripten_set_blur_callback(canvas, data, false, onFocus);
    const std::string close = "#zel-close-" + std::to_string(window->id);
    emscripten_set_click_callback(close.c_str(), data, false, onClose);
    web::listenForDrops(window);
    static bool documentListens = false;
    if (!documentListens) {
        documentListens = true;
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false,
                                          onDocumentMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false,
                                        onDocumentMouse);
        emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false,
                                          onDocumentMouse);
    }
}

void stopListening(NativeWindow *window) {
    const char *canvas = window->selector.c_str();
    emscripten_set_mousedown_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mouseup_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mouseenter_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mouseleave_callback(canvas, nullptr, false, nullptr);
    emscripten_set_wheel_callback(canvas, nullptr, false, nullptr);
    emscripten_set_keydown_callback(canvas, nullptr, false, nullptr);
    emscripten_set_keyup_callback(canvas, nullptr, false, nullptr);
    emscripten_set_focus_callback(canvas, nullptr, false, nullptr);
    emscripten_set_blur_callback(canvas, nullptr, false, nullptr);
    // On the stack: closing a window needs no memory.
    char close[32];
    std::snprintf(close, sizeof close, "#zel-close-%d", window->id);
    emscripten_set_click_callback(close, nullptr, false, nullptr);
    if (dragWindowId == window->id) {
        dragWindowId = 0;
        buttonsDown = 0;
    }
    if (capturedWindowId == window->id) {
        capturedWindowId = 0;
        emscripten_exit_pointerlock();
    }
}

void pointerFromPopup(int type, NativeWindow *parent, const EmscriptenMouseEvent *e) {
    canvasEventTime = e->timestamp;
    // A drag from another window keeps its moves and release (onCanvasMouse).
    if (dragWindowId && dragWindowId != parent->id && type != EMSCRIPTEN_EVENT_MOUSEDOWN) {
        canvasEventTime = -1;
        return;
    }
    mouseEvent(type, parent, e, false);
}

void wheelFromPopup(NativeWindow *parent, const EmscriptenWheelEvent *e) {
    if (e->deltaY == 0) return;
    Queued event{Kind::Wheel};
    event.windowId = parent->id;
    pointerAt(parent, &e->mouse, false, event.a, event.b);
    event.c = e->deltaY < 0 ? 1 : -1;
    push(event);
}

void setPopupParent(NativeWindow *parent) {
    popupParentId = parent ? parent->id : 0;
}

void queueSize(NativeWindow *window) {
    Queued event{Kind::Size};
    event.windowId = window->id;
    push(event);
}

void queueState(NativeWindow *window) {
    Queued event{Kind::State};
    event.windowId = window->id;
    push(event);
}

void keepQueueStorage() {
    if (!queue.empty()) return;
    queue.emplace_back(Kind::Motion);
    queue.pop_front();
}

void forget(NativeWindow *window) {
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const Queued &event) { return event.windowId == window->id; }),
                queue.end());
}

int keyState(int keyStateCode) {
    if (keyStateCode < ZEL_KEYSTATE_LCONTROL || keyStateCode > ZEL_KEYSTATE_RCOMMAND) return 0;
    return modifierDown[keyStateCode - ZEL_KEYSTATE_LCONTROL] ? 1 : 0;
}

void resetInput() {
    queue.clear();
    namedDown.clear();
    characterOfCode.clear();
    modifierDown.reset();
    dragWindowId = 0;
    buttonsDown = 0;
    capturedWindowId = 0;
    popupParentId = 0;
    outsideWindowId = 0;
    outsideButtons = 0;
}

void framePresented() {
    framePending = true;
}

}  // namespace web

bool pollEvents() {
    if (framePending || emscripten_get_now() - lastYieldMs >= kMaxBusyMs) yieldToBrowser();
    // Both are read each turn, whichever had something.
    const bool padsRead = web::dispatchGamepads();
    const bool read = web::dispatchDrops() || padsRead;
    if (queue.empty()) return read;
    // What a handler does (a window it opens or closes) may queue more: those
    // wait for the next turn.
    const unsigned long turn = turnNow++;
    while (!queue.empty() && queue.front().turn == turn) {
        const Queued event = std::move(queue.front());
        queue.pop_front();
        dispatch(event);
    }
    return true;
}

void waitEvents(int timeoutMs) {
    const double until = timeoutMs < 0 ? 0 : emscripten_get_now() + timeoutMs;
    // The browser runs the page's callbacks only while the program sleeps:
    // short sleeps, so that an event is answered within a few ms.
    while (queue.empty() && !web::gamepadsPending() && !web::dropsPending()) {
        const double now = emscripten_get_now();
        if (timeoutMs >= 0 && now >= until) break;
        if (framePending) {
            yieldToBrowser();
            continue;
        }
        const double left = timeoutMs < 0 ? 4 : std::min(4.0, until - now);
        emscripten_sleep(unsigned(std::max(0.0, left)));
        lastYieldMs = emscripten_get_now();
    }
}

void setCursorShape(NativeWindow *window, int shape) {
    if (!window) return;
    window->cursorShape = shape;
    zel_web_set_cursor(window->id, cursorCss(shape));
}

// A page cannot move the pointer.
bool warpPointer(NativeWindow *, int, int) {
    return false;
}

void capturePointer(NativeWindow *window, bool on) {
    if (!window) return;
    if (on) {
        if (capturedWindowId && capturedWindowId != window->id) {
            if (NativeWindow *previous = web::windowById(capturedWindowId))
                inputPointerReleased(previous->owner);
        }
        capturedWindowId = window->id;
        // A page locks the pointer from a user's gesture: the request waits
        // for the next press on the page when it comes from elsewhere.
        emscripten_request_pointerlock(window->selector.c_str(), true);
    } else if (capturedWindowId == window->id) {
        capturedWindowId = 0;
        emscripten_exit_pointerlock();
    }
}

}  // namespace zel::platform
