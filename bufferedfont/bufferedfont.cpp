// Buffered Font: two ways of putting TrueType text into a window.
//
// The sample text is rendered once, before the event loop, into a pixel
// block (a ZelFontBuffer) that every frame only copies to the window with
// glDrawPixels. Above the block the library draws the same text directly in
// every frame, once in each of three fonts. Everything is green and pinned
// to the bottom-left corner, whatever the window's size.
#include <GL/gl.h>
#include <GL/glu.h>

#include "zel.h"

// The window: where it opens and the client size it has now. Every reshape
// event replaces the size; the projection reads it.
static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 400;
static uint32_t windowHeight = 200;
static int32_t windowId = 0;

// The one text the program draws, four times a frame.
static const char *sampleText = "AbcJji!@#$%^*;[1]{1}|";

static ZelFont timesFont = 0;   // the pixel block and the first line
static ZelFont arialFont = 0;   // the second line
static ZelFont courierFont = 0; // the third line
// The program owns this record; the library owns the pixels it points to,
// from zelDrawBufferedFont until zelFreeBufferedFont.
static ZelFontBuffer fontBuffer = {0, 0, 0, 0};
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

// One frame: the finished block, then the text drawn in three fonts. The
// raster positions count from the bottom-left corner, so nothing moves when
// the window's top or right edge does.
static void drawScene(ZelContext context)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setOrthoProjection();
    glPushMatrix();

    // A copy of pixels rendered before the loop: no text is rasterised here.
    glRasterPos2d(1.0, 1.0);
    glDrawPixels(fontBuffer.width, fontBuffer.height, fontBuffer.format, GL_UNSIGNED_BYTE,
                 fontBuffer.pixels);

    glRasterPos2d(1.0, 40.0);
    zelDrawFont(context, timesFont, sampleText, 1);
    glRasterPos2d(1.0, 80.0);
    zelDrawFont(context, arialFont, sampleText, 1);
    glRasterPos2d(1.0, 120.0);
    zelDrawFont(context, courierFont, sampleText, 1);

    glPopMatrix();
}

// Flag 1: the window exists and its OpenGL context is current.
// Flag 0: the user asks to close it.
static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glShadeModel(GL_SMOOTH);
        glDepthFunc(GL_LEQUAL);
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
    // Initialization: a context, the window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Buffered Font", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);

    // The block is drawn with glDrawPixels: its rows follow one another
    // without fill bytes, so the unpack alignment must be 1.
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Font options for every font loaded and drawn from here on.
    zelFontMode(context, ZEL_FONT_MONOCHROME, 0);   // anti-aliased
    zelFontMode(context, ZEL_FONT_UNHINTED, 0);     // fitted to the pixel grid
    zelFontMode(context, ZEL_FONT_PIXEL_SIZE, 30);  // 30 pixels to the em
    zelFontMode(context, ZEL_FONT_KERNING, 1);
    zelFontMode(context, ZEL_FONT_FORMAT, GL_RGB);  // the block's pixel format
    zelFontMode(context, ZEL_FONT_BOLD, 0);
    zelFontMode(context, ZEL_FONT_BLEND, 1);        // only the letters cover the window

    glColor3f(0.0f, 1.0f, 0.0f); // green, for all four texts

    // The fonts are named without a directory: the library finds them.
    timesFont = zelLoadFont(context, "times.ttf", 1, &fontScratch, &fontScratch);
    arialFont = zelLoadFont(context, "arial.ttf", 1, &fontScratch, &fontScratch);
    courierFont = zelLoadFont(context, "cour.ttf", 1, &fontScratch, &fontScratch);

    // Rendered once, here: every frame only copies the finished block.
    zelDrawBufferedFont(context, timesFont, sampleText, &fontBuffer);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the block first, then the context, which takes the
    // window and the three fonts with it.
    zelFreeBufferedFont(context, &fontBuffer);
    zelFreeContext(&context);
    return 0;
}
