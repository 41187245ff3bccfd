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

void putOnClipboard(const std::string &text) {
    if (!platform::setSystemClipboard(text)) libraryClipboard() = text;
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
        const size_t size = std::strlen(text);
        if (!isUtf8Text(text, size)) {
            ignoredCall("zelSetClipboardText", "the text is not UTF-8");
            return int32_t(0);
        }
        putOnClipboard(std::string(text, size));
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
        std::string text;
        if (!platform::systemClipboard(text)) text = libraryClipboard();
        if (text.size() >= size_t(INT32_MAX)) {
            ignoredCall("zelGetClipboardText", "the clipboard holds 2 GiB or more");
            return int32_t(0);
        }
        if (buffer && size > 0) {
            const size_t copied = utf8PrefixLength(text.data(), text.size(), size_t(size) - 1);
            std::memcpy(buffer, text.data(), copied);
            buffer[copied] = '\0';
        }
        return int32_t(text.size() + 1);
    });
}

}  // extern "C"
