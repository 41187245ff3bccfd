// The library's calls in process, headless: one event loop at a time across
// contexts, the blocks a context hands out released with it, and the calls
// whose result says they did nothing (break outside the loop, unknown
// frame-rate and font modes, font names with a directory).
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image_files.h"
#include "run.h"
#include "zel.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace zeltest;

namespace {

const char *const kSystemFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// A fresh context and a scratch directory per test; headless windows need
// ZEL_HEADLESS before the library's first context.
class Calls : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("ZEL_HEADLESS", "1", 1);
        char pattern[] = "/tmp/zelcalls.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(zelInitContext(&context), 1);
    }
    void TearDown() override {
        zelFreeContext(&context);
        std::filesystem::remove_all(dir);
    }
    std::string write(const std::string &name, const std::string &bytes) const {
        writeFile(dir + "/" + name, bytes);
        return dir + "/" + name;
    }
    ZelContext context = 0;
    std::string dir;
};

// Bytes the allocator has handed out and not had back.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // The web's C library has the older record alone.
    struct mallinfo info = mallinfo();
    return size_t(info.uordblks) + size_t(info.hblkhd);
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// What the handlers of the two contexts of the nested-loop test saw.
struct TwoLoops {
    ZelContext first = 0, second = 0;
    std::vector<std::string> events;
    int depth = 0;              // handlers running
    int overlapped = 0;         // handler calls made while another ran
    int nestedLoopResult = -1;  // zelMainLoop(second) from a handler of first
} twoLoops;

struct Enter {
    explicit Enter(const std::string &event) {
        if (twoLoops.depth > 0) twoLoops.overlapped++;
        twoLoops.depth++;
        twoLoops.events.push_back(event);
    }
    ~Enter() { twoLoops.depth--; }
};

void onFirstCreate(ZelContext context, int32_t window, int32_t flag) {
    Enter enter("first create " + std::to_string(flag));
    if (flag == 0) zelDestroyWindow(context, window);
}

void onFirstDisplay(ZelContext context, int32_t window) {
    Enter enter("first display");
    twoLoops.nestedLoopResult = zelMainLoop(twoLoops.second);
    zelDestroyWindow(context, window);
}

void onSecondCreate(ZelContext, int32_t, int32_t flag) {
    Enter enter("second create " + std::to_string(flag));
}

void onSecondDisplay(ZelContext context, int32_t window) {
    Enter enter("second display");
    zelDestroyWindow(context, window);
}

void onTimerStop(ZelContext, int32_t) {}
void onMenu(ZelContext, int32_t, int32_t, int32_t) {}

}  // namespace

TEST_F(Calls, ALoopOfAnotherContextStartedFromAHandlerIsRefused) {
    ZelContext second = 0;
    ASSERT_EQ(zelInitContext(&second), 1);
    twoLoops = TwoLoops();
    twoLoops.first = context;
    twoLoops.second = second;
    ASSERT_NE(zelCreateWindowEx(context, "first", 0, 0, 40, 30), 0);
    ASSERT_NE(zelCreateWindowEx(second, "second", 0, 0, 40, 30), 0);
    zelCreateCallback(context, onFirstCreate);
    zelDisplayCallback(context, onFirstDisplay);
    zelCreateCallback(second, onSecondCreate);
    zelDisplayCallback(second, onSecondDisplay);

    EXPECT_EQ(zelMainLoop(context), 1);
    EXPECT_EQ(twoLoops.nestedLoopResult, 0);
    EXPECT_EQ(twoLoops.overlapped, 0);
    EXPECT_EQ(twoLoops.events, (std::vector<std::string>{"first create 1", "first display"}));
    // Outside every handler the second context's loop runs as usual.
    twoLoops.events.clear();
    EXPECT_EQ(zelMainLoop(second), 1);
    EXPECT_EQ(twoLoops.events, (std::vector<std::string>{"second create 1", "second display"}));
    zelFreeContext(&second);
}

TEST_F(Calls, TheLoopOfAContextWithoutAWindowReturnsZeroAtOnce) {
    EXPECT_EQ(zelMainLoop(context), 0);
    // A window destroyed before the loop leaves none either.
    int32_t window = zelCreateWindowEx(context, "gone", 0, 0, 40, 30);
    ASSERT_NE(window, 0);
    zelDestroyWindow(context, window);
    EXPECT_EQ(zelMainLoop(context), 0);
}

TEST_F(Calls, BreakOutsideTheLoopIsRefusedAndDoesNotCarryIntoIt) {
    EXPECT_EQ(zelBreakMainLoop(context), 0);
    twoLoops = TwoLoops();
    ASSERT_NE(zelCreateWindowEx(context, "break", 0, 0, 40, 30), 0);
    zelDisplayCallback(context, onSecondDisplay);
    // The loop runs up to the display that destroys the window, as if no
    // break had been asked for.
    EXPECT_EQ(zelMainLoop(context), 1);
    EXPECT_EQ(twoLoops.events, std::vector<std::string>{"second display"});
}

TEST_F(Calls, NullHandlersRemoveWhatWasRegistered) {
    // Registering a null handler is how a program stops hearing an event:
    // it succeeds. Only a menu cannot be made without one.
    EXPECT_EQ(zelDisplayCallback(context, nullptr), 1);
    EXPECT_EQ(zelKeyboardCallback(context, nullptr), 1);
    EXPECT_EQ(zelTimerCallback(context, 10, 1, 1, onTimerStop), 1);
    EXPECT_EQ(zelTimerCallback(context, 10, 1, 1, nullptr), 1);
    EXPECT_EQ(zelCreateMenu(context, nullptr), 0);
    EXPECT_GT(zelCreateMenu(context, onMenu), 0);
}

