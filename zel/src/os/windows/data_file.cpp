// The data files on Windows: wide paths, sharing modes, and a temporary
// file marked for deletion until it takes the target's place.
#include "../../data_file.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "text.h"

namespace zel {

namespace {

const char kCannotRead[] = "cannot be read";
const char kCannotWrite[] = "cannot be written";
const char kNotUtf8[] = "the name is not valid UTF-8";

// The same phrases as on POSIX for the same failures; another error gives
// "FALLBACK: the system's text".
std::string reasonForError(DWORD error, const char *fallback) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DELETE_PENDING: return "no such file";
        case ERROR_ACCESS_DENIED: return "permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "in use by another program";
        case ERROR_CANT_RESOLVE_FILENAME: return "too many symbolic links";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
        case ERROR_DIRECTORY: return "a part of the path is not a directory";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return "the name is not valid";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "no space left on the device";
        case ERROR_WRITE_PROTECT: return "the file system is read-only";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT: return "input/output error";
        default: return std::string(fallback) + ": " + os::systemMessage(error);
    }
}

HANDLE handleOf(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

ReadableFile openDataFile(const char *path, std::string &reason) {
    ReadableFile file;
    if (!path || !*path) {
        reason = "no file name";
        return file;
    }
    std::wstring wide;
    if (!os::widePath(path, wide)) {
        reason = kNotUtf8;
        return file;
    }
    // Every sharing mode: a program that has the file open, writes it or
    // deletes it meanwhile is not refused, and the read sees what it saw.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A directory cannot be opened as a file; it says so as access denied.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        reason = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                         (attributes & FILE_ATTRIBUTE_DIRECTORY)
                     ? "is a directory"
                     : reasonForError(error, kCannotRead);
        return file;
    }
    file.handle_ = reinterpret_cast<intptr_t>(handle);
    // A pipe, a console or another device is never read: it could block.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        reason = "not a regular file";
        file.close();
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) {
        reason = reasonForError(GetLastError(), kCannotRead);
        file.close();
        return file;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = "is a directory";
        file.close();
    }
    return file;
}

void ReadableFile::close() {
    if (handle_ != kNone) CloseHandle(handleOf(handle_));
    handle_ = kNone;
}

long long ReadableFile::size(std::string &reason) const {
    LARGE_INTEGER size;
    if (GetFileSizeEx(handleOf(handle_), &size)) return size.QuadPart;
    reason = reasonForError(GetLastError(), kCannotRead);
    return -1;
}

bool ReadableFile::readAt(unsigned long long offset, void *into, size_t bytes,
                          std::string &reason) const {
    unsigned char *to = static_cast<unsigned char *>(into);
    for (size_t done = 0; done < bytes;) {
        const unsigned long long at = offset + done;
        OVERLAPPED where = {};
        where.Offset = DWORD(at & 0xFFFFFFFFu);
        where.OffsetHigh = DWORD(at >> 32);
        const size_t left = bytes - done;
        const DWORD asked = left > (1u << 30) ? DWORD(1u << 30) : DWORD(left);
        DWORD got = 0;
        if (!ReadFile(handleOf(handle_), to + done, asked, &got, &where)) {
            const DWORD error = GetLastError();
            reason = error == ERROR_HANDLE_EOF ? "the file shrank while it was read"
                                               : reasonForError(error, kCannotRead);
            return false;
        }
        if (got == 0) {
            reason = "the file shrank while it was read";
            return false;
        }
        done += got;
    }
    return true;
}

