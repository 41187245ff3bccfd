/* The browser tests' probe: one window cleared to a known colour with the
 * calls WebGL has, and one console line for each handler call, so that the
 * harness (run_tests.py) checks what the web backend reports. The page's
 * URL may give a size, and ask for an idle handler that redraws all the
 * time, or for a second window, or a frame buffer or context:
 * ?arg=WIDTH&arg=HEIGHT[&arg=idle|two|menu|core|debug|srgb|stencil8|stencil16|samples4].
 * With `menu` the window has a pop-up menu on its right button: three entries, and a
 * submenu of 40 (ids 100 to 139), taller than the page. */
#include <GLES2/gl2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zel.h"

/* Runs a window whose handlers turn what the library reports into console lines, over a picture of
   one fixed colour. main takes the size and mode from the arguments, sets the window properties
   the mode needs, creates the window, then registers the handlers and enters the loop. Redraws are
   asked for by onTimer and, in idle mode, by onIdle; both use windowId, which main fills before it
   registers them. The loop runs until onCreate destroys the last window on a zero flag, after
   which main frees the context. */
static int32_t windowId = 0;
/* Stays 0 unless idle mode registers onIdle, so it also tells onDisplay whether to count frames. */
static int idleCalls = 0;
static int frames = 0;

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    printf("create %d\n", (int)flag);
    if (flag == 0) {
        /* Printed before the window is destroyed, so it comes ahead of any line the destruction
           causes. */
        printf("closing %d\n", (int)window);
        zelDestroyWindow(context, window); /* the loop ends with the last window */
    }
}

static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    printf("reshape %d %d\n", (int)width, (int)height);
    /* glClear ignores the viewport, so the probe's picture covers the window whatever is set here. */
    glViewport(0, 0, width, height);
}

static void onDisplay(ZelContext context, int32_t window)
{
    /* As 8-bit values without sRGB conversion this is 51, 102, 153 (0.2 * 255 = 51). */
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
    /* Frames drawn before the first idle call are not counted, since && skips the increment. The
       test for exactly 30 prints the line once, however long the redrawing goes on. */
    if (idleCalls > 0 && ++frames == 30)
        printf("frames 30\n");
}

static void onIdle(ZelContext context)
{
    /* The count goes up on each call but only the first one prints, so the endless calls do not
       flood the console. */
    if (++idleCalls == 1)
        printf("idle running\n");
    zelPostWindowRedisplay(context, windowId);
}

static void onClick(ZelContext context, int32_t window, int32_t code, int32_t button, int32_t x,
                    int32_t y)
{
    (void)context;
    (void)window;
    printf("click %d %d %d %d\n", (int)code, (int)button, (int)x, (int)y);
}

static void onDrag(ZelContext context, int32_t window, int32_t buttons, int32_t x, int32_t y)
{
    (void)context;
    (void)window;
    printf("drag %d %d %d\n", (int)buttons, (int)x, (int)y);
}

static void onFocus(ZelContext context, int32_t window, int32_t gained)
{
    (void)context;
    (void)window;
    printf("focus %d\n", (int)gained);
}

static void onEntry(ZelContext context, int32_t window, int32_t entered)
{
    (void)context;
    (void)window;
    printf("entry %d\n", (int)entered);
}

/* Keys that are commands as well: the window calls they make. */
static void onKey(ZelContext context, int32_t window, int32_t key, int32_t state)
{
    /* Printed ahead of the filter below, so releases and keys without a command are reported too. */
    printf("key %d %d\n", (int)key, (int)state);
    if (state != ZEL_KEY_PRESSED)
        return;
    /* Only lower-case letters are commands: 'R' falls to the default and is just printed. */
    switch (key) {
    case 'r': zelSetWindowSize(context, window, 120, 90); break;
    case 't': zelSetWindowTitle(context, window, "Renamed"); break;
    case 'c': zelSetCursor(context, window, ZEL_CURSOR_CROSSHAIR); break;
    case 'm': zelMaximizeWindow(context, window); break;
    case 'n': zelRestoreWindow(context, window); break;
    case 'f': zelFullscreenWindow(context, window); break;
    case 'g': zelStandardWindow(context, window); break;
    case 'p': zelCapturePointer(context, window, 1); break;
    case 'q': zelCapturePointer(context, window, 0); break;
    default: break;
    }
}

static void onDelta(ZelContext context, int32_t window, int32_t dx, int32_t dy)
{
    (void)context;
    (void)window;
    printf("delta %d %d\n", (int)dx, (int)dy);
}

static void onState(ZelContext context, int32_t window, int32_t state)
{
    (void)context;
    (void)window;
    printf("state %d\n", (int)state);
}

static void onSystemKey(ZelContext context, int32_t window, int32_t key, int32_t state)
{
    (void)context;
    (void)window;
    printf("syskey %d %d\n", (int)key, (int)state);
}

