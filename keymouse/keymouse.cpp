// Key Mouse Demo: what the library reports about the pointer and keyboard.
//
// One window, "Key Mouse Demo", shows five lines of text: the pointer
// position next to the pointer, the last down and up positions of a click,
// the last key with its state, the last named system key with its state,
// and the frame rate. The input handlers only store what they are given and
// ask for a redraw; the display handler draws everything. The text is green
// while a button is held and white otherwise. On start the console says
// what the mouse can do.
#include <GL/gl.h>
#include <GL/glu.h>

#include <stdio.h>
#include <string.h>

#include "zel.h"

// The window: where it opens and the client size it has now.
static int32_t windowId = 0;
static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 400;
static uint32_t windowHeight = 200;

// The input state: what the handlers were last given. Pointer positions
// are in the library's window coordinates (origin top-left, y downwards).
static int32_t mouseX = 0;
static int32_t mouseY = 0;
static int32_t mouseDownX = 0;
static int32_t mouseDownY = 0;
static int32_t mouseUpX = 0;
static int32_t mouseUpY = 0;
static int32_t mouseButtonDown = 0; // 1 while a button is held: green text
static signed char lastKey = 0;
static int32_t keyState = 0;
static char systemKeyName[9] = "";
static int32_t systemKeyState = 0;

// The status display.
static ZelFont statusFont = 0;
static int32_t fontScratch = 0; // given to zelLoadFont, never read
static ZelMouseInfo mouseInfo = {0, 0, 0};
static char lineBuffer[1000];

// The names of the system-key codes 1 to 40, in code order. The three
// modifier families (codes 24 to 26) are named by onSystemKey itself.
static const char *const systemKeyNames[40] = {
    "F1",       "F2",     "F3",     "F4",     "F5",      "F6",     "F7",
    "F8",       "F9",     "F10",    "F11",    "F12",     "LArrow", "UArrow",
    "RArrow",   "DArrow", "PageUp", "PageDn", "Home",    "End",    "Ins",
    "Del",      "CapsLock", 0,      0,        0,         "Esc",    "Tab",
    "Back",     "Enter",  "Mult",   "Add",    "Sep",     "Sub",    "Dec",
    "Div",      "NumLock", "Print", "ScLock", "Pause"};

// One unit is one pixel, with the origin at the bottom-left corner.
static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The five status lines, drawn into the back buffer.
static void drawScene(ZelContext context)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setOrthoProjection();
    glPushMatrix();

    // The raster colour is taken from the current colour at glRasterPos.
    if (mouseButtonDown)
        glColor3f(0.0f, 1.0f, 0.0f);
    else
        glColor3f(1.0f, 1.0f, 1.0f);

    // The pointer line sits at the pointer: OpenGL's y grows upwards. The
    // height is taken as a signed difference, so a pointer below the window
    // gives a height below 0, not a wrapped-around unsigned one.
    glRasterPos2d(mouseX, (double)windowHeight - mouseY);
    sprintf(lineBuffer, "%dx%d", mouseX, mouseY);
    zelFontMode(context, 26, GL_RGB);
    zelDrawFont(context, statusFont, lineBuffer, 1);

    glRasterPos2d(3.0, 1.0);
    sprintf(lineBuffer, "mouse: down:%dx%d up:%dx%d", mouseDownX, mouseDownY, mouseUpX,
            mouseUpY);
    zelFontMode(context, 26, GL_LUMINANCE); // stays in force for the lines below
    zelDrawFont(context, statusFont, lineBuffer, 1);

    // Before any key lastKey is 0, which ends the line after "key: ".
    glRasterPos2d(3.0, 20.0);
    sprintf(lineBuffer, "key: %c state:%d", lastKey, keyState);
    zelDrawFont(context, statusFont, lineBuffer, 1);

    glRasterPos2d(3.0, 40.0);
    sprintf(lineBuffer, "system key: %s state:%d", systemKeyName, systemKeyState);
    zelDrawFont(context, statusFont, lineBuffer, 1);

    zelFpsDraw(context, 0); // counts this frame
    sprintf(lineBuffer, "fps:%d", zelFpsGet(context));
    glRasterPos2d(windowWidth * 0.8, 20.0);
    zelDrawFont(context, statusFont, lineBuffer, 1);

    glPopMatrix();
}

// Flag 1: the window exists and its OpenGL context is current.
// Flag 0: the user asks to close it.
static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glShadeModel(GL_SMOOTH);
        glDepthFunc(GL_LEQUAL); // the depth test itself stays off
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POLYGON_SMOOTH);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (flag == 0) {
        zelDestroyWindow(context, window); // the loop ends with the last window
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    drawScene(context);
    zelSwapWindowBuffers(context, window); // exactly one swap per frame
}

