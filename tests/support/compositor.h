// Test support: a private Wayland compositor (weston, headless or nested in
// an X server, or sway nested), for the tests that look at what a program
// does where Wayland is offered.
#pragma once

#include <string>

namespace zeltest {

struct Compositor {
    std::string runtimeDir;  // XDG_RUNTIME_DIR of its clients, made here
    std::string display;     // WAYLAND_DISPLAY, empty when it did not start
    std::string log;         // its standard error, in runtimeDir
    int pid = -1;
};

// Whether weston is on the PATH: a test that skips without one asks this.
bool compositorInstalled();
// Starts weston headless in a runtime directory of its own and waits until
// its socket takes connections.
Compositor startCompositor();
// Starts weston with its X11 backend on the X server `xDisplay` (an Xvfb of
// the test's): its output is an X window, and it has a seat with a pointer
// and a keyboard, which the headless backend lacks (SDL's Wayland driver
// then ends the process when it starts). Its output fills 1024 by 768 pixels
// of the X screen; at a `scale` above 1 it is that many times smaller in
// logical pixels (weston --scale). A `layout` (and `variant`) of XKB is set
// on the X server first: weston's X11 backend takes the X server's keymap
// when it starts (the [keyboard] section of weston.ini is not read then),
// and keeps it, so keysyms bound on the X server later type nothing.
Compositor startNestedCompositor(const std::string &xDisplay, int scale = 1,
                                 const std::string &layout = "", const std::string &variant = "");
// Whether sway is on the PATH.
bool swayInstalled();
// Starts sway with wlroots' X11 backend on the X server `xDisplay`, drawing
// with pixman, its output 1024 by 768 pixels at the screen's top-left
// corner, with a configuration of the tests' own (every window floating,
// centred, without borders; focus by clicks only). Its log has the
// protocol's server side, so that the errors it sends show there.
Compositor startNestedSway(const std::string &xDisplay);
void stopCompositor(Compositor &compositor);

}  // namespace zeltest
