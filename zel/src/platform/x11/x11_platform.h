// The X11 backend's private header: what only X11 has, used by the SDL
// backend on an X11 display. The library's GLX contexts (glx_context.cpp),
// its part in Xlib's error handling (errors.cpp), the CLIPBOARD selection's
// owner (clipboard.cpp) and the pointer devices' capabilities
// (mouse_caps.cpp).
#pragma once

#include <string>

#include "../../gl_request.h"
#include "../platform.h"

typedef struct _XDisplay Display;

// ---- Errors
// The library's part in Xlib's error handling, on X11: the loss of the
// connection ends the program with one line, and the errors caused by a
// window of ours that another client destroyed are taken as news that the
// window has gone instead of ending the process.
namespace zel::platform {

struct NativeWindow;

namespace x11 {

// Installs the handlers for X errors and for the loss of the connection, in
// front of the ones SDL installed when it opened its displays; remove puts
// those back. Both are process-wide in Xlib, so they cover every connection
// of the process: SDL's two and the OpenGL driver's use of them.
void installErrorHandlers();
void removeErrorHandlers();

// Connections the library opens for its own work (the clipboard's): their
// errors never reach Xlib's default handler, which ends the process; each
// goes to `handler` instead, on the thread that reads that connection, with
// the resource the failed request named and the error's code. A few at most;
// disown before closing the connection.
using ConnectionErrorHandler = void (*)(Display *display, unsigned long resource, int errorCode);
void ownConnection(Display *display, ConnectionErrorHandler handler);
void disownConnection(Display *display);

// The X windows of the program's windows, from creation until their
// destruction has been confirmed by the server (the errors that destruction
// causes come back after it).
void watchWindow(NativeWindow *native, unsigned long xWindow);
void forgetWindow(unsigned long xWindow);

// The connection SDL reads the windows' events through: questions SDL asks
// there about windows not the program's may meet a window another client
// has just destroyed (see errors.cpp).
void noteEventDisplay(Display *display);

// The first error code of the GLX extension on the library's own GLX
// connection: a GLX error about a watched window's drawable (the window is
// gone) is news of its going too. -1: no GLX contexts of the library's.
void noteGlxErrorBase(int base);

// Notes a DestroyNotify of a watched window (the address of an XEvent).
void noteEvent(const void *xEvent);
// Called before SDL destroys the window: when the window is gone, lets
// SDL's wait for it to be unmapped end at once (see errors.cpp).
void prepareDestroy(Display *display, unsigned long xWindow);
// A watched window that has gone and has not been handed out yet (each is
// handed out once); null when there is none.
NativeWindow *takeGoneWindow();

// The window manager's frames of the watched windows (followPlace): whether
// a window is watched, its frame noted (0: its parent is the root), the
// watched window a frame holds (0: none). While tolerateGoneFrame names a
// frame, an error saying it no longer exists is taken as that news (0: none).
bool watching(unsigned long xWindow);
void noteFrame(unsigned long xWindow, unsigned long frame);
unsigned long framedWindow(unsigned long frame);
void tolerateGoneFrame(unsigned long frame);

}  // namespace x11
}  // namespace zel::platform

// ---- GLX contexts
// OpenGL contexts through GLX for windows on X11. SDL keeps the windows and
// the input; the library chooses the visual, makes the context, makes it
// current and presents through GLX on a connection of its own. With Mesa's
// software rasteriser GLX presents a frame through shared memory, where the
// EGL path sends the whole image over the X socket, so frames cost less.
namespace zel::platform::glx {

struct Context;

// Begins the set-up (the connection, the driver, the frame-buffer
// configuration) on a helper thread, so that it overlaps SDL's start-up.
// Call before SDL's video starts; `finishStart` waits for it.
void beginStart();
// True when windows get GLX contexts: the set-up worked and the environment
// did not ask for SDL's own path (ZEL_GL=sdl). Then the visual SDL must give
// a window is `visualFor` its request.
bool finishStart();
// The visual of the frame-buffer configuration that serves `request`'s
// samples, stencil and sRGB (the default one is chosen at start-up, others
// when first asked for); 0 with a reason when the driver has none.
unsigned long visualFor(const GLRequest &request, std::string &reason);
// The first error code of the GLX extension on the library's connection.
int errorBase();
// Closes the connection (after every context is gone).
void stop();

// A context as `request` asks (by default a compatibility context) for the X
// window `window`, made on the visual visualFor gave for the request and
// current on return; null with a reason when it cannot be made.
Context *create(unsigned long window, const GLRequest &request, int swapInterval,
                std::string &reason);
void destroy(Context *context);
bool makeCurrent(Context *context);  // null: none is current
bool isCurrent(const Context *context);
void swap(Context *context);

}  // namespace zel::platform::glx

