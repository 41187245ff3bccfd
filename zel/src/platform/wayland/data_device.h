// The watch's data device (data_device.cpp): the seat's selection offered
// by another client, read with a bounded wait, and the files dropped on the
// program's windows. Every call but readOffer is made under the watch's
// lock; the device's events come on the watch's queue.
#pragma once

#include <poll.h>
#include <stdint.h>

#include <string>
#include <vector>

struct wl_display;
struct wl_data_device;
struct wl_data_device_manager;
struct wl_seat;
struct wl_surface;

namespace zel::platform::wayland {

// Makes the device for `seat` (on the queue of `manager`). A compositor
// tells a client's drags to one of its devices (weston: the one made last),
// so this one serves drags as well as the selection.
wl_data_device *startDataDevice(wl_data_device_manager *manager, wl_seat *seat,
                                wl_display *display);
void stopDataDevice();

// The program's windows, whose drops become SDL's drop events for `id`.
void noteDropSurface(wl_surface *surface, uint32_t id);
void forgetDropSurface(wl_surface *surface);

// The pipes of drops being read, for the watch's poll, and their service
// once it returns.
void dropPollFds(std::vector<pollfd> &polled);
void serveDrops();

// Whether the compositor has told this device the selection (or that
// there is none) yet.
bool selectionKnown();
// A read of another client's selection, begun under the lock: false with
// the text (empty) when there is none to read, or it is not text; true
// with the pipe `fd` to read it from.
bool beginOfferRead(int &fd);
// Reads the pipe to its end, without the lock; false with a reason when
// the owner stalls, the text takes too long or is too large. Closes fd.
bool readOffer(int fd, std::string &text, std::string &reason);

// The paths of a text/uri-list: its file URIs without the scheme, with the
// percent escapes decoded; other URIs, and comments, left out.
std::vector<std::string> filePaths(const std::string &uriList);

}  // namespace zel::platform::wayland
