// Binds a keysym to a spare keycode of the X server for good:
// bind_keysym <keysym name> (such as Cyrillic_zhe). A keysym the keyboard map
// has already is left where it is. Exits 0 once the server has the map, or 1
// with one line on stderr when the display cannot be opened, the name is no
// keysym or no keycode is free.
//
// xdotool types a character that no key carries by binding a spare keycode
// to it for the moment of the keystroke and unbinding it after. Xlib reads a
// changed map from the server when the next key is looked up, so a program
// that reads the keystroke after the unbinding (a loaded machine can delay
// it that long) finds nothing on the key. Bound before the program starts,
// the character is on a key of its own and xdotool changes no map.
#include <X11/Xlib.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bind_keysym <keysym name>\n");
        return 2;
    }
    const KeySym keysym = XStringToKeysym(argv[1]);
    if (keysym == NoSymbol) {
        std::fprintf(stderr, "bind_keysym: %s is no keysym\n", argv[1]);
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bind_keysym: cannot open the display\n");
        return 1;
    }
    int low = 0, high = 0, perKeycode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym *map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perKeycode);
    if (!map) {
        std::fprintf(stderr, "bind_keysym: the server gave no keyboard map\n");
        XCloseDisplay(display);
        return 1;
    }
    int spare = 0;
    bool present = false;
    for (int code = low; code <= high; ++code) {
        bool empty = true;
        for (int level = 0; level < perKeycode; ++level) {
            const KeySym bound = map[(code - low) * perKeycode + level];
            if (bound == keysym) present = true;
            if (bound != NoSymbol) empty = false;
        }
        if (empty) spare = code;  // the highest free one, as xdotool takes
    }
    XFree(map);
    if (!present && spare == 0) {
        std::fprintf(stderr, "bind_keysym: no keycode is free for %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    if (!present) {
        KeySym both[2] = {keysym, keysym};  // with and without Shift
        XChangeKeyboardMapping(display, spare, 2, both, 1);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return 0;
}
