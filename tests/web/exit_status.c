/* A program whose main returns the status its first argument names after
 * its loop has waited (slept, in a browser) for a timer that closes the
 * window: the page's exit status must be that. */
#include <stdio.h>
#include <stdlib.h>

#include "zel.h"

static int32_t windowId = 0;

static void onTimer(ZelContext context, int32_t timer) {
    (void)timer;
    zelDestroyWindow(context, windowId); /* the loop ends with the last window */
}

int main(int argc, char **argv) {
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Exit Status", 0, 0, 40, 30);
    if (!windowId) return 100;
    zelTimerCallback(context, 50, 1, 0, onTimer);
    zelMainLoop(context);
    zelFreeContext(&context);
    printf("returning\n");
    return argc > 1 ? atoi(argv[1]) : 0;
}
