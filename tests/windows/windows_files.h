// Test support on Windows: UTF-8 and UTF-16 forms, and files read and
// written with the system's calls, without the library.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace zeltest {

inline std::wstring wide(const std::string &utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], length);
    out.resize(size_t(length - 1));
    return out;
}

inline std::string narrow(const std::wstring &text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
    out.resize(size_t(length - 1));
    return out;
}

// The bytes of a file, opened with `share` for the other holders;
// "<missing>" when it cannot be opened.
inline std::string contents(const std::string &path,
                            DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
    HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    CloseHandle(file);
    return out;
}

inline void put(const std::string &path, const std::string &bytes) {
    HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr));
    CloseHandle(file);
}

}  // namespace zeltest
