// The clipboard: the window system's when there is one, else a clipboard
// the library keeps for the process (headless runs and scripts).
#include <cstring>
#include <string>

#include "api_entry.h"
#include "internal.h"
#include "platform/platform.h"
#include "utf8.h"

namespace zel {

namespace {

// Reads and writes clipboard text through the platform first, and uses one process-wide string
// only when the platform answers Unreachable. A Failed answer ends the call in either direction
// without touching that string. Text put there through one context can be read through another,
// because the context only decides whether a call is admitted. Both directions refuse text above
// kMaxClipboardBytes.
std::string &libraryClipboard() {
    static std::string text;
    return text;
}

}  // namespace

bool putOnClipboard(const std::string &text, std::string &reason, bool *kept) {
    if (kept) *kept = false;
    if (text.size() > kMaxClipboardBytes) {
        reason = "the text is longer than 256 MiB";
        return false;
    }
    switch (platform::setSystemClipboard(text, reason)) {
        case platform::ClipboardResult::Done: return true;
        case platform::ClipboardResult::Kept:
            if (kept) *kept = true;
            return true;
        case platform::ClipboardResult::Failed: return false;
        case platform::ClipboardResult::Unreachable: break;
    }
    libraryClipboard() = text;
    return true;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelSetClipboardText(ZelContext context, const char *text) {
    return contextEntry(__func__, int32_t(0), context, traced(),
                        text, "unknown context or null text",
                        [&](const Call &call, Context *) {
        // Looks no further than one byte past the limit.
        const size_t size = strnlen(text, kMaxClipboardBytes + 1);
        if (size > kMaxClipboardBytes) {
            call.failed("the text is longer than 256 MiB");
            return int32_t(0);
        }
        if (!isUtf8Text(text, size)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "the text is not UTF-8");
            return int32_t(0);
        }
        std::string reason;
        bool kept = false;
        if (!putOnClipboard(std::string(text, size), reason, &kept)) {
            call.failed(reason.c_str());
            return int32_t(0);
        }
        return int32_t(kept ? 2 : 1);
    });
}

int32_t zelGetClipboardText(ZelContext context, char *buffer, int32_t size) {
    return apiEntry(__func__, context, int32_t(0), [&](const Call &call) {
        call.trace("%u %d", context, size);
        if (!contextForHandle(context) || size < 0 || (!buffer && size != 0)) {
            call.ignored(contextForHandle(context) ? ZEL_ERROR_INVALID_VALUE
                                                   : ZEL_ERROR_UNKNOWN_CONTEXT,
                         "unknown context, negative size or null buffer");
            return int32_t(0);
        }
        std::string text, reason;
        switch (platform::systemClipboard(text, reason)) {
            case platform::ClipboardResult::Done:
            case platform::ClipboardResult::Kept: break;
            case platform::ClipboardResult::Failed:
                call.failed(reason.c_str());
                return int32_t(0);
            case platform::ClipboardResult::Unreachable: text = libraryClipboard(); break;
        }
        // SDL's clipboard (other window systems) has no limit of its own.
        if (text.size() > kMaxClipboardBytes) {
            call.failed("the clipboard's text is larger than 256 MiB");
            return int32_t(0);
        }
        // Within the limit, its size plus 1 is a result.
        static_assert(kMaxClipboardBytes < size_t(INT32_MAX), "");
        if (buffer && size > 0) {
            const size_t copied = utf8PrefixLength(text.data(), text.size(), size_t(size) - 1);
            std::memcpy(buffer, text.data(), copied);
            buffer[copied] = '\0';
        }
        return int32_t(text.size() + 1);
    });
}

}  // extern "C"
