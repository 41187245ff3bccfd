// UTF-8 and UTF-16 for the Windows calls, and the system's error texts.
#pragma once

#include <windows.h>

#include <string>

namespace zel::os {

// The UTF-16 form of a UTF-8 string for the W calls; false for bytes that
// are not UTF-8 (the call would otherwise name another file).
bool widePath(const char *utf8, std::wstring &wide);
std::string utf8Text(const wchar_t *wide, size_t length);
inline std::string utf8Text(const std::wstring &wide) {
    return utf8Text(wide.data(), wide.size());
}

// The system's text for a GetLastError code, without its final stop and
// line end, or "error N" when it has none.
std::string systemMessage(DWORD error);

}  // namespace zel::os
