// The window system's own part under the SDL backend: what SDL leaves to
// each window system. SDL drives the windows, contexts and input on every
// desktop; where a window system needs more (X11: its own GLX contexts, the
// CLIPBOARD owner, the window manager's states, the pointer grab of the
// pop-up menus; Wayland: the seat's mouse, the first frame once the
// compositor has configured a window, what a client cannot place or bring
// back from minimized; Windows:
// the key held at start-up, the pointer capture of the pop-ups, the mouse
// from the system's metrics) the SDL backend calls these.
//
// Each window system is a SystemPart, one folder each: x11/ and wayland/ on
// Linux, win32/ on Windows; the build compiles the folders of the operating
// system it builds for, and the part in use is chosen at run time, by the
// video driver SDL started. The build's starting part (x11 on Linux, win32
// on Windows; startingPart) names the drivers SDL may try and answers
// every call until SDL's video has started; from then on to stop, the part
// of the driver SDL started answers (startingPart().partFor), or
// defaultPart() on a driver the build has no part for. A member a part
// does not override keeps SDL's own behaviour: the "false" or null answers
// below.
//
// The part is active from prepareVideo to stop, on a display only: the
// offscreen backend never starts it, and every call is then a no-op that
// lets SDL do its default, but for pinDriver and frameBufferServes.
//
// The SDL backend calls the inline functions of namespace system, which
// hand each call to the part in use.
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

// A pop-up menu the part makes itself instead of SDL's window (Wayland's
// xdg_popups), and what the seat did on one, in the pop-up's surface
// coordinates.
struct Popup;
struct PopupEvent {
    enum Kind { Motion, Button, Wheel, Key, Dismissed };
    Kind kind = Motion;
    void *owner = nullptr;  // createPopup's
    int x = 0, y = 0;
    int button = 0;  // 1 left, 2 middle, 3 right
    bool pressed = false;
    int steps = 0;  // wheel notches, away from the user positive
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode key = SDLK_UNKNOWN;
};

// A button event on one of SDL's windows that SDL did not report (Wayland:
// SDL took the button for held, its release having gone to a pop-up or
// been kept by the compositor), in the window's client coordinates.
struct LostButton {
    SDL_Window *window = nullptr;
    int button = 0;  // 1 left, 2 middle, 3 right
    bool pressed = false;
    int x = 0, y = 0;
};

class SystemPart {
   public:
    virtual ~SystemPart() = default;

    // ---- Start and stop
    // The part serving the SDL video driver `driver` (SDL's name) among
    // those this build holds; defaultPart() for another. Asked of the
    // starting part.
    virtual SystemPart &partFor(const char *driver);
    // Before SDL's video starts on a display (the starting part only):
    // checks that the display can be reached, names the drivers SDL may try
    // and sets the hints the window system wants; false with a one-line
    // reason (SDL is then not started).
    virtual bool prepareVideo(std::string &reason);
    // SDL's video did not start after prepareVideo (the starting part).
    virtual void videoFailed() {}
    // SDL's video started after prepareVideo: the part's own set-up. Told
    // to the starting part (which lets go of what it prepared for a driver
    // SDL did not start), then to the part in use when it is another.
    virtual void videoStarted() {}
    // Before SDL's video stops: the part in use, then the starting part.
    virtual void stop() {}
    // How a display window's OpenGL context was made, for the trace: "glx"
    // (by the part, on X11), "sdl-egl" or "sdl-glx" (by SDL on X11), "sdl"
    // (by SDL on another window system).
    virtual const char *contextPath(const NativeWindow *native);

