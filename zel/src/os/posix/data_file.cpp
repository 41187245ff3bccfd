// The data files on POSIX: descriptors, O_TMPFILE and signal masks.
#include "../../data_file.h"

#include <signal.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>

namespace zel {

namespace {

static_assert(sizeof(sigset_t) <= 128, "FileSizeSignalBlock keeps a sigset_t in 128 bytes");

// A short phrase for a failed file operation's errno ("no such file",
// "permission denied", "no space left on the device", ...); an errno
// without a phrase of its own gives "FALLBACK: its strerror text".
std::string reasonForErrno(int error, const char *fallback) {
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
    case ENOSPC: return "no space left on the device";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "larger than the file-size limit";
    case EROFS: return "the file system is read-only";
    case EIO: return "input/output error";
    default: return std::string(fallback) + ": " + std::strerror(error);
    }
}

const char kCannotRead[] = "cannot be read";
const char kCannotWrite[] = "cannot be written";

// The process's file-creation mask, read without changing it (umask()
// only reads it by setting it, which would race with other threads).
mode_t currentUmask() {
#ifdef __EMSCRIPTEN__
    // Emscripten's umask is a stub that starts at 0777, which would leave
    // every saved file unreadable in the page's file system (no other user
    // shares it).
    return 022;
#endif
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

}  // namespace

ReadableFile openDataFile(const char *path, std::string &reason) {
    ReadableFile file;
    if (!path || !*path) {
        reason = "no file name";
        return file;
    }
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = reasonForErrno(errno, kCannotRead);
        return file;
    }
    file.handle_ = fd;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        reason = reasonForErrno(errno, kCannotRead);
        file.close();
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        file.close();
        return file;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

void ReadableFile::close() {
    if (handle_ != kNone) ::close(int(handle_));
    handle_ = kNone;
}

long long ReadableFile::size(std::string &reason) const {
    struct stat info;
    if (fstat(int(handle_), &info) == 0) return info.st_size;
    reason = reasonForErrno(errno, kCannotRead);
    return -1;
}

bool ReadableFile::readAt(unsigned long long offset, void *into, size_t bytes,
                      std::string &reason) const {
    unsigned char *to = static_cast<unsigned char *>(into);
    for (size_t done = 0; done < bytes;) {
        const ssize_t got = pread(int(handle_), to + done, bytes - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            reason = got < 0 ? reasonForErrno(errno, kCannotRead)
                             : "the file shrank while it was read";
            return false;
        }
        done += size_t(got);
    }
    return true;
}

bool ReadableFile::identity(FileIdentity &id, std::string &reason) const {
    struct stat info;
    if (fstat(int(handle_), &info) != 0) {
        reason = reasonForErrno(errno, kCannotRead);
        return false;
    }
    id.device = uint64_t(info.st_dev);
    id.file = uint64_t(info.st_ino);
    id.size = info.st_size;
    id.modifiedSeconds = info.st_mtim.tv_sec;
    id.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return true;
}

Entry directoryEntry(const char *path) {
    struct stat entry;
    if (lstat(path, &entry) != 0) return errno == ENOENT ? Entry::Missing : Entry::Present;
    if (S_ISLNK(entry.st_mode) && stat(path, &entry) != 0 && errno == ENOENT)
        return Entry::DanglingLink;
    return Entry::Present;
}

bool hasDirectoryPart(const char *path) {
    return std::strchr(path, '/') != nullptr;
}

struct ReplacingFile::State {
    ~State() { discard(); }
    bool open(const char *path, long long expectedBytes, std::string &reason);
    bool write(const void *data, size_t bytes);
    std::string writeFailure() const;
    bool commit(std::string &reason);
    void discard();
    // Names the finished unnamed file `fd` as the target; an errno, or 0
    // (with `cannotName` when the system cannot link such a file).
    int placeUnnamed(int fd, bool &cannotName);
    // Puts a copy of `fd` in the target's place through a named temporary.
    int placeByCopy(int fd);

