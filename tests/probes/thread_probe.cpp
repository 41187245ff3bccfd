// Calls every exported function of the library from a second thread while
// the event loop runs on the thread that made the context, then checks on
// the first thread that none of those calls changed anything; afterwards
// lets another thread have the library once no context lives.
//
// Prints "foreign NAME RESULT" for each call of the second thread, then
// "after ..." lines with what the first thread found, and exits 0.
#include <GL/gl.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zel.h"

namespace {

// Both threads load this same file, and main loads it before the loop starts. The font calls have
// a real font to work with only where it is installed at this path.
const char *const kFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Main fills context, font, menu and loaded before the loop runs. The second thread reads them
// without a lock, which holds because it is started later, from onDisplay, and starting a thread
// makes earlier writes visible to it.
ZelContext context = 0;
ZelFont font = 0;
int32_t menu = 0;
ZelImage loaded = {};  // a block of the context, offered to the second thread
// Started in onDisplay and joined in onIdle, both on the loop's thread, so the object has to
// outlive either handler.
std::thread foreign;
bool foreignStarted = false;
// Set as the second thread's last act. The loop's thread polls it in onDisplay and onIdle, so it
// is atomic, while framesAfterForeign and checked belong to the loop's thread alone and are plain.
std::atomic<bool> foreignDone{false};
// Filled by the second thread and printed by the first after the join, so it needs no lock and the
// "foreign" lines come out as one block.
std::vector<std::pair<std::string, long long>> foreignResults;
// These two, foreignTime and foreignFunction are output arguments for the second thread's calls.
// Their starting values (0, -1, null) show in the "after" lines whether a call wrote to them.
ZelContext foreignFresh = 0, foreignCopy = 0;
double foreignTime = -1;
ZelGLFunction foreignFunction = nullptr;
int framesAfterForeign = 0;
bool checked = false;
// Counts runs of the two handlers below. onForeignMenu also serves the menus the first thread
// makes, so choosing an entry in one of those would count too.
std::atomic<int> foreignHandlerCalls{0};

void onForeignTimer(ZelContext, int32_t) {
    foreignHandlerCalls++;
}
void onForeignMenu(ZelContext, int32_t, int32_t, int32_t) {
    foreignHandlerCalls++;
}

// Every exported function, called with arguments that would succeed on the
// context's own thread.
void callEverythingFromHere() {
    const ZelContext c = context;
    ZelImage image = {};
    // A copy of the struct, so that resizing or freeing it cannot alter the fields of loaded. Its
    // pixel pointer is still the same block, which is what the resize, free and save calls are
    // tried on.
    ZelImage mine = loaded;
    ZelFontBuffer buffer = {};
    ZelMonitor monitor;
    ZelMouseInfo mouse;
    ZelGamepadState pad;
    int32_t a = 0, b = 0;
    char text[16];
    // zelFreeContext takes the address of a handle. It gets this copy, so the global context that
    // the loop's handlers go on using is not written, and onIdle can print what became of the
    // copy.
    foreignCopy = c;
    // The lambdas run one after another in the order of this table, and each result is widened to
    // long long so that one list can hold them all. zelMainLoop has to return at once when called
    // from here: if it blocked, foreignDone would stay false and onIdle would never reach its
    // checks.
    const std::vector<std::pair<const char *, std::function<long long()>>> calls = {
        {"zelInitContext", [&] { return zelInitContext(&foreignFresh); }},
        {"zelFreeContext", [&] { return zelFreeContext(&foreignCopy); }},
        {"zelCreateWindowEx", [&] { return zelCreateWindowEx(c, "Foreign", 10, 10, 50, 40); }},
        {"zelCreateWindow", [&] { return zelCreateWindow(c, "Foreign"); }},
        {"zelInitWindowProperty",
         [&] { return zelInitWindowProperty(c, ZEL_PROPERTY_SIZE, 9, 9); }},
        {"zelGetProcAddress",
         [&] { return zelGetProcAddress(c, "glCreateShader", &foreignFunction); }},
        {"zelDestroyWindow", [&] { return zelDestroyWindow(c, 1); }},
        {"zelSwapWindowBuffers", [&] { return zelSwapWindowBuffers(c, 1); }},
        {"zelPostWindowRedisplay", [&] { return zelPostWindowRedisplay(c, 1); }},
        {"zelMaximizeWindow", [&] { return zelMaximizeWindow(c, 1); }},
        {"zelIconifyWindow", [&] { return zelIconifyWindow(c, 1); }},
        {"zelRestoreWindow", [&] { return zelRestoreWindow(c, 1); }},
        {"zelFullscreenWindow", [&] { return zelFullscreenWindow(c, 1); }},
        {"zelStandardWindow", [&] { return zelStandardWindow(c, 1); }},
        {"zelSetWindowTitle", [&] { return zelSetWindowTitle(c, 1, "Foreign"); }},
        {"zelSetWindowSize", [&] { return zelSetWindowSize(c, 1, 77, 55); }},
        {"zelSetWindowPosition", [&] { return zelSetWindowPosition(c, 1, 5, 5); }},
        {"zelGetWindowPosition", [&] { return zelGetWindowPosition(c, 1, &a, &b); }},
        {"zelGetWindowSize", [&] { return zelGetWindowSize(c, 1, &a, &b); }},
        {"zelGetFramebufferSize", [&] { return zelGetFramebufferSize(c, 1, &a, &b); }},
        {"zelShowWindow", [&] { return zelShowWindow(c, 1); }},
        {"zelHideWindow", [&] { return zelHideWindow(c, 1); }},
        {"zelGetMonitorCount", [&] { return zelGetMonitorCount(c); }},
        {"zelGetMonitor", [&] { return zelGetMonitor(c, 0, &monitor); }},
        {"zelFullscreenWindowOnMonitor", [&] { return zelFullscreenWindowOnMonitor(c, 1, 0); }},
        {"zelCreateCallback", [&] { return zelCreateCallback(c, nullptr); }},
        {"zelDisplayCallback", [&] { return zelDisplayCallback(c, nullptr); }},
        {"zelReshapeCallback", [&] { return zelReshapeCallback(c, nullptr); }},
        {"zelMainLoop", [&] { return zelMainLoop(c); }},
        {"zelBreakMainLoop", [&] { return zelBreakMainLoop(c); }},
        {"zelTimerCallback", [&] { return zelTimerCallback(c, 1, 7, 1, onForeignTimer); }},
        {"zelMouseClickCallback", [&] { return zelMouseClickCallback(c, nullptr); }},
        {"zelMouseDragCallback", [&] { return zelMouseDragCallback(c, nullptr); }},
        {"zelMouseMoveCallback", [&] { return zelMouseMoveCallback(c, nullptr); }},
        {"zelKeyboardCallback", [&] { return zelKeyboardCallback(c, nullptr); }},
        {"zelSystemKeyboardCallback", [&] { return zelSystemKeyboardCallback(c, nullptr); }},
        {"zelFocusCallback", [&] { return zelFocusCallback(c, nullptr); }},
        {"zelEntryCallback", [&] { return zelEntryCallback(c, nullptr); }},
        {"zelWindowPositionCallback", [&] { return zelWindowPositionCallback(c, nullptr); }},
        {"zelWindowStateCallback", [&] { return zelWindowStateCallback(c, nullptr); }},
        {"zelKeyState", [&] { return zelKeyState(c, ZEL_KEYSTATE_LSHIFT); }},
        {"zelMouseCapabilities", [&] { return zelMouseCapabilities(c, &mouse); }},
        {"zelSetCursor", [&] { return zelSetCursor(c, 1, ZEL_CURSOR_ARROW); }},
        {"zelWarpPointer", [&] { return zelWarpPointer(c, 1, 3, 3); }},
        {"zelCapturePointer", [&] { return zelCapturePointer(c, 1, 1); }},
        {"zelPointerDeltaCallback", [&] { return zelPointerDeltaCallback(c, nullptr); }},
        {"zelGamepadCallback", [&] { return zelGamepadCallback(c, nullptr); }},
        {"zelGetGamepadState", [&] { return zelGetGamepadState(c, 1, &pad); }},
        {"zelTextCallback", [&] { return zelTextCallback(c, nullptr); }},
        {"zelSetClipboardText", [&] { return zelSetClipboardText(c, "foreign"); }},
        {"zelGetClipboardText", [&] { return zelGetClipboardText(c, text, sizeof text); }},
        {"zelDropCallback", [&] { return zelDropCallback(c, nullptr); }},
        {"zelGetTime", [&] { return zelGetTime(c, &foreignTime); }},
        {"zelIdleCallback", [&] { return zelIdleCallback(c, nullptr); }},
        {"zelFpsInit", [&] { return zelFpsInit(c); }},
        {"zelFpsDraw", [&] { return zelFpsDraw(c, 0); }},
        {"zelFpsGet", [&] { return zelFpsGet(c); }},
        {"zelFontMode", [&] { return zelFontMode(c, ZEL_FONT_PIXEL_SIZE, 30); }},
        {"zelLoadFont", [&] { return zelLoadFont(c, kFont, 1, nullptr, nullptr); }},
        {"zelDrawFont", [&] { return zelDrawFont(c, font, "x", 1); }},
        {"zelDrawBufferedFont", [&] { return zelDrawBufferedFont(c, font, "x", &buffer); }},
        {"zelFreeBufferedFont", [&] { return zelFreeBufferedFont(c, &buffer); }},
        {"zelLoadImage", [&] { return zelLoadImage(c, &image, ZEL_IMAGE_TGA, "tiny.tga", 0); }},
        {"zelResizeImage", [&] { return zelResizeImage(c, &mine, 2, 2); }},
        {"zelFreeImage", [&] { return zelFreeImage(c, &mine); }},
        {"zelSaveImage", [&] { return zelSaveImage(c, &mine, "foreign.tga"); }},
        {"zelScreenShot", [&] { return zelScreenShot(c, &image); }},
        {"zelCreateMenu", [&] { return zelCreateMenu(c, onForeignMenu); }},
        {"zelCreateSubMenu", [&] { return zelCreateSubMenu(c); }},
        {"zelAddMenuEntry", [&] { return zelAddMenuEntry(c, menu, "Foreign", 9, 0); }},
        {"zelAddMenuSeperator", [&] { return zelAddMenuSeperator(c, menu, 0); }},
        {"zelAddSubMenu", [&] { return zelAddSubMenu(c, menu, "Sub", menu, 0); }},
        {"zelAssignMenuToWindow", [&] { return zelAssignMenuToWindow(c, 0, 1); }},
        {"zelCheckMenuEntry", [&] { return zelCheckMenuEntry(c, menu, 5); }},
        {"zelUncheckMenuEntry", [&] { return zelUncheckMenuEntry(c, menu, 6); }},
        {"zelErrorCallback", [&] { return zelErrorCallback(c, nullptr); }},
        {"zelGetError", [&] { return zelGetError(c, text, sizeof text); }},
    };
    // Some calls answer 0 also when they work (a key not held, no window
    // current on this thread): the trace's line says which were refused.
    for (const auto &call : calls) foreignResults.emplace_back(call.first, call.second());
    // Must stay after the last result is stored, since onIdle takes it as the sign that the list
    // is complete.
    foreignDone = true;
}

void onCreate(ZelContext, int32_t window, int32_t flag) {
    std::printf("create %d %d\n", window, flag);
    if (flag == 0) zelDestroyWindow(context, window);
}

// Draws whichever window is asked for, and also drives the test: it starts the second thread and
// counts the frames drawn after that thread is done.
void onDisplay(ZelContext c, int32_t window) {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(c, window);
    if (foreignDone) framesAfterForeign++;
    // The second thread starts once the loop runs.
    if (window == 1 && !foreignStarted) {
        // Window 1 is drawn again and again. Without this flag the next frame would assign to a
        // std::thread that is still joinable, which ends the program through std::terminate.
        foreignStarted = true;
        foreign = std::thread(callEverythingFromHere);
    }
}

void onReshape(ZelContext, int32_t, int32_t, int32_t) {}

// The loop goes on turning (and drawing) while the second thread calls.
void onIdle(ZelContext c) {
    // Waiting for three more frames shows that the loop still draws after the calls, and gives it
    // turns in which a handler set by the second thread could run. The checked flag keeps the
    // block to a single run, as idle calls go on until window 1 is destroyed.
    if (!checked && foreignDone && framesAfterForeign >= 3) {
        checked = true;
        // The thread has nothing left to do once foreignDone is set, so this hardly blocks. It has
        // to come before foreignResults is read.
        foreign.join();
        for (const auto &result : foreignResults)
            std::printf("foreign %s %lld\n", result.first.c_str(), result.second);
        // Main made the window 120 by 90 and put "mine" on the clipboard; the second thread asked
        // for 77 by 55 and "foreign". The lines printed below tell which of them held.
        int32_t width = 0, height = 0;
        zelGetWindowSize(c, 1, &width, &height);
        char clip[16] = "";
        zelGetClipboardText(c, clip, sizeof clip);
        std::printf("after: context %u fresh %u time %g function %s\n", foreignCopy, foreignFresh,
                    foreignTime, foreignFunction ? "set" : "none");
        std::printf("after: window 1 is %dx%d, clipboard \"%s\"\n", int(width), int(height), clip);
        // Read before the free, so that the printed size does not depend on what zelFreeImage
        // leaves in the struct. The result in freed tells whether the context still owned the
        // block after the second thread tried to free it.
        const int32_t imageWidth = loaded.width, imageHeight = loaded.height;
        const int32_t freed = zelFreeImage(c, &loaded);
        // The second thread tried to save under this name in the working directory. Nothing in the
        // probe removes the file first, so one left there earlier also reads as "written".
        FILE *written = std::fopen("foreign.tga", "rb");
        std::printf("after: image %dx%d freed %d, foreign.tga %s\n", int(imageWidth),
                    int(imageHeight), int(freed), written ? "written" : "absent");
        if (written) std::fclose(written);
        // The numbers handed out now show whether the second thread's create and load calls used
        // any up. With window 1 made by main, this one is expected to be 2, the number destroyed
        // below.
        const int32_t nextWindow = zelCreateWindowEx(c, "Second", 60, 60, 40, 30);
        const int32_t nextMenu = zelCreateMenu(c, onForeignMenu);
        const ZelFont nextFont = zelLoadFont(c, kFont, 1, nullptr, nullptr);
        std::printf("after: next window %d, menu %d, font %u\n", int(nextWindow), int(nextMenu),
                    nextFont);
        zelDestroyWindow(c, 2);
        // Reports the handler count from a later turn of the loop, giving stray handlers more time
        // to run, then destroys window 1. Window 2 is gone by then, so the loop has no window left
        // and returns to main.
        zelTimerCallback(c, 20, 1, 0, [](ZelContext timerContext, int32_t) {
            std::printf("after: foreign handlers called %d\n", foreignHandlerCalls.load());
            zelDestroyWindow(timerContext, 1);
        });
        return;
    }
    // Asking for a new frame on each idle call keeps onDisplay running; without it
    // framesAfterForeign might never reach 3.
    zelPostWindowRedisplay(c, 1);
}

// The library is another thread's once no context lives, and the first
// thread's again after that thread freed its context.
void handOver() {
    // The lock guards stage, which moves from 0 to 1 when the other thread has its context and
    // window, and to 2 when this thread has made its attempt. Both waits test stage itself, so a
    // notification sent before the wait begins is not lost.
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    int32_t made = -1, window = -1, freed = -1;
    std::thread other([&] {
        ZelContext own = 0;
        made = zelInitContext(&own);
        window = zelCreateWindowEx(own, "Other thread", 30, 30, 60, 40);
        {
            std::unique_lock<std::mutex> guard(lock);
            stage = 1;
            changed.notify_all();
            changed.wait(guard, [&] { return stage == 2; });
        }
        freed = zelFreeContext(&own);
    });
    ZelContext mine = 0;
    int32_t whileOtherLives = 0;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stage == 1; });
        // Tried while the lock is held and stage is still 1. The other thread cannot leave its
        // wait to free its context, so that context is sure to be alive during this call.
        whileOtherLives = zelInitContext(&mine);
        stage = 2;
        changed.notify_all();
    }
    // The other thread writes to locals of this function by reference, so it must end before they
    // are read or go out of scope.
    other.join();
    std::printf("after: other thread context %d window %d freed %d\n", int(made), int(window),
                int(freed));
    std::printf("after: this thread while it lived %d (context %u)\n", int(whileOtherLives), mine);
    // Kept in a statement of its own because function arguments have no fixed order of evaluation:
    // the context must be made before the zelFreeContext inside the printf call runs.
    const int32_t again = zelInitContext(&mine);
    std::printf("after: this thread again %d freed %d\n", int(again), int(zelFreeContext(&mine)));
}

}  // namespace

