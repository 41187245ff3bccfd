// Images: loading BMP and TGA files into ZelImage records, resampling,
// TGA writing, screenshots of the back buffer, and the pixel blocks the
// library owns until zelFreeImage.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "bounds.h"
#include "data_file.h"
#include "errors.h"
#include "harness/sink.h"
#include "api_entry.h"
#include "internal.h"
#include "image/image_codec.h"
#include "platform/platform.h"
#include "utf8.h"

namespace zel {

namespace {

// The pixel blocks the library has handed out and not yet released, each
// with the function that releases it and the context it belongs to, so that
// zelFreeImage never frees a block it did not make, nor one twice, and
// zelFreeContext releases the blocks its context still holds.
struct LiveBlock {
    void (*release)(void *);
    ZelContext context;
};

std::unordered_map<unsigned char *, LiveBlock> &liveBlocks() {
    static std::unordered_map<unsigned char *, LiveBlock> blocks;
    return blocks;
}

// Records a block as live. One that cannot be recorded (memory exhausted)
// is released at once, and the exception goes on.
void adoptBlock(unsigned char *block, void (*release)(void *), ZelContext context) {
    try {
        liveBlocks()[block] = LiveBlock{release, context};
    } catch (...) {
        release(block);
        throw;
    }
}

unsigned char *newBlock(size_t bytes, ZelContext context) {
    auto *block = static_cast<unsigned char *>(std::malloc(bytes ? bytes : 1));
    if (block) adoptBlock(block, platform::releaseMalloc, context);
    return block;
}

void releaseBlock(unsigned char *block) {
    auto found = liveBlocks().find(block);
    if (found == liveBlocks().end()) return;
    void (*release)(void *) = found->second.release;
    liveBlocks().erase(found);
    release(block);
}

// A block this context handed out and has not released.
bool blockOf(ZelContext context, const unsigned char *block) {
    auto found = liveBlocks().find(const_cast<unsigned char *>(block));
    return found != liveBlocks().end() && found->second.context == context;
}

// A record that describes a picture (whoever made its block).
bool validRecord(const ZelImage *image) {
    return image && image->data && image->width >= 1 && image->height >= 1 &&
           image->width <= ZEL_IMAGE_MAX_SIDE && image->height <= ZEL_IMAGE_MAX_SIDE &&
           (image->depth == 3 || image->depth == 4);
}

bool ownedRecord(ZelContext context, const ZelImage *image) {
    return validRecord(image) && blockOf(context, image->data);
}

bool sizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= ZEL_IMAGE_MAX_SIDE &&
           height <= ZEL_IMAGE_MAX_SIDE && width * height <= ZEL_IMAGE_MAX_PIXELS;
}

// An image file read in the pieces the decoder asks for, into one buffer
// that grows to the largest piece: the decoders take a plain file's rows a
// few at a time, and the other kinds whole.
class FileSource : public platform::ImageSource {
   public:
    explicit FileSource(ReadableFile file) : FileSource(std::move(file), std::string()) {}
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    // False, with the reason, for a file the library does not read.
    bool sized(std::string &reason) const {
        if (size() == kUnknownSize) {
            reason = sizeError_;
            return false;
        }
        if (size() > size_t(kMaxImageFileBytes)) {
            reason = "larger than " + std::to_string(kMaxImageFileBytes) + " bytes";
            return false;
        }
        return true;
    }

    const unsigned char *view(size_t at, size_t n, std::string &reason) override {
        // Never null when it succeeds, for no bytes either.
        if (n > capacity_ || !buffer_) {
            buffer_.reset();  // the old block goes before the larger one comes
            capacity_ = 0;
            buffer_.reset(new (std::nothrow) unsigned char[n ? n : 1]);
            if (!buffer_) {
                reason = "not enough memory to read it";
                return nullptr;
            }
            capacity_ = n;
        }
        if (!file_.readAt(at, buffer_.get(), n, reason)) return nullptr;
        return buffer_.get();
    }

   private:
    static constexpr size_t kUnknownSize = ~size_t(0);
    // The file's size, or kUnknownSize and the reason it could not be read.
    static size_t sizeOf(const ReadableFile &file, std::string &reason) {
        const long long size = file.size(reason);
        return size < 0 ? kUnknownSize : size_t(size);
    }
    FileSource(ReadableFile file, std::string reason)
        : ImageSource(sizeOf(file, reason)),
          file_(std::move(file)),
          sizeError_(std::move(reason)) {}