    std::FILE *stream_ = nullptr;
    std::string target_, directory_, name_;
    std::string temporary_;  // a named temporary file, when one exists
    bool unnamed_ = false;   // the file being written has no name yet
    int writeError_ = 0;
    FileSizeSignalBlock fileSizeSignal_;
};

ReplacingFile::ReplacingFile() = default;
ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::open(const char *path, long long expectedBytes, std::string &reason) {
    if (!state_) state_.reset(new (std::nothrow) State);
    if (!state_) {
        reason = "not enough memory to write it";
        return false;
    }
    return state_->open(path, expectedBytes, reason);
}

bool ReplacingFile::write(const void *data, size_t bytes) {
    return state_ && state_->write(data, bytes);
}

std::string ReplacingFile::writeFailure() const {
    return state_ ? state_->writeFailure() : std::string();
}

bool ReplacingFile::commit(std::string &reason) {
    if (!state_) {
        reason = "the file was not opened";
        return false;
    }
    return state_->commit(reason);
}

namespace {

// A name beside the target that no file has: ".NAME.XXXXXX" as mkstemp
// spells it, filled from the kernel's random source.
std::string hiddenName(const std::string &directory, const std::string &name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
#ifdef __EMSCRIPTEN__
    // The browser's random source (its C library has no getrandom).
    if (getentropy(random, sizeof random) != 0) {
#else
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
#endif
        // Unique enough with the retries on EEXIST.
        const unsigned long long mix =
            (unsigned long long)getpid() * 2654435761u ^ (unsigned long long)clock();
        for (size_t i = 0; i < sizeof random; ++i) random[i] = (unsigned char)(mix >> (i * 8));
    }
    std::string result = directory + "." + name.substr(0, 200) + ".";
    for (unsigned char byte : random) result += letters[byte % (sizeof letters - 1)];
    return result;
}

// Every signal that can be held, held on this thread while it lives: a
// handler that ends the process then runs after the step, not inside it.
class AllSignalsHeld {
   public:
    AllSignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        held_ = pthread_sigmask(SIG_BLOCK, &all, &saved_) == 0;
    }
    ~AllSignalsHeld() {
        if (held_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

   private:
    bool held_ = false;
    sigset_t saved_;
};

// Gives the unnamed file `fd` the name `path`; fails with EEXIST when a
// file has it. AT_EMPTY_PATH needs a privilege; /proc needs /proc.
int linkUnnamed(int fd, const char *path) {
    if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// Copies the whole of `from` (at its start) to `to`; 0, or an errno.
int copyFile(int from, int to) {
    char buffer[1 << 14];
    off_t offset = 0;
    for (;;) {
        ssize_t got = pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t put = 0; put < got;) {
            ssize_t wrote = ::write(to, buffer + put, size_t(got - put));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return errno;
            put += wrote;
        }
        offset += got;
    }
}

}  // namespace

bool ReplacingFile::State::open(const char *path, long long expectedBytes, std::string &reason) {
    discard();
    if (!path || !*path) {
        reason = "no file name";
        return false;
    }
    std::string target = path;
    struct stat info;
    // A symbolic link stays: the file it names is the one replaced.
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        char *resolved = realpath(path, nullptr);
        if (!resolved) {
            reason = errno == ENOENT ? "a symbolic link to a missing file"
                                     : reasonForErrno(errno, kCannotWrite);
            return false;
        }
        target = resolved;
        std::free(resolved);
    }
    // stat, not open: opening a FIFO to write blocks until it has a reader.
    const bool exists = stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        reason = reasonForErrno(errno, kCannotWrite);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        return false;
    }
    // A file the process may not write stays, as an overwrite would leave it.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = reasonForErrno(errno, kCannotWrite);
        return false;
    }
    struct rlimit limit;
    if (expectedBytes >= 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && (unsigned long long)expectedBytes > limit.rlim_cur) {
        reason = std::to_string(expectedBytes) + " bytes, more than the file-size limit of " +
                 std::to_string((unsigned long long)limit.rlim_cur) + " bytes";
        return false;
    }

    fileSizeSignal_.block();

    const size_t slash = target.rfind('/');
    directory_ = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    // Hidden, beside the target (a rename never crosses file systems), and
    // short enough for any name the target may have.
    std::string temporary = directory_ + "." + name_.substr(0, 200) + ".XXXXXX";
    // What needs memory comes before the temporary file exists: from then
    // on the object owns it, and its destructor removes it.
    const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~currentUmask());
    target_ = target;
    // An unnamed file, which no death of the process can leave behind; it
    // gets a name only in commit. A file system (or kernel) without them
    // gets a named temporary file, which a killed process leaves.
    int fd =
        ::open(directory_.empty() ? "." : directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    int error = errno;
    unnamed_ = fd >= 0;
    if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
        fd = mkostemp(&temporary[0], O_CLOEXEC);
        error = errno;
        if (fd >= 0) temporary_.swap(temporary);
    }
    if (fd < 0) {
        target_.clear();
        fileSizeSignal_.release();
        reason = error == ENOENT ? "no such directory" : reasonForErrno(error, kCannotWrite);
        return false;
    }
    // mkostemp makes the file 0600, and O_TMPFILE's mode meets the umask.
    fchmod(fd, mode);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        close(fd);
        discard();
        target_.clear();
        reason = "not enough memory to write it";
        return false;
    }
    writeError_ = 0;
    return true;
}

