// Colour Squares: a program with a frame test.
//
// One window, "Colour Squares", shows a red, a green and a blue square side
// by side on dark grey. The drawing is the template's skeleton in the
// orthographic projection; what makes this program an example is beside it:
// colour_squares.zel captures its frames and the build compares them with
// the baselines in frames/colour_squares (see docs/frames.md).
#include <GL/gl.h>
#include <GL/glu.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 240;
static uint32_t windowHeight = 100;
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

// A square of `side` pixels with its bottom-left corner at (x, y).
static void drawSquare(float x, float y, float side)
{
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + side, y);
    glVertex2f(x + side, y + side);
    glVertex2f(x, y + side);
    glEnd();
}

// Three squares, each a third of the window wide, centred in their thirds.
static void drawScene(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setOrthoProjection();
    float third = (float)windowWidth / 3.0f;
    float side = (third < (float)windowHeight ? third : (float)windowHeight) * 0.6f;
    float y = ((float)windowHeight - side) / 2.0f;
    glColor3f(0.9f, 0.1f, 0.1f);
    drawSquare((third - side) / 2.0f, y, side);
    glColor3f(0.1f, 0.8f, 0.2f);
    drawSquare(third + (third - side) / 2.0f, y, side);
    glColor3f(0.2f, 0.3f, 0.9f);
    drawSquare(2.0f * third + (third - side) / 2.0f, y, side);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
    } else if (flag == 0) {
        zelDestroyWindow(context, window); // the loop ends with the last window
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    drawScene();
    zelSwapWindowBuffers(context, window);
}

static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    if (height == 0) height = 1;
    if (width == 0) width = 1;
    windowWidth = (uint32_t)width;
    windowHeight = (uint32_t)height;
    glViewport(0, 0, width, height);
}

int main(void)
{
    // Initialization: a context, the window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Colour Squares", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window with it.
    zelFreeContext(&context);
    return 0;
}
