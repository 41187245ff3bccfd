// Gamepads in the browser, through the page's Gamepad API: the pads are
// read (navigator.getGamepads) at each turn of the loop and while it waits,
// and each change since the last reading is reported through inputGamepad.
// Only pads the browser lays out in its standard mapping count, as on the
// desktops only pads with a game-controller mapping do: their button
// places are known. Pads are numbered in the order they are first seen.
// Scripts' virtual pads live in the same table and report the same way.
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "web_platform.h"
#include "zel.h"

namespace zel::platform {

namespace {

struct Pad {
    int32_t id = 0;
    int slot = -1;  // the browser's index, -1 for a virtual pad
    GamepadState state;
};

struct Change {
    int32_t id;
    int eventCode, control, value;
    std::string name;  // a connection's
};

std::vector<Pad> pads;
std::deque<Change> changes;  // read, not yet reported
// The pads as the reported changes describe them, for gamepadState: a
// handler never sees a change it has not heard.
std::map<int32_t, GamepadState> told;
int32_t nextGamepadId = 1;
bool started = false;
bool virtualOnly = false;

// The standard mapping's buttons in the library's codes (-1: an axis, the
// triggers). Buttons past these (a touchpad on some pads) have no place
// in the standard mapping.
constexpr int kButtonOfStandard[] = {
    ZEL_GAMEPAD_BUTTON_A,
    ZEL_GAMEPAD_BUTTON_B,
    ZEL_GAMEPAD_BUTTON_X,
    ZEL_GAMEPAD_BUTTON_Y,
    ZEL_GAMEPAD_BUTTON_LEFT_SHOULDER,
    ZEL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    -1,
    -1,
    ZEL_GAMEPAD_BUTTON_BACK,
    ZEL_GAMEPAD_BUTTON_START,
    ZEL_GAMEPAD_BUTTON_LEFT_STICK,
    ZEL_GAMEPAD_BUTTON_RIGHT_STICK,
    ZEL_GAMEPAD_BUTTON_DPAD_UP,
    ZEL_GAMEPAD_BUTTON_DPAD_DOWN,
    ZEL_GAMEPAD_BUTTON_DPAD_LEFT,
    ZEL_GAMEPAD_BUTTON_DPAD_RIGHT,
    ZEL_GAMEPAD_BUTTON_GUIDE,
};
constexpr int kStandardButtons = int(sizeof kButtonOfStandard / sizeof *kButtonOfStandard);
constexpr int kLeftTriggerButton = 6, kRightTriggerButton = 7;

Pad *padForId(int32_t id) {
    for (Pad &pad : pads)
        if (pad.id == id) return &pad;
    return nullptr;
}

Pad *padInSlot(int slot) {
    for (Pad &pad : pads)
        if (pad.slot == slot) return &pad;
    return nullptr;
}

// A stick's -1..1 (down and right positive, as the desktops' axes) and a
// trigger's 0..1 in the library's ranges.
int16_t stickPosition(double value) {
    if (!std::isfinite(value)) return 0;
    return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
}
int16_t triggerPosition(double value) {
    if (!std::isfinite(value)) return 0;
    return int16_t(std::lround(std::clamp(value, 0.0, 1.0) * 32767));
}

void setButton(Pad &pad, int button, bool down) {
    const uint32_t bit = uint32_t(1) << button;
    if (down == ((pad.state.buttons & bit) != 0)) return;
    pad.state.buttons = down ? pad.state.buttons | bit : pad.state.buttons & ~bit;
    changes.push_back(
        {pad.id, down ? ZEL_GAMEPAD_BUTTON_DOWN : ZEL_GAMEPAD_BUTTON_UP, button, down ? 1 : 0, {}});
}

void setAxis(Pad &pad, int axis, int16_t value) {
    if (pad.state.axes[axis] == value) return;
    pad.state.axes[axis] = value;
    changes.push_back({pad.id, ZEL_GAMEPAD_AXIS, axis, value, {}});
}

Pad &connect(int slot, const char *name) {
    Pad pad;
    pad.id = nextGamepadId++;
    pad.slot = slot;
    pad.state.name = name;
    pads.push_back(pad);
    changes.push_back({pad.id, ZEL_GAMEPAD_CONNECTED, 0, 0, name});
    return pads.back();
}

void disconnect(int32_t id) {
    pads.erase(
        std::remove_if(pads.begin(), pads.end(), [&](const Pad &pad) { return pad.id == id; }),
        pads.end());
    changes.push_back({id, ZEL_GAMEPAD_DISCONNECTED, 0, 0, {}});
}

// What the pad in the browser's slot shows now, as changes of its record.
void readPad(Pad &pad, const EmscriptenGamepadEvent &seen) {
    for (int b = 0; b < std::min(seen.numButtons, kStandardButtons); ++b)
        if (kButtonOfStandard[b] >= 0) setButton(pad, kButtonOfStandard[b], seen.digitalButton[b]);
    for (int axis = 0; axis < std::min(seen.numAxes, 4); ++axis)
        setAxis(pad, axis, stickPosition(seen.axis[axis]));
    if (seen.numButtons > kLeftTriggerButton)
        setAxis(pad, ZEL_GAMEPAD_AXIS_LEFT_TRIGGER,
                triggerPosition(seen.analogButton[kLeftTriggerButton]));
    if (seen.numButtons > kRightTriggerButton)
        setAxis(pad, ZEL_GAMEPAD_AXIS_RIGHT_TRIGGER,
                triggerPosition(seen.analogButton[kRightTriggerButton]));
}

// Reads the browser's pads: new ones connect, gone ones disconnect, and
// the others' buttons and axes are compared with their records.
void readPads() {
    if (!started || virtualOnly) return;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int slots = emscripten_get_num_gamepads();
    std::vector<int32_t> seenIds;
    for (int slot = 0; slot < slots; ++slot) {
        EmscriptenGamepadEvent seen;
        if (emscripten_get_gamepad_status(slot, &seen) != EMSCRIPTEN_RESULT_SUCCESS) continue;
        if (!seen.connected || std::string(seen.mapping) != "standard") continue;
        Pad *pad = padInSlot(slot);
        // Another pad in the slot of one that went between two readings.
        if (pad && pad->state.name != seen.id) {
            disconnect(pad->id);
            pad = nullptr;
        }
        if (!pad) pad = &connect(slot, seen.id);
        seenIds.push_back(pad->id);
        readPad(*pad, seen);
    }
    std::vector<int32_t> gone;
    for (const Pad &pad : pads)
        if (pad.slot >= 0 && std::find(seenIds.begin(), seenIds.end(), pad.id) == seenIds.end())
            gone.push_back(pad.id);
    for (int32_t id : gone) disconnect(id);
}

void tell(const Change &change) {
    if (change.eventCode == ZEL_GAMEPAD_CONNECTED) {
        GamepadState &state = told[change.id];
        state = GamepadState();
        state.name = change.name;
        return;
    }
    auto found = told.find(change.id);
    if (found == told.end()) return;
    GamepadState &state = found->second;
    switch (change.eventCode) {
        case ZEL_GAMEPAD_DISCONNECTED: told.erase(found); break;
        case ZEL_GAMEPAD_BUTTON_DOWN: state.buttons |= uint32_t(1) << change.control; break;
        case ZEL_GAMEPAD_BUTTON_UP: state.buttons &= ~(uint32_t(1) << change.control); break;
        case ZEL_GAMEPAD_AXIS: state.axes[change.control] = int16_t(change.value); break;
    }
}

}  // namespace

namespace web {

bool gamepadsPending() {
    readPads();
    return !changes.empty();
}

bool dispatchGamepads() {
    readPads();
    if (changes.empty()) return false;
    // A handler may attach or move a virtual pad: its changes wait for the
    // next turn, after these.
    std::deque<Change> taken;
    taken.swap(changes);
    for (const Change &change : taken) {
        tell(change);
        inputGamepad(change.id, change.eventCode, change.control, change.value);
    }
    return true;
}

}  // namespace web

bool startGamepads(std::string &reason) {
    if (started) return true;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
        reason = "the browser gives this page no Gamepad API";
        return false;
    }
    started = true;
    return true;
}

