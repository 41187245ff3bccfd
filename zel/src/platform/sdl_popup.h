// Between the SDL event pump and the pop-up windows (sdl_popup.cpp).
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace zel {
struct Window;
}

namespace zel::platform {

// The owner of the pop-up with that SDL window id and the offset that turns
// the pop-up's coordinates into the owner's client coordinates; null when
// the id is no pop-up.
Window *popupOwner(Uint32 sdlWindowId, int &dx, int &dy);
// Draws the pop-up again (it was uncovered).
void popupExposed(Uint32 sdlWindowId);

// While a pop-up is open the parent holds the pointer (an X grab that lets
// the program's own windows get their events as usual), and a press outside
// the program's windows, seen in the raw X event, is reported as a press of
// the pop-up's owner, which closes the menu. SDL drops a grab it did not
// make whenever the focus changes, so the pump takes it again every turn.
constexpr int kPopupWatchMs = 50;
bool popupsOpen();
void holdPointer();
void popupSystemEvent(const SDL_SysWMmsg &message);
// True (once) when the press of this SDL button was reported from the raw
// event already in this pump.
bool pressReportedOutside(int button);
void endOfPump();

}  // namespace zel::platform
