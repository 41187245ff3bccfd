// The image functions of the library, in-process: BMP and TGA variants as
// real tools write them, malformed files, resampling, releasing, TGA
// writing and screenshots.
#include <GL/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "image_files.h"
#include "run.h"
#include "zel.h"

using namespace imagefiles;
namespace fs = std::filesystem;

namespace {

// Screenshots need a window; the library reads this at its first context.
const int kHeadless = setenv("ZEL_HEADLESS", "1", 1);

class Images : public ::testing::Test {
   protected:
    void SetUp() override {
        (void)kHeadless;
        char pattern[] = "/tmp/zelimages.XXXXXX";
        dir = mkdtemp(pattern);
        ASSERT_TRUE(zelInitContext(&context));
    }
    void TearDown() override {
        zelFreeContext(&context);
        fs::remove_all(dir);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string write(const std::string &name, const std::string &bytes) const {
        zeltest::writeFile(path(name), bytes);
        return path(name);
    }
    ZelContext context = 0;
    std::string dir;
};

// The record's pixel (x, y), y counted from the top, as RGBA.
Rgba pixelOf(const ZelImage &image, int x, int y) {
    const size_t stride = (size_t(image.width) * size_t(image.depth) + 3) & ~size_t(3);
    const unsigned char *p =
        image.data + size_t(image.height - 1 - y) * stride + size_t(x) * size_t(image.depth);
    return Rgba{p[0], p[1], p[2], image.depth == 4 ? p[3] : std::uint8_t(255)};
}

// What a call made in a child process did: how the child ended and what
// it wrote on standard error. The child is killed after `seconds`, so that
// a call that blocks fails the test rather than hanging it; a file-size
// limit (bytes, when not negative) applies to the child alone.
struct ChildRun {
    int exitCode = -1;  // the exit status; 128 + signal when killed
    bool timedOut = false;
    std::string err;
};

ChildRun inChild(const std::string &errFile, const std::function<int()> &body,
                 long long fileSizeLimit = -1, int seconds = 20) {
    ChildRun result;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
        if (fileSizeLimit >= 0) {
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        int code = body();
        std::fflush(stderr);
        _exit(code);
    }
    result.exitCode = zeltest::waitForChild(child, seconds, result.timedOut);
    result.err = zeltest::readFile(errFile);
    unlink(errFile.c_str());
    return result;
}

// What `body` writes on standard error, in this process.
std::string stderrOf(const std::string &errFile, const std::function<void()> &body) {
    std::fflush(stderr);
    int saved = dup(2);
    int file = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text = zeltest::readFile(errFile);
    unlink(errFile.c_str());
    return text;
}

// The names in a directory, sorted.
std::vector<std::string> entriesOf(const std::string &directory) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ImageMagick's reading of a file: RGBA, top row first. ImageMagick 6
// keeps a TGA's origin bit as a note and leaves the rows in file order;
// -auto-orient applies it.
Picture decodeWithImageMagick(const std::string &file, int width, int height,
                              bool autoOrient = true) {
    Picture picture;
    std::string raw = file + ".rgba";
    if (!run(convertProgram() + " '" + file + "'" + (autoOrient ? " -auto-orient" : "") +
             " -depth 8 'rgba:" + raw + "'"))
        return picture;
    std::string bytes = zeltest::readFile(raw);
    if (bytes.size() != size_t(width) * size_t(height) * 4) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    std::memcpy(picture.pixels.data(), bytes.data(), bytes.size());
    return picture;
}

// Compares a record with a picture; returns the first difference found.
std::string compare(const ZelImage &image, const Picture &expected, int tolerance, bool alpha) {
    if (image.width != expected.width || image.height != expected.height)
        return "size " + std::to_string(image.width) + "x" + std::to_string(image.height);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            Rgba got = pixelOf(image, x, y), want = expected.at(x, y);
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance ||
                (alpha && std::abs(got.a - want.a) > tolerance)) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel %d,%d is %d %d %d %d, expected %d %d %d %d",
                              x, y, got.r, got.g, got.b, got.a, want.r, want.g, want.b, want.a);
                return text;
            }
        }
    // The fill bytes at each row's end are there and zero.
    const size_t used = size_t(image.width) * size_t(image.depth);
    const size_t stride = (used + 3) & ~size_t(3);
    for (int y = 0; y < image.height; ++y)
        for (size_t i = used; i < stride; ++i)
            if (image.data[size_t(y) * stride + i] != 0) return "nonzero fill byte";
    return "";
}

