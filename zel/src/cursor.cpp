// The cursor: each window's shape, pointer warps, and the captured pointer
// whose motion arrives as movements at the pointer-delta handler.
#include "platform/events.h"
#include "harness/sink.h"
#include "api_entry.h"
#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {

// The arrow-to-hand shapes are tested as one run of values and the hidden shape on its own, so a
// new shape outside that run is refused until it is added here.
bool knownShape(int32_t shape) {
    return (shape >= ZEL_CURSOR_ARROW && shape <= ZEL_CURSOR_HAND) || shape == ZEL_CURSOR_HIDDEN;
}

}  // namespace

// Movements count only while the window holds the capture. Each one is recorded before the handler
// is looked up, so a recording has it even when no handler is set.
void inputPointerDelta(Window *window, int dx, int dy) {
    if (!window || window->destroyed || !window->pointerCaptured) return;
    harness::recordPointerDelta(window->id, dx, dy);
    // The order matters: with no handler set, the window is neither created nor made current.
    if (!window->context->handlers.pointerDelta || !ensureCreated(window) ||
        !makeWindowCurrent(window))
        return;
    Context *context = window->context;
    // Holds off zelFreeContext while the handler runs, so the context and window outlive the call.
    HandlerScope scope(context);
    harness::traceLine("handler delta %d %d %d", window->id, dx, dy);
    context->handlers.pointerDelta(context->handle, window->id, dx, dy);
}

// Only clears the flag and never calls the platform back, so it can run in the middle of
// capturePointer.
void inputPointerReleased(Window *window) {
    if (window) window->pointerCaptured = false;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelSetCursor(ZelContext context, int32_t windowId, int32_t shape) {
    return windowEntry(__func__, 0, context, windowId, traced(" %d", shape),
                       [&](const Call &call, Window *window) {
        // Checked before anything is stored, so a refused value leaves the current shape in place.
        if (!knownShape(shape)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown cursor shape");
            return 0;
        }
        window->cursorShape = shape;
        platform::setCursorShape(window->native, shape);
        return 1;
    });
}

int32_t zelWarpPointer(ZelContext context, int32_t windowId, int32_t x, int32_t y) {
    return windowEntry(__func__, 0, context, windowId, traced(" %d %d", x, y),
                       [&](const Call &call, Window *window) {
        if (window->pointerCaptured) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "the pointer is captured");
            return 0;
        }
        if (!platform::warpPointer(window->native, x, y)) {
            call.ignored(ZEL_ERROR_WINDOW_SYSTEM,
                         "the compositor lets no program move the pointer (Wayland)");
            return 0;
        }
        return 1;
    });
}

int32_t zelCapturePointer(ZelContext context, int32_t windowId, int32_t on) {
    return windowEntry(__func__, 0, context, windowId, traced(" %d", on),
                       [&](const Call &, Window *window) {
        // Any nonzero value means on: after a call with 1, a call with 5 changes nothing and still
        // returns 1.
        const bool capture = on != 0;
        if (window->pointerCaptured == capture) return 1;
        // Set before the platform call, so a release reported during that call is not overwritten
        // afterwards.
        window->pointerCaptured = capture;
        // The platform gives back the capture of any other window
        // (inputPointerReleased clears that window's flag).
        platform::capturePointer(window->native, capture);
        return 1;
    });
}

ZEL_REGISTRATION(zelPointerDeltaCallback, pointerDelta, ZelPointerDeltaHandler)

}  // extern "C"