    ReadableFile file_;
    std::string sizeError_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t capacity_ = 0;
};

// Filter taps of one axis: for each output position, the first input
// position and the weights of the inputs from there on.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // `maxCount` per output position
    int maxCount = 0;
};

// A tent filter centred on each output pixel's centre, as wide as one
// output pixel in input pixels (at least one input pixel): bilinear when
// enlarging, an average over the covered pixels when reducing.
Taps makeTaps(int inSize, int outSize) {
    Taps taps;
    const double scale = double(inSize) / double(outSize);
    const double radius = std::max(1.0, scale);
    taps.maxCount = int(std::ceil(radius * 2)) + 1;
    taps.first.resize(size_t(outSize));
    taps.count.resize(size_t(outSize));
    taps.weights.assign(size_t(outSize) * size_t(taps.maxCount), 0.0f);
    for (int o = 0; o < outSize; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        int lo = int(std::ceil(centre - radius)), hi = int(std::floor(centre + radius));
        lo = std::max(lo, 0);
        hi = std::min(hi, inSize - 1);
        if (hi - lo + 1 > taps.maxCount) hi = lo + taps.maxCount - 1;
        float *w = &taps.weights[size_t(o) * size_t(taps.maxCount)];
        double total = 0;
        for (int i = lo; i <= hi; ++i) {
            double weight = 1.0 - std::fabs(i - centre) / radius;
            w[i - lo] = float(weight > 0 ? weight : 0);
            total += w[i - lo];
        }
        if (total <= 0) {  // a single nearest tap at the edge
            int nearest = std::min(std::max(int(std::lround(centre)), 0), inSize - 1);
            lo = hi = nearest;
            w[0] = 1.0f;
            total = 1;
        }
        for (int i = 0; i <= hi - lo; ++i) w[i] = float(w[i] / total);
        taps.first[size_t(o)] = lo;
        taps.count[size_t(o)] = hi - lo + 1;
    }
    return taps;
}

// Resamples rows of `depth` bytes a pixel (4-byte-aligned rows) with
// separable filters: across each row first, then down the columns.
void resample(const unsigned char *src, int inW, int inH, unsigned char *dst, int outW, int outH,
              int depth) {
    const size_t inStride = platform::imageRowBytes(inW, depth);
    const size_t outStride = platform::imageRowBytes(outW, depth);
    const Taps across = makeTaps(inW, outW), down = makeTaps(inH, outH);
    std::vector<float> rows(size_t(inH) * size_t(outW) * size_t(depth));
    for (int y = 0; y < inH; ++y) {
        const unsigned char *in = src + size_t(y) * inStride;
        float *out = &rows[size_t(y) * size_t(outW) * size_t(depth)];
        for (int x = 0; x < outW; ++x) {
            const float *w = &across.weights[size_t(x) * size_t(across.maxCount)];
            const unsigned char *p = in + size_t(across.first[size_t(x)]) * size_t(depth);
            float sum[4] = {0, 0, 0, 0};
            for (int t = 0; t < across.count[size_t(x)]; ++t, p += depth)
                for (int c = 0; c < depth; ++c) sum[c] += w[t] * p[c];
            for (int c = 0; c < depth; ++c) out[size_t(x) * size_t(depth) + size_t(c)] = sum[c];
        }
    }
    const size_t rowFloats = size_t(outW) * size_t(depth);
    for (int y = 0; y < outH; ++y) {
        const float *w = &down.weights[size_t(y) * size_t(down.maxCount)];
        unsigned char *out = dst + size_t(y) * outStride;
        std::memset(out, 0, outStride);
        for (size_t i = 0; i < rowFloats; ++i) {
            const float *p = &rows[size_t(down.first[size_t(y)]) * rowFloats + i];
            float sum = 0;
            for (int t = 0; t < down.count[size_t(y)]; ++t, p += rowFloats) sum += w[t] * *p;
            out[i] = static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, sum + 0.5f)));
        }
    }
}

// Why the last zelScreenShot into a record took no picture. The program
// saves that record next (as it saves every screenshot); the save's line
// then names the file and says why there is none.
struct RefusedShot {
    ZelContext context = 0;
    const ZelImage *record = nullptr;
    std::string reason;
};

RefusedShot &refusedShot() {
    static RefusedShot shot;
    return shot;
}

void refuseShot(ZelContext context, const ZelImage *record, std::string reason) {
    refusedShot() = RefusedShot{context, record, std::move(reason)};
}