TEST_F(Images, ReadsTheVariantsThatToolsWrite) {
    if (convertProgram().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    // A picture with smooth colours, sharp shapes and an odd width (row
    // padding), and a copy with an alpha ramp.
    const std::string src = path("src.png"), srcAlpha = path("srcA.png");
    ASSERT_TRUE(run(convertProgram() +
                    " -size 23x17 gradient:red-blue -fill yellow -draw "
                    "'rectangle 3,3 12,10' -fill '#208040' -draw 'circle 17,11 19,14' " +
                    src));
    ASSERT_TRUE(run(convertProgram() + " " + src +
                    " \\( -size 17x23 gradient: -rotate 90 \\) "
                    "-alpha off -compose CopyOpacity -composite " +
                    srcAlpha));
    struct Variant {
        const char *name;
        bool alphaSource;
        const char *arguments;  // ImageMagick output options and prefix
        int format;
        int depth;
        int tolerance;
        // Header fields that prove the file is the variant: BMP bits at 28
        // and compression at 30; TGA type at 2, bits at 16, origin bit.
        int headerA, headerB, headerC;
    } variants[] = {
        {"bmp3-24", false, "BMP3:", ZEL_IMAGE_BMP, 3, 0, 24, 0, -1},
        {"os2-24", false, "BMP2:", ZEL_IMAGE_BMP, 3, 0, -1, -1, 12},
        {"bmp5-32-alpha", true, "BMP:", ZEL_IMAGE_BMP, 4, 0, 32, 3, -1},
        {"rgb565", false, "-define bmp:subtype=RGB565 BMP:", ZEL_IMAGE_BMP, 3, 8, 16, 3, -1},
        {"rgb555", false, "-define bmp:subtype=RGB555 BMP:", ZEL_IMAGE_BMP, 3, 8, 16, 3, -1},
        {"palette8", false, "-type Palette -compress None BMP3:", ZEL_IMAGE_BMP, 3, 0, 8, 0, -1},
        {"palette8-bmp5", false, "-type Palette -compress None BMP:", ZEL_IMAGE_BMP, 3, 0, 8, 0,
         -1},
        {"rle8", false, "-type Palette -compress RLE BMP3:", ZEL_IMAGE_BMP, 3, 0, 8, 1, -1},
        {"palette4", false, "-colors 16 -type Palette BMP3:", ZEL_IMAGE_BMP, 3, 0, 4, 0, -1},
        {"palette1", false, "-colors 2 -type Palette BMP3:", ZEL_IMAGE_BMP, 3, 0, 1, 0, -1},
        {"tga24", false, "TGA:", ZEL_IMAGE_TGA, 3, 0, 2, 24, 0},
        {"tga24-rle", false, "-compress RLE TGA:", ZEL_IMAGE_TGA, 3, 0, 10, 24, 0},
        {"tga32", true, "TGA:", ZEL_IMAGE_TGA, 4, 0, 2, 32, 0},
        {"tga32-rle", true, "-compress RLE TGA:", ZEL_IMAGE_TGA, 4, 0, 10, 32, 0},
        {"grey", false, "-type Grayscale TGA:", ZEL_IMAGE_TGA, 3, 0, 3, 8, 0},
        {"grey-rle", false, "-type Grayscale -compress RLE TGA:", ZEL_IMAGE_TGA, 3, 0, 11, 8, 0},
        {"colour-mapped", false, "-type Palette TGA:", ZEL_IMAGE_TGA, 3, 0, 1, 8, 0},
        {"colour-mapped-rle", false, "-type Palette -compress RLE TGA:", ZEL_IMAGE_TGA, 3, 0, 9, 8,
         0},
        {"top-origin", false, "-orient TopLeft TGA:", ZEL_IMAGE_TGA, 3, 0, 2, 24, 0x20},
        {"top-origin-rle", true, "-orient TopLeft -compress RLE TGA:", ZEL_IMAGE_TGA, 4, 0, 10, 32,
         0x20},
    };
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        const std::string file =
            path(std::string(v.name) + (v.format == ZEL_IMAGE_BMP ? ".bmp" : ".tga"));
        ASSERT_TRUE(run(convertProgram() + " " + (v.alphaSource ? srcAlpha : src) + " " +
                        v.arguments + file));
        const std::string bytes = zeltest::readFile(file);
        ASSERT_GT(bytes.size(), 30u);
        auto at = [&](size_t i) { return int(static_cast<unsigned char>(bytes[i])); };
        if (v.format == ZEL_IMAGE_BMP) {
            if (v.headerC == 12) {
                EXPECT_EQ(at(14), 12) << "not an OS/2 header";
            } else {
                EXPECT_EQ(at(28), v.headerA) << "bits per pixel";
                EXPECT_EQ(at(30), v.headerB) << "compression";
            }
        } else {
            EXPECT_EQ(at(2), v.headerA) << "TGA type";
            EXPECT_EQ(at(16), v.headerB) << "bits per pixel";
            EXPECT_EQ(at(17) & 0x20, v.headerC) << "origin";
        }
        ZelImage image{};
        ASSERT_EQ(zelLoadImage(context, &image, v.format, file.c_str(), 0), 1);
        EXPECT_EQ(image.depth, v.depth);
        Picture reference = decodeWithImageMagick(file, 23, 17);
        ASSERT_EQ(reference.width, 23);
        EXPECT_EQ(compare(image, reference, v.tolerance, v.depth == 4), "");
        EXPECT_EQ(zelFreeImage(context, &image), 1);
    }
}

