// The browser backend's private header: one canvas per window on the page,
// built on Emscripten's HTML5 API. The page's events arrive in callbacks
// while the program's loop is asleep in the browser (Asyncify); they are
// queued here and dispatched by pollEvents, so handlers run on the loop's
// turn as on the desktops, never inside a browser callback.
#pragma once

#include <emscripten/html5.h>

#include <string>

#include "../events.h"
#include "../platform.h"

namespace zel::platform {

struct NativeWindow {
    int id = 0;  // the page's element ids: zel-window-ID, zel-canvas-ID
    Window *owner = nullptr;
    WindowSettings settings;
    std::string selector;  // "#zel-canvas-ID", for the HTML5 calls
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int webglVersion = 0;  // 2 or 1
    int width = 0, height = 0;
    bool visible = true;
    int state = 0;                            // ZEL_WINDOW_*
    int restoreWidth = 0, restoreHeight = 0;  // the size before maximize or full screen
    int cursorShape = 0;
    // Double clicks: the last press.
    int lastButton = 0;
    double lastPressMs = -1e9;
    int lastPressX = 0, lastPressY = 0;
};

namespace web {

// Registers the page's callbacks for the window's canvas and caption.
void listen(NativeWindow *window);
void stopListening(NativeWindow *window);
// Queues a report of the window's own doing (a size the program set), for
// the next pollEvents.
void queueSize(NativeWindow *window);
void queueState(NativeWindow *window);
// Forgets the queued events of a window that goes.
void forget(NativeWindow *window);
// Gives the event queue its storage, which it keeps (a window's first call).
void keepQueueStorage();
// The key-state code's key is down (ZEL_KEYSTATE_*), as the key events
// told.
int keyState(int keyStateCode);
void resetInput();
// A window's frame was drawn: the loop's next turn yields to the browser
// until its next animation frame, which shows it.
void framePresented();

// The DOM key name (KeyboardEvent.key) and code (KeyboardEvent.code) of a
// named key: its ZEL_KEY_* code and, for a left/right modifier, its
// ZEL_KEYSTATE_* code; false for a key that types.
bool namedKey(const char *key, const char *code, int &systemKey, int &keyStateCode);

// A pop-up's pointer events (popup.cpp): the parent's, in its client
// coordinates. While a pop-up is open, a press outside every window of the
// program goes to `parent` (null: none open), and so does its release.
void pointerFromPopup(int type, NativeWindow *parent, const EmscriptenMouseEvent *e);
void wheelFromPopup(NativeWindow *parent, const EmscriptenWheelEvent *e);
void setPopupParent(NativeWindow *parent);

// The window whose canvas has that page id, or null.
NativeWindow *windowById(int id);

// What the page does not report through the HTML5 callbacks: the pads
// (gamepads.cpp, read anew at each call) and the dropped files
// (file_drop.cpp). Pending: something to report; dispatch reports it
// through events.h, true when there was something.
bool gamepadsPending();
bool dispatchGamepads();
void listenForDrops(NativeWindow *window);
bool dropsPending();
bool dispatchDrops();

}  // namespace web

}  // namespace zel::platform
