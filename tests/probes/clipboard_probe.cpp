// A probe for the clipboard tests at a real window "Clip 1".
//   clipboard_probe offer BYTES FIFO  puts clipboardText(BYTES) on the
//     clipboard when the window opens and prints "offer RESULT"; then, still
//     in the window's create handler (out of the loop), waits until the
//     test has written FIFO and closed it, prints "looping" and runs the
//     loop until the window is closed.
//   clipboard_probe paste  at its first frame asks for the clipboard's size
//     and reads it whole: "paste NEEDED GOT HASH" (GOT the second call's
//     result, HASH the text's textHash in hex), or "paste 0" when the first
//     call fails; then it closes.
//   clipboard_probe click  reads it so at each press of the left button and
//     prints the same line (the window stays).
// In offer mode a press of the left button prints "clicked".
#include <GL/gl.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "clipboard_text.h"
#include "zel.h"

static const char *mode = "";
static size_t offerBytes = 0;
static const char *fifo = "";

static void onCreate(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
    if (flag != 1 || std::strcmp(mode, "offer") != 0) return;
    const std::string text = clipboardText(offerBytes);
    std::printf("offer %d\n", zelSetClipboardText(context, text.c_str()));
    std::fflush(stdout);
    std::ifstream wait(fifo);
    std::string ignored;
    std::getline(wait, ignored);
    std::printf("looping\n");
    std::fflush(stdout);
}

static void paste(ZelContext context) {
    const int32_t needed = zelGetClipboardText(context, nullptr, 0);
    if (needed <= 0) {
        std::printf("paste %d\n", needed);
    } else {
        std::vector<char> text(size_t(needed), '\0');
        const int32_t got = zelGetClipboardText(context, text.data(), needed);
        std::printf("paste %d %d %016" PRIx64 "\n", needed, got,
                    textHash(text.data(), std::strlen(text.data())));
    }
    std::fflush(stdout);
}

static void onClick(ZelContext context, int32_t, int32_t code, int32_t button, int32_t, int32_t) {
    if (button != ZEL_BUTTON_LEFT || code != ZEL_CLICK_DOWN) return;
    if (std::strcmp(mode, "click") == 0) paste(context);
    if (std::strcmp(mode, "offer") == 0) {
        std::printf("clicked\n");
        std::fflush(stdout);
    }
}

static void onDisplay(ZelContext context, int32_t window) {
    // Opaque black: a compositor that blends a window's alpha (sway) shows
    // a clear alpha of 0 as no window at all.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
    if (std::strcmp(mode, "paste") != 0) return;
    paste(context);
    zelDestroyWindow(context, window);
}

int main(int argc, char **argv) {
    if (argc > 1) mode = argv[1];
    if (argc > 2) offerBytes = std::strtoul(argv[2], nullptr, 10);
    if (argc > 3) fifo = argv[3];
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Clip 1", 200, 150, 240, 160);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelMouseClickCallback(context, onClick);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