// The reason a screenshot into this (still empty) record was refused, once.
bool takeRefusedShot(ZelContext context, const ZelImage *record, std::string &reason) {
    RefusedShot &shot = refusedShot();
    if (!record || record->data || shot.record != record || shot.context != context) return false;
    reason = std::move(shot.reason);
    shot = RefusedShot();
    return true;
}

// The one line a failed load or save prints, naming the file as the
// program gave it.
void loadFailed(ZelContext context, const char *path, const std::string &reason) {
    sayError(context, ZEL_ERROR_IMAGE_NOT_LOADED, "image \"%s\" could not be loaded: %s",
             shownName(path).c_str(), reason.c_str());
    harness::traceLine("image %s: %s", path, reason.c_str());
}

void saveFailed(ZelContext context, const char *path, const std::string &reason) {
    sayError(context, ZEL_ERROR_IMAGE_NOT_SAVED, "image \"%s\" could not be saved: %s",
             shownName(path).c_str(), reason.c_str());
    harness::traceLine("image %s not saved: %s", path, reason.c_str());
}

}  // namespace

void releaseImages(Context *context) {
    auto &blocks = liveBlocks();
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (it->second.context != context->handle) {
            ++it;
            continue;
        }
        void (*release)(void *) = it->second.release;
        unsigned char *block = it->first;
        it = blocks.erase(it);
        release(block);
    }
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelLoadImage(ZelContext context, ZelImage *image, int32_t format, const char *path,
                     int32_t flags) {
    return contextEntry(__func__, 0, context,
                        traced(" %d \"%s\" %d", format, path ? path : "", flags),
                        [&](const Call &call, Context *) {
        if (!image || !path || flags != 0 || (format != ZEL_IMAGE_TGA && format != ZEL_IMAGE_BMP)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE,
                         "null record or path, unknown format or nonzero flags");
            return 0;
        }
        std::string reason;
        ReadableFile opened = openDataFile(path, reason);
        if (!opened.isOpen()) {
            loadFailed(context, path, reason);
            return 0;
        }
        FileSource file(std::move(opened));
        if (!file.sized(reason)) {
            loadFailed(context, path, reason);
            return 0;
        }
        platform::DecodedImage decoded;
        bool ok = format == ZEL_IMAGE_BMP ? platform::decodeBmp(file, decoded, reason)
                                          : platform::decodeTga(file, decoded, reason);
        if (!ok) {
            loadFailed(context, path, reason);
            return 0;
        }
        adoptBlock(decoded.pixels, decoded.release, context);
        image->width = decoded.width;
        image->height = decoded.height;
        image->depth = decoded.depth;
        image->data = decoded.pixels;
        harness::traceLine("image %s: %dx%d depth %d", path, image->width, image->height,
                           image->depth);
        return 1;
    });
}

int32_t zelResizeImage(ZelContext context, ZelImage *image, int32_t width, int32_t height) {
    return contextEntry(__func__, 0, context, traced(" %d %d", width, height),
                        [&](const Call &call, Context *) {
        if (!ownedRecord(context, image) || !sizeAllowed(width, height)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE,
                         "empty record, a block the context did not make or size out of range");
            return 0;
        }
        unsigned char *block =
            newBlock(platform::imageRowBytes(width, image->depth) * size_t(height), context);
        if (!block) return 0;
        try {
            resample(image->data, image->width, image->height, block, width, height, image->depth);
        } catch (...) {
            releaseBlock(block);  // the record keeps its picture
            throw;
        }
        releaseBlock(image->data);
        image->data = block;
        image->width = width;
        image->height = height;
        return 1;
    });
}

int32_t zelFreeImage(ZelContext context, ZelImage *image) {
    return contextEntry(__func__, 0, context, traced(),
                        [&](const Call &call, Context *) {
        if (!image) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "null record");
            return 0;
        }
        if (!image->data) return 1;  // an empty record: nothing to release
        if (!blockOf(context, image->data)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE,
                         "the block was not made by this context or is released");
            return 0;
        }
        releaseBlock(image->data);
        *image = ZelImage();
        return 1;
    });
}

