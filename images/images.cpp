// Images: six pictures on a turning cube, a window menu, two scenes and
// numbered screenshots.
//
// One window, "Images", shows a cube covered with pictures read from six
// image files (BMP and TGA) through the library. A timer turns the cube one
// degree per tick. The window's menu takes screenshots (screen1.tga, ...),
// changes the window's state, switches between two scenes and flips three
// OpenGL rendering switches. Scene 1 puts a different picture on each face;
// scene 2 puts texture 5 on every face over a green that flickers at random
// and shows through the picture's transparent parts.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

#include "zel.h"

// The window: where it opens and the client size it has now.
static int32_t windowId = 0;
static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 300;
static uint32_t windowHeight = 300;

// The six pictures, in load, upload and release order. Texture k is drawn
// from row k; row 1 is brought to 64 by 64 pixels after loading.
static ZelImage textureImages[6];
static const char *const texturePaths[6] = {
    "textures/texture1.bmp", "textures/texture2.bmp", "textures/texture3.bmp",
    "textures/texture4.bmp", "textures/texture5.tga", "textures/wall2.bmp",
};
static const int32_t textureFormats[6] = {2, 2, 2, 2, 1, 2}; // 2 = BMP, 1 = TGA

// The cube's turn in degrees: one more per timer tick, never wrapped.
static float rotationAngle = 120.0f;

// Screenshots: the menu raises the request, the next frame is saved.
static int32_t screenshotRequested = 0;
static int32_t screenshotCounter = 1;
static ZelImage screenshotImage;
static char screenshotFileName[22];

// A 60 degree vertical field of view with the window's aspect ratio.
static void setPerspectiveProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, (double)windowWidth / (double)windowHeight, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The image's pixels become OpenGL texture `name`; the rows are 4-byte
// aligned, which is OpenGL's default unpack alignment.
static void uploadTexture(const ZelImage *image, GLuint name)
{
    GLenum format;
    if (image->depth == 3) {
        format = GL_RGB;
    } else if (image->depth == 4) {
        format = GL_RGBA;
    } else {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, image->depth, image->width, image->height, 0, format,
                 GL_UNSIGNED_BYTE, image->data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The cube's six faces, each corner a texture coordinate and a vertex,
// wound counter-clockwise seen from outside.
static void frontFace(void)
{
    glTexCoord2d(0, 0); glVertex3d(-1, -1, 1);
    glTexCoord2d(1, 0); glVertex3d(1, -1, 1);
    glTexCoord2d(1, 1); glVertex3d(1, 1, 1);
    glTexCoord2d(0, 1); glVertex3d(-1, 1, 1);
}

static void backFace(void)
{
    glTexCoord2d(1, 0); glVertex3d(-1, -1, -1);
    glTexCoord2d(1, 1); glVertex3d(-1, 1, -1);
    glTexCoord2d(0, 1); glVertex3d(1, 1, -1);
    glTexCoord2d(0, 0); glVertex3d(1, -1, -1);
}

static void topFace(void)
{
    glTexCoord2d(0, 1); glVertex3d(-1, 1, -1);
    glTexCoord2d(0, 0); glVertex3d(-1, 1, 1);
    glTexCoord2d(1, 0); glVertex3d(1, 1, 1);
    glTexCoord2d(1, 1); glVertex3d(1, 1, -1);
}

static void bottomFace(void)
{
    glTexCoord2d(1, 1); glVertex3d(-1, -1, -1);
    glTexCoord2d(0, 1); glVertex3d(1, -1, -1);
    glTexCoord2d(0, 0); glVertex3d(1, -1, 1);
    glTexCoord2d(1, 0); glVertex3d(-1, -1, 1);
}

static void rightFace(void)
{
    glTexCoord2d(1, 0); glVertex3d(1, -1, -1);
    glTexCoord2d(1, 1); glVertex3d(1, 1, -1);
    glTexCoord2d(0, 1); glVertex3d(1, 1, 1);
    glTexCoord2d(0, 0); glVertex3d(1, -1, 1);
}

static void leftFace(void)
{
    glTexCoord2d(0, 0); glVertex3d(-1, -1, -1);
    glTexCoord2d(1, 0); glVertex3d(-1, -1, 1);
    glTexCoord2d(1, 1); glVertex3d(-1, 1, 1);
    glTexCoord2d(0, 1); glVertex3d(-1, 1, -1);
}

static void (*const cubeFaces[6])(void) = {frontFace, backFace, topFace,
                                           bottomFace, rightFace, leftFace};

// At the end of every frame, before the swap: save the frame when the menu
// asked for it. The counter moves on whether or not the file was written.
static void screenshotStep(ZelContext context)
{
    if (!screenshotRequested) return;
    glFinish();
    glFlush();
    zelScreenShot(context, &screenshotImage); // the back buffer, just drawn
    sprintf(screenshotFileName, "screen%i.tga", screenshotCounter);
    zelSaveImage(context, &screenshotImage, screenshotFileName);
    zelFreeImage(context, &screenshotImage);
    screenshotRequested = 0;
    screenshotCounter = screenshotCounter + 1;
}

// Scene 1: a different texture on each face, in the textures' own colours.
static void onDisplayScene1(ZelContext context, int32_t window)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f); // white: GL_MODULATE shows the texture as it is
    setPerspectiveProjection();
    glEnable(GL_TEXTURE_2D);
    glTranslatef(0.0f, 0.0f, -5.0f);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glRotated((double)rotationAngle, 0.5, 0.7, 0.3);
    for (int face = 0; face < 6; face++) {
        glBindTexture(GL_TEXTURE_2D, (GLuint)(face + 1));
        glBegin(GL_QUADS);
        cubeFaces[face]();
        glEnd();
    }
    screenshotStep(context);
    zelSwapWindowBuffers(context, window);
}