int main() {
    zelInitContext(&context);
    // Has to be the first window made, because the handlers and the second thread's calls refer to
    // it by the number 1.
    zelCreateWindowEx(context, "Threads", 50, 50, 120, 90);
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);
    zelIdleCallback(context, onIdle);
    font = zelLoadFont(context, kFont, 1, nullptr, nullptr);
    menu = zelCreateMenu(context, onForeignMenu);
    // Entries 5 and 6 are the ones the second thread later tries to check and uncheck.
    zelAddMenuEntry(context, menu, "Five", 5, 1);
    zelAddMenuEntry(context, menu, "Six", 6, 0);
    zelSetClipboardText(context, "mine");
    // A 4 by 4 image at 3 bytes a pixel takes 48 bytes; the array has 4 more, 52 in all, every one
    // zero.
    unsigned char pixels[4 * 4 * 3 + 4] = {};
    ZelImage program = {4, 4, 3, pixels};
    // Saved first and then read back, so that loaded holds a block the library made and not this
    // stack array. The second thread's zelLoadImage names the same file.
    zelSaveImage(context, &program, "tiny.tga");
    zelLoadImage(context, &loaded, ZEL_IMAGE_TGA, "tiny.tga", 0);
    zelMainLoop(context);
    // The context is freed while this line's arguments are evaluated. That must happen before
    // handOver, whose other thread can have the library only when no context lives.
    std::printf("after: loop returned, freed %d\n", int(zelFreeContext(&context)));
    handOver();
    return 0;
}
