// The event pump on SDL: SDL's events translated into the event interface,
// one look at the window system a loop turn, and the wait between turns.
#include <SDL.h>

#include "../events.h"
#include "../system.h"
#include "sdl_platform.h"
#include "zel.h"

namespace zel::platform::sdl {

namespace {

// While pads are watched the window system part's own wait, which sleeps
// on its connection alone, looks at them at least this often.
constexpr int kGamepadWatchMs = 10;

Window *ownerOf(Uint32 sdlWindowId) {
    NativeWindow *native = nativeOf(sdlWindowId);
    return native ? native->owner : nullptr;
}

// The window a pointer event belongs to, with the offset that turns its
// coordinates into that window's client coordinates: a pop-up menu's events
// belong to the window it was opened on.
Window *pointerTarget(Uint32 sdlWindowId, int &dx, int &dy) {
    dx = dy = 0;
    if (Window *window = ownerOf(sdlWindowId)) return window;
    NativeWindow *parent = popupOwner(sdlWindowId, dx, dy);
    return parent ? parent->owner : nullptr;
}

// The window's state as SDL's flags tell it. Offscreen windows have none
// (the offscreen backend reports its own states), so nothing is read there.
void noteWindowState(Uint32 sdlWindowId) {
    NativeWindow *native = nativeOf(sdlWindowId);
    if (!native || !native->owner || statesKeptInBackend()) return;
    const Uint32 flags = SDL_GetWindowFlags(native->window);
    int state = ZEL_WINDOW_NORMAL;
    if (flags & SDL_WINDOW_MINIMIZED)
        state = ZEL_WINDOW_MINIMIZED;
    else if (flags & SDL_WINDOW_FULLSCREEN)
        state = ZEL_WINDOW_FULLSCREEN;
    else if (flags & SDL_WINDOW_MAXIMIZED)
        state = ZEL_WINDOW_MAXIMIZED;
    inputWindowState(native->owner, state);
}

// The focus losses SDL did not report (system.h).
void tellFocusLost() {
    while (Uint32 lost = system::takeFocusLost()) inputWindowFocus(ownerOf(lost), false);
}

// The button events SDL did not report (button 0: of any button), each
// before SDL's next event of the same button, which follows it.
void deliverLostButtons(int button) {
    system::LostButton lost;
    while (system::takeLostButton(button, lost))
        if (Window *window = ownerOf(SDL_GetWindowID(lost.window)))
            inputPointerButton(window, lost.button, lost.pressed, lost.x, lost.y, 1);
}

// Alt+F4 alone, the desktops' close key (with Shift, Control or the logo
// key held it is another shortcut).
bool isAltF4(const SDL_Keysym &key) {
    return key.sym == SDLK_F4 && (key.mod & KMOD_ALT) &&
           !(key.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_GUI));
}

void dispatch(const SDL_Event &event) {
    if (event.type != SDL_TEXTINPUT) deliverPending(0);
    const bool seen = system::takeKeyPressSeen(event.type == SDL_KEYDOWN);
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        NativeWindow *native = nativeOf(event.window.windowID);
        Window *window = native ? native->owner : nullptr;
        if (!window) {
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) popupExposed(event.window.windowID);
            return;
        }
        system::windowEvent(event.window);
        if (system::configuredBy(event.window)) inputWindowDamage(window);
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            inputWindowSize(window, event.window.data1, event.window.data2);
            // Full screen comes and goes with a new size alone. Looked up
            // again: the reshape handler may have closed the window.
            noteWindowState(event.window.windowID);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
            // The size the change made comes first, when SDL knows it already
            // (on Wayland the compositor's own maximize is reported before
            // its new size).
            int width = 0, height = 0;
            SDL_GetWindowSize(native->window, &width, &height);
            if (!statesKeptInBackend()) inputWindowSize(window, width, height);
            noteWindowState(event.window.windowID);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN: noteWindowState(event.window.windowID); break;
        case SDL_WINDOWEVENT_MOVED:
            // Where the compositor places windows, SDL's moves are made up.
            if (system::placesWindows())
                inputWindowPosition(window, event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED: inputWindowDamage(window); break;
        case SDL_WINDOWEVENT_CLOSE: inputWindowClose(window); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            if (system::focusStays(event.window)) break;
            const bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (gained) {
                tellFocusLost();
                // Looked up again: the focus handler may have closed it.
                window = ownerOf(event.window.windowID);
            }
            inputWindowFocus(window, gained);
            break;
        }
        case SDL_WINDOWEVENT_ENTER:
            inputPointerEntry(window, true);
            pointerEntered(native);
            break;
        case SDL_WINDOWEVENT_LEAVE: inputPointerEntry(window, false); break;
        default: break;
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        int dx = 0, dy = 0;
        Window *window = pointerTarget(event.motion.windowID, dx, dy);
        // A captured pointer reports movements, not places.
        if (SDL_GetRelativeMouseMode()) {
            inputPointerDelta(window, event.motion.xrel, event.motion.yrel);
            break;
        }
        // A pop-up's motion is told by where the pointer is: when the
        // pointer focus passes to a pop-up shown under it, SDL may report
        // the move with the coordinates the pointer had in the window
        // before, and the menu would light an item the pointer is not on.
        int x = event.motion.x + dx, y = event.motion.y + dy;
        popupPointerPlace(event.motion.windowID, x, y);
        inputPointerMotion(window, x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers left, middle and right 1, 2 and 3, as the library does.
        if (event.button.button >= SDL_BUTTON_LEFT && event.button.button <= SDL_BUTTON_RIGHT)
            deliverLostButtons(event.button.button);
        int dx = 0, dy = 0;
        Window *window = pointerTarget(event.button.windowID, dx, dy);
        int x = event.button.x, y = event.button.y;
        if (SDL_Window *sdlWindow = SDL_GetWindowFromID(event.button.windowID))
            system::takeButtonPlace(sdlWindow, x, y);
        if (event.button.button >= SDL_BUTTON_LEFT && event.button.button <= SDL_BUTTON_RIGHT)
            inputPointerButton(window, event.button.button, event.type == SDL_MOUSEBUTTONDOWN,
                               x + dx, y + dy, event.button.clicks);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A wheel turned over a pop-up menu belongs to the window it was
        // opened on, in that window's client coordinates.
        int dx = 0, dy = 0;
        Window *window = pointerTarget(event.wheel.windowID, dx, dy);
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        inputPointerWheel(window, steps, event.wheel.mouseX + dx, event.wheel.mouseY + dy);
        break;
    }
    case SDL_SYSWMEVENT:
        if (!event.syswm.msg) break;
        system::systemEvent(*event.syswm.msg);
        popupSystemEvent(*event.syswm.msg);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Uint32 id = event.key.windowID ? event.key.windowID : system::keysWithoutWindow();
        Window *window = ownerOf(id);
        if (window && (event.type == SDL_KEYUP || (seen && !system::keyDownMadeUp(event.key))))
            translateKey(event.key, window);
        // The keys reach the handlers first; looked up again, as the
        // keyboard handler may have closed the window.
        if (event.type == SDL_KEYDOWN && seen && !event.key.repeat && isAltF4(event.key.keysym) &&
            system::closesOnAltF4())
            inputWindowClose(ownerOf(id));
        break;
    }
    case SDL_TEXTINPUT: {
        // Asked of a fresh press's text alone: SDL repeats the text too.
        Window *window = ownerOf(event.text.windowID);
        textTyped(window, event.text.text,
                  freshPressWaits(window) && system::textComposed(event.text.text));
        // Looked up again: the keyboard handler may have closed the window.
        inputText(ownerOf(event.text.windowID), event.text.text);
        break;
    }
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        // SDL hands over the string of either kind, to be freed here.
        if (event.type == SDL_DROPFILE && event.drop.file)
            inputDrop(ownerOf(event.drop.windowID), event.drop.file);
        SDL_free(event.drop.file);
        break;
    default: gamepadEvent(event); break;
    }
}

