// The trace's and the recording's files on POSIX.
#include "../output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zel::os {

std::FILE *openOutputFile(const char *path, std::string &reason) {
    // Opened without waiting: a named pipe that no process reads would hold
    // the open, and with it the program, for ever.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int error = errno;
        struct stat status;
        const bool unreadPipe =
            error == ENXIO && stat(path, &status) == 0 && S_ISFIFO(status.st_mode);
        reason = unreadPipe ? "it is a named pipe that no process reads" : std::strerror(error);
        return nullptr;
    }
    // Once open, a write waits for a slow reader as it would on any pipe.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *file = fdopen(descriptor, "w");
    if (!file) {
        reason = std::strerror(errno);
        close(descriptor);
    }
    return file;
}

// A descriptor 0, 1 or 2 the program was started without (2>&-) would be
// the next one opened: the X connection or the trace would then take what
// is written to standard error.
void openStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one, the ones below being open.
        const int opened = open("/dev/null", O_RDWR);
        if (opened > 2) close(opened);
    }
}

}  // namespace zel::os
