// The compositor watched on a queue of the library's own (wayland_platform.h):
// the seat (the part's only binding of it: the mouse query reads its
// capabilities, the pop-ups make their pointer and keyboard of it), a
// keyboard and a pointer of it, for where the keyboard focus is, the serials
// of input events and the keyboard's compose sequences, the outputs, for
// their scales, and the clipboard. A thread of the library's reads the connection for that queue
// while the program waits or runs (the libwayland way of several readers,
// beside SDL's), so that another client's paste is served at any time; the
// queue's events are handled under the watch's lock, by that thread or by a
// call that needs them up to date.
//
// The clipboard is the library's own rather than SDL's: SDL 2.26 offers a
// text set before any input with serial 0 (a compositor that holds another
// selection refuses it), and gives up a transfer after 14 ms without data
// (a slow reader gets part of the text, a busy owner's text comes back
// empty or cut). The watch's data device (data_device.h) sets the selection
// and reads another client's (where the compositor serves it: weston serves
// SDL's device only); a compositor tells a client's drags to one of its
// devices (weston: the one made last), so it takes the drops of files as
// well.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data_device.h"
#include "wayland_platform.h"

namespace zel::platform::wayland {

namespace {

// How long a paste may stand still.
constexpr int kPieceMs = 2000;

// The text types offered, all UTF-8.
const char *const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT"};

struct Output {
    uint32_t name = 0;  // the registry's
    wl_output *output = nullptr;
    int scale = 1;
};

// A paste of the program's text by another client, written as the pipe
// takes it.
struct Writer {
    int fd = -1;
    std::shared_ptr<const std::string> text;
    size_t at = 0;
    std::chrono::steady_clock::time_point moved;
};

struct Watch {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_display *wrapper = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    // The seat's capabilities, as last told, for the pop-ups' reads without
    // the lock.
    std::atomic<uint32_t> capabilities{0};
    wl_keyboard *keyboard = nullptr;
    wl_pointer *pointer = nullptr;
    wl_data_device_manager *manager = nullptr;
    wl_data_device *device = nullptr;
    std::vector<Output> outputs;
    // The surface with the keyboard focus, and the one that had it before.
    wl_surface *focus = nullptr;
    wl_surface *before = nullptr;
    // The keys (evdev codes) down when the focus came, not let go since.
    std::bitset<256> heldSinceFocus;
    // The keyboard as SDL reads it: its keymap and state, and the compose
    // sequences of the locale's table (as SDL feeds them), for the texts
    // that ended one, which SDL has not yet reported.
    xkb_context *xkb = nullptr;
    xkb_keymap *keymap = nullptr;
    xkb_state *keys = nullptr;
    xkb_compose_table *composeTable = nullptr;
    xkb_compose_state *compose = nullptr;
    std::deque<std::string> composed;
    // The last key or button press: the serial a selection is set with.
    uint32_t serial = 0;
    bool hasSerial = false;
    // The program's clipboard text, its source while it is the selection,
    // and whether it waits for an input event's serial.
    std::shared_ptr<const std::string> text;
    wl_data_source *source = nullptr;
    bool offerWaits = false;
    std::vector<Writer> writers;