// A zero size becomes 1, so neither projection degenerates.
static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    if (height == 0) height = 1;
    if (width == 0) width = 1;
    windowWidth = (uint32_t)width;
    windowHeight = (uint32_t)height;
    setOrthoProjection();
    glViewport(0, 0, width, height);
}

// Code 0: a press, the down position. Code 1: a release, the up position.
// Code 2: a double click. Other codes (the wheel) store nothing.
static void onMouseClick(ZelContext context, int32_t window, int32_t clickCode, int32_t button,
                         int32_t x, int32_t y)
{
    (void)window;
    (void)button;
    if (clickCode == 0) {
        mouseDownX = x;
        mouseDownY = y;
        mouseButtonDown = 1;
    } else if (clickCode == 1) {
        mouseUpX = x;
        mouseUpY = y;
        mouseButtonDown = 0;
    } else if (clickCode == 2) {
        mouseDownX = x;
        mouseDownY = 0;
        mouseUpX = 0;
        mouseUpY = 0;
    }
    zelPostWindowRedisplay(context, 1);
}

// The pointer moved with a button held.
static void onMouseDrag(ZelContext context, int32_t window, int32_t buttons, int32_t x,
                        int32_t y)
{
    (void)window;
    (void)buttons;
    mouseX = x;
    mouseY = y;
    zelPostWindowRedisplay(context, 1);
}

// The pointer moved with no button held.
static void onMouseMove(ZelContext context, int32_t window, int32_t x, int32_t y)
{
    (void)window;
    mouseX = x;
    mouseY = y;
    zelPostWindowRedisplay(context, 1);
}

// A printable key: its character and whether it is down (a release shows 0).
static void onKeyboard(ZelContext context, int32_t window, int32_t key, int32_t state)
{
    (void)window;
    lastKey = (signed char)(key & 0xFF);
    keyState = state == 2 ? 0 : 1;
    zelPostWindowRedisplay(context, 1);
}

// A named key. The modifier families ask the library which of their two
// keys is down; the left one wins when both are.
static void onSystemKey(ZelContext context, int32_t window, int32_t keyCode, int32_t state)
{
    (void)window;
    systemKeyState = state == 2 ? 0 : 1;
    uint32_t code = (uint32_t)keyCode;
    if (code >= 1 && code <= 40) {
        const char *name = systemKeyNames[code - 1];
        if (code == 24) {
            name = zelKeyState(context, 53) ? "LShift" : zelKeyState(context, 54) ? "RShift" : "Shift";
        } else if (code == 25) {
            name = zelKeyState(context, 51) ? "LControl"
                   : zelKeyState(context, 52) ? "RControl"
                                              : "Control";
        } else if (code == 26) {
            name = zelKeyState(context, 55) ? "LCommand"
                   : zelKeyState(context, 56) ? "RCommand"
                                              : "Command";
        }
        strcpy(systemKeyName, name);
    }
    zelPostWindowRedisplay(context, 1);
}

int main(void)
{
    // Initialization: a context, the window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Key Mouse Demo", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelMouseClickCallback(context, onMouseClick);
    zelMouseDragCallback(context, onMouseDrag);
    zelMouseMoveCallback(context, onMouseMove);
    zelKeyboardCallback(context, onKeyboard);
    zelSystemKeyboardCallback(context, onSystemKey);

    // Text: rows of the text's pixels are packed, and the font options are
    // set before the font is loaded.
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zelFontMode(context, 1, 0);   // anti-aliased
    zelFontMode(context, 11, 0);  // hinted
    zelFontMode(context, 20, 18); // 18 pixels
    zelFontMode(context, 26, GL_RGB);
    zelFontMode(context, 27, 0);  // not emboldened
    zelFontMode(context, 23, 1);  // blended over the background
    glColor3f(0.0f, 1.0f, 0.0f);
    statusFont = zelLoadFont(context, "arial.ttf", 1, &fontScratch, &fontScratch);

    // What the mouse can do, as the window system reports it.
    zelMouseCapabilities(context, &mouseInfo);
    if (mouseInfo.mousePresent == 0) printf("Mouse not supported?\n");
    if (mouseInfo.wheelPresent == 1) printf("Mouse supports a wheel.\n");
    printf("Mouse supports %d buttons.\n", mouseInfo.buttonCount);

    zelFpsInit(context);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window and font with it.
    zelFreeContext(&context);
    return 0;
}
