// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows. The part asks the seat what the
// pointer can do (on SDL's connection, wayland_platform.h), and makes the
// pop-up menus itself (popup.h).
#include "../system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "../sdl/sdl_platform.h"
#include "popup.h"
#include "wayland_platform.h"

namespace zel::platform::system {

namespace {

// SDL's connection to the compositor, once a window is open on Wayland.
wl_display *display = nullptr;

class WaylandPart final : public SystemPart {
   public:
    void stop() override {
        wayland::stopPopups();
        display = nullptr;
    }
    // The same Mesa libraries as on X11, kept loaded as there.
    void pinDriver() override { x11Part().pinDriver(); }
    void windowMade(NativeWindow *native) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!display && SDL_GetWindowWMInfo(native->window, &info) &&
            info.subsystem == SDL_SYSWM_WAYLAND)
            display = info.info.wl.display;
        wayland::startPopups(native->window);
        wayland::noteWindow(native->window);
    }
    void windowUnmade(NativeWindow *native) override { wayland::forgetWindow(native->window); }
    void beforeDestroy(NativeWindow *native) override { wayland::forgetWindow(native->window); }
    bool takeLostButton(int button, LostButton &lost) override {
        return wayland::takeLostButton(button, lost);
    }
    // SDL's driver reports each configure of a window as a move to 0,0, and
    // one that changes its activation as a focus change: the frame the
    // program drew before (its only one, for a program that draws once) was
    // committed before the configure, and the compositor shows the window,
    // and the decoration drawn for the configure, only with the next frame.
    bool configuredBy(const SDL_WindowEvent &event) override {
        switch (event.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST: return true;
            default: return false;
        }
    }
    // The compositor places windows and tells no client where.
    bool placesWindows() override { return false; }
    MouseCaps mouseCapabilities() override { return wayland::seatMouse(display); }
    // SDL's pop-up windows are refused where libdecor decorates the parent.
    bool makesPopups() override { return true; }
    Popup *createPopup(SDL_Window *parent, Popup *parentPopup, int x, int y, int width, int height,
                       void *owner) override {
        return wayland::createPopup(parent, parentPopup, x, y, width, height, owner);
    }
    void showPopup(Popup *popup, const unsigned char *rgba, int width, int height) override {
        wayland::showPopup(popup, rgba, width, height);
    }
    void destroyPopup(Popup *popup) override { wayland::destroyPopup(popup); }
    bool takePopupEvent(PopupEvent &event) override { return wayland::takePopupEvent(event); }
};

}  // namespace

SystemPart &waylandPart() {
    static WaylandPart part;
    return part;
}

}  // namespace zel::platform::system