    std::mutex lock;
    std::thread thread;
    int wake = -1;  // an eventfd that ends the thread's poll
    bool stopping = false;
};

Watch *watch = nullptr;

void wakeThread() {
    const uint64_t one = 1;
    if (watch->wake >= 0 && write(watch->wake, &one, sizeof one) < 0) {
        // Full: the thread wakes anyway.
    }
}

// ---- The program's text as the selection

void sourceTarget(void *, wl_data_source *, const char *) {}
void sourceSend(void *, wl_data_source *source, const char *, int32_t fd) {
    if (source != watch->source || !watch->text) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    watch->writers.push_back(Writer{fd, watch->text, 0, std::chrono::steady_clock::now()});
    wakeThread();
}
void sourceCancelled(void *, wl_data_source *source) {
    // Another client's selection took its place.
    if (source == watch->source) watch->source = nullptr;
    wl_data_source_destroy(source);
}
void sourceDropPerformed(void *, wl_data_source *) {}
void sourceFinished(void *, wl_data_source *) {}
void sourceAction(void *, wl_data_source *, uint32_t) {}
const wl_data_source_listener sourceListener = {
    sourceTarget, sourceSend, sourceCancelled, sourceDropPerformed, sourceFinished, sourceAction};

// Sets the program's text as the seat's selection, or none to empty it.
void setSelection() {
    if (!watch->device) return;
    if (watch->source) wl_data_source_destroy(watch->source);
    watch->source = nullptr;
    if (watch->text && !watch->text->empty()) {
        watch->source = wl_data_device_manager_create_data_source(watch->manager);
        if (watch->source) {
            for (const char *type : kTextTypes) wl_data_source_offer(watch->source, type);
            wl_data_source_add_listener(watch->source, &sourceListener, nullptr);
        }
    }
    wl_data_device_set_selection(watch->device, watch->source, watch->serial);
    wl_display_flush(watch->display);
}

// ---- Input: the keyboard's focus and the serials

void noteSerial(uint32_t serial) {
    watch->serial = serial;
    watch->hasSerial = true;
    if (watch->offerWaits) {
        watch->offerWaits = false;
        setSelection();
    }
}

// The locale's compose table, as SDL picks it.
xkb_compose_table *composeTable(xkb_context *context) {
    const char *locale = std::getenv("LC_ALL");
    if (!locale || !*locale) locale = std::getenv("LC_CTYPE");
    if (!locale || !*locale) locale = std::getenv("LANG");
    if (!locale || !*locale) locale = "C";
    return xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
}

void forgetKeymap() {
    xkb_state_unref(watch->keys);
    xkb_keymap_unref(watch->keymap);
    watch->keys = nullptr;
    watch->keymap = nullptr;
}

void keymap(void *, wl_keyboard *, uint32_t format, int32_t fd, uint32_t size) {
    forgetKeymap();
    void *map = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0
                    ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                    : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED) return;
    if (!watch->xkb) watch->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (watch->xkb) {
        // The text ends with a zero byte.
        watch->keymap =
            xkb_keymap_new_from_buffer(watch->xkb, static_cast<const char *>(map),
                                       strnlen(static_cast<const char *>(map), size),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        watch->keys = watch->keymap ? xkb_state_new(watch->keymap) : nullptr;
        if (!watch->composeTable) {
            watch->composeTable = composeTable(watch->xkb);
            if (watch->composeTable)
                watch->compose =
                    xkb_compose_state_new(watch->composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
        }
    }
    munmap(map, size);
}

// A key pressed, fed to the compose sequences as SDL feeds it: the key's
// one keysym; a text that ends a sequence is kept until SDL reports it
// (not with Control held, when SDL reports no text).
void composeKey(uint32_t code) {
    if (!watch->keys || !watch->compose) return;
    const xkb_keysym_t *syms = nullptr;
    if (xkb_state_key_get_syms(watch->keys, code + 8, &syms) != 1) return;
    if (xkb_compose_state_feed(watch->compose, syms[0]) != XKB_COMPOSE_FEED_ACCEPTED ||
        xkb_compose_state_get_status(watch->compose) != XKB_COMPOSE_COMPOSED)
        return;
    char text[64];
    const int length = xkb_compose_state_get_utf8(watch->compose, text, sizeof text);
    if (length <= 0 || size_t(length) >= sizeof text ||
        xkb_state_mod_name_is_active(watch->keys, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        return;
    // A text SDL never reported (its window closed) is not kept long.
    if (watch->composed.size() >= 16) watch->composed.pop_front();
    watch->composed.emplace_back(text, size_t(length));
}
void enter(void *, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *keys) {
    watch->focus = surface;
    watch->heldSinceFocus.reset();
    const uint32_t *codes = static_cast<const uint32_t *>(keys->data);
    for (size_t i = 0; i < keys->size / sizeof *codes; ++i)
        if (codes[i] < watch->heldSinceFocus.size()) watch->heldSinceFocus[codes[i]] = true;
}
void leave(void *, wl_keyboard *, uint32_t, wl_surface *surface) {
    watch->before = surface;
    watch->focus = nullptr;
}
void key(void *, wl_keyboard *, uint32_t serial, uint32_t, uint32_t code, uint32_t state) {
    if (code < watch->heldSinceFocus.size()) watch->heldSinceFocus[code] = false;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    composeKey(code);
    noteSerial(serial);
}
void modifiers(void *, wl_keyboard *, uint32_t, uint32_t depressed, uint32_t latched,
               uint32_t locked, uint32_t group) {
    if (watch->keys) xkb_state_update_mask(watch->keys, depressed, latched, locked, 0, 0, group);
}
void repeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keymap, enter, leave, key, modifiers, repeatInfo};

void pointerEnter(void *, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t) {}
void pointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) {}
void pointerMotion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointerButton(void *, wl_pointer *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) noteSerial(serial);
}
void pointerAxis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void *, wl_pointer *) {}
void pointerAxisSource(void *, wl_pointer *, uint32_t) {}
void pointerAxisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void *, wl_pointer *, uint32_t, int32_t) {}
void pointerAxis120(void *, wl_pointer *, uint32_t, int32_t) {}
const wl_pointer_listener pointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxis120};

