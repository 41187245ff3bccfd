// The clipboard: the window system's when there is one, else a clipboard
// the library keeps for the process (headless runs and scripts).
#include <cstring>
#include <string>

#include "harness/harness.h"
#include "internal.h"
#include "platform/platform.h"
#include "utf8.h"

namespace zel {

namespace {

std::string &libraryClipboard() {
    static std::string text;
    return text;
}

}  // namespace

bool putOnClipboard(const std::string &text, std::string &reason) {
    if (text.size() > platform::kMaxClipboardBytes) {
        reason = "the text is longer than 256 MiB";
        return false;
    }
    switch (platform::setSystemClipboard(text, reason)) {
        case platform::ClipboardResult::Done: return true;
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
    const ContextThreadEntry entry;  // before any lookup
    if (!entry.admitted("zelSetClipboardText")) return 0;
    harness::traceLine("zelSetClipboardText %u", context);
    if (!contextForHandle(context) || !text) {
        ignoredCall("zelSetClipboardText", "unknown context or null text");
        return 0;
    }
    return guardedCall("zelSetClipboardText", int32_t(0), [&] {
        // Looks no further than one byte past the limit.
        const size_t size = strnlen(text, platform::kMaxClipboardBytes + 1);
        if (size > platform::kMaxClipboardBytes) {
            internalFailure("zelSetClipboardText", "the text is longer than 256 MiB");
            return int32_t(0);
        }
        if (!isUtf8Text(text, size)) {
            ignoredCall("zelSetClipboardText", "the text is not UTF-8");
            return int32_t(0);
        }
        std::string reason;
        if (!putOnClipboard(std::string(text, size), reason)) {
            internalFailure("zelSetClipboardText", reason.c_str());
            return int32_t(0);
        }
        return int32_t(1);
    });
}

int32_t zelGetClipboardText(ZelContext context, char *buffer, int32_t size) {
    const ContextThreadEntry entry;  // before any lookup
    if (!entry.admitted("zelGetClipboardText")) return 0;
    harness::traceLine("zelGetClipboardText %u %d", context, size);
    if (!contextForHandle(context) || size < 0 || (!buffer && size != 0)) {
        ignoredCall("zelGetClipboardText", "unknown context, negative size or null buffer");
        return 0;
    }
    return guardedCall("zelGetClipboardText", int32_t(0), [&] {
        std::string text, reason;
        switch (platform::systemClipboard(text, reason)) {
            case platform::ClipboardResult::Done: break;
            case platform::ClipboardResult::Failed:
                internalFailure("zelGetClipboardText", reason.c_str());
                return int32_t(0);
            case platform::ClipboardResult::Unreachable: text = libraryClipboard(); break;
        }
        // SDL's clipboard (other window systems) has no limit of its own.
        if (text.size() > platform::kMaxClipboardBytes) {
            internalFailure("zelGetClipboardText", "the clipboard's text is larger than 256 MiB");
            return int32_t(0);
        }
        // Within the limit, its size plus 1 is a result.
        static_assert(platform::kMaxClipboardBytes < size_t(INT32_MAX), "");
        if (buffer && size > 0) {
            const size_t copied = utf8PrefixLength(text.data(), text.size(), size_t(size) - 1);
            std::memcpy(buffer, text.data(), copied);
            buffer[copied] = '\0';
        }
        return int32_t(text.size() + 1);
    });
}

}  // extern "C"
