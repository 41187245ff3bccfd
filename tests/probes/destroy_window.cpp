// Destroys one X window with XDestroyWindow, as any other client of the X
// server may: destroy_window <window id> (decimal or 0x hex). It waits for
// the server's answer and exits 0, or exits 1 with one line on stderr when
// the display cannot be opened or the window does not exist.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

static int failed = 0;

static int onError(Display *, XErrorEvent *error) {
    failed = error->error_code;
    return 0;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: destroy_window <window id>\n");
        return 2;
    }
    char *end = nullptr;
    unsigned long window = std::strtoul(argv[1], &end, 0);
    if (!end || *end || window == 0) {
        std::fprintf(stderr, "destroy_window: %s is not a window id\n", argv[1]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "destroy_window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    if (failed) {
        std::fprintf(stderr, "destroy_window: the server refused (X error %d)\n", failed);
        return 1;
    }
    return 0;
}