    // ---- Windows
    // Whether windows get contexts of the part's own (createContext).
    virtual bool ownsContexts() { return false; }
    // Before SDL makes a window for `request`: the part's hints (the X
    // visual of its frame buffer); false with a reason when the window
    // system cannot serve the request. afterWindowAttempt undoes the hints;
    // retryWindow is true when a window SDL failed to make may be made
    // another way (its hints are then set for that).
    virtual bool beforeWindow(const GLRequest &request, std::string &reason);
    virtual void afterWindowAttempt() {}
    virtual bool retryWindow() { return false; }
    // The title, written as the window system wants it whatever the locale
    // (after SDL set it).
    virtual void writeTitle(SDL_Window *window, const char *title);
    // Loads the OpenGL driver's libraries for good once a window exists (a
    // window made later opens quickly, and leak checkers can name the
    // driver); for the offscreen backend's windows too.
    virtual void pinDriver() {}
    // Whether the frame buffer of the context SDL just made (current) has
    // what `request` asked for; false with a reason when it falls short (a
    // window system whose SDL path settles for less than was asked). For
    // every window, the offscreen backend's too.
    virtual bool frameBufferServes(const GLRequest &request, std::string &reason);
    // The part's context for the window, current on return; null with a
    // reason.
    virtual Context *createContext(NativeWindow *native, const GLRequest &request, int swapInterval,
                                   std::string &reason);
    virtual void destroyContext(Context *) {}
    // An OpenGL function of the driver behind the part's contexts by name;
    // null when it has none.
    virtual void *contextFunction(const char *) { return nullptr; }
    virtual bool makeCurrent(Context *) { return false; }  // null: none is current
    virtual bool isCurrent(const Context *) { return false; }
    virtual void swap(Context *) {}
    // Whether the frame SDL's context of the window (current) is about to
    // present was sized before the window last changed size; the window is
    // then drawn again.
    virtual bool frameOutdated(NativeWindow *) { return false; }
    // The frame SDL's context of the window (current) holds is about to be
    // presented, every capture of it done: the part's last touch (Wayland:
    // alpha made 1 where the compositor would blend the window).
    virtual void beforeSwap(NativeWindow *) {}
    // The window is complete (SDL's window and its context): the part
    // starts watching it. windowUnmade: a window that failed half-way, or
    // one being destroyed, is forgotten. beforeDestroy and afterDestroy
    // surround SDL's destruction of a window made complete.
    virtual void windowMade(NativeWindow *) {}
    virtual void windowUnmade(NativeWindow *) {}
    virtual void beforeDestroy(NativeWindow *) {}
    virtual void afterDestroy(NativeWindow *) {}
    // A window made hidden, before it is first shown: its layer kept below,
    // its client area placed at its position (settings).
    virtual void beforeFirstShow(NativeWindow *) {}
    // Shows a window, with the states the window system forgets while a
    // window is hidden put back.
    virtual void showWindow(NativeWindow *native);
    // Moves the client area's top-left corner to (x, y); false when SDL's
    // move does that already on this window system.
    virtual bool moveClientArea(NativeWindow *, int, int) { return false; }
    // Whether a program can place its windows and read where they are;
    // false where the compositor places them and tells no client (Wayland).
    virtual bool placesWindows() { return true; }
    // Whether a program can move the pointer; false where the compositor
    // lets no client move it (Wayland).
    virtual bool warpsPointer() { return true; }
    // The desktop's font resolution setting, 0 when the window system keeps
    // none.
    virtual double desktopDpi() { return 0; }
    // The scale of SDL's display `index` where each has its own (Wayland:
    // the output's scale); 0 where desktopDpi answers for all.
    virtual double monitorScale(int) { return 0; }
    // Asks for the window to be minimized (SDL's minimize).
    virtual void iconify(NativeWindow *native);
    // Brings the window back from maximized or minimized (SDL's restore);
    // false with a reason, and nothing done, where the window system lets
    // no program bring back a minimized window (Wayland).
    virtual bool restore(NativeWindow *native, std::string &reason);

