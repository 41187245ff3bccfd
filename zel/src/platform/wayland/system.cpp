// The window system's part on Wayland (system.h): what the library adds to
// SDL's Wayland driver. SDL makes the surfaces, the EGL contexts and the
// input; the compositor places the windows. The part asks the seat what the
// pointer can do, makes the pop-up menus itself (popup.h), and watches
// the compositor on a queue of its own for the keyboard's focus, the
// outputs' scales and the clipboard's offers (on SDL's connection,
// wayland_platform.h).
#include "../system.h"

#include <EGL/egl.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "../../utf8.h"
#include "../sdl/sdl_platform.h"
#include "popup.h"
#include "wayland_platform.h"
#include "xdg-shell-client-protocol.h"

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

// The windows (SDL's ids) the program asked to minimize and that have not
// been seen on the screen since: the protocol tells a client neither that
// its window is minimized nor that the user brought it back.
std::set<Uint32> minimizeAsked;

// The size of the frame the current EGL context is drawing, as the driver
// set it when the frame began; false when EGL cannot tell.
bool currentFrameSize(int &width, int &height) {
    using GetDisplay = EGLDisplay (*)();
    using GetSurface = EGLSurface (*)(EGLint);
    using Query = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint *);
    static const auto getDisplay =
        reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    static const auto getSurface =
        reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    static const auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("eglQuerySurface"));
    if (!getDisplay || !getSurface || !query) return false;
    const EGLDisplay eglDisplay = getDisplay();
    const EGLSurface surface = getSurface(EGL_DRAW);
    EGLint wide = 0, high = 0;
    if (eglDisplay == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE ||
        !query(eglDisplay, surface, EGL_WIDTH, &wide) ||
        !query(eglDisplay, surface, EGL_HEIGHT, &high))
        return false;
    width = wide;
    height = high;
    return true;
}

// What each window's frames need to show opaque (SDL's ids), learnt at
// its first swap.
std::map<Uint32, wayland::OpaqueFrame> opaqueFrames;

// SDL 2.26 destroys a window decorated by libdecor without its frame's
// xdg_toplevel and xdg_surface, and frees what the frame's callbacks are
// given: a configure the compositor sends them later (weston deactivates a
// window closed while it had the keys when another is clicked) ends the
// program. Hidden first (SDL's destroy hides it too), a window still
// reports shell objects only when they are such leftovers, SDL having
// destroyed its own: they go here, before its surface, as the protocol
// wants. Where the compositor decorates (xdg-decoration), the frame's
// decoration object would have to go first; that is left to SDL.
void retireShell(SDL_Window *window) {
    if (wayland::serverDecorationsOffered()) return;
    SDL_HideWindow(window);
    SDL_SysWMinfo info{};  // zero: what SDL leaves unset reads as none
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    if (info.info.wl.xdg_toplevel) xdg_toplevel_destroy(info.info.wl.xdg_toplevel);
    if (info.info.wl.xdg_surface) xdg_surface_destroy(info.info.wl.xdg_surface);
}

