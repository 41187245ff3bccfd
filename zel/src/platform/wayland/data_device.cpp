// The watch's data device (data_device.h). SDL 2.26 reads another client's
// selection giving up after 14 ms without data, so a busy owner's text
// comes back empty or cut; this read waits for each piece as the X11 part's
// does. A compositor may serve only one device's offer of a selection
// (weston: the last one it sent, which goes to the client's first device,
// SDL's): this read then gets nothing, and SDL's is used (system.cpp).
// The device, made after SDL's, is the one weston tells the drags to, so
// it takes the drops of files (SDL 2.26's device handed none of weston's
// drops to a window, and never finished one).
#include "data_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>

#include "../../bounds.h"

namespace zel::platform::wayland {

namespace {

// How long an owner may take to send its first piece and each next one,
// and a whole text at most: as on X11.
constexpr int kPieceMs = 2000;
constexpr int kTotalMs = 60000;
// A uri-list longer than this is no drop of files a user made.
constexpr size_t kMaxUriList = size_t(16) << 20;

const char *const kUriList = "text/uri-list";
// The text types read, best first; all taken as UTF-8.
const char *const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                                  "STRING"};

struct Offer {
    wl_data_offer *offer = nullptr;
    std::vector<std::string> types;
    uint32_t action = 0;  // the drag's, as the compositor chose it
    bool has(const char *type) const {
        return std::find(types.begin(), types.end(), type) != types.end();
    }
};

// A drop's uri-list, read as the pipe brings it.
struct DropRead {
    int fd = -1;
    std::unique_ptr<Offer> offer;  // its listener's data
    uint32_t window = 0;
    std::string data;
    std::chrono::steady_clock::time_point moved;
};

struct Surface {
    wl_surface *surface;
    uint32_t id;
};

struct Device {
    wl_display *display = nullptr;
    wl_data_device *device = nullptr;
    // Offers announced and not yet destroyed.
    std::vector<std::unique_ptr<Offer>> offers;
    Offer *selection = nullptr;
    // Whether the compositor has told the selection: a device made while
    // the program had the keyboard focus hears it only at the next change.
    bool selectionKnown = false;
    // The drag over a window of the program, its window and whether its
    // files are taken.
    Offer *dragged = nullptr;
    uint32_t dragWindow = 0;
    bool accepted = false;
    std::vector<DropRead> drops;
    std::vector<Surface> surfaces;
};

Device *device = nullptr;

Offer *offerOf(wl_data_offer *offer) {
    for (auto &known : device->offers)
        if (known->offer == offer) return known.get();
    return nullptr;
}

void destroyOffer(Offer *offer) {
    if (!offer) return;
    wl_data_offer_destroy(offer->offer);
    auto &offers = device->offers;
    offers.erase(
        std::remove_if(offers.begin(), offers.end(),
                       [&](const std::unique_ptr<Offer> &known) { return known.get() == offer; }),
        offers.end());
}

void offerType(void *data, wl_data_offer *, const char *type) {
    if (type) static_cast<Offer *>(data)->types.push_back(type);
}
void sourceActions(void *, wl_data_offer *, uint32_t) {}
void offerAction(void *data, wl_data_offer *, uint32_t action) {
    static_cast<Offer *>(data)->action = action;
}
const wl_data_offer_listener offerListener = {offerType, sourceActions, offerAction};

void dataOffer(void *, wl_data_device *, wl_data_offer *offer) {
    auto known = std::make_unique<Offer>();
    known->offer = offer;
    wl_data_offer_add_listener(offer, &offerListener, known.get());
    device->offers.push_back(std::move(known));
}

void endDrag() {
    destroyOffer(device->dragged);
    device->dragged = nullptr;
    device->dragWindow = 0;
    device->accepted = false;
}

void dragEnter(void *, wl_data_device *, uint32_t serial, wl_surface *surface, wl_fixed_t,
               wl_fixed_t, wl_data_offer *offer) {
    endDrag();
    device->dragged = offerOf(offer);
    for (const Surface &known : device->surfaces)
        if (surface && known.surface == surface) device->dragWindow = known.id;
    if (!device->dragged) return;
    // Files only, copied, and only onto a window of the program's (not its
    // decoration or a pop-up).
    device->accepted = device->dragWindow && device->dragged->has(kUriList);
    wl_data_offer_accept(offer, serial, device->accepted ? kUriList : nullptr);
    if (device->accepted)
        wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY,
                                  WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
}
void dragLeave(void *, wl_data_device *) {
    endDrag();
}
void dragMotion(void *, wl_data_device *, uint32_t, wl_fixed_t, wl_fixed_t) {}
void dragDrop(void *, wl_data_device *) {
    if (!device->dragged || !device->accepted) {
        endDrag();
        return;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        endDrag();
        return;
    }
    Offer *offer = device->dragged;
    wl_data_offer_receive(offer->offer, kUriList, ends[1]);
    close(ends[1]);
    // The read owns the offer from here: it is finished once read.
    DropRead drop;
    drop.fd = ends[0];
    drop.window = device->dragWindow;
    drop.moved = std::chrono::steady_clock::now();
    auto &offers = device->offers;
    for (auto at = offers.begin(); at != offers.end(); ++at)
        if (at->get() == offer) {
            drop.offer = std::move(*at);
            offers.erase(at);
            break;
        }
    device->drops.push_back(std::move(drop));
    device->dragged = nullptr;
    device->dragWindow = 0;
    device->accepted = false;
    wl_display_flush(device->display);
}
void selection(void *, wl_data_device *, wl_data_offer *offer) {
    Offer *now = offerOf(offer);
    if (device->selection != now) destroyOffer(device->selection);
    device->selection = now;
    device->selectionKnown = true;
}
const wl_data_device_listener deviceListener = {dataOffer,  dragEnter, dragLeave,
                                                dragMotion, dragDrop,  selection};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The drop's paths as SDL's drop events, one for each file.
void deliver(const DropRead &drop) {
    for (const std::string &path : filePaths(drop.data)) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_DROPFILE;
        event.drop.windowID = drop.window;
        event.drop.file = SDL_strdup(path.c_str());
        if (event.drop.file && SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
    }
}

}  // namespace

