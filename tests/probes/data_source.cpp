// A Wayland client that offers data to the library's windows, for the drop
// and clipboard tests on Wayland (no client of weston's drags a uri-list,
// and wl-copy completes every paste). It shows a window of 200 by 120
// pixels in magenta and acts at a press of the left button on it; it
// prints "shown" once the window is drawn, and runs until killed.
//   data_source URI...    starts a drag offering text/uri-list: the URIs,
//                         one a line; prints "dragging", then "finished"
//                         or "cancelled" at the drag's end
//   data_source --own silent|stall|slow  takes the clipboard with a text
//                         it never sends (silent) or sends 4 KiB of and then
//                         stalls (stall), keeping each paste's pipe open, or
//                         sends clipboardText(kSlowBytes) whole in pieces of
//                         4 KiB, 150 ms apart (slow); prints "owning"
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_text.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 200, kHeight = 120;
// 65536 bytes go out as 16 pieces of 4096 with 15 pauses of 150 ms between them, so a slow paste
// takes at least 2.25 s.
constexpr size_t kSlowBytes = 64 * 1024;

// The one state shared by all the handlers, which is why each listener is added with a null data
// pointer. The globals are filled in during the first roundtrip in main, the surface and device
// after it, and the pointer and buffer only when events call for them.
struct Client {
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_seat *seat = nullptr;
    wl_pointer *pointer = nullptr;
    wl_data_device_manager *manager = nullptr;
    wl_data_device *device = nullptr;
    wl_surface *surface = nullptr;
    wl_buffer *buffer = nullptr;
    bool shown = false, running = true;
    std::string uriList;
    const char *own = nullptr;  // the owner's mode, or null to drag
    // No code closes these descriptors, so a reader waits on a pipe that never reaches its end.
    std::vector<int> pastes;    // kept open
} client;