bool ReadableFile::identity(FileIdentity &id, std::string &reason) const {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handleOf(handle_), &information)) {
        reason = reasonForError(GetLastError(), kCannotRead);
        return false;
    }
    id.device = information.dwVolumeSerialNumber;
    id.file = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    id.size = int64_t((uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    // 100-nanosecond steps since 1601.
    const uint64_t written = (uint64_t(information.ftLastWriteTime.dwHighDateTime) << 32) |
                             information.ftLastWriteTime.dwLowDateTime;
    id.modifiedSeconds = int64_t(written / 10000000u);
    id.modifiedNanoseconds = int64_t(written % 10000000u) * 100;
    return true;
}

Entry directoryEntry(const char *path) {
    std::wstring wide;
    if (!os::widePath(path, wide)) return Entry::Present;  // the open says why
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::Missing
                                                                              : Entry::Present;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return Entry::Present;
    // A symbolic link: opened, it leads to its file, or to nothing.
    HANDLE target = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        CloseHandle(target);
        return Entry::Present;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::DanglingLink
                                                                          : Entry::Present;
}

bool hasDirectoryPart(const char *path) {
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') return true;
    return path[0] && path[1] == ':';  // "C:name", relative to that drive's directory
}

// Windows has neither SIGXFSZ nor file-size limits.
void FileSizeSignalBlock::block() {}
void FileSizeSignalBlock::release() {}

namespace {

// Six letters no other call of this process has had, mixed from the
// process, the clock and a count: enough with CREATE_NEW's retries.
std::wstring randomLetters() {
    static const wchar_t letters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static volatile LONG calls = 0;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t mix = (uint64_t(GetCurrentProcessId()) << 40) ^ uint64_t(counter.QuadPart) ^
                   (uint64_t(InterlockedIncrement(&calls)) << 20) ^ GetTickCount64();
    // splitmix64's finaliser
    mix = (mix ^ (mix >> 30)) * 0xbf58476d1ce4e5b9ull;
    mix = (mix ^ (mix >> 27)) * 0x94d049bb133111ebull;
    mix ^= mix >> 31;
    std::wstring result;
    for (int i = 0; i < 6; ++i, mix /= 62) result += letters[mix % 62];
    return result;
}

}  // namespace

struct ReplacingFile::State {
    ~State() { discard(); }
    bool open(const char *path, std::string &reason);
    bool write(const void *data, size_t bytes);
    bool commit(std::string &reason);
    void discard();
    bool drain();  // the buffer to the file
    // Gives the finished file the target's place; closes it unless it
    // fails before the rename (discard then removes it).
    bool place(DWORD &error);

    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring target, temporary;
    bool deletePending = false;  // the temporary goes when its handle closes
    DWORD writeError = 0;
    size_t used = 0;
    unsigned char buffer[1 << 16];
};

ReplacingFile::ReplacingFile() = default;
ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::open(const char *path, long long, std::string &reason) {
    if (!state_) state_.reset(new (std::nothrow) State);
    if (!state_) {
        reason = "not enough memory to write it";
        return false;
    }
    return state_->open(path, reason);
}

bool ReplacingFile::write(const void *data, size_t bytes) {
    return state_ && state_->write(data, bytes);
}

std::string ReplacingFile::writeFailure() const {
    return state_ && state_->writeError ? reasonForError(state_->writeError, kCannotWrite)
                                        : std::string();
}

bool ReplacingFile::commit(std::string &reason) {
    if (!state_ || state_->file == INVALID_HANDLE_VALUE) {
        reason = "the file was not opened";
        return false;
    }
    return state_->commit(reason);
}

bool ReplacingFile::State::open(const char *path, std::string &reason) {
    discard();
    if (!path || !*path) {
        reason = "no file name";
        return false;
    }
    if (!os::widePath(path, target)) {
        reason = kNotUtf8;
        return false;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND) {
            reason = "no such directory";
            return false;
        }
        if (error != ERROR_FILE_NOT_FOUND) {
            reason = reasonForError(error, kCannotWrite);
            return false;
        }
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason = "is a directory";
            return false;
        }
        // Opened for its attributes alone, which never blocks nor meets
        // another program's sharing modes: a device or a pipe is refused,
        // and a symbolic link leads to the file it names.
        HANDLE existing = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (existing == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            reason = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                             (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                         ? "a symbolic link to a missing file"
                         : reasonForError(error, kCannotWrite);
            return false;
        }
        BY_HANDLE_FILE_INFORMATION information;
        const bool disk = GetFileType(existing) == FILE_TYPE_DISK;
        const bool known = disk && GetFileInformationByHandle(existing, &information);
        const DWORD error = GetLastError();
        std::wstring resolved;
        if (known && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
            const DWORD length = GetFinalPathNameByHandleW(existing, nullptr, 0, flags);
            resolved.resize(length);
            if (length == 0 ||
                GetFinalPathNameByHandleW(existing, &resolved[0], length, flags) != length - 1)
                resolved.clear();
            else
                resolved.resize(length - 1);
        }
        CloseHandle(existing);
        if (!disk) {
            reason = "not a regular file";
            return false;
        }
        if (!known) {
            reason = reasonForError(error, kCannotWrite);
            return false;
        }
        if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason = "is a directory";
            return false;
        }
        // A file the process may not write stays, as an overwrite would leave it.
        if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            reason = "the file is read-only";
            return false;
        }
        if (!resolved.empty()) target = resolved;
    }
    // Whole from here on: the calls that put the file in place take it so
    // (Wine's ReplaceFileW fails on a relative name with ERROR_DIRECTORY),
    // and a change of the working directory before the commit cannot move it.
    if (target.compare(0, 4, L"\\\\?\\") != 0) {
        const DWORD length = GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
        std::wstring full(length, L'\0');
        const DWORD written =
            length ? GetFullPathNameW(target.c_str(), length, &full[0], nullptr) : 0;
        if (written == 0 || written >= length) {
            reason = reasonForError(GetLastError(), kCannotWrite);
            return false;
        }
        full.resize(written);
        target = full;
    }
    // Beside the target (a move never copies between volumes), hidden by
    // its dot from a listing's first glance, short enough for any name.
    size_t split = target.find_last_of(L"\\/");
    if (split == std::wstring::npos && target.size() >= 2 && target[1] == L':') split = 1;
    const std::wstring directory = split == std::wstring::npos ? L"" : target.substr(0, split + 1);
    const std::wstring name = split == std::wstring::npos ? target : target.substr(split + 1);
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = directory + L"." + name.substr(0, 200) + L"." + randomLetters();
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        temporary.clear();
        reason = error == ERROR_PATH_NOT_FOUND ? "no such directory"
                                               : reasonForError(error, kCannotWrite);
        return false;
    }
    if (file == INVALID_HANDLE_VALUE) {
        temporary.clear();
        reason = "no free temporary name beside it";
        return false;
    }
    // Marked for deletion: a process that dies before the commit, ended
    // from outside included, leaves nothing, as the handle's close deletes it.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    deletePending =
        SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    writeError = 0;
    used = 0;
    return true;
}