bool gamepadsStarted() {
    return started;
}

void gamepadsVirtualOnly(bool on) {
    virtualOnly = on;
}

bool gamepadState(int32_t id, GamepadState &state) {
    auto found = told.find(id);
    if (found == told.end()) return false;
    state = found->second;
    return true;
}

int32_t attachVirtualGamepad(std::string &reason) {
    // A virtual pad needs no Gamepad API: it is the library's own.
    started = true;
    (void)reason;
    return connect(-1, "Zel virtual pad").id;
}

bool detachVirtualGamepad(int32_t id) {
    const Pad *pad = padForId(id);
    if (!pad || pad->slot >= 0) return false;
    disconnect(id);
    return true;
}

bool setVirtualGamepadButton(int32_t id, int button, bool down) {
    Pad *pad = padForId(id);
    if (!pad || pad->slot >= 0 || button < 0 || button >= ZEL_GAMEPAD_BUTTON_COUNT) return false;
    setButton(*pad, button, down);
    return true;
}

bool setVirtualGamepadAxis(int32_t id, int axis, int value) {
    Pad *pad = padForId(id);
    if (!pad || pad->slot >= 0 || axis < 0 || axis >= ZEL_GAMEPAD_AXIS_COUNT) return false;
    const int low = axis >= ZEL_GAMEPAD_AXIS_LEFT_TRIGGER ? 0 : -32768;
    setAxis(*pad, axis, int16_t(std::clamp(value, low, 32767)));
    return true;
}

}  // namespace zel::platform
