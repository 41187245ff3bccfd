// The seat's pointer, asked of the compositor on a queue of the library's
// own (wayland_platform.h).
#include <wayland-client.h>

#include <cstring>
#include <vector>

#include "wayland_platform.h"

namespace zel::platform::wayland {

namespace {

struct SeatQuery {
    std::vector<wl_seat *> seats;
    bool pointer = false;
};

void seatCapabilities(void *data, wl_seat *, uint32_t capabilities) {
    if (capabilities & WL_SEAT_CAPABILITY_POINTER) static_cast<SeatQuery *>(data)->pointer = true;
}
void seatName(void *, wl_seat *, const char *) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) != 0) return;
    auto *query = static_cast<SeatQuery *>(data);
    // Version 1 has the capabilities event, all that is asked here.
    auto *seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (!seat) return;
    query->seats.push_back(seat);
    wl_seat_add_listener(seat, &seatListener, query);
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

}  // namespace

MouseCaps seatMouse(wl_display *display) {
    MouseCaps caps;
    if (!display) return caps;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!queue || !wrapper) {
        if (wrapper) wl_proxy_wrapper_destroy(wrapper);
        if (queue) wl_event_queue_destroy(queue);
        return caps;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    SeatQuery query;
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &registryListener, &query);
    // The first round trip brings the globals (and binds the seats), the
    // second the seats' capabilities.
    if (wl_display_roundtrip_queue(display, queue) >= 0) wl_display_roundtrip_queue(display, queue);
    for (wl_seat *seat : query.seats) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    if (!query.pointer) return caps;
    caps.present = true;
    caps.wheel = true;
    caps.buttons = 3;
    return caps;
}

}  // namespace zel::platform::wayland
