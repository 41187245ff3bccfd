// Frame rate: frames counted per whole second of the library's clock (real
// time, or virtual time in a scripted run).
#include "api_entry.h"
#include "internal.h"

namespace zel {

namespace {

// Moves the measurement on to the second that contains `nowMs`: the count
// of the last whole second becomes the rate, an empty second counts 0.
void rollSeconds(Context *context, double nowMs) {
    if (nowMs - context->fpsSecondStartMs < 1000.0) return;
    double elapsedSeconds = (nowMs - context->fpsSecondStartMs) / 1000.0;
    if (elapsedSeconds >= 2.0) {
        context->fpsLastSecond = 0;
        context->fpsSecondStartMs += 1000.0 * static_cast<long long>(elapsedSeconds);
    } else {
        context->fpsLastSecond = context->fpsFramesThisSecond;
        context->fpsSecondStartMs += 1000.0;
    }
    context->fpsFramesThisSecond = 0;
}

}  // namespace

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelFpsInit(ZelContext context) {
    return contextEntry(__func__, 0, context, traced(), [&](const Call &, Context *found) {
        found->fpsRunning = true;
        found->fpsSecondStartMs = clockMs();
        found->fpsFramesThisSecond = 0;
        found->fpsLastSecond = 0;
        return 1;
    });
}

int32_t zelFpsDraw(ZelContext context, int32_t mode) {
    return contextEntry(__func__, 0, context, traced(" %d", mode),
                        [&](const Call &call, Context *found) {
        if (!found->fpsRunning) {
            call.ignored(ZEL_ERROR_WRONG_STATE,
                         ZEL_API_NAME(zelFpsInit) " has not started the measurement");
            return 0;
        }
        // Mode 0 counts the frame and draws nothing; no other mode is defined,
        // and an unknown mode counts nothing rather than pass for a drawn rate.
        if (mode != 0) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "mode is not 0");
            return 0;
        }
        rollSeconds(found, clockMs());
        found->fpsFramesThisSecond++;
        return 1;
    });
}

int32_t zelFpsGet(ZelContext context) {
    return apiEntry(__func__, context, 0, [&](const Call &call) {
        Context *found = call.context(context);
        if (!found || !found->fpsRunning) return 0;
        rollSeconds(found, clockMs());
        call.trace("%u = %d", context, found->fpsLastSecond);
        return found->fpsLastSecond;
    });
}

}  // extern "C"
