// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows. The part asks the seat what the
// pointer can do (on SDL's connection, wayland_platform.h).
#include "../system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "../sdl/sdl_platform.h"
#include "wayland_platform.h"

namespace zel::platform::system {

namespace {

// SDL's connection to the compositor, once a window is open on Wayland.
wl_display *display = nullptr;

class WaylandPart final : public SystemPart {
   public:
    void stop() override { display = nullptr; }
    // The same Mesa libraries as on X11, kept loaded as there.
    void pinDriver() override { x11Part().pinDriver(); }
    void windowMade(NativeWindow *native) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!display && SDL_GetWindowWMInfo(native->window, &info) &&
            info.subsystem == SDL_SYSWM_WAYLAND)
            display = info.info.wl.display;
    }
    MouseCaps mouseCapabilities() override { return wayland::seatMouse(display); }
};

}  // namespace

SystemPart &waylandPart() {
    static WaylandPart part;
    return part;
}

}  // namespace zel::platform::system
