/*
 * Sorts SDL keycodes into two kinds for the keyboard code: keys with a code of their own, found in
 * a table, and the rest, for which a character is worked out from the keycode. translateKey asks
 * namedKey first and calls fallbackCharacter only for presses the table doesn't hold.
 */
#include "sdl_platform.h"

#include "zel.h"

namespace zel::platform {

namespace {

struct NamedKey {
    SDL_Keycode key;
    int systemKey;
    int keyStateCode;
};

// Left and right modifiers share a systemKey and differ in keyStateCode, which is 0 for keys
// without a side. Keypad digits are absent, so they count as printable keys.
const NamedKey kNamedKeys[] = {
    {SDLK_F1, 1, 0},  {SDLK_F2, 2, 0},   {SDLK_F3, 3, 0},   {SDLK_F4, 4, 0},
    {SDLK_F5, 5, 0},  {SDLK_F6, 6, 0},   {SDLK_F7, 7, 0},   {SDLK_F8, 8, 0},
    {SDLK_F9, 9, 0},  {SDLK_F10, 10, 0}, {SDLK_F11, 11, 0}, {SDLK_F12, 12, 0},
    {SDLK_LEFT, ZEL_KEY_LEFT, 0},
    {SDLK_UP, ZEL_KEY_UP, 0},
    {SDLK_RIGHT, ZEL_KEY_RIGHT, 0},
    {SDLK_DOWN, ZEL_KEY_DOWN, 0},
    {SDLK_PAGEUP, ZEL_KEY_PAGE_UP, 0},
    {SDLK_PAGEDOWN, ZEL_KEY_PAGE_DOWN, 0},
    {SDLK_HOME, ZEL_KEY_HOME, 0},
    {SDLK_END, ZEL_KEY_END, 0},
    {SDLK_INSERT, ZEL_KEY_INSERT, 0},
    {SDLK_DELETE, ZEL_KEY_DELETE, 0},
    {SDLK_CAPSLOCK, ZEL_KEY_CAPS_LOCK, 0},
    {SDLK_LSHIFT, ZEL_KEY_SHIFT, ZEL_KEYSTATE_LSHIFT},
    {SDLK_RSHIFT, ZEL_KEY_SHIFT, ZEL_KEYSTATE_RSHIFT},
    {SDLK_LCTRL, ZEL_KEY_CONTROL, ZEL_KEYSTATE_LCONTROL},
    {SDLK_RCTRL, ZEL_KEY_CONTROL, ZEL_KEYSTATE_RCONTROL},
    {SDLK_LGUI, ZEL_KEY_COMMAND, ZEL_KEYSTATE_LCOMMAND},
    {SDLK_RGUI, ZEL_KEY_COMMAND, ZEL_KEYSTATE_RCOMMAND},
    {SDLK_ESCAPE, ZEL_KEY_ESCAPE, 0},
    {SDLK_TAB, ZEL_KEY_TAB, 0},
    {SDLK_BACKSPACE, ZEL_KEY_BACKSPACE, 0},
    {SDLK_RETURN, ZEL_KEY_ENTER, 0},
    {SDLK_KP_ENTER, ZEL_KEY_ENTER, 0},
    {SDLK_KP_MULTIPLY, ZEL_KEY_KP_MULTIPLY, 0},
    {SDLK_KP_PLUS, ZEL_KEY_KP_ADD, 0},
    {SDLK_KP_COMMA, ZEL_KEY_KP_SEPARATOR, 0},
    {SDLK_KP_MINUS, ZEL_KEY_KP_SUBTRACT, 0},
    {SDLK_KP_PERIOD, ZEL_KEY_KP_DECIMAL, 0},
    {SDLK_KP_DECIMAL, ZEL_KEY_KP_DECIMAL, 0},
    {SDLK_KP_DIVIDE, ZEL_KEY_KP_DIVIDE, 0},
    {SDLK_NUMLOCKCLEAR, ZEL_KEY_NUM_LOCK, 0},
    {SDLK_PRINTSCREEN, ZEL_KEY_PRINT, 0},
    {SDLK_SCROLLLOCK, ZEL_KEY_SCROLL_LOCK, 0},
    {SDLK_PAUSE, ZEL_KEY_PAUSE, 0},
};

}  // namespace

// On false both outputs are left untouched.
bool namedKey(SDL_Keycode key, int &systemKey, int &keyStateCode) {
    for (const NamedKey &named : kNamedKeys) {
        if (named.key == key) {
            systemKey = named.systemKey;
            keyStateCode = named.keyStateCode;
            return true;
        }
    }
    return false;
}

int fallbackCharacter(SDL_Keycode key, Uint16 modifiers) {
    // SDL gives keys without a character codes far above 255; 0 makes deliverPending drop the
    // press unless text arrives.
    if (key < 32 || key > 255 || key == 127) return 0;
    // Only a to z are shifted: 'a' gives 97 - 97 + 65 = 65, 'A', while Shift+1 stays '1'.
    if ((modifiers & KMOD_SHIFT) && key >= 'a' && key <= 'z') return key - 'a' + 'A';
    return key;
}

}  // namespace zel::platform
