// Frame rate: frames counted per whole second of the library's clock (real
// time, or virtual time in a scripted run).
#include "harness/harness.h"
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

Context *runningFps(const char *function, ZelContext context) {
    Context *found = contextForHandle(context);
    if (!found) ignoredCall(function, "unknown context");
    return found;
}

}  // namespace

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelFpsInit(ZelContext context) {
    return guardedCall("zelFpsInit", 0, [&] {
        harness::traceLine("zelFpsInit %u", context);
        Context *found = runningFps("zelFpsInit", context);
        if (!found) return 0;
        found->fpsRunning = true;
        found->fpsSecondStartMs = clockMs();
        found->fpsFramesThisSecond = 0;
        found->fpsLastSecond = 0;
        return 1;
    });
}

int32_t zelFpsDraw(ZelContext context, int32_t mode) {
    return guardedCall("zelFpsDraw", 0, [&] {
        harness::traceLine("zelFpsDraw %u %d", context, mode);
        Context *found = runningFps("zelFpsDraw", context);
        if (!found) return 0;
        if (!found->fpsRunning) {
            ignoredCall("zelFpsDraw", "zelFpsInit has not started the measurement");
            return 0;
        }
        // Mode 0 counts the frame and draws nothing; no other mode is defined,
        // and an unknown mode counts nothing rather than pass for a drawn rate.
        if (mode != 0) {
            ignoredCall("zelFpsDraw", "mode is not 0");
            return 0;
        }
        rollSeconds(found, clockMs());
        found->fpsFramesThisSecond++;
        return 1;
    });
}

int32_t zelFpsGet(ZelContext context) {
    return guardedCall("zelFpsGet", 0, [&] {
        Context *found = runningFps("zelFpsGet", context);
        if (!found || !found->fpsRunning) return 0;
        rollSeconds(found, clockMs());
        harness::traceLine("zelFpsGet %u = %d", context, found->fpsLastSecond);
        return found->fpsLastSecond;
    });
}

}  // extern "C"
