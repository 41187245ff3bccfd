// Loading large image files: zelLoadImage against SDL2_image's IMG_Load and
// stb_image's stbi_load on the same 4096 by 4096 files (24-bit BMP, 24- and
// 32-bit TGA, and the run-length encoded kinds). Each load includes the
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

// 8-bit run-length encoded: runs of 16 pixels, a 256-entry grey palette.
std::string bmpRle8() {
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
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        palette += char(i);
        palette += char(255 - i);
        palette += char(i / 2);
        palette += '\0';
    }
    return bmpHeader(8, 1, 256, data.size()) + palette + data;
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
    };
    const File files[] = {
        {"24-bit BMP", "plain24.bmp", bmp24, true, "ratio<=1"},
        {"24-bit TGA", "plain24.tga", [] { return tga(3); }, true, "ratio<=1"},
        {"32-bit TGA", "plain32.tga", [] { return tga(4); }, true, "ratio<=1"},
        // Run-length files go through SDL2_image's loaders: shown, no goal.
        {"RLE8 BMP", "rle8.bmp", bmpRle8, false, ""},
        {"24-bit RLE TGA", "rle24.tga", tgaRle24, true, ""},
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
            zelbench::row(std::string("load a 4096x4096 ") + file.label + ", CPU: zelLoadImage", zel,
                          "ms", all[p].name, zelbench::median(all[p].ms), file.goal,
                          zelbench::ratioSpread(ratios));
        }
    }
    zelFreeContext(&context);
    for (const File &file : files) std::remove((dir + "/" + file.name).c_str());
    std::remove(dir.c_str());
    return status;
}
