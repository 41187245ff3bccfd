// Reading the library's data files (textures, fonts) whole and safely: a
// FIFO, a socket or a device where a file belongs can never block or feed
// the library without end, and every refusal comes with a short reason for
// the caller's one-line message.
#pragma once

#include <cstddef>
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

}  // namespace zel
