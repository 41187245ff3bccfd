// The environment on Windows, read in UTF-16: the C runtime's getenv gives
// the ANSI code page's form, in which a character the page lacks is a '?'
// and one it has (é in 1252) is a byte that is not UTF-8.
#include "../environment.h"

#include <windows.h>

#include "text.h"

namespace zel::os {

namespace {

// UTF-8 of UTF-16 code units. A lone surrogate, which no UTF-8 holds and a
// Windows name may, becomes its three-byte form, which UTF-8 forbids: the
// path calls then refuse the name ("not valid UTF-8") rather than open
// another file with U+FFFD in its place.
std::string utf8OrRefusable(const std::wstring &wide) {
    std::string text;
    for (size_t i = 0; i < wide.size(); ++i) {
        unsigned code = wide[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unsigned(wide[i + 1]) - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | (code >> 18));
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

}  // namespace

std::string environment(const char *name) {
    std::wstring wideName;
    if (!widePath(name, wideName) || wideName.empty()) return std::string();
    // The value may change between the size's call and the read's: asked
    // again with the new size until it fits.
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(wideName.c_str(), &value[0], DWORD(value.size()));
        if (length == 0) return std::string();  // unset, or empty
        if (length < value.size()) {
            value.resize(length);
            return utf8OrRefusable(value);
        }
        value.assign(length, L'\0');  // the size it needs, its terminator included
    }
}

}  // namespace zel::os
