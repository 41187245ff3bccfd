// Memory exhausted inside the library: no C++ exception crosses the C
// interface. This program replaces the global operator new (the shared
// library's allocations come here too) with one that throws std::bad_alloc
// on demand. A table calls every public function while allocation fails:
// those that allocate return their failure result with exactly one line on
// standard error and work again once memory is back; those that do not
// allocate keep working. A sweep fails the k-th allocation of a short
// session for every k: each run ends, its context frees, and LeakSanitizer
// (in the sanitizer build) finds nothing left at exit. In a browser the
// same cases run on the library's test page.
#include <GL/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <dlfcn.h>
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "image_files.h"
#include "run.h"
#include "zel.h"

// ---- The allocator: every operator new of the process comes here. ----

namespace {

bool failEvery = false;         // every allocation fails while set
long failCountdown = 0;         // > 0: the allocation that brings it to 0 fails
unsigned long allocations = 0;  // allocations made, counted always

// The tests draw with Mesa's softpipe, C code, whose allocations never
// come here: llvmpipe compiles every new context's shaders with LLVM, tens
// of thousands of allocations a session that the sweep would walk too.
void useCDriver() {
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("ZEL_HEADLESS", "1", 1);
}

// True when the OpenGL driver is on the stack. Mesa's llvmpipe compiles
// with LLVM, C++ built without exceptions: its allocations are left alone
// (the fault in question would be the driver's), and the failure a sweep
// asks for moves on to the next allocation. In a browser the driver is the
// OpenGL 1.1 layer, which reports memory exhausted as OpenGL does
// (GL_OUT_OF_MEMORY, no line): its frames are known by their names, which
// the test page keeps.
bool insideGlDriver() {
#ifdef __EMSCRIPTEN__
    EM_ASM(Error.stackTraceLimit = 100;);  // the browser keeps 10 frames by default
    static char stack[32768];
    emscripten_get_callstack(EM_LOG_JS_STACK | EM_LOG_NO_PATHS, stack, sizeof stack);
    if (std::strstr(stack, "zel::legacy_gl::") || std::strstr(stack, "3zel9legacy_gl")) return true;
    for (const char *at = stack; (at = std::strstr(at, "at gl")); at += 5)
        if (at[5] >= 'A' && at[5] <= 'Z') return true;  // an entry point, glVertex3f
    return false;
#else
    void *frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 2; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const char *name = std::strrchr(info.dli_fname, '/');
        name = name ? name + 1 : info.dli_fname;
        if (std::strstr(name, "_dri") || std::strstr(name, "LLVM") ||
            std::strstr(name, "gallium") || std::strstr(name, "_mesa"))
            return true;
    }
    return false;
#endif
}

bool failsNow() {
    bool fail = failEvery || (failCountdown > 0 && --failCountdown == 0);
    if (fail && insideGlDriver()) {
        if (!failEvery) failCountdown = 1;
        fail = false;
    }
    return fail;
}

void *allocate(std::size_t size, bool nothrow) {
    ++allocations;
    bool fail = failsNow();
    void *block = fail ? nullptr : std::malloc(size ? size : 1);
    if (!block && !nothrow) throw std::bad_alloc();
    return block;
}

void *allocateAligned(std::size_t size, std::align_val_t align, bool nothrow) {
    ++allocations;
    bool fail = failsNow();
    void *block = nullptr;
    if (!fail) {
        const std::size_t alignment = std::max(sizeof(void *), std::size_t(align));
        if (posix_memalign(&block, alignment, size ? size : 1) != 0) block = nullptr;
    }
    if (!block && !nothrow) throw std::bad_alloc();
    return block;
}

}  // namespace