bool ReplacingFile::State::drain() {
    for (size_t done = 0; done < used;) {
        DWORD wrote = 0;
        if (!WriteFile(file, buffer + done, DWORD(used - done), &wrote, nullptr) || wrote == 0) {
            writeError = GetLastError();
            if (!writeError) writeError = ERROR_WRITE_FAULT;
            return false;
        }
        done += wrote;
    }
    used = 0;
    return true;
}

bool ReplacingFile::State::write(const void *data, size_t bytes) {
    if (file == INVALID_HANDLE_VALUE || writeError) return false;
    const unsigned char *from = static_cast<const unsigned char *>(data);
    while (bytes > 0) {
        if (used == sizeof buffer && !drain()) return false;
        const size_t part = bytes < sizeof buffer - used ? bytes : sizeof buffer - used;
        std::memcpy(buffer + used, from, part);
        used += part;
        from += part;
        bytes -= part;
    }
    return true;
}

bool ReplacingFile::State::commit(std::string &reason) {
    DWORD error = writeError;
    if (!error && !drain()) error = writeError;
    // On the disk before it takes the target's place, so that a crash of
    // the system leaves the old file or the whole new one.
    if (!error && !FlushFileBuffers(file)) error = GetLastError();
    if (error || !place(error)) {
        reason = reasonForError(error, kCannotWrite);
        discard();
        return false;
    }
    temporary.clear();
    return true;
}

