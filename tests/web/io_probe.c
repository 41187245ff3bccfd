/* The browser tests' probe of what a page gives beyond windows and input:
 * gamepads, the clipboard, dropped files and saved files. One window
 * cleared to a known colour; one console line for each handler call and
 * each command's result, so that run_tests.py checks them exactly. Keys:
 * c copies a text to the clipboard, v reads the clipboard back, s saves a
 * screenshot as shot.tga, m saves one into a folder that is not there. */
#include <GLES2/gl2.h>

#include <stdint.h>
#include <stdio.h>

#include "zel.h"

/* What the clipboard command copies: ASCII and a character beyond it. */
static const char copiedText[] = "Zel \xe2\x9c\x93 clipboard";

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 0)
        zelDestroyWindow(context, window); /* the loop ends with the last window */
}

static void onDisplay(ZelContext context, int32_t window)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

static void onTimer(ZelContext context, int32_t timer)
{
    printf("timer %d\n", (int)timer);
    zelPostWindowRedisplay(context, 1);
}

static void onError(ZelContext context, int32_t code, const char *message)
{
    (void)context;
    printf("error %d %s\n", (int)code, message);
}

/* A pad's events with the buttons the state query gives then (the
 * changes heard so far), and on its connection its name. */
static void onGamepad(ZelContext context, int32_t pad, int32_t event, int32_t control, int32_t value)
{
    ZelGamepadState state;
    int32_t connected = zelGetGamepadState(context, pad, &state);
    printf("gamepad %d %d %d %d buttons %u\n", (int)pad, (int)event, (int)control, (int)value,
           connected ? (unsigned)state.buttons : 0u);
    if (event == ZEL_GAMEPAD_CONNECTED && connected)
        printf("name %s\n", state.name);
}

/* A dropped file's path, size and FNV-1a hash: the bytes are there whole. */
static void onDrop(ZelContext context, int32_t window, const char *path)
{
    (void)context;
    (void)window;
    FILE *file = fopen(path, "rb");
    if (!file) {
        printf("drop %s unreadable\n", path);
        return;
    }
    uint32_t hash = 2166136261u;
    long size = 0;
    int c;
    while ((c = fgetc(file)) != EOF) {
        hash = (hash ^ (uint32_t)c) * 16777619u;
        size++;
    }
    fclose(file);
    printf("drop %s %ld %08x\n", path, size, (unsigned)hash);
}

/* Saves the window's frame; prints the call's result and the size of the
 * file the program finds at the path afterwards. */
static void save(ZelContext context, const char *path)
{
    ZelImage image = {0, 0, 0, 0};
    int32_t saved = zelScreenShot(context, &image) && zelSaveImage(context, &image, path);
    zelFreeImage(context, &image);
    long size = -1;
    FILE *file = fopen(path, "rb");
    if (file) {
        fseek(file, 0, SEEK_END);
        size = ftell(file);
        fclose(file);
    }
    printf("saved %s %d %ld\n", path, (int)saved, size);
}

static void onKey(ZelContext context, int32_t window, int32_t key, int32_t state)
{
    (void)window;
    if (state != ZEL_KEY_PRESSED)
        return;
    char text[64];
    switch (key) {
    case 'c': printf("copied %d\n", (int)zelSetClipboardText(context, copiedText)); break;
    case 'v': {
        int32_t result = zelGetClipboardText(context, text, (int32_t)sizeof text);
        printf("pasted %d %s\n", (int)result, result ? text : "");
        break;
    }
    case 's': save(context, "shot.tga"); break;
    case 'm': save(context, "/no/such/folder/shot.tga"); break;
    default: break;
    }
}

int main(void)
{
    ZelContext context = 0;
    zelInitContext(&context);
    zelErrorCallback(context, onError);
    zelCreateWindowEx(context, "Web IO Probe", 0, 0, 160, 120);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelKeyboardCallback(context, onKey);
    zelDropCallback(context, onDrop);
    printf("gamepads %d\n", (int)zelGamepadCallback(context, onGamepad));
    zelTimerCallback(context, 20, 7, 0, onTimer);
    zelMainLoop(context);
    zelFreeContext(&context);
    printf("bye\n");
    return 0;
}