void *operator new(std::size_t size) {
    return allocate(size, false);
}
void *operator new[](std::size_t size) {
    return allocate(size, false);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    return allocate(size, true);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
    return allocate(size, true);
}
void *operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align, false);
}
void *operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align, false);
}
void operator delete(void *block) noexcept {
    std::free(block);
}
void operator delete[](void *block) noexcept {
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void *block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

using namespace zeltest;

namespace {

const char *const kSystemFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// What a call wrote on standard error: fd 2 goes to a file meanwhile. The
// file is removed at the end: the web's dup2 opens the file again by name.
class StderrCapture {
   public:
    StderrCapture() {
        std::fflush(stderr);
        char pattern[] = "/tmp/zelstderr.XXXXXX";
        fd_ = mkstemp(pattern);
        path_ = pattern;
        saved_ = dup(2);
        dup2(fd_, 2);
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        unlink(path_.c_str());
        std::string text;
        char chunk[512];
        lseek(fd_, 0, SEEK_SET);
        for (ssize_t got; (got = read(fd_, chunk, sizeof chunk)) > 0;)
            text.append(chunk, size_t(got));
        close(fd_);
        return text;
    }

   private:
    int fd_ = -1, saved_ = -1;
    std::string path_;
};

// Runs `call` with every allocation failing; what it printed goes to `printed`.
int64_t withoutMemory(const std::function<int64_t()> &call, std::string &printed) {
    StderrCapture capture;
    failEvery = true;
    int64_t result = call();
    failEvery = false;
    printed = capture.finish();
    return result;
}

void onDisplayNothing(ZelContext, int32_t) {}
void onMenu(ZelContext, int32_t, int32_t, int32_t) {}
void onTimerBreak(ZelContext context, int32_t) {
    zelBreakMainLoop(context);
}

// Set by the table before a loop whose timer handler makes the case's call.
std::function<int64_t()> callInHandler;
int64_t handlerResult = -1;
std::string handlerPrinted;
void onTimerCall(ZelContext context, int32_t) {
    handlerResult = withoutMemory(callInHandler, handlerPrinted);
    zelBreakMainLoop(context);
}

// A context with what the calls need: a window (current), a font, an image,
// a menu with an entry, a running frame-rate measurement.
class OutOfMemory : public ::testing::Test {
   public:
    void SetUp() override {
        useCDriver();
        char pattern[] = "/tmp/zeloom.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        bmpPath = dir + "/picture.bmp";
        writeFile(bmpPath, imagefiles::bmp24(imagefiles::solid(6, 4, {10, 20, 30, 255})));
        ASSERT_EQ(zelInitContext(&context), 1);
        window = zelCreateWindow(context, "a window whose title needs memory");
        ASSERT_GT(window, 0);
        font = zelLoadFont(context, kSystemFont, 1, nullptr, nullptr);
        ASSERT_NE(font, 0u);
        ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, bmpPath.c_str(), 0), 1);
        menu = zelCreateMenu(context, onMenu);
        ASSERT_GT(menu, 0);
        ASSERT_EQ(zelAddMenuEntry(context, menu, "Entry", 7, 0), 1);
        ASSERT_EQ(zelFpsInit(context), 1);
        glRasterPos2i(0, 0);  // where zelDrawFont draws
    }
    void TearDown() override {
        if (context) {
            EXPECT_EQ(zelFreeContext(&context), 1);
        }
        std::filesystem::remove_all(dir);
    }
    ZelContext context = 0;
    int32_t window = 0;
    ZelFont font = 0;
    ZelImage image = {};
    int32_t menu = 0;
    std::string dir, bmpPath;
};

// How a call fares without memory.
enum class Without {
    Fails,     // failure result and the one line; works once memory is back
    Unharmed,  // its usual result, nothing printed: it needs no memory
};

struct Case {
    const char *function;
    Without without;
    int64_t usual;  // Unharmed: the result it gives
    std::function<int64_t(OutOfMemory &)> call;
    bool insideLoop = false;  // made from a timer handler inside zelMainLoop
};

