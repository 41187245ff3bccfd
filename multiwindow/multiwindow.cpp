// Multi Window: six windows in one Zel context, served by one set of
// handlers.
//
// Each window is made by zelCreateWindow from the window properties in force
// when it is created: a run of zelInitWindowProperty calls before each one
// gives it its size, its frame and its stacking layer, and a property stays
// in force for the windows after it until it is set again (see zel.h). The
// windows are told apart only by the window id the library hands to every
// handler: "Zel 1" has id 1, and so on up to "Zel 6". Each window keeps its
// own OpenGL context, so the state set in onCreate stays with that window:
// every window clears to its own grey and shows its id in the middle, drawn
// with one TrueType font loaded once for all six.
#include <GL/gl.h>
#include <GL/glu.h>

#include <stdio.h>

#include "zel.h"

// One stored client size for all six windows: every reshape event, of any
// window, overwrites it, and every window's frame reads it.
static uint32_t windowWidth = 400;
static uint32_t windowHeight = 200;

static ZelFont timesFont = 0;
static char numberText[12]; // any 32-bit number with its sign and the terminating zero
static int32_t fontScratch = 0; // the two reserved pointers of zelLoadFont point here

// One unit is one pixel, with the origin at the bottom-left corner.
static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The window's grey, then its id at the middle of the projected area.
static void drawScene(ZelContext context, int32_t window)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setOrthoProjection();
    sprintf(numberText, "%d", window);
    // Halved as unsigned integers: 401 gives 200.
    glRasterPos2d((double)(windowWidth / 2), (double)(windowHeight / 2));
    zelDrawFont(context, timesFont, numberText, 1);
}

// Runs once for each window, with that window's OpenGL context current: the
// state set here belongs to that window alone.
static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearDepth(1.0);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // A single-precision product, not a division by 6: window 5 gets
        // 0.8333334, one step above the float nearest to 5/6.
        GLfloat grey = (GLfloat)(uint32_t)window * 0.16666667f;
        glClearColor(grey, grey, grey, 1.0f);
        glColor3f(0.2f, 0.2f, 1.0f);
    } else if (flag == 0) {
        zelDestroyWindow(context, window); // only this window closes
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    drawScene(context, window);
    zelSwapWindowBuffers(context, window); // exactly one swap per frame
}

// A zero size becomes 1, so the projection never degenerates.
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
    // Initialization: a context and six windows. Each run of properties
    // adds to what the runs before it left in force.
    ZelContext context = 0;
    zelInitContext(&context);

    zelInitWindowProperty(context, ZEL_PROPERTY_POSITION, 100, 100); // later windows cascade from here
    zelInitWindowProperty(context, ZEL_PROPERTY_BORDERLESS, 0, 0); // no frame, also for window 2
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 120, 200); // client size
    zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_ABOVE, 0, 0); // kept above other windows
    zelCreateWindow(context, "Zel 1");

    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 240, 250);
    zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_BELOW, 0, 0); // kept below other windows
    zelCreateWindow(context, "Zel 2");

    zelInitWindowProperty(context, ZEL_PROPERTY_FIXED_SIZE, 0, 0); // a frame that cannot be resized
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 360, 300);
    zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_ABOVE, 0, 0);
    zelCreateWindow(context, "Zel 3");

    zelInitWindowProperty(context, ZEL_PROPERTY_RESIZABLE, 0, 0); // resizable, also for windows 5 and 6
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 240, 150);
    zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_ABOVE, 0, 0);
    zelCreateWindow(context, "Zel 4");

    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 360, 200);
    zelInitWindowProperty(context, ZEL_PROPERTY_KEEP_BELOW, 0, 0);
    zelCreateWindow(context, "Zel 5");

    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 480, 250);
    zelInitWindowProperty(context, ZEL_PROPERTY_LAYER_NORMAL, 0, 0); // the ordinary stacking
    zelCreateWindow(context, "Zel 6");

    // One set of handlers for all six windows, registered after they exist:
    // each still gets its creation event inside the loop.
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);

    // One font for every window of the context: anti-aliased, hinted,
    // 30 pixels to the em, reaching the frame buffer as RGBA.
    zelFontMode(context, ZEL_FONT_MONOCHROME, 0);
    zelFontMode(context, ZEL_FONT_UNHINTED, 0);
    zelFontMode(context, ZEL_FONT_PIXEL_SIZE, 30);
    zelFontMode(context, ZEL_FONT_FORMAT, GL_RGBA);
    timesFont = zelLoadFont(context, "times.ttf", 1, &fontScratch, &fontScratch);
    if (timesFont == 0) printf("Could not load TrueType font file Time Roman.\n");

    // The main loop: it returns when the last of the six windows is closed.
    zelMainLoop(context);

    // De-initialization: the context takes the windows and the font with it.
    zelFreeContext(&context);
    return 0;
}
