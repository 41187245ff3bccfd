// The event interface: window-system and scripted input turned into state
// and handler calls, and the queries on that state (key state, mouse).
#include "platform/events.h"

#include <algorithm>

#include "harness/sink.h"
#include "api_entry.h"
#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {


// Delivers the window's owed creation event and makes its context current;
// false when the event has nowhere to go.
bool prepare(Window *window) {
    // The checks run left to right and stop at the first failure, so a null window is never passed
    // on, and no context is made current for a window whose creation event could not be delivered.
    // Pointer, wheel and key input pass through here before a handler is called.
    return window && ensureCreated(window) && makeWindowCurrent(window);
}

}  // namespace

// Pointer events go to an open pop-up menu first (menu/popup.cpp); these return
// true when the menu took the event.
bool menuPointerMotion(Window *window, int x, int y);
bool menuPointerButton(Window *window, int button, bool pressed, int x, int y);
bool menuPointerWheel(Window *window, int steps, int x, int y);
bool menuKey(Window *window, const KeyEvent &key);

void inputWindowSize(Window *window, int width, int height) {
    if (!window || window->destroyed) return;
    // Compared with the stored size before that is overwritten below: a repeated report of the
    // same size, or one with an empty side, is not recorded, though it still goes through the
    // steps that follow.
    if (width > 0 && height > 0 && (width != window->width || height != window->height))
        harness::recordWindowSize(window->id, width, height);
    // A negative side is stored as 0, so -5 by 300 becomes 0 by 300 and later readers of the size
    // never meet a negative number.
    window->width = width < 0 ? 0 : width;
    window->height = height < 0 ? 0 : height;
    dispatchReshapeIfChanged(window);
}

void inputWindowDamage(Window *window) {
    if (!window || window->destroyed) return;
    if (!window->redisplayPending) window->damageOnly = true;
    window->redisplayPending = true;
}

void inputWindowClose(Window *window) {
    if (!window || window->destroyed) return;
    harness::recordWindowClose(window->id);
    requestClose(window);
}

void inputWindowGone(Window *window) {
    if (!window || window->destroyed) return;
    harness::recordWindowClose(window->id);
    requestClose(window);
    // Unlike a close request, this cannot be declined: if requestClose leaves the window standing,
    // it is destroyed here. The test keeps a window already destroyed by the request from being
    // destroyed twice.
    if (!window->destroyed) destroyWindow(window);
}

void inputVideoStarted(const char *driver) {
    // A null driver is printed as "?", since a null pointer must not reach %s.
    harness::traceLine("video started %s", driver ? driver : "?");
}

void inputPointerMotion(Window *window, int x, int y) {
    if (!window || window->destroyed) return;
    // Recorded before the menu and capture checks, so motion that never reaches a handler is in
    // the record too.
    harness::recordPointerMotion(window->id, x, y);
    if (menuPointerMotion(window, x, y)) return;
    // A captured pointer has no place: its motion goes to the delta handler.
    if (window->pointerCaptured || !prepare(window)) return;
    Context *context = window->context;
    HandlerScope scope(context);
    // With a button held the motion counts as a drag, and without a drag handler it is dropped
    // rather than passed to the move handler.
    if (context->buttonsHeld) {
        if (context->handlers.mouseDrag) {
            harness::traceLine("handler drag %d %d %d %d", window->id, context->buttonsHeld, x, y);
            context->handlers.mouseDrag(context->handle, window->id, context->buttonsHeld, x, y);
        }
    } else if (context->handlers.mouseMove) {
        harness::traceLine("handler move %d %d %d", window->id, x, y);
        context->handlers.mouseMove(context->handle, window->id, x, y);
    }
}

void inputPointerButton(Window *window, int button, bool pressed, int x, int y, int clicks) {
    if (!window || window->destroyed) return;
    harness::recordPointerButton(window->id, button, pressed, x, y);
    Context *context = window->context;
    if (pressed)
        context->buttonsHeld |= pointerButtonBit(button);
    else
        context->buttonsHeld &= ~pointerButtonBit(button);
    if (menuPointerButton(window, button, pressed, x, y)) {
        // A press outside the window that closed its menu: its release goes
        // to what was pressed (the desktop, another client), never here, so
        // the button is not held in the window.
        if (pressed && (x < 0 || y < 0 || x >= window->width || y >= window->height))
            context->buttonsHeld &= ~pointerButtonBit(button);
        return;
    }
    if (!prepare(window) || !context->handlers.mouseClick) return;
    HandlerScope scope(context);
    int code = pressed ? ZEL_CLICK_DOWN : ZEL_CLICK_UP;
    harness::traceLine("handler click %d %d %d %d %d", window->id, code, button, x, y);
    context->handlers.mouseClick(context->handle, window->id, code, button, x, y);
    if (pressed && clicks == 2 && !window->destroyed && context->handlers.mouseClick) {
        harness::traceLine("handler click %d %d %d %d %d", window->id, ZEL_CLICK_DOUBLE, button,
                           x, y);
        context->handlers.mouseClick(context->handle, window->id, ZEL_CLICK_DOUBLE, button, x, y);
    }
}

