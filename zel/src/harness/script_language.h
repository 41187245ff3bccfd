// The script language on its own: a script's bytes parsed into commands,
// and the key words the recorder writes. Nothing here needs a window, so
// the parser is tested and fuzzed on bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"
#include "sink.h"
#include "zel.h"

namespace zel::harness {

// Bounds of a script and of the numbers its lines hold (docs/harness.md
// lists them): a script is read whole, and one line never asks for more
// than a bounded piece of work.
constexpr long long kMaxScriptBytes = 16LL << 20;
constexpr long long kMaxFrames = 100000;     // `frames`
constexpr long long kMaxWaitMs = 60000;      // `wait`
constexpr long long kMaxWheelSteps = 100;    // `wheel`, either way
constexpr long long kMaxClientSize = ZEL_WINDOW_MAX_SIDE;  // `resize`, each side
constexpr long long kMaxMouseButtons = 32;   // `mouse`
constexpr long long kMaxGamepads = 16;       // `gamepad attach` lines

// What a line does. The `call` verbs call one handler directly.
enum class Verb : uint8_t {
    Frames, Wait, Capture, Close, Move, Wheel, Press, Release, Key, Resize, Menu, MenuTree,
    CaptureMenu, Focus, Pointer, Delta, Gamepad, Text, Drop, Clipboard, CallCreate, CallDisplay,
    CallReshape, CallClick, CallDrag, CallMove, CallKey, CallSyskey, CallMenu, CallTimer, CallFocus,
    CallEntry, CallDelta, CallGamepad
};

// What a `gamepad` line does, in numbers[1]; numbers[0] is the script's pad
// (1 for its first `gamepad attach`), numbers[2] the button or axis code,
// numbers[3] the button's state (1 down) or the axis's position.
enum GamepadAction : int32_t { kPadAttach = 0, kPadDetach = 1, kPadButton = 2, kPadAxis = 3 };

// The script's names of gamepad buttons and axes (ZEL_GAMEPAD_* codes), or
// null for a code it has no name for.
const char *gamepadButtonName(int button);
const char *gamepadAxisName(int axis);

bool isCall(Verb verb);
const char *callKindName(Verb verb);  // "reshape" for CallReshape

// Key states of a `key` line, in numbers[2].
enum KeyState : int32_t { kKeyUp = 0, kKeyDown = 1, kKeyRepeat = 2 };

// One line that plays. A small record: a flood of input lines costs a few
// tens of bytes a line beside its text.
struct Command {
    uint32_t line = 0;                  // its line number
    uint32_t textAt = 0, textSize = 0;  // the line as written, in Script::text
    Verb verb = Verb::Frames;
    // The numeric arguments as played: the window (the timer id for
    // `call timer`) first. `press`/`release` hold ZEL_BUTTON_*; `key` holds
    // its key (a character, or -1 - the index of a named key) and state.
    int32_t numbers[5] = {0, 0, 0, 0, 0};
    int32_t word = -1;  // Script::words index: a file name, a menu path, a text
};

struct Script {
    std::string text;  // the bytes as read, for the lines' messages
    std::vector<Command> commands;
    std::vector<std::string> words;
    ScriptedMouse mouse;      // the last `mouse` line's declaration
    bool keepFrames = false;  // a line captures frames
};

struct ScriptError {
    uint32_t line = 0;
    std::string message, text;
};

// Parses the whole script; false with the first bad line. Memory is a
// small multiple of the text's size whatever it holds.
bool parseScript(std::string text, Script &script, ScriptError &error);

// The line as written, without its line end.
std::string lineText(const Script &script, const Command &command);

// The key a `key` command plays (pressed/repeat from its state). For a
// printable key, `character` is the key's own character, before Shift.
KeyEvent keyEvent(const Command &command);

// The script's name of a named key (the first of its spellings), or null.
const char *keyNameFor(int systemKey, int keyStateCode);

// The line `VERB WINDOW "WORD"` (`text`, `drop`) that plays the event
// again, or "" when the word holds a line break, which no line can hold.
std::string wordLine(const char *verb, int window, const std::string &word);

// The `key` line that plays the event again ("key 1 \"\\\"\" down" for a
// typed double quote), or "" for a key the script cannot name.
std::string keyLine(int window, const KeyEvent &key);

}  // namespace zel::harness