// Scene 2: texture 5 on every face over a random green. Under GL_DECAL the
// green shows only where the texture is not opaque. Texturing stays enabled
// from scene 1.
static void onDisplayScene2(ZelContext context, int32_t window)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setPerspectiveProjection();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotated((double)rotationAngle, 1.0, 1.0, 1.0);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // rand() runs from 0 to RAND_MAX, so g runs from 0 to 1.
    float g = (float)rand() * (1.0f / (float)RAND_MAX);
    glColor3f(0.0f, g, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 5);
    glBegin(GL_QUADS);
    for (int face = 0; face < 6; face++) cubeFaces[face]();
    glEnd();
    screenshotStep(context);
    zelSwapWindowBuffers(context, window);
}

// Every tick turns the cube one degree and asks for a new frame.
static void onTimer(ZelContext context, int32_t timerId)
{
    (void)timerId;
    rotationAngle = rotationAngle + 1.0f;
    zelPostWindowRedisplay(context, 1); // the program's only window
}

// Flag 1: the window exists and its OpenGL context is current.
// Flag 0: the user asks to close it.
static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glDepthFunc(GL_LEQUAL);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST); // the far faces stay hidden
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (flag == 0) {
        zelDestroyWindow(context, window);
    }
}

// A zero size becomes 1; the display handlers set the projection.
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

// Flips an OpenGL switch and sets the entry's check mark to match.
static void toggleCapability(ZelContext context, int32_t menu, GLenum capability, int32_t entry)
{
    if (glIsEnabled(capability)) {
        glDisable(capability);
        zelUncheckMenuEntry(context, menu, entry);
    } else {
        glEnable(capability);
        zelCheckMenuEntry(context, menu, entry);
    }
}

// The menu's choices, by entry id. The Options entries read the state from
// OpenGL, so a choice always flips the real state.
static void onMenu(ZelContext context, int32_t window, int32_t menu, int32_t entry)
{
    GLint shadeModel = 0;
    switch (entry) {
    case 1: screenshotRequested = 1; break; // saved at the end of the next frame
    case 2: zelBreakMainLoop(context); break;
    case 3: zelMaximizeWindow(context, window); break;
    case 4: zelIconifyWindow(context, window); break;
    case 5: zelRestoreWindow(context, window); break;
    case 6: zelFullscreenWindow(context, window); break;
    case 7: zelStandardWindow(context, window); break;
    case 10:
        zelDisplayCallback(context, onDisplayScene1);
        zelCheckMenuEntry(context, menu, 10);
        zelUncheckMenuEntry(context, menu, 11);
        break;
    case 11:
        zelDisplayCallback(context, onDisplayScene2);
        zelCheckMenuEntry(context, menu, 11);
        zelUncheckMenuEntry(context, menu, 10);
        break;
    case 20: toggleCapability(context, menu, GL_BLEND, 20); break;
    case 21: toggleCapability(context, menu, GL_POLYGON_SMOOTH, 21); break;
    case 22:
        glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
        if (shadeModel == GL_SMOOTH) {
            glShadeModel(GL_FLAT);
            zelUncheckMenuEntry(context, menu, 22);
        } else {
            glShadeModel(GL_SMOOTH);
            zelCheckMenuEntry(context, menu, 22);
        }
        break;
    default: break; // no such entry
    }
}