// The window system's connection was quiet to the end of the loop's last wait (see
// pumpNeeded), and when SDL's pump last ran.
bool quietSinceWait = false;
Uint64 lastPumpMs = 0;
// SDL's timed work (a focus change it holds back 200 ms, the screen saver
// it keeps off) is done in its pump: it runs at least this often.
constexpr Uint64 kPumpAtLeastMs = 100;

// On X11, SDL's pump reads the X connection up to three times when nothing came
// (Xlib's XCheckIfEvent tries its queue, a read, then a flush). A turn right
// after a wait that timed out on a quiet connection, with nothing in Xlib's
// queue either (the OpenGL driver may have read events into it), has
// nothing to pump.
bool pumpNeeded() {
    const bool quiet = quietSinceWait;
    quietSinceWait = false;
    if (!system::waitsItself() || !quiet || popupsOpen() || gamepadsStarted()) return true;
    return system::eventsQueued() || SDL_GetTicks64() - lastPumpMs >= kPumpAtLeastMs;
}

}  // namespace

void waitOnDisplay(int timeoutMs) {
    // While a menu is open the pump also takes the pointer grab back when
    // SDL drops it, so it looks at least every kPopupWatchMs.
    if (popupsOpen() && (timeoutMs < 0 || timeoutMs > kPopupWatchMs)) timeoutMs = kPopupWatchMs;
    timeoutMs = boundedWait(timeoutMs);
    if (timeoutMs == kNoWait) return;
    if (system::waitsItself()) {
        // The next turn polls (system.h says why).
        quietSinceWait = system::waitForEvents(timeoutMs);
        return;
    }
    SDL_Event event;
    int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got) dispatch(event);
}

int boundedWait(int timeoutMs) {
    if (gamepadsStarted() && (timeoutMs < 0 || timeoutMs > kGamepadWatchMs))
        timeoutMs = kGamepadWatchMs;
    // Events the turn's handlers queued (SDL posts some of its own) are
    // the next turn's: no wait.
    if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return kNoWait;
    return timeoutMs;
}

}  // namespace zel::platform::sdl

namespace zel::platform {

bool pollEvents() {
    using namespace sdl;
    if (!videoStarted()) return false;
    // One look at the window system a turn: SDL reads its connection once
    // here, and the queue is then emptied without pumping again (every
    // SDL_PollEvent would read the connection anew). Events that come in
    // while the handlers run wait for the next turn.
    if (pumpNeeded()) {
        SDL_PumpEvents();
        lastPumpMs = SDL_GetTicks64();
    }
    SDL_Event event;
    bool any = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        dispatch(event);
        any = true;
    }
    system::eventsRead();
    deliverLostButtons(0);
    popupsTurn();
    deliverPending(0);
    tellFocusLost();
    // Windows another client destroyed; each handler may destroy windows,
    // so they are taken one at a time.
    while (NativeWindow *gone = system::takeGoneWindow()) {
        inputWindowGone(gone->owner);
        any = true;
    }
    holdPointer();
    return any;
}

}  // namespace zel::platform
