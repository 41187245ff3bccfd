// The one narrow seam between the library and the window system. Only the
// files in this folder talk to SDL's video, X11 or Win32; the rest of the
// library sees opaque handles and plain values, and hears back through the
// event interface (events.h). Behind the seam are the backends (backend.h):
// sdl/ (what SDL does on every window system, with what each window system
// adds through system.h: x11/ on Linux, win32/ on Windows) and offscreen/
// (the headless backend, ZEL_HEADLESS=1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../bounds.h"
#include "../gl_request.h"

namespace zel {
struct Window;
}

namespace zel::platform {

struct NativeWindow;  // a window with its own OpenGL context

// A window's settings: what zelInitWindowProperty stores in a context, what
// window creation is given, and what the native window keeps.
enum class WindowFrame { Resizable, Borderless, Fixed };
enum class WindowLayer { Normal, KeptBelow, KeptAbove };
struct WindowSettings {
    std::string title;
    bool positioned = false;   // false: the window system chooses
    int x = 0, y = 0;          // client-area position, when positioned
    int width = 640, height = 480;
    WindowFrame frame = WindowFrame::Resizable;
    WindowLayer layer = WindowLayer::Normal;
    int swapInterval = 0;      // 1: swaps wait for the vertical blank
    GLRequest gl;              // the OpenGL context and frame buffer
};

// Starts the window system once per process (reference counted by the
// contexts). Returns false with a one-line reason when no display can be
// opened. ZEL_HEADLESS=1 selects the offscreen backend (backend.h).
bool acquire(std::string &reason);
void release();

// Creates a window with its own OpenGL context as `settings.gl` asks (by
// default a compatibility context), current on return; null with a reason
// when the window system or the driver cannot give it. `owner` is handed back in every event of that window.
NativeWindow *createWindow(const WindowSettings &settings, Window *owner,
                           std::string &reason);
void destroyWindow(NativeWindow *window);
// How the window's OpenGL context was made, for the trace: "glx" (by the
// library, on X11), "sdl-egl" or "sdl-glx" (by SDL on X11), "sdl" (by SDL on
// another window system) or "offscreen".
const char *contextPath(NativeWindow *window);
bool makeCurrent(NativeWindow *window);
// The window whose OpenGL context is current (null for none).
NativeWindow *current();
// An OpenGL function of the current context's driver by name; null when it
// has none.
void *glFunction(const char *name);
void swapBuffers(NativeWindow *window);
void clientSize(NativeWindow *window, int &width, int &height);
// Asks the window system for a new client size; the change comes back as
// an inputWindowSize event.
void setClientSize(NativeWindow *window, int width, int height);
void maximize(NativeWindow *window);
void iconify(NativeWindow *window);
// False with a reason, and nothing done, where the window system lets no
// program bring back a window it minimized (Wayland).
bool restore(NativeWindow *window, std::string &reason);
void setFullscreen(NativeWindow *window, bool on);
// Window control. The position is the client
// area's top-left corner on the screen; clientPosition is false where the
// window system keeps none (offscreen).
// A title is well-formed UTF-8 (windowTitle).
void setTitle(NativeWindow *window, const char *title);
void setClientPosition(NativeWindow *window, int x, int y);
bool clientPosition(NativeWindow *window, int &x, int &y);
// Whether a program can place its windows and read their places; false
// where the compositor alone places them (Wayland), where neither call
// above means anything.
bool placesWindows();
void framebufferSize(NativeWindow *window, int &width, int &height);
void setVisible(NativeWindow *window, bool visible);
// The monitors, read anew at each call; false with a reason when no window
// system can be reached. Works without a window open.
struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
    int workX = 0, workY = 0, workWidth = 0, workHeight = 0;
    float contentScale = 1;
    std::string name;
};
bool monitors(std::vector<Monitor> &list, std::string &reason);
// Full screen on monitor `index` (offscreen: the one monitor, 0); false for
// an index outside the monitors.
bool setFullscreenOn(NativeWindow *window, int index);
// Pop-up menu windows: borderless, above every other window, out of the
// task bar, drawn from RGBA pixels (rows top first) without OpenGL, so the
// program's OpenGL context stays current and untouched. (x, y) is the
// pop-up's top-left corner in the client coordinates of `parent`. The
// pointer events a pop-up receives come back as events of the parent's
// owner, in the parent's client coordinates, and so does a press outside
// every window of the program while a pop-up is open (it closes the menu).
// Headless there are no pop-up windows (null), and popupsHaveWindows is
// false: a menu opens there without one.
struct PopupWindow;
bool popupsHaveWindows();
PopupWindow *createPopup(NativeWindow *parent, int x, int y, int width, int height);
void showPopup(PopupWindow *popup, const unsigned char *rgba, int width, int height);
void destroyPopup(PopupWindow *popup);
// The usable area of the screen the window is on, in its client
// coordinates; false when unknown. Headless it is the offscreen desktop
// (1024 x 768, or the window's size when that is larger) with the client
// area's top-left corner at the screen's.
bool screenArea(NativeWindow *window, int &x, int &y, int &width, int &height);

