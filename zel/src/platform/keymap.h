// Translation of SDL key codes to the library's key codes.
#pragma once

#include <SDL.h>

namespace zel::platform {

// True for a named key: fills its system-key code and, for a left or right
// modifier, its key-state code.
bool namedKey(SDL_Keycode key, int &systemKey, int &keyStateCode);

// The character a printable key stands for when the system types no text for
// it (for example with Control held): its own character, Shift applied to
// letters. 0 when it has none.
int fallbackCharacter(SDL_Keycode key, Uint16 modifiers);

}  // namespace zel::platform
