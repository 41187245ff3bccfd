// Gamepads: the handler that hears every pad's events, the state query, and
// the recording of real pads as script lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/events.h"
#include "harness/sink.h"
#include "api_entry.h"
#include "errors.h"
#include "internal.h"
#include "utf8.h"
#include "platform/platform.h"

namespace zel {

void inputGamepad(int32_t gamepadId, int eventCode, int control, int value) {
    harness::recordGamepad(gamepadId, eventCode, control, value);
    for (Context *context : liveContexts()) {
        ZelGamepadHandler handler = context->handlers.gamepad;
        if (!handler) continue;
        HandlerScope scope(context);
        harness::traceLine("handler gamepad %d %d %d %d", gamepadId, eventCode, control, value);
        handler(context->handle, gamepadId, eventCode, control, value);
    }
}

// Starts watching pads (the first handler, or a script's first `gamepad`
// line); in a scripted run only the script's virtual pads count.
bool watchGamepads(std::string &reason) {
    platform::gamepadsVirtualOnly(harness::scripted());
    return platform::startGamepads(reason);
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelGamepadCallback(ZelContext context, ZelGamepadHandler handler) {
    return contextEntry(__func__, 0, context, traced(" %s", handler ? "handler" : "null"),
                        [&](const Call &call, Context *found) {
        if (handler && !platform::gamepadsStarted()) {
            std::string reason;
            if (!watchGamepads(reason)) {
                sayError(call.handle, ZEL_ERROR_WINDOW_SYSTEM, "gamepads cannot be read: %s",
                         reason.c_str());
                return 0;
            }
        }
        found->handlers.gamepad = handler;
        return 1;
    });
}

int32_t zelGetGamepadState(ZelContext context, int32_t gamepadId, ZelGamepadState *state) {
    return contextEntry(__func__, 0, context, traced(" %d", gamepadId),
                        state, "unknown context or null record",
                        [&](const Call &call, Context *) {
        return guardedCall(call.function, 0, [&] {
            std::memset(state, 0, sizeof *state);
            platform::GamepadState known;
            if (!platform::gamepadState(gamepadId, known)) return 0;
            state->connected = 1;
            state->buttons = known.buttons;
            for (int axis = 0; axis < ZEL_GAMEPAD_AXIS_COUNT; ++axis) state->axes[axis] = known.axes[axis];
            // Cut on a character boundary: no UTF-8 sequence is left half.
            const size_t length =
                utf8PrefixLength(known.name.data(), known.name.size(), sizeof state->name - 1);
            std::memcpy(state->name, known.name.data(), length);
            return 1;
        });
    });
}

}  // extern "C"
