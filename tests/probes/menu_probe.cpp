// A small program for the menu tests: two windows sharing one menu tree,
// a handler that prints what it was given and which OpenGL context was
// current (each window clears to its own red), entries that flip their own
// check marks, and entries for the window-state commands.
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "zel.h"

static ZelContext context = 0;
static int32_t optionsMenu = 0;
static int toggleOn = 0, otherOn = 1;

static void onCreate(ZelContext ctx, int32_t windowId, int32_t flag)
{
    if (flag == 1) {
        glClearColor(windowId == 1 ? 0.25f : 0.75f, 0.0f, 0.0f, 1.0f);
        // A texture that must live through every window-state change.
        static const unsigned char pixel[4] = {255, 255, 255, 255};
        glBindTexture(GL_TEXTURE_2D, 7);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    if (flag == 0) zelDestroyWindow(ctx, windowId);
}

static void onDisplay(ZelContext ctx, int32_t windowId)
{
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(ctx, windowId);
}

static void onReshape(ZelContext, int32_t windowId, int32_t width, int32_t height)
{
    std::printf("reshape %d %d %d\n", windowId, width, height);
    glViewport(0, 0, width, height);
}

static void onClick(ZelContext, int32_t windowId, int32_t code, int32_t button, int32_t x, int32_t y)
{
    std::printf("click %d %d %d %d %d\n", windowId, code, button, x, y);
}

// Heard in the trace alone ("handler move", "handler drag"): a drag means
// the library takes a button to be held.
static void onMove(ZelContext, int32_t, int32_t, int32_t) {}
static void onDrag(ZelContext, int32_t, int32_t, int32_t, int32_t) {}

static void onSystemKey(ZelContext, int32_t windowId, int32_t key, int32_t state)
{
    std::printf("syskey %d %d %d\n", windowId, key, state);
}

// Flips a program flag and sets the entry's mark to match it.
static void flip(ZelContext ctx, int32_t menuId, int32_t entryId, int *flag)
{
    *flag = !*flag;
    if (*flag)
        zelCheckMenuEntry(ctx, menuId, entryId);
    else
        zelUncheckMenuEntry(ctx, menuId, entryId);
}

// "grow": a second after the start, while the menu may be open, the
// program marks "Toggle" and gives the options a fourth, wider entry.
static void onGrow(ZelContext ctx, int32_t)
{
    zelCheckMenuEntry(ctx, optionsMenu, 1);
    zelAddMenuEntry(ctx, optionsMenu, "Added while it was open", 12, 0);
}

static void onMenu(ZelContext ctx, int32_t windowId, int32_t menuId, int32_t entryId)
{
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    std::printf("menu %d %d %d clear %.2f texture %d\n", windowId, menuId, entryId, clear[0],
                glIsTexture(7) ? 1 : 0);
    switch (entryId) {
    case 1: flip(ctx, menuId, 1, &toggleOn); break;
    case 2: flip(ctx, menuId, 2, &otherOn); break;
    case 4: zelBreakMainLoop(ctx); break;
    case 5: zelMaximizeWindow(ctx, windowId); break;
    case 6: zelFullscreenWindow(ctx, windowId); break;
    case 7: zelStandardWindow(ctx, windowId); break;
    case 8: zelRestoreWindow(ctx, windowId); break;
    case 9: zelIconifyWindow(ctx, windowId); break;
    case 11: zelAssignMenuToWindow(ctx, 0, windowId); break;
    default: break;
    }
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    // "one": a single window (for the real-window test).
    bool oneWindow = argc > 1 && std::string(argv[1]) == "one";
    bool grow = argc > 1 && std::string(argv[1]) == "grow";
    zelInitContext(&context);
    zelCreateWindowEx(context, "Menu Probe 1", 50, 50, 300, 200);
    if (!oneWindow) zelCreateWindowEx(context, "Menu Probe 2", 400, 50, 300, 200);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelMouseClickCallback(context, onClick);
    zelMouseMoveCallback(context, onMove);
    zelMouseDragCallback(context, onDrag);
    zelSystemKeyboardCallback(context, onSystemKey);

    int32_t top = zelCreateMenu(context, onMenu);
    optionsMenu = zelCreateSubMenu(context);
    int32_t control = zelCreateSubMenu(context);
    int32_t deep = zelCreateSubMenu(context);
    int32_t deeper = zelCreateSubMenu(context);
    zelAddMenuEntry(context, optionsMenu, "Toggle", 1, 0);
    zelAddMenuSeperator(context, optionsMenu, 0);
    zelAddMenuEntry(context, optionsMenu, "Other", 2, 1);
    zelAddMenuEntry(context, control, "Which", 3, 0);
    zelAddMenuEntry(context, control, "Quit", 4, 0);
    zelAddMenuEntry(context, control, "Big", 5, 0);
    zelAddMenuEntry(context, control, "Full", 6, 0);
    zelAddMenuEntry(context, control, "Back", 7, 0);
    zelAddMenuEntry(context, control, "Small", 8, 0);
    zelAddMenuEntry(context, control, "Icon", 9, 0);
    zelAddMenuEntry(context, control, "Detach", 11, 0);
    zelAddMenuEntry(context, deeper, "Leaf", 10, 0);
    zelAddSubMenu(context, deep, "Deeper", deeper, 0);
    zelAddSubMenu(context, top, "Options", optionsMenu, 100);
    zelAddSubMenu(context, top, "Control", control, 101);
    zelAddMenuEntry(context, top, "Plain", 0, 0);
    zelAddSubMenu(context, top, "Deep", deep, 102);
    zelAssignMenuToWindow(context, top, 1);
    if (!oneWindow) zelAssignMenuToWindow(context, top, 2);

    // Calls the library refuses: an entry id the menu lacks, a menu that
    // does not exist, a submenu loop, a null handler.
    std::printf("refused %d %d %d %d %d\n", zelCheckMenuEntry(context, optionsMenu, 99),
                zelAddMenuEntry(context, 999, "X", 1, 0),
                zelAddSubMenu(context, deeper, "Loop", deep, 0),
                zelAssignMenuToWindow(context, 999, 1), zelCreateMenu(context, nullptr));
    std::fflush(stdout);

    if (grow) zelTimerCallback(context, 1000, 1, 0, onGrow);
    zelMainLoop(context);
    zelFreeContext(&context);
    std::printf("done\n");
    return 0;
}