std::vector<std::string> filePaths(const std::string &uriList) {
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < uriList.size()) {
        size_t end = uriList.find('\n', at);
        if (end == std::string::npos) end = uriList.size();
        std::string line = uriList.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // file:///path, or file://localhost/path; another host's file is
        // not this machine's.
        const std::string scheme = "file://";
        if (line.size() <= scheme.size() ||
            !std::equal(scheme.begin(), scheme.end(), line.begin(),
                        [](char a, char b) { return std::tolower(a) == b; }))
            continue;
        std::string rest = line.substr(scheme.size());
        if (rest.compare(0, 10, "localhost/") == 0) rest.erase(0, 9);
        if (rest.empty() || rest[0] != '/') continue;
        std::string path;
        bool sound = true;
        for (size_t i = 0; i < rest.size() && sound; ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            const int high = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
            const int low = high >= 0 ? hexDigit(rest[i + 2]) : -1;
            // A bad escape or a NUL in the name: no path.
            sound = low >= 0 && (high || low);
            if (sound) path += char(high * 16 + low);
            i += 2;
        }
        if (sound) paths.push_back(std::move(path));
    }
    return paths;
}

wl_data_device *startDataDevice(wl_data_device_manager *manager, wl_seat *seat,
                                wl_display *display) {
    if (device || !manager || !seat) return device ? device->device : nullptr;
    wl_data_device *made = wl_data_device_manager_get_data_device(manager, seat);
    if (!made) return nullptr;
    device = new Device;
    device->display = display;
    device->device = made;
    wl_data_device_add_listener(made, &deviceListener, nullptr);
    return made;
}

