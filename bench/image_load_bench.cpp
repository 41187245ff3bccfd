// Loading the six sample textures: zelLoadImage (file, checks, decoding
// and conversion to the record's layout) against decoding the same files
// with SDL2_image's loaders directly. Prints medians and their ratio.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zel.h"

namespace {

// Each round times two back-to-back passes over the same files, first through zelLoadImage and
// then through SDL2_image, so both medians come from interleaved samples. The order of this table
// matters: main picks the TGA loaders by index 4, so texture5.tga must stay fifth.
const char *const kFiles[6] = {"texture1.bmp", "texture2.bmp", "texture3.bmp",
                               "texture4.bmp", "texture5.tga", "wall2.bmp"};

double nowUs() {
    using namespace std::chrono;
    // The clock's epoch is arbitrary, so only differences between two readings mean anything.
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Takes a copy, so sorting leaves the caller's samples in order; v must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With 400 samples this is index 200, the upper of the two middle values, not their average.
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/zelbench.XXXXXX";
    std::string dir = mkdtemp(pattern);
    if (std::system((std::string(ZEL_MAKE_TEXTURES) + " " + dir).c_str()) != 0) return 1;
    std::vector<std::string> paths;
    for (const char *file : kFiles) paths.push_back(dir + "/" + file);

    ZelContext context = 0;
    zelInitContext(&context);
    const int rounds = 400;
    std::vector<double> zel, sdl;
    for (int round = 0; round < rounds + 20; ++round) {
        double start = nowUs();
        for (int i = 0; i < 6; ++i) {
            ZelImage image{};
            if (!zelLoadImage(context, &image, i == 4 ? ZEL_IMAGE_TGA : ZEL_IMAGE_BMP,
                              paths[size_t(i)].c_str(), 0))
                return 1;
            zelFreeImage(context, &image);
        }
        // One reading ends the first pass and starts the second.
        double middle = nowUs();
        for (int i = 0; i < 6; ++i) {
            SDL_RWops *file = SDL_RWFromFile(paths[size_t(i)].c_str(), "rb");
            SDL_Surface *surface = i == 4 ? IMG_LoadTGA_RW(file) : IMG_LoadBMP_RW(file);
            // The _RW loaders leave the stream open, so closing it is part of the measured cost.
            SDL_RWclose(file);
            if (!surface) return 1;
            SDL_FreeSurface(surface);
        }
        double end = nowUs();
        if (round >= 20) {  // the first rounds warm the caches
            zel.push_back(middle - start);
            sdl.push_back(end - middle);
        }
    }
    zelFreeContext(&context);
    std::system(("rm -rf " + dir).c_str());
    double z = median(zel), s = median(sdl);
    std::printf("load six sample textures (median of %d rounds)\n", rounds);
    std::printf("  zelLoadImage + zelFreeImage:        %8.1f us\n", z);
    std::printf("  IMG_Load*_RW + SDL_FreeSurface:     %8.1f us\n", s);
    // Below 1 zel is faster; 105 us against 100 us gives 1.050. The goal is only printed and does
    // not affect the exit status.
    std::printf("  ratio zel / SDL_image:              %8.3f  (goal <= 1.05)\n", z / s);
    // The row scripts/bench.sh gathers (bench/README.md).
    std::printf("BENCH load six sample textures: zelLoadImage|%.6g|us|SDL2_image|%.6g|ratio<=1.05\n",
                z, s);
    return 0;
}
