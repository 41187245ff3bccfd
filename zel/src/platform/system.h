// The window system's own part under the SDL backend: what SDL leaves to
// each window system. SDL drives the windows, contexts and input on every
// desktop; where a window system needs more (X11: its own GLX contexts, the
// CLIPBOARD owner, the window manager's states, the pointer grab of the
// pop-up menus; Windows: the key held at start-up, the pointer capture of
// the pop-ups, the mouse from the system's metrics) the SDL backend calls
// these. One folder implements them per window system: x11/ on Linux,
// win32/ on Windows; the build takes the folder of the system it builds for.
//
// The part is active from prepareVideo to stop, on a display only: the
// offscreen backend never starts it, and every call is then a no-op that
// lets SDL do its default (the "false" or null answers below).
#pragma once

#include <SDL.h>

#include <string>

#include "../gl_request.h"
#include "platform.h"

namespace zel::platform {

struct NativeWindow;

namespace system {

// An OpenGL context the window system's part makes itself instead of SDL
// (GLX on X11); windows with none have SDL's.
struct Context;

// ---- Start and stop
// Before SDL's video starts on a display: checks that the display can be
// reached, names the drivers SDL may try and sets the hints the window
// system wants; false with a one-line reason (SDL is then not started).
bool prepareVideo(std::string &reason);
// SDL's video did not start after prepareVideo.
void videoFailed();
// SDL's video started after prepareVideo: the part's own set-up.
void videoStarted();
// Before SDL's video stops.
void stop();
// How a display window's OpenGL context was made, for the trace: "glx"
// (by the part, on X11), "sdl-egl" or "sdl-glx" (by SDL on X11), "sdl" (by
// SDL on another window system).
const char *contextPath(const NativeWindow *native);

// ---- Windows
// Whether windows get contexts of the part's own (createContext).
bool ownsContexts();
// Before SDL makes a window for `request`: the part's hints (the X visual
// of its frame buffer); false with a reason when the window system cannot
// serve the request. afterWindowAttempt undoes the hints; retryWindow is
// true when a window SDL failed to make may be made another way (its hints
// are then set for that).
bool beforeWindow(const GLRequest &request, std::string &reason);
void afterWindowAttempt();
bool retryWindow();
// The title, written as the window system wants it whatever the locale
// (after SDL set it).
void writeTitle(SDL_Window *window, const char *title);
// Loads the OpenGL driver's libraries for good once a window exists (a
// window made later opens quickly, and leak checkers can name the driver);
// for the offscreen backend's windows too.
void pinDriver();
// Whether the frame buffer of the context SDL just made (current) has what
// `request` asked for; false with a reason when it falls short (a window
// system whose SDL path settles for less than was asked). For every window,
// the offscreen backend's too.
bool frameBufferServes(const GLRequest &request, std::string &reason);
// The part's context for the window, current on return; null with a
// reason.
Context *createContext(NativeWindow *native, const GLRequest &request, int swapInterval,
                       std::string &reason);
void destroyContext(Context *context);
// An OpenGL function of the driver behind the part's contexts by name; null
// when it has none.
void *contextFunction(const char *name);
bool makeCurrent(Context *context);  // null: none is current
bool isCurrent(const Context *context);
void swap(Context *context);
// The window is complete (SDL's window and its context): the part starts
// watching it. windowUnmade: a window that failed half-way, or one being
// destroyed, is forgotten. beforeDestroy and afterDestroy surround SDL's
// destruction of a window made complete.
void windowMade(NativeWindow *native);
void windowUnmade(NativeWindow *native);
void beforeDestroy(NativeWindow *native);
void afterDestroy(NativeWindow *native);
// A window made hidden, before it is first shown: its layer kept below,
// its client area placed at its position (settings).
void beforeFirstShow(NativeWindow *native);
// Shows a window, with the states the window system forgets while a
// window is hidden put back.
void showWindow(NativeWindow *native);
// Moves the client area's top-left corner to (x, y); false when SDL's move
// does that already on this window system.
bool moveClientArea(NativeWindow *native, int x, int y);
// The desktop's font resolution setting, 0 when the window system keeps
// none.
double desktopDpi();

// ---- Events
// Every system event SDL hands on (enabled when the part needs them).
void systemEvent(const SDL_SysWMmsg &message);
// Whether the key event SDL reports next is a press the program saw (a
// key held since before the window had the focus is none); true for every
// key-up.
bool takeKeyPressSeen(bool keyDown);
// Where the button event SDL reports next for `window` happened, in its
// client coordinates, when the window system's own message says so: SDL on
// Windows gives a button the place of the last motion, which belongs to
// another window when the pointer has not moved since a window under it
// went (a menu closed by a key). False, with (x, y) untouched, when SDL's
// place holds.
bool takeButtonPlace(SDL_Window *window, int &x, int &y);
// A window of the program another client destroyed, not yet handed out
// (each once); null when none.
NativeWindow *takeGoneWindow();
// Whether the part waits on the window system's connection itself between
// loop turns (X11: SDL's own wait would send messages a busy server may
// answer with an error); then waitForEvents sleeps there and is true when
// it timed out with nothing, and eventsQueued tells whether events were
// read already.
bool waitsItself();
bool waitForEvents(int timeoutMs);
bool eventsQueued();

// ---- Pop-up menus
// While a pop-up is open the program holds the pointer, so that a press
// outside its windows closes the menu: grabPointer takes it (again) for the
// pop-up's parent; ungrabPointer lets it go with the last pop-up. For every
// system event while a pop-up is open, pressOutside sets grabLost when the
// hold may have been dropped and is true for a press of button 1 to 3, with
// its place on the screen.
// popupMade: a pop-up's window, made hidden, before it is first shown.
void popupMade(SDL_Window *popup);
void grabPointer(NativeWindow *parent);
void ungrabPointer();
bool pressOutside(const SDL_SysWMmsg &message, bool &grabLost, int &button, int &screenX,
                  int &screenY);
// Where the pointer is now, in the client coordinates of `window`, asked of
// the window system; false when the part cannot tell (SDL's event then
// holds).
bool pointerInWindow(SDL_Window *window, int &x, int &y);

// ---- Clipboard
// Whether the part serves the clipboard itself (X11's CLIPBOARD owner);
// else SDL's clipboard is used.
bool ownsClipboard();
bool offerClipboard(const std::string &text, std::string &reason);
bool readClipboard(std::string &text, std::string &reason);

// ---- Pointer devices
MouseCaps mouseCapabilities();

}  // namespace system
}  // namespace zel::platform
