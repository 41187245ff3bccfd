/*
 * Both conversions call the system twice, first to measure and then to fill a string of that size;
 * system messages arrive as UTF-16 and take the same way to UTF-8.
 */
#include "text.h"

namespace zel::os {

bool widePath(const char *utf8, std::wstring &wide) {
    wide.clear();
    if (!*utf8) return true;
    // Length -1 means zero-terminated input, and the count then includes the terminator: "a.ttf"
    // measures 6 and ends as 5.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(size_t(length));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], length) != length)
        return false;
    wide.resize(size_t(length - 1));  // the terminator
    return true;
}

std::string utf8Text(const wchar_t *wide, size_t length) {
    // WideCharToMultiByte fails on a length of zero, so empty text returns before it.
    if (length == 0) return std::string();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide, int(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, int(length), &text[0], size, nullptr, nullptr);
    return text;
}

std::string systemMessage(DWORD error) {
    wchar_t *buffer = nullptr;
    // The call allocates the text and stores its address in buffer, hence the cast and the
    // LocalFree; inserts such as %1 stay unexpanded because no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text = buffer ? utf8Text(buffer, length) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace zel::os