    // ---- Events
    // Every system event SDL hands on (enabled when the part needs them).
    virtual void systemEvent(const SDL_SysWMmsg &) {}
    // Whether the key event SDL reports next is a press the program saw (a
    // key held since before the window had the focus is none); true for
    // every key-up.
    virtual bool takeKeyPressSeen(bool) { return true; }
    // Whether a key-down SDL reports was made up by SDL when a window gained
    // the focus, for a modifier held since before (Wayland: no press the
    // program saw, so neither is its release).
    virtual bool keyDownMadeUp(const SDL_KeyboardEvent &) { return false; }
    // Whether the text SDL reports for the key pressed last ended a compose
    // sequence (a dead key then a letter) that SDL made itself: the input
    // method's, no key (Wayland, without a text-input protocol).
    virtual bool textComposed(const char *) { return false; }
    // Where the button event SDL reports next for `window` happened, in its
    // client coordinates, when the window system's own message says so: SDL
    // on Windows gives a button the place of the last motion, which belongs
    // to another window when the pointer has not moved since a window under
    // it went (a menu closed by a key). False, with (x, y) untouched, when
    // SDL's place holds.
    virtual bool takeButtonPlace(SDL_Window *, int &, int &) { return false; }
    // The SDL id of the window that the key events SDL reports for none
    // belong to; 0 when they belong to none. On Wayland: the window whose
    // decoration has the keyboard focus (a compositor may give it to the
    // title bar clicked), whose keys SDL reports without a window.
    virtual Uint32 keysWithoutWindow() { return 0; }
    // Whether Alt+F4 pressed in a window is the user's request to close it,
    // as a window manager's close (Wayland: a compositor that binds no key
    // to close leaves the keys to the client, and a window without a
    // decoration would have no close at all).
    virtual bool closesOnAltF4() { return false; }
    // Whether a focus loss SDL reports is no loss for the program: the
    // keyboard focus went from the window to its own decoration. Such a
    // loss is told later by takeFocusLost: a window whose focus went
    // without SDL saying so (from its decoration to another window), each
    // once; 0 when none. Asked after each turn's events and before a gain.
    virtual bool focusStays(const SDL_WindowEvent &) { return false; }
    virtual Uint32 takeFocusLost() { return 0; }
    // SDL has read the window system's connection for this turn: events it
    // read for queues of the part's own wait there until the part handles
    // them (no thread of the part's would see them come).
    virtual void eventsRead() {}
    // Whether the window event tells that the compositor configured the
    // window (Wayland: a configure that only the window's next frame
    // applies, with its decoration); the window is then drawn again.
    virtual bool configuredBy(const SDL_WindowEvent &) { return false; }
    // Every window event of a window of the program, before it is
    // reported.
    virtual void windowEvent(const SDL_WindowEvent &) {}
    // A window of the program another client destroyed, not yet handed out
    // (each once); null when none.
    virtual NativeWindow *takeGoneWindow() { return nullptr; }
    // Whether the part waits on the window system's connection itself
    // between loop turns (X11: SDL's own wait would send messages a busy
    // server may answer with an error); then waitForEvents sleeps there and
    // is true when it timed out with nothing, and eventsQueued tells whether
    // events were read already.
    virtual bool waitsItself() { return false; }
    virtual bool waitForEvents(int) { return false; }
    virtual bool eventsQueued() { return false; }

    // ---- Pop-up menus
    // While a pop-up is open the program holds the pointer, so that a press
    // outside its windows closes the menu: grabPointer takes it (again) for
    // the pop-up's parent; ungrabPointer lets it go with the last pop-up.
    // For every system event while a pop-up is open, pressOutside sets
    // grabLost when the hold may have been dropped and is true for a press
    // of button 1 to 3, with its place on the screen.
    // popupMade: a pop-up's window, made hidden, before it is first shown.
    virtual void popupMade(SDL_Window *) {}
    virtual void grabPointer(NativeWindow *) {}
    virtual void ungrabPointer() {}
    virtual bool pressOutside(const SDL_SysWMmsg &, bool &, int &, int &, int &) { return false; }
    // Where the pointer is now, in the client coordinates of `window`, asked
    // of the window system; false when the part cannot tell (SDL's event
    // then holds).
    virtual bool pointerInWindow(SDL_Window *, int &, int &) { return false; }
    // Pop-ups of the part's own, where SDL's pop-up windows fail (Wayland):
    // makesPopups tells. createPopup makes one of `parent`, or of
    // `parentPopup` (a submenu), with its top-left corner at (x, y) in the
    // parent's surface coordinates, grabbing the seat; null with SDL's error
    // set when it cannot. The compositor dismisses the pop-ups (a press on
    // another client) with a Dismissed event; the pop-up's pointer and menu
    // keys come as events too, taken once a loop turn after SDL's pump, each
    // of a pop-up still open.
    virtual bool makesPopups() { return false; }
    virtual Popup *createPopup(SDL_Window *, Popup *, int, int, int, int, void *) {
        return nullptr;
    }
    virtual void showPopup(Popup *, const unsigned char *, int, int) {}
    virtual void destroyPopup(Popup *) {}
    virtual bool takePopupEvent(PopupEvent &) { return false; }
    // The oldest button event SDL did not report, of `button` (0: any),
    // once SDL's pump read it; false when none.
    virtual bool takeLostButton(int, LostButton &) { return false; }

