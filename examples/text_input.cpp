// Text Input: typed text beyond Latin-1.
//
// One window, "Text Input", collects what the user types through the text
// handler, which hears UTF-8 after the keyboard layout, dead keys and the
// input method. zelDrawFont draws Latin-1, so the top line shows the text
// with every character beyond Latin-1 as '?', and the lines below name the
// last three characters typed by their Unicode code points (U+20AC for
// the euro sign). Backspace removes the last character. text_input.zel
// types text into it and captures the frames.
#include <GL/gl.h>
#include <GL/glu.h>

#include <stdio.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 320;
static uint32_t windowHeight = 100;
static int32_t windowId = 0;

static ZelFont textFont = 0;
static int32_t fontScratch = 0; // given to zelLoadFont, never read

// What was typed, as Unicode code points.
#define MAX_TYPED 40
static uint32_t typed[MAX_TYPED];
static int typedCount = 0;

static char lineBuffer[128];

// The code point of the UTF-8 character at `text`; returns what follows it
// (the library hands the text handler whole, well-formed characters).
static const char *readCodePoint(const char *text, uint32_t *codePoint)
{
    const unsigned char *bytes = (const unsigned char *)text;
    int length = bytes[0] < 0x80 ? 1 : bytes[0] < 0xE0 ? 2 : bytes[0] < 0xF0 ? 3 : 4;
    uint32_t value = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        value = (value << 6) | (bytes[i] & 0x3F);
    *codePoint = value;
    return text + length;
}

static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void drawScene(ZelContext context)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setOrthoProjection();

    // The text as Latin-1: the last characters that fit the line.
    int first = typedCount > 30 ? typedCount - 30 : 0;
    int length = 0;
    for (int i = first; i < typedCount; ++i)
        lineBuffer[length++] = typed[i] <= 0xFF ? (char)typed[i] : '?';
    lineBuffer[length++] = '_'; // the cursor
    lineBuffer[length] = '\0';
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2d(8.0, (double)windowHeight - 28.0);
    zelDrawFont(context, textFont, lineBuffer, 1);

    // The last three characters by code point, newest at the bottom.
    glColor3f(0.6f, 0.8f, 1.0f);
    for (int row = 0; row < 3; ++row) {
        int index = typedCount - 3 + row;
        if (index < 0) continue;
        sprintf(lineBuffer, "%d: U+%04X", index + 1, (unsigned)typed[index]);
        glRasterPos2d(8.0, 52.0 - 20.0 * row);
        zelDrawFont(context, textFont, lineBuffer, 1);
    }
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    } else if (flag == 0) {
        zelDestroyWindow(context, window); // the loop ends with the last window
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    drawScene(context);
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

// The text handler only stores what was typed and asks for a redraw.
static void onText(ZelContext context, int32_t window, const char *text)
{
    while (*text) {
        uint32_t codePoint = 0;
        text = readCodePoint(text, &codePoint);
        if (typedCount == MAX_TYPED) { // full: the oldest character goes
            for (int i = 1; i < MAX_TYPED; ++i)
                typed[i - 1] = typed[i];
            typedCount--;
        }
        typed[typedCount++] = codePoint;
    }
    zelPostWindowRedisplay(context, window);
}

static void onSystemKey(ZelContext context, int32_t window, int32_t key, int32_t state)
{
    if (key == ZEL_KEY_BACKSPACE && state != ZEL_KEY_RELEASED && typedCount > 0) {
        typedCount--;
        zelPostWindowRedisplay(context, window);
    }
}

int main(void)
{
    // Initialization: a context, the window, the handlers, the font.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Text Input", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelTextCallback(context, onText);
    zelSystemKeyboardCallback(context, onSystemKey);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zelFontMode(context, ZEL_FONT_PIXEL_SIZE, 18);
    textFont = zelLoadFont(context, "arial.ttf", 1, &fontScratch, &fontScratch);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window and font with it.
    zelFreeContext(&context);
    return 0;
}
