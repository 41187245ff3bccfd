/* consumer: a small OpenGL program of a Zel user, in C. It opens a 64 by 48
 * window, clears it to red, draws a green square over its left half in a
 * GLU projection, reads two pixels back, prints them and closes. */
#include <stdio.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "zel.h"

static void printPixel(int x, int y)
{
    unsigned char rgb[3] = {1, 2, 3};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    printf("pixel %d %d: %d %d %d\n", x, y, rgb[0], rgb[1], rgb[2]);
}

static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    printf("reshape %d %d\n", (int)width, (int)height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 64.0, 0.0, 48.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void onDisplay(ZelContext context, int32_t window)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRecti(0, 0, 32, 48);
    glFinish();
    glReadBuffer(GL_BACK);
    printPixel(16, 24);
    printPixel(48, 24);
    zelSwapWindowBuffers(context, window);
    zelDestroyWindow(context, window); /* the loop ends with the last window */
}

int main(void)
{
    ZelContext context = 0;
    if (!zelInitContext(&context)) {
        printf("no context\n");
        return 1;
    }
    int32_t window = zelCreateWindowEx(context, "Zel consumer", 40, 40, 64, 48);
    printf("window %s\n", window ? "made" : "failed");
    zelReshapeCallback(context, onReshape);
    zelDisplayCallback(context, onDisplay);
    printf("loop %d\n", (int)zelMainLoop(context));
    printf("freed %d\n", (int)zelFreeContext(&context));
    return window ? 0 : 1;
}