    // ---- Clipboard
    // Whether the part serves the clipboard itself (X11's CLIPBOARD owner);
    // else SDL's clipboard is used.
    virtual bool ownsClipboard() { return false; }
    virtual bool offerClipboard(const std::string &text, std::string &reason);
    // Whether the text offerClipboard took last reaches other clients now;
    // false where the window system takes an offer only with the serial of
    // an input event and none has come yet (Wayland: the part offers it at
    // the first key or click).
    virtual bool clipboardOfferedNow() { return true; }
    virtual bool readClipboard(std::string &text, std::string &reason);

    // ---- Pointer devices
    // What the pointer devices can do; none known by default.
    virtual MouseCaps mouseCapabilities() { return MouseCaps(); }
};

// The parts. Each is defined in its folder, and only builds holding that
// folder may name it: x11Part and waylandPart on Linux, win32Part on
// Windows. startingPart is defined once a build, by the folder of the part
// that names SDL's drivers.
SystemPart &defaultPart();
SystemPart &x11Part();
SystemPart &waylandPart();
SystemPart &win32Part();
SystemPart &startingPart();
// The part in use: startingPart() until SDL's video has started, then the
// part of its driver until stop.
SystemPart &activePart();

// ---- The calls of the SDL backend, to the part in use
bool prepareVideo(std::string &reason);
void videoFailed();
void videoStarted();
void stop();
inline const char *contextPath(const NativeWindow *native) {
    return activePart().contextPath(native);
}
inline bool ownsContexts() {
    return activePart().ownsContexts();
}
inline bool beforeWindow(const GLRequest &request, std::string &reason) {
    return activePart().beforeWindow(request, reason);
}
inline void afterWindowAttempt() {
    activePart().afterWindowAttempt();
}
inline bool retryWindow() {
    return activePart().retryWindow();
}
inline void writeTitle(SDL_Window *window, const char *title) {
    activePart().writeTitle(window, title);
}
inline void pinDriver() {
    activePart().pinDriver();
}
inline bool frameBufferServes(const GLRequest &request, std::string &reason) {
    return activePart().frameBufferServes(request, reason);
}
inline Context *createContext(NativeWindow *native, const GLRequest &request, int swapInterval,
                              std::string &reason) {
    return activePart().createContext(native, request, swapInterval, reason);
}
inline void destroyContext(Context *context) {
    activePart().destroyContext(context);
}
inline void *contextFunction(const char *name) {
    return activePart().contextFunction(name);
}
inline bool makeCurrent(Context *context) {
    return activePart().makeCurrent(context);
}
inline bool isCurrent(const Context *context) {
    return activePart().isCurrent(context);
}
inline void swap(Context *context) {
    activePart().swap(context);
}
inline bool frameOutdated(NativeWindow *native) {
    return activePart().frameOutdated(native);
}
inline void beforeSwap(NativeWindow *native) {
    activePart().beforeSwap(native);
}
inline void windowMade(NativeWindow *native) {
    activePart().windowMade(native);
}
inline void windowUnmade(NativeWindow *native) {
    activePart().windowUnmade(native);
}
inline void beforeDestroy(NativeWindow *native) {
    activePart().beforeDestroy(native);
}
inline void afterDestroy(NativeWindow *native) {
    activePart().afterDestroy(native);
}
inline void beforeFirstShow(NativeWindow *native) {
    activePart().beforeFirstShow(native);
}
inline void showWindow(NativeWindow *native) {
    activePart().showWindow(native);
}
inline bool moveClientArea(NativeWindow *native, int x, int y) {
    return activePart().moveClientArea(native, x, y);
}
inline bool placesWindows() {
    return activePart().placesWindows();
}
inline double monitorScale(int index) {
    return activePart().monitorScale(index);
}
inline bool warpsPointer() {
    return activePart().warpsPointer();
}
inline double desktopDpi() {
    return activePart().desktopDpi();
}
inline void iconify(NativeWindow *native) {
    activePart().iconify(native);
}
inline bool restore(NativeWindow *native, std::string &reason) {
    return activePart().restore(native, reason);
}
inline void systemEvent(const SDL_SysWMmsg &message) {
    activePart().systemEvent(message);
}
inline bool takeKeyPressSeen(bool keyDown) {
    return activePart().takeKeyPressSeen(keyDown);
}
inline bool keyDownMadeUp(const SDL_KeyboardEvent &event) {
    return activePart().keyDownMadeUp(event);
}
inline bool textComposed(const char *text) {
    return activePart().textComposed(text);
}
inline bool takeButtonPlace(SDL_Window *window, int &x, int &y) {
    return activePart().takeButtonPlace(window, x, y);
}
inline Uint32 keysWithoutWindow() {
    return activePart().keysWithoutWindow();
}
inline bool closesOnAltF4() {
    return activePart().closesOnAltF4();
}
inline bool focusStays(const SDL_WindowEvent &event) {
    return activePart().focusStays(event);
}
inline Uint32 takeFocusLost() {
    return activePart().takeFocusLost();
}
inline void eventsRead() {
    activePart().eventsRead();
}

