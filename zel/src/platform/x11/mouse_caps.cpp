// Pointer-device capabilities from the X server's input extension (XInput
// 2): the slave pointer devices, that is the real mice and touchpads behind
// the core pointer. The XTEST devices every server creates for synthetic
// input are not hardware and are left out.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "x11_platform.h"

namespace zel::platform::x11 {

namespace {

// Button labels that stand for wheel steps, not for buttons.
bool isWheelLabel(const char *label) {
    return std::strstr(label, "Wheel") != nullptr;
}

// Fills the record from one pointer device.
void addDevice(Display *display, const XIDeviceInfo &device, MouseCaps &caps) {
    int buttons = 0;
    bool wheel = false;
    for (int i = 0; i < device.num_classes; ++i) {
        const XIAnyClassInfo *any = device.classes[i];
        if (any->type == XIScrollClass) wheel = true;
        if (any->type != XIButtonClass) continue;
        const auto *buttonClass = reinterpret_cast<const XIButtonClassInfo *>(any);
        int labelled = 0, wheelButtons = 0;
        for (int b = 0; b < buttonClass->num_buttons; ++b) {
            Atom label = buttonClass->labels[b];
            if (label == None) continue;
            char *name = XGetAtomName(display, label);
            if (!name) continue;
            labelled++;
            if (isWheelLabel(name)) wheelButtons++;
            XFree(name);
        }
        int count = buttonClass->num_buttons;
        if (labelled > 0) {
            buttons = labelled - wheelButtons;
            wheel = wheel || wheelButtons > 0;
        } else {
            // Unlabelled buttons follow the X convention: 1 to 3 are the
            // buttons, 4 to 7 the wheel's steps, 8 and up more buttons.
            buttons = std::min(count, 3) + std::max(0, count - 7);
            wheel = wheel || count >= 5;
        }
    }
    caps.present = true;
    caps.wheel = caps.wheel || wheel;
    caps.buttons = std::max(caps.buttons, buttons);
}

}  // namespace

MouseCaps mouseCapabilities() {
    MouseCaps caps;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return caps;
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(display, &major, &minor) == Success) {
        int count = 0;
        XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; devices && i < count; ++i) {
            const XIDeviceInfo &device = devices[i];
            if (device.use != XISlavePointer || !device.enabled) continue;
            if (device.name && std::strstr(device.name, "XTEST")) continue;
            addDevice(display, device, caps);
        }
        if (devices) XIFreeDeviceInfo(devices);
    }
    XCloseDisplay(display);
    return caps;
}

}  // namespace zel::platform::x11
