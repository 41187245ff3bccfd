// Input recording (ZEL_RECORD): each real input the event interface reports
// written as the script line that plays it again, in the script's own
// spelling (script_language.cpp). The file itself is trace.cpp's.
#include <algorithm>
#include <map>

#include "player.h"
#include "script_language.h"

namespace zel::harness {

namespace {

const char *buttonName(int button) {
    switch (button) {
        case ZEL_BUTTON_LEFT: return "left";
        case ZEL_BUTTON_MIDDLE: return "middle";
        case ZEL_BUTTON_RIGHT: return "right";
        default: return "left";
    }
}

// Records `VERB WINDOW "WORD"` (typed text, a dropped file), or a comment
// saying what was left out when the word cannot be written on one line.
void recordWordLine(const char *verb, int window, const std::string &word) {
    if (!recording()) return;
    std::string line = wordLine(verb, window, word);
    if (line.empty())
        recordLine("# %s %d left out: it holds a line break, which a script line cannot hold", verb,
                   window);
    else
        recordLine("%s", line.c_str());
}

// Recorded pads by gamepad id: the script numbers them in the order of its
// `gamepad attach` lines.
std::map<int32_t, int> recordedPads;

}  // namespace

void recordWindowSize(int window, int width, int height) {
    if (!recording()) return;
    // A script asks for at most kMaxClientSize a side.
    recordLine("resize %d %lld %lld", window, std::min<long long>(width, kMaxClientSize),
               std::min<long long>(height, kMaxClientSize));
}

void recordWindowClose(int window) {
    if (recording()) recordLine("close %d", window);
}

void recordPointerMotion(int window, int x, int y) {
    if (recording()) recordLine("move %d %d %d", window, x, y);
}

void recordPointerButton(int window, int button, bool pressed, int x, int y) {
    if (recording())
        recordLine("%s %d %s %d %d", pressed ? "press" : "release", window, buttonName(button), x,
                   y);
}

void recordPointerWheel(int window, int steps, int x, int y) {
    // Widened before the sign is dropped: -INT_MIN does not fit an int.
    const long long count = steps > 0 ? steps : -static_cast<long long>(steps);
    // A script line turns at most kMaxWheelSteps notches: a longer turn is
    // recorded as several lines.
    for (long long left = count; recording() && left > 0; left -= kMaxWheelSteps) {
        long long part = std::min(left, kMaxWheelSteps);
        recordLine("wheel %d %lld %d %d", window, steps > 0 ? part : -part, x, y);
    }
}

void recordPointerDelta(int window, int dx, int dy) {
    if (recording()) recordLine("delta %d %d %d", window, dx, dy);
}

void recordWindowFocus(int window, bool gained) {
    if (recording()) recordLine("focus %d %s", window, gained ? "in" : "out");
}

void recordPointerEntry(int window, bool entered) {
    if (recording()) recordLine("pointer %d %s", window, entered ? "enter" : "leave");
}

// A key in the script's own spelling, quoted where a bare word would not
// read back; a key the script cannot name is left out.
void recordKey(int window, const KeyEvent &key) {
    if (!recording()) return;
    std::string line = keyLine(window, key);
    if (!line.empty()) recordLine("%s", line.c_str());
}

void recordText(int window, const std::string &text) {
    recordWordLine("text", window, text);
}

void recordDrop(int window, const std::string &path) {
    recordWordLine("drop", window, path);
}

void recordGamepad(int32_t id, int eventCode, int control, int value) {
    if (!recording()) return;
    if (eventCode == ZEL_GAMEPAD_CONNECTED) {
        const int number = int(recordedPads.size()) + 1;
        recordedPads[id] = number;
        recordLine("gamepad attach");
        return;
    }
    auto found = recordedPads.find(id);
    if (found == recordedPads.end()) return;
    const int number = found->second;
    if (eventCode == ZEL_GAMEPAD_DISCONNECTED)
        recordLine("gamepad %d detach", number);
    else if (eventCode == ZEL_GAMEPAD_AXIS)
        recordLine("gamepad %d axis %s %d", number, gamepadAxisName(control), value);
    else
        recordLine("gamepad %d button %s %s", number, gamepadButtonName(control),
                   eventCode == ZEL_GAMEPAD_BUTTON_DOWN ? "down" : "up");
}

}  // namespace zel::harness
