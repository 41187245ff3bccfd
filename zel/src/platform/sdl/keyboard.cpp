// The keyboard on SDL: key events as the library reports them (a printable
// key's press waits for the character it types), and the modifiers' state.
#include <SDL.h>

#include <bitset>
#include <unordered_map>

#include "../events.h"
#include "sdl_platform.h"

namespace zel::platform::sdl {

namespace {

// Printable keys: SDL reports the key press first and the typed text
// right after it. The press waits for its text, so that the handler gets
// the character as typed (layout and Shift applied); the release reports the
// character its press produced.
struct PendingPress {
    bool active = false;
    Window *window = nullptr;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    int fallback = 0;  // the key's own character, for presses that type nothing
    bool repeat = false;
};
PendingPress pending;
std::unordered_map<int, int> characterOfScancode;
// The named keys whose press was reported: a release is reported only after
// its press, as a printable key's is (it needs the character typed).
std::bitset<SDL_NUM_SCANCODES> namedKeyDown;
// The key whose press ended a compose sequence: its repeats are no key
// either.
SDL_Scancode composedKey = SDL_SCANCODE_UNKNOWN;

}  // namespace

void deliverPending(int character) {
    if (!pending.active) return;
    pending.active = false;
    if (character == 0) character = pending.fallback;
    if (character == 0) return;
    characterOfScancode[pending.scancode] = character;
    KeyEvent key;
    key.character = character;
    key.pressed = true;
    key.repeat = pending.repeat;
    inputKey(pending.window, key);
}

namespace {

// The first character of UTF-8 text, when it is Latin-1; 0 otherwise.
int latin1FromUtf8(const char *text) {
    auto *bytes = reinterpret_cast<const unsigned char *>(text);
    if (bytes[0] < 0x80) return bytes[0];
    if ((bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80) {
        int code = ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
        return code <= 0xFF ? code : 0;
    }
    return 0;
}

}  // namespace

void translateKey(const SDL_KeyboardEvent &event, Window *window) {
    bool pressed = event.type == SDL_KEYDOWN;
    KeyEvent key;
    key.pressed = pressed;
    key.repeat = event.repeat != 0;
    if (namedKey(event.keysym.sym, key.systemKey, key.keyStateCode)) {
        deliverPending(0);
        const size_t code = size_t(event.keysym.scancode) % SDL_NUM_SCANCODES;
        if (!pressed && !namedKeyDown[code]) return;
        namedKeyDown[code] = pressed;
        inputKey(window, key);
        return;
    }
    if (pressed) {
        deliverPending(0);
        if (key.repeat && event.keysym.scancode == composedKey) return;
        composedKey = SDL_SCANCODE_UNKNOWN;
        pending.active = true;
        pending.window = window;
        pending.scancode = event.keysym.scancode;
        pending.repeat = key.repeat;
        pending.fallback = fallbackCharacter(event.keysym.sym, event.keysym.mod);
        return;
    }
    deliverPending(0);
    if (event.keysym.scancode == composedKey) composedKey = SDL_SCANCODE_UNKNOWN;
    auto found = characterOfScancode.find(event.keysym.scancode);
    if (found == characterOfScancode.end()) return;
    key.character = found->second;
    characterOfScancode.erase(found);
    inputKey(window, key);
}

void textTyped(Window *window, const char *text, bool composed) {
    if (!pending.active || window != pending.window) return;
    if (composed) {
        // The text handler's alone, as an input method's is.
        pending.active = false;
        composedKey = pending.scancode;
        return;
    }
    // A key that types a character beyond Latin-1 (AltGr+E for the euro
    // sign) is the text handler's alone: the keyboard handler would
    // otherwise hear the key's own letter.
    const int character = latin1FromUtf8(text);
    if (character)
        deliverPending(character);
    else
        pending.active = false;
}

bool freshPressWaits(Window *window) {
    return pending.active && !pending.repeat && window && pending.window == window;
}

void forgetKeysOf(Window *window) {
    if (pending.active && pending.window == window) pending.active = false;
}

void resetKeyboard() {
    pending = PendingPress();
    characterOfScancode.clear();
    namedKeyDown.reset();
    composedKey = SDL_SCANCODE_UNKNOWN;
}

int keyStateOnDisplay(int keyStateCode) {
    // SDL keeps the keyboard's state from its events and, when a window gains
    // the focus, from the X server's keymap: keys held down before the window
    // had the focus count too.
    SDL_Keymod mask = KMOD_NONE;
    switch (keyStateCode) {
    case ZEL_KEYSTATE_LCONTROL: mask = KMOD_LCTRL; break;
    case ZEL_KEYSTATE_RCONTROL: mask = KMOD_RCTRL; break;
    case ZEL_KEYSTATE_LSHIFT: mask = KMOD_LSHIFT; break;
    case ZEL_KEYSTATE_RSHIFT: mask = KMOD_RSHIFT; break;
    case ZEL_KEYSTATE_LCOMMAND: mask = KMOD_LGUI; break;
    case ZEL_KEYSTATE_RCOMMAND: mask = KMOD_RGUI; break;
    default: return 0;
    }
    return (SDL_GetModState() & mask) ? 1 : 0;
}

}  // namespace zel::platform::sdl
