// The script language: reading a script's bytes into commands (every
// argument checked and bounded before anything plays), and writing key
// events as lines that read back to the same keys.
#include "script_language.h"

#include <cerrno>
#include <cstdlib>

#include "../utf8.h"
#include "zel.h"

namespace zel::harness {

namespace {

// Every whitespace byte separates words: a form feed or a lone carriage
// return is as blank as a space.
bool isSpace(char c) {
    // The bytes are compared one by one because std::isspace depends on the locale and is
    // undefined for negative char values, which the bytes of UTF-8 text can be.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Splits a line into words. A word in double quotes may hold spaces; in it
// \" stands for a quotation mark and \\ for a backslash (any other
// backslash is itself).
bool splitWords(const char *line, size_t size, std::vector<std::string> &words, std::string &error) {
    // The caller passes the same vector for line after line, so it is emptied first. `error` is
    // written only on failure and never cleared here.
    words.clear();
    size_t i = 0;
    while (i < size) {
        while (i < size && isSpace(line[i])) i++;
        if (i >= size) break;
        std::string word;
        if (line[i] == '"') {
            // The first i++ steps over the opening mark. The loop leaves i on the closing mark, or
            // returns false when the line ends first. An empty pair of marks therefore gives an
            // empty word, which is still pushed and counted as an argument.
            for (i++;; i++) {
                if (i >= size) {
                    error = "unterminated quotation";
                    return false;
                }
                if (line[i] == '"') break;
                // Stepping over the backslash makes the next statement append the byte after it,
                // so an escaped mark never reaches the test for the closing one: "a\"b" gives a"b,
                // while "a\nb" keeps its backslash and its n.
                if (line[i] == '\\' && i + 1 < size && (line[i + 1] == '"' || line[i + 1] == '\\')) i++;
                word += line[i];
            }
            i++;
            // A closing mark has to be followed by whitespace or the end of the line, so "a"b is
            // an error rather than one word or two.
            if (i < size && !isSpace(line[i])) {
                error = "text after a closing quotation mark";
                return false;
            }
        } else {
            // Marks and backslashes inside an unquoted word are ordinary bytes: a"b is a word of
            // three characters, and a lone backslash is a word of one. keyLine relies on this when
            // it writes the backslash key bare.
            size_t end = i;
            while (end < size && !isSpace(line[end])) end++;
            word.assign(line + i, end - i);
            i = end;
        }
        words.push_back(std::move(word));
    }
    return true;
}

enum class Parsed { Ok, NotANumber, OutOfRange };

// Reads a whole word as a decimal number between low and high, both included. `value` is written
// only when the result is Ok, so the caller's earlier value stands otherwise.
Parsed parseInteger(const std::string &word, long long low, long long high, int32_t &value) {
    // strtoll skips leading whitespace by itself, and a quoted word such as " 5" can begin with
    // it, so that case is refused before the call.
    if (word.empty() || isSpace(word[0])) return Parsed::NotANumber;
    // strtoll sets errno on overflow but does not clear it on success; without this reset an old
    // ERANGE would make a good number look out of range.
    errno = 0;
    char *end = nullptr;
    long long number = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0') return Parsed::NotANumber;
    if (errno == ERANGE || number < low || number > high) return Parsed::OutOfRange;
    // The cast keeps the number only if low and high themselves lie within 32 bits, which is a
    // duty of whoever passes the bounds.
    value = static_cast<int32_t>(number);
    return Parsed::Ok;
}

// Named keys of the script: X11 keysym names.
struct KeyName {
    const char *name;
    int systemKey;
    // Tells apart keys that share one systemKey: Shift_L and Shift_R are both ZEL_KEY_SHIFT and
    // differ only here. It is 0 for keys without a left and right form.
    int keyStateCode;
};
// Both the position and the order of entries matter. A parsed key is stored as -1 - its index,
// which keyEvent turns back, and keyNameFor returns the first match, so of two spellings the
// preferred one stands first: Page_Up before Prior, Return before KP_Enter.
const KeyName kKeyNames[] = {
    {"F1", 1, 0}, {"F2", 2, 0}, {"F3", 3, 0}, {"F4", 4, 0}, {"F5", 5, 0}, {"F6", 6, 0},
    {"F7", 7, 0}, {"F8", 8, 0}, {"F9", 9, 0}, {"F10", 10, 0}, {"F11", 11, 0}, {"F12", 12, 0},
    {"Left", ZEL_KEY_LEFT, 0}, {"Up", ZEL_KEY_UP, 0}, {"Right", ZEL_KEY_RIGHT, 0},
    {"Down", ZEL_KEY_DOWN, 0}, {"Page_Up", ZEL_KEY_PAGE_UP, 0}, {"Prior", ZEL_KEY_PAGE_UP, 0},
    {"Page_Down", ZEL_KEY_PAGE_DOWN, 0}, {"Next", ZEL_KEY_PAGE_DOWN, 0},
    {"Home", ZEL_KEY_HOME, 0}, {"End", ZEL_KEY_END, 0}, {"Insert", ZEL_KEY_INSERT, 0},
    {"Delete", ZEL_KEY_DELETE, 0}, {"Caps_Lock", ZEL_KEY_CAPS_LOCK, 0},
    {"Shift_L", ZEL_KEY_SHIFT, ZEL_KEYSTATE_LSHIFT}, {"Shift_R", ZEL_KEY_SHIFT, ZEL_KEYSTATE_RSHIFT},
    {"Control_L", ZEL_KEY_CONTROL, ZEL_KEYSTATE_LCONTROL},
    {"Control_R", ZEL_KEY_CONTROL, ZEL_KEYSTATE_RCONTROL},
    {"Super_L", ZEL_KEY_COMMAND, ZEL_KEYSTATE_LCOMMAND},
    {"Super_R", ZEL_KEY_COMMAND, ZEL_KEYSTATE_RCOMMAND},
    {"Escape", ZEL_KEY_ESCAPE, 0}, {"Tab", ZEL_KEY_TAB, 0}, {"BackSpace", ZEL_KEY_BACKSPACE, 0},
    {"Return", ZEL_KEY_ENTER, 0}, {"KP_Enter", ZEL_KEY_ENTER, 0},
    {"KP_Multiply", ZEL_KEY_KP_MULTIPLY, 0}, {"KP_Add", ZEL_KEY_KP_ADD, 0},
    {"KP_Separator", ZEL_KEY_KP_SEPARATOR, 0}, {"KP_Subtract", ZEL_KEY_KP_SUBTRACT, 0},
    {"KP_Decimal", ZEL_KEY_KP_DECIMAL, 0}, {"KP_Divide", ZEL_KEY_KP_DIVIDE, 0},
    {"Num_Lock", ZEL_KEY_NUM_LOCK, 0}, {"Print", ZEL_KEY_PRINT, 0},
    {"Scroll_Lock", ZEL_KEY_SCROLL_LOCK, 0}, {"Pause", ZEL_KEY_PAUSE, 0},
};
constexpr int kKeyNameCount = int(sizeof kKeyNames / sizeof kKeyNames[0]);

// The key a word names: a character (Latin-1, written in UTF-8 above 127),
// -1 - the index of a named key, or 0 for none.
int32_t keyCode(const std::string &name) {
    // Named keys map to negative numbers, F1 to -1 and F12 to -12, so they cannot collide with a
    // character code or with the 0 that means no key.
    for (int i = 0; i < kKeyNameCount; ++i)
        if (name == kKeyNames[i].name) return -1 - i;
    // The space bar needs a name because a bare space only separates words, and the test for
    // single characters below starts above 32.
    if (name == "space") return ' ';
    auto *bytes = reinterpret_cast<const unsigned char *>(name.c_str());
    if (name.size() == 1 && bytes[0] > 32 && bytes[0] < 127) return bytes[0];
    if (name.size() == 2 && (bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80) {
        // Joins the five payload bits of the lead byte to the six of the second: é is C3 A9, so (3
        // << 6) | 0x29 = 233. The range test then refuses 128 to 159, which are control codes, and
        // everything above 255.
        int code = ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
        if (code >= 160 && code <= 255) return code;
    }
    return 0;
}

// What each argument of a line is, and so how it is read and bounded.
// Text is UTF-8 (AnyText may be empty), a path any bytes but zero; neither
// may be empty where it names something to deliver.
enum class Arg : uint8_t {
    // Word, Text, AnyText and Path arguments go to Script::words; the other kinds become entries
    // of Command::numbers.
    Window, Int, Width, Height, Frames, WaitMs, Steps, Button, Key, State, Word, Text, AnyText, Path,
    FocusWay,  // in 1, out 0
    EntryWay   // enter 1, leave 0
};

// One row of a verb table; args are in the order they are written on the line. A Command has five
// number slots and one word index, so a row may hold at most five numeric arguments (`call click`
// uses all five) and one that is kept as a word.
struct Syntax {
    const char *name;
    Verb verb;
    std::vector<Arg> args;
    const char *usage;
};

const std::vector<Syntax> kVerbs = {
    {"frames", Verb::Frames, {Arg::Frames}, "expects one frame count"},
    {"wait", Verb::Wait, {Arg::WaitMs}, "expects one time in milliseconds"},
    {"capture", Verb::Capture, {Arg::Window, Arg::Word}, "expects a window and a file name"},
    {"resize", Verb::Resize, {Arg::Window, Arg::Width, Arg::Height}, "expects a window, a width and a height"},
    {"close", Verb::Close, {Arg::Window}, "expects a window"},
    {"move", Verb::Move, {Arg::Window, Arg::Int, Arg::Int}, "expects a window and x y"},
    {"wheel", Verb::Wheel, {Arg::Window, Arg::Steps, Arg::Int, Arg::Int}, "expects a window, steps and x y"},
    {"press", Verb::Press, {Arg::Window, Arg::Button, Arg::Int, Arg::Int}, "expects a window, a button and x y"},
    {"release", Verb::Release, {Arg::Window, Arg::Button, Arg::Int, Arg::Int}, "expects a window, a button and x y"},
    {"key", Verb::Key, {Arg::Window, Arg::Key, Arg::State}, "expects a window, a key name and down, up or repeat"},
    {"menu", Verb::Menu, {Arg::Window, Arg::Word}, "expects a window and a quoted label path"},
    {"menu-tree", Verb::MenuTree, {Arg::Window}, "expects a window"},
    {"capture-menu", Verb::CaptureMenu, {Arg::Window, Arg::Word}, "expects a window and a file name"},
    {"focus", Verb::Focus, {Arg::Window, Arg::FocusWay}, "expects a window and in or out"},
    {"pointer", Verb::Pointer, {Arg::Window, Arg::EntryWay}, "expects a window and enter or leave"},
    {"delta", Verb::Delta, {Arg::Window, Arg::Int, Arg::Int}, "expects a window and dx dy"},
    {"text", Verb::Text, {Arg::Window, Arg::Text}, "expects a window and a quoted text"},
    {"drop", Verb::Drop, {Arg::Window, Arg::Path}, "expects a window and a quoted path"},
    {"clipboard", Verb::Clipboard, {Arg::AnyText}, "expects one quoted text"},
};

// `call KIND WINDOW ARGS...`: the handler's own arguments are passed as
// written, any 32-bit value; `call timer` names a timer id, not a window.
const char *const kCallUsage = "wrong arguments for this handler";
// Kept apart from kVerbs because the names overlap: `move`, `key`, `menu`, `focus` and `delta`
// occur in both tables with different arguments and verbs.
const std::vector<Syntax> kCalls = {
    {"create", Verb::CallCreate, {Arg::Window, Arg::Int}, kCallUsage},
    {"display", Verb::CallDisplay, {Arg::Window}, kCallUsage},
    {"reshape", Verb::CallReshape, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"click", Verb::CallClick, {Arg::Window, Arg::Int, Arg::Int, Arg::Int, Arg::Int}, kCallUsage},
    {"drag", Verb::CallDrag, {Arg::Window, Arg::Int, Arg::Int, Arg::Int}, kCallUsage},
    {"move", Verb::CallMove, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"key", Verb::CallKey, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"syskey", Verb::CallSyskey, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"menu", Verb::CallMenu, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"timer", Verb::CallTimer, {Arg::Int}, kCallUsage},
    {"focus", Verb::CallFocus, {Arg::Window, Arg::Int}, kCallUsage},
    {"entry", Verb::CallEntry, {Arg::Window, Arg::Int}, kCallUsage},
    {"delta", Verb::CallDelta, {Arg::Window, Arg::Int, Arg::Int}, kCallUsage},
    {"gamepad", Verb::CallGamepad, {Arg::Int, Arg::Int, Arg::Int, Arg::Int}, kCallUsage},
};

// Gamepad buttons and axes by ZEL_GAMEPAD_* code, in the game-controller
// mappings' own words.
const char *const kGamepadButtons[ZEL_GAMEPAD_BUTTON_COUNT] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
    "paddle3", "paddle4", "touchpad"};
const char *const kGamepadAxes[ZEL_GAMEPAD_AXIS_COUNT] = {"leftx",  "lefty",       "rightx",
                                                          "righty", "lefttrigger", "righttrigger"};

// The index found is used directly as the ZEL_GAMEPAD_* code, so the name arrays must stay in the
// order of those codes. Since 0 is a real code, -1 stands for an unknown name.
int32_t indexOf(const char *const *names, int count, const std::string &name) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return i;
    return -1;
}

const Syntax *findSyntax(const std::vector<Syntax> &table, const std::string &name) {
    for (const Syntax &syntax : table)
        if (name == syntax.name) return &syntax;
    return nullptr;
}

struct Bound {
    long long low, high;
    const char *what;
};

// Gives the limits for arguments read as integers. A plain Int takes the default and may be any
// 32-bit value, so 3000000000 is still reported as out of range.
Bound boundOf(Arg arg) {
    switch (arg) {
    case Arg::Window: return {1, INT32_MAX, "the window"};
    case Arg::Width: return {1, kMaxClientSize, "the width"};
    case Arg::Height: return {1, kMaxClientSize, "the height"};
    case Arg::Frames: return {0, kMaxFrames, "the frame count"};
    case Arg::WaitMs: return {0, kMaxWaitMs, "the wait"};
    case Arg::Steps: return {-kMaxWheelSteps, kMaxWheelSteps, "the wheel steps"};
    default: return {INT32_MIN, INT32_MAX, "the number"};
    }
}

std::string rangeMessage(const Bound &bound) {
    return std::string(bound.what) + " must be from " + std::to_string(bound.low) + " to " +
           std::to_string(bound.high);
}

// Reads the arguments of one line into `command`; returns an error message,
// or "" when the line is sound.
std::string readArguments(const Syntax &syntax, const std::vector<std::string> &words, size_t first,
                          Command &command, Script &script) {
    // The subtraction is unsigned, so words must hold at least `first` entries. parseScript
    // ensures it: 1 for a verb, which is words[0], and 2 for `call` only after the handler kind
    // was found.
    if (words.size() - first != syntax.args.size()) return syntax.usage;
    // Counts stored numbers, not arguments: the word cases `continue` past the store at the bottom
    // of the loop. `capture 1 a.png` fills numbers[0] and leaves the other four at 0.
    size_t slot = 0;
    for (size_t i = 0; i < syntax.args.size(); ++i) {
        const std::string &word = words[first + i];
        const Arg arg = syntax.args[i];
        int32_t value = 0;
        switch (arg) {
        case Arg::Text:
        case Arg::AnyText:
        case Arg::Path:
            if (arg != Arg::AnyText && word.empty()) return syntax.usage;
            if (arg == Arg::Path ? word.find('\0') != std::string::npos : !isUtf8Text(word))
                return arg == Arg::Path ? "the path holds a zero byte" : "the text is not UTF-8";
            [[fallthrough]];
        case Arg::Word:
            // The index is taken before the push, so it is the position the new word is about to
            // get. A command without a word keeps -1.
            command.word = int32_t(script.words.size());
            script.words.push_back(word);
            continue;
        case Arg::Button:
            // 0 marks an unknown name here, which works only while the ZEL_BUTTON_* codes are
            // nonzero. The key state below uses -1 instead, because kKeyUp is 0.
            value = word == "left" ? ZEL_BUTTON_LEFT
                    : word == "middle" ? ZEL_BUTTON_MIDDLE
                    : word == "right" ? ZEL_BUTTON_RIGHT : 0;
            if (!value) return "the button is one of left, middle, right";
            break;
        case Arg::Key:
            value = keyCode(word);
            if (!value) return "unknown key name '" + word + "'";
            break;
        case Arg::State:
            value = word == "down" ? kKeyDown : word == "up" ? kKeyUp : word == "repeat" ? kKeyRepeat : -1;
            if (value < 0) return "the key state is one of down, up, repeat";
            break;
        case Arg::FocusWay:
            value = word == "in" ? 1 : word == "out" ? 0 : -1;
            if (value < 0) return syntax.usage;
            break;
        case Arg::EntryWay:
            value = word == "enter" ? 1 : word == "leave" ? 0 : -1;
            if (value < 0) return syntax.usage;
            break;
        default: {
            Bound bound = boundOf(arg);
            Parsed parsed = parseInteger(word, bound.low, bound.high, value);
            if (parsed == Parsed::NotANumber) return syntax.usage;
            if (parsed == Parsed::OutOfRange) return rangeMessage(bound);
        }
        }
        command.numbers[slot++] = value;
    }
    return "";
}

// `mouse none` or `mouse BUTTONS [wheel]`: a declaration for the whole run.
std::string readMouse(const std::vector<std::string> &words, ScriptedMouse &mouse) {
    const char *usage = "expects none, or a button count with an optional 'wheel'";
    if (words.size() == 2 && words[1] == "none") {
        // Declares that there is no mouse, which differs from the default present == -1, where the
        // script made no declaration.
        mouse = {0, 0, 0};
        return "";
    }
    if (words.size() != 2 && !(words.size() == 3 && words[2] == "wheel")) return usage;
    int32_t buttons = 0;
    Parsed parsed = parseInteger(words[1], 0, kMaxMouseButtons, buttons);
    if (parsed == Parsed::NotANumber) return usage;
    if (parsed == Parsed::OutOfRange) return rangeMessage({0, kMaxMouseButtons, "the button count"});
    // `mouse 3 wheel` gives {1, 1, 3}. `mouse 0` is accepted too and declares a mouse that is
    // present but has no buttons.
    mouse = {1, words.size() == 3 ? 1 : 0, buttons};
    return "";
}

// `gamepad attach`, `gamepad N detach`, `gamepad N button NAME down|up`,
// `gamepad N axis NAME VALUE`.
std::string readGamepad(const std::vector<std::string> &words, Command &command, int &attached) {
    const char *usage = "expects attach, or a pad and detach, button NAME down|up or axis NAME VALUE";
    command.verb = Verb::Gamepad;
    int32_t *n = command.numbers;
    if (words.size() == 2 && words[1] == "attach") {
        if (attached >= kMaxGamepads)
            return "a script attaches at most " + std::to_string(kMaxGamepads) + " pads";
        // Pads are numbered by their attach lines: the first gets 1, the second 2. A detach does
        // not lower the count, so a number is not given out twice and the limit of 16 covers
        // attach lines, not pads attached at one moment.
        n[0] = ++attached;
        n[1] = kPadAttach;
        return "";
    }
    if (words.size() < 3) return usage;
    Parsed parsed = parseInteger(words[1], 1, kMaxGamepads, n[0]);
    if (parsed == Parsed::NotANumber) return usage;
    if (parsed == Parsed::OutOfRange) return rangeMessage({1, kMaxGamepads, "the pad"});
    const std::string &action = words[2];
    if (action == "detach" && words.size() == 3) {
        n[1] = kPadDetach;
        return "";
    }
    // The two forms left, button and axis, both have exactly five words, so words[3] and words[4]
    // can be read below without further checks.
    if (words.size() != 5) return usage;
    if (action == "button") {
        n[1] = kPadButton;
        n[2] = indexOf(kGamepadButtons, ZEL_GAMEPAD_BUTTON_COUNT, words[3]);
        if (n[2] < 0) return "unknown gamepad button '" + words[3] + "'";
        n[3] = words[4] == "down" ? 1 : words[4] == "up" ? 0 : -1;
        if (n[3] < 0) return "the button state is one of down, up";
        return "";
    }
    if (action == "axis") {
        n[1] = kPadAxis;
        n[2] = indexOf(kGamepadAxes, ZEL_GAMEPAD_AXIS_COUNT, words[3]);
        if (n[2] < 0) return "unknown gamepad axis '" + words[3] + "'";
        // A trigger moves one way from rest, so its positions run from 0 to 32767, while a stick's
        // axis runs from -32768 to 32767. `axis lefttrigger -1` is therefore out of range, but
        // `axis leftx -1` is not.
        const bool trigger = n[2] == ZEL_GAMEPAD_AXIS_LEFT_TRIGGER || n[2] == ZEL_GAMEPAD_AXIS_RIGHT_TRIGGER;
        const Bound bound = {trigger ? 0 : -32768, 32767, trigger ? "a trigger's position" : "a stick's position"};
        parsed = parseInteger(words[4], bound.low, bound.high, n[3]);
        if (parsed == Parsed::NotANumber) return usage;
        if (parsed == Parsed::OutOfRange) return rangeMessage(bound);
        return "";
    }
    return usage;
}

}  // namespace

const char *gamepadButtonName(int button) {
    return button >= 0 && button < ZEL_GAMEPAD_BUTTON_COUNT ? kGamepadButtons[button] : nullptr;
}
const char *gamepadAxisName(int axis) {
    return axis >= 0 && axis < ZEL_GAMEPAD_AXIS_COUNT ? kGamepadAxes[axis] : nullptr;
}

// Rests on the order of the enum: the call verbs are the last ones and begin with CallCreate. A
// new verb that is not a call has to be placed before it, or it will be taken for one.
bool isCall(Verb verb) { return verb >= Verb::CallCreate; }

const char *callKindName(Verb verb) {
    for (const Syntax &syntax : kCalls)
        if (syntax.verb == verb) return syntax.name;
    return "";
}

// Makes two passes over the text: one counts lines to size the command list, the other splits each
// line and hands it to the reader for its verb. It stops at the first bad line, leaving in
// `script` what was read before it; `error` is written only then.
bool parseScript(std::string text, Script &script, ScriptError &error) {
    script = Script();
    script.text = std::move(text);
    const std::string &all = script.text;
    // The commands are counted first and stored without regrowing; blank
    // and comment lines are not counted and keep nothing.
    size_t playing = 0;
    // Each round looks at the first nonblank byte of a line, then jumps to its line end, which
    // at++ steps over. Blanks are skipped only up to '\n', since isSpace accepts that byte too and
    // would run into the next line.
    for (size_t at = 0; at < all.size(); at++) {
        while (at < all.size() && all[at] != '\n' && isSpace(all[at])) at++;
        if (at < all.size() && all[at] != '\n' && all[at] != '#') playing++;
        at = all.find('\n', at);
        // Needed for a last line without a line end: npos is the largest size_t, so at++ would
        // wrap it to 0 and the count would start over without end.
        if (at == std::string::npos) break;
    }
    // An upper bound: `mouse` lines are counted as well, though they add no command.
    script.commands.reserve(playing);
    std::vector<std::string> words;
    // Empty whenever a new line is begun, because any other message ends the parse. The test after
    // the readers depends on this, as splitWords leaves the message alone on success.
    std::string message;
    uint32_t lineNumber = 0;
    int gamepadsAttached = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        const size_t lineAt = at;
        size_t lineSize = end - at;
        // Set before any `continue`, so skipped lines advance as well. After a last line without
        // '\n' this is one past the size, which ends the loop; a final '\n' does not add an empty
        // line to the count.
        at = end + 1;
        lineNumber++;
        // Drops the carriage return of a CRLF line end, so it appears neither in lineText nor in
        // error.text.
        if (lineSize && all[lineAt + lineSize - 1] == '\r') lineSize--;
        size_t start = 0;
        while (start < lineSize && isSpace(all[lineAt + start])) start++;
        // Blank and comment lines keep nothing.
        if (start == lineSize || all[lineAt + start] == '#') continue;
        Command command;
        command.line = lineNumber;
        // Offsets into script.text rather than copies, so a command's text can be found only with
        // its own Script. 32 bits are ample for kMaxScriptBytes (16 MiB), but the size is not
        // checked here.
        command.textAt = uint32_t(lineAt);
        command.textSize = uint32_t(lineSize);
        if (splitWords(all.data() + lineAt, lineSize, words, message)) {
            // words[0] exists because blank lines were skipped above, so a successful split yields
            // at least one word.
            const std::string &verb = words[0];
            if (verb == "mouse") {
                message = readMouse(words, script.mouse);
                // A mouse line is a declaration and adds no command. Wherever it stands it covers
                // the whole run, and a later one replaces an earlier one.
                if (message.empty()) continue;
            } else if (verb == "gamepad") {
                message = readGamepad(words, command, gamepadsAttached);
            } else if (verb == "call") {
                const Syntax *call = words.size() < 2 ? nullptr : findSyntax(kCalls, words[1]);
                if (words.size() < 2)
                    message = "expects a handler kind";
                else if (!call)
                    message = "unknown handler kind '" + words[1] + "'";
                else
                    message = readArguments(*call, words, 2, command, script);
                if (call) command.verb = call->verb;
            } else if (const Syntax *syntax = findSyntax(kVerbs, verb)) {
                command.verb = syntax->verb;
                message = readArguments(*syntax, words, 1, command, script);
            } else {
                message = "unknown verb '" + verb + "'";
            }
        }
        if (!message.empty()) {
            error.line = lineNumber;
            error.message = message;
            error.text = all.substr(lineAt, lineSize);
            return false;
        }
        // Collected while parsing, so it is known before the first command plays whether frames
        // have to be kept.
        if (command.verb == Verb::Capture || command.verb == Verb::CaptureMenu)
            script.keepFrames = true;
        script.commands.push_back(command);
    }
    return true;
}

