// Pop-up menus as xdg_popups on SDL's Wayland connection (popup.h).
#include "popup.h"

#include <SDL_syswm.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "wayland_platform.h"
#include "xdg-shell-client-protocol.h"

namespace zel::platform {

namespace wayland {
struct Buffer;
}

struct system::Popup {
    unsigned id = 0;
    void *owner = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *xdgSurface = nullptr;
    xdg_popup *popup = nullptr;
    bool configured = false;
    bool dismissed = false;
    // The pixels to show once configured.
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    bool drawn = false;
    std::vector<wayland::Buffer *> buffers;  // attached, not yet released
    // A pop-up of a window: the window's surface, where the pop-up was
    // asked to be in its surface coordinates, and whether its place was
    // checked by the pointer.
    wl_surface *windowSurface = nullptr;
    int wantX = 0, wantY = 0;
    // Where it was placed in the parent's geometry, and whether that is
    // where it was asked to be (the compositor neither flipped nor slid it).
    int anchorX = 0, anchorY = 0;
    bool placedAsAsked = false;
    bool checked = false;
};

namespace wayland {

struct Buffer {
    wl_buffer *buffer = nullptr;
    void *data = nullptr;
    size_t size = 0;
};

namespace {

// What is bound here, on the queue of its own; the seat is the watch's
// (watchedSeat), of which a wrapper on this queue makes the pointer and the
// keyboard.
struct Seat {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    wl_seat *seat = nullptr;    // the wrapper
    uint32_t capabilities = 0;  // those the pointer and keyboard follow
    wl_pointer *pointer = nullptr;
    wl_keyboard *keyboard = nullptr;
    bool failed = false;  // could not start: pop-ups are refused
    // The serial of the last press of a button, which a grab needs (menus
    // open at a press; weston keeps a key's serial from a grab while one of
    // the pop-ups holds the keyboard), else of the last key press.
    uint32_t pressSerial = 0;
    uint32_t keySerial = 0;
    Popup *pointerFocus = nullptr;
    Popup *keyboardFocus = nullptr;
    int pointerX = 0, pointerY = 0;
    // The surface the pointer is on, and the buttons SDL takes for held
    // (bit 1 << button).
    wl_surface *focus = nullptr;
    unsigned sdlHeld = 0;
    // Where the pointer was last on a surface that is no pop-up.
    wl_surface *windowSurface = nullptr;
    int windowX = 0, windowY = 0;
    double wheel = 0;  // axis travel not yet a whole notch
};

Seat seat;
std::vector<Popup *> popups;
std::deque<std::pair<unsigned, PopupEvent>> events;  // by pop-up id
// A pop-up's place is given in the window geometry of its parent, which
// a decoration of libdecor's extends beyond the window's surface (above
// it, by the title bar); the client cannot ask where. The origin of each
// window's geometry in its surface coordinates, as the pointer showed it
// (see checkPlace), kept apart for the window in full screen, where the
// decoration is gone and its geometry starts at the surface's origin.
struct GeometryOrigin {
    wl_surface *surface;
    bool full;
    int x, y;
};
std::vector<GeometryOrigin> geometryOrigins;
// SDL's windows, by surface, and the button events SDL dropped on them.
struct SdlWindow {
    wl_surface *surface;
    SDL_Window *window;
};
std::vector<SdlWindow> sdlWindows;
std::deque<system::LostButton> lostButtons;
// A difference larger than a decoration is a pointer that moved before the
// pop-up came under it, not the geometry.
constexpr int kLargestDecoration = 64;

GeometryOrigin &originOf(wl_surface *surface) {
    bool full = false;
    for (const SdlWindow &known : sdlWindows)
        if (known.surface == surface)
            full = (SDL_GetWindowFlags(known.window) & SDL_WINDOW_FULLSCREEN) != 0;
    for (GeometryOrigin &origin : geometryOrigins)
        if (origin.surface == surface && origin.full == full) return origin;
    geometryOrigins.push_back({surface, full, 0, 0});
    return geometryOrigins.back();
}

void place(xdg_positioner *positioner, int x, int y, int width, int height) {
    xdg_positioner_set_size(positioner, width, height);
    xdg_positioner_set_anchor_rect(positioner, x, y, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
}
unsigned nextId = 1;

// A wheel notch is 10 units of axis travel on the common compositors.
constexpr double kAxisPerNotch = 10.0;

Popup *ofSurface(wl_surface *surface) {
    if (!surface) return nullptr;
    for (Popup *popup : popups)
        if (popup->surface == surface) return popup;
    return nullptr;
}

void push(PopupEvent::Kind kind, Popup *popup, PopupEvent event = {}) {
    event.kind = kind;
    events.emplace_back(popup->id, event);
}

// ---- Buffers
void bufferReleased(void *data, wl_buffer *) {
    auto *buffer = static_cast<Buffer *>(data);
    for (Popup *popup : popups) {
        auto &list = popup->buffers;
        list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
    }
    wl_buffer_destroy(buffer->buffer);
    munmap(buffer->data, buffer->size);
    delete buffer;
}
const wl_buffer_listener bufferListener = {bufferReleased};

// A shared-memory buffer of the pixels, XRGB in the compositor's byte order.
Buffer *makeBuffer(const Popup &popup) {
    const int stride = popup.width * 4;
    const size_t size = size_t(stride) * size_t(popup.height);
    int fd = memfd_create("zel-menu", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void *data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto *out = static_cast<uint32_t *>(data);
    const unsigned char *in = popup.rgba.data();
    for (size_t i = 0, n = size_t(popup.width) * size_t(popup.height); i < n; ++i, in += 4)
        out[i] = 0xff000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
    wl_shm_pool *pool = wl_shm_create_pool(seat.shm, fd, int32_t(size));
    close(fd);
    auto *buffer = new Buffer;
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, popup.width, popup.height, stride,
                                               WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    buffer->data = data;
    buffer->size = size;
    wl_buffer_add_listener(buffer->buffer, &bufferListener, buffer);
    return buffer;
}

void draw(Popup *popup) {
    if (!popup->configured || popup->rgba.empty() || popup->dismissed) return;
    Buffer *buffer = makeBuffer(*popup);
    if (!buffer) return;
    popup->buffers.push_back(buffer);
    wl_surface_attach(popup->surface, buffer->buffer, 0, 0);
    wl_surface_damage(popup->surface, 0, 0, popup->width, popup->height);
    wl_surface_commit(popup->surface);
    popup->drawn = true;
    wl_display_flush(seat.display);
}

// ---- The shell
void wmPing(void *, xdg_wm_base *base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wmListener = {wmPing};

void surfaceConfigure(void *data, xdg_surface *surface, uint32_t serial) {
    auto *popup = static_cast<Popup *>(data);
    xdg_surface_ack_configure(surface, serial);
    popup->configured = true;
    // A configure after the first (the compositor moved it) needs a commit
    // of its own; the pixels stay.
    if (popup->drawn)
        wl_surface_commit(popup->surface);
    else
        draw(popup);
}
const xdg_surface_listener surfaceListener = {surfaceConfigure};

void popupConfigure(void *data, xdg_popup *, int32_t x, int32_t y, int32_t, int32_t) {
    auto *popup = static_cast<Popup *>(data);
    popup->placedAsAsked = x == popup->anchorX && y == popup->anchorY;
}
void popupDone(void *data, xdg_popup *) {
    auto *popup = static_cast<Popup *>(data);
    if (popup->dismissed) return;
    popup->dismissed = true;
    push(PopupEvent::Dismissed, popup);
}
void popupRepositioned(void *, xdg_popup *, uint32_t) {}
const xdg_popup_listener popupListener = {popupConfigure, popupDone, popupRepositioned};

// ---- The pointer
// A window's pop-up shown under the pointer, which has not moved since it
// was on the window, tells where the pop-up is on the window's surface.
// When that is not where it was asked to be (the parent's geometry starts
// above or left of its surface), the geometry's origin is known for good
// and the pop-up goes where it belongs: true then.
bool checkPlace(Popup *popup, int localX, int localY) {
    if (popup->checked || !popup->windowSurface) return false;
    popup->checked = true;
    // A pop-up the compositor flipped or slid tells nothing of the geometry,
    // nor one not opened at the pointer (the library put it left of or
    // above the pointer to keep it on the output): the pointer that enters
    // it has moved from where it last was on the window.
    if (seat.windowSurface != popup->windowSurface || !popup->placedAsAsked ||
        popup->wantX != seat.windowX || popup->wantY != seat.windowY)
        return false;
    const int offX = seat.windowX - localX - popup->wantX;
    const int offY = seat.windowY - localY - popup->wantY;
    if ((offX == 0 && offY == 0) || std::abs(offX) > kLargestDecoration ||
        std::abs(offY) > kLargestDecoration ||
        xdg_popup_get_version(popup->popup) < XDG_POPUP_REPOSITION_SINCE_VERSION)
        return false;
    GeometryOrigin &origin = originOf(popup->windowSurface);
    origin.x += offX;
    origin.y += offY;
    popup->anchorX = popup->wantX - origin.x;
    popup->anchorY = popup->wantY - origin.y;
    xdg_positioner *positioner = xdg_wm_base_create_positioner(seat.wmBase);
    place(positioner, popup->anchorX, popup->anchorY, popup->width, popup->height);
    xdg_popup_reposition(popup->popup, positioner, 0);
    xdg_positioner_destroy(positioner);
    wl_display_flush(seat.display);
    return true;
}

// SDL's pointer hears the buttons on its windows' surfaces alone, and drops
// a press of a button it takes for held, or a release of one it does not:
// once a release went to a pop-up, or the compositor kept it from the
// client while a pop-up took the pointer, SDL would lose that button's next
// press on a window (the next right click would open no menu). The same
// state, followed here from the same events, tells which SDL drops.
void followSdlButton(uint32_t code, bool pressed) {
    auto known = std::find_if(sdlWindows.begin(), sdlWindows.end(), [](const SdlWindow &window) {
        return seat.focus && window.surface == seat.focus;
    });
    if (known == sdlWindows.end()) return;
    int button = 0;
    switch (code) {
        case BTN_LEFT: button = 1; break;
        case BTN_MIDDLE: button = 2; break;
        case BTN_RIGHT: button = 3; break;
        default: return;
    }
    const unsigned bit = 1u << button;
    if (((seat.sdlHeld & bit) != 0) == pressed) {
        system::LostButton lost;
        lost.window = known->window;
        lost.button = button;
        lost.pressed = pressed;
        lost.x = seat.windowX;
        lost.y = seat.windowY;
        lostButtons.push_back(lost);
    }
    seat.sdlHeld = pressed ? seat.sdlHeld | bit : seat.sdlHeld & ~bit;
}

void pointerEnter(void *, wl_pointer *, uint32_t, wl_surface *surface, wl_fixed_t x, wl_fixed_t y) {
    seat.focus = surface;
    seat.pointerFocus = ofSurface(surface);
    if (!seat.pointerFocus) {
        seat.windowSurface = surface;
        seat.windowX = wl_fixed_to_int(x);
        seat.windowY = wl_fixed_to_int(y);
        return;
    }
    PopupEvent event;
    event.x = seat.pointerX = wl_fixed_to_int(x);
    event.y = seat.pointerY = wl_fixed_to_int(y);
    Popup *popup = seat.pointerFocus;
    if (checkPlace(popup, event.x, event.y)) {
        // Where the pointer is on the pop-up in its place.
        event.x = seat.pointerX = seat.windowX - popup->wantX;
        event.y = seat.pointerY = seat.windowY - popup->wantY;
    }
    push(PopupEvent::Motion, popup, event);
}
void pointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) {
    seat.focus = nullptr;
    seat.pointerFocus = nullptr;
}
void pointerMotion(void *, wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (!seat.pointerFocus) {
        seat.windowX = wl_fixed_to_int(x);
        seat.windowY = wl_fixed_to_int(y);
        return;
    }
    PopupEvent event;
    event.x = seat.pointerX = wl_fixed_to_int(x);
    event.y = seat.pointerY = wl_fixed_to_int(y);
    push(PopupEvent::Motion, seat.pointerFocus, event);
}
void pointerButton(void *, wl_pointer *, uint32_t serial, uint32_t, uint32_t button,
                   uint32_t state) {
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (pressed) seat.pressSerial = serial;
    if (!seat.pointerFocus) {
        followSdlButton(button, pressed);
        return;
    }
    PopupEvent event;
    switch (button) {
        case BTN_LEFT: event.button = 1; break;
        case BTN_MIDDLE: event.button = 2; break;
        case BTN_RIGHT: event.button = 3; break;
        default: return;
    }
    event.pressed = pressed;
    event.x = seat.pointerX;
    event.y = seat.pointerY;
    push(PopupEvent::Button, seat.pointerFocus, event);
}
void pointerAxis(void *, wl_pointer *, uint32_t, uint32_t axis, wl_fixed_t value) {
    if (!seat.pointerFocus || axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
    // Positive travel is towards the user.
    seat.wheel -= wl_fixed_to_double(value) / kAxisPerNotch;
    const int steps = int(seat.wheel);
    if (steps == 0) return;
    seat.wheel -= steps;
    PopupEvent event;
    event.steps = steps;
    event.x = seat.pointerX;
    event.y = seat.pointerY;
    push(PopupEvent::Wheel, seat.pointerFocus, event);
}
void pointerFrame(void *, wl_pointer *) {}
void pointerAxisSource(void *, wl_pointer *, uint32_t) {}
void pointerAxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
void pointerAxisValue120(void *, wl_pointer *, uint32_t, int32_t) {}
const wl_pointer_listener pointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

// ---- The keyboard: while a pop-up grabs the seat, the keys go to it. The
// menu keys are told by their codes, whatever the keymap.
struct KeyCode {
    uint32_t code;
    SDL_Scancode scancode;
    SDL_Keycode key;
};
constexpr KeyCode kMenuKeys[] = {
    {KEY_UP, SDL_SCANCODE_UP, SDLK_UP},
    {KEY_DOWN, SDL_SCANCODE_DOWN, SDLK_DOWN},
    {KEY_LEFT, SDL_SCANCODE_LEFT, SDLK_LEFT},
    {KEY_RIGHT, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {KEY_ENTER, SDL_SCANCODE_RETURN, SDLK_RETURN},
    {KEY_KPENTER, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
    {KEY_ESC, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {KEY_HOME, SDL_SCANCODE_HOME, SDLK_HOME},
    {KEY_END, SDL_SCANCODE_END, SDLK_END},
    {KEY_PAGEUP, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {KEY_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {KEY_TAB, SDL_SCANCODE_TAB, SDLK_TAB},
    {KEY_SPACE, SDL_SCANCODE_SPACE, SDLK_SPACE},
};

void keyboardKeymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void keyboardEnter(void *, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *) {
    seat.keyboardFocus = ofSurface(surface);
}
void keyboardLeave(void *, wl_keyboard *, uint32_t, wl_surface *) {
    seat.keyboardFocus = nullptr;
}
void keyboardKey(void *, wl_keyboard *, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (pressed) seat.keySerial = serial;
    if (!seat.keyboardFocus) return;
    for (const KeyCode &known : kMenuKeys) {
        if (known.code != code) continue;
        PopupEvent event;
        event.pressed = pressed;
        event.scancode = known.scancode;
        event.key = known.key;
        push(PopupEvent::Key, seat.keyboardFocus, event);
        return;
    }
}
void keyboardModifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeat(void *, wl_keyboard *, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                               keyboardKey,    keyboardModifiers, keyboardRepeat};

// ---- The seat and the globals

// A pointer and a keyboard of the seat's, as it has them now.
void followCapabilities() {
    const uint32_t capabilities = seatCapabilities();
    if (!seat.seat || capabilities == seat.capabilities) return;
    seat.capabilities = capabilities;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !seat.pointer) {
        seat.pointer = wl_seat_get_pointer(seat.seat);
        wl_pointer_add_listener(seat.pointer, &pointerListener, nullptr);
    } else if (!pointer && seat.pointer) {
        wl_pointer_destroy(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerFocus = nullptr;
    }
    if (keyboard && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(seat.seat);
        wl_keyboard_add_listener(seat.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard && seat.keyboard) {
        wl_keyboard_destroy(seat.keyboard);
        seat.keyboard = nullptr;
        seat.keyboardFocus = nullptr;
    }
}

void registryGlobal(void *, wl_registry *registry, uint32_t name, const char *interface,
                    uint32_t version) {
    auto bind = [&](const wl_interface *kind, uint32_t highest) {
        return wl_registry_bind(registry, name, kind, std::min(version, highest));
    };
    if (!seat.compositor && std::strcmp(interface, wl_compositor_interface.name) == 0) {
        seat.compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    } else if (!seat.shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
        seat.shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    } else if (!seat.wmBase && std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        seat.wmBase = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 3));
        xdg_wm_base_add_listener(seat.wmBase, &wmListener, nullptr);
    }
}
void registryRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {registryGlobal, registryRemove};

wl_display *displayOf(SDL_Window *window, SDL_SysWMinfo &info) {
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return nullptr;
    return info.info.wl.display;
}

void start(SDL_Window *window) {
    SDL_SysWMinfo info;
    wl_display *display = displayOf(window, info);
    if (!display) return;
    seat.display = display;
    seat.queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!seat.queue || !wrapper) {
        seat.failed = true;
        return;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), seat.queue);
    seat.registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(seat.registry, &registryListener, nullptr);
    // The seat the watch follows (it starts before the pop-ups).
    if (wl_seat *watched = watchedSeat()) {
        seat.seat = static_cast<wl_seat *>(wl_proxy_create_wrapper(watched));
        if (seat.seat) wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(seat.seat), seat.queue);
    }
    if (wl_display_roundtrip_queue(display, seat.queue) < 0 || !seat.compositor || !seat.shm ||
        !seat.wmBase || !seat.seat) {
        seat.failed = true;
        return;
    }
    followCapabilities();
}

}  // namespace

void startPopups(SDL_Window *window) {
    if (!seat.display && !seat.failed) start(window);
}

bool takePopupEvent(PopupEvent &event) {
    if (seat.display && !seat.failed) followCapabilities();
    if (events.empty() && seat.display && seat.queue)
        wl_display_dispatch_queue_pending(seat.display, seat.queue);
    while (!events.empty()) {
        const unsigned id = events.front().first;
        event = events.front().second;
        events.pop_front();
        // A pop-up may have gone since (ids are not reused).
        auto alive = std::find_if(popups.begin(), popups.end(),
                                  [id](const Popup *popup) { return popup->id == id; });
        if (alive == popups.end()) continue;
        event.owner = (*alive)->owner;
        return true;
    }
    return false;
}

void noteWindow(SDL_Window *window) {
    SDL_SysWMinfo info;
    if (displayOf(window, info) && info.info.wl.surface)
        sdlWindows.push_back({info.info.wl.surface, window});
}

void forgetWindow(SDL_Window *window) {
    sdlWindows.erase(
        std::remove_if(sdlWindows.begin(), sdlWindows.end(),
                       [window](const SdlWindow &known) { return known.window == window; }),
        sdlWindows.end());
    lostButtons.erase(
        std::remove_if(lostButtons.begin(), lostButtons.end(),
                       [window](const system::LostButton &lost) { return lost.window == window; }),
        lostButtons.end());
}

bool takeLostButton(int button, system::LostButton &lost) {
    if (seat.display && seat.queue) wl_display_dispatch_queue_pending(seat.display, seat.queue);
    auto found = std::find_if(lostButtons.begin(), lostButtons.end(),
                              [button](const system::LostButton &candidate) {
                                  return button == 0 || candidate.button == button;
                              });
    if (found == lostButtons.end()) return false;
    lost = *found;
    lostButtons.erase(found);
    return true;
}

Popup *createPopup(SDL_Window *parent, Popup *parentPopup, int x, int y, int width, int height,
                   void *owner) {
    startPopups(parent);
    // The press that opens the menu came to SDL's queue, which was
    // dispatched first: its serial may still wait on this one.
    if (seat.display && seat.queue) wl_display_dispatch_queue_pending(seat.display, seat.queue);
    if (!seat.display || seat.failed) {
        SDL_SetError("the Wayland compositor offers no pop-ups to this program");
        return nullptr;
    }
    xdg_surface *parentSurface = nullptr;
    wl_surface *windowSurface = nullptr;
    if (parentPopup) {
        parentSurface = parentPopup->xdgSurface;
    } else {
        SDL_SysWMinfo info;
        if (displayOf(parent, info)) {
            parentSurface = info.info.wl.xdg_surface;
            windowSurface = info.info.wl.surface;
        }
    }
    if (!parentSurface || width < 1 || height < 1) {
        SDL_SetError("the window has no Wayland shell surface for a pop-up");
        return nullptr;
    }
    popups.reserve(popups.size() + 1);
    auto *popup = new Popup;
    popup->id = nextId++;
    popup->owner = owner;
    popup->windowSurface = windowSurface;
    popup->wantX = x;
    popup->wantY = y;
    popup->width = width;
    popup->height = height;
    popup->anchorX = x;
    popup->anchorY = y;
    if (windowSurface) {
        const GeometryOrigin &origin = originOf(windowSurface);
        popup->anchorX -= origin.x;
        popup->anchorY -= origin.y;
    }
    popup->surface = wl_compositor_create_surface(seat.compositor);
    popup->xdgSurface = xdg_wm_base_get_xdg_surface(seat.wmBase, popup->surface);
    xdg_surface_add_listener(popup->xdgSurface, &surfaceListener, popup);
    // The corner at (x, y), below and right of it where there is room, else
    // flipped or slid onto the output by the compositor.
    xdg_positioner *positioner = xdg_wm_base_create_positioner(seat.wmBase);
    place(positioner, popup->anchorX, popup->anchorY, width, height);
    popup->popup = xdg_surface_get_popup(popup->xdgSurface, parentSurface, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(popup->popup, &popupListener, popup);
    // Without a serial the compositor refuses the grab and dismisses the
    // pop-up at once: the menu then closes.
    xdg_popup_grab(popup->popup, seat.seat, seat.pressSerial ? seat.pressSerial : seat.keySerial);
    wl_surface_commit(popup->surface);
    wl_display_flush(seat.display);
    popups.push_back(popup);
    return popup;
}

void showPopup(Popup *popup, const unsigned char *rgba, int width, int height) {
    if (!popup || !rgba || width < 1 || height < 1) return;
    popup->rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    popup->width = width;
    popup->height = height;
    draw(popup);
}

void destroyPopup(Popup *popup) {
    if (!popup) return;
    popups.erase(std::remove(popups.begin(), popups.end(), popup), popups.end());
    if (seat.pointerFocus == popup) seat.pointerFocus = nullptr;
    if (seat.keyboardFocus == popup) seat.keyboardFocus = nullptr;
    xdg_popup_destroy(popup->popup);
    xdg_surface_destroy(popup->xdgSurface);
    wl_surface_destroy(popup->surface);
    for (Buffer *buffer : popup->buffers) {
        wl_buffer_destroy(buffer->buffer);
        munmap(buffer->data, buffer->size);
        delete buffer;
    }
    delete popup;
    wl_display_flush(seat.display);
}

void stopPopups() {
    while (!popups.empty()) wayland::destroyPopup(popups.back());
    events.clear();
    geometryOrigins.clear();
    sdlWindows.clear();
    lostButtons.clear();
    if (seat.pointer) wl_pointer_destroy(seat.pointer);
    if (seat.keyboard) wl_keyboard_destroy(seat.keyboard);
    if (seat.seat) wl_proxy_wrapper_destroy(seat.seat);
    if (seat.wmBase) xdg_wm_base_destroy(seat.wmBase);
    if (seat.shm) wl_shm_destroy(seat.shm);
    if (seat.compositor) wl_compositor_destroy(seat.compositor);
    if (seat.registry) wl_registry_destroy(seat.registry);
    if (seat.display) wl_display_flush(seat.display);
    if (seat.queue) wl_event_queue_destroy(seat.queue);
    seat = Seat{};
}

}  // namespace wayland
}  // namespace zel::platform
