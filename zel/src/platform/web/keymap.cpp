// The page's key names to the library's key codes, the same keys the
// desktops name (sdl/keymap.cpp). The keypad's keys are told by their
// code, which names the physical key: their KeyboardEvent.key is the
// character they type.
#include <cstring>

#include "web_platform.h"
#include "zel.h"

namespace zel::platform::web {

namespace {

struct NamedKey {
    const char *name;  // KeyboardEvent.key, or .code when byCode
    bool byCode;
    int systemKey;
    int keyStateCode;
};

const NamedKey kNamedKeys[] = {
    {"F1", false, 1, 0},
    {"F2", false, 2, 0},
    {"F3", false, 3, 0},
    {"F4", false, 4, 0},
    {"F5", false, 5, 0},
    {"F6", false, 6, 0},
    {"F7", false, 7, 0},
    {"F8", false, 8, 0},
    {"F9", false, 9, 0},
    {"F10", false, 10, 0},
    {"F11", false, 11, 0},
    {"F12", false, 12, 0},
    {"NumpadMultiply", true, ZEL_KEY_KP_MULTIPLY, 0},
    {"NumpadAdd", true, ZEL_KEY_KP_ADD, 0},
    {"NumpadComma", true, ZEL_KEY_KP_SEPARATOR, 0},
    {"NumpadSubtract", true, ZEL_KEY_KP_SUBTRACT, 0},
    {"NumpadDecimal", true, ZEL_KEY_KP_DECIMAL, 0},
    {"NumpadDivide", true, ZEL_KEY_KP_DIVIDE, 0},
    {"NumpadEnter", true, ZEL_KEY_ENTER, 0},
    {"ShiftLeft", true, ZEL_KEY_SHIFT, ZEL_KEYSTATE_LSHIFT},
    {"ShiftRight", true, ZEL_KEY_SHIFT, ZEL_KEYSTATE_RSHIFT},
    {"ControlLeft", true, ZEL_KEY_CONTROL, ZEL_KEYSTATE_LCONTROL},
    {"ControlRight", true, ZEL_KEY_CONTROL, ZEL_KEYSTATE_RCONTROL},
    {"MetaLeft", true, ZEL_KEY_COMMAND, ZEL_KEYSTATE_LCOMMAND},
    {"MetaRight", true, ZEL_KEY_COMMAND, ZEL_KEYSTATE_RCOMMAND},
    {"OSLeft", true, ZEL_KEY_COMMAND, ZEL_KEYSTATE_LCOMMAND},  // older browsers' Meta
    {"OSRight", true, ZEL_KEY_COMMAND, ZEL_KEYSTATE_RCOMMAND},
    {"ArrowLeft", false, ZEL_KEY_LEFT, 0},
    {"ArrowUp", false, ZEL_KEY_UP, 0},
    {"ArrowRight", false, ZEL_KEY_RIGHT, 0},
    {"ArrowDown", false, ZEL_KEY_DOWN, 0},
    {"PageUp", false, ZEL_KEY_PAGE_UP, 0},
    {"PageDown", false, ZEL_KEY_PAGE_DOWN, 0},
    {"Home", false, ZEL_KEY_HOME, 0},
    {"End", false, ZEL_KEY_END, 0},
    {"Insert", false, ZEL_KEY_INSERT, 0},
    {"Delete", false, ZEL_KEY_DELETE, 0},
    {"CapsLock", false, ZEL_KEY_CAPS_LOCK, 0},
    {"Escape", false, ZEL_KEY_ESCAPE, 0},
    {"Tab", false, ZEL_KEY_TAB, 0},
    {"Backspace", false, ZEL_KEY_BACKSPACE, 0},
    {"Enter", false, ZEL_KEY_ENTER, 0},
    {"NumLock", false, ZEL_KEY_NUM_LOCK, 0},
    {"PrintScreen", false, ZEL_KEY_PRINT, 0},
    {"ScrollLock", false, ZEL_KEY_SCROLL_LOCK, 0},
    {"Pause", false, ZEL_KEY_PAUSE, 0},
};

}  // namespace

bool namedKey(const char *key, const char *code, int &systemKey, int &keyStateCode) {
    // By code first: a keypad key names the character it types.
    for (const bool byCode : {true, false}) {
        const char *name = byCode ? code : key;
        for (const NamedKey &named : kNamedKeys) {
            if (named.byCode == byCode && std::strcmp(named.name, name) == 0) {
                systemKey = named.systemKey;
                keyStateCode = named.keyStateCode;
                return true;
            }
        }
    }
    return false;
}

}  // namespace zel::platform::web
