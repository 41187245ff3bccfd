// Puts another client's X window in a frame of its own and takes it out
// again, as a window manager does when it manages a window and lets it go
// (hidden, or the manager ends): reframe_window <window id> <cycles>. Each
// cycle makes a frame, reparents the window into it, moves the window inside
// it a few times (each move tells the window's client where it now is, and
// that client then asks about the frame), puts the window back on the root
// and destroys the frame at once. It exits 0 after the last cycle, or 1 with
// one line on stderr when the display cannot be opened or the window goes.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static int failed = 0;

static int onError(Display *, XErrorEvent *error) {
    failed = error->error_code;
    return 0;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reframe_window <window id> <cycles>\n");
        return 2;
    }
    char *end = nullptr;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    const int cycles = std::atoi(argv[2]);
    if (!end || *end || window == 0 || cycles < 1) {
        std::fprintf(stderr, "reframe_window: %s %s are not a window id and a count\n", argv[1],
                     argv[2]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "reframe_window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    const ::Window root = DefaultRootWindow(display);
    for (int cycle = 0; cycle < cycles && !failed; ++cycle) {
        ::Window frame = XCreateSimpleWindow(display, root, 50, 50, 400, 400, 0, 0, 0);
        // In the save set, the window outlives this client should it end
        // with the window inside the frame.
        XAddToSaveSet(display, window);
        XReparentWindow(display, window, frame, 4, 20);
        XMapWindow(display, frame);
        XSync(display, False);
        for (int move = 0; move < 4 && !failed; ++move) {
            XMoveWindow(display, window, 4 + move, 20);
            XSync(display, False);
            usleep(50 * (cycle % 5));  // the frame lives a little longer each time
        }
        XReparentWindow(display, window, root, 100, 100);
        XDestroyWindow(display, frame);
        XSync(display, False);
    }
    XCloseDisplay(display);
    if (failed) {
        std::fprintf(stderr, "reframe_window: the server refused (X error %d)\n", failed);
        return 1;
    }
    return 0;
}
