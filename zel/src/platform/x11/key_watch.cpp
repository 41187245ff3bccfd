// Which key-downs SDL reports are presses the program saw (x11_platform.h).
#include <X11/Xlib.h>

#include <bitset>

#include "x11_platform.h"

namespace zel::platform::x11 {

namespace {

// Key presses the program saw happen, on X11. Every real press reaches SDL
// as an X KeyPress, which SDL hands on as a system event (enabled when SDL
// starts) just before its key-down. Two kinds of key-down are no press the
// program saw: the ones SDL makes up when a window gains the focus, for the
// modifiers held then (no KeyPress before them), and the X server's
// auto-repeat of a key held since before the focus came, which SDL takes for
// a fresh press. The keys down when the focus comes are in the KeymapNotify
// event that follows every FocusIn. Such a key's release is not reported
// either (the SDL backend reports releases of reported presses only).
struct XKeyWatch {
    bool active = false;          // on X11: system events arrive
    std::bitset<256> seenDown;    // by keycode: pressed while we had the focus
    std::bitset<256> heldUnseen;  // down when the focus came, pressed elsewhere
    bool pressRead = false;       // the event before was an X KeyPress ...
    bool pressUnseen = false;     // ... of a key in heldUnseen
};
XKeyWatch xKeys;

}  // namespace

void startKeyWatch(bool active) {
    xKeys = XKeyWatch();
    xKeys.active = active;
}

void watchKeyEvent(const void *xEvent) {
    const XEvent &event = *static_cast<const XEvent *>(xEvent);
    switch (event.type) {
    case KeyPress: {
        unsigned code = event.xkey.keycode & 0xFF;
        xKeys.pressRead = true;
        xKeys.pressUnseen = xKeys.heldUnseen[code];
        if (!xKeys.pressUnseen) xKeys.seenDown[code] = true;
        break;
    }
    case KeyRelease:
        xKeys.seenDown[event.xkey.keycode & 0xFF] = false;
        xKeys.heldUnseen[event.xkey.keycode & 0xFF] = false;
        break;
    case KeymapNotify: {
        // key_vector holds one bit a keycode, keycode 8 * i + j in bit j of
        // byte i (the first byte, keycodes 0 to 7, unused).
        std::bitset<256> down;
        for (unsigned code = 8; code < 256; ++code)
            down[code] = (event.xkeymap.key_vector[code / 8] >> (code % 8)) & 1;
        xKeys.seenDown &= down;
        xKeys.heldUnseen = down & ~xKeys.seenDown;
        break;
    }
    default: break;
    }
}

bool takeKeyPressSeen(bool keyDown) {
    const bool seen = !xKeys.active || (keyDown && xKeys.pressRead && !xKeys.pressUnseen);
    xKeys.pressRead = false;
    return seen;
}

}  // namespace zel::platform::x11