static void onText(ZelContext context, int32_t window, const char *text)
{
    (void)context;
    (void)window;
    printf("text %s\n", text);
}

static void onTimer(ZelContext context, int32_t timer)
{
    (void)context;
    printf("timer %d\n", (int)timer);
    zelPostWindowRedisplay(context, windowId);
}

static void onMenu(ZelContext context, int32_t window, int32_t menu, int32_t entry)
{
    (void)context;
    (void)menu;
    /* The entry number alone tells which entry was chosen, as the ids 1 to 3 and 100 to 139 do not
       overlap. */
    printf("menu %d %d\n", (int)window, (int)entry);
}

static void onError(ZelContext context, int32_t code, const char *message)
{
    (void)context;
    printf("error %d %s\n", (int)code, message);
}

/* The window properties a mode asks for (none for the other modes). */
static void askFor(ZelContext context, const char *mode)
{
    /* Modes such as idle, two and menu match no branch here and leave the properties alone; main
       acts on them after the window is made. */
    if (strcmp(mode, "core") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_GL_VERSION, 3, 3);
        zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0);
    } else if (strcmp(mode, "debug") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_GL_DEBUG, 1, 0);
    } else if (strcmp(mode, "srgb") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_SRGB, 1, 0);
    } else if (strcmp(mode, "stencil8") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_STENCIL, 8, 0);
    } else if (strcmp(mode, "stencil16") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_STENCIL, 16, 0);
    } else if (strcmp(mode, "samples4") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_MULTISAMPLE, 4, 0);
    } else if (strcmp(mode, "fixed") == 0) {
        zelInitWindowProperty(context, ZEL_PROPERTY_FIXED_SIZE, 0, 0);
    }
}

int main(int argc, char **argv)
{
    /* Both numbers must be given for either to count: with a width alone, argc is 2 and the window
       is 160 by 120. A mode therefore always follows a size, as argv[3]. */
    int width = argc > 2 ? atoi(argv[1]) : 160;
    int height = argc > 2 ? atoi(argv[2]) : 120;
    ZelContext context = 0;
    zelInitContext(&context);
    /* Set before the properties and the window, so that errors raised by those calls can be
       printed as well. */
    zelErrorCallback(context, onError);
    if (argc > 3)
        askFor(context, argv[3]);
    windowId = zelCreateWindowEx(context, "Web Probe", 0, 0, width, height);
    if (!windowId) {
        printf("no window\n");
        return 1;
    }
    zelCreateCallback(context, onCreate);
    zelReshapeCallback(context, onReshape);
    zelDisplayCallback(context, onDisplay);
    zelMouseClickCallback(context, onClick);
    zelMouseDragCallback(context, onDrag);
    zelFocusCallback(context, onFocus);
    zelEntryCallback(context, onEntry);
    zelKeyboardCallback(context, onKey);
    zelWindowStateCallback(context, onState);
    zelPointerDeltaCallback(context, onDelta);
    zelSystemKeyboardCallback(context, onSystemKey);
    zelTextCallback(context, onText);
    /* The 7 is the number handed back to onTimer, which prints "timer 7". */
    zelTimerCallback(context, 20, 7, 0, onTimer);
    if (argc > 3 && strcmp(argv[3], "idle") == 0)
        zelIdleCallback(context, onIdle);
    /* The second window's id is not kept, so onTimer redraws only the first. Handlers that use
       their window argument serve both, and the loop goes on until both are closed. */
    if (argc > 3 && strcmp(argv[3], "two") == 0)
        zelCreateWindowEx(context, "Web Probe 2", 0, 0, 100, 80);
    if (argc > 3 && strcmp(argv[3], "menu") == 0) {
        int32_t menu = zelCreateMenu(context, onMenu);
        zelAddMenuEntry(context, menu, "First", 1, 0);
        zelAddMenuEntry(context, menu, "Second", 2, 0);
        zelAddMenuEntry(context, menu, "Third", 3, 0);
        int32_t more = zelCreateSubMenu(context);
        /* The longest label, "Entry 139", takes 10 bytes with its terminator. */
        char label[16];
        /* Label and id share one number: i = 0 gives "Entry 100" with id 100, i = 39 gives "Entry
           139" with id 139. */
        for (int i = 0; i < 40; ++i) {
            snprintf(label, sizeof label, "Entry %d", 100 + i);
            zelAddMenuEntry(context, more, label, 100 + i, 0);
        }
        zelAddSubMenu(context, menu, "More", more, 0);
        zelAssignMenuToWindow(context, menu, windowId);
    }
    /* This line and the two after the loop show how far a run got: into the loop, out of it, and
       past the freeing of the context. */
    printf("loop starts\n");
    zelMainLoop(context);
    printf("loop returned\n");
    zelFreeContext(&context);
    printf("bye\n");
    return 0;
}
