// The SDL backend's private header: what its files share, and what the
// offscreen backend, which runs on SDL's offscreen driver, builds on.
#pragma once

#include <SDL.h>

#include <string>

#include "../backend.h"
#include "zel.h"

namespace zel::platform {

namespace system {
struct Context;
}

struct NativeWindow {
    SDL_Window *window = nullptr;
    SDL_GLContext gl = nullptr;         // SDL's OpenGL context, when SDL made it
    system::Context *context = nullptr; // else the window system part's (system.h)
    Window *owner = nullptr;
    WindowSettings settings;
    int cursorShape = ZEL_CURSOR_ARROW;  // shown while the pointer is over it
    // The window system's own name of the window while its part watches it
    // (the X window on X11), else 0.
    unsigned long systemWindow = 0;
};

namespace sdl {

// The backend's table (platform.cpp picks it).
const Backend &backend();

// ---- Start-up and windows (sdl_platform.cpp)
// Sets the hints every SDL backend wants and starts SDL's video; false
// with SDL's reason, to which `advice` is added. Once the backend has done
// its own part, videoReady reports the start and starts what SDL_Quit
// stopped.
bool startVideo(std::string &reason, const char *advice);
void videoReady();
// Stops SDL with the window system.
void stop();
// The frame buffer and context SDL makes for the next OpenGL window.
void setGLAttributes(const GLRequest &gl);
// A window with its OpenGL context, current on return; `extraFlags` are
// added to SDL's window flags. Null with a reason.
NativeWindow *makeWindow(const WindowSettings &settings, Window *owner, Uint32 extraFlags,
                         std::string &reason);
void destroyWindow(NativeWindow *native);
const char *contextPath(NativeWindow *native);
void swapBuffers(NativeWindow *native);
void setCurrent(NativeWindow *native);  // SDL made its context current
NativeWindow *nativeOf(Uint32 sdlWindowId);
bool videoStarted();
// The offscreen backend plays the window states out itself: the window
// system's flags are not read for them (events.cpp). Until stop.
void keepStatesInBackend(bool on);
bool statesKeptInBackend();

// The wait before the next turn (events.cpp): kNoWait when events are
// queued already, else `timeoutMs` (-1: no limit) cut short while pads are
// watched, so that they are looked at often enough.
constexpr int kNoWait = -2;
int boundedWait(int timeoutMs);

// ---- Window control (window_control.cpp)
bool listMonitors(std::vector<Monitor> &list, std::string &reason);

// ---- What a desktop does (the SDL backend's table), by file
// window_control.cpp
void setClientPositionOnDisplay(NativeWindow *native, int x, int y);
bool clientPositionOnDisplay(NativeWindow *native, int &x, int &y);
void setVisibleOnDisplay(NativeWindow *native, bool visible);
bool setFullscreenOnMonitor(NativeWindow *native, int index);
// popup.cpp
PopupWindow *createPopupWindow(NativeWindow *parent, int x, int y, int width, int height);
bool screenAreaOnDisplay(NativeWindow *native, int &x, int &y, int &width, int &height);
// cursor.cpp
void setCursorShapeOnDisplay(NativeWindow *native, int shape);
bool warpPointerOnDisplay(NativeWindow *native, int x, int y);
void capturePointerOnDisplay(NativeWindow *native, bool on);
// events.cpp, keyboard.cpp
void waitOnDisplay(int timeoutMs);
int keyStateOnDisplay(int keyStateCode);
// clipboard.cpp
ClipboardResult setClipboardOnDisplay(const std::string &text, std::string &reason);
ClipboardResult clipboardOnDisplay(std::string &text, std::string &reason);

// The program's OpenGL context current again, whatever SDL made current.
void restoreCurrentContext();

// ---- Cursor (cursor.cpp)
// The pointer enters the window / the window goes: its cursor and capture
// follow (called by the event pump and destroyWindow).
void pointerEntered(NativeWindow *window);
void forgetPointerOf(NativeWindow *window);
void releaseCursors();  // with the window system (SDL_Quit)
// The one window with the captured pointer: `grab` (may be null) puts the
// capture in place on the window system, and takes it back when the window
// gives the pointer up; a window that gives it up to another one is
// reported through inputPointerReleased.
void notePointerCapture(NativeWindow *native, bool on, void (*grab)(NativeWindow *, bool));

// ---- Gamepads (gamepad.cpp): SDL's game-controller events, and the start
// again of a support SDL_Quit stopped.
bool gamepadEvent(const SDL_Event &event);
void restartGamepadsIfWanted();
void stopGamepads();  // with the window system (SDL_Quit)

// ---- Keyboard (keyboard.cpp)
// A key event of the window, as the library reports it; the text SDL says
// a key typed, which a printable key's press waits for. deliverPending(0)
// lets a waiting press go with its own character. A text `composed` by a
// compose sequence is the text handler's alone: the press waiting for it,
// and the key's repeats and release, are no key.
void translateKey(const SDL_KeyboardEvent &event, Window *window);
void textTyped(Window *window, const char *text, bool composed);
// Whether a press of the window's, not a repeat, waits for its text.
bool freshPressWaits(Window *window);
void deliverPending(int character);
void forgetKeysOf(Window *window);  // the window goes
void resetKeyboard();               // with the window system

// ---- Pop-up windows (popup.cpp)

// The owner of the pop-up with that SDL window id and the offset that turns
// the pop-up's coordinates into the owner's client coordinates; null when
// the id is no pop-up.
NativeWindow *popupOwner(Uint32 sdlWindowId, int &dx, int &dy);
// Where the pointer is now, in the client coordinates of the pop-up's owner;
// false when the id is no pop-up or the window system cannot tell.
bool popupPointerPlace(Uint32 sdlWindowId, int &x, int &y);
// Draws the pop-up again (it was uncovered).
void popupExposed(Uint32 sdlWindowId);

// While a pop-up is open the program holds the pointer (an X grab that lets
// its own windows get their events as usual), and a press outside its
// windows, seen in the raw X event, is reported as a press of the pop-up's
// owner, which closes the menu. SDL drops grabs it did not make when the
// pointer crosses its windows or the focus moves; the pump then takes the
// grab again; it looks every kPopupWatchMs.
constexpr int kPopupWatchMs = 10;
bool popupsOpen();
void holdPointer();
void popupSystemEvent(const SDL_SysWMmsg &message);
// Once a loop turn after SDL's pump: the events of the pop-ups the window
// system's part made.
void popupsTurn();

}  // namespace sdl
}  // namespace zel::platform

// ---- Key codes (keymap.cpp)
// Translation of SDL key codes to the library's key codes.
namespace zel::platform {

// True for a named key: fills its system-key code and, for a left or right
// modifier, its key-state code.
bool namedKey(SDL_Keycode key, int &systemKey, int &keyStateCode);

// The character a printable key stands for when the system types no text for
// it (for example with Control held): its own character, Shift applied to
// letters. 0 when it has none.
int fallbackCharacter(SDL_Keycode key, Uint16 modifiers);

}  // namespace zel::platform
