// The library's part in Xlib's error handling, on X11: the loss of the
// connection ends the program with one line, and the errors caused by a
// window of ours that another client destroyed are taken as news that the
// window has gone instead of ending the process.
#pragma once

typedef struct _XDisplay Display;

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
// has just destroyed (see x11_errors.cpp).
void noteEventDisplay(Display *display);

// The first error code of the GLX extension on the library's own GLX
// connection: a GLX error about a watched window's drawable (the window is
// gone) is news of its going too. -1: no GLX contexts of the library's.
void noteGlxErrorBase(int base);

// Notes a DestroyNotify of a watched window (the address of an XEvent).
void noteEvent(const void *xEvent);
// Called before SDL destroys the window: when the window is gone, lets
// SDL's wait for it to be unmapped end at once (see x11_errors.cpp).
void prepareDestroy(Display *display, unsigned long xWindow);
// A watched window that has gone and has not been handed out yet (each is
// handed out once); null when there is none.
NativeWindow *takeGoneWindow();

}  // namespace x11
}  // namespace zel::platform