// The window's menu: Control, Scene and Options, attached to the window.
static void buildMenu(ZelContext context)
{
    int32_t topMenu = zelCreateMenu(context, onMenu);
    int32_t controlMenu = zelCreateSubMenu(context);
    int32_t sceneMenu = zelCreateSubMenu(context);
    int32_t optionsMenu = zelCreateSubMenu(context);

    zelAddMenuEntry(context, controlMenu, "Screenshot", 1, 0);
    zelAddMenuSeperator(context, controlMenu, 0);
    zelAddMenuEntry(context, controlMenu, "Maximize", 3, 0);
    zelAddMenuEntry(context, controlMenu, "Minimize", 4, 0);
    zelAddMenuEntry(context, controlMenu, "Restore", 5, 0);
    zelAddMenuSeperator(context, controlMenu, 0);
    zelAddMenuEntry(context, controlMenu, "Fullscreen", 6, 0);
    zelAddMenuEntry(context, controlMenu, "Windowed", 7, 0);
    zelAddMenuSeperator(context, controlMenu, 0);
    zelAddMenuEntry(context, controlMenu, "Exit", 2, 0);

    // The check marks at start match the state in force when the loop starts.
    zelAddMenuEntry(context, sceneMenu, "Scene 1", 10, 1);
    zelAddMenuEntry(context, sceneMenu, "Scene 2", 11, 0);

    zelAddMenuEntry(context, optionsMenu, "Blending", 20, 1);
    zelAddMenuEntry(context, optionsMenu, "Polygon Smooth", 21, 0);
    zelAddMenuEntry(context, optionsMenu, "Smooth Shading", 22, 1);

    zelAddSubMenu(context, topMenu, "Control", controlMenu, 100);
    zelAddSubMenu(context, topMenu, "Scene", sceneMenu, 102);
    zelAddSubMenu(context, topMenu, "Options", optionsMenu, 103);
    zelAssignMenuToWindow(context, topMenu, windowId);
}

int main(void)
{
    // Initialization: a context, the window, the handlers and the timer.
    ZelContext context = 0;
    zelInitContext(&context);
    zelInitWindowProperty(context, 0x10000000, 1, 0); // swaps wait for the vertical blank
    windowId = zelCreateWindowEx(context, "Images", windowX, windowY, (int32_t)windowWidth,
                                 (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplayScene1);
    zelReshapeCallback(context, onReshape);
    zelTimerCallback(context, 10, 1, 1, onTimer); // every 10 ms, timer 1, repeating

    // The pictures. The first file that does not load ends the program.
    for (int row = 0; row < 6; row++) {
        if (!zelLoadImage(context, &textureImages[row], textureFormats[row], texturePaths[row], 0)) {
            printf("File not found: %s\n", texturePaths[row]);
            zelFreeContext(&context);
            return 0;
        }
        if (row == 0) zelResizeImage(context, &textureImages[0], 64, 64);
    }
    // The window's OpenGL context is current since zelCreateWindowEx.
    for (int row = 0; row < 6; row++) uploadTexture(&textureImages[row], (GLuint)(row + 1));

    buildMenu(context);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);

    // The main loop: the timer turns the cube until the window closes or
    // the menu's "Exit" breaks the loop.
    zelMainLoop(context);

    // De-initialization: the pictures, then the context with its window.
    for (int row = 0; row < 6; row++) zelFreeImage(context, &textureImages[row]);
    zelFreeContext(&context);
    return 0;
}