// Variants that ImageMagick does not write: top-down rows, 4-bit RLE and a
// 32-bit file without masks whose fourth bytes are padding.
TEST_F(Images, ReadsTopDownRle4AndUnmaskedThirtyTwoBitBmp) {
    Picture picture = solid(5, 3, Rgba{10, 20, 30, 255});
    picture.at(0, 0) = Rgba{255, 0, 0, 255};  // top left
    picture.at(4, 2) = Rgba{0, 0, 255, 255};  // bottom right
    ZelImage image{};
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP,
                           write("td.bmp", bmp24(picture, true)).c_str(), 0),
              1);
    EXPECT_EQ(compare(image, picture, 0, false), "");
    zelFreeImage(context, &image);

    // 6 by 2, four colours: the bottom row an encoded run alternating
    // indices 0 and 1, the top row in absolute mode.
    std::string rle;
    const unsigned char data[] = {6, 0x01, 0, 0, 0, 6, 0x23, 0x12, 0x30, 0, 0, 1};
    rle.assign(reinterpret_cast<const char *>(data), sizeof data);
    std::string file = bmpHeader(6, 2, 4, 2, 4, rle.size());
    const unsigned char palette[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    file.append(reinterpret_cast<const char *>(palette), sizeof palette);
    file += rle;
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    Picture expected = solid(6, 2, red);
    const Rgba top[6] = {blue, white, green, blue, white, red};
    for (int x = 0; x < 6; ++x) {
        expected.at(x, 0) = top[x];
        expected.at(x, 1) = x % 2 ? green : red;
    }
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, write("rle4.bmp", file).c_str(), 0), 1);
    EXPECT_EQ(image.depth, 3);
    EXPECT_EQ(compare(image, expected, 0, false), "");
    zelFreeImage(context, &image);

    // 32 bits without masks and with zero fourth bytes: no alpha channel.
    std::string xrgb = bmpHeader(2, 1, 32, 0, 0, 8);
    const unsigned char pixels[] = {30, 20, 10, 0, 60, 50, 40, 0};
    xrgb.append(reinterpret_cast<const char *>(pixels), sizeof pixels);
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, write("xrgb.bmp", xrgb).c_str(), 0), 1);
    EXPECT_EQ(image.depth, 3);
    EXPECT_EQ(pixelOf(image, 1, 0).r, 40);
    EXPECT_EQ(pixelOf(image, 1, 0).b, 60);
    zelFreeImage(context, &image);
}

// A colour map whose first entry has index 10, with alpha in its entries.
TEST_F(Images, ColourMapOffsetAndAlphaAreHonoured) {
    std::string file(18, '\0');
    file[1] = 1;
    file[2] = 1;
    set16(file, 3, 10);  // first entry index
    set16(file, 5, 2);   // two entries
    file[7] = 32;
    set16(file, 12, 2);
    set16(file, 14, 1);
    file[16] = 8;
    file[17] = 8;
    const unsigned char map[] = {0, 0, 255, 128, 255, 0, 0, 255};  // red half clear, blue
    file.append(reinterpret_cast<const char *>(map), sizeof map);
    file += char(11);
    file += char(10);
    ZelImage image{};
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_TGA, write("map.tga", file).c_str(), 0), 1);
    EXPECT_EQ(image.depth, 4);
    Rgba left = pixelOf(image, 0, 0), right = pixelOf(image, 1, 0);
    EXPECT_EQ(left.b, 255);
    EXPECT_EQ(left.a, 255);
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.a, 128);
    zelFreeImage(context, &image);
}

