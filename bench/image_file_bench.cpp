// Loading large image files: zelLoadImage against SDL2_image's IMG_Load and
// stb_image's stbi_load on the same 4096 by 4096 files (24-, 32-, 16- and
// 8-bit BMP, true-colour and colour-mapped TGA, and the run-length encoded
// kinds). Each load includes the
// release of its pixels. CPU time of the process (the loads run on one
// thread); interleaved rounds, every contestant once a round, the order
// rotated each round; medians and the spread of the per-round ratios.
#include <SDL.h>
#include <SDL_image.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"
#include "image_files.h"
#include "zel.h"

namespace {

const int kSide = 4096;

// A picture with fine detail (every byte varies), or in blocks of one
// colour per 16-pixel run (what run-length encoding is for).
unsigned char component(int x, int y, int c, bool blocky) {
    if (blocky) return static_cast<unsigned char>(((x / 16) * 37 + y * 11 + c * 71) & 0xFF);
    return static_cast<unsigned char>((x * 7 + y * 13 + c * 89 + ((x * y) >> 5)) & 0xFF);
}

// BMP headers of a kSide-square picture.
std::string bmpHeader(unsigned bits, unsigned compression, unsigned colours, size_t dataBytes) {
    return imagefiles::bmpHeader(kSide, kSide, bits, compression, colours, dataBytes);
}

std::string bmp24() {
    std::string data;
    data.reserve(size_t(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) data += char(component(x, y, c, false));
    return bmpHeader(24, 0, 0, data.size()) + data;
}

// A 256-entry palette of B, G, R, 0 entries.
std::string bmpPalette() {
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        palette += char(i);
        palette += char(255 - i);
        palette += char(i / 2);
        palette += '\0';
    }
    return palette;
}

// Run-length encoded rows of runs of 16 pixels, each row ended, then the
// picture's end.
std::string bmpRuns() {
    std::string data;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; x += 16) {
            data += char(16);
            data += char(component(x, y, 0, true));
        }
        data += '\0';
        data += '\0';
    }
    data += '\0';
    data += '\1';
    return data;
}

// 8-bit run-length encoded: runs of 16 pixels, a 256-entry grey palette.
std::string bmpRle8() {
    const std::string data = bmpRuns();
    return bmpHeader(8, 1, 256, data.size()) + bmpPalette() + data;
}

// A BMP with a header of `headerSize` bytes (40, 56 or 124) and bit-field
// masks R, G, B, A (compression 3; after a 40-byte header as three words).
std::string bmpFields(unsigned bits, unsigned headerSize, const unsigned masks[4],
                      size_t dataBytes) {
    std::string out = bmpHeader(bits, 3, 0, dataBytes);
    const size_t extra = headerSize == 40 ? 12 : headerSize - 40;
    imagefiles::set32(out, 2, unsigned(14 + 40 + extra + dataBytes));
    imagefiles::set32(out, 10, unsigned(14 + 40 + extra));
    imagefiles::set32(out, 14, headerSize);
    std::string rest(extra, '\0');
    for (unsigned i = 0; i < (headerSize == 40 ? 3u : 4u); ++i)
        imagefiles::set32(rest, i * 4, masks[i]);
    if (headerSize == 124) imagefiles::set32(rest, 16, 0x73524742);  // 'sRGB'
    return out + rest;
}

// 32-bit B, G, R, A pixels; `alpha` varies or is `fixedAlpha` throughout.
std::string pixels32(bool alpha, unsigned char fixedAlpha) {
    std::string data;
    data.reserve(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            for (int c = 0; c < 3; ++c) data += char(component(x, y, c, false));
            data += char(alpha ? component(x, y, 3, false) : fixedAlpha);
        }
    return data;
}

// A V5 header with an alpha mask: what image editors write for RGBA.
std::string bmp32V5() {
    const unsigned masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    const std::string data = pixels32(true, 0);
    return bmpFields(32, 124, masks, data.size()) + data;
}

// Bit fields without alpha after a 40-byte header: the fourth byte unused.
std::string bmp32Fields() {
    const unsigned masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    const std::string data = pixels32(false, 0);
    return bmpFields(32, 40, masks, data.size()) + data;
}

// No masks, the fourth byte zero: read as opaque B, G, R.
std::string bmp32Plain() {
    const std::string data = pixels32(false, 0);
    return bmpHeader(32, 0, 0, data.size()) + data;
}

