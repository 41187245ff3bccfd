// Between the SDL event pump and the pop-up windows (sdl_popup.cpp).
#pragma once

#include <SDL.h>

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

}  // namespace zel::platform
