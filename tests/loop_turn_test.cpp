// What a turn of the event loop costs when only a timer ticks: no memory
// is allocated, and on X11 the connection is read about once a turn (SDL's
// pump reads it up to three times on its own and is not needed after a
// quiet wait). Counted in process on the loop's thread, between two ticks
// well after the window's first events: malloc, calloc and realloc, and
// recvmsg (how Xlib reads its connection), are wrapped here.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdlib>

#include "xserver.h"
#include "zel.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_TEST_COUNTS_ALLOCATIONS 0  // the sanitizer owns the allocator
#else
#define ZEL_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace {

thread_local bool counting = false;
thread_local long allocations = 0, connectionReads = 0;

}  // namespace

extern "C" {

#if ZEL_TEST_COUNTS_ALLOCATIONS
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t bytes) {
    if (counting) ++allocations;
    return __libc_malloc(bytes);
}
void *calloc(size_t count, size_t bytes) {
    if (counting) ++allocations;
    return __libc_calloc(count, bytes);
}
void *realloc(void *block, size_t bytes) {
    if (counting) ++allocations;
    return __libc_realloc(block, bytes);
}
#endif

ssize_t recvmsg(int fd, struct msghdr *message, int flags) {
    using Real = ssize_t (*)(int, struct msghdr *, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "recvmsg"));
    if (counting) ++connectionReads;
    return real(fd, message, flags);
}

}  // extern "C"

namespace {

constexpr int kFirstCountedTick = 15, kLastCountedTick = 45;
int ticks = 0;

void onTick(ZelContext context, int32_t) {
    ++ticks;
    if (ticks == kFirstCountedTick) {
        allocations = connectionReads = 0;
        counting = true;
    } else if (ticks == kLastCountedTick) {
        counting = false;
        zelBreakMainLoop(context);
    }
}

void onDisplay(ZelContext context, int32_t window) {
    zelSwapWindowBuffers(context, window);
}

// Runs a window with a 16 ms timer until the last counted tick.
void tickThroughTheLoop() {
    ticks = 0;
    ZelContext context = 0;
    ASSERT_TRUE(zelInitContext(&context));
    ASSERT_NE(zelCreateWindowEx(context, "Loop Turns", 10, 10, 120, 90), 0);
    zelDisplayCallback(context, onDisplay);
    zelTimerCallback(context, 16, 1, 1, onTick);
    zelMainLoop(context);
    zelFreeContext(&context);
    ASSERT_EQ(ticks, kLastCountedTick);
}

}  // namespace

TEST(LoopTurns, ATimerTickAllocatesNothingHeadless) {
    if (!ZEL_TEST_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer owns the allocator";
    setenv("ZEL_HEADLESS", "1", 1);
    tickThroughTheLoop();
    EXPECT_EQ(allocations, 0);
}

TEST(LoopTurns, ATimerTickReadsTheXConnectionAboutOnce) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    zeltest::XServer server = zeltest::startXServer(false);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    unsetenv("ZEL_HEADLESS");
    unsetenv("ZEL_GL");
    tickThroughTheLoop();
    zeltest::stopXServer(server);
    const int counted = kLastCountedTick - kFirstCountedTick;
    if (ZEL_TEST_COUNTS_ALLOCATIONS) {
        EXPECT_EQ(allocations, 0);
    }
    // The flush before each wait reads twice (Xlib's flush reads what came)
    // and SDL's pump, run every 100 ms, three times more: under three a
    // tick. A pump every turn made it 16.
    EXPECT_LT(connectionReads, 3 * counted);
}
