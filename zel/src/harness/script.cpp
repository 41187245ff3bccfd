// The script player: a plain-text script of input (ZEL_SCRIPT), played
// inside zelMainLoop and synchronised to presented frames, on virtual time.
// The whole script is parsed (script_language.cpp) before anything plays,
// so a malformed line stops the run before its first event.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

#include "../data_file.h"
#include "platform/events.h"
#include "../internal.h"
#include "../os/environment.h"
#include "../platform/platform.h"
#include "../utf8.h"
#include "../event_source.h"
#include "hooks.h"
#include "player.h"
#include "script_language.h"

namespace zel::harness {

namespace {

struct Player {
    bool active = false;
    std::string path;
    Script script;
    size_t next = 0;
    // Progress of the waiting command at `next`.
    bool armed = false;
    double target = 0;
    bool closedAll = false;
    double clockMs = 0;
    // Characters of the printable keys held, by the key's own character, so
    // that a release reports what its press typed.
    std::map<int, int> heldCharacters;
    bool shiftHeld[2] = {false, false};
    // Guards `frames` against timers that never lead to a frame.
    // The script's virtual pads: gamepad ids by the script's pad numbers.
    std::map<int32_t, int32_t> gamepads;
    unsigned long long framesAtLastJump = 0;
    int jumpsWithoutFrame = 0;
    // A `wait` of a program with an idle handler moves time a virtual frame
    // at a time, one step for each turn that called the idle handler (or,
    // in a loop that is never empty, presented a frame no idle call asked
    // for): the wait's start, the steps begun, the end of the one under way.
    double waitStartMs = 0;
    long long waitSteps = 0;
    bool stepUnderWay = false;
    double stepEndMs = 0;
    int turnsWithoutStep = 0;
    // What the turns so far did, seen at the player's last turn.
    unsigned long long idleCallsSeen = 0, framesSeen = 0;
    bool idleSinceFrame = false;  // an idle call came after the last frame
};

constexpr int kMaxJumpsWithoutFrame = 1000;
// A wait's step in a program with an idle handler: one frame at 60 Hz.
constexpr double kVirtualFramesPerSecond = 60;
// Turns a step waits for its idle call (or frame) before it starts anyway:
// a loop that neither idles nor draws still sees its wait end.
constexpr int kMaxTurnsWithoutStep = 1000;

Player player;
unsigned long long framesPresented = 0;
unsigned long long idleCalls = 0;

[[noreturn]] void scriptError(uint32_t line, const std::string &message, const std::string &text) {
    std::fprintf(stderr, "zel: script %s line %u: %s: %s\n", shownName(player.path).c_str(), line,
                 message.c_str(), text.c_str());
    std::exit(2);
}

[[noreturn]] void unreadableScript(const std::string &path, const std::string &reason) {
    std::fprintf(stderr, "zel: script %s: %s\n", shownName(path).c_str(), reason.c_str());
    std::exit(2);
}

void loadScript(const std::string &path) {
    player.path = path;
    ScriptError error;
    bool parsed = false;
    try {
        DataFile file;
        std::string reason;
        if (!readDataFile(path.c_str(), kMaxScriptBytes, file, reason))
            unreadableScript(path, reason);
        std::string text(reinterpret_cast<const char *>(file.bytes.get()), file.size);
        file.bytes.reset();
        parsed = parseScript(std::move(text), player.script, error);
    } catch (const std::bad_alloc &) {
        unreadableScript(path, "not enough memory to read it");
    }
    if (!parsed) scriptError(error.line, error.message, error.text);
    player.active = true;
}

double nextTimerDue(Context *context) {
    double next = -1;
    for (const Timer &timer : context->timers)
        if (next < 0 || timer.dueMs < next) next = timer.dueMs;
    return next;
}

void note(const Command &command, const char *message) {
    traceLine("script line %u: %s", command.line, message);
}

// One line on standard error about a command that played but failed; the
// script goes on.
void complain(const Command &command, const std::string &message) {
    std::fprintf(stderr, "zel: script line %u: %s: %s\n", command.line, message.c_str(),
                 lineText(player.script, command).c_str());
}

const std::string &wordOf(const Command &command) {
    return player.script.words[size_t(command.word)];
}

void playKey(Window *window, const Command &command) {
    KeyEvent key = keyEvent(command);
    if (key.systemKey) {
        if (key.keyStateCode == ZEL_KEYSTATE_LSHIFT) player.shiftHeld[0] = key.pressed;
        if (key.keyStateCode == ZEL_KEYSTATE_RSHIFT) player.shiftHeld[1] = key.pressed;
    } else {
        const int name = key.character;
        auto held = player.heldCharacters.find(name);
        if (key.pressed && held == player.heldCharacters.end()) {
            // Shift applies to letters, as on any layout.
            if ((player.shiftHeld[0] || player.shiftHeld[1]) && name >= 'a' && name <= 'z')
                key.character = name - 'a' + 'A';
            player.heldCharacters[name] = key.character;
        } else if (held != player.heldCharacters.end()) {
            key.character = held->second;
            if (!key.pressed) player.heldCharacters.erase(held);
        }
    }
    inputKey(window, key);
}

// Calls a handler directly with exact arguments, as the loop would.
void playCall(Context *context, const Command &command) {
    const int32_t *n = command.numbers;
    const Handlers &h = context->handlers;
    ZelContext handle = context->handle;
    const int32_t a = n[0];
    const Verb kind = command.verb;
    if (kind == Verb::CallTimer) {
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
    if (kind == Verb::CallGamepad) {
        if (!h.gamepad) return;
        traceLine("handler gamepad (%s)", lineText(player.script, command).c_str());
        HandlerScope scope(context);
        h.gamepad(handle, a, n[1], n[2], n[3]);
        return;
    }
    Window *window = windowForId(context, a);
    if (!window || !ensureCreated(window) || !makeWindowCurrent(window)) {
        note(command, "the window is not open");
        return;
    }
    HandlerScope scope(context);
    traceLine("handler %s (%s)", callKindName(kind), lineText(player.script, command).c_str());
    if (kind == Verb::CallCreate && h.create) h.create(handle, a, n[1]);
    if (kind == Verb::CallDisplay && h.display) h.display(handle, a);
    if (kind == Verb::CallReshape) {
        // As after a reshape from the window system, the window is redrawn.
        window->redisplayPending = true;
        window->damageOnly = false;
        if (h.reshape) h.reshape(handle, a, n[1], n[2]);
    }
    if (kind == Verb::CallClick && h.mouseClick) h.mouseClick(handle, a, n[1], n[2], n[3], n[4]);
    if (kind == Verb::CallDrag && h.mouseDrag) h.mouseDrag(handle, a, n[1], n[2], n[3]);
    if (kind == Verb::CallMove && h.mouseMove) h.mouseMove(handle, a, n[1], n[2]);
    if (kind == Verb::CallKey && h.keyboard) h.keyboard(handle, a, n[1], n[2]);
    if (kind == Verb::CallSyskey && h.systemKey) h.systemKey(handle, a, n[1], n[2]);
    if (kind == Verb::CallFocus && h.focus) h.focus(handle, a, n[1]);
    if (kind == Verb::CallEntry && h.entry) h.entry(handle, a, n[1]);
    if (kind == Verb::CallDelta && h.pointerDelta) h.pointerDelta(handle, a, n[1], n[2]);
    if (kind == Verb::CallMenu) {
        ZelMenuHandler handler = menuHandlerFor(context, n[1]);
        if (handler) handler(handle, a, n[1], n[2]);
    }
}

// Drives the script's virtual pads; what they do reaches the program
// through the window system's event queue, as a real pad's input does.
void playGamepad(const Command &command) {
    const int32_t *n = command.numbers;
    std::string reason;
    if (n[1] == kPadAttach) {
        if (!watchGamepads(reason)) {
            complain(command, "gamepads cannot be read: " + reason);
            return;
        }
        int32_t id = platform::attachVirtualGamepad(reason);
        if (!id) {
            complain(command, "the pad could not be attached: " + reason);
            return;
        }
        player.gamepads[n[0]] = id;
        return;
    }
    auto pad = player.gamepads.find(n[0]);
    if (pad == player.gamepads.end()) {
        note(command, "no such pad is attached");
        return;
    }
    bool done = n[1] == kPadDetach   ? platform::detachVirtualGamepad(pad->second)
                : n[1] == kPadButton ? platform::setVirtualGamepadButton(pad->second, n[2], n[3] != 0)
                                     : platform::setVirtualGamepadAxis(pad->second, n[2], n[3]);
    if (!done) note(command, "the pad is not attached");
    if (n[1] == kPadDetach) player.gamepads.erase(pad);
}

// A capture the script asked for and could not write ends the run as a bad
// script does: the picture a test relies on is missing.
void capture(Window *window, const Command &command) {
    std::string reason;
    if (!writePng(wordOf(command), window->lastFrame.data(), window->lastFrameWidth,
                  window->lastFrameHeight, reason))
        scriptError(command.line, "capture failed: " + reason, lineText(player.script, command));
    else
        platform::offerSavedFile(wordOf(command).c_str());
}

// Plays one command that takes no time. Returns false for a waiting command.
bool playInstant(Context *context, const Command &command) {
    const Verb kind = command.verb;
    if (isCall(kind)) {
        playCall(context, command);
        return true;
    }
    if (kind == Verb::Frames || kind == Verb::Wait || kind == Verb::Capture) return false;
    if (kind == Verb::Gamepad) {
        playGamepad(command);
        return true;
    }
    if (kind == Verb::Clipboard) {
        // Another program puts the text on the clipboard.
        std::string reason;
        if (!putOnClipboard(wordOf(command), reason)) complain(command, reason);
        return true;
    }
    Window *window = windowForId(context, command.numbers[0]);
    if (!window) {
        note(command, "the window is not open");
        return true;
    }
    const int32_t *n = command.numbers;
    if (kind == Verb::Close) inputWindowClose(window);
    if (kind == Verb::Move) inputPointerMotion(window, n[1], n[2]);
    if (kind == Verb::Wheel) inputPointerWheel(window, n[1], n[2], n[3]);
    if (kind == Verb::Press || kind == Verb::Release)
        inputPointerButton(window, n[1], kind == Verb::Press, n[2], n[3], 1);
    if (kind == Verb::Key) playKey(window, command);
    if (kind == Verb::Delta) {
        // Movements come from a captured pointer only, as on a desktop.
        if (window->pointerCaptured)
            inputPointerDelta(window, n[1], n[2]);
        else
            note(command, "the pointer is not captured");
    }
    if (kind == Verb::Text) inputText(window, wordOf(command).c_str());
    if (kind == Verb::Drop) inputDrop(window, wordOf(command).c_str());
    if (kind == Verb::Resize) platform::setClientSize(window->native, n[1], n[2]);
    if (kind == Verb::Focus) inputWindowFocus(window, n[1] != 0);
    if (kind == Verb::Pointer) inputPointerEntry(window, n[1] != 0);
    if (kind == Verb::Menu || kind == Verb::MenuTree || kind == Verb::CaptureMenu) {
        std::string error;
        bool done = kind == Verb::Menu       ? chooseMenuPath(window, wordOf(command), error)
                    : kind == Verb::MenuTree ? traceMenuTree(window, error)
                                             : captureMenu(window, wordOf(command), error);
        if (!done)
            complain(command, error);
        else if (kind == Verb::CaptureMenu)
            platform::offerSavedFile(wordOf(command).c_str());
    }
    return true;
}

// Arms the waiting command at `next` when it first comes up.
void arm(const Command &command) {
    if (player.armed) return;
    player.armed = true;
    if (command.verb == Verb::Frames) {
        player.target = double(framesPresented) + double(command.numbers[0]);
    } else if (command.verb == Verb::Wait) {
        player.target = player.clockMs + double(command.numbers[0]);
        player.waitStartMs = player.clockMs;
        player.waitSteps = 0;
        player.stepUnderWay = false;
        player.turnsWithoutStep = 0;
    }
}

void advance() {
    player.next++;
    player.armed = false;
}

// One turn of a `wait` in a program with an idle handler (docs/harness.md):
// a turn that starts a step moves the clock to the step's end, stopping at
// each timer due on the way. Returns true when it moved the clock; false
// while the step waits for its idle call.
bool waitTurn(Context *context, bool startsStep) {
    if (!player.stepUnderWay) {
        if (!startsStep && ++player.turnsWithoutStep < kMaxTurnsWithoutStep) return false;
        player.turnsWithoutStep = 0;
        player.waitSteps++;
        player.stepUnderWay = true;
        // From the wait's start, so that steps add up to the wait exactly.
        player.stepEndMs = std::min(
            player.waitStartMs + double(player.waitSteps) * 1000.0 / kVirtualFramesPerSecond,
            player.target);
    }
    const double due = nextTimerDue(context);
    if (due >= 0 && due < player.stepEndMs) {
        player.clockMs = std::max(player.clockMs, due);
        return true;
    }
    player.clockMs = player.stepEndMs;
    player.stepUnderWay = false;
    // After the last step the turn ends too: what its idle call asked for
    // (a frame) is done before the script's next line.
    if (player.clockMs >= player.target) advance();
    return true;
}

void playerStart();
bool playerTurn(Context *context, bool idle);

void startSource(Context *) { playerStart(); }
void waitSource(Context *context, bool idle) { playerTurn(context, idle); }
const EventSource source{startSource, nullptr, waitSource};

}  // namespace

const EventSource *scriptSource() { return player.active ? &source : nullptr; }

void startScript() {
    const std::string path = os::environment("ZEL_SCRIPT");
    if (!path.empty()) loadScript(path);
}

bool scripted() { return player.active; }
double virtualClockMs() { return player.clockMs; }
bool keepFrames() { return player.script.keepFrames; }
unsigned long long totalFramesPresented() { return framesPresented; }
void countFramePresented() { framesPresented++; }
void countIdleCall() { idleCalls++; }
ScriptedMouse scriptedMouse() { return player.script.mouse; }

namespace {

// Called when zelMainLoop starts, before its first turn: nothing plays yet,
// but a `frames` count that opens the script starts here.
void playerStart() {
    if (player.next >= player.script.commands.size()) return;
    const Command &command = player.script.commands[player.next];
    if (command.verb == Verb::Frames) arm(command);
}

// One turn of the script player inside zelMainLoop. Returns true when it
// made the loop do something.
bool playerTurn(Context *context, bool idle) {
    const std::vector<Command> &commands = player.script.commands;
    // The turn starts a wait's step when it called the idle handler, or
    // presented a frame that no idle call asked for.
    const bool idleCalled = idleCalls != player.idleCallsSeen;
    const bool framed = framesPresented != player.framesSeen;
    bool startsStep = idleCalled || (framed && !player.idleSinceFrame);
    player.idleCallsSeen = idleCalls;
    player.framesSeen = framesPresented;
    if (idleCalled)
        player.idleSinceFrame = true;
    else if (framed)
        player.idleSinceFrame = false;
    while (player.next < commands.size()) {
        const Command &command = commands[player.next];
        if (command.verb == Verb::Frames) {
            arm(command);
            if (double(framesPresented) >= player.target) {
                advance();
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
            advance();
            continue;
        }
        if (command.verb == Verb::Wait) {
            if (!player.armed) {
                arm(command);
                // The turn that reaches a wait starts its first step only
                // by an idle call: a frame drawn before the wait is not one.
                startsStep = startsStep && idleCalled;
            }
            if (player.clockMs < player.target && (context->handlers.idle || player.stepUnderWay)) {
                return waitTurn(context, startsStep);
            }
            double due = nextTimerDue(context);
            if (due >= 0 && due <= player.target) {
                player.clockMs = std::max(player.clockMs, due);
                return true;
            }
            player.clockMs = player.target;
            advance();
            continue;
        }
        if (command.verb == Verb::Capture) {
            Window *window = windowForId(context, command.numbers[0]);
            if (!window)
                scriptError(command.line, "capture failed: window " +
                                              std::to_string(command.numbers[0]) + " is not open",
                            lineText(player.script, command));
            if (window->framesPresented == 0) {
                if (!idle) return false;
                double due = nextTimerDue(context);
                if (due >= 0) {
                    player.clockMs = std::max(player.clockMs, due);
                    return true;
                }
                scriptError(command.line,
                            "capture failed: window " + std::to_string(command.numbers[0]) +
                                " has presented no frame",
                            lineText(player.script, command));
            }
            capture(window, command);
            advance();
            continue;
        }
        playInstant(context, command);
        advance();
        idle = false;  // what it caused has not run yet
        if (context->breakRequested) return true;
        // Input of one turn merges its redisplay requests; a resize or a
        // close ends the turn so that its consequences land first, and so
        // does a pad's line, whose events come through the event queue.
        if (command.verb == Verb::Resize || command.verb == Verb::Close || command.verb == Verb::Menu ||
            command.verb == Verb::Gamepad)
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

}  // namespace

}  // namespace zel::harness
