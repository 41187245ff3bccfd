// Window properties in-process and headless: what each code sets, how the
// settings combine and stay in force, the cascade, and what
// zelCreateWindowEx takes from them. The library traces every window's
// settings; the test reads them back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "run.h"
#include "zel.h"

using namespace zeltest;

namespace {

std::string tracePath() {
    static std::string path = [] {
        char pattern[] = "/tmp/zelprops.XXXXXX";
        const char *dir = mkdtemp(pattern);
        return std::string(dir ? dir : "/tmp") + "/trace.txt";
    }();
    return path;
}

// The trace is read from the environment at the process's first context.
class WindowProperties : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        setenv("ZEL_HEADLESS", "1", 1);
        setenv("ZEL_TRACE", tracePath().c_str(), 1);
        unsetenv("ZEL_SCRIPT");
    }
    // The settings line of every window opened since the last call.
    std::vector<std::string> newWindows() {
        std::vector<std::string> all = lines(readFile(tracePath())), found;
        for (size_t i = seen; i < all.size(); ++i)
            if (all[i].rfind("window ", 0) == 0) found.push_back(all[i]);
        seen = all.size();
        return found;
    }
    size_t seen = 0;
};

}  // namespace

TEST_F(WindowProperties, SettingsStayInForceAndWindowsCascadeFromOnePosition) {
    ZelContext context = 0;
    ASSERT_EQ(zelInitContext(&context), 1);
    newWindows();
    // Nothing set: the defaults.
    ASSERT_EQ(zelCreateWindow(context, "a"), 1);
    // One position, three windows: a cascade. A window made by
    // zelCreateWindowEx in between goes where it is told and leaves the
    // cascade alone.
    EXPECT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_POSITION, 10, 20), 1);
    zelCreateWindow(context, "b");
    zelCreateWindow(context, "c");
    zelCreateWindowEx(context, "ex", 500, 400, 50, 60);
    zelCreateWindow(context, "d");
    // A new position starts a new cascade; a size below 1 becomes 1.
    zelInitWindowProperty(context, ZEL_PROPERTY_POSITION, 300, 5);
    zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 0, -7);
    zelCreateWindow(context, "e");
    EXPECT_EQ(newWindows(),
              (std::vector<std::string>{
                  "window 1 \"a\" position chosen size 640 480 frame resizable layer normal swap 0",
                  "window 2 \"b\" position 10 20 size 640 480 frame resizable layer normal swap 0",
                  "window 3 \"c\" position 50 60 size 640 480 frame resizable layer normal swap 0",
                  "window 4 \"ex\" position 500 400 size 50 60 frame resizable layer normal swap 0",
                  "window 5 \"d\" position 90 100 size 640 480 frame resizable layer normal swap 0",
                  "window 6 \"e\" position 300 5 size 1 1 frame resizable layer normal swap 0",
              }));

    // The codes of a group replace each other; the others stay. Frame,
    // layer and swap wait reach zelCreateWindowEx's windows too.
    struct Step {
        uint32_t code;
        int32_t value1;
        const char *settings;  // of a window made by zelCreateWindowEx after it
    } steps[] = {
        {ZEL_PROPERTY_BORDERLESS, 0, "frame borderless layer normal swap 0"},
        {ZEL_PROPERTY_KEEP_ABOVE, 0, "frame borderless layer above swap 0"},
        {ZEL_PROPERTY_FIXED_SIZE, 0, "frame fixed layer above swap 0"},
        {ZEL_PROPERTY_KEEP_BELOW, 0, "frame fixed layer below swap 0"},
        {ZEL_PROPERTY_VSYNC, 1, "frame fixed layer below swap 1"},
        {ZEL_PROPERTY_RESIZABLE, 0, "frame resizable layer below swap 1"},
        {ZEL_PROPERTY_LAYER_NORMAL, 0, "frame resizable layer normal swap 1"},
        {ZEL_PROPERTY_VSYNC, 0, "frame resizable layer normal swap 0"},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(zelInitWindowProperty(context, step.code, step.value1, 0), 1);
        int32_t id = zelCreateWindowEx(context, "x", 7, 8, 30, 40);
        auto made = newWindows();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0], "window " + std::to_string(id) + " \"x\" position 7 8 size 30 40 " +
                               step.settings);
    }
    zelFreeContext(&context);
}

TEST_F(WindowProperties, UnknownCodesAreIgnoredAndContextsKeepTheirOwn) {
    ZelContext first = 0, second = 0;
    zelInitContext(&first);
    zelInitContext(&second);
    newWindows();
    for (uint32_t code : {0x0u, 0x8u, 0x800u, 0x20000000u, 0xffffffffu})
        EXPECT_EQ(zelInitWindowProperty(first, code, 1, 1), 0) << code;
    EXPECT_EQ(zelInitWindowProperty(first + second + 100, ZEL_PROPERTY_SIZE, 5, 5), 0);
    zelInitWindowProperty(first, ZEL_PROPERTY_SIZE, 33, 44);
    zelInitWindowProperty(first, ZEL_PROPERTY_KEEP_ABOVE, 0, 0);
    zelCreateWindow(first, "first");
    zelCreateWindow(second, "second");
    // A cascade near the end of the coordinate range stops at its edge.
    zelInitWindowProperty(second, ZEL_PROPERTY_POSITION, INT32_MAX - 10, 0);
    zelCreateWindow(second, "edge 1");
    zelCreateWindow(second, "edge 2");
    EXPECT_EQ(
        newWindows(),
        (std::vector<std::string>{
            "window 1 \"first\" position chosen size 33 44 frame resizable layer above swap 0",
            "window 1 \"second\" position chosen size 640 480 frame resizable layer normal swap 0",
            "window 2 \"edge 1\" position 2147483637 0 size 640 480 frame resizable layer normal "
            "swap 0",
            "window 3 \"edge 2\" position 2147483647 40 size 640 480 frame resizable layer normal "
            "swap 0",
        }));
    zelFreeContext(&first);
    zelFreeContext(&second);
}
