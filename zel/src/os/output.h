// The files the trace and the recording go to, and the standard streams
// under them. The operating system's part is in os/posix/output.cpp and
// os/windows/output.cpp.
#pragma once

#include <cstdio>
#include <string>

namespace zel::os {

// Opens the file, pipe or device at the UTF-8 `path` to write lines to,
// created or emptied, without waiting: a named pipe that no process reads
// is refused instead of holding the program. Null, with the reason, when
// it cannot be opened. Lines written end in "\n" alone on every system.
std::FILE *openOutputFile(const char *path, std::string &reason);

// Gives each of the standard streams 0, 1 and 2 the program was started
// without the null device (/dev/null, NUL), so that a file opened later
// never takes its place and with it what goes to standard error.
void openStandardStreams();

}  // namespace zel::os
