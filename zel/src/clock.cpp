// The library's clock as the program reads it: real time, or the script's
// virtual time in a scripted run (clockMs in context.cpp).
#include "api_entry.h"
#include "internal.h"

using namespace zel;

extern "C" {

int32_t zelGetTime(ZelContext context, double *milliseconds) {
    return contextEntry(__func__, 0, context, traced(),
                        milliseconds, "unknown context or null address",
                        [&](const Call &, Context *) {
        *milliseconds = clockMs();
        return 1;
    });
}

}  // extern "C"