std::string lineText(const Script &script, const Command &command) {
    return script.text.substr(command.textAt, command.textSize);
}

KeyEvent keyEvent(const Command &command) {
    KeyEvent key;
    // A repeat counts as pressed; only `up` gives a release.
    key.pressed = command.numbers[2] != kKeyUp;
    key.repeat = command.numbers[2] == kKeyRepeat;
    int32_t code = command.numbers[1];
    // Undoes keyCode: -7 becomes index 6, which is F7. The upper check keeps the index inside the
    // table, and -1 - code cannot overflow for a negative code.
    if (code < 0 && -1 - code < kKeyNameCount) {
        key.systemKey = kKeyNames[-1 - code].systemKey;
        key.keyStateCode = kKeyNames[-1 - code].keyStateCode;
    } else {
        key.character = code;
    }
    return key;
}

// Both codes must match, so a Shift event that carries no side has no name and gives null; keyLine
// then returns an empty line for it.
const char *keyNameFor(int systemKey, int keyStateCode) {
    for (const KeyName &key : kKeyNames)
        if (key.systemKey == systemKey && key.keyStateCode == keyStateCode) return key.name;
    return nullptr;
}

std::string quotedWord(const std::string &word) {
    std::string quoted = "\"";
    for (char c : word) {
        // Escapes exactly the two characters that splitWords unescapes, so a word without a line
        // break reads back unchanged: a\b is written "a\\b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string wordLine(const char *verb, int window, const std::string &word) {
    // parseScript cuts the text at '\n' before it looks at quotation marks, so a line break would
    // split even a quoted word. A carriage return may stay, since the closing mark keeps it away
    // from the line's end, where it would be dropped.
    if (word.find('\n') != std::string::npos) return "";
    return std::string(verb) + " " + std::to_string(window) + " " + quotedWord(word);
}

std::string keyLine(int window, const KeyEvent &key) {
    std::string name;
    // A nonzero systemKey decides alone and the character is ignored. If the pair has no name the
    // result is empty, with no fallback to the character.
    if (key.systemKey) {
        const char *named = keyNameFor(key.systemKey, key.keyStateCode);
        if (!named) return "";
        name = named;
    } else {
        int c = key.character;
        if (c == ' ')
            name = "space";
        else if (c == '"')
            name = "\"\\\"\"";  // a bare quotation mark would open a quoted word
        else if (c > 32 && c < 127)
            name = char(c);
        else if (c >= 160 && c <= 255) {  // UTF-8, as the script is read
            // The reverse of the decoding in keyCode: 233 gives 0xC0 | 3 = C3 and 0x80 | 0x29 =
            // A9. Both sides accept the same range, 160 to 255.
            name = char(0xC0 | (c >> 6));
            name += char(0x80 | (c & 0x3F));
        } else
            return "";
    }
    // Release is tested first, so an event with both `repeat` set and `pressed` false is written
    // as up.
    const char *state = !key.pressed ? "up" : (key.repeat ? "repeat" : "down");
    return "key " + std::to_string(window) + " " + name + " " + state;
}

}  // namespace zel::harness