bool ReplacingFile::State::place(DWORD &error) {
    // A replaced file's attributes (hidden, system, ...) and creation time
    // go to the new one.
    WIN32_FILE_ATTRIBUTE_DATA old;
    if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &old)) {
        FILE_BASIC_INFO basic = {};
        basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
        basic.CreationTime.HighPart = LONG(old.ftCreationTime.dwHighDateTime);
        basic.FileAttributes =
            old.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (!basic.FileAttributes) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
    // The open file takes the target's name in one step, which replaces
    // the target atomically. ReplaceFileW is kept for a target held open
    // where that rename cannot replace it (before Windows 10, and Wine 8,
    // which knows no POSIX semantics): under Wine it moves the target aside
    // first (a moment with no target) and leaves a file of its own when
    // that fails.
    // The target is a whole name (open), given here in the NT form.
    std::wstring full = target;
    if (full.compare(0, 4, L"\\\\?\\") == 0) full.erase(0, 4);
    full = (full.compare(0, 2, L"\\\\") == 0 ? L"\\??\\UNC" + full.substr(1) : L"\\??\\" + full);
    const size_t bytes = sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t);
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[bytes]());
    if (!block) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(block.get());
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(full.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, full.data(), full.size() * sizeof(wchar_t));
    // ReplaceIfExists, or in the newer form the flags, leads the record.
    const auto renameAs = [&](FILE_INFO_BY_HANDLE_CLASS kind, DWORD flags) {
        std::memcpy(block.get(), &flags, sizeof flags);
        return SetFileInformationByHandle(file, kind, rename, DWORD(bytes)) != 0;
    };
    // The mark goes just before the rename: only a death between these
    // calls (or in the fallbacks' moves) leaves the temporary file.
    FILE_DISPOSITION_INFO keep = {FALSE};
    if (deletePending) {
        if (!SetFileInformationByHandle(file, FileDispositionInfo, &keep, sizeof keep)) {
            error = GetLastError();
            return false;
        }
        deletePending = false;
    }
    // POSIX semantics (Windows 10 and later) replace a target that other
    // programs hold open; the plain rename replaces one nobody holds.
    // (FileRenameInfoEx and its flags, which the headers declare for
    // Windows 10 builds only.)
    const auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
    bool renamed = renameAs(kRenameInfoEx, kReplaceIfExists | kPosixSemantics) ||
                   renameAs(FileRenameInfo, TRUE);
    error = renamed ? 0 : GetLastError();
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (renamed) return true;
    if (error == ERROR_ACCESS_DENIED &&
        GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // A target another program holds open without sharing deletion
        // cannot be replaced by any means (ReplaceFileW would try, and
        // under Wine leave a file of its own).
        HANDLE probe = CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return false;
        }
        CloseHandle(probe);
        // A target held open (with deletion shared) on an older system:
        // ReplaceFileW can replace it.
        if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                         nullptr))
            return true;
        error = GetLastError();
        // The target is gone and the new file was not moved in: it goes in
        // now, as the target's whole new content.
        if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
    } else if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
               error != ERROR_INVALID_FUNCTION) {
        return false;
    }
    // A file system that cannot rename an open file: by its name.
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = GetLastError();
    return false;
}

void ReplacingFile::State::discard() {
    if (file != INVALID_HANDLE_VALUE) {
        if (deletePending) {
            CloseHandle(file);  // which deletes it
            temporary.clear();
        } else {
            CloseHandle(file);
        }
    }
    file = INVALID_HANDLE_VALUE;
    if (!temporary.empty()) DeleteFileW(temporary.c_str());
    temporary.clear();
    deletePending = false;
    used = 0;
}

}  // namespace zel