// Dispatches every pending window-system event into the event interface;
// true when there was one.
bool pollEvents();
// Sleeps in the window system's wait call until an event arrives or
// `timeoutMs` passes (-1: no limit); returns at once when events are
// queued. The next pollEvents dispatches what came (an offscreen loop
// sleeps at most 50 ms at a time).
void waitEvents(int timeoutMs);

// The window system's clipboard text (UTF-8): on
// X11 the library's own selection owner (x11/clipboard.cpp), elsewhere SDL's.
// Unreachable when there is no window system's clipboard to use
// (offscreen, or before the window system started); Failed with a reason
// when the window system's clipboard could not take or give the text; Kept
// when the text was taken but reaches other clients only from the window
// system's next input event (Wayland before a click or typed text).
enum class ClipboardResult { Done, Kept, Unreachable, Failed };
ClipboardResult setSystemClipboard(const std::string &text, std::string &reason);
ClipboardResult systemClipboard(std::string &text, std::string &reason);
// The longest clipboard text: kMaxClipboardBytes (bounds.h).

// A file the program saved (an image) is written whole at `path`: in a
// browser it is also offered as a download of the same name; elsewhere it
// is on disk already, and nothing more is done.
void offerSavedFile(const char *path);

// Milliseconds of real time since the window system started.
double realTimeMs();

// Whether the left or right modifier key with that key-state code
// (ZEL_KEYSTATE_*) is down as the window system knows it: 1 or 0, or -1 when
// it cannot tell (offscreen, where no keyboard exists).
int keyStateFromSystem(int keyStateCode);

// What the pointing devices of the window system can do.
struct MouseCaps {
    bool present = false;
    bool wheel = false;
    int buttons = 0;
};
MouseCaps mouseCapabilities();

// The cursor. A window's shape (ZEL_CURSOR_*) shows while the
// pointer is over it; headless these only keep what was asked.
void setCursorShape(NativeWindow *window, int shape);
// False when the window system cannot move the pointer.
bool warpPointer(NativeWindow *window, int x, int y);
// Relative motion for the window (on) or none; one window at a time, so
// capturing one releases another (reported as inputPointerReleased).
// Headless it is only recorded.
void capturePointer(NativeWindow *window, bool on);

// Gamepads: game controllers through SDL's mappings, started
// on first use. Events come back through inputGamepad.
bool startGamepads(std::string &reason);
bool gamepadsStarted();
// The state the pad's events so far describe; false when not connected.
struct GamepadState {
    uint32_t buttons = 0;
    int16_t axes[6] = {};
    std::string name;
};
bool gamepadState(int32_t gamepadId, GamepadState &state);
// Virtual pads, for scripts: attach returns the new pad's gamepad id (its
// connection is reported like a real one's), 0 with a reason on failure.
int32_t attachVirtualGamepad(std::string &reason);
bool detachVirtualGamepad(int32_t gamepadId);
bool setVirtualGamepadButton(int32_t gamepadId, int button, bool down);
bool setVirtualGamepadAxis(int32_t gamepadId, int axis, int value);
// Only virtual pads count (a scripted run).
void gamepadsVirtualOnly(bool on);

}  // namespace zel::platform
