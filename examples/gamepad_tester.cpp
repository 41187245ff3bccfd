// Gamepad Tester: the connected pads' buttons and axes.
//
// One window, "Gamepad Tester", shows a row for each of the first four pads
// connected: 21 squares for the buttons (lit while held, in the library's
// button order: A B X Y, Back Guide Start, the sticks, the shoulders, the
// direction pad, Misc, the paddles, the touchpad), then six bars for the
// axes (the sticks grow from the middle, the triggers from the left). The
// gamepad handler only notes which pads are there and asks for a redraw;
// the display handler reads each pad's state. gamepad_tester.zel plugs in
// virtual pads and captures the frames.
#include <GL/gl.h>
#include <GL/glu.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static uint32_t windowWidth = 560;
static uint32_t windowHeight = 240;
static int32_t windowId = 0;

// The gamepad ids shown, one a row; 0 marks a free row.
static int32_t padRows[4] = {0, 0, 0, 0};

static void setOrthoProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, (double)windowWidth, 0.0, (double)windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void drawRectangle(float x, float y, float width, float height)
{
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + width, y);
    glVertex2f(x + width, y + height);
    glVertex2f(x, y + height);
    glEnd();
}

// One pad's row, its top `top` pixels below the window's top edge.
static void drawPad(const ZelGamepadState *state, float top)
{
    float y = (float)windowHeight - top - 40.0f;
    for (int button = 0; button < ZEL_GAMEPAD_BUTTON_COUNT; button++) {
        if (state->buttons & (1u << button))
            glColor3f(0.95f, 0.8f, 0.2f); // held
        else
            glColor3f(0.3f, 0.3f, 0.35f);
        drawRectangle(10.0f + (float)button * 16.0f, y + 24.0f, 12.0f, 12.0f);
    }
    for (int axis = 0; axis < ZEL_GAMEPAD_AXIS_COUNT; axis++) {
        float left = 10.0f + (float)axis * 90.0f;
        glColor3f(0.3f, 0.3f, 0.35f);
        drawRectangle(left, y, 80.0f, 16.0f);
        glColor3f(0.3f, 0.7f, 0.95f);
        float value = (float)state->axes[axis] / 32767.0f;
        if (axis >= ZEL_GAMEPAD_AXIS_LEFT_TRIGGER)
            drawRectangle(left, y, 80.0f * value, 16.0f);
        else
            drawRectangle(left + 40.0f, y, 40.0f * value, 16.0f);
    }
}

static void drawScene(ZelContext context)
{
    glClear(GL_COLOR_BUFFER_BIT);
    setOrthoProjection();
    for (int row = 0; row < 4; row++) {
        ZelGamepadState state;
        if (padRows[row] == 0) continue;
        if (!zelGetGamepadState(context, padRows[row], &state)) continue;
        drawPad(&state, 10.0f + (float)row * 56.0f);
    }
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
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

// A pad came or went, or moved: note its row, and redraw.
static void onGamepad(ZelContext context, int32_t pad, int32_t event, int32_t control, int32_t value)
{
    (void)control;
    (void)value;
    for (int row = 0; row < 4; row++) {
        if (event == ZEL_GAMEPAD_CONNECTED && padRows[row] == 0) {
            padRows[row] = pad;
            break;
        }
        if (event == ZEL_GAMEPAD_DISCONNECTED && padRows[row] == pad) padRows[row] = 0;
    }
    zelPostWindowRedisplay(context, windowId);
}

int main(void)
{
    // Initialization: a context, the window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    windowId = zelCreateWindowEx(context, "Gamepad Tester", windowX, windowY,
                                 (int32_t)windowWidth, (int32_t)windowHeight);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelGamepadCallback(context, onGamepad); // starts watching the pads

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window with it.
    zelFreeContext(&context);
    return 0;
}