// R5 G6 B5 bit fields.
std::string bmp16() {
    const unsigned masks[4] = {0xF800, 0x07E0, 0x001F, 0};
    std::string data;
    data.reserve(size_t(kSide) * kSide * 2);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            data += char(component(x, y, 0, false));
            data += char(component(x, y, 1, false));
        }
    return bmpFields(16, 40, masks, data.size()) + data;
}

std::string bmp8() {
    std::string data;
    data.reserve(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) data += char(component(x, y, 0, false));
    return bmpHeader(8, 0, 256, data.size()) + bmpPalette() + data;
}

// 4-bit run-length encoded: runs of 16 pixels of two alternating indices.
std::string bmpRle4() {
    const std::string data = bmpRuns();
    return imagefiles::bmpHeader(kSide, kSide, 4, 2, 16, data.size()) + bmpPalette().substr(0, 64) +
           data;
}

std::string tgaHeader(unsigned type, unsigned bits) {
    std::string out(18, '\0');
    out[2] = char(type);
    out[12] = char(kSide & 0xFF);
    out[13] = char(kSide >> 8);
    out[14] = char(kSide & 0xFF);
    out[15] = char(kSide >> 8);
    out[16] = char(bits);
    out[17] = char(bits == 32 ? 8 : 0);
    return out;
}

std::string tga(unsigned depth) {
    std::string out = tgaHeader(2, depth * 8);
    out.reserve(out.size() + size_t(kSide) * kSide * depth);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (unsigned c = 0; c < depth; ++c) out += char(component(x, y, int(c), false));
    return out;
}

// 24-bit run-length encoded: one repeated packet per 16 pixels.
std::string tgaRle24() {
    std::string out = tgaHeader(10, 24);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; x += 16) {
            out += char(0x80 | 15);
            for (int c = 0; c < 3; ++c) out += char(component(x, y, c, true));
        }
    return out;
}

// Colour-mapped: 8-bit indices into a 256-entry map of `mapBits` (24 or
// 32) bits; run-length encoded with one repeated packet per 16 pixels.
std::string tgaMapped(unsigned mapBits, bool rle) {
    std::string out = tgaHeader(rle ? 9 : 1, 8);
    out[1] = 1;
    imagefiles::set16(out, 5, 256);
    out[7] = char(mapBits);
    out[17] = char(mapBits == 32 ? 8 : 0);
    for (int i = 0; i < 256; ++i) {
        out += char(i);
        out += char(255 - i);
        out += char(i / 2);
        if (mapBits == 32) out += char(255 - i / 4);
    }
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; x += rle ? 16 : 1) {
            if (rle) out += char(0x80 | 15);
            out += char(component(x, y, 0, rle));
        }
    return out;
}

bool writeFile(const std::string &path, const std::string &bytes) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

struct Contestant {
    std::string name;
    std::function<bool()> load;  // loads and releases once
    std::vector<double> ms;
};

}  // namespace

