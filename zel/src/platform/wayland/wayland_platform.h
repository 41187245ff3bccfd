// The Wayland part's pieces (wayland/system.cpp fills the seam with them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../platform.h"

struct wl_display;
struct wl_seat;
struct wl_surface;

namespace zel::platform::wayland {

// What the seat the watch follows can do (none before the first window).
// The protocol names no buttons and no wheel: a pointer is taken to have
// three and a wheel, as most have.
MouseCaps seatMouse();

// The watch of the compositor on a queue of the library's own (watch.cpp),
// from the first window to stop: the keyboard's focus and the outputs.
void startWatch(wl_display *display);
void stopWatch();
// Handles what SDL's reads of the connection left on the watch's queue: the
// watch's thread sleeps on the connection, which no longer wakes it for
// events another thread read.
void watchEventsRead();

// The seat the watch follows, from startWatch to stopWatch (null without
// one): the part's only one, whose events come on the watch's queue. Its
// capabilities (wl_seat's bits) as last told, read without the lock.
wl_seat *watchedSeat();
uint32_t seatCapabilities();

// The surface of the program with the keyboard focus (null when another
// client has it), and the one that had it before, as the compositor last
// said (the events SDL has read so far).
struct KeyboardFocus {
    wl_surface *surface = nullptr;
    wl_surface *before = nullptr;
};
KeyboardFocus keyboardFocus();
// Whether the key of evdev code `key` was down when the keyboard focus last
// came to one of the program's surfaces and has not been let go since (the
// events SDL has read so far).
bool keyHeldSinceFocus(uint32_t key);
// Whether SDL's text `text` is the next one a compose sequence ended (SDL
// composes dead keys itself with the locale's compose table where the
// compositor offers no text-input protocol it speaks); true takes it.
bool takeComposed(const char *text);

// Whether the compositor offers server-side decorations (xdg-decoration).
bool serverDecorationsOffered();

// The scale of each output (wl_output.scale, 1 until told), in the order the
// compositor announced them, which is SDL's order of displays.
std::vector<int> outputScales();

// The clipboard's offers, the watch's own (watch.cpp says why not SDL's).
// The program's text is offered with the serial of the last key or button
// press of the seat; before any, it is kept and offered at the first
// (*kept).
bool offerClipboard(const std::string &text, bool &kept, std::string &reason);
// Whether the last text offered has been (it waits for no input event).
bool clipboardOffered();
// A read of the clipboard: the program's own text (Own), none to read
// while the program has no keyboard focus (Hidden, with a reason), or
// another client's (Elsewhere).
enum class ClipboardAnswer { Own, Hidden, Elsewhere };
ClipboardAnswer ownClipboard(std::string &text, std::string &reason);
// Another client's text, read whole with a bounded wait for each piece
// (empty when the selection is none or not text); false with a reason when
// it cannot be read, or with *unknown when the watch has not been told the
// selection (it began while the program had the keyboard focus).
bool readSelection(std::string &text, std::string &reason, bool &unknown);

// The program's windows, for the files dropped on them (SDL's drop events).
void noteSurface(wl_surface *surface, unsigned id);
void forgetSurface(wl_surface *surface);

// The frames of SDL's EGL surface whose alpha the compositor would take for
// transparency (opaque_frame.cpp): what a window's context can do, asked
// once with it current; makeFrameOpaque then sets the alpha of its back
// buffer to 1 before each swap, the program's OpenGL state and the
// frame's colours kept.
struct OpaqueFrame {
    bool needed = false;        // alpha bits, presented as they are
    bool framebuffers = false;  // OpenGL 3.0 or ARB_framebuffer_object
    bool extFramebuffers = false;
    bool indexedMasks = false;  // colour masks per draw buffer (3.0)
    bool discard = false;       // rasterizer discard (3.0, EXT_transform_feedback)
};
OpaqueFrame opaqueFrameOfCurrent();
void makeFrameOpaque(const OpaqueFrame &frame);

}  // namespace zel::platform::wayland
