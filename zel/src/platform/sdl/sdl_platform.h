// The SDL backend's private header: what its files share (the pop-up
// windows, the keyboard translation).
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// ---- Pop-up windows (popup.cpp)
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

// While a pop-up is open the program holds the pointer (an X grab that lets
// its own windows get their events as usual), and a press outside its
// windows, seen in the raw X event, is reported as a press of the pop-up's
// owner, which closes the menu. SDL drops grabs it did not make when the
// pointer crosses its windows or the focus moves; the pump then takes the
// grab again; it looks every kPopupWatchMs.
constexpr int kPopupWatchMs = 10;
bool popupsOpen();
void holdPointer();
void popupSystemEvent(const SDL_SysWMmsg &message);

}  // namespace zel::platform

// ---- Keyboard (keymap.cpp)
// Translation of SDL key codes to the library's key codes.
namespace zel::platform {

// True for a named key: fills its system-key code and, for a left or right
// modifier, its key-state code.
bool namedKey(SDL_Keycode key, int &systemKey, int &keyStateCode);

// The character a printable key stands for when the system types no text for
// it (for example with Control held): its own character, Shift applied to
// letters. 0 when it has none.
int fallbackCharacter(SDL_Keycode key, Uint16 modifiers);

}  // namespace zel::platform
