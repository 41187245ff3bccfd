// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows.
#include "../system.h"

#include <SDL.h>

#include "../sdl/sdl_platform.h"

namespace zel::platform::system {

namespace {

class WaylandPart final : public SystemPart {
   public:
    // The same Mesa libraries as on X11, kept loaded as there.
    void pinDriver() override { x11Part().pinDriver(); }
};

}  // namespace

SystemPart &waylandPart() {
    static WaylandPart part;
    return part;
}

}  // namespace zel::platform::system
