// The script player: a plain-text script of input (ZEL_SCRIPT), played
// inside zelMainLoop and synchronised to presented frames, on virtual time.
// The whole script is parsed before anything plays, so a malformed line
// stops the run before its first event.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "../events.h"
#include "../internal.h"
#include "../platform/platform.h"
#include "harness.h"

namespace zel::harness {

namespace {

// The verbs the player branches on, told apart once when the script is
// read: a flood of input lines then costs no string comparisons.
enum class Verb {
    Other, Frames, Wait, Capture, Close, Move, Wheel, Press, Release, Key, Resize, Menu, MenuTree,
    CaptureMenu
};

Verb verbKind(const std::string &verb) {
    static const std::map<std::string, Verb> kinds = {
        {"frames", Verb::Frames}, {"wait", Verb::Wait},       {"capture", Verb::Capture},
        {"close", Verb::Close},   {"move", Verb::Move},       {"wheel", Verb::Wheel},
        {"press", Verb::Press},   {"release", Verb::Release}, {"key", Verb::Key},
        {"resize", Verb::Resize}, {"menu", Verb::Menu},       {"menu-tree", Verb::MenuTree},
        {"capture-menu", Verb::CaptureMenu}};
    auto found = kinds.find(verb);
    return found == kinds.end() ? Verb::Other : found->second;
}

struct Command {
    int line = 0;
    std::string text;               // the line as written, for messages
    std::string verb;
    Verb kind = Verb::Other;
    std::vector<std::string> words;  // the arguments after the verb
    std::vector<long long> numbers;  // the numeric arguments, parsed
    // Progress of a waiting command.
    bool armed = false;
    double target = 0;
};

struct Player {
    bool active = false;
    std::string path;
    std::vector<Command> commands;
    size_t next = 0;
    bool closedAll = false;
    bool keepFrames = false;
    double clockMs = 0;
    ScriptedMouse mouse;
    // Characters of the printable keys held, by key name, so that a release
    // reports what its press typed.
    std::map<std::string, int> heldCharacters;
    bool shiftHeld[2] = {false, false};
    // Guards `frames` against timers that never lead to a frame.
    unsigned long long framesAtLastJump = 0;
    int jumpsWithoutFrame = 0;
};

constexpr int kMaxJumpsWithoutFrame = 1000;

Player player;
unsigned long long framesPresented = 0;

[[noreturn]] void scriptError(const std::string &path, int line, const std::string &message,
                              const std::string &text) {
    std::fprintf(stderr, "zel: script %s line %d: %s: %s\n", path.c_str(), line,
                 message.c_str(), text.c_str());
    std::exit(2);
}

// Splits a line into words; a word in double quotes may hold spaces.
bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &error) {
    words.reserve(5);  // a verb and its arguments, without regrowing
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unterminated quotation";
                return false;
            }
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                error = "text after a closing quotation mark";
                return false;
            }
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) end++;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool parseInteger(const std::string &word, long long &value) {
    if (word.empty()) return false;
    errno = 0;
    char *end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

// Named keys of the script: X11 keysym names.
struct KeyName {
    const char *name;
    int systemKey;
    int keyStateCode;
};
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

const KeyName *namedKey(const std::string &name) {
    for (const KeyName &key : kKeyNames)
        if (name == key.name) return &key;
    return nullptr;
}

// A printable key name: one character (Latin-1 in UTF-8 too) or "space".
int printableKey(const std::string &name) {
    if (name == "space") return ' ';
    auto *bytes = reinterpret_cast<const unsigned char *>(name.c_str());
    if (name.size() == 1 && bytes[0] > 32 && bytes[0] < 127) return bytes[0];
    if (name.size() == 2 && (bytes[0] & 0xE0) == 0xC0 && (bytes[1] & 0xC0) == 0x80) {
        int code = ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
        if (code >= 160 && code <= 255) return code;
    }
    return 0;
}

int buttonNumber(const std::string &word) {
    if (word == "left") return ZEL_BUTTON_LEFT;
    if (word == "middle") return ZEL_BUTTON_MIDDLE;
    if (word == "right") return ZEL_BUTTON_RIGHT;
    return 0;
}

// The numbers of arguments each `call` kind takes after its window (or,
// for `timer`, its timer id).
const std::map<std::string, size_t> kCallArity = {
    {"create", 1}, {"display", 0}, {"reshape", 2}, {"click", 4}, {"drag", 3},
    {"move", 2},   {"key", 2},     {"syskey", 2},  {"menu", 2},  {"timer", 0},
};

// Checks one command's arguments; returns an empty string when it is sound.
std::string checkCommand(Command &command) {
    const std::string &verb = command.verb;
    auto &w = command.words;
    auto numbersFrom = [&](size_t first, size_t count) -> bool {
        if (w.size() != first + count) return false;
        command.numbers.reserve(count);
        for (size_t i = first; i < first + count; ++i) {
            long long value = 0;
            if (!parseInteger(w[i], value)) return false;
            command.numbers.push_back(value);
        }
        return true;
    };
    if (verb == "frames" || verb == "wait") {
        if (!numbersFrom(0, 1) || command.numbers[0] < 0)
            return "expects one count of 0 or more";
        return "";
    }
    if (verb == "capture") {
        if (w.size() != 2) return "expects a window and a file name";
        long long id = 0;
        if (!parseInteger(w[0], id)) return "expects a window number";
        command.numbers.push_back(id);
        return "";
    }
    if (verb == "resize") {
        if (!numbersFrom(0, 3) || command.numbers[1] < 1 || command.numbers[2] < 1)
            return "expects a window and a width and height of at least 1";
        return "";
    }
    if (verb == "close") return numbersFrom(0, 1) ? "" : "expects a window";
    if (verb == "move") return numbersFrom(0, 3) ? "" : "expects a window and x y";
    if (verb == "wheel") return numbersFrom(0, 4) ? "" : "expects a window, steps and x y";
    if (verb == "press" || verb == "release") {
        if (w.size() != 4) return "expects a window, a button and x y";
        long long id = 0, x = 0, y = 0;
        if (!parseInteger(w[0], id) || !parseInteger(w[2], x) || !parseInteger(w[3], y))
            return "expects a window, a button and x y";
        if (!buttonNumber(w[1])) return "the button is one of left, middle, right";
        command.numbers = {id, buttonNumber(w[1]), x, y};
        return "";
    }
    if (verb == "key") {
        if (w.size() != 3) return "expects a window, a key name and down, up or repeat";
        long long id = 0;
        if (!parseInteger(w[0], id)) return "expects a window number";
        command.numbers.push_back(id);
        if (!namedKey(w[1]) && !printableKey(w[1])) return "unknown key name '" + w[1] + "'";
        if (w[2] != "down" && w[2] != "up" && w[2] != "repeat")
            return "the key state is one of down, up, repeat";
        return "";
    }
    if (verb == "menu") {
        if (w.size() != 2) return "expects a window and a quoted label path";
        long long id = 0;
        if (!parseInteger(w[0], id)) return "expects a window number";
        command.numbers.push_back(id);
        return "";
    }
    if (verb == "menu-tree") return numbersFrom(0, 1) ? "" : "expects a window";
    if (verb == "capture-menu") {
        if (w.size() != 2) return "expects a window and a file name";
        long long id = 0;
        if (!parseInteger(w[0], id)) return "expects a window number";
        command.numbers.push_back(id);
        return "";
    }
    if (verb == "mouse") {
        if (w.size() == 1 && w[0] == "none") return "";
        long long buttons = 0;
        if ((w.size() == 1 || (w.size() == 2 && w[1] == "wheel")) && parseInteger(w[0], buttons) &&
            buttons >= 0 && buttons <= 32) {
            command.numbers.push_back(buttons);
            return "";
        }
        return "expects none, or a button count with an optional 'wheel'";
    }
    if (verb == "call") {
        if (w.empty()) return "expects a handler kind";
        auto arity = kCallArity.find(w[0]);
        if (arity == kCallArity.end()) return "unknown handler kind '" + w[0] + "'";
        std::vector<std::string> rest(w.begin() + 1, w.end());
        w = rest;
        command.verb = "call " + arity->first;
        if (!numbersFrom(0, arity->second + 1)) return "wrong arguments for this handler";
        return "";
    }
    return "unknown verb '" + verb + "'";
}

void loadScript(const std::string &path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "zel: script %s: cannot be read: %s\n", path.c_str(),
                     std::strerror(errno));
        std::exit(2);
    }
    player.path = path;
    // Read whole, so that the commands are stored without regrowing (a
    // flood of input lines is parsed in one pass).
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    player.commands.reserve(size_t(std::count(all.begin(), all.end(), '\n')) + 1);
    std::string text;
    int lineNumber = 0;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        text.assign(all, at, end - at);
        at = end + 1;
        lineNumber++;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#') continue;
        Command command;
        command.line = lineNumber;
        command.text = text;
        std::string error;
        if (!splitWords(text, command.words, error)) scriptError(path, lineNumber, error, text);
        command.verb = command.words.front();
        command.words.erase(command.words.begin());
        error = checkCommand(command);
        if (!error.empty()) scriptError(path, lineNumber, error, text);
        command.kind = verbKind(command.verb);
        if (command.kind == Verb::Capture || command.kind == Verb::CaptureMenu)
            player.keepFrames = true;
        if (command.verb == "mouse") {
            // A declaration for the whole run: the program may ask before
            // its loop starts.
            if (command.words[0] == "none") {
                player.mouse = {0, 0, 0};
            } else {
                int buttons = static_cast<int>(command.numbers[0]);
                player.mouse = {1, command.words.size() == 2 ? 1 : 0, buttons};
            }
            continue;
        }
        // A command whose arguments are all numbers keeps only the numbers:
        // a flood of input lines then holds a small record per line.
        if (command.numbers.size() == command.words.size())
            std::vector<std::string>().swap(command.words);
        player.commands.push_back(std::move(command));
    }
    player.active = true;
}

