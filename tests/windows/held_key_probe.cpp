// A probe for the Windows window-system test: the key messages Windows
// sends for a key held since before the window had the focus, posted to
// the window itself. Windows marks each such key-down as a repeat of a key
// already down (bit 30 of the message), though the window never saw it
// pressed; no press (and no release) of it may reach the program. A key
// pressed and released after it is reported as usual. Prints every key
// handler call, one line each, and ends when the messages are handled.
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>

#include "zel.h"

namespace {

constexpr WORD kScanB = 0x30, kScanC = 0x2E;  // set 1 scan codes

LPARAM keyMessage(WORD scanCode, bool wasDown, bool goingUp) {
    LPARAM lParam = 1 | (LPARAM(scanCode) << 16);
    if (wasDown) lParam |= LPARAM(1) << 30;
    if (goingUp) lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    return lParam;
}

void onDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

void onKey(ZelContext, int32_t window, int32_t key, int32_t state) {
    std::printf("key %d %d %d\n", window, key, state);
    std::fflush(stdout);
}

void onSystemKey(ZelContext, int32_t window, int32_t key, int32_t state) {
    std::printf("syskey %d %d %d\n", window, key, state);
    std::fflush(stdout);
}

void onTimer(ZelContext context, int32_t step) {
    HWND window = FindWindowW(nullptr, L"Held keys");
    if (!window) {
        std::printf("no window\n");
        zelBreakMainLoop(context);
        return;
    }
    if (step == 0) {
        // The window has the focus; then the held key's repeats come, its
        // release, and a key typed after it.
        SetForegroundWindow(window);
        SetFocus(window);
        zelTimerCallback(context, 300, 1, 0, onTimer);
        return;
    }
    if (step == 1) {
        for (int repeat = 0; repeat < 3; ++repeat)
            PostMessageW(window, WM_KEYDOWN, 'B', keyMessage(kScanB, true, false));
        PostMessageW(window, WM_KEYUP, 'B', keyMessage(kScanB, true, true));
        PostMessageW(window, WM_KEYDOWN, 'C', keyMessage(kScanC, false, false));
        PostMessageW(window, WM_KEYUP, 'C', keyMessage(kScanC, true, true));
        zelTimerCallback(context, 300, 2, 0, onTimer);
        return;
    }
    zelBreakMainLoop(context);
}

}  // namespace

int main() {
    ZelContext context = 0;
    zelInitContext(&context);
    zelCreateWindowEx(context, "Held keys", 100, 100, 240, 160);
    zelDisplayCallback(context, onDisplay);
    zelKeyboardCallback(context, onKey);
    zelSystemKeyboardCallback(context, onSystemKey);
    zelTimerCallback(context, 300, 0, 0, onTimer);
    zelMainLoop(context);
    zelFreeContext(&context);
    return 0;
}
