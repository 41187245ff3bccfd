// UTF-8 as the library accepts it: checked where text comes in from a
// program or a script, and cut only between characters.
#pragma once

#include <cstddef>
#include <string>

namespace zel {

// The length of the UTF-8 sequence that starts with `lead`, 0 when it
// cannot start one.
inline size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the well-formed UTF-8 character (no overlong form, no
// surrogate, nothing above U+10FFFF) that starts the `size` bytes, 0 when
// none does.
inline size_t utf8CharacterLength(const char *text, size_t size) {
    auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const unsigned char lead = bytes[0];
    const size_t length = utf8SequenceLength(lead);
    if (length == 0 || size < length) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((bytes[k] & 0xC0) != 0x80) return 0;
    if (length >= 3) {
        const unsigned char second = bytes[1];
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second > 0x9F) return 0;  // a surrogate
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
    }
    return length;
}

// Whether the bytes are well-formed UTF-8 without a zero byte, which would
// end a C string.
inline bool isUtf8Text(const char *text, size_t size) {
    for (size_t i = 0; i < size;) {
        const size_t length = utf8CharacterLength(text + i, size - i);
        if (text[i] == 0 || length == 0) return false;
        i += length;
    }
    return true;
}

inline bool isUtf8Text(const std::string &text) { return isUtf8Text(text.data(), text.size()); }

// The longest start of the text, at most `limit` bytes, that ends between
// two characters (a continuation byte never starts what is left out).
inline size_t utf8PrefixLength(const char *text, size_t size, size_t limit) {
    if (size <= limit) return size;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end--;
    return end;
}

// The most bytes of a name (a path, a title, a variable's value) a message
// echoes: a longer one is cut between two characters and ends in "...", so
// that a message stays one readable line.
constexpr size_t kShownNameBytes = 256;

inline std::string shownName(const char *name, size_t size) {
    if (!name) return std::string();
    if (size <= kShownNameBytes) return std::string(name, size);
    return std::string(name, utf8PrefixLength(name, size, kShownNameBytes)) + "...";
}
inline std::string shownName(const char *name) {
    return name ? shownName(name, std::char_traits<char>::length(name)) : std::string();
}
inline std::string shownName(const std::string &name) { return shownName(name.data(), name.size()); }

// Another client's UTF-8 as the library hands text out: a byte that does
// not belong to a well-formed character (or a zero byte) becomes U+FFFD.
inline std::string wellFormedUtf8(const std::string &text) {
    if (isUtf8Text(text)) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(static_cast<unsigned char>(text[i]));
        if (length > 0 && text.size() - i >= length && isUtf8Text(text.data() + i, length)) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            i++;
        }
    }
    return out;
}

}  // namespace zel
