// Pop-up menus on SDL's Wayland driver, made here as xdg_popups of their
// parent's xdg_surface on SDL's own connection. SDL 2.26 makes its pop-up
// menu windows xdg_popups too, but when libdecor drives the parent (as it
// does whenever libdecor is installed) SDL hands libdecor's frame over as
// the parent's xdg_surface: the request is refused, or the client crashes
// marshalling it, and the window is lost.
//
// The pop-ups listen to the seat through a pointer and a keyboard of their
// own, on an event queue of their own (a client may hold several of each
// for one seat; each hears the focus on any of the client's surfaces): SDL's
// ignore surfaces it did not make, and the grab of a pop-up needs the serial
// of the press that opened it, which SDL keeps to itself.
#pragma once

#include <SDL.h>

#include "../system.h"

namespace zel::platform::wayland {

using system::Popup;
using system::PopupEvent;

// A window of SDL's Wayland driver is open: the first one starts listening
// to the seat. stopPopups: before SDL's video stops, everything made here
// goes.
void startPopups(SDL_Window *window);
void stopPopups();

// SDL's window is made / about to go: the button state SDL keeps for its
// windows is followed here, so that the button events SDL drops are told
// (takeLostButton, system.h).
void noteWindow(SDL_Window *window);
void forgetWindow(SDL_Window *window);
bool takeLostButton(int button, system::LostButton &lost);

// The next event of a pop-up still open, oldest first, after the seat's
// events SDL read were dispatched; false when none.
bool takePopupEvent(PopupEvent &event);

// A pop-up of `parent` (a toplevel SDL window), or of `parentPopup` when
// not null (a submenu), with its top-left corner at (x, y) in the parent's
// surface coordinates; the compositor flips or slides it to keep it on the
// output. Null with SDL's error set when it cannot be made. It grabs the
// seat with the serial of the last press.
Popup *createPopup(SDL_Window *parent, Popup *parentPopup, int x, int y, int width, int height,
                   void *owner);
// Shows the pixels (RGBA rows, top first) once the compositor configured
// the pop-up.
void showPopup(Popup *popup, const unsigned char *rgba, int width, int height);
void destroyPopup(Popup *popup);

}  // namespace zel::platform::wayland
