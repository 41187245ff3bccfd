// Image file decoding behind the platform seam. The pixels themselves are
// decoded by SDL2_image's per-format loaders; this interface sees only bytes
// and plain values.
#pragma once

#include <cstddef>
#include <string>

namespace zel::platform {

// A decoded picture in the layout of a ZelImage record: rows bottom first,
// each row starting on a 4-byte boundary, components R, G, B (, A).
struct DecodedImage {
    int width = 0, height = 0;
    int depth = 0;                    // 3 or 4
    unsigned char *pixels = nullptr;  // released with `release`
    // The decoder's own release function for `pixels` (the block may come
    // from the decoder's allocator: it is handed on rather than copied).
    void (*release)(void *) = nullptr;
};

// The bytes of one row of `width` pixels of `depth` bytes, padded to 4.
inline size_t imageRowBytes(int width, int depth) {
    return (size_t(width) * size_t(depth) + 3) & ~size_t(3);
}

// Decode a whole BMP or TGA file held in memory. Each first checks that the
// bytes are a file of that format whose header agrees with its length and
// whose size lies within the library's limits, and only then allocates.
// On failure they return false with a short reason and leave `image` empty.
// Releases a block of malloc's (a decoded or resampled picture).
void releaseMalloc(void *block);

bool decodeBmp(const unsigned char *bytes, size_t size, DecodedImage &image,
               std::string &reason);
bool decodeTga(const unsigned char *bytes, size_t size, DecodedImage &image,
               std::string &reason);

}  // namespace zel::platform
