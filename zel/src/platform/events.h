// The event interface: what the window system (platform/) and the script
// player (harness/) report, turned here into library state and handler
// calls. Both sources call the same functions, so a scripted click walks
// the same dispatch path as a real one.
#pragma once

#include <cstdint>

namespace zel {

struct Window;

// A key as the library sees it, already translated from the device.
struct KeyEvent {
    int systemKey = 0;     // ZEL_KEY_* code, 0 for a printable key
    int keyStateCode = 0;  // ZEL_KEYSTATE_* of a left/right modifier, else 0
    int character = 0;     // Latin-1 character as typed, 0 when none
    bool pressed = true;   // false: released
    bool repeat = false;   // a key-repeat press
};

void inputWindowSize(Window *window, int width, int height);
// The client area's top-left corner is now at (x, y) on the screen; a
// repeat of the last position reported is dropped (window_control.cpp).
void inputWindowPosition(Window *window, int x, int y);
// The window is now normal, minimized, maximized or full screen
// (ZEL_WINDOW_*); a repeat of the state last reported is dropped (window.cpp).
void inputWindowState(Window *window, int state);
void inputWindowDamage(Window *window);  // uncovered: must be redrawn
void inputWindowClose(Window *window);   // the user asks to close it
// The window system destroyed the window (another client did): the program
// hears a close request, and the window goes whether or not it closes it.
void inputWindowGone(Window *window);
void inputPointerMotion(Window *window, int x, int y);
// button: ZEL_BUTTON_*; clicks: 2 for the second press of a double click
void inputPointerButton(Window *window, int button, bool pressed, int x, int y,
                        int clicks);
void inputPointerWheel(Window *window, int steps, int x, int y);
void inputKey(Window *window, const KeyEvent &key);
// The keyboard focus came (true) or went; the pointer came into the client
// area (true) or left it. Repeats of the state a window is in are dropped.
void inputWindowFocus(Window *window, bool gained);
void inputPointerEntry(Window *window, bool entered);
// The captured pointer moved by (dx, dy); the window gave the captured
// pointer up, to another window's capture (cursor.cpp).
void inputPointerDelta(Window *window, int dx, int dy);
void inputPointerReleased(Window *window);
// A gamepad event (ZEL_GAMEPAD_* codes) for every context that listens
// (gamepad.cpp).
void inputGamepad(int32_t gamepadId, int eventCode, int control, int value);
// Text typed (UTF-8, whole characters, not empty): text_input.cpp.
void inputText(Window *window, const char *text);
// A file dropped on the window: file_drop.cpp.
void inputDrop(Window *window, const char *path);
// The window system started with that video driver (input.cpp, for the
// trace).
void inputVideoStarted(const char *driver);

}  // namespace zel
