// Reading and writing the library's data files safely. Reading (textures,
// fonts, scripts): a FIFO, a socket, a pipe or a device where a file
// belongs can never block or feed the library without end. Writing (saved
// images, captures): a file is replaced whole or left exactly as it was.
// Every refusal comes with a short reason for the caller's one-line
// message. Paths are UTF-8; the operating system's part is in
// os/posix/data_file.cpp and os/windows/data_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace zel {

struct DataFile {
    std::unique_ptr<unsigned char[]> bytes;  // not zero-filled: the read fills it
    size_t size = 0;
};

// What tells a file's versions apart: the same name replaced or rewritten
// on disk is another file (device or volume, file number, size and
// modification time).
struct FileIdentity {
    uint64_t device = 0, file = 0;
    int64_t size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator<(const FileIdentity &o) const {
        return std::tie(device, file, size, modifiedSeconds, modifiedNanoseconds) <
               std::tie(o.device, o.file, o.size, o.modifiedSeconds, o.modifiedNanoseconds);
    }
};

// A regular file open for reading, closed with the object.
class ReadableFile {
   public:
    ReadableFile() = default;
    ReadableFile(ReadableFile &&other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    ReadableFile &operator=(ReadableFile &&other) noexcept;
    ReadableFile(const ReadableFile &) = delete;
    ReadableFile &operator=(const ReadableFile &) = delete;
    ~ReadableFile() { close(); }

    bool isOpen() const { return handle_ != kNone; }
    void close();
    // The file's size now, or -1 with a reason.
    long long size(std::string &reason) const;
    // Reads exactly `bytes` bytes at `offset`; false with a reason ("the
    // file shrank while it was read", ...).
    bool readAt(unsigned long long offset, void *into, size_t bytes, std::string &reason) const;
    bool identity(FileIdentity &id, std::string &reason) const;

   private:
    friend ReadableFile openDataFile(const char *path, std::string &reason);
    static constexpr intptr_t kNone = -1;
    intptr_t handle_ = kNone;  // a descriptor, or a Windows HANDLE
};

// Opens the regular file at `path` for reading, refusing anything else
// ("no such file", "is a directory", "not a regular file", ...): the
// returned object is not open then. The open never blocks: on POSIX
// O_NONBLOCK, then fstat on the descriptor, so the file checked is the
// file read; on Windows the handle's type and attributes, with every
// sharing mode, so that other programs may keep the file open, write it
// or delete it meanwhile.
ReadableFile openDataFile(const char *path, std::string &reason);

// Reads the regular file at `path` into `file`, refusing anything else and
// any file larger than `maxBytes`. On failure `reason` is a phrase such as
// "no such file", "not a regular file" or "larger than 67108864 bytes".
bool readDataFile(const char *path, long long maxBytes, DataFile &file, std::string &reason);

// Whether there is a directory entry at `path`, for a lookup that takes
// only a name that is not there at all elsewhere.
enum class Entry {
    Missing,       // no such file
    Present,       // an entry, or one that cannot be checked (the open says why)
    DanglingLink,  // a symbolic link to nothing
};
Entry directoryEntry(const char *path);

// Whether `path` names a directory part ("fonts/a.ttf", "/x"; on Windows
// also "fonts\a.ttf" and "C:a.ttf"), not a bare file name.
bool hasDirectoryPart(const char *path);

// Blocks SIGXFSZ on the calling thread while it lives, so that a write
// past the process's file-size limit fails with EFBIG (and a reason) instead
// of ending the process. A signal such a write left pending is taken before
// the thread's mask is put back; a program that blocks SIGXFSZ itself keeps
// it blocked and pending as it was. Windows has no such signal: there the
// object does nothing.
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
    // The thread's saved signal mask (a sigset_t on POSIX), kept in a
    // member of its own so that a block costs no allocation.
    alignas(16) unsigned char savedMask_[128];
};

// A file written whole or not at all. open() makes a file the target's
// directory holds unnamed or hidden; the bytes go there; commit() gives it
// the target's place only when every byte was written and the file closed.
// Whatever fails, the target is left as it was and nothing new remains
// (also when the object goes without a commit).
//
// POSIX: open() creates an unnamed file (O_TMPFILE), so no death of the
// process, SIGKILL included, leaves anything behind. A new target is made
// by linking the file at its name. A link cannot replace a file, so an
// existing target is replaced by linking the file at a hidden ".NAME.XXXXXX"
// and renaming that over the target: the hidden name exists for those two
// system calls, with every catchable signal held on the thread, so that
// only SIGKILL or a crash between them can leave it. A file system without
// unnamed files (or a system that cannot link one: no /proc and no
// privilege for AT_EMPTY_PATH) gets a named temporary file for the whole
// write, which SIGKILL or an unhandled signal leaves behind. A new file
// gets the mode a plain create gives (0666 less the umask), a replaced
// file keeps its mode. From open() to commit() (or the end), SIGXFSZ is
// blocked on the calling thread, so that a file-size limit makes the write
// fail with a reason instead of killing the process.
//
// Windows: the bytes go to a temporary ".NAME.XXXXXX" beside the target,
// marked for deletion (delete-pending disposition) from its creation, so
// that a process that dies or is ended while writing leaves nothing
// behind. commit() flushes the file to the disk, gives it the attributes
// (hidden, system, archive) and creation time of the file it replaces,
// takes the mark away and renames the still open file over the target in
// one step (POSIX semantics where the system has them, so that a target
// other programs read meanwhile is replaced too). Only a death between
// taking the mark away and the rename can leave the temporary file. A
// target held open without FILE_SHARE_DELETE cannot be replaced ("in use
// by another program"): it stays as it was. Fallbacks: ReplaceFileW for a
// held target on systems without POSIX semantics, MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) where a file
// system cannot rename an open file. The new file gets the directory's
// inherited permissions, as a new file does.
//
// The target must be a regular file the process may write, or not exist:
// a directory, FIFO, socket, pipe or device is refused without being
// opened for writing, so nothing ever blocks; a read-only file is refused.
// A symbolic link is followed: the file it names is replaced.
class ReplacingFile {
   public:
    ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;
    ~ReplacingFile();

    // Prepares to replace `path`. `expectedBytes` (when not negative) is
    // checked against the process's file-size limit first (POSIX).
    bool open(const char *path, long long expectedBytes, std::string &reason);
    // Appends bytes; false once any write has failed (the reason is kept
    // for commit).
    bool write(const void *data, size_t bytes);
    // Why a write failed, or "" while none has.
    std::string writeFailure() const;
    // Finishes the file and puts it in place of the target.
    bool commit(std::string &reason);

   private:
    struct State;  // the operating system's part
    std::unique_ptr<State> state_;
};

}  // namespace zel
