// Reading and writing the library's data files safely. Reading (textures,
// fonts): a FIFO, a socket or a device where a file belongs can never block
// or feed the library without end. Writing (saved images, captures): a file
// is replaced whole or left exactly as it was. Every refusal comes with a
// short reason for the caller's one-line message.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace zel {

struct DataFile {
    std::unique_ptr<unsigned char[]> bytes;  // not zero-filled: the read fills it
    size_t size = 0;
};

// Reads the regular file at `path` into `file`, refusing anything else and
// any file larger than `maxBytes`. The open never blocks (O_NONBLOCK, then
// fstat on the descriptor, so the file checked is the file read). On failure
// `reason` is a phrase such as "no such file", "not a regular file" or
// "larger than 67108864 bytes".
bool readDataFile(const char *path, long long maxBytes, DataFile &file, std::string &reason);

// Opens `path` for reading as readDataFile does and returns the descriptor
// (blocking mode restored), or -1 with `reason`; for readers that stream.
int openDataFile(const char *path, std::string &reason);

// A short phrase for a failed file operation's errno ("no such file",
// "permission denied", "no space left on the device", ...); an errno
// without a phrase of its own gives "FALLBACK: its strerror text".
std::string reasonForErrno(int error, const char *fallback);

// Blocks SIGXFSZ on the calling thread while it lives, so that a write
// past the process's file-size limit fails with EFBIG (and a reason) instead
// of ending the process. A signal such a write left pending is taken before
// the thread's mask is put back; a program that blocks SIGXFSZ itself keeps
// it blocked and pending as it was.
class FileSizeSignalBlock {
   public:
    FileSizeSignalBlock() = default;
    FileSizeSignalBlock(const FileSizeSignalBlock &) = delete;
    FileSizeSignalBlock &operator=(const FileSizeSignalBlock &) = delete;
    ~FileSizeSignalBlock() { release(); }

    void block();
    void release();

   private:
    bool blocked_ = false;
    sigset_t savedMask_;
};

// A file written whole or not at all. open() creates an unnamed file
// (O_TMPFILE) in the target's directory; the bytes go there; commit() gives
// it the target's place only when every byte was written and the file
// closed. Whatever fails, the target is left as it was and nothing new
// remains (also when the object goes without a commit).
//
// Until commit the file has no name, so no death of the process, SIGKILL
// included, leaves anything behind. A new target is made by linking the
// file at its name. A link cannot replace a file, so an existing target is
// replaced by linking the file at a hidden ".NAME.XXXXXX" and renaming that
// over the target: the hidden name exists for those two system calls, with
// every catchable signal held on the thread, so that only SIGKILL or a
// crash between them can leave it. A file system without unnamed files
// (or a system that cannot link one: no /proc and no privilege for
// AT_EMPTY_PATH) gets a named temporary file for the whole write, which
// SIGKILL or an unhandled signal leaves behind.
//
// The target must be a regular file the process may write, or not exist:
// a directory, FIFO, socket or device is refused without being opened, so
// nothing ever blocks. A symbolic link is followed: the file it names is
// replaced. A new file gets the mode a plain create gives (0666 less the
// umask), a replaced file keeps its mode.
//
// From open() to commit() (or the end), SIGXFSZ is blocked on the calling
// thread, so that a file-size limit makes the write fail with a reason
// instead of killing the process; the signal mask is restored after.
class ReplacingFile {
   public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;
    ~ReplacingFile();

    // Prepares to replace `path`. `expectedBytes` (when not negative) is
    // checked against the process's file-size limit first.
    bool open(const char *path, long long expectedBytes, std::string &reason);
    // Appends bytes; false once any write has failed (the reason is kept
    // for commit).
    bool write(const void *data, size_t bytes);
    // Why a write failed, or "" while none has.
    std::string writeFailure() const;
    // Finishes the file and puts it in place of the target.
    bool commit(std::string &reason);

   private:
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

}  // namespace zel