double nextTimerDue(Context *context) {
    double next = -1;
    for (const Timer &timer : context->timers)
        if (next < 0 || timer.dueMs < next) next = timer.dueMs;
    return next;
}

void note(const Command &command, const char *message) {
    traceLine("script line %d: %s", command.line, message);
}

void playKey(Window *window, const Command &command) {
    const std::string &name = command.words[1];
    const std::string &state = command.words[2];
    KeyEvent key;
    key.pressed = state != "up";
    key.repeat = state == "repeat";
    if (const KeyName *named = namedKey(name)) {
        key.systemKey = named->systemKey;
        key.keyStateCode = named->keyStateCode;
        if (named->keyStateCode == ZEL_KEYSTATE_LSHIFT) player.shiftHeld[0] = key.pressed;
        if (named->keyStateCode == ZEL_KEYSTATE_RSHIFT) player.shiftHeld[1] = key.pressed;
    } else {
        int character = printableKey(name);
        auto held = player.heldCharacters.find(name);
        if (key.pressed && held == player.heldCharacters.end()) {
            // Shift applies to letters, as on any layout.
            if ((player.shiftHeld[0] || player.shiftHeld[1]) && character >= 'a' && character <= 'z')
                character = character - 'a' + 'A';
            player.heldCharacters[name] = character;
        } else if (held != player.heldCharacters.end()) {
            character = held->second;
            if (!key.pressed) player.heldCharacters.erase(held);
        }
        key.character = character;
    }
    inputKey(window, key);
}