TEST_F(Images, RefusesMalformedFilesAndLeavesTheRecordAlone) {
    const Picture picture = solid(16, 16, Rgba{200, 100, 50, 255});
    const std::string goodBmp = bmp24(picture), goodTga = tga(picture, 24);
    std::vector<std::pair<std::string, std::string>> bmpCases, tgaCases;
    auto bmpCase = [&](const char *name, std::string bytes) { bmpCases.push_back({name, bytes}); };
    auto tgaCase = [&](const char *name, std::string bytes) { tgaCases.push_back({name, bytes}); };

    bmpCase("empty", "");
    bmpCase("truncated", goodBmp.substr(0, goodBmp.size() / 2));
    bmpCase("header only", goodBmp.substr(0, 54));
    std::string wide = goodBmp;
    set32(wide, 18, 32);  // claims twice the width the data holds
    bmpCase("width lies", wide);
    std::string absurd = goodBmp;
    set32(absurd, 18, 100000);
    set32(absurd, 22, 100000);
    bmpCase("absurd size", absurd);
    std::string negativeWidth = goodBmp;
    set32(negativeWidth, 18, unsigned(-16));
    bmpCase("negative width", negativeWidth);
    std::string bits = goodBmp;
    set16(bits, 28, 7);
    bmpCase("seven bits per pixel", bits);
    std::string jpeg = goodBmp;
    set32(jpeg, 30, 4);
    bmpCase("embedded JPEG", jpeg);
    // 8-bit, a palette of two colours, a pixel naming colour 5.
    {
        std::string f = bmpHeader(4, 1, 8, 0, 2, 4);
        f.append(8, '\x7f');
        f += std::string("\x00\x01\x05\x00", 4);
        bmpCase("palette index out of range", f);
    }
    // 8-bit RLE, 4 by 2 pixels, two colours.
    auto rle8 = [](const std::string &data) {
        std::string f = bmpHeader(4, 2, 8, 1, 2, data.size());
        f.append(8, '\x7f');
        return f + data;
    };
    bmpCase("RLE run past the row", rle8(std::string("\x08\x01\x00\x00\x04\x00\x00\x01", 8)));
    bmpCase("RLE past the last row",
            rle8(std::string("\x04\x01\x00\x00\x04\x00\x00\x00\x04\x01\x00\x01", 12)));
    bmpCase("RLE delta out of the picture",
            rle8(std::string("\x00\x02\x09\x00\x04\x01\x00\x01", 8)));
    bmpCase("RLE cut short", rle8(std::string("\x04\x01\x00\x00\x00\x04\x01", 7)));
    bmpCase("RLE palette index out of range",
            rle8(std::string("\x04\x03\x00\x00\x04\x00\x00\x01", 8)));
    bmpCase("TGA given as BMP", goodTga);
    // Pixel data said to start inside the headers: the info header, the
    // masks after a 40-byte header, the palette.
    std::string intoHeader = goodBmp;
    set32(intoHeader, 10, 14);
    bmpCase("pixel offset inside the info header", intoHeader);
    {
        std::string f = bmpHeader(2, 2, 16, 3, 0, 8);
        put32(f, 0xF800);
        put32(f, 0x07E0);
        put32(f, 0x001F);
        set32(f, 10, 54);  // the masks, not pixels
        bmpCase("pixel offset inside the masks", f + std::string(8, '\x5a'));
    }
    {
        // Palette bytes that are valid indices, so that only the offset is wrong.
        std::string f = bmpHeader(4, 1, 8, 0, 2, 4);
        f += std::string("\x01\x00\x01\x00\x00\x01\x00\x00", 8);
        f += std::string("\x00\x01\x01\x00", 4);
        set32(f, 10, 58);  // the second palette colour
        bmpCase("pixel offset inside the palette", f);
    }

    tgaCases.push_back({"empty", ""});
    tgaCases.push_back({"truncated", goodTga.substr(0, goodTga.size() - 1)});
    std::string tall = goodTga;
    set16(tall, 14, 32);
    tgaCase("height lies", tall);
    std::string huge = goodTga;
    set16(huge, 12, 65535);
    set16(huge, 14, 65535);
    tgaCase("absurd size", huge);
    std::string type = goodTga;
    type[2] = 4;
    tgaCase("unknown type", type);
    std::string noMap = goodTga;
    noMap[2] = 1;
    tgaCase("colour-mapped without a map", noMap);
    {
        std::string f(18, '\0');
        f[1] = 1;
        f[2] = 1;
        set16(f, 5, 2);
        f[7] = 24;
        set16(f, 12, 2);
        set16(f, 14, 1);
        f[16] = 8;
        f += std::string("\x00\x00\xff\x00\xff\x00", 6);
        tgaCase("colour-map index out of range", f + std::string("\x01\x07", 2));
    }
    {
        // 2 by 1 RLE true colour: a run of two, then a packet past the end.
        std::string f = goodTga.substr(0, 18);
        f[2] = 10;
        set16(f, 12, 2);
        set16(f, 14, 1);
        tgaCase("RLE run longer than the picture", f + std::string("\x82\x01\x02\x03", 4));
        tgaCase("RLE cut short", f + std::string("\x01\x01\x02\x03", 4));
    }
    tgaCase("PNG given as TGA",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29));
    tgaCase("BMP given as TGA", goodBmp);

    for (auto &cases :
         {std::make_pair(ZEL_IMAGE_BMP, &bmpCases), std::make_pair(ZEL_IMAGE_TGA, &tgaCases)}) {
        for (const auto &c : *cases.second) {
            ZelImage image{7, 8, 9, nullptr};
            std::string file = write("bad", c.second);
            EXPECT_EQ(zelLoadImage(context, &image, cases.first, file.c_str(), 0), 0)
                << (cases.first == ZEL_IMAGE_BMP ? "BMP: " : "TGA: ") << c.first;
            // The message a program reads ends in a reason.
            char message[ZEL_ERROR_MAX_MESSAGE + 1];
            EXPECT_EQ(zelGetError(context, message, sizeof message), ZEL_ERROR_IMAGE_NOT_LOADED);
            const std::string said = message,
                              prefix = "image \"" + file + "\" could not be loaded: ";
            EXPECT_EQ(said.compare(0, prefix.size(), prefix), 0) << said;
            EXPECT_GT(said.size(), prefix.size())
                << (cases.first == ZEL_IMAGE_BMP ? "BMP: " : "TGA: ") << c.first;
            EXPECT_EQ(image.width, 7);
            EXPECT_EQ(image.data, nullptr);
        }
    }
    // A real PNG, a missing file, a directory, a nonzero flags argument.
    ZelImage image{};
    if (!convertProgram().empty()) {
        ASSERT_TRUE(run(convertProgram() + " -size 8x8 xc:red " + path("real.png")));
        EXPECT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_TGA, path("real.png").c_str(), 0), 0);
        EXPECT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("real.png").c_str(), 0), 0);
    }
    EXPECT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("missing.bmp").c_str(), 0), 0);
    EXPECT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, dir.c_str(), 0), 0);
    write("good.bmp", goodBmp);
    EXPECT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("good.bmp").c_str(), 1), 0);
    EXPECT_EQ(zelLoadImage(context, &image, 3, path("good.bmp").c_str(), 0), 0);
    EXPECT_EQ(image.data, nullptr);
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("good.bmp").c_str(), 0), 1);
    zelFreeImage(context, &image);
}

