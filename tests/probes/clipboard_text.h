// The clipboard tests' text of a given size: numbered lines with characters
// beyond ASCII (two and three bytes long), so that a byte lost, doubled or
// moved anywhere in a transfer shows; cut to `size` bytes between
// characters (a few bytes short of `size` at most).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string clipboardText(size_t size) {
    std::string text;
    text.reserve(size + 32);
    char line[40];
    for (unsigned long n = 0; text.size() < size; ++n) {
        std::snprintf(line, sizeof line, "%08lu \xD0\xB6\xE2\x82\xAC\n", n);
        text += line;
    }
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end--;
    text.resize(end);
    return text;
}

// FNV-1a, 64 bits: a short name for a long text in the probe's lines.
inline uint64_t textHash(const char *bytes, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}
