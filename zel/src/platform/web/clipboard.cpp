// The clipboard in the browser: the page's asynchronous Clipboard API,
// waited for with Asyncify, so that the library's calls answer as on the
// desktops. The browser decides: a read needs the page's clipboard-read
// permission (a prompt, or a refusal), a write a page with the focus. A
// refusal is the call's error, with the browser's words; a page without
// the API (not served from a secure origin) keeps the library's own
// clipboard.
#include <emscripten.h>

#include <memory>

#include "../../bounds.h"
#include "web_platform.h"

namespace zel::platform {

namespace {

// How long a call waits for the browser's answer: long enough for a user
// to answer a permission prompt, bounded so that a prompt left alone does
// not stop the program for good.
constexpr int kAnswerMs = 10000;

// Writes `text`, or reads when it is null. 0: done; 1: the page has no
// Clipboard API; 2: refused or unanswered within timeoutMs (the reason in
// Module.zelClipboardReason). A read leaves its text's UTF-8 bytes in
// Module.zelClipboardBytes.
EM_ASYNC_JS(int, zel_web_clipboard, (const char *text, int timeoutMs), {
    var clipboard = navigator.clipboard;
    if (!clipboard || !(text ? clipboard.writeText : clipboard.readText)) return 1;
    var timer;
    try {
        var answer = await Promise.race([
            text ? clipboard.writeText(UTF8ToString(text)) : clipboard.readText(),
            new Promise(function(_, reject) {
                timer = setTimeout(
                    function() {
                        reject(new Error('the browser did not answer within ' + timeoutMs / 1000 +
                                         ' s'));
                    },
                    timeoutMs);
            })
        ]);
        // TextEncoder makes a lone surrogate U+FFFD: the text is UTF-8.
        if (!text) Module.zelClipboardBytes = new TextEncoder().encode(String(answer));
        return 0;
    } catch (e) {
        Module.zelClipboardReason =
            String(e && e.message ? (e.name ? e.name + ': ' : "") + e.message : e);
        return 2;
    } finally {
        clearTimeout(timer);
    }
});

EM_JS(double, zel_web_clipboard_size, (),
      { return Module.zelClipboardBytes ? Module.zelClipboardBytes.length : 0; });

EM_JS(void, zel_web_clipboard_take, (char *buffer), {
    HEAPU8.set(Module.zelClipboardBytes, buffer);
    Module.zelClipboardBytes = null;
});

EM_JS(void, zel_web_clipboard_forget, (), { Module.zelClipboardBytes = null; });

EM_JS(int, zel_web_clipboard_reason_size, (),
      { return lengthBytesUTF8(Module.zelClipboardReason || "") + 1; });

EM_JS(void, zel_web_clipboard_reason, (char *buffer, int size),
      { stringToUTF8(Module.zelClipboardReason || "", buffer, size); });

std::string refusal(const char *what) {
    const int size = zel_web_clipboard_reason_size();
    std::string reason(size_t(size), '\0');
    zel_web_clipboard_reason(reason.data(), size);
    reason.resize(size_t(size - 1));
    return std::string("the browser ") + what + ": " + reason;
}

}  // namespace

ClipboardResult setSystemClipboard(const std::string &text, std::string &reason) {
    switch (zel_web_clipboard(text.c_str(), kAnswerMs)) {
        case 0: return ClipboardResult::Done;
        case 1: return ClipboardResult::Unreachable;
        default: reason = refusal("did not take the text"); return ClipboardResult::Failed;
    }
}

ClipboardResult systemClipboard(std::string &text, std::string &reason) {
    switch (zel_web_clipboard(nullptr, kAnswerMs)) {
        case 0: break;
        case 1: return ClipboardResult::Unreachable;
        default: reason = refusal("did not give the clipboard"); return ClipboardResult::Failed;
    }
    const double size = zel_web_clipboard_size();
    if (size > double(kMaxClipboardBytes)) {
        zel_web_clipboard_forget();
        reason = "the clipboard's text is larger than 256 MiB";
        return ClipboardResult::Failed;
    }
    text.resize(size_t(size));
    zel_web_clipboard_take(text.data());
    return ClipboardResult::Done;
}

}  // namespace zel::platform
