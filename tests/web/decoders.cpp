// The image decoders of the web build against the Linux build's records:
// each file of the table (the fuzzers' seed files, one of each BMP and TGA
// kind) is decoded, and its line (size, depth and a CRC-32 of the record,
// or "refused" and why) must equal the expected one. The expected lines
// are SDL2_image's on Linux: this file built natively with
// -DZEL_DECODERS_WITH_LOADERS and SDL2_image, run with CORPUS_DIR alone.
//   decoders CORPUS_DIR EXPECTED_FILE  (under Node, with the host's files)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_codec.h"

using namespace zel::platform;

namespace {

const char *const kFiles[] = {
    "bmp/rgb24.bmp",         "bmp/os2.bmp",           "bmp/offset-in-header.bmp",
    "bmp/argb32.bmp",        "bmp/rgb565.bmp",        "bmp/palette1.bmp",
    "bmp/palette4.bmp",      "bmp/palette8.bmp",      "bmp/rle4.bmp",
    "bmp/rle8.bmp",          "bmp/argb1555-v5.bmp",   "bmp/bgr565-fields.bmp",
    "bmp/rgb555.bmp",        "bmp/abgr32-v4.bmp",     "bmp/xrgb32-top.bmp",
    "bmp/rgb32-plain.bmp",   "tga/rgb24.tga",         "tga/top.tga",
    "tga/grey.tga",          "tga/colourmap.tga",     "tga/colourmap-rle.tga",
    "tga/rle24.tga",         "tga/rle32.tga",         "tga/colourmap16.tga",
    "tga/colourmap32-top.tga", "tga/rgb16.tga",       "tga/rle16.tga",
    "tga/rle-grey-top.tga",
};

uint32_t crc32(const unsigned char *bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string lineOf(const std::string &dir, const std::string &name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) return name + " unreadable";
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    DecodedImage image;
    std::string reason;
    const bool bmp = name.compare(name.size() - 4, 4, ".bmp") == 0;
#ifdef ZEL_DECODERS_WITH_LOADERS
    const DecodePath path = DecodePath::loaderOnly;
#else
    const DecodePath path = DecodePath::direct;
#endif
    const bool ok = bmp ? decodeBmp(bytes, file.size(), image, reason, path)
                        : decodeTga(bytes, file.size(), image, reason, path);
    if (!ok) return name + " refused: " + reason;
    const size_t size = imageRowBytes(image.width, image.depth) * size_t(image.height);
    char line[256];
    std::snprintf(line, sizeof line, "%s %dx%d depth %d crc %08x", name.c_str(), image.width,
                  image.height, image.depth, unsigned(crc32(image.pixels, size)));
    image.release(image.pixels);
    return line;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: decoders CORPUS_DIR [EXPECTED_FILE]\n");
        return 2;
    }
    std::vector<std::string> lines;
    for (const char *name : kFiles) lines.push_back(lineOf(argv[1], name));
    if (argc == 2) {  // the lines alone, to make the expected file
        for (const std::string &line : lines) std::printf("%s\n", line.c_str());
        return 0;
    }
    std::ifstream expectedFile(argv[2]);
    std::vector<std::string> expected;
    for (std::string line; std::getline(expectedFile, line);) expected.push_back(line);
    int failures = 0;
    for (size_t i = 0; i < lines.size() || i < expected.size(); ++i) {
        const std::string got = i < lines.size() ? lines[i] : "(none)";
        const std::string want = i < expected.size() ? expected[i] : "(none)";
        if (got != want) {
            std::printf("line %zu:\n  got      %s\n  expected %s\n", i + 1, got.c_str(),
                        want.c_str());
            ++failures;
        }
    }
    std::printf("%s\n", failures ? "FAILED" : "the decoders give the expected records");
    return failures ? 1 : 0;
}