TEST_F(Images, ResizeFiltersInsteadOfPickingNearestPixels) {
    // A one-pixel checker reduced to half: every pixel a mid grey.
    Picture checker = solid(8, 8, Rgba{0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) checker.at(x, y) = Rgba{255, 255, 255, 255};
    ZelImage image{};
    ASSERT_EQ(
        zelLoadImage(context, &image, ZEL_IMAGE_BMP, write("c.bmp", bmp24(checker)).c_str(), 0), 1);
    ASSERT_EQ(zelResizeImage(context, &image, 4, 4), 1);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.depth, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_NEAR(pixelOf(image, x, y).g, 128, 20) << x << "," << y;
    zelFreeImage(context, &image);

    // Two pixels, black and white, enlarged to four: a ramp, alpha kept.
    Picture pair = solid(2, 1, Rgba{0, 0, 0, 0});
    pair.at(1, 0) = Rgba{255, 255, 255, 255};
    ASSERT_EQ(
        zelLoadImage(context, &image, ZEL_IMAGE_TGA, write("p.tga", tga(pair, 32)).c_str(), 0), 1);
    ASSERT_EQ(zelResizeImage(context, &image, 4, 3), 1);
    EXPECT_EQ(image.depth, 4);
    const int ramp[4] = {0, 64, 191, 255};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(pixelOf(image, x, y).r, ramp[x], 1) << x;
            EXPECT_NEAR(pixelOf(image, x, y).a, ramp[x], 1) << x;
        }
    // Sizes outside the limits, and empty records, are refused.
    EXPECT_EQ(zelResizeImage(context, &image, 0, 64), 0);
    EXPECT_EQ(zelResizeImage(context, &image, ZEL_IMAGE_MAX_SIDE + 1, 1), 0);
    EXPECT_EQ(image.width, 4);
    zelFreeImage(context, &image);
    EXPECT_EQ(zelResizeImage(context, &image, 64, 64), 0);
}

TEST_F(Images, FreeReleasesOnlyWhatTheLibraryMade) {
    ZelImage image{};
    EXPECT_EQ(zelFreeImage(context, &image), 1);  // empty: nothing to do
    EXPECT_EQ(image.data, nullptr);
    write("a.bmp", bmp24(solid(3, 3, Rgba{1, 2, 3, 255})));
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("a.bmp").c_str(), 0), 1);
    ZelImage copy = image;
    EXPECT_EQ(zelFreeImage(context, &image), 1);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(zelFreeImage(context, &copy), 0);  // already released: not freed twice
    unsigned char own[12] = {};
    ZelImage programs{2, 2, 3, own};
    EXPECT_EQ(zelFreeImage(context, &programs), 0);
    // The record can be filled again.
    ASSERT_EQ(zelLoadImage(context, &image, ZEL_IMAGE_BMP, path("a.bmp").c_str(), 0), 1);
    EXPECT_EQ(zelFreeImage(context, &image), 1);
}

