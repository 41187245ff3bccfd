// libFuzzer target for one image loader: the bytes of a file go through
// the same checks and decoding as zelLoadImage's, and a decoded picture is
// read to its last byte, so that ASan sees any block shorter than its
// record says. ZEL_FUZZ_TGA selects the TGA loader, else the BMP one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zel::platform::DecodedImage image;
    std::string reason;
#ifdef ZEL_FUZZ_TGA
    bool ok = zel::platform::decodeTga(data, size, image, reason);
#else
    bool ok = zel::platform::decodeBmp(data, size, image, reason);
#endif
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
