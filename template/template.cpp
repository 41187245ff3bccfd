// Basic Template: the skeleton every Zel program follows.
//
// One window, "Basic Template", shows a white triangle on the left and a
// white square on the right, in perspective on black. The program creates a
// Zel context, opens its window, registers three handlers (creation,
// display, reshape), hands control to the library's event loop and, when
// the loop returns, releases the context.
#include <GL/gl.h>
#include <GL/glu.h>

#include "zel.h"

// The window: where it opens and the client size it has now. Every reshape
// event replaces the size; both projections read it.
static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 250;
static uint32_t windowHeight = 300;
static int32_t windowId = 0;

// One unit is one pixel, with the origin at the bottom-left corner.
static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A 60 degree vertical field of view with the window's aspect ratio.
static void setPerspectiveProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, (double)windowWidth / (double)windowHeight, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// One frame's picture, drawn into the back buffer.
static void drawScene(ZelContext context)
{
    (void)context;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setPerspectiveProjection();
    glColor3f(1.0f, 1.0f, 1.0f);

    // The triangle, centred 1.5 units left of the view axis, 6 units away.
    glTranslatef(-1.5f, 0.0f, -6.0f);
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glEnd();

    // The square, 3 units further right (translations add up).
    glTranslatef(3.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glEnd();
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

int main(void)
{
    // Initialization: a context, the window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Basic Template", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    // Registered after the window exists: the library still sends it its
    // creation event, inside the loop, before the first display.
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its windows with it.
    zelFreeContext(&context);
    return 0;
}