TEST_F(Images, SavedTgaOpensUprightWithItsColoursInImageMagick) {
    if (convertProgram().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    for (int depth : {3, 4}) {
        SCOPED_TRACE(depth);
        // 5 by 3, every pixel different; the record's first row is the bottom.
        const int width = 5, height = 3;
        const size_t stride = (size_t(width) * size_t(depth) + 3) & ~size_t(3);
        std::vector<unsigned char> block(stride * height, 0);
        Picture expected = solid(width, height, Rgba{});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgba c{std::uint8_t(40 * x), std::uint8_t(80 * y), std::uint8_t(200 - 30 * x),
                       std::uint8_t(depth == 4 ? 255 - 60 * x : 255)};
                expected.at(x, height - 1 - y) = c;
                unsigned char *p = &block[size_t(y) * stride + size_t(x) * size_t(depth)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                if (depth == 4) p[3] = c.a;
            }
        ZelImage image{width, height, depth, block.data()};
        const std::string file = path("saved" + std::to_string(depth) + ".tga");
        ASSERT_EQ(zelSaveImage(context, &image, file.c_str()), 1);
        for (bool autoOrient : {false, true}) {
            Picture decoded = decodeWithImageMagick(file, width, height, autoOrient);
            ASSERT_EQ(decoded.width, width);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    Rgba got = decoded.at(x, y), want = expected.at(x, y);
                    EXPECT_EQ(got.r, want.r) << x << "," << y;
                    EXPECT_EQ(got.g, want.g) << x << "," << y;
                    EXPECT_EQ(got.b, want.b) << x << "," << y;
                    EXPECT_EQ(got.a, want.a) << x << "," << y;
                }
        }
        // And the library reads its own file back unchanged.
        ZelImage back{};
        ASSERT_EQ(zelLoadImage(context, &back, ZEL_IMAGE_TGA, file.c_str(), 0), 1);
        EXPECT_EQ(back.depth, depth);
        EXPECT_EQ(std::memcmp(back.data, block.data(), block.size()), 0);
        zelFreeImage(context, &back);
    }
}

// Each failure of a save prints one line naming the file and the cause,
// never blocks, never ends the process, and leaves what was there as it was
// with no temporary file beside it.
TEST_F(Images, AFailedSaveSaysWhyAndLeavesTheOldFileAsItWas) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "each save runs in a child process, which a page cannot fork";
#endif
    std::vector<unsigned char> block(size_t(20) * 20 * 3, 0x55);  // 20 by 20: a 1218-byte file
    ZelImage image{20, 20, 3, block.data()};
    const std::string out = path("out"), old = "the old picture";
    const bool root = geteuid() == 0;
    struct Case {
        const char *name;
        std::string target;
        std::function<void(const std::string &)> prepare;  // makes the target
        long long fileSizeLimit;
        const char *reason;
        bool skipAsRoot;  // root may write anything
    };
    auto oldFile = [&](const std::string &target) { zeltest::writeFile(target, old); };
    const Case cases[] = {
        {"over the file-size limit", out + "/screen1.tga", oldFile, 1000,
         "1218 bytes, more than the file-size limit of 1000 bytes", false},
        {"a directory", out + "/screen1.tga",
         [](const std::string &t) { fs::create_directory(t); }, -1, "is a directory", false},
        {"a FIFO", out + "/screen1.tga", [](const std::string &t) { mkfifo(t.c_str(), 0644); },
         -1, "not a regular file", false},
        {"a device", "/dev/null", nullptr, -1, "not a regular file", false},
        {"a missing directory", out + "/no/such/dir/screen1.tga", nullptr, -1,
         "no such directory", false},
        {"a read-only file", out + "/screen1.tga",
         [&](const std::string &t) {
             oldFile(t);
             chmod(t.c_str(), 0444);
         },
         -1, "permission denied", true},
        {"a read-only directory", out + "/screen1.tga",
         [&](const std::string &t) {
             oldFile(t);
             chmod(out.c_str(), 0555);
         },
         -1, "permission denied", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skipAsRoot && root) continue;
        fs::remove_all(out);
        fs::create_directory(out);
        if (c.prepare) c.prepare(c.target);
        const std::vector<std::string> before = entriesOf(out);
        const bool hadFile = fs::is_regular_file(c.target);
        ChildRun run = inChild(
            path("stderr.txt"),
            [&] { return zelSaveImage(context, &image, c.target.c_str()) == 1 ? 1 : 0; },
            c.fileSizeLimit);
        chmod(out.c_str(), 0755);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << "the save succeeded, or a signal ended the process";
        EXPECT_EQ(run.err, "zel: image \"" + c.target + "\" could not be saved: " + c.reason + "\n");
        EXPECT_EQ(entriesOf(out), before) << "a temporary file was left, or the target changed";
        if (hadFile) {
            EXPECT_EQ(zeltest::readFile(c.target), old);
        }
    }
}