bool ReplacingFile::State::write(const void *data, size_t bytes) {
    if (!stream_ || writeError_) return false;
    if (std::fwrite(data, 1, bytes, stream_) == bytes) return true;
    writeError_ = errno ? errno : EIO;
    return false;
}

std::string ReplacingFile::State::writeFailure() const {
    return writeError_ ? reasonForErrno(writeError_, kCannotWrite) : std::string();
}

bool ReplacingFile::State::commit(std::string &reason) {
    if (!stream_) {
        reason = "the file was not opened";
        return false;
    }
    int error = writeError_;
    if (std::fflush(stream_) != 0 && !error) error = errno;
    // The unnamed file is reached through a descriptor of its own once the
    // stream is closed (the close may report what the writes did not).
    const int unnamed = unnamed_ && !error ? dup(fileno(stream_)) : -1;
    if (unnamed_ && !error && unnamed < 0) error = errno;
    if (std::fclose(stream_) != 0 && !error) error = errno;
    stream_ = nullptr;
    if (!error && unnamed >= 0) {
        bool cannotName = false;
        error = placeUnnamed(unnamed, cannotName);
        // Neither AT_EMPTY_PATH nor /proc can name it (no privilege, no
        // /proc): the bytes go to a named temporary file after all.
        if (!error && cannotName) error = placeByCopy(unnamed);
    }
    if (unnamed >= 0) close(unnamed);
    if (!error && !unnamed_ && rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error) {
        reason = reasonForErrno(error, kCannotWrite);
        discard();
        return false;
    }
    temporary_.clear();
    fileSizeSignal_.release();
    return true;
}

int ReplacingFile::State::placeUnnamed(int fd, bool &cannotName) {
    cannotName = false;
    // Catchable signals are held from the moment the file has a name to
    // the rename, so that only SIGKILL (or a crash) in those two calls can
    // leave the name behind.
    AllSignalsHeld held;
    // No target: the file takes its name at once, and never has another.
    if (access(target_.c_str(), F_OK) != 0 && errno == ENOENT) {
        if (linkUnnamed(fd, target_.c_str()) == 0) return 0;
        if (errno != EEXIST && errno != ENOENT && errno != EPERM && errno != EACCES) return errno;
        // A file made meanwhile, or no way to name the file: on below.
    }
    // A link cannot replace a file: the file takes a hidden name, which the
    // rename then puts in the target's place.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = hiddenName(directory_, name_);
        if (linkUnnamed(fd, hidden.c_str()) == 0) {
            if (rename(hidden.c_str(), target_.c_str()) == 0) return 0;
            const int error = errno;
            unlink(hidden.c_str());
            return error;
        }
        if (errno == EEXIST) continue;
        if (errno != ENOENT && errno != EPERM && errno != EACCES) return errno;
        break;
    }
    cannotName = true;
    return 0;
}

int ReplacingFile::State::placeByCopy(int fd) {
    std::string temporary = directory_ + "." + name_.substr(0, 200) + ".XXXXXX";
    const int named = mkostemp(&temporary[0], O_CLOEXEC);
    if (named < 0) return errno;
    temporary_.swap(temporary);
    struct stat info;
    if (fstat(fd, &info) == 0) fchmod(named, info.st_mode & 07777);
    int error = copyFile(fd, named);
    if (close(named) != 0 && !error) error = errno;
    if (!error && rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    return error;
}

void ReplacingFile::State::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    unnamed_ = false;
    fileSizeSignal_.release();
}

void FileSizeSignalBlock::block() {
    if (blocked_) return;
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    blocked_ =
        pthread_sigmask(SIG_BLOCK, &fileSize, reinterpret_cast<sigset_t *>(savedMask_)) == 0;
}

void FileSizeSignalBlock::release() {
    if (!blocked_) return;
    blocked_ = false;
    // The program blocks it itself.
    if (sigismember(reinterpret_cast<const sigset_t *>(savedMask_), SIGXFSZ)) return;
    // A write past the limit left SIGXFSZ pending on this thread; it is
    // taken here, or unblocking would deliver it and end the process.
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    const struct timespec now = {0, 0};
    while (sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
    }
    pthread_sigmask(SIG_UNBLOCK, &fileSize, nullptr);
}

}  // namespace zel
