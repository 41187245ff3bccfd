#include "data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace zel {

namespace {

std::string reasonForErrno(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case ELOOP: return "too many symbolic links";
    case EISDIR: return "is a directory";
    case ENAMETOOLONG: return "the name is too long";
    case ENOTDIR: return "a part of the path is not a directory";
    // open() of a socket
    case ENXIO: return "not a regular file";
    default: return std::string("cannot be read: ") + std::strerror(error);
    }
}

}  // namespace

int openDataFile(const char *path, std::string &reason) {
    if (!path || !*path) {
        reason = "no file name";
        return -1;
    }
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = reasonForErrno(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        reason = reasonForErrno(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readDataFile(const char *path, long long maxBytes, DataFile &file, std::string &reason) {
    int fd = openDataFile(path, reason);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        reason = reasonForErrno(errno);
    } else if (info.st_size > maxBytes) {
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    if (ok) {
        file.size = size_t(info.st_size);
        file.bytes.reset(new (std::nothrow) unsigned char[file.size ? file.size : 1]);
        if (!file.bytes) {
            reason = "not enough memory to read it";
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < file.size) {
        ssize_t got = read(fd, file.bytes.get() + done, file.size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = reasonForErrno(errno);
            ok = false;
        } else if (got == 0) {
            reason = "the file shrank while it was read";
            ok = false;
        } else {
            done += size_t(got);
        }
    }
    close(fd);
    if (!ok) {
        file.bytes.reset();
        file.size = 0;
    }
    return ok;
}

}  // namespace zel