// A save that succeeds replaces the file whole: the new file has the mode
// a plain create gives, a replaced one keeps its own, and a symbolic link
// stays a link to the replaced file.
TEST_F(Images, ASavedFileTakesThePlaceOfTheOldOne) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the saves run in a child process, which a page cannot fork";
#endif
    unsigned char block[8] = {10, 20, 30, 0, 40, 50, 60, 0};
    ZelImage image{1, 2, 3, block};
    const std::string fresh = path("fresh.tga"), kept = path("kept.tga"), real = path("real.tga"),
                      link = path("link.tga");
    zeltest::writeFile(kept, std::string(5000, 'x'));
    chmod(kept.c_str(), 0604);
    zeltest::writeFile(real, "old");
    fs::create_symlink(real, link);
    ChildRun run = inChild(path("stderr.txt"), [&] {
        umask(027);
        return zelSaveImage(context, &image, fresh.c_str()) +
               zelSaveImage(context, &image, kept.c_str()) +
               zelSaveImage(context, &image, link.c_str());
    });
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, "");
    struct stat info;
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_TRUE(fs::is_symlink(link));
    for (const std::string &file : {fresh, kept, real}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(zeltest::readFile(file).size(), 18u + 6u);  // no old bytes after the new
        ZelImage back{};
        ASSERT_EQ(zelLoadImage(context, &back, ZEL_IMAGE_TGA, file.c_str(), 0), 1);
        EXPECT_EQ(std::memcmp(back.data, block, sizeof block), 0);
        zelFreeImage(context, &back);
    }
    EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"fresh.tga", "kept.tga", "link.tga",
                                                        "real.tga"}));
}

// Whether process `pid` has a file open in `directory`, other than
// `except`, that holds at least `bytes`: a save under way. Waits for it at
// most `seconds`; false too when the process has ended.
bool waitForAWriteUnderWay(pid_t pid, const std::string &directory, const std::string &except,
                           off_t bytes, int seconds) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(fds, error)) {
            std::error_code unreadable;
            const std::string file = fs::read_symlink(entry.path(), unreadable).string();
            struct stat info;
            if (!unreadable && file.compare(0, directory.size() + 1, directory + "/") == 0 &&
                file != except && stat(entry.path().c_str(), &info) == 0 && info.st_size >= bytes)
                return true;
        }
        if (error) return false;  // the process is gone
        std::string state = zeltest::readFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = state.rfind(')');
        if (close == std::string::npos || state.compare(close, 4, ") Z ") == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A process that dies while it saves, by any signal, leaves the old file as
// it was and nothing beside it: the bytes go to a file without a name.
TEST_F(Images, ADeathDuringASaveLeavesOnlyTheOldFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a page cannot fork a process to kill during a save";
#endif
    const int width = 4096, height = 4096;  // 64 MiB of pixels: a write long enough to meet
    std::vector<unsigned char> block(size_t(width) * height * 4, 0x7f);
    ZelImage image{width, height, 4, block.data()};
    const std::string target = path("screen.tga"), old = "the old picture";
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        zeltest::writeFile(target, old);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0) _exit(zelSaveImage(context, &image, target.c_str()) == 1 ? 0 : 1);
        ASSERT_GT(child, 0);
        const bool underWay = waitForAWriteUnderWay(child, dir, target, 1 << 20, 30);
        kill(child, signal);
        bool timedOut = false;
        const int exitCode = zeltest::waitForChild(child, 30, timedOut);
        ASSERT_TRUE(underWay) << "the save ended before the signal could meet it";
        EXPECT_EQ(exitCode, 128 + signal);
        EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"screen.tga"});
        EXPECT_EQ(zeltest::readFile(target), old);
    }
}

