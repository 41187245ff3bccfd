// The library on SDL's Wayland driver, under a private weston nested in an
// Xvfb (weston's X11 backend: a seat with a pointer and a keyboard, and an
// output that is an X window, so that the screen's pixels are the
// compositor's frames).
#include <gtest/gtest.h>

#include <string>

#include "compositor.h"
#include "run.h"
#include "xserver.h"

using namespace zeltest;

namespace {

class OnWayland : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        if (!xserverInstalled() || !compositorInstalled()) return;
        server = new XServer(startXServer(false));
        if (server->display.empty()) return;
        compositor = new Compositor(startNestedCompositor(server->display));
    }
    static void TearDownTestSuite() {
        if (compositor) stopCompositor(*compositor);
        if (server) stopXServer(*server);
        delete compositor;
        delete server;
        compositor = nullptr;
        server = nullptr;
    }
    void SetUp() override {
        if (!xserverInstalled() || !compositorInstalled())
            GTEST_SKIP() << "Xvfb or weston is not installed";
        ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
        ASSERT_FALSE(compositor->display.empty()) << "weston did not start";
    }
    // A run on the compositor alone: no X display is offered.
    static RunOptions options() {
        RunOptions options;
        options.headless = false;
        options.timeoutSeconds = 20;
        options.unset = {"ZEL_HEADLESS", "SDL_VIDEODRIVER", "DISPLAY"};
        options.environment["WAYLAND_DISPLAY"] = compositor->display;
        options.environment["XDG_RUNTIME_DIR"] = compositor->runtimeDir;
        return options;
    }
    static XServer *server;
    static Compositor *compositor;
};

XServer *OnWayland::server = nullptr;
Compositor *OnWayland::compositor = nullptr;

}  // namespace

// The seat's pointer is a mouse; the protocol names neither its buttons nor
// a wheel, so the documented three buttons and a wheel are reported.
TEST_F(OnWayland, TheSeatsPointerIsTheMouse) {
    RunResult run = runProgram(programPath("keymouse"), "frames 2\nclose 1\n", options());
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(traceLines(run, "video started "), std::vector<std::string>{"video started wayland"});
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{"Mouse supports a wheel.", "Mouse supports 3 buttons."}));
}