void seatCapabilities(void *, wl_seat *seat, uint32_t capabilities) {
    watch->capabilities = capabilities;
    const bool keys = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keys && !watch->keyboard) {
        watch->keyboard = wl_seat_get_keyboard(seat);
        if (watch->keyboard) wl_keyboard_add_listener(watch->keyboard, &keyboardListener, nullptr);
    } else if (!keys && watch->keyboard) {
        wl_keyboard_destroy(watch->keyboard);
        watch->keyboard = nullptr;
        watch->focus = watch->before = nullptr;
        watch->heldSinceFocus.reset();
        forgetKeymap();
    }
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && !watch->pointer) {
        watch->pointer = wl_seat_get_pointer(seat);
        if (watch->pointer) wl_pointer_add_listener(watch->pointer, &pointerListener, nullptr);
    } else if (!pointer && watch->pointer) {
        wl_pointer_destroy(watch->pointer);
        watch->pointer = nullptr;
    }
}
void seatName(void *, wl_seat *, const char *) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

// ---- Outputs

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

// Whether the compositor offers server-side decorations (xdg-decoration).
std::atomic<bool> decorationsOffered{false};

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) decorationsOffered = true;
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !watch->seat) {
        // One seat, as SDL takes, for the whole part (the pop-ups make their
        // pointer and keyboard of it); version 5 has the pointer's frames
        // and axis sources the pop-ups follow.
        watch->seat = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        if (watch->seat) wl_seat_add_listener(watch->seat, &seatListener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        // Version 2 tells the scale.
        auto *output =
            static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        if (!output) return;
        watch->outputs.push_back(Output{name, output, 1});
        wl_output_add_listener(output, &outputListener, nullptr);
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 && version >= 3 &&
               !watch->manager) {
        // Version 3: drops with actions and their finish, and a data
        // device that can be released.
        watch->manager = static_cast<wl_data_device_manager *>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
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

// ---- The thread

// Writes what each pipe takes; drops a paste that took nothing for
// kPieceMs or whose reader went.
void serveWriters() {
    const auto now = std::chrono::steady_clock::now();
    auto &writers = watch->writers;
    for (size_t i = 0; i < writers.size();) {
        Writer &writer = writers[i];
        bool done = false;
        while (writer.at < writer.text->size()) {
            const ssize_t wrote =
                write(writer.fd, writer.text->data() + writer.at, writer.text->size() - writer.at);
            if (wrote > 0) {
                writer.at += size_t(wrote);
                writer.moved = now;
                continue;
            }
            if (wrote < 0 && errno == EINTR) continue;
            done = !(wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
        if (writer.at >= writer.text->size()) done = true;
        if (now - writer.moved > std::chrono::milliseconds(kPieceMs)) done = true;
        if (done) {
            close(writer.fd);
            writers.erase(writers.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void run() {
    // A reader that left makes a write fail (EPIPE) rather than end the
    // process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = wl_display_get_fd(watch->display);
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(watch->lock);
            if (watch->stopping) return;
            while (wl_display_prepare_read_queue(watch->display, watch->queue) != 0)
                wl_display_dispatch_queue_pending(watch->display, watch->queue);
            polled.assign({{fd, POLLIN, 0}, {watch->wake, POLLIN, 0}});
            for (const Writer &writer : watch->writers) polled.push_back({writer.fd, POLLOUT, 0});
            dropPollFds(polled);
        }
        wl_display_flush(watch->display);
        // While pastes are served or drops read, often enough to drop a
        // stalled one.
        const int timeout = polled.size() > 2 ? 250 : -1;
        const int ready = poll(polled.data(), polled.size(), timeout);
        if (ready > 0 && (polled[0].revents & (POLLIN | POLLERR | POLLHUP)))
            wl_display_read_events(watch->display);
        else
            wl_display_cancel_read(watch->display);
        uint64_t count = 0;
        if (ready > 0 && (polled[1].revents & POLLIN) &&
            read(watch->wake, &count, sizeof count) < 0) {
            // Nothing to drain.
        }
        std::lock_guard<std::mutex> hold(watch->lock);
        wl_display_dispatch_queue_pending(watch->display, watch->queue);
        serveWriters();
        serveDrops();
        // The connection is gone: nothing more comes.
        if (ready > 0 && (polled[0].revents & (POLLERR | POLLHUP))) return;
    }
}

// The events the queue holds, handled; the watch's lock held.
void catchUp() {
    wl_display_dispatch_queue_pending(watch->display, watch->queue);
}

}  // namespace

void startWatch(wl_display *display) {
    if (watch || !display) return;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = queue ? static_cast<wl_display *>(wl_proxy_create_wrapper(display)) : nullptr;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!wrapper || wake < 0) {
        if (wake >= 0) close(wake);
        if (wrapper) wl_proxy_wrapper_destroy(wrapper);
        if (queue) wl_event_queue_destroy(queue);
        return;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    watch = new Watch;
    watch->display = display;
    watch->queue = queue;
    watch->wrapper = wrapper;
    watch->wake = wake;
    watch->registry = wl_display_get_registry(wrapper);
    if (watch->registry) wl_registry_add_listener(watch->registry, &registryListener, nullptr);
    // The globals, then the seat's capabilities and the outputs' scales, then
    // the keyboard's focus: the state at the start is known on return.
    for (int trip = 0; trip < 3; ++trip) {
        if (wl_display_roundtrip_queue(display, queue) < 0) break;
        if (trip == 0) watch->device = startDataDevice(watch->manager, watch->seat, display);
    }
    try {
        watch->thread = std::thread(run);
    } catch (...) {
        // Without the thread the queue is read by the calls that need it.
    }
}

void watchEventsRead() {
    if (!watch) return;
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
}

bool takeComposed(const char *text) {
    if (!watch) return false;
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
    // The texts before it SDL did not report.
    for (auto at = watch->composed.begin(); at != watch->composed.end(); ++at)
        if (*at == text) {
            watch->composed.erase(watch->composed.begin(), at + 1);
            return true;
        }
    return false;
}

bool keyHeldSinceFocus(uint32_t key) {
    if (!watch) return false;
    std::lock_guard<std::mutex> hold(watch->lock);
    // SDL's key-down may come from the events read in this turn.
    catchUp();
    return key < watch->heldSinceFocus.size() && watch->heldSinceFocus[key];
}

void stopWatch() {
    if (!watch) return;
    {
        std::lock_guard<std::mutex> hold(watch->lock);
        watch->stopping = true;
        wakeThread();
    }
    if (watch->thread.joinable()) watch->thread.join();
    for (Writer &writer : watch->writers) close(writer.fd);
    if (watch->source) wl_data_source_destroy(watch->source);
    stopDataDevice();
    if (watch->manager) wl_data_device_manager_destroy(watch->manager);
    for (Output &output : watch->outputs) wl_output_destroy(output.output);
    if (watch->keyboard) wl_keyboard_destroy(watch->keyboard);
    forgetKeymap();
    xkb_compose_state_unref(watch->compose);
    xkb_compose_table_unref(watch->composeTable);
    xkb_context_unref(watch->xkb);
    if (watch->pointer) wl_pointer_destroy(watch->pointer);
    if (watch->seat) wl_seat_destroy(watch->seat);
    if (watch->registry) wl_registry_destroy(watch->registry);
    wl_proxy_wrapper_destroy(watch->wrapper);
    wl_event_queue_destroy(watch->queue);
    close(watch->wake);
    delete watch;
    watch = nullptr;
    decorationsOffered = false;
}

bool serverDecorationsOffered() {
    return decorationsOffered;
}

wl_seat *watchedSeat() {
    return watch ? watch->seat : nullptr;
}

uint32_t seatCapabilities() {
    return watch ? watch->capabilities.load() : 0;
}

KeyboardFocus keyboardFocus() {
    KeyboardFocus focus;
    if (!watch) return focus;
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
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
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
    for (const Output &output : watch->outputs) scales.push_back(output.scale);
    return scales;
}

bool offerClipboard(const std::string &text, bool &kept, std::string &reason) {
    kept = false;
    if (!watch || !watch->device) {
        reason = "the compositor has no clipboard for this seat (Wayland)";
        return false;
    }
    auto copy = std::make_shared<const std::string>(text);
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
    watch->text = std::move(copy);
    if (!watch->hasSerial) {
        // The compositor takes a selection only with an input event's
        // serial: the first key or click offers it.
        watch->offerWaits = true;
        kept = true;
        return true;
    }
    setSelection();
    return true;
}

bool clipboardOffered() {
    if (!watch) return false;
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
    return !watch->offerWaits;
}

ClipboardAnswer ownClipboard(std::string &text, std::string &reason) {
    if (!watch) return ClipboardAnswer::Elsewhere;
    std::lock_guard<std::mutex> hold(watch->lock);
    catchUp();
    // The program's own text, while it is the selection or waits to be.
    if (watch->text && (watch->source || watch->offerWaits)) {
        text = *watch->text;
        return ClipboardAnswer::Own;
    }
    if (!watch->focus) {
        reason =
            "the compositor shows the clipboard only to the program with the keyboard "
            "focus (Wayland)";
        return ClipboardAnswer::Hidden;
    }
    return ClipboardAnswer::Elsewhere;
}

bool readSelection(std::string &text, std::string &reason, bool &unknown) {
    unknown = false;
    int fd = -1;
    {
        if (!watch) return unknown = true, false;
        std::lock_guard<std::mutex> hold(watch->lock);
        catchUp();
        if (!selectionKnown()) return unknown = true, false;
        if (!beginOfferRead(fd)) {
            // No selection, or none of text.
            text.clear();
            return true;
        }
    }
    return readOffer(fd, text, reason);
}

void noteSurface(wl_surface *surface, unsigned id) {
    if (!watch) return;
    std::lock_guard<std::mutex> hold(watch->lock);
    noteDropSurface(surface, id);
}

void forgetSurface(wl_surface *surface) {
    if (!watch) return;
    std::lock_guard<std::mutex> hold(watch->lock);
    forgetDropSurface(surface);
}

}  // namespace zel::platform::wayland
