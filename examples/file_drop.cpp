// Dropped Files: a viewer for image files dropped on its window.
//
// One window, "Dropped Files", shows the last three files dropped on it
// side by side: each TGA or BMP image the library can load as a texture,
// with the file's name below it (in red, with no picture, when it could not
// be loaded). The drop handler hears one path per file. file_drop.zel
// drops the sample textures and a missing file and captures the frames.
#include <GL/gl.h>
#include <GL/glu.h>

#include <stdio.h>
#include <string.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 420;
static uint32_t windowHeight = 180;
static int32_t windowId = 0;

static ZelFont nameFont = 0;
static int32_t fontScratch = 0; // given to zelLoadFont, never read

// The files shown, oldest first: a name and a texture (0: not loaded).
#define MAX_SHOWN 3
static char shownNames[MAX_SHOWN][64];
static GLuint shownTextures[MAX_SHOWN];
static int shownCount = 0;

static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The file's format from its name: ".tga" is TGA, anything else BMP.
static int32_t formatOf(const char *path)
{
    size_t length = strlen(path);
    if (length >= 4 && (strcmp(path + length - 4, ".tga") == 0 || strcmp(path + length - 4, ".TGA") == 0))
        return ZEL_IMAGE_TGA;
    return ZEL_IMAGE_BMP;
}

// A texture of the image file, 0 when it cannot be loaded.
static GLuint loadTexture(ZelContext context, const char *path)
{
    ZelImage image = {0, 0, 0, 0};
    if (!zelLoadImage(context, &image, formatOf(path), path, 0)) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0,
                 image.depth == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.data);
    zelFreeImage(context, &image); // the texture holds its own copy
    return texture;
}

static void drawScene(ZelContext context)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setOrthoProjection();
    float cell = (float)windowWidth / MAX_SHOWN;
    float side = cell - 20.0f < (float)windowHeight - 50.0f ? cell - 20.0f : (float)windowHeight - 50.0f;
    for (int i = 0; i < shownCount; ++i) {
        float left = cell * (float)i + (cell - side) / 2.0f;
        float bottom = 36.0f;
        if (shownTextures[i]) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, shownTextures[i]);
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f); glVertex2f(left, bottom);
            glTexCoord2f(1.0f, 0.0f); glVertex2f(left + side, bottom);
            glTexCoord2f(1.0f, 1.0f); glVertex2f(left + side, bottom + side);
            glTexCoord2f(0.0f, 1.0f); glVertex2f(left, bottom + side);
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glColor3f(0.9f, 0.9f, 0.9f);
        } else {
            glColor3f(1.0f, 0.3f, 0.3f);
        }
        glRasterPos2d((double)(cell * (float)i + 6.0f), 12.0);
        zelDrawFont(context, nameFont, shownNames[i], 1);
    }
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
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

// One call per dropped file; its window's OpenGL context is current, so
// the texture is made here. The oldest file shown makes room.
static void onDrop(ZelContext context, int32_t window, const char *path)
{
    if (shownCount == MAX_SHOWN) {
        glDeleteTextures(1, &shownTextures[0]);
        for (int i = 1; i < MAX_SHOWN; ++i) {
            shownTextures[i - 1] = shownTextures[i];
            memcpy(shownNames[i - 1], shownNames[i], sizeof shownNames[i]);
        }
        shownCount--;
    }
    const char *name = strrchr(path, '/');
    snprintf(shownNames[shownCount], sizeof shownNames[shownCount], "%s", name ? name + 1 : path);
    shownTextures[shownCount] = loadTexture(context, path);
    shownCount++;
    zelPostWindowRedisplay(context, window);
}

int main(void)
{
    // Initialization: a context, the window, the handlers, the font.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Dropped Files", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelDropCallback(context, onDrop);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    nameFont = zelLoadFont(context, "arial.ttf", 1, &fontScratch, &fontScratch);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window, its font and the
    // textures' OpenGL context with it.
    zelFreeContext(&context);
    return 0;
}
