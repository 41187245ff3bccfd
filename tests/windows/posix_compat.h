// The few POSIX calls the library's tests make, on the Windows C runtime:
// force-included into the tests built for Windows (tests/windows), so the
// test sources stay as they are on Linux.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

// The runtime's _putenv_s also sets the process environment that the
// library's DLL and SDL read.
static inline int setenv(const char *name, const char *value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}
static inline int unsetenv(const char *name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Makes the directory: the XXXXXX become letters and digits, tried until
// a name is free.
static inline char *mkdtemp(char *pattern) {
    size_t length = strlen(pattern);
    if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) return NULL;
    for (int attempt = 0; attempt < 100; ++attempt) {
        memcpy(pattern + length - 6, "XXXXXX", 6);
        if (_mktemp_s(pattern, length + 1) != 0) return NULL;
        if (_mkdir(pattern) == 0) return pattern;
    }
    return NULL;
}

// The bytes malloc has handed out and not had back, walked from the
// runtime's heap; the tests read uordblks and hblkhd as glibc fills them.
struct mallinfo2 {
    size_t uordblks, hblkhd;
};
static inline struct mallinfo2 mallinfo2(void) {
    struct mallinfo2 info = {0, 0};
    _HEAPINFO entry;
    entry._pentry = NULL;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) info.uordblks += entry._size;
    return info;
}
#endif
