// libFuzzer target for one image loader: the bytes of a file go through
// the same checks and decoding as zelLoadImage's, and a decoded picture is
// read to its last byte, so that ASan sees any block shorter than its
// record says. The direct reader must agree with SDL2_image's
// loaders on every input: the same success and the same record. ZEL_FUZZ_TGA
// selects the TGA loader, else the BMP one.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zel::platform::DecodedImage image;
    std::string reason;
    zel::platform::DecodedImage loaded;
    std::string loadedReason;
    using zel::platform::DecodePath;
#ifdef ZEL_FUZZ_TGA
    bool ok = zel::platform::decodeTga(data, size, image, reason);
    bool loadedOk =
        zel::platform::decodeTga(data, size, loaded, loadedReason, DecodePath::loaderOnly);
#else
    bool ok = zel::platform::decodeBmp(data, size, image, reason);
    bool loadedOk =
        zel::platform::decodeBmp(data, size, loaded, loadedReason, DecodePath::loaderOnly);
#endif
    if (ok != loadedOk) std::abort();
    if (ok && (image.width != loaded.width || image.height != loaded.height ||
               image.depth != loaded.depth ||
               std::memcmp(image.pixels, loaded.pixels,
                           zel::platform::imageRowBytes(image.width, image.depth) *
                               size_t(image.height)) != 0))
        std::abort();
    if (loadedOk) loaded.release(loaded.pixels);
    if (ok) {
        if (image.width < 1 || image.height < 1 || (image.depth != 3 && image.depth != 4) ||
            !image.pixels)
            std::abort();
        const size_t bytes =
            zel::platform::imageRowBytes(image.width, image.depth) * size_t(image.height);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum = sum + image.pixels[i];
        image.release(image.pixels);
    } else if (image.pixels) {
        std::abort();  // a failed decode hands out no block
    }
    return 0;
}