void inputPointerWheel(Window *window, int steps, int x, int y) {
    if (!window || window->destroyed || steps == 0) return;
    // Widened before the sign is dropped: -INT_MIN does not fit an int.
    const long long count = steps > 0 ? steps : -static_cast<long long>(steps);
    harness::recordPointerWheel(window->id, steps, x, y);
    if (menuPointerWheel(window, steps, x, y)) return;
    if (!prepare(window)) return;
    Context *context = window->context;
    if (!context->handlers.mouseClick) return;
    HandlerScope scope(context);
    int code = steps > 0 ? ZEL_CLICK_WHEEL_UP : ZEL_CLICK_WHEEL_DOWN;
    // One call per step, with button 0: steps of -3 gives three WHEEL_DOWN calls. The loop ends
    // early if a handler destroys the window.
    for (long long i = 0; i < count && !window->destroyed; ++i) {
        harness::traceLine("handler click %d %d 0 %d %d", window->id, code, x, y);
        context->handlers.mouseClick(context->handle, window->id, code, 0, x, y);
    }
}

void inputKey(Window *window, const KeyEvent &key) {
    if (!window || window->destroyed) return;
    Context *context = window->context;
    // Kept up to date even when a menu takes the key, because zelKeyState may answer from this
    // table. The range test also keeps the index inside it; other keys leave it alone.
    if (key.keyStateCode >= ZEL_KEYSTATE_LCONTROL && key.keyStateCode <= ZEL_KEYSTATE_RCOMMAND)
        context->modifierDown[key.keyStateCode - ZEL_KEYSTATE_LCONTROL] = key.pressed;
    harness::recordKey(window->id, key);
    if (menuKey(window, key)) return;
    if (!prepare(window)) return;
    // A release is tested first, so the repeat flag matters only while the key is down.
    int state = !key.pressed ? ZEL_KEY_RELEASED : (key.repeat ? ZEL_KEY_REPEATED : ZEL_KEY_PRESSED);
    HandlerScope scope(context);
    // A key event reaches at most one handler, and a system key code wins over a character. An
    // event with neither, such as a bare modifier, has only changed the state above.
    if (key.systemKey) {
        if (context->handlers.systemKey) {
            harness::traceLine("handler syskey %d %d %d", window->id, key.systemKey, state);
            context->handlers.systemKey(context->handle, window->id, key.systemKey, state);
        }
    } else if (key.character) {
        if (context->handlers.keyboard) {
            harness::traceLine("handler key %d %d %d", window->id, key.character, state);
            context->handlers.keyboard(context->handle, window->id, key.character, state);
        }
    }
}

// Each button has its own bit, so left and right held together give 1 | 4 = 5, the value the drag
// handler receives. An unknown button gives 0, which leaves the held mask unchanged on press and
// release alike.
int pointerButtonBit(int button) {
    switch (button) {
    case ZEL_BUTTON_LEFT: return 1;
    case ZEL_BUTTON_MIDDLE: return 2;
    case ZEL_BUTTON_RIGHT: return 4;
    default: return 0;
    }
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelKeyState(ZelContext context, int32_t keyStateCode) {
    return contextEntry(__func__, 0, context, traced(" %d", keyStateCode),
                        [&](const Call &, Context *found) {
        // Codes outside the modifier range read as not pressed; this must come before the
        // subtraction below, which would otherwise index outside the table.
        if (keyStateCode < ZEL_KEYSTATE_LCONTROL || keyStateCode > ZEL_KEYSTATE_RCOMMAND) return 0;
        // A real window asks the window system; a scripted run, whose keys the
        // window system never saw, answers from the keys its events reported.
        if (!harness::scripted()) {
            // A negative answer means the system could not tell, and the state gathered by
            // inputKey is used instead.
            int down = platform::keyStateFromSystem(keyStateCode);
            if (down >= 0) return down;
        }
        return found->modifierDown[keyStateCode - ZEL_KEYSTATE_LCONTROL] ? 1 : 0;
    });
}

int32_t zelMouseCapabilities(ZelContext context, ZelMouseInfo *info) {
    return contextEntry(__func__, 0, context, traced(), info, "unknown context or null record",
                        [&](const Call &, Context *) {
        harness::ScriptedMouse scripted = harness::scriptedMouse();
        // A negative value means the script describes no mouse. A scripted 0 is a real answer, "no
        // mouse", and must not fall through to the platform's query.
        if (scripted.present >= 0) {
            info->mousePresent = scripted.present;
            info->wheelPresent = scripted.wheel;
            info->buttonCount = scripted.buttons;
            return 1;
        }
        platform::MouseCaps caps;
        caps = platform::mouseCapabilities();
        info->mousePresent = caps.present ? 1 : 0;
        info->wheelPresent = caps.wheel ? 1 : 0;
        info->buttonCount = caps.buttons;
        return 1;
    });
}

}  // extern "C"