class WaylandPart final : public SystemPart {
   public:
    void stop() override {
        wayland::stopPopups();
        wayland::stopWatch();
        display = nullptr;
        surfaces.clear();
        minimizeAsked.clear();
        opaqueFrames.clear();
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
        wayland::noteSurface(info.info.wl.surface, SDL_GetWindowID(native->window));
        wayland::startPopups(native->window);
        wayland::noteWindow(native->window);
    }
    void beforeDestroy(NativeWindow *native) override {
        wayland::forgetWindow(native->window);
        opaqueFrames.erase(SDL_GetWindowID(native->window));
        retireShell(native->window);
    }
    void eventsRead() override { wayland::watchEventsRead(); }
    bool takeLostButton(int button, LostButton &lost) override {
        return wayland::takeLostButton(button, lost);
    }
    void windowUnmade(NativeWindow *native) override {
        const Uint32 id = SDL_GetWindowID(native->window);
        for (const Surface &known : surfaces)
            if (known.id == id) wayland::forgetSurface(known.surface);
        surfaces.erase(std::remove_if(surfaces.begin(), surfaces.end(),
                                      [&](const Surface &known) { return known.id == id; }),
                       surfaces.end());
        minimizeAsked.erase(id);
        opaqueFrames.erase(id);
        wayland::forgetWindow(native->window);
    }
    // A minimized window shows again when the user brings it back (weston:
    // its window switcher), or when it is shown anew after a hide.
    void showWindow(NativeWindow *native) override {
        minimizeAsked.erase(SDL_GetWindowID(native->window));
        SystemPart::showWindow(native);
    }
    void iconify(NativeWindow *native) override {
        minimizeAsked.insert(SDL_GetWindowID(native->window));
        SystemPart::iconify(native);
    }
    // xdg_toplevel has a request to minimize and none to come back: only
    // the user brings a minimized window back.
    bool restore(NativeWindow *native, std::string &reason) override {
        if (minimizeAsked.count(SDL_GetWindowID(native->window))) {
            reason =
                "the compositor lets no program bring back a window it minimized (Wayland); "
                "the user brings it back";
            return false;
        }
        return SystemPart::restore(native, reason);
    }
    void windowEvent(const SDL_WindowEvent &event) override {
        switch (event.event) {
            // Only a window on the screen gets the focus or the pointer.
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_ENTER: minimizeAsked.erase(event.windowID); break;
            default: break;
        }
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
    // Mesa's software rasteriser sizes a frame, and picks its buffer, when
    // the frame begins: when the context is bound or first drawn with after
    // a swap. A handler's call binds it, so a frame may begin before the
    // compositor's configure resizes the window (SDL resizes the EGL window
    // then), and it is presented at the old size: a window gone full screen
    // would show its old picture in the middle of the screen, a maximized
    // one only its old corner. Such a frame is drawn again, at the new size.
    bool frameOutdated(NativeWindow *native) override {
        int frameWidth = 0, frameHeight = 0, width = 0, height = 0;
        if (!native->gl || !currentFrameSize(frameWidth, frameHeight)) return false;
        SDL_GL_GetDrawableSize(native->window, &width, &height);
        return frameWidth != width || frameHeight != height;
    }
    // The frame buffer's alpha is the program's to draw with: where SDL's
    // surface cannot be presented opaque, its alpha is set to 1.
    void beforeSwap(NativeWindow *native) override {
        if (!native->gl) return;
        const Uint32 id = SDL_GetWindowID(native->window);
        auto known = opaqueFrames.find(id);
        if (known == opaqueFrames.end())
            known = opaqueFrames.emplace(id, wayland::opaqueFrameOfCurrent()).first;
        if (known->second.needed) wayland::makeFrameOpaque(known->second);
    }
    // The compositor places windows and tells no client where.
    bool placesWindows() override { return false; }
    MouseCaps mouseCapabilities() override { return wayland::seatMouse(); }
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
    // SDL makes up a press of each modifier held when a window of its gains
    // the keyboard focus; the compositor's enter lists them. A real press
    // of the key comes after its release, which the watch has seen.
    bool keyDownMadeUp(const SDL_KeyboardEvent &event) override {
        // evdev's codes of the modifiers SDL makes presses up for.
        static const struct {
            SDL_Scancode scancode;
            uint32_t key;
        } modifiers[] = {{SDL_SCANCODE_LCTRL, 29},  {SDL_SCANCODE_LSHIFT, 42},
                         {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_LALT, 56},
                         {SDL_SCANCODE_RCTRL, 97},  {SDL_SCANCODE_RALT, 100},
                         {SDL_SCANCODE_LGUI, 125},  {SDL_SCANCODE_RGUI, 126}};
        if (event.type != SDL_KEYDOWN || event.repeat) return false;
        for (const auto &modifier : modifiers)
            if (modifier.scancode == event.keysym.scancode)
                return wayland::keyHeldSinceFocus(modifier.key);
        return false;
    }
    bool textComposed(const char *text) override { return wayland::takeComposed(text); }
    Uint32 keysWithoutWindow() override {
        const wayland::KeyboardFocus focus = wayland::keyboardFocus();
        if (!focus.surface || windowOf(focus.surface)) return 0;
        return kept ? kept : active;
    }
    // GNOME's and KDE's compositors take Alt+F4 themselves and send the
    // window a close; weston leaves it to the client.
    bool closesOnAltF4() override { return true; }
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
        bool unknown = false;
        if (wayland::readSelection(text, reason, unknown)) {
            if (!text.empty()) {
                text = wellFormedUtf8(text);
                return true;
            }
            // Nothing came: also what weston sends to every device of a
            // client but the one it made first (SDL's), whose offer is the
            // only one it serves.
        } else if (!unknown) {
            return false;
        }
        // SDL's device heard the selection: SDL reads it. SDL returns ""
        // both for no text and on failure, a string of its own either way.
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
