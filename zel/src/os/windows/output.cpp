// The trace's and the recording's files on Windows.
#include "../output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "text.h"

namespace zel::os {

std::FILE *openOutputFile(const char *path, std::string &reason) {
    std::wstring wide;
    if (!widePath(path, wide)) {
        reason = "the name is not valid UTF-8";
        return nullptr;
    }
    // Opening never waits, a pipe's included (one without a free instance
    // is refused). Other programs may read the file while it is written.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        reason = error == ERROR_PIPE_BUSY ? "it is a pipe that has no free instance"
                                          : systemMessage(error);
        return nullptr;
    }
    // Binary: lines end in "\n" alone, as they do on every other system.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        reason = "no free C library descriptor";
        return nullptr;
    }
    std::FILE *file = _fdopen(descriptor, "wb");
    if (!file) {
        reason = "not enough memory to write it";
        _close(descriptor);
    }
    return file;
}

// A program started without a standard stream (or a windowed program that
// has none) would hand its descriptor to the next file opened.
void openStandardStreams() {
    int null = -1;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        const intptr_t handle = _get_osfhandle(descriptor);
        // -2: a descriptor the C library keeps for a stream it has no handle for.
        if (handle != -1 && handle != -2) continue;
        if (null < 0) null = _open("NUL", _O_RDWR | _O_BINARY);
        if (null < 0) return;
        if (null != descriptor) _dup2(null, descriptor);
    }
    if (null > 2) _close(null);
}

}  // namespace zel::os