int32_t zelSaveImage(ZelContext context, ZelImage *image, const char *path) {
    return contextEntry(__func__, 0, context, traced(" \"%s\"", path ? path : ""),
                        [&](const Call &call, Context *) {
        if (!validRecord(image) || !path) {
            std::string refused;
            if (path && takeRefusedShot(context, image, refused)) {
                saveFailed(context, path, "no screenshot was taken: " + refused);
                return 0;
            }
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "empty record or null path");
            return 0;
        }
        const int depth = image->depth;
        // Uncompressed true-colour TGA with the first row at the top (descriptor
        // bit 5): readers that ignore the origin bit (ImageMagick 6 does) show
        // it upright too. With alpha, 8 attribute bits.
        unsigned char header[18] = {};
        header[2] = 2;
        header[12] = static_cast<unsigned char>(image->width & 0xFF);
        header[13] = static_cast<unsigned char>(image->width >> 8);
        header[14] = static_cast<unsigned char>(image->height & 0xFF);
        header[15] = static_cast<unsigned char>(image->height >> 8);
        header[16] = static_cast<unsigned char>(depth * 8);
        header[17] = static_cast<unsigned char>(0x20 | (depth == 4 ? 8 : 0));
        // An image beyond the limits above is refused before this; TGA sides
        // are 16 bits, and the limits keep within them.
        const size_t rowBytes = size_t(image->width) * size_t(depth);
        const long long fileBytes = 18 + (long long)rowBytes * image->height;
        ReplacingFile file;
        std::string reason;
        if (!file.open(path, fileBytes, reason)) {
            saveFailed(context, path, reason);
            return 0;
        }
        bool ok = file.write(header, 18);
        const size_t stride = platform::imageRowBytes(image->width, depth);
        std::vector<unsigned char> row(rowBytes);
        for (int y = 0; ok && y < image->height; ++y) {
            const unsigned char *src = image->data + size_t(image->height - 1 - y) * stride;
            for (size_t x = 0; x < size_t(image->width); ++x) {  // TGA stores B, G, R (, A)
                unsigned char *p = &row[x * size_t(depth)];
                const unsigned char *s = src + x * size_t(depth);
                p[0] = s[2];
                p[1] = s[1];
                p[2] = s[0];
                if (depth == 4) p[3] = s[3];
            }
            ok = file.write(row.data(), row.size());
        }
        if (!file.commit(reason)) {
            saveFailed(context, path, reason);
            return 0;
        }
        platform::offerSavedFile(path);
        return 1;
    });
}

int32_t zelScreenShot(ZelContext context, ZelImage *image) {
    return contextEntry(__func__, 0, context, traced(), image, "unknown context or null record",
                        [&](const Call &call, Context *found) {
        platform::NativeWindow *current = platform::current();
        Window *window = nullptr;
        for (auto &entry : found->windows)
            if (!entry.second->destroyed && entry.second->native == current)
                window = entry.second.get();
        if (!current || !window) {
            call.ignored(ZEL_ERROR_WRONG_STATE, "no window of the context is current");
            return 0;
        }
        const int width = window->width, height = window->height;
        if (!sizeAllowed(width, height)) {
            refuseShot(context, image,
                       "the window is " + std::to_string(width) + " by " + std::to_string(height) +
                           " pixels, beyond the image limits (" +
                           std::to_string(ZEL_IMAGE_MAX_SIDE) + " a side, " +
                           std::to_string(ZEL_IMAGE_MAX_PIXELS) + " pixels)");
            return 0;
        }
        unsigned char *block =
            newBlock(platform::imageRowBytes(width, 3) * size_t(height), context);
        if (!block) {
            refuseShot(context, image, "not enough memory for the picture");
            return 0;
        }
        if (refusedShot().record == image) refusedShot() = RefusedShot();
        // Rows of 3-byte pixels on 4-byte boundaries are OpenGL's own pack
        // layout at alignment 4; the program's settings come back afterwards.
        GLint readBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
        GLint swapBytes = 0, lsbFirst = 0;
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
        glGetIntegerv(GL_PACK_SWAP_BYTES, &swapBytes);
        glGetIntegerv(GL_PACK_LSB_FIRST, &lsbFirst);
        // The frame just drawn: the back buffer, or the only one of a
        // single-buffered (offscreen) window.
        GLboolean doubleBuffered = GL_TRUE;
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
        std::memset(block, 0, platform::imageRowBytes(width, 3) * size_t(height));
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, block);
        glReadBuffer(static_cast<GLenum>(readBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
        glPixelStorei(GL_PACK_SWAP_BYTES, swapBytes);
        glPixelStorei(GL_PACK_LSB_FIRST, lsbFirst);
        image->width = width;
        image->height = height;
        image->depth = 3;
        image->data = block;
        return 1;
    });
}

}  // extern "C"