TEST_F(OutOfMemory, EveryPublicFunctionFailsCleanlyOrNeedsNoMemory) {
    using T = OutOfMemory;
    // State some cases create and the context releases.
    static ZelContext another = 0;
    static ZelFontBuffer text = {};
    static ZelImage shot = {};
    static int32_t emptyMenu = 0;
    static int32_t secondWindow = 0;
    const std::string savePath = dir + "/saved.tga";
    std::vector<Case> cases = {
        {"zelInitContext", Without::Fails, 0, [](T &) { return zelInitContext(&another); }},
        {"zelCreateWindowEx", Without::Fails, 0,
         [](T &t) { return zelCreateWindowEx(t.context, "second", 10, 10, 32, 24); }},
        {"zelCreateWindow", Without::Fails, 0,
         [](T &t) { return secondWindow = zelCreateWindow(t.context, "third"); }},
        {"zelInitWindowProperty", Without::Unharmed, 1,
         [](T &t) { return zelInitWindowProperty(t.context, ZEL_PROPERTY_SIZE, 64, 48); }},
        {"zelGetProcAddress", Without::Unharmed, 1,
         [](T &t) {
             ZelGLFunction function = nullptr;
             return zelGetProcAddress(t.context, "glCreateShader", &function);
         }},
        {"zelPostWindowRedisplay", Without::Unharmed, 1,
         [](T &t) { return zelPostWindowRedisplay(t.context, t.window); }},
        {"zelSwapWindowBuffers", Without::Unharmed, 1,
         [](T &t) { return zelSwapWindowBuffers(t.context, t.window); }},
        {"zelMaximizeWindow", Without::Unharmed, 1,
         [](T &t) { return zelMaximizeWindow(t.context, t.window); }},
        {"zelRestoreWindow", Without::Unharmed, 1,
         [](T &t) { return zelRestoreWindow(t.context, t.window); }},
        {"zelIconifyWindow", Without::Unharmed, 1,
         [](T &t) { return zelIconifyWindow(t.context, t.window); }},
        {"zelFullscreenWindow", Without::Unharmed, 1,
         [](T &t) { return zelFullscreenWindow(t.context, t.window); }},
        {"zelStandardWindow", Without::Unharmed, 1,
         [](T &t) { return zelStandardWindow(t.context, t.window); }},
        {"zelSetWindowTitle", Without::Unharmed, 1,
         [](T &t) { return zelSetWindowTitle(t.context, t.window, "a new title, long enough"); }},
        {"zelSetWindowSize", Without::Unharmed, 1,
         [](T &t) { return zelSetWindowSize(t.context, t.window, 40, 30); }},
        {"zelSetWindowPosition", Without::Unharmed, 1,
         [](T &t) { return zelSetWindowPosition(t.context, t.window, 5, 6); }},
        {"zelGetWindowPosition", Without::Unharmed, 1,
         [](T &t) {
             int32_t x = 0, y = 0;
             return zelGetWindowPosition(t.context, t.window, &x, &y);
         }},
        {"zelGetWindowSize", Without::Unharmed, 1,
         [](T &t) {
             int32_t width = 0, height = 0;
             return zelGetWindowSize(t.context, t.window, &width, &height);
         }},
        {"zelGetFramebufferSize", Without::Unharmed, 1,
         [](T &t) {
             int32_t width = 0, height = 0;
             return zelGetFramebufferSize(t.context, t.window, &width, &height);
         }},
        {"zelHideWindow", Without::Unharmed, 1,
         [](T &t) { return zelHideWindow(t.context, t.window); }},
        {"zelShowWindow", Without::Unharmed, 1,
         [](T &t) { return zelShowWindow(t.context, t.window); }},
        {"zelGetMonitorCount", Without::Fails, 0,
         [](T &t) { return zelGetMonitorCount(t.context); }},
        {"zelGetMonitor", Without::Fails, 0,
         [](T &t) {
             ZelMonitor monitor = {};
             return zelGetMonitor(t.context, 0, &monitor);
         }},
        {"zelFullscreenWindowOnMonitor", Without::Unharmed, 1,
         [](T &t) {
             int32_t done = zelFullscreenWindowOnMonitor(t.context, t.window, 0);
             zelStandardWindow(t.context, t.window);
             return done;
         }},
        {"zelSetCursor", Without::Unharmed, 1,
         [](T &t) { return zelSetCursor(t.context, t.window, ZEL_CURSOR_TEXT); }},
        {"zelWarpPointer", Without::Unharmed, 1,
         [](T &t) { return zelWarpPointer(t.context, t.window, 3, 4); }},
        {"zelCapturePointer", Without::Unharmed, 1,
         [](T &t) { return zelCapturePointer(t.context, t.window, 0); }},
        {"zelPointerDeltaCallback", Without::Unharmed, 1,
         [](T &t) { return zelPointerDeltaCallback(t.context, nullptr); }},
        {"zelGamepadCallback", Without::Unharmed, 1,
         [](T &t) { return zelGamepadCallback(t.context, nullptr); }},
        {"zelGetGamepadState", Without::Unharmed, 0,
         [](T &t) {
             ZelGamepadState state = {};
             return zelGetGamepadState(t.context, 1, &state);
         }},
        {"zelSetClipboardText", Without::Fails, 0,
         [](T &t) { return zelSetClipboardText(t.context, "clipboard text, long enough"); }},
        {"zelGetClipboardText", Without::Fails, 0,
         [](T &t) {
             char buffer[64];
             return zelGetClipboardText(t.context, buffer, sizeof buffer);
         }},
        {"zelDropCallback", Without::Unharmed, 1,
         [](T &t) { return zelDropCallback(t.context, nullptr); }},
        {"zelIdleCallback", Without::Unharmed, 1,
         [](T &t) { return zelIdleCallback(t.context, nullptr); }},
        {"zelGetTime", Without::Unharmed, 1,
         [](T &t) {
             double now = 0;
             return zelGetTime(t.context, &now);
         }},
        {"zelCreateCallback", Without::Unharmed, 1,
         [](T &t) { return zelCreateCallback(t.context, nullptr); }},
        {"zelDisplayCallback", Without::Unharmed, 1,
         [](T &t) { return zelDisplayCallback(t.context, onDisplayNothing); }},
        {"zelReshapeCallback", Without::Unharmed, 1,
         [](T &t) { return zelReshapeCallback(t.context, nullptr); }},
        {"zelMouseClickCallback", Without::Unharmed, 1,
         [](T &t) { return zelMouseClickCallback(t.context, nullptr); }},
        {"zelMouseDragCallback", Without::Unharmed, 1,
         [](T &t) { return zelMouseDragCallback(t.context, nullptr); }},
        {"zelMouseMoveCallback", Without::Unharmed, 1,
         [](T &t) { return zelMouseMoveCallback(t.context, nullptr); }},
        {"zelKeyboardCallback", Without::Unharmed, 1,
         [](T &t) { return zelKeyboardCallback(t.context, nullptr); }},
        {"zelSystemKeyboardCallback", Without::Unharmed, 1,
         [](T &t) { return zelSystemKeyboardCallback(t.context, nullptr); }},
        // The context has no timer yet: the first one needs memory.
        {"zelTimerCallback", Without::Fails, 0,
         [](T &t) { return zelTimerCallback(t.context, 1, 5, 0, onTimerBreak); }},
        // The loop ends with 0 at once; with memory back, the timer above ends it.
        {"zelMainLoop", Without::Fails, 0, [](T &t) { return zelMainLoop(t.context); }},
        {"zelBreakMainLoop", Without::Unharmed, 1, [](T &t) { return zelBreakMainLoop(t.context); },
         true},
        {"zelKeyState", Without::Unharmed, 0,
         [](T &t) { return zelKeyState(t.context, ZEL_KEYSTATE_LSHIFT); }},
        {"zelMouseCapabilities", Without::Unharmed, 1,
         [](T &t) {
             ZelMouseInfo info = {};
             return zelMouseCapabilities(t.context, &info);
         }},
        {"zelFpsInit", Without::Unharmed, 1, [](T &t) { return zelFpsInit(t.context); }},
        {"zelFpsDraw", Without::Unharmed, 1, [](T &t) { return zelFpsDraw(t.context, 0); }},
        {"zelFpsGet", Without::Unharmed, 0, [](T &t) { return zelFpsGet(t.context); }},
        {"zelFontMode", Without::Unharmed, 1,
         [](T &t) { return zelFontMode(t.context, ZEL_FONT_PIXEL_SIZE, 18); }},
        {"zelLoadFont", Without::Fails, 0,
         [](T &t) { return zelLoadFont(t.context, kSystemFont, 1, nullptr, nullptr); }},
        // Glyphs not drawn before: the cache grows.
        {"zelDrawFont", Without::Fails, 0,
         [](T &t) { return zelDrawFont(t.context, t.font, "Glyphs", 1); }},
        {"zelDrawBufferedFont", Without::Fails, 0,
         [](T &t) { return zelDrawBufferedFont(t.context, t.font, "Buffered", &text); }},
        {"zelFreeBufferedFont", Without::Unharmed, 1,
         [](T &t) { return zelFreeBufferedFont(t.context, &text); }},
        {"zelLoadImage", Without::Fails, 0,
         [](T &t) {
             ZelImage loaded = {};
             int32_t done = zelLoadImage(t.context, &loaded, ZEL_IMAGE_BMP, t.bmpPath.c_str(), 0);
             zelFreeImage(t.context, &loaded);
             return done;
         }},
        {"zelResizeImage", Without::Fails, 0,
         [](T &t) { return zelResizeImage(t.context, &t.image, 12, 8); }},
        {"zelSaveImage", Without::Fails, 0,
         [savePath](T &t) { return zelSaveImage(t.context, &t.image, savePath.c_str()); }},
        {"zelScreenShot", Without::Fails, 0,
         [](T &t) {
             zelFreeImage(t.context, &shot);
             return zelScreenShot(t.context, &shot);
         }},
        {"zelFreeImage", Without::Unharmed, 1, [](T &t) { return zelFreeImage(t.context, &shot); }},
        {"zelCreateMenu", Without::Fails, 0,
         [](T &t) { return emptyMenu = zelCreateMenu(t.context, onMenu); }},
        {"zelCreateSubMenu", Without::Fails, 0, [](T &t) { return zelCreateSubMenu(t.context); }},
        // The menu made above holds nothing: its first item needs memory.
        {"zelAddMenuSeperator", Without::Fails, 0,
         [](T &t) { return zelAddMenuSeperator(t.context, emptyMenu, 0); }},
        {"zelAddMenuEntry", Without::Fails, 0,
         [](T &t) {
             return zelAddMenuEntry(t.context, t.menu, "A label that needs memory", 8, 1);
         }},
        {"zelAddSubMenu", Without::Fails, 0,
         [](T &t) { return zelAddSubMenu(t.context, t.menu, "Sub", emptyMenu, 0); }},
        {"zelAssignMenuToWindow", Without::Unharmed, 1,
         [](T &t) { return zelAssignMenuToWindow(t.context, t.menu, t.window); }},
        {"zelCheckMenuEntry", Without::Unharmed, 1,
         [](T &t) { return zelCheckMenuEntry(t.context, t.menu, 7); }},
        {"zelUncheckMenuEntry", Without::Unharmed, 1,
         [](T &t) { return zelUncheckMenuEntry(t.context, t.menu, 7); }},
        {"zelDestroyWindow", Without::Unharmed, 1,
         [](T &t) { return zelDestroyWindow(t.context, secondWindow); }},
        // Last: with memory exhausted the context still frees.
        {"zelFreeContext", Without::Unharmed, 1, [](T &t) { return zelFreeContext(&t.context); }},
    };
    // What a browser answers otherwise, memory or not: a page places its
    // windows and cannot move the pointer (0), and the headless page has no
    // permission for the clipboard, so those calls fail with memory too.
    std::vector<std::string> refusedByBrowser;
#ifdef __EMSCRIPTEN__
    for (Case &c : cases) {
        const std::string name = c.function;
        if (name == "zelSetWindowPosition" || name == "zelGetWindowPosition" ||
            name == "zelWarpPointer")
            c.usual = 0;
    }
    refusedByBrowser = {"zelSetClipboardText", "zelGetClipboardText"};
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        std::function<int64_t()> call = [&] { return c.call(*this); };
        std::string printed;
        int64_t result;
        if (c.insideLoop) {
            callInHandler = call;
            handlerResult = -1;
            ASSERT_EQ(zelTimerCallback(context, 1, 99, 0, onTimerCall), 1);
            ASSERT_EQ(zelMainLoop(context), 1);
            result = handlerResult;
            printed = handlerPrinted;
        } else {
            result = withoutMemory(call, printed);
        }
        if (c.without == Without::Unharmed) {
            EXPECT_EQ(result, c.usual);
            EXPECT_EQ(printed, "");
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(printed, std::string("zel: ") + c.function + " failed: not enough memory\n");
        // Nothing was left half done: with memory back the same call works.
        if (std::find(refusedByBrowser.begin(), refusedByBrowser.end(), c.function) ==
            refusedByBrowser.end()) {
            EXPECT_NE(call(), 0) << "with memory";
        }
    }
    EXPECT_EQ(context, 0u);
    EXPECT_EQ(zelFreeContext(&another), 1);
}

