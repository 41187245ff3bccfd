// Gamepads on SDL's game-controller support: every pad SDL has a mapping
// for is opened when it is connected, numbered in connection order, and its
// events are reported through inputGamepad; the state each pad's events
// describe is kept for zelGetGamepadState. Scripts drive SDL's virtual
// joysticks, which reach the program along the same path as a real pad.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "../events.h"
#include "sdl_platform.h"
#include "zel.h"

namespace zel::platform {

namespace {

struct Pad {
    int32_t id = 0;
    SDL_JoystickID instance = -1;
    SDL_GameController *controller = nullptr;
    bool isVirtual = false;
    bool connectionReported = false;
    GamepadState state;
};

std::vector<Pad> pads;
int32_t nextGamepadId = 1;
bool started = false;
bool wanted = false;       // asked for once: started again with the window system
bool virtualOnly = false;  // a scripted run: real pads are left out

static_assert(ZEL_GAMEPAD_BUTTON_COUNT == SDL_CONTROLLER_BUTTON_MAX,
              "the button codes follow SDL_GameControllerButton");
static_assert(ZEL_GAMEPAD_AXIS_COUNT == SDL_CONTROLLER_AXIS_MAX,
              "the axis codes follow SDL_GameControllerAxis");

Pad *padForInstance(SDL_JoystickID instance) {
    for (Pad &pad : pads)
        if (pad.instance == instance) return &pad;
    return nullptr;
}

Pad *padForId(int32_t id) {
    for (Pad &pad : pads)
        if (pad.id == id) return &pad;
    return nullptr;
}

// Opens the pad at SDL's device index unless it is open already, not a
// game controller, or a real pad in a scripted run.
Pad *openDevice(int deviceIndex) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0) return nullptr;
    if (Pad *open = padForInstance(instance)) return open;
    const bool isVirtual = SDL_JoystickIsVirtual(deviceIndex) == SDL_TRUE;
    if ((virtualOnly && !isVirtual) || !SDL_IsGameController(deviceIndex)) return nullptr;
    SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return nullptr;
    Pad pad;
    pad.id = nextGamepadId++;
    pad.instance = instance;
    pad.controller = controller;
    pad.isVirtual = isVirtual;
    const char *name = SDL_GameControllerName(controller);
    pad.state.name = name ? name : "";
    pads.push_back(pad);
    return &pads.back();
}

void reportConnection(Pad &pad) {
    if (pad.connectionReported) return;
    pad.connectionReported = true;
    inputGamepad(pad.id, ZEL_GAMEPAD_CONNECTED, 0, 0);
}

// The virtual joystick behind a pad the script attached; null otherwise.
SDL_Joystick *virtualJoystick(int32_t id) {
    Pad *pad = padForId(id);
    if (!pad || !pad->isVirtual) return nullptr;
    return SDL_GameControllerGetJoystick(pad->controller);
}

}  // namespace

bool startGamepads(std::string &reason) {
    wanted = true;
    if (started) return true;
    // Pads belong to no window: they are heard whichever window (of this
    // program or another) has the focus, and headless, where none has.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        reason = SDL_GetError();
        return false;
    }
    started = true;
    return true;
}

bool gamepadsStarted() { return started; }
void gamepadsVirtualOnly(bool on) { virtualOnly = on; }

void sdl::restartGamepadsIfWanted() {
    std::string reason;
    if (wanted) startGamepads(reason);
}

void sdl::stopGamepads() {
    if (!started) return;
    for (Pad &pad : pads) SDL_GameControllerClose(pad.controller);
    pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

// One event of SDL's game-controller support; returns false for others.
bool sdl::gamepadEvent(const SDL_Event &event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (Pad *pad = openDevice(event.cdevice.which)) reportConnection(*pad);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto gone = std::find_if(pads.begin(), pads.end(), [&](const Pad &pad) {
            return pad.instance == event.cdevice.which;
        });
        if (gone == pads.end()) return true;
        const int32_t id = gone->id;
        const bool reported = gone->connectionReported;
        SDL_GameControllerClose(gone->controller);
        pads.erase(gone);
        if (reported) inputGamepad(id, ZEL_GAMEPAD_DISCONNECTED, 0, 0);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad *pad = padForInstance(event.cbutton.which);
        const int button = event.cbutton.button;
        if (!pad || button >= ZEL_GAMEPAD_BUTTON_COUNT) return true;
        reportConnection(*pad);
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        const uint32_t bit = uint32_t(1) << button;
        if (down == ((pad->state.buttons & bit) != 0)) return true;  // no change
        pad->state.buttons = down ? pad->state.buttons | bit : pad->state.buttons & ~bit;
        const int32_t id = pad->id;  // the handler may change the table
        inputGamepad(id, down ? ZEL_GAMEPAD_BUTTON_DOWN : ZEL_GAMEPAD_BUTTON_UP, button,
                     down ? 1 : 0);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad *pad = padForInstance(event.caxis.which);
        const int axis = event.caxis.axis;
        if (!pad || axis >= ZEL_GAMEPAD_AXIS_COUNT) return true;
        reportConnection(*pad);
        if (pad->state.axes[axis] == event.caxis.value) return true;
        pad->state.axes[axis] = event.caxis.value;
        const int32_t id = pad->id;
        inputGamepad(id, ZEL_GAMEPAD_AXIS, axis, event.caxis.value);
        return true;
    }
    default: return false;
    }
}

bool gamepadState(int32_t id, GamepadState &state) {
    const Pad *pad = padForId(id);
    if (!pad || !pad->connectionReported) return false;
    state = pad->state;
    return true;
}

int32_t attachVirtualGamepad(std::string &reason) {
    if (!startGamepads(reason)) return 0;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // Every button and axis, in SDL's order: joystick button b is
    // controller button b.
    desc.button_mask = (Uint32(1) << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (Uint32(1) << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Zel virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        reason = SDL_GetError();
        return 0;
    }
    // Opened now, so that the script's next lines reach it before the loop
    // has read its connection.
    Pad *pad = openDevice(index);
    if (!pad) {
        reason = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        return 0;
    }
    // A virtual joystick's triggers rest at the bottom of their range.
    SDL_Joystick *joystick = SDL_GameControllerGetJoystick(pad->controller);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return pad->id;
}

bool detachVirtualGamepad(int32_t id) {
    Pad *pad = padForId(id);
    if (!virtualJoystick(id)) return false;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == pad->instance)
            return SDL_JoystickDetachVirtual(index) == 0;
    return false;
}

bool setVirtualGamepadButton(int32_t id, int button, bool down) {
    SDL_Joystick *joystick = virtualJoystick(id);
    if (!joystick || SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) != 0)
        return false;
    // The change becomes an event now, in the script's order: a press and
    // a release in one turn are two events, not none.
    SDL_GameControllerUpdate();
    return true;
}

bool setVirtualGamepadAxis(int32_t id, int axis, int value) {
    SDL_Joystick *joystick = virtualJoystick(id);
    if (!joystick) return false;
    // A trigger takes the joystick axis's whole range for its half range:
    // SDL reports joystick position j as (j + 32768) * 32767 / 65535
    // (rounded down), so the smallest j that gives `value` is set.
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        value = int((std::clamp(value, 0, 32767) * 65535LL + 32766) / 32767 - 32768);
    if (SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(std::clamp(value, -32768, 32767))) != 0)
        return false;
    SDL_GameControllerUpdate();
    return true;
}

}  // namespace zel::platform