// Calls a handler directly with exact arguments, as the loop would.
void playCall(Context *context, const Command &command) {
    const auto &n = command.numbers;
    const Handlers &h = context->handlers;
    ZelContext handle = context->handle;
    int32_t a = static_cast<int32_t>(n[0]);
    auto arg = [&](size_t i) { return static_cast<int32_t>(n[i]); };
    if (command.verb == "call timer") {
        for (const Timer &timer : context->timers) {
            if (timer.id != a) continue;
            ZelTimerHandler handler = timer.handler;
            traceLine("handler timer %d", a);
            HandlerScope scope(context);
            handler(handle, a);
            return;
        }
        note(command, "no timer with that id");
        return;
    }
    Window *window = windowForId(context, a);
    if (!window || !ensureCreated(window) || !makeWindowCurrent(window)) {
        note(command, "the window is not open");
        return;
    }
    HandlerScope scope(context);
    const std::string &kind = command.verb;
    traceLine("handler %s (%s)", kind.c_str() + 5, command.text.c_str());
    if (kind == "call create" && h.create) h.create(handle, a, arg(1));
    if (kind == "call display" && h.display) h.display(handle, a);
    if (kind == "call reshape") {
        // As after a reshape from the window system, the window is redrawn.
        window->redisplayPending = true;
        if (h.reshape) h.reshape(handle, a, arg(1), arg(2));
    }
    if (kind == "call click" && h.mouseClick) h.mouseClick(handle, a, arg(1), arg(2), arg(3), arg(4));
    if (kind == "call drag" && h.mouseDrag) h.mouseDrag(handle, a, arg(1), arg(2), arg(3));
    if (kind == "call move" && h.mouseMove) h.mouseMove(handle, a, arg(1), arg(2));
    if (kind == "call key" && h.keyboard) h.keyboard(handle, a, arg(1), arg(2));
    if (kind == "call syskey" && h.systemKey) h.systemKey(handle, a, arg(1), arg(2));
    if (kind == "call menu") {
        ZelMenuHandler handler = menuHandlerFor(context, arg(1));
        if (handler) handler(handle, a, arg(1), arg(2));
    }
}