int main() {
    const std::string dir = zelbench::scratchDirectory();
    struct File {
        const char *label, *name;
        std::string (*make)();
        bool stb;  // stb_image reads it
        const char *goal;
        // IMG_Load keeps the file's own pixels (palette indices, 16-bit
        // values); a program converts them to this format for the
        // picture's colours, as the library's record holds them. 0: none.
        Uint32 colours;
    };
    const File files[] = {
        {"24-bit BMP", "plain24.bmp", bmp24, true, "ratio<=1", 0},
        {"24-bit TGA", "plain24.tga", [] { return tga(3); }, true, "ratio<=1", 0},
        {"32-bit TGA", "plain32.tga", [] { return tga(4); }, true, "ratio<=1", 0},
        {"32-bit V5 BMP with alpha", "v5alpha32.bmp", bmp32V5, true, "ratio<=1", 0},
        {"32-bit bit-field BMP", "fields32.bmp", bmp32Fields, true, "ratio<=1", 0},
        {"32-bit BMP, no masks", "plain32.bmp", bmp32Plain, true, "ratio<=1", 0},
        {"16-bit 565 BMP", "fields16.bmp", bmp16, true, "ratio<=1", SDL_PIXELFORMAT_RGB24},
        {"8-bit palette BMP", "palette8.bmp", bmp8, true, "ratio<=1", SDL_PIXELFORMAT_RGB24},
        {"TGA, 24-bit map", "map24.tga", [] { return tgaMapped(24, false); }, true, "ratio<=1",
         SDL_PIXELFORMAT_RGB24},
        {"TGA, 32-bit map", "map32.tga", [] { return tgaMapped(32, false); }, true, "ratio<=1",
         SDL_PIXELFORMAT_RGBA32},
        // Run-length files go through SDL2_image's loaders: shown, no goal.
        {"RLE8 BMP", "rle8.bmp", bmpRle8, false, "", SDL_PIXELFORMAT_RGB24},
        {"RLE4 BMP", "rle4.bmp", bmpRle4, false, "", SDL_PIXELFORMAT_RGB24},
        {"24-bit RLE TGA", "rle24.tga", tgaRle24, true, "", 0},
        {"RLE TGA, 32-bit map", "rlemap32.tga", [] { return tgaMapped(32, true); }, true, "",
         SDL_PIXELFORMAT_RGBA32},
    };
    for (const File &file : files)
        if (!writeFile(dir + "/" + file.name, file.make())) {
            std::fprintf(stderr, "cannot write %s in %s\n", file.name, dir.c_str());
            return 1;
        }

    ZelContext context = 0;
    if (!zelInitContext(&context)) return 1;
    int status = 0;
    const int rounds = 11;
    for (const File &file : files) {
        const std::string path = dir + "/" + file.name;
        const bool isTga = std::string(file.name).find(".tga") != std::string::npos;
        std::vector<Contestant> all;
        all.push_back({"zelLoadImage", [&] {
                           ZelImage image{};
                           if (!zelLoadImage(context, &image, isTga ? ZEL_IMAGE_TGA : ZEL_IMAGE_BMP,
                                             path.c_str(), 0))
                               return false;
                           return zelFreeImage(context, &image) == 1;
                       }, {}});
        all.push_back({"IMG_Load", [&] {
                           SDL_Surface *surface = IMG_Load(path.c_str());
                           if (!surface) return false;
                           SDL_FreeSurface(surface);
                           return true;
                       }, {}});
        if (file.colours)
            all.push_back({"IMG_Load+conv",
                           [&] {
                               SDL_Surface *surface = IMG_Load(path.c_str());
                               if (!surface) return false;
                               SDL_Surface *converted =
                                   SDL_ConvertSurfaceFormat(surface, file.colours, 0);
                               SDL_FreeSurface(surface);
                               if (!converted) return false;
                               SDL_FreeSurface(converted);
                               return true;
                           },
                           {}});
        if (file.stb)
            all.push_back({"stb_image", [&] {
                               int w = 0, h = 0, n = 0;
                               stbi_uc *pixels = stbi_load(path.c_str(), &w, &h, &n, 0);
                               if (!pixels) return false;
                               stbi_image_free(pixels);
                               return true;
                           }, {}});
        for (int round = 0; round <= rounds; ++round) {  // round 0 warms the page cache
            for (size_t i = 0; i < all.size(); ++i) {
                Contestant &c = all[(i + size_t(round)) % all.size()];
                const double start = zelbench::cpuMs();
                if (!c.load()) {
                    std::fprintf(stderr, "%s failed on %s\n", c.name.c_str(), path.c_str());
                    status = 1;
                    break;
                }
                if (round > 0) c.ms.push_back(zelbench::cpuMs() - start);
            }
            if (status) break;
        }
        if (status) break;
        const double zel = zelbench::median(all[0].ms);
        std::printf("%s, %d by %d, CPU ms a load (median of %d rounds):\n", file.label, kSide, kSide,
                    rounds);
        for (Contestant &c : all) std::printf("  %-14s %8.2f\n", c.name.c_str(), zelbench::median(c.ms));
        for (size_t p = 1; p < all.size(); ++p) {
            std::vector<double> ratios;
            for (size_t r = 0; r < all[0].ms.size(); ++r) ratios.push_back(all[0].ms[r] / all[p].ms[r]);
            zelbench::row(std::string("load a 4096x4096 ") + file.label + ", CPU: zelLoadImage",
                          zel, "ms", all[p].name, zelbench::median(all[p].ms),
                          file.colours && all[p].name == "IMG_Load" ? "" : file.goal,
                          zelbench::ratioSpread(ratios));
        }
    }
    zelFreeContext(&context);
    for (const File &file : files) std::remove((dir + "/" + file.name).c_str());
    std::remove(dir.c_str());
    return status;
}
