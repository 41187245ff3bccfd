// The library's clock as the program reads it: real time, or the script's
// virtual time in a scripted run (clockMs in context.cpp).
#include "harness/harness.h"
#include "internal.h"

using namespace zel;

extern "C" {

int32_t zelGetTime(ZelContext context, double *milliseconds) {
    return guardedCall("zelGetTime", 0, [&] {
        harness::traceLine("zelGetTime %u", context);
        if (!contextForHandle(context) || !milliseconds) {
            ignoredCall("zelGetTime", "unknown context or null address");
            return 0;
        }
        *milliseconds = clockMs();
        return 1;
    });
}

}  // extern "C"
