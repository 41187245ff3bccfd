// The operating system's part is in os/posix/ and os/windows/.
#include "data_file.h"

#include <new>

namespace zel {

// Hands an open file from one owner to another, closing the one held before, and loads a whole
// file into memory under a size cap.
ReadableFile &ReadableFile::operator=(ReadableFile &&other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

bool readDataFile(const char *path, long long maxBytes, DataFile &file, std::string &reason) {
    file = DataFile();
    const ReadableFile opened = openDataFile(path, reason);
    if (!opened.isOpen()) return false;
    const long long size = opened.size(reason);
    if (size < 0) return false;
    if (size > maxBytes) {
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // An empty file still gets one byte, so null means only that memory ran out.
    file.bytes.reset(new (std::nothrow) unsigned char[size ? size_t(size) : 1]);
    if (!file.bytes) {
        reason = "not enough memory to read it";
        return false;
    }
    if (!opened.readAt(0, file.bytes.get(), size_t(size), reason)) {
        file.bytes.reset();
        return false;
    }
    // Set last, so every failure leaves size 0 and no bytes.
    file.size = size_t(size);
    return true;
}

}  // namespace zel