TEST_F(Calls, TheFrameRateCountsOnlyMode0) {
    EXPECT_EQ(zelFpsDraw(context, 0), 0);  // not started
    ASSERT_EQ(zelFpsInit(context), 1);
    EXPECT_EQ(zelFpsDraw(context, 0), 1);
    for (int32_t mode : {1, -1, 2}) EXPECT_EQ(zelFpsDraw(context, mode), 0) << "mode " << mode;
}

TEST_F(Calls, FontModesOtherThan1FailWithTheLineThatSaysWhy) {
    struct Case {
        int32_t mode;
        const char *message;
    } cases[] = {
        {0, "zel: font \"arial.ttf\" could not be loaded: mode 0 is not supported (pass 1)\n"},
        {2, "zel: font \"arial.ttf\" could not be loaded: mode 2 is not supported (pass 1)\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(zelLoadFont(context, "arial.ttf", c.mode, nullptr, nullptr), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

TEST_F(Calls, AFontNameWithADirectoryIsThatFileAlone) {
    // Relative to the working directory, and absolute.
    std::string relative =
        std::filesystem::relative(write("mine.ttf", readFile(kSystemFont))).generic_string();
    ASSERT_NE(relative.find('/'), std::string::npos);
    EXPECT_NE(zelLoadFont(context, relative.c_str(), 1, nullptr, nullptr), 0u);
    EXPECT_NE(zelLoadFont(context, kSystemFont, 1, nullptr, nullptr), 0u);
    // A directory in the name turns the system's fonts off: a name they
    // would map is not found there.
    std::string missing = dir + "/arial.ttf";
    testing::internal::CaptureStderr();
    EXPECT_EQ(zelLoadFont(context, missing.c_str(), 1, nullptr, nullptr), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zel: font \"" + missing + "\" could not be loaded: no such file\n");
}

// Every kind of block a context hands out, left unreleased: zelFreeContext
// releases it, and the record's stale pointer is never freed again.
TEST_F(Calls, FreeingTheContextReleasesEveryBlockItHandedOut) {
    const std::string bmp =
        write("small.bmp", imagefiles::bmp24(imagefiles::solid(4, 3, {200, 10, 10, 255})));
    ASSERT_NE(zelCreateWindowEx(context, "blocks", 0, 0, 64, 48), 0);
    ZelImage loaded = {}, resized = {}, shot = {};
    ASSERT_EQ(zelLoadImage(context, &loaded, ZEL_IMAGE_BMP, bmp.c_str(), 0), 1);
    ASSERT_EQ(zelLoadImage(context, &resized, ZEL_IMAGE_BMP, bmp.c_str(), 0), 1);
    // Big enough to stand out from everything else the process allocates.
    const int side = 4096;
    ASSERT_EQ(zelResizeImage(context, &resized, side, side), 1);
    ASSERT_EQ(zelScreenShot(context, &shot), 1);
    ZelFont font = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
    ASSERT_NE(font, 0u);
    ZelFontBuffer text = {};
    ASSERT_EQ(zelDrawBufferedFont(context, font, "Hello", &text), 1);

    const ZelContext freed = context;
    const size_t before = heapInUse();
    ASSERT_EQ(zelFreeContext(&context), 1);
    const size_t after = heapInUse();
    const size_t resizedBytes = size_t(side) * side * 3;
    EXPECT_GE(before, after + resizedBytes) << "the resized block was not released";

    // The records still point at the released blocks: every later release
    // through the freed context or another one leaves them alone.
    ZelContext other = 0;
    ASSERT_EQ(zelInitContext(&other), 1);
    for (ZelContext through : {freed, other}) {
        for (ZelImage *image : {&loaded, &resized, &shot}) {
            unsigned char *stale = image->data;
            EXPECT_EQ(zelFreeImage(through, image), 0);
            EXPECT_EQ(zelResizeImage(through, image, 2, 2), 0);
            EXPECT_EQ(image->data, stale) << "the record was changed";
        }
        EXPECT_EQ(zelFreeBufferedFont(through, &text), 0);
        EXPECT_NE(text.pixels, nullptr);
    }
    zelFreeContext(&other);
}

// A block belongs to the context that made it: another context can neither
// release nor resample it, and the owner still can.
TEST_F(Calls, ABlockIsReleasedOnlyThroughItsOwnContext) {
    const std::string bmp =
        write("small.bmp", imagefiles::bmp24(imagefiles::solid(4, 3, {10, 200, 10, 255})));
    ZelImage image = {};
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, bmp.c_str(), 0), 1);
    ZelContext other = 0;
    ASSERT_EQ(zelInitContext(&other), 1);
    EXPECT_EQ(zelFreeImage(other, &image), 0);
    EXPECT_EQ(zelResizeImage(other, &image, 8, 8), 0);
    zelFreeContext(&other);
    EXPECT_EQ(zelResizeImage(context, &image, 8, 8), 1);
    EXPECT_EQ(zelFreeImage(context, &image), 1);
    EXPECT_EQ(image.data, nullptr);
}