void capture(Window *window, const Command &command) {
    std::string reason;
    if (!writePng(command.words[1], window->lastFrame.data(), window->lastFrameWidth,
                  window->lastFrameHeight, reason))
        std::fprintf(stderr, "zel: script line %d: capture failed: %s\n", command.line,
                     reason.c_str());
}

// Plays one command that takes no time. Returns false for a waiting command.
bool playInstant(Context *context, const Command &command) {
    const std::string &verb = command.verb;
    if (verb.compare(0, 5, "call ") == 0) {
        playCall(context, command);
        return true;
    }
    const Verb kind = command.kind;
    if (kind == Verb::Other || kind == Verb::Frames || kind == Verb::Wait || kind == Verb::Capture)
        return false;
    Window *window = windowForId(context, static_cast<int32_t>(command.numbers[0]));
    if (!window) {
        note(command, "the window is not open");
        return true;
    }
    const auto &n = command.numbers;
    int x = 0, y = 0;
    if (kind == Verb::Close) inputWindowClose(window);
    if (kind == Verb::Move) inputPointerMotion(window, int(n[1]), int(n[2]));
    if (kind == Verb::Wheel) inputPointerWheel(window, int(n[1]), int(n[2]), int(n[3]));
    if (kind == Verb::Press || kind == Verb::Release) {
        x = int(n[2]);
        y = int(n[3]);
        inputPointerButton(window, int(n[1]), kind == Verb::Press, x, y, 1);
    }
    if (kind == Verb::Key) playKey(window, command);
    if (kind == Verb::Resize) platform::setClientSize(window->native, int(n[1]), int(n[2]));
    if (kind == Verb::Menu || kind == Verb::MenuTree || kind == Verb::CaptureMenu) {
        std::string error;
        bool done = kind == Verb::Menu       ? chooseMenuPath(window, command.words[1], error)
                    : kind == Verb::MenuTree ? traceMenuTree(window, error)
                                             : captureMenu(window, command.words[1], error);
        if (!done)
            std::fprintf(stderr, "zel: script line %d: %s: %s\n", command.line, error.c_str(),
                         command.text.c_str());
    }
    return true;
}

}  // namespace

const char *keyNameFor(int systemKey, int keyStateCode) {
    for (const KeyName &key : kKeyNames)
        if (key.systemKey == systemKey && key.keyStateCode == keyStateCode) return key.name;
    return nullptr;
}

