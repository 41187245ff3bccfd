// The compositor watched on a queue of the library's own (wayland_platform.h):
// a keyboard of the seat, for where the keyboard focus is, and the outputs,
// for their scales. SDL reads the connection; the events meant for this
// queue wait in it until the watch dispatches them.
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "wayland_platform.h"

namespace zel::platform::wayland {

namespace {

struct Output {
    uint32_t name = 0;  // the registry's
    wl_output *output = nullptr;
    int scale = 1;
};

struct Watch {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_display *wrapper = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    wl_keyboard *keyboard = nullptr;
    std::vector<Output> outputs;
    // The surface with the keyboard focus, and the one that had it before.
    wl_surface *focus = nullptr;
    wl_surface *before = nullptr;
};

Watch *watch = nullptr;

void keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void enter(void *, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *) {
    watch->focus = surface;
}
void leave(void *, wl_keyboard *, uint32_t, wl_surface *surface) {
    watch->before = surface;
    watch->focus = nullptr;
}
void key(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keymap, enter, leave, key, modifiers, repeatInfo};

void seatCapabilities(void *, wl_seat *seat, uint32_t capabilities) {
    const bool has = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has && !watch->keyboard) {
        watch->keyboard = wl_seat_get_keyboard(seat);
        if (watch->keyboard) wl_keyboard_add_listener(watch->keyboard, &keyboardListener, nullptr);
    } else if (!has && watch->keyboard) {
        wl_keyboard_destroy(watch->keyboard);
        watch->keyboard = nullptr;
        watch->focus = watch->before = nullptr;
    }
}
void seatName(void *, wl_seat *, const char *) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

Output *outputOf(wl_output *output) {
    for (Output &known : watch->outputs)
        if (known.output == output) return &known;
    return nullptr;
}
void geometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *,
              const char *, int32_t) {}
void mode(void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) {}
void outputDone(void *, wl_output *) {}
void outputScale(void *, wl_output *output, int32_t factor) {
    if (Output *known = outputOf(output)) known->scale = factor > 0 ? factor : 1;
}
void outputName(void *, wl_output *, const char *) {}
const wl_output_listener outputListener = {geometry,    mode,       outputDone,
                                           outputScale, outputName, outputName};

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !watch->seat) {
        // One seat, as SDL takes; version 1 has the keyboard's focus.
        watch->seat =
            static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        if (watch->seat) wl_seat_add_listener(watch->seat, &seatListener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        // Version 2 tells the scale.
        auto *output =
            static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        if (!output) return;
        watch->outputs.push_back(Output{name, output, 1});
        wl_output_add_listener(output, &outputListener, nullptr);
    }
}
void globalRemove(void *, wl_registry *, uint32_t name) {
    auto &outputs = watch->outputs;
    for (auto at = outputs.begin(); at != outputs.end(); ++at)
        if (at->name == name) {
            wl_output_destroy(at->output);
            outputs.erase(at);
            return;
        }
}
const wl_registry_listener registryListener = {global, globalRemove};

// The events the queue holds, handled.
void catchUp() {
    if (watch) wl_display_dispatch_queue_pending(watch->display, watch->queue);
}

}  // namespace

void startWatch(wl_display *display) {
    if (watch || !display) return;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = queue ? static_cast<wl_display *>(wl_proxy_create_wrapper(display)) : nullptr;
    if (!wrapper) {
        if (queue) wl_event_queue_destroy(queue);
        return;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    watch = new Watch;
    watch->display = display;
    watch->queue = queue;
    watch->wrapper = wrapper;
    watch->registry = wl_display_get_registry(wrapper);
    if (watch->registry) wl_registry_add_listener(watch->registry, &registryListener, nullptr);
    // The globals, then the seat's capabilities and the outputs' scales, then
    // the keyboard's focus: the state at the start is known on return.
    for (int trip = 0; trip < 3; ++trip)
        if (wl_display_roundtrip_queue(display, queue) < 0) break;
}

void stopWatch() {
    if (!watch) return;
    for (Output &output : watch->outputs) wl_output_destroy(output.output);
    if (watch->keyboard) wl_keyboard_destroy(watch->keyboard);
    if (watch->seat) wl_seat_destroy(watch->seat);
    if (watch->registry) wl_registry_destroy(watch->registry);
    wl_proxy_wrapper_destroy(watch->wrapper);
    wl_event_queue_destroy(watch->queue);
    delete watch;
    watch = nullptr;
}

KeyboardFocus keyboardFocus() {
    KeyboardFocus focus;
    catchUp();
    if (!watch) return focus;
    focus.surface = watch->focus;
    focus.before = watch->before;
    return focus;
}

std::vector<int> outputScales() {
    std::vector<int> scales;
    if (!watch) {
        // Before the first window: a connection of the watch's own for the
        // time of the question.
        wl_display *display = wl_display_connect(nullptr);
        if (!display) return scales;
        startWatch(display);
        scales = outputScales();
        stopWatch();
        wl_display_disconnect(display);
        return scales;
    }
    catchUp();
    for (const Output &output : watch->outputs) scales.push_back(output.scale);
    return scales;
}

}  // namespace zel::platform::wayland
