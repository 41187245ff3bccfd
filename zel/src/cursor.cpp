// The cursor: each window's shape, pointer warps, and the captured pointer
// whose motion arrives as movements at the pointer-delta handler.
#include "platform/events.h"
#include "harness/harness.h"
#include "internal.h"
#include "platform/platform.h"

namespace zel {

namespace {

bool knownShape(int32_t shape) {
    return (shape >= ZEL_CURSOR_ARROW && shape <= ZEL_CURSOR_HAND) || shape == ZEL_CURSOR_HIDDEN;
}

}  // namespace

void inputPointerDelta(Window *window, int dx, int dy) {
    if (!window || window->destroyed || !window->pointerCaptured) return;
    if (harness::recording()) harness::recordLine("delta %d %d %d", window->id, dx, dy);
    if (!window->context->handlers.pointerDelta || !ensureCreated(window) ||
        !makeWindowCurrent(window))
        return;
    Context *context = window->context;
    HandlerScope scope(context);
    harness::traceLine("handler delta %d %d %d", window->id, dx, dy);
    context->handlers.pointerDelta(context->handle, window->id, dx, dy);
}

void inputPointerReleased(Window *window) {
    if (window) window->pointerCaptured = false;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelSetCursor(ZelContext context, int32_t windowId, int32_t shape) {
    return guardedCall("zelSetCursor", 0, [&] {
        harness::traceLine("zelSetCursor %u %d %d", context, windowId, shape);
        Window *window = liveWindow("zelSetCursor", context, windowId);
        if (!window) return 0;
        if (!knownShape(shape)) {
            ignoredCall("zelSetCursor", "unknown cursor shape");
            return 0;
        }
        window->cursorShape = shape;
        platform::setCursorShape(window->native, shape);
        return 1;
    });
}

int32_t zelWarpPointer(ZelContext context, int32_t windowId, int32_t x, int32_t y) {
    return guardedCall("zelWarpPointer", 0, [&] {
        harness::traceLine("zelWarpPointer %u %d %d %d", context, windowId, x, y);
        Window *window = liveWindow("zelWarpPointer", context, windowId);
        if (!window) return 0;
        if (window->pointerCaptured) {
            ignoredCall("zelWarpPointer", "the pointer is captured");
            return 0;
        }
        return platform::warpPointer(window->native, x, y) ? 1 : 0;
    });
}

int32_t zelCapturePointer(ZelContext context, int32_t windowId, int32_t on) {
    return guardedCall("zelCapturePointer", 0, [&] {
        harness::traceLine("zelCapturePointer %u %d %d", context, windowId, on);
        Window *window = liveWindow("zelCapturePointer", context, windowId);
        if (!window) return 0;
        const bool capture = on != 0;
        if (window->pointerCaptured == capture) return 1;
        window->pointerCaptured = capture;
        // The platform gives back the capture of any other window
        // (inputPointerReleased clears that window's flag).
        platform::capturePointer(window->native, capture);
        return 1;
    });
}

int32_t zelPointerDeltaCallback(ZelContext context, ZelPointerDeltaHandler handler) {
    return guardedCall("zelPointerDeltaCallback", 0, [&] {
        harness::traceLine("zelPointerDeltaCallback %u %s", context, handler ? "handler" : "null");
        Context *found = contextForHandle(context);
        if (!found) {
            ignoredCall("zelPointerDeltaCallback", "unknown context");
            return 0;
        }
        found->handlers.pointerDelta = handler;
        return 1;
    });
}

}  // extern "C"
