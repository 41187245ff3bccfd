// The Wayland part's pieces (wayland/system.cpp fills the seam with them).
#pragma once

#include <vector>

#include "../platform.h"

struct wl_display;
struct wl_surface;

namespace zel::platform::wayland {

// What the seats of the compositor behind `display` (SDL's connection) can
// do, asked on an event queue of the library's own so that SDL's queue is
// left as it is. The protocol names no buttons and no wheel: a pointer is
// taken to have three and a wheel, as most have.
MouseCaps seatMouse(wl_display *display);

// The watch of the compositor on a queue of the library's own (watch.cpp),
// from the first window to stop: the keyboard's focus and the outputs.
void startWatch(wl_display *display);
void stopWatch();

// The surface of the program with the keyboard focus (null when another
// client has it), and the one that had it before, as the compositor last
// said (the events SDL has read so far).
struct KeyboardFocus {
    wl_surface *surface = nullptr;
    wl_surface *before = nullptr;
};
KeyboardFocus keyboardFocus();

// The scale of each output (wl_output.scale, 1 until told), in the order the
// compositor announced them, which is SDL's order of displays.
std::vector<int> outputScales();

}  // namespace zel::platform::wayland