// Flushed at each line because stdout is fully buffered when it goes to a pipe, and a test waiting
// for the word would not see it in time.
void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Makes a buffer in shared memory that the compositor can map: 800 bytes a row, 96000 in all.
// Returns null when the memory cannot be had.
wl_buffer *magentaBuffer() {
    const int stride = kWidth * 4, size = stride * kHeight;
    const int fd = memfd_create("data_source", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void *pixels = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    auto *pixel = static_cast<uint32_t *>(pixels);
    // In XRGB8888 the top byte is ignored; the rest is full red, no green, full blue.
    for (int i = 0; i < kWidth * kHeight; ++i) pixel[i] = 0xffff00ff;
    munmap(pixels, size_t(size));
    wl_shm_pool *pool = wl_shm_create_pool(client.shm, fd, size);
    wl_buffer *buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the library sends its own duplicate of the
    // descriptor, so both can go before the buffer is used.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Writes the slow owner's text to `fd` in pieces with pauses between, far
// shorter than a reader's wait for a piece, and closes it.
void sendSlowly(int fd) {
    const std::string text = clipboardText(kSlowBytes);
    for (size_t at = 0; at < text.size(); at += 4096) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const size_t piece = std::min(text.size() - at, size_t(4096));
        // A short or failed write ends the paste early. With SIGPIPE ignored in main, a reader
        // that has gone shows up here as -1.
        if (write(fd, text.data() + at, piece) != ssize_t(piece)) break;
    }
    close(fd);
}

void sourceTarget(void *, wl_data_source *, const char *) {}
// Runs each time a receiver asks for the data. The descriptor belongs to this client from here on,
// so each path has to close it or keep it on purpose.
void sourceSend(void *, wl_data_source *, const char *, int32_t fd) {
    if (client.own && std::strcmp(client.own, "slow") == 0) {
        // The pauses would hold up the event loop, and with it the answers to pings and to other
        // pastes, so they run on a thread of their own. It touches nothing in client, so no lock
        // is needed.
        std::thread(sendSlowly, fd).detach();
        return;
    }
    // An owner's mode other than slow or stall sends nothing, as silent does.
    if (client.own) {
        if (std::strcmp(client.own, "stall") == 0) {
            const std::string piece(4096, 'x');
            if (write(fd, piece.data(), piece.size()) < 0) std::perror("data_source");
        }
        client.pastes.push_back(fd);
        return;
    }
    const char *at = client.uriList.data();
    size_t left = client.uriList.size();
    // A pipe may take only part of the list at a time, so the rest is offered again until all is
    // written.
    while (left > 0) {
        const ssize_t wrote = write(fd, at, left);
        if (wrote <= 0) break;
        at += wrote;
        left -= size_t(wrote);
    }
    // The end of file is what tells the receiver that the list is complete.
    close(fd);
}
// Also comes in the owner's modes, when another client takes the clipboard. The source is of no
// more use after this or after sourceFinished, so each of them destroys it.
void sourceCancelled(void *, wl_data_source *source) {
    say("cancelled");
    wl_data_source_destroy(source);
}
void sourceDropPerformed(void *, wl_data_source *) {}
void sourceFinished(void *, wl_data_source *source) {
    say("finished");
    wl_data_source_destroy(source);
}
void sourceAction(void *, wl_data_source *, uint32_t) {}
// The entries stand in the protocol's event order. Events of no interest still need an empty
// handler, since libwayland aborts on a null one.
const wl_data_source_listener sourceListener = {
    sourceTarget, sourceSend, sourceCancelled, sourceDropPerformed, sourceFinished, sourceAction};

void enter(void *, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t) {}
void leave(void *, wl_pointer *, uint32_t, wl_surface *) {}
void motion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {}
// Each press makes a new source. The press's serial is passed on because the compositor checks it
// before it grants a selection or a drag.
void button(void *, wl_pointer *, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
    if (button != BTN_LEFT || state != WL_POINTER_BUTTON_STATE_PRESSED || !client.device) return;
    wl_data_source *source = wl_data_device_manager_create_data_source(client.manager);
    wl_data_source_add_listener(source, &sourceListener, nullptr);
    if (client.own) {
        wl_data_source_offer(source, "text/plain;charset=utf-8");
        wl_data_device_set_selection(client.device, source, serial);
        say("owning");
        return;
    }
    wl_data_source_offer(source, "text/uri-list");
    // Only for the drag: the protocol forbids actions on a source used as a selection, and without
    // a common action the drop is not accepted.
    wl_data_source_set_actions(source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    wl_data_device_start_drag(client.device, source, client.surface, nullptr, serial);
    say("dragging");
}
void axis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
void frame(void *, wl_pointer *) {}
void axisSource(void *, wl_pointer *, uint32_t) {}
void axisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
void axisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
void axis120(void *, wl_pointer *, uint32_t, int32_t) {}
// The seat is bound at version 5 and the pointer inherits that, so axis120, which belongs to a
// later version, only fills its place.
const wl_pointer_listener pointerListener = {enter, leave,      motion,   button,       axis,
                                             frame, axisSource, axisStop, axisDiscrete, axis120};

void capabilities(void *, wl_seat *seat, uint32_t caps) {
    // Capabilities can be announced more than once; the second test keeps a single pointer, so a
    // press is not handled twice.
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !client.pointer) {
        client.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(client.pointer, &pointerListener, nullptr);
    }
}
void seatName(void *, wl_seat *, const char *) {}
const wl_seat_listener seatListener = {capabilities, seatName};

// A client that leaves pings unanswered may be treated as hung.
void ping(void *, xdg_wm_base *shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shellListener = {ping};

// The first configure has to be acknowledged before a buffer may be attached. Later ones commit
// the same buffer again without a second "shown".
void surfaceConfigure(void *, xdg_surface *surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    if (!client.buffer) client.buffer = magentaBuffer();
    wl_surface_attach(client.surface, client.buffer, 0, 0);
    wl_surface_damage(client.surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(client.surface);
    if (!client.shown) {
        client.shown = true;
        say("shown");
    }
}
const xdg_surface_listener surfaceListener = {surfaceConfigure};

// The suggested size is ignored, so the window stays 200 by 120.
void toplevelConfigure(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}
void toplevelClose(void *, xdg_toplevel *) {
    client.running = false;
}
void toplevelBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
void toplevelCapabilities(void *, xdg_toplevel *, wl_array *) {}
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, toplevelBounds,
                                                toplevelCapabilities};

// Called for each global the compositor announces. The data device manager is bound at version 3,
// the first with drag actions and the finished event; of several seats the first is taken.
void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
    auto bind = [&](const wl_interface *kind, uint32_t version) {
        return wl_registry_bind(registry, name, kind, version);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        client.compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        client.shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        client.shell = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !client.seat)
        client.seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 5));
    else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
        client.manager =
            static_cast<wl_data_device_manager *>(bind(&wl_data_device_manager_interface, 3));
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

}  // namespace

int main(int argc, char **argv) {
    // A reader that goes before a slow paste is whole ends its write, not
    // the probe.
    signal(SIGPIPE, SIG_IGN);
    if (argc == 3 && std::strcmp(argv[1], "--own") == 0)
        client.own = argv[2];
    else
        for (int i = 1; i < argc; ++i) client.uriList += std::string(argv[i]) + "\r\n";
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "data_source: no Wayland display\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // Returns once the compositor has announced its globals, so the check below can rely on the
    // pointers.
    wl_display_roundtrip(display);
    if (!client.compositor || !client.shm || !client.shell || !client.seat || !client.manager) {
        std::fprintf(stderr, "data_source: the compositor lacks a global it needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(client.shell, &shellListener, nullptr);
    wl_seat_add_listener(client.seat, &seatListener, nullptr);
    client.device = wl_data_device_manager_get_data_device(client.manager, client.seat);
    client.surface = wl_compositor_create_surface(client.compositor);
    xdg_surface *surface = xdg_wm_base_get_xdg_surface(client.shell, client.surface);
    xdg_surface_add_listener(surface, &surfaceListener, nullptr);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "Data source");
    // This commit carries no buffer on purpose: it asks for the first configure, and
    // surfaceConfigure then draws the window.
    wl_surface_commit(client.surface);
    // Dispatch sends the queued requests, sleeps until events come and runs their handlers; it
    // returns -1 when the connection is lost.
    while (client.running && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
