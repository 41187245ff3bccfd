// A probe for the text, drop and clipboard tests: one window "Text 1",
// 240 by 160 with its client area at (200, 150). It prints every keyboard,
// text and drop handler call, one line each, and ends when the window is
// closed. The key v prints the clipboard ("clipboard SIZE TEXT", read into
// a buffer of 8 bytes and again whole) and c puts "c€" on it. Started as
// `text_probe copy TEXT` it puts TEXT on the clipboard once the window is
// open and prints "copied"; as `text_probe paste` it prints the clipboard
// at its first frame and closes.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel.h"

static const char *mode = "";
static const char *copyText = "";

static void printClipboard(ZelContext context, const char *label) {
    char small[8];
    int32_t needed = zelGetClipboardText(context, small, sizeof small);
    std::vector<char> whole(needed > 0 ? size_t(needed) : 1, '\0');
    zelGetClipboardText(context, whole.data(), needed);
    std::printf("%s %d %s | %s\n", label, needed, small, whole.data());
    std::fflush(stdout);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
    if (flag == 1 && std::strcmp(mode, "copy") == 0) {
        zelSetClipboardText(context, copyText);
        std::printf("copied\n");
        std::fflush(stdout);
    }
}

static void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
    if (std::strcmp(mode, "paste") == 0) {
        printClipboard(context, "paste");
        zelDestroyWindow(context, window);
    }
}

static void onKey(ZelContext context, int32_t window, int32_t key, int32_t state) {
    std::printf("key %d %d %d\n", window, key, state);
    std::fflush(stdout);
    if (key == 'v' && state == ZEL_KEY_PRESSED) printClipboard(context, "clipboard");
    if (key == 'c' && state == ZEL_KEY_PRESSED) zelSetClipboardText(context, "c\xE2\x82\xAC");
}

static void onText(ZelContext, int32_t window, const char *text) {
    std::printf("text %d %s\n", window, text);
    std::fflush(stdout);
}

static void onDrop(ZelContext, int32_t window, const char *path) {
    std::printf("drop %d %s\n", window, path);
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    if (argc > 1) mode = argv[1];
    if (argc > 2) copyText = argv[2];
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Text 1", 200, 150, 240, 160);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelKeyboardCallback(context, onKey);
    zelTextCallback(context, onText);
    zelDropCallback(context, onDrop);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