// ---- The sweep ----

int sweepFrames = 0;
ZelFont sweepFont = 0;
std::string sweepSavePath;

void onSweepDisplay(ZelContext context, int32_t window) {
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2f(-0.9f, 0.0f);
    zelDrawFont(context, sweepFont, "Sweep", 1);
    ZelFontBuffer text = {};
    zelDrawBufferedFont(context, sweepFont, "Buffer", &text);
    zelFreeBufferedFont(context, &text);
    ZelImage shot = {};
    if (zelScreenShot(context, &shot)) zelSaveImage(context, &shot, sweepSavePath.c_str());
    zelFreeImage(context, &shot);
    zelFpsDraw(context, 0);
    zelSwapWindowBuffers(context, window);
    if (++sweepFrames == 2)
        zelBreakMainLoop(context);
    else
        zelPostWindowRedisplay(context, window);
}

void onSweepReshape(ZelContext, int32_t, int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
}

// A short session through most of the interface. Whatever fails, the
// session goes on to the end, as a program that ignores results would.
void session(const std::string &bmpPath) {
    ZelContext context = 0;
    if (!zelInitContext(&context)) return;
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 48, 32);
    int32_t window = zelCreateWindow(context, "a window whose title needs memory");
    zelDisplayCallback(context, onSweepDisplay);
    zelReshapeCallback(context, onSweepReshape);
    zelTimerCallback(context, 1000, 1, 1, onTimerBreak);
    ZelImage image = {};
    zelLoadImage(context, &image, ZEL_IMAGE_BMP, bmpPath.c_str(), 0);
    zelResizeImage(context, &image, 9, 7);
    sweepFont = zelLoadFont(context, kSystemFont, 1, nullptr, nullptr);
    int32_t menu = zelCreateMenu(context, onMenu);
    int32_t sub = zelCreateSubMenu(context);
    zelAddMenuEntry(context, sub, "Inner entry", 2, 0);
    zelAddMenuEntry(context, menu, "Outer entry", 1, 1);
    zelAddMenuSeperator(context, menu, 0);
    zelAddSubMenu(context, menu, "Submenu", sub, 0);
    zelAssignMenuToWindow(context, menu, window);
    zelFpsInit(context);
    sweepFrames = 0;
    zelMainLoop(context);
    zelFreeImage(context, &image);
    EXPECT_EQ(zelFreeContext(&context), 1);
}

