// The Wayland part's pieces (wayland/system.cpp fills the seam with them).
#pragma once

#include "../platform.h"

struct wl_display;

namespace zel::platform::wayland {

// What the seats of the compositor behind `display` (SDL's connection) can
// do, asked on an event queue of the library's own so that SDL's queue is
// left as it is. The protocol names no buttons and no wheel: a pointer is
// taken to have three and a wheel, as most have.
MouseCaps seatMouse(wl_display *display);

}  // namespace zel::platform::wayland