// ---- Clipboard
// The CLIPBOARD selection on X11, served by the library itself (SDL's
// clipboard sends a text in one request, which the server refuses above its
// request size, and reads none that comes in pieces).
namespace zel::platform::x11 {

// Makes `text` the CLIPBOARD selection, offered to other clients until
// another one takes the selection or stopClipboard. A window of the
// library's own on a connection of its own answers the requests, on a
// thread of its own: a paste is served whether or not the program is in
// its loop. Texts larger than one request go in pieces (INCR). Started on
// first use; false with a reason when the server cannot be reached or the
// selection could not be taken.
bool offerClipboard(const std::string &text, std::string &reason);

// The CLIPBOARD selection's text as UTF-8 ("" when nobody owns it or its
// owner has no text); false with a reason when the transfer cannot
// complete: the owner does not answer, stops sending or goes, or the text is
// larger than the clipboard's limit.
bool readClipboard(std::string &text, std::string &reason);

// Ends the serving and closes the connections (with the window system);
// the offer goes with them.
void stopClipboard();

}  // namespace zel::platform::x11

// ---- Pointer devices (mouse_caps.cpp)
namespace zel::platform::x11 {

// What the pointer devices behind the X server's core pointer can do (the
// XTEST devices left out), on a connection of its own.
MouseCaps mouseCapabilities();

}  // namespace zel::platform::x11

// ---- The connection (connection.cpp)
namespace zel::platform::x11 {

// Whether the X server `display` names takes a connection; false with the
// reason as a line's words. The connection is held until dropProbe.
bool reachable(const char *display, std::string &reason);
void dropProbe();
bool eventsQueued(Display *display);  // in Xlib's queue already
// Flushes, then sleeps until the connection has something to read or
// `timeoutMs` passes (-1: no limit); true when it timed out with nothing.
bool waitOnConnection(Display *display, int timeoutMs);
void sync(Display *display);  // every request answered, its errors handled

// ---- The key watch (key_watch.cpp)
// Starts anew (active: the X events arrive, on X11); every X event SDL
// hands on goes to watchKeyEvent, the address of an XEvent. Whether the
// key event SDL reports next is a press the program saw (a key-up is none);
// true for every key event when the watch is not active.
void startKeyWatch(bool active);
void watchKeyEvent(const void *xEvent);
bool takeKeyPressSeen(bool keyDown);

// ---- The window manager (window_manager.cpp)
// Adds a state (_NET_WM_STATE_BELOW, ...) to a window not yet mapped, once.
void markLayer(Display *display, unsigned long xWindow, const char *stateName);
// Asks the manager to add a state to a mapped window.
void requestState(Display *display, unsigned long xWindow, const char *stateName);
// StaticGravity: the manager puts the client area at the window's position.
void placeClientArea(Display *display, unsigned long xWindow);
void moveClientArea(Display *display, unsigned long xWindow, int x, int y);
// _NET_WM_NAME and WM_NAME from a UTF-8 title, whatever the locale.
void writeTitle(Display *display, unsigned long xWindow, const char *title);
// The desktop's Xft.dpi, 0 when it is not set or no server answers.
double xftDpi();
// For every X event on SDL's connection: when a watched window's frame has
// been made or moved, tells SDL the window's place (see window_manager.cpp).
void followPlace(Display *display, const void *xEvent);

}  // namespace zel::platform::x11

// ---- The pop-up menus' pointer grab (pointer_grab.cpp)
namespace zel::platform::x11 {

// Takes the pointer for an open pop-up (again): the program's own windows
// get their events as usual, a press anywhere else comes to an input-only
// window of the library's. ungrabPointer lets it go with the last pop-up.
void grabPointer(Display *display);
void ungrabPointer();
// For every X event while a pop-up is open: sets grabLost when the grab may
// have been dropped, and is true for a press of button 1 to 3, with where.
bool grabEvent(const void *xEvent, bool &grabLost, int &button, int &rootX, int &rootY);

}  // namespace zel::platform::x11