inline bool takeLostButton(int button, LostButton &lost) {
    return activePart().takeLostButton(button, lost);
}
inline bool configuredBy(const SDL_WindowEvent &event) {
    return activePart().configuredBy(event);
}
inline void windowEvent(const SDL_WindowEvent &event) {
    activePart().windowEvent(event);
}
inline NativeWindow *takeGoneWindow() {
    return activePart().takeGoneWindow();
}
inline bool waitsItself() {
    return activePart().waitsItself();
}
inline bool waitForEvents(int timeoutMs) {
    return activePart().waitForEvents(timeoutMs);
}
inline bool eventsQueued() {
    return activePart().eventsQueued();
}
inline void popupMade(SDL_Window *popup) {
    activePart().popupMade(popup);
}
inline void grabPointer(NativeWindow *parent) {
    activePart().grabPointer(parent);
}
inline void ungrabPointer() {
    activePart().ungrabPointer();
}
inline bool pressOutside(const SDL_SysWMmsg &message, bool &grabLost, int &button, int &screenX,
                         int &screenY) {
    return activePart().pressOutside(message, grabLost, button, screenX, screenY);
}
inline bool makesPopups() {
    return activePart().makesPopups();
}
inline Popup *createPopup(SDL_Window *parent, Popup *parentPopup, int x, int y, int width,
                          int height, void *owner) {
    return activePart().createPopup(parent, parentPopup, x, y, width, height, owner);
}
inline void showPopup(Popup *popup, const unsigned char *rgba, int width, int height) {
    activePart().showPopup(popup, rgba, width, height);
}
inline void destroyPopup(Popup *popup) {
    activePart().destroyPopup(popup);
}
inline bool takePopupEvent(PopupEvent &event) {
    return activePart().takePopupEvent(event);
}
inline bool pointerInWindow(SDL_Window *window, int &x, int &y) {
    return activePart().pointerInWindow(window, x, y);
}
inline bool ownsClipboard() {
    return activePart().ownsClipboard();
}
inline bool offerClipboard(const std::string &text, std::string &reason) {
    return activePart().offerClipboard(text, reason);
}
inline bool clipboardOfferedNow() {
    return activePart().clipboardOfferedNow();
}
inline bool readClipboard(std::string &text, std::string &reason) {
    return activePart().readClipboard(text, reason);
}
inline MouseCaps mouseCapabilities() {
    return activePart().mouseCapabilities();
}

}  // namespace system
}  // namespace zel::platform
