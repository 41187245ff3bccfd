// Image file decoding behind the platform seam. Every BMP and TGA kind is
// read by the library's own reader, with the record SDL2_image's per-format
// loaders give (plain true-colour and grey files straight into the record's
// layout); the loaders remain as the reference the tests compare with. This
// interface sees only bytes and plain values.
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

// The bytes of an image file as a decoder asks for them: a file the caller
// reads in pieces, or a block in memory.
class ImageSource {
   public:
    explicit ImageSource(size_t size) : size_(size) {}
    virtual ~ImageSource() = default;
    size_t size() const { return size_; }
    // Bytes [at, at + n) of the file (at + n <= size()), valid until the
    // next call; null with a reason when they cannot be read.
    virtual const unsigned char *view(size_t at, size_t n, std::string &reason) = 0;

   private:
    size_t size_;
};

class MemorySource : public ImageSource {
   public:
    MemorySource(const unsigned char *bytes, size_t size) : ImageSource(size), bytes_(bytes) {}
    const unsigned char *view(size_t at, size_t, std::string &) override { return bytes_ + at; }

   private:
    const unsigned char *bytes_;
};

// How a file is decoded: by the library's reader, or through SDL2_image's
// loaders (what the tests compare the direct reader with; not in the
// browser build, which has no SDL2_image).
enum class DecodePath { direct, loaderOnly };

// Releases a block of malloc's (a decoded or resampled picture).
void releaseMalloc(void *block);

// Decode a whole BMP or TGA file. Each first checks that the
// bytes are a file of that format whose header agrees with its length and
// whose size lies within the library's limits, and only then allocates.
// On failure they return false with a short reason and leave `image` empty.
// The direct reader takes every kind the checks let through, with the
// loaders' result; uncompressed files go from the source into the record
// in one pass, a few rows at a time, run-length encoded ones from the
// whole file.
bool decodeBmp(ImageSource &source, DecodedImage &image, std::string &reason,
               DecodePath path = DecodePath::direct);
bool decodeTga(ImageSource &source, DecodedImage &image, std::string &reason,
               DecodePath path = DecodePath::direct);

// The same on a file held in memory.
inline bool decodeBmp(const unsigned char *bytes, size_t size, DecodedImage &image,
                      std::string &reason, DecodePath path = DecodePath::direct) {
    MemorySource source(bytes, size);
    return decodeBmp(source, image, reason, path);
}
inline bool decodeTga(const unsigned char *bytes, size_t size, DecodedImage &image,
                      std::string &reason, DecodePath path = DecodePath::direct) {
    MemorySource source(bytes, size);
    return decodeTga(source, image, reason, path);
}

}  // namespace zel::platform