// Only as SDL's connection ends: an offer sent to a released device before
// the compositor heard the release makes libwayland 1.21 end the
// connection.
void stopDataDevice() {
    if (!device) return;
    for (DropRead &drop : device->drops) {
        close(drop.fd);
        wl_data_offer_destroy(drop.offer->offer);
    }
    for (auto &offer : device->offers) wl_data_offer_destroy(offer->offer);
    wl_data_device_release(device->device);
    delete device;
    device = nullptr;
}

void noteDropSurface(wl_surface *surface, uint32_t id) {
    if (!device || !surface) return;
    device->surfaces.push_back(Surface{surface, id});
}

void forgetDropSurface(wl_surface *surface) {
    if (!device) return;
    auto &surfaces = device->surfaces;
    surfaces.erase(std::remove_if(surfaces.begin(), surfaces.end(),
                                  [&](const Surface &known) { return known.surface == surface; }),
                   surfaces.end());
}

void dropPollFds(std::vector<pollfd> &polled) {
    if (!device) return;
    for (const DropRead &drop : device->drops) polled.push_back({drop.fd, POLLIN, 0});
}

void serveDrops() {
    if (!device) return;
    const auto now = std::chrono::steady_clock::now();
    auto &drops = device->drops;
    for (size_t i = 0; i < drops.size();) {
        DropRead &drop = drops[i];
        bool ended = false, whole = false;
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(drop.fd, buffer, sizeof buffer);
            if (got > 0) {
                drop.moved = now;
                if (drop.data.size() + size_t(got) > kMaxUriList) {
                    ended = true;
                    break;
                }
                drop.data.append(buffer, size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got == 0) ended = whole = true;
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ended = true;
            break;
        }
        if (now - drop.moved > std::chrono::milliseconds(kPieceMs)) ended = true;
        if (!ended) {
            ++i;
            continue;
        }
        close(drop.fd);
        if (whole) {
            // A finish without the action the compositor chose is an error.
            const uint32_t action = drop.offer->action;
            if (action == WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY ||
                action == WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE)
                wl_data_offer_finish(drop.offer->offer);
            deliver(drop);
        }
        wl_data_offer_destroy(drop.offer->offer);
        drops.erase(drops.begin() + long(i));
    }
    wl_display_flush(device->display);
}

bool selectionKnown() {
    return device && device->selectionKnown;
}

bool beginOfferRead(int &fd) {
    fd = -1;
    if (!device || !device->selection) return false;
    const Offer &offer = *device->selection;
    for (const char *type : kTextTypes) {
        if (!offer.has(type)) continue;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return false;
        wl_data_offer_receive(offer.offer, type, ends[1]);
        close(ends[1]);
        wl_display_flush(device->display);
        fd = ends[0];
        return true;
    }
    return false;
}

bool readOffer(int fd, std::string &text, std::string &reason) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(kTotalMs);
    std::string got;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const auto now = Clock::now();
        const int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
        const int wait = std::max(0, std::min(kPieceMs, left));
        pollfd polled = {fd, POLLIN, 0};
        const int ready = poll(&polled, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ok = false;
            reason = left <= kPieceMs ? "the clipboard's text took more than 60 s to come"
                     : got.empty()    ? "the clipboard's owner did not answer within 2 s"
                                      : "the clipboard's owner stopped sending for 2 s";
            break;
        }
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ok = false;
            reason = "the clipboard's text could not be read";
            break;
        }
        if (count == 0) break;
        if (got.size() + size_t(count) > kMaxClipboardBytes) {
            ok = false;
            reason = "the clipboard's text is larger than 256 MiB";
            break;
        }
        got.append(buffer, size_t(count));
    }
    close(fd);
    if (ok) text = std::move(got);
    return ok;
}

}  // namespace zel::platform::wayland
