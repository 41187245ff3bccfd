// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows. The part asks the seat what the
// pointer can do, makes the pop-up menus itself (popup.h), and watches
// the compositor on a queue of its own for the keyboard's focus, the
// outputs' scales and the clipboard's offers (on SDL's connection,
// wayland_platform.h).
#include "../system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "../../utf8.h"
#include "../sdl/sdl_platform.h"
#include "popup.h"
#include "wayland_platform.h"

namespace zel::platform::system {

namespace {

// SDL's connection to the compositor, once a window is open on Wayland.
wl_display *display = nullptr;

// The program's windows: SDL's id and surface of each.
struct Surface {
    Uint32 id;
    wl_surface *surface;
};
std::vector<Surface> surfaces;

Uint32 windowOf(wl_surface *surface) {
    for (const Surface &known : surfaces)
        if (surface && known.surface == surface) return known.id;
    return 0;
}

class WaylandPart final : public SystemPart {
   public:
    void stop() override {
        wayland::stopPopups();
        wayland::stopWatch();
        display = nullptr;
        surfaces.clear();
    }
    // The same Mesa libraries as on X11, kept loaded as there.
    void pinDriver() override { x11Part().pinDriver(); }
    void windowMade(NativeWindow *native) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(native->window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
            return;
        if (!display) {
            display = info.info.wl.display;
            wayland::startWatch(display);
        }
        surfaces.push_back(Surface{SDL_GetWindowID(native->window), info.info.wl.surface});
        wayland::startPopups(native->window);
    }
    void windowUnmade(NativeWindow *native) override {
        const Uint32 id = SDL_GetWindowID(native->window);
        surfaces.erase(std::remove_if(surfaces.begin(), surfaces.end(),
                                      [&](const Surface &known) { return known.id == id; }),
                       surfaces.end());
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
    // A client cannot move the pointer (but for a hint while it is locked).
    bool warpsPointer() override { return false; }
    double monitorScale(int index) override {
        const std::vector<int> scales = wayland::outputScales();
        // SDL lists the outputs in the compositor's order.
        if (scales.size() != size_t(SDL_GetNumVideoDisplays())) return 0;
        return index >= 0 && size_t(index) < scales.size() ? scales[size_t(index)] : 0;
    }
    // A compositor may give the keyboard focus to the part of a window that
    // was clicked (weston: the title bar, a surface of the decoration's).
    // SDL then drops the window's focus and reports its keys for none,
    // though the window stays the active one: until the focus comes back,
    // they are the window's, as the focus is.
    Uint32 keysWithoutWindow() override {
        const wayland::KeyboardFocus focus = wayland::keyboardFocus();
        if (!focus.surface || windowOf(focus.surface)) return 0;
        return kept ? kept : active;
    }
    bool focusStays(const SDL_WindowEvent &event) override {
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            // Also the activation of a window whose decoration was clicked
            // while another window had the focus: that one's loss first.
            if (kept && kept != event.windowID) lostBefore = kept;
            kept = 0;
            active = event.windowID;
            return false;
        }
        if (event.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
        const wayland::KeyboardFocus focus = wayland::keyboardFocus();
        if (focus.surface && !windowOf(focus.surface) && windowOf(focus.before) == event.windowID) {
            kept = event.windowID;
            return true;
        }
        if (active == event.windowID) active = 0;
        return false;
    }
    Uint32 takeFocusLost() override {
        Uint32 lost = lostBefore;
        lostBefore = 0;
        if (lost || !kept) return lost;
        // SDL tells neither the focus leaving a decoration for another
        // client nor the window's deactivation that goes with it.
        const wayland::KeyboardFocus focus = wayland::keyboardFocus();
        if (focus.surface) {
            // Back on the window: SDL reports its gain (another window's
            // gain tells the kept loss).
            if (windowOf(focus.surface) == kept) kept = 0;
            return 0;
        }
        lost = kept;
        kept = active = 0;
        return lost;
    }
    bool ownsClipboard() override { return true; }
    bool offerClipboard(const std::string &text, std::string &reason) override {
        bool kept = false;
        return wayland::offerClipboard(text, kept, reason);
    }
    bool clipboardOfferedNow() override { return wayland::clipboardOffered(); }
    bool readClipboard(std::string &text, std::string &reason) override {
        switch (wayland::ownClipboard(text, reason)) {
            case wayland::ClipboardAnswer::Own: return true;
            case wayland::ClipboardAnswer::Hidden: return false;
            case wayland::ClipboardAnswer::Elsewhere: break;
        }
        // SDL returns "" both for no text and on failure, a string of its
        // own either way.
        char *got = SDL_GetClipboardText();
        if (!got) {
            reason = SDL_GetError();
            return false;
        }
        try {
            text = wellFormedUtf8(got);
        } catch (...) {
            SDL_free(got);
            throw;
        }
        SDL_free(got);
        return true;
    }

   private:
    // The window that last gained the focus; the one whose loss was kept
    // back while its decoration has the keyboard focus; a kept loss to tell
    // before another window's gain.
    Uint32 active = 0, kept = 0, lostBefore = 0;
};

}  // namespace

SystemPart &waylandPart() {
    static WaylandPart part;
    return part;
}

}  // namespace zel::platform::system
