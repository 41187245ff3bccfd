// The cursor on SDL: each window's shape, pointer warps and the captured
// (relative) pointer. SDL keeps one cursor and one relative mode for the
// whole process, so the shape of the window the pointer is over is put in
// place whenever the pointer enters a window, and the capture follows the
// one window that asked for it.
#include <SDL.h>

#include "../../internal.h"
#include "../platform.h"

namespace zel::platform {

SDL_Window *sdlWindowOf(NativeWindow *window);
Window *ownerOfNative(NativeWindow *window);

namespace {

// SDL's standard cursors, made on first use, by ZEL_CURSOR_* code (which
// follows SDL_SystemCursor's order).
SDL_Cursor *standardCursors[SDL_NUM_SYSTEM_CURSORS] = {};
NativeWindow *capturedWindow = nullptr;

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
    return !focus || focus == sdlWindowOf(native);
}

}  // namespace

void setCursorShape(NativeWindow *native, int shape) {
    if (!native || headless()) return;
    if (pointerOverOrOutside(native)) showShape(shape);
}

bool warpPointer(NativeWindow *native, int x, int y) {
    if (!native) return false;
    SDL_Window *window = sdlWindowOf(native);
    if (!headless()) {
        // The X server reports the warp as a motion, which SDL hands on.
        SDL_WarpMouseInWindow(window, x, y);
        return true;
    }
    // The offscreen driver has no pointer to move and reports nothing: the
    // motion a desktop would report is queued here, for the loop's next turn.
    SDL_Event motion;
    SDL_zero(motion);
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    motion.motion.x = x;
    motion.motion.y = y;
    return SDL_PushEvent(&motion) == 1;
}

void capturePointer(NativeWindow *native, bool on) {
    if (!native) return;
    if (!on) {
        if (capturedWindow != native) return;
        capturedWindow = nullptr;
        if (!headless()) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_SetWindowGrab(sdlWindowOf(native), SDL_FALSE);
            if (Window *owner = ownerOfNative(native)) showShape(owner->cursorShape);
        }
        return;
    }
    if (capturedWindow && capturedWindow != native) {
        // One capture at a time: the window before gives the pointer back.
        if (Window *owner = ownerOfNative(capturedWindow)) owner->pointerCaptured = false;
        capturePointer(capturedWindow, false);
    }
    capturedWindow = native;
    if (headless()) return;
    // SDL's relative mode acts on the window with the keyboard focus.
    SDL_Window *window = sdlWindowOf(native);
    SDL_RaiseWindow(window);
    SDL_SetWindowGrab(window, SDL_TRUE);
    SDL_SetRelativeMouseMode(SDL_TRUE);
}

void pointerEntered(NativeWindow *native) {
    if (Window *owner = ownerOfNative(native)) showShape(owner->cursorShape);
}

void forgetPointerOf(NativeWindow *native) {
    if (native && capturedWindow == native) capturePointer(native, false);
}

void releaseCursors() {
    capturedWindow = nullptr;
    for (SDL_Cursor *&cursor : standardCursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}

}  // namespace zel::platform
