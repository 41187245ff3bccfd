// libFuzzer target for the script parser: any bytes either parse into
// commands whose numbers and words are all within their bounds, or are
// refused with a line number inside the script.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness/script_language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace zel::harness;
    std::string text(reinterpret_cast<const char *>(data), size);
    size_t lineCount = 1;
    for (char c : text) lineCount += c == '\n';
    Script script;
    ScriptError error;
    if (!parseScript(text, script, error)) {
        if (error.line < 1 || error.line > lineCount || error.message.empty()) std::abort();
        return 0;
    }
    for (const Command &command : script.commands) {
        if (command.line < 1 || command.line > lineCount) std::abort();
        if (size_t(command.textAt) + command.textSize > script.text.size()) std::abort();
        if (command.word >= 0 && size_t(command.word) >= script.words.size()) std::abort();
        const int32_t *n = command.numbers;
        // Lines that name no window: time, timers, the clipboard and pads.
        const bool windowFirst = command.verb != Verb::Frames && command.verb != Verb::Wait &&
                                 command.verb != Verb::CallTimer &&
                                 command.verb != Verb::Clipboard &&
                                 command.verb != Verb::Gamepad &&
                                 command.verb != Verb::CallGamepad;
        if (command.verb == Verb::Gamepad && (n[0] < 0 || n[0] > kMaxGamepads)) std::abort();
        if (windowFirst && n[0] < 1) std::abort();
        if (command.verb == Verb::Frames && (n[0] < 0 || n[0] > kMaxFrames)) std::abort();
        if (command.verb == Verb::Wait && (n[0] < 0 || n[0] > kMaxWaitMs)) std::abort();
        if (command.verb == Verb::Wheel && (n[1] < -kMaxWheelSteps || n[1] > kMaxWheelSteps))
            std::abort();
        if (command.verb == Verb::Resize &&
            (n[1] < 1 || n[1] > kMaxClientSize || n[2] < 1 || n[2] > kMaxClientSize))
            std::abort();
        if (command.verb == Verb::Key) {
            zel::KeyEvent key = keyEvent(command);
            if (!key.systemKey && (key.character < 32 || key.character > 255)) std::abort();
        }
        (void)lineText(script, command);
    }
    return 0;
}
