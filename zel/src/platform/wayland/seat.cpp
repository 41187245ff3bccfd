// The mouse of the seat the watch follows (wayland_platform.h).
#include <wayland-client.h>

#include "wayland_platform.h"

namespace zel::platform::wayland {

MouseCaps seatMouse() {
    MouseCaps caps;
    // The watch's first round trips brought the seat's capabilities.
    if (!(seatCapabilities() & WL_SEAT_CAPABILITY_POINTER)) return caps;
    caps.present = true;
    caps.wheel = true;
    caps.buttons = 3;
    return caps;
}

}  // namespace zel::platform::wayland