// A failed load prints one line naming the file and the reason.
TEST_F(Images, AFailedLoadSaysWhyInOneLine) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "each load runs in a child process, which a page cannot fork";
#endif
    const std::string goodBmp = bmp24(solid(4, 4, Rgba{1, 2, 3, 255}));
    mkfifo(path("pipe.bmp").c_str(), 0644);
    {
        // One byte over the largest file the limits allow; sparse.
        write("huge.bmp", goodBmp);
        ASSERT_EQ(truncate(path("huge.bmp").c_str(), 135331841), 0);
    }
    write("cut.bmp", goodBmp.substr(0, goodBmp.size() - 10));
    write("tga.bmp", tga(solid(4, 4, Rgba{}), 24));
    write("bmp.tga", goodBmp);
    // A colour-mapped TGA of two pixels with a map of two colours, the second
    // pixel naming colour 7.
    std::string badIndex(18, '\0');
    badIndex[1] = 1;
    badIndex[2] = 1;
    set16(badIndex, 5, 2);
    badIndex[7] = 24;
    set16(badIndex, 12, 2);
    set16(badIndex, 14, 1);
    badIndex[16] = 8;
    write("index.tga", badIndex + std::string("\x00\x00\xff\x00\xff\x00\x01\x07", 8));
    write("locked.bmp", goodBmp);
    chmod(path("locked.bmp").c_str(), 0);
    write("empty.bmp", "");
    write("empty.tga", "");
    const struct {
        std::string file;
        int format;
        const char *reason;
        bool skipAsRoot;
    } cases[] = {
        {path("missing.bmp"), ZEL_IMAGE_BMP, "no such file", false},
        {dir, ZEL_IMAGE_BMP, "is a directory", false},
        {path("pipe.bmp"), ZEL_IMAGE_BMP, "not a regular file", false},
        {path("huge.bmp"), ZEL_IMAGE_BMP, "larger than 135331840 bytes", false},
        {path("cut.bmp"), ZEL_IMAGE_BMP, "the BMP file is shorter than its header says", false},
        {path("tga.bmp"), ZEL_IMAGE_BMP, "not a BMP file", false},
        {path("bmp.tga"), ZEL_IMAGE_TGA, "not a TGA file the library reads", false},
        {path("index.tga"), ZEL_IMAGE_TGA, "a pixel names a colour outside the palette", false},
        {path("locked.bmp"), ZEL_IMAGE_BMP, "permission denied", true},
        {path("empty.bmp"), ZEL_IMAGE_BMP, "the file is empty", false},
        {path("empty.tga"), ZEL_IMAGE_TGA, "the file is empty", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        if (c.skipAsRoot && geteuid() == 0) continue;
        ChildRun run = inChild(path("stderr.txt"), [&] {
            ZelImage image{};
            return zelLoadImage(context, &image, c.format, c.file.c_str(), 0);
        });
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "zel: image \"" + c.file + "\" could not be loaded: " + c.reason + "\n");
    }
}

TEST_F(Images, ScreenShotReadsTheBackBufferAndKeepsPackState) {
    const int32_t window = zelCreateWindowEx(context, "shot", 0, 0, 30, 20);
    ASSERT_NE(window, 0);
    // Left half red, right half green, in the back buffer only.
    glViewport(0, 0, 30, 20);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(15, 0, 15, 20);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    ZelImage image{};
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_EQ(zelScreenShot(context, &image), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));  // it reads a buffer the window has
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.depth, 3);
    Picture expected = solid(30, 20, Rgba{255, 0, 0, 255});
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 30; ++x) expected.at(x, y) = Rgba{0, 255, 0, 255};
    EXPECT_EQ(compare(image, expected, 0, false), "");
    GLint alignment = 0, rowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(rowLength, 7);
    EXPECT_EQ(zelFreeImage(context, &image), 1);
    zelDestroyWindow(context, window);
    EXPECT_EQ(zelScreenShot(context, &image), 0);  // no window is current
}

// A window beyond the image limits gives no screenshot; the save of that
// record (as a program saves each screenshot) says why there is no file.
TEST_F(Images, AScreenshotBeyondTheLimitsIsRefusedWithTheReason) {
    // 16384 by 2049: each side allowed, their product above 2^25.
    const int32_t window = zelCreateWindowEx(context, "big", 0, 0, 16384, 2049);
    ASSERT_NE(window, 0);
    ZelImage image{};
    const std::string target = path("screen1.tga");
    int shot = -1, saved = -1;
    std::string err = stderrOf(path("stderr.txt"), [&] {
        shot = zelScreenShot(context, &image);
        saved = zelSaveImage(context, &image, target.c_str());
    });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(zeltest::fileExists(target));
    EXPECT_EQ(err, "zel: image \"" + target +
                       "\" could not be saved: no screenshot was taken: the window is 16384 by "
                       "2049 pixels, beyond the image limits (16384 a side, 33554432 pixels)\n");
    zelDestroyWindow(context, window);
}

}  // namespace
