// The cursor on SDL: each window's shape, pointer warps and the captured
// (relative) pointer. SDL keeps one cursor and one relative mode for the
// whole process, so the shape of the window the pointer is over is put in
// place whenever the pointer enters a window, and the capture follows the
// one window that asked for it.
#include <SDL.h>

#include "../events.h"
#include "../system.h"
#include "sdl_platform.h"

namespace zel::platform::sdl {

namespace {

// SDL's standard cursors, made on first use, by ZEL_CURSOR_* code (which
// follows SDL_SystemCursor's order).
SDL_Cursor *standardCursors[SDL_NUM_SYSTEM_CURSORS] = {};
NativeWindow *capturedWindow = nullptr;
void (*capturedGrab)(NativeWindow *, bool) = nullptr;  // how it was captured

SDL_Cursor *standardCursor(int shape) {
    if (shape < 0 || shape >= SDL_NUM_SYSTEM_CURSORS) return nullptr;
    if (!standardCursors[shape])
        standardCursors[shape] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(shape));
    return standardCursors[shape];
}

void showShape(int shape) {
    if (shape == ZEL_CURSOR_HIDDEN) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor *cursor = standardCursor(shape);
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    // The captured pointer stays hidden whatever its window's shape.
    if (!SDL_GetRelativeMouseMode()) SDL_ShowCursor(SDL_ENABLE);
}

// Whether the pointer is over the window, or over none of the program's
// (then the next window it enters sets its own shape).
bool pointerOverOrOutside(NativeWindow *native) {
    SDL_Window *focus = SDL_GetMouseFocus();
    return !focus || focus == native->window;
}

void grabPointer(NativeWindow *native, bool on) {
    if (!on) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(native->window, SDL_FALSE);
        showShape(native->cursorShape);
        return;
    }
    // SDL's relative mode acts on the window with the keyboard focus.
    SDL_RaiseWindow(native->window);
    SDL_SetWindowGrab(native->window, SDL_TRUE);
    SDL_SetRelativeMouseMode(SDL_TRUE);
}

}  // namespace

void notePointerCapture(NativeWindow *native, bool on, void (*grab)(NativeWindow *, bool)) {
    if (!on) {
        if (capturedWindow != native) return;
        capturedWindow = nullptr;
        if (capturedGrab) capturedGrab(native, false);
        return;
    }
    if (capturedWindow && capturedWindow != native) {
        // One capture at a time: the window before gives the pointer back.
        inputPointerReleased(capturedWindow->owner);
        notePointerCapture(capturedWindow, false, nullptr);
    }
    capturedWindow = native;
    capturedGrab = grab;
    if (grab) grab(native, true);
}

void setCursorShapeOnDisplay(NativeWindow *native, int shape) {
    native->cursorShape = shape;
    if (pointerOverOrOutside(native)) showShape(shape);
}

bool warpPointerOnDisplay(NativeWindow *native, int x, int y) {
    if (!system::warpsPointer()) return false;
    // The X server reports the warp as a motion, which SDL hands on.
    SDL_WarpMouseInWindow(native->window, x, y);
    return true;
}

void capturePointerOnDisplay(NativeWindow *native, bool on) {
    notePointerCapture(native, on, grabPointer);
}

void pointerEntered(NativeWindow *native) {
    if (native) showShape(native->cursorShape);
}

void forgetPointerOf(NativeWindow *native) {
    if (native && capturedWindow == native) notePointerCapture(native, false, nullptr);
}

void releaseCursors() {
    capturedWindow = nullptr;
    for (SDL_Cursor *&cursor : standardCursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

}  // namespace zel::platform::sdl