// The lines of a session's standard error, less those of a debug build
// saying why later calls that depended on the failed one did nothing.
std::vector<std::string> failureLines(const std::string &printed) {
    std::vector<std::string> kept;
    for (const std::string &line : lines(printed))
        if (line.find(" ignored: ") == std::string::npos) kept.push_back(line);
    return kept;
}

bool onlyMemoryLines(const std::vector<std::string> &printed) {
    for (const std::string &line : printed)
        if (line.rfind("zel: ", 0) != 0 || line.find("not enough memory") == std::string::npos)
            return false;
    return true;
}

TEST(OutOfMemorySweep, EverySessionEndsWhicheverAllocationFails) {
    useCDriver();
    char pattern[] = "/tmp/zelsweep.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string bmpPath = dir + "/picture.bmp";
    sweepSavePath = dir + "/shot.tga";
    writeFile(bmpPath, imagefiles::bmp24(imagefiles::solid(6, 4, {200, 100, 50, 255})));
    // A window of another context keeps the window system started between
    // sessions, so that each session costs little.
    ZelContext keeper = 0;
    ASSERT_EQ(zelInitContext(&keeper), 1);
    ASSERT_GT(zelCreateWindow(keeper, "keeper"), 0);

    // The first session also grows the library's process-wide tables; the
    // second counts what every later one allocates.
    session(bmpPath);
    const unsigned long before = allocations;
    session(bmpPath);
    const unsigned long total = allocations - before;
    ASSERT_GT(total, 50u);
    unsigned long failed = 0;
    for (unsigned long k = 1; k <= total; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        StderrCapture capture;
        failCountdown = long(k);
        session(bmpPath);
        const bool hit = failCountdown == 0;
        failCountdown = 0;
        const std::string printed = capture.finish();
        if (!hit) continue;
        failed++;
        // The call that met the failure says so in one line, for want of memory.
        const std::vector<std::string> failures = failureLines(printed);
        EXPECT_EQ(failures.size(), 1u) << printed;
        EXPECT_TRUE(onlyMemoryLines(failures)) << printed;
    }
    // Every session after the first allocates alike: each k met its allocation.
    EXPECT_EQ(failed, total);
    EXPECT_EQ(zelFreeContext(&keeper), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