void startScript() {
    const char *path = std::getenv("ZEL_SCRIPT");
    if (path && *path) loadScript(path);
}

bool scripted() { return player.active; }
double virtualClockMs() { return player.clockMs; }
bool keepFrames() { return player.keepFrames; }
unsigned long long totalFramesPresented() { return framesPresented; }
void countFramePresented() { framesPresented++; }
ScriptedMouse scriptedMouse() { return player.mouse; }

void playerStart() {
    if (player.next >= player.commands.size()) return;
    Command &command = player.commands[player.next];
    if (command.kind == Verb::Frames && !command.armed) {
        command.armed = true;
        command.target = double(framesPresented + command.numbers[0]);
    }
}

bool playerTurn(Context *context, bool idle) {
    while (player.next < player.commands.size()) {
        Command &command = player.commands[player.next];
        if (command.kind == Verb::Frames) {
            if (!command.armed) {
                command.armed = true;
                command.target = double(framesPresented + command.numbers[0]);
            }
            if (double(framesPresented) >= command.target) {
                player.next++;
                continue;
            }
            if (!idle) return false;
            double due = nextTimerDue(context);
            if (framesPresented != player.framesAtLastJump) {
                player.framesAtLastJump = framesPresented;
                player.jumpsWithoutFrame = 0;
            }
            if (due >= 0 && player.jumpsWithoutFrame < kMaxJumpsWithoutFrame) {
                // Nothing to do but wait for a timer: virtual time jumps to it.
                player.clockMs = std::max(player.clockMs, due);
                player.jumpsWithoutFrame++;
                return true;
            }
            // The program waits for input (or its timers draw nothing): the
            // frames are not coming.
            player.next++;
            continue;
        }
        if (command.kind == Verb::Wait) {
            if (!command.armed) {
                command.armed = true;
                command.target = player.clockMs + double(command.numbers[0]);
            }
            double due = nextTimerDue(context);
            if (due >= 0 && due <= command.target) {
                player.clockMs = std::max(player.clockMs, due);
                return true;
            }
            player.clockMs = command.target;
            player.next++;
            continue;
        }
        if (command.kind == Verb::Capture) {
            Window *window = windowForId(context, static_cast<int32_t>(command.numbers[0]));
            if (!window) {
                std::fprintf(stderr, "zel: script line %d: window %lld is not open: %s\n",
                             command.line, command.numbers[0], command.text.c_str());
                player.next++;
                continue;
            }
            if (window->framesPresented == 0) {
                if (!idle) return false;
                double due = nextTimerDue(context);
                if (due >= 0) {
                    player.clockMs = std::max(player.clockMs, due);
                    return true;
                }
                std::fprintf(stderr, "zel: script line %d: window %lld has presented no frame: %s\n",
                             command.line, command.numbers[0], command.text.c_str());
                player.next++;
                continue;
            }
            capture(window, command);
            player.next++;
            continue;
        }
        playInstant(context, command);
        player.next++;
        idle = false;  // what it caused has not run yet
        if (context->breakRequested) return true;
        // Input of one turn merges its redisplay requests; a resize or a
        // close ends the turn so that its consequences land first.
        if (command.kind == Verb::Resize || command.kind == Verb::Close || command.kind == Verb::Menu)
            return true;
    }
    // The script is over: the user closes what is still open.
    if (!player.closedAll) {
        player.closedAll = true;
        std::vector<int32_t> open;
        for (auto &entry : context->windows)
            if (!entry.second->destroyed) open.push_back(entry.first);
        for (int32_t id : open) {
            inputWindowClose(windowForId(context, id));
            if (context->breakRequested) break;
        }
        return true;
    }
    if (idle) {
        size_t open = 0;
        for (auto &entry : context->windows) open += entry.second->destroyed ? 0 : 1;
        if (open) {
            std::fprintf(stderr,
                         "zel: the script has ended and %zu window%s still open; leaving the "
                         "event loop\n",
                         open, open == 1 ? " is" : "s are");
            context->breakRequested = true;
        }
    }
    return false;
}

}  // namespace zel::harness
