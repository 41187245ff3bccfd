// TrueType text, in process and headless: finding fonts, fonts that cannot
// be loaded, the pixels of drawn and buffered text, and the OpenGL state
// around a draw.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"
#include "zel.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_TEST_ASAN 1
// From the AddressSanitizer runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#define ZEL_TEST_ASAN 0
#endif

using namespace zeltest;

namespace {

const int kWidth = 200, kHeight = 60;

// A context with one headless window whose projection is one unit a pixel.
class Text : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("ZEL_HEADLESS", "1", 1);
        ASSERT_EQ(zelInitContext(&context), 1);
        ASSERT_NE(zelCreateWindowEx(context, "text", 0, 0, kWidth, kHeight), 0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { zelFreeContext(&context); }

    ZelFont load(const char *name) { return zelLoadFont(context, name, 1, nullptr, nullptr); }

    // The back buffer, RGBA rows bottom first.
    std::vector<unsigned char> frame() {
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }

    ZelContext context = 0;
};

struct Ink {
    int count = 0;  // pixels that are not black
    int maxR = 0, maxG = 0, maxB = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink inkOf(const std::vector<unsigned char> &rgba, int width, int height) {
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &rgba[(size_t(y) * width + x) * 4];
            if (p[0] + p[1] + p[2] == 0) continue;
            ink.count++;
            ink.maxR = std::max(ink.maxR, int(p[0]));
            ink.maxG = std::max(ink.maxG, int(p[1]));
            ink.maxB = std::max(ink.maxB, int(p[2]));
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// A scratch working directory for the duration of one test.
struct ScratchDirectory {
    std::string path, previous;
    ScratchDirectory() {
        char pattern[] = "/tmp/zeltext.XXXXXX";
        path = mkdtemp(pattern);
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

// The width of a text's buffered block: tells fonts apart by their metrics.
int blockWidth(ZelContext context, ZelFont font, const char *text) {
    ZelFontBuffer block = {};
    zelDrawBufferedFont(context, font, text, &block);
    int width = block.width;
    zelFreeBufferedFont(context, &block);
    return width;
}

const char kSans[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

// A copy of a TrueType font with 16-bit fields of its tables overwritten:
// {table tag, offset in the table, value}.
struct FieldPatch {
    const char *table;
    size_t offset;
    uint16_t value;
};
std::string patchedFont(const char *path, std::initializer_list<FieldPatch> patches) {
    std::string font = readFile(path);
    auto u16 = [&](size_t at) { return unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    unsigned tables = u16(4);
    for (const FieldPatch &patch : patches) {
        bool found = false;
        for (unsigned i = 0; i < tables; ++i) {
            size_t record = 12 + 16 * size_t(i);
            if (font.compare(record, 4, patch.table) != 0) continue;
            size_t at = u32(record + 8) + patch.offset;
            font[at] = char(patch.value >> 8);
            font[at + 1] = char(patch.value & 0xff);
            found = true;
        }
        if (!found) ADD_FAILURE() << "no table " << patch.table;
    }
    return font;
}

// Big-endian fields of a font file.
unsigned u16At(const std::string &font, size_t at) {
    return unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]);
}
unsigned u32At(const std::string &font, size_t at) {
    return u16At(font, at) << 16 | u16At(font, at + 2);
}
void putU32(std::string &font, size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i) font[at + i] = char(value >> (24 - 8 * i));
}

// A TrueType font's table `tag`: where it starts and how long it is.
struct TableSpan {
    size_t offset = 0, length = 0;
};
TableSpan tableOf(const std::string &font, const char *tag) {
    for (unsigned i = 0; i < u16At(font, 4); ++i) {
        size_t record = 12 + 16 * size_t(i);
        if (font.compare(record, 4, tag) == 0)
            return {u32At(font, record + 8), u32At(font, record + 12)};
    }
    ADD_FAILURE() << "no table " << tag;
    return {};
}

// A TrueType font whose glyphs do not advance the pen.
std::string withoutAdvances(std::string font) {
    const size_t hmtx = tableOf(font, "hmtx").offset;
    const unsigned metrics = u16At(font, tableOf(font, "hhea").offset + 34);
    for (unsigned i = 0; i < metrics; ++i) font[hmtx + 4 * i] = font[hmtx + 4 * i + 1] = 0;
    return font;
}

// The font as the only member of a collection: a TTC header before it, its
// tables' offsets (counted from the file's start) moved past the header.
std::string asCollection(std::string font) {
    for (unsigned i = 0; i < u16At(font, 4); ++i)
        putU32(font, 12 + 16 * size_t(i) + 8, u32At(font, 12 + 16 * size_t(i) + 8) + 16);
    std::string header("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10", 16);
    return header + font;
}

// Bytes the program holds allocated now: the allocator's own count, which
// neither fragmentation nor AddressSanitizer's quarantine of freed blocks
// inflates.
size_t allocatedBytes() {
#if ZEL_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // The web's C library has the older record alone.
    struct mallinfo info = mallinfo();
    return size_t(info.uordblks) + size_t(info.hblkhd);
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace

TEST_F(Text, FindsTheThreeProgramFontsAndOthersByFileOrFamily) {
    zelFontMode(context, 20, 40);
    ZelFont arial = load("arial.ttf"), times = load("Times.TTF"), courier = load("cour.ttf");
    ASSERT_NE(arial, 0u);
    ASSERT_NE(times, 0u);
    ASSERT_NE(courier, 0u);
    // The mono face gives every letter one width; the two others do not,
    // and differ from each other.
    EXPECT_EQ(blockWidth(context, courier, "iiiiiiii"), blockWidth(context, courier, "MMMMMMMM"));
    EXPECT_LT(blockWidth(context, arial, "iiiiiiii"), blockWidth(context, arial, "MMMMMMMM"));
    EXPECT_NE(blockWidth(context, arial, "Hamburgefonts"),
              blockWidth(context, times, "Hamburgefonts"));
    // A system font by its file name and by its family name: the same face.
    ZelFont byFile = load("LiberationSerif-Regular.ttf");
    ZelFont byFamily = load("Liberation Serif.ttf");
    ASSERT_NE(byFile, 0u);
    ASSERT_NE(byFamily, 0u);
    EXPECT_EQ(blockWidth(context, byFile, "Hamburgefonts"),
              blockWidth(context, times, "Hamburgefonts"));
    EXPECT_EQ(blockWidth(context, byFamily, "Hamburgefonts"),
              blockWidth(context, times, "Hamburgefonts"));
}

TEST_F(Text, FontsThatCannotBeLoadedSayWhichAndDrawNothing) {
    ScratchDirectory scratch;
    writeFile("arial.ttf", "this is not a font");  // found first, and wins over the system's
    std::string real = readFile("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    writeFile("cut.ttf", real.substr(0, real.size() / 3));
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {
        {"nosuchfont.ttf",
         "zel: font \"nosuchfont.ttf\" could not be loaded: not in the working "
         "directory nor among the system's fonts\n"},
        {"arial.ttf",
         "zel: font \"arial.ttf\" could not be loaded: not a font file FreeType can "
         "read\n"},
        {"",
         "zel: font \"\" could not be loaded: not in the working directory nor among the "
         "system's fonts\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.name), 0u) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // Handle 0 and a handle never made draw nothing and give an empty block.
    glRasterPos2i(10, 10);
    for (ZelFont handle : {0u, 99u}) {
        EXPECT_EQ(zelDrawFont(context, handle, "Hello", 1), 0);
        ZelFontBuffer block = {reinterpret_cast<unsigned char *>(1), 5, 6, 7};
        EXPECT_EQ(zelDrawBufferedFont(context, handle, "Hello", &block), 0);
        EXPECT_EQ(block.pixels, nullptr);
        EXPECT_EQ(block.width, 0);
        EXPECT_EQ(block.height, 0);
        EXPECT_EQ(block.format, 0u);
        EXPECT_EQ(zelFreeBufferedFont(context, &block), 1);  // empty: nothing to do
    }
    EXPECT_EQ(inkOf(frame(), kWidth, kHeight).count, 0);
    // A font file cut short is refused (the damaged-fonts test has the
    // lines); drawing with what its load gave never crashes.
    testing::internal::CaptureStderr();
    ZelFont cut = load("cut.ttf");
    testing::internal::GetCapturedStderr();
    zelDrawFont(context, cut, "Hello, cut font", 1);
    ZelFontBuffer block = {};
    zelDrawBufferedFont(context, cut, "Hello", &block);
    zelFreeBufferedFont(context, &block);
}

// The text takes the raster colour in every pixel format.
TEST_F(Text, DrawsInTheRasterColourWhateverTheFormat) {
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    zelFontMode(context, 20, 30);
    struct Case {
        GLenum format;
        float r, g, b;
    } cases[] = {
        {GL_LUMINANCE, 0, 1, 0}, {GL_LUMINANCE, 1, 1, 1}, {GL_RGB, 0, 1, 0},
        {GL_RGB, 1, 1, 1},       {GL_RGBA, 0, 1, 0},      {GL_RGBA, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "format 0x" << std::hex << c.format << " colour " << c.r << c.g << c.b);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(zelFontMode(context, 26, int32_t(c.format)), 1);
        glColor3f(c.r, c.g, c.b);
        glRasterPos2i(20, 15);
        EXPECT_EQ(zelDrawFont(context, font, "Hello", 1), 1);
        Ink ink = inkOf(frame(), kWidth, kHeight);
        ASSERT_GT(ink.count, 100);
        EXPECT_EQ(ink.maxR, c.r > 0 ? 255 : 0);
        EXPECT_EQ(ink.maxG, c.g > 0 ? 255 : 0);
        EXPECT_EQ(ink.maxB, c.b > 0 ? 255 : 0);
        // The baseline starts at the raster position: "Hello" has no
        // descender and starts with a straight stem.
        EXPECT_NEAR(ink.minX, 20, 3);
        EXPECT_EQ(ink.minY, 15);
        EXPECT_NEAR(ink.maxY, 15 + 21, 3);  // cap height of a 30 pixel Arial
    }
}

// Luminance text in a colour is what OpenGL makes of its coverage drawn as
// luminance with the colour as the pixel-transfer scale, to the last bit,
// whether the library draws it so or pre-tinted.
TEST_F(Text, ColouredLuminanceTextIsItsCoverageScaledByTheColour) {
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    zelFontMode(context, 20, 30);
    const char text[] = "Hello, Wgy";
    // The coverage where the line falls: white luminance drawn opaque over black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    zelFontMode(context, 23, 0);
    zelFontMode(context, 26, GL_LUMINANCE);
    glColor4f(1, 1, 1, 1);
    glRasterPos2i(20, 15);
    ASSERT_EQ(zelDrawFont(context, font, text, 1), 1);
    std::vector<unsigned char> rgba = frame();
    std::vector<unsigned char> coverage(size_t(kWidth) * kHeight), coverageAlpha;
    for (size_t i = 0; i < coverage.size(); ++i) {
        coverage[i] = rgba[i * 4];
        coverageAlpha.push_back(rgba[i * 4]);
        coverageAlpha.push_back(rgba[i * 4]);
    }
    zelFontMode(context, 23, 1);
    const float colours[][4] = {{0, 1, 0, 1},        {1, 0, 1, 1},      {1, 1, 1, 1},
                                {0, 0, 0, 1},        {1, 1, 0, 0},      {0, 1, 1, 0},
                                {0.5f, 0.25f, 1, 1}, {1, 0.7f, 0, 0.6f}};
    for (GLenum format : {GLenum(GL_LUMINANCE), GLenum(GL_LUMINANCE_ALPHA)}) {
        for (const float *colour : colours) {
            SCOPED_TRACE(testing::Message()
                         << "format 0x" << std::hex << format << std::dec << " colour " << colour[0]
                         << " " << colour[1] << " " << colour[2] << " " << colour[3]);
            // What OpenGL makes of the coverage with the colour as the scale.
            glClearColor(0.2f, 0.4f, 0.6f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, format == GL_LUMINANCE_ALPHA ? GL_ONE_MINUS_SRC_ALPHA
                                                             : GL_ONE_MINUS_SRC_COLOR);
            glPixelTransferf(GL_RED_SCALE, colour[0]);
            glPixelTransferf(GL_GREEN_SCALE, colour[1]);
            glPixelTransferf(GL_BLUE_SCALE, colour[2]);
            glPixelTransferf(GL_ALPHA_SCALE, colour[3]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glRasterPos2i(0, 0);
            glDrawPixels(kWidth, kHeight, format, GL_UNSIGNED_BYTE,
                         format == GL_LUMINANCE ? coverage.data() : coverageAlpha.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
                glPixelTransferf(scale, 1.0f);
            glDisable(GL_BLEND);
            std::vector<unsigned char> expected = frame();
            // The library's line over the same background.
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_EQ(zelFontMode(context, 26, int32_t(format)), 1);
            glColor4fv(colour);
            glRasterPos2i(20, 15);
            ASSERT_EQ(zelDrawFont(context, font, text, 1), 1);
            std::vector<unsigned char> drawn = frame();
            size_t differing = 0, first = drawn.size();
            for (size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i] != expected[i]) {
                    differing++;
                    first = std::min(first, i);
                }
            EXPECT_EQ(differing, 0u) << "first at byte " << first << ": "
                                     << (first < drawn.size() ? int(drawn[first]) : -1) << " not "
                                     << (first < drawn.size() ? int(expected[first]) : -1);
        }
    }
    glClearColor(0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
}

TEST_F(Text, LeavesTheOpenGLStateAsItFoundIt) {
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    // State a program may well have set, all unlike the text's own needs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glPixelTransferf(GL_GREEN_BIAS, 0.25f);
    glPixelZoom(2.0f, 3.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 6, 0);
    glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
    glRasterPos2i(20, 10);              // lands at (25, 16)
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);  // the current colour moves on; the raster colour stays

    struct Query {
        const char *name;
        GLenum what;
        int count;
    } queries[] = {
        {"unpack alignment", GL_UNPACK_ALIGNMENT, 1},
        {"row length", GL_UNPACK_ROW_LENGTH, 1},
        {"skip pixels", GL_UNPACK_SKIP_PIXELS, 1},
        {"skip rows", GL_UNPACK_SKIP_ROWS, 1},
        {"lsb first", GL_UNPACK_LSB_FIRST, 1},
        {"swap bytes", GL_UNPACK_SWAP_BYTES, 1},
        {"red scale", GL_RED_SCALE, 1},
        {"green scale", GL_GREEN_SCALE, 1},
        {"alpha scale", GL_ALPHA_SCALE, 1},
        {"green bias", GL_GREEN_BIAS, 1},
        {"zoom x", GL_ZOOM_X, 1},
        {"zoom y", GL_ZOOM_Y, 1},
        {"map colour", GL_MAP_COLOR, 1},
        {"blend", GL_BLEND, 1},
        {"blend src", GL_BLEND_SRC, 1},
        {"blend dst", GL_BLEND_DST, 1},
        {"blend equation", GL_BLEND_EQUATION, 1},
        {"depth test", GL_DEPTH_TEST, 1},
        {"depth func", GL_DEPTH_FUNC, 1},
        {"texture 2d", GL_TEXTURE_2D, 1},
        {"stencil test", GL_STENCIL_TEST, 1},
        {"alpha test", GL_ALPHA_TEST, 1},
        {"fog", GL_FOG, 1},
        {"matrix mode", GL_MATRIX_MODE, 1},
        {"projection depth", GL_PROJECTION_STACK_DEPTH, 1},
        {"modelview", GL_MODELVIEW_MATRIX, 16},
        {"projection", GL_PROJECTION_MATRIX, 16},
        {"texture matrix", GL_TEXTURE_MATRIX, 16},
        {"colour", GL_CURRENT_COLOR, 4},
        {"raster position", GL_CURRENT_RASTER_POSITION, 4},
        {"raster colour", GL_CURRENT_RASTER_COLOR, 4},
        {"raster valid", GL_CURRENT_RASTER_POSITION_VALID, 1},
        {"attrib depth", GL_ATTRIB_STACK_DEPTH, 1},
        {"client attrib depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1},
    };
    auto snapshot = [&]() {
        std::vector<std::vector<GLfloat>> values;
        for (const Query &q : queries) {
            std::vector<GLfloat> value(16, -12345.0f);
            glGetFloatv(q.what, value.data());
            value.resize(size_t(q.count));
            values.push_back(value);
        }
        return values;
    };
    auto before = snapshot();
    EXPECT_EQ(zelDrawFont(context, font, "State", 1), 1);
    auto after = snapshot();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]) << queries[i].name;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The program's state did not reach the text: it was drawn unzoomed, in
    // the raster colour, at the raster position (modelview applied).
    glPixelTransferf(GL_RED_SCALE, 1.0f);  // the read-back goes through them too
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    Ink ink = inkOf(frame(), kWidth, kHeight);
    ASSERT_GT(ink.count, 50);
    EXPECT_EQ(ink.minY, 16);
    EXPECT_NEAR(ink.minX, 25, 2);
    EXPECT_LT(ink.maxY - ink.minY, 16);  // 16 pixels by default, not zoomed
    EXPECT_EQ(ink.maxR, 51);             // 0.2 of the raster colour, at full coverage
    EXPECT_EQ(ink.maxG, 102);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(Text, InvalidRasterPositionDrawsNothing) {
    ZelFont font = load("arial.ttf");
    glColor3f(1, 1, 1);
    glRasterPos2i(-50, 10);  // left of the clip volume: the position is invalid
    GLint valid = 1;
    glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    ASSERT_EQ(valid, 0);
    EXPECT_EQ(zelDrawFont(context, font, "Nothing here", 1), 0);
    EXPECT_EQ(inkOf(frame(), kWidth, kHeight).count, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Text, BlendingCoversOnlyTheLettersAndOpaqueTextHidesTheBackground) {
    ZelFont font = load("arial.ttf");
    zelFontMode(context, 20, 30);
    zelFontMode(context, 26, GL_RGB);
    for (int blend : {1, 0}) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        zelFontMode(context, 23, blend);
        glColor3f(1, 1, 1);
        glRasterPos2i(10, 15);
        zelDrawFont(context, font, "o o", 1);
        std::vector<unsigned char> pixels = frame();
        // The hole inside the first "o", on the baseline's upper side.
        int blackOrBlue = 0;
        for (int x = 10; x < 40; ++x) {
            const unsigned char *p = &pixels[(size_t(22) * kWidth + x) * 4];
            if (p[0] == 0 && p[1] == 0) blackOrBlue += p[2] == 255 ? 1 : -1000;
        }
        if (blend)
            EXPECT_GT(blackOrBlue, 0) << "the background shows between the strokes";
        else
            EXPECT_LT(blackOrBlue, 0) << "the text's box is opaque";
    }
    glClearColor(0, 0, 0, 1);
}

TEST_F(Text, BufferedBlockIsBottomRowFirstWithoutFillBytes) {
    ZelFont font = load("times.ttf");
    zelFontMode(context, 20, 30);
    glColor3f(0, 1, 0);
    struct Case {
        GLenum format;
        int components;
    } cases[] = {{GL_RGB, 3}, {GL_LUMINANCE, 1}, {GL_RGBA, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
        zelFontMode(context, 26, int32_t(c.format));
        // An underscore inks only the rows below the baseline: the bottom rows.
        ZelFontBuffer block = {};
        ASSERT_EQ(zelDrawBufferedFont(context, font, "_", &block), 1);
        ASSERT_NE(block.pixels, nullptr);
        EXPECT_EQ(block.format, c.format);
        int inkedRow = -1, inkedRowsAbove = 0;
        for (int y = 0; y < block.height; ++y)
            for (int x = 0; x < block.width * c.components; ++x) {
                unsigned char value = block.pixels[size_t(y) * block.width * c.components + x];
                if (value == 0) continue;
                if (inkedRow < 0) inkedRow = y;
                if (y > block.height / 2) inkedRowsAbove++;
                // Green text: the red and blue components stay empty.
                if (c.components >= 3 && x % c.components != 1 && x % c.components != 3)
                    ADD_FAILURE() << "colour in a red or blue byte at " << x << "," << y;
            }
        EXPECT_GE(inkedRow, 0);
        EXPECT_LT(inkedRow, block.height / 3);
        EXPECT_EQ(inkedRowsAbove, 0);
        EXPECT_EQ(zelFreeBufferedFont(context, &block), 1);
        EXPECT_EQ(block.pixels, nullptr);
        EXPECT_EQ(block.width, 0);
    }
    // The whole block, drawn as the programs draw it, shows the text: an odd
    // width leaves rows unaligned, so fill bytes would shear the picture.
    zelFontMode(context, 26, GL_RGB);
    ZelFontBuffer block = {};
    ASSERT_EQ(zelDrawBufferedFont(context, font, "AbcJji!@#$%^*;[1]{1}|", &block), 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(1, 1);
    glDrawPixels(block.width, block.height, block.format, GL_UNSIGNED_BYTE, block.pixels);
    Ink drawn = inkOf(frame(), kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    Ink inBlock;
    std::vector<unsigned char> rgba(size_t(block.width) * block.height * 4, 0);
    for (size_t i = 0; i < size_t(block.width) * block.height; ++i)
        for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = block.pixels[i * 3 + k];
    inBlock = inkOf(rgba, block.width, block.height);
    EXPECT_EQ(drawn.minY, 1 + inBlock.minY);
    EXPECT_EQ(drawn.minX, 1 + inBlock.minX);
    EXPECT_EQ(drawn.maxG, 255);
    zelFreeBufferedFont(context, &block);
    // A record the library never filled is not freed.
    unsigned char own[4] = {};
    ZelFontBuffer foreign = {own, 1, 1, GL_RGB};
    EXPECT_EQ(zelFreeBufferedFont(context, &foreign), 0);
    EXPECT_EQ(foreign.pixels, own);
}

TEST_F(Text, BytesAreLatin1CharactersAndControlBytesTakeNoRoom) {
    ZelFont font = load("arial.ttf");
    zelFontMode(context, 20, 30);
    zelFontMode(context, 26, GL_LUMINANCE);
    auto inkRows = [&](const char *text, int &width) {
        ZelFontBuffer block = {};
        zelDrawBufferedFont(context, font, text, &block);
        width = block.width;
        std::vector<unsigned char> rgba(size_t(block.width) * block.height * 4, 0);
        for (size_t i = 0; i < size_t(block.width) * block.height; ++i)
            rgba[i * 4] = block.pixels[i];
        Ink ink = inkOf(rgba, block.width, block.height);
        zelFreeBufferedFont(context, &block);
        return ink.maxY;
    };
    int plainWidth = 0, accentedWidth = 0, withControlsWidth = 0;
    int plainTop = inkRows("e", plainWidth);
    int accentedTop = inkRows("\xe9", accentedWidth);  // e with acute accent
    inkRows(
        "\x01\x1f"
        "e"
        "\x7f\x9f",
        withControlsWidth);
    EXPECT_EQ(accentedWidth, plainWidth);
    EXPECT_GT(accentedTop, plainTop + 3) << "the accent stands above the letter";
    EXPECT_EQ(withControlsWidth, plainWidth);
    ZelFontBuffer block = {};
    EXPECT_EQ(zelDrawBufferedFont(context, font, "\x01\n", &block), 0);
    EXPECT_EQ(block.pixels, nullptr);
}

TEST_F(Text, AVeryLongTextIsCutAtTheLineWidthLimit) {
    ZelFont font = load("arial.ttf");
    zelFontMode(context, 20, 40);
    std::string text(200000, 'W');
    glRasterPos2i(0, 10);
    EXPECT_EQ(zelDrawFont(context, font, text.c_str(), 1), 1);
    EXPECT_GT(inkOf(frame(), kWidth, kHeight).count, 1000);
    ZelFontBuffer block = {};
    ASSERT_EQ(zelDrawBufferedFont(context, font, text.c_str(), &block), 1);
    EXPECT_EQ(block.width, 16384);
    zelFreeBufferedFont(context, &block);
}

// Every colour format holds the line's coverage (its luminance block) with
// the colour premultiplied into it, each step rounded to nearest, at small
// and large sizes and where letters overlap.
TEST_F(Text, BlocksHoldTheCoverageInTheColourRoundedToNearest) {
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    const int r = 230, g = 153, b = 77;
    auto scaled = [](int value, int c) { return (value * c + 127) / 255; };
    struct Case {
        GLenum format;
        int components;
    } cases[] = {{GL_RGBA, 4}, {GL_BGRA, 4}, {GL_RGB, 3}, {GL_BGR, 3}, {GL_LUMINANCE_ALPHA, 2}};
    for (int a : {178, 255})
        for (int size : {12, 48, 200}) {
            SCOPED_TRACE(testing::Message() << "alpha " << a << ", " << size << " px");
            glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(a));
            zelFontMode(context, 20, size);
            const char *text = "AVA fjord; Wolf ffi |j| \xc6\xe9";
            zelFontMode(context, 26, GL_LUMINANCE);
            ZelFontBuffer coverage = {};
            ASSERT_EQ(zelDrawBufferedFont(context, font, text, &coverage), 1);
            size_t pixels = size_t(coverage.width) * size_t(coverage.height);
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
                zelFontMode(context, 26, int32_t(c.format));
                ZelFontBuffer block = {};
                ASSERT_EQ(zelDrawBufferedFont(context, font, text, &block), 1);
                ASSERT_EQ(block.width, coverage.width);
                ASSERT_EQ(block.height, coverage.height);
                size_t wrong = 0;
                for (size_t i = 0; i < pixels; ++i) {
                    int v = coverage.pixels[i], ca = scaled(a, v);
                    unsigned char want[4];
                    switch (c.format) {
                        case GL_RGBA:
                            want[0] = scaled(r, ca), want[1] = scaled(g, ca),
                            want[2] = scaled(b, ca), want[3] = ca;
                            break;
                        case GL_BGRA:
                            want[0] = scaled(b, ca), want[1] = scaled(g, ca),
                            want[2] = scaled(r, ca), want[3] = ca;
                            break;
                        case GL_RGB:
                            want[0] = scaled(r, v), want[1] = scaled(g, v), want[2] = scaled(b, v);
                            break;
                        case GL_BGR:
                            want[0] = scaled(b, v), want[1] = scaled(g, v), want[2] = scaled(r, v);
                            break;
                        default: want[0] = want[1] = v; break;
                    }
                    wrong += std::memcmp(block.pixels + i * size_t(c.components), want,
                                         size_t(c.components)) != 0;
                }
                EXPECT_EQ(wrong, 0u);
                zelFreeBufferedFont(context, &block);
            }
            zelFreeBufferedFont(context, &coverage);
        }
}

// A line whose glyphs outgrow the glyph cache while it is placed is drawn
// fetching them again; its pixels are those of the same letters drawn from
// glyphs at hand (here: the left part of the line, drawn alone before).
TEST_F(Text, ALineOfGlyphsLargerThanTheGlyphCacheDrawsTheSamePixels) {
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    zelFontMode(context, 20, 1000);
    zelFontMode(context, 26, GL_LUMINANCE);
    ZelFontBuffer part = {}, whole = {};
    ASSERT_EQ(zelDrawBufferedFont(context, font, "ABCDEFGH", &part), 1);
    ASSERT_EQ(zelDrawBufferedFont(context, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &whole), 1);
    ASSERT_EQ(whole.width, 16384);  // 26 letters of 1000 pixels pass the width limit
    ASSERT_EQ(part.height, whole.height);
    // The last letter of the part is left out: the next one may kern into it.
    int compared = part.width - 1000;
    ASSERT_GT(compared, 4000);
    size_t differing = 0, inked = 0;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < compared; ++x) {
            unsigned char p = part.pixels[size_t(y) * size_t(part.width) + size_t(x)];
            differing += p != whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)];
            inked += p != 0;
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, size_t(1000000));
    zelFreeBufferedFont(context, &part);
    zelFreeBufferedFont(context, &whole);
}

// A line drawn again is kept ready however large it is (a 48-pixel line is
// about 150 KB of RGBA): drawn again after its glyphs have left the glyph
// cache, it needs none of them, until 8 MiB of newer lines push it out. The trace says when glyphs
// are rasterised; it starts with the process's first context, so the test runs in a process of its
// own (as ctest runs each test).
TEST(TextLines, ALargeLineDrawnAgainIsKeptReady) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the drawing runs in a child process, which a page cannot fork";
#endif
    ScratchDirectory scratch;
    std::string trace = std::filesystem::current_path() / "trace.txt";
    // The trace is written out when the process ends: the drawing is done
    // in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ZEL_TRACE", trace.c_str(), 1);
        setenv("ZEL_HEADLESS", "1", 1);
        ZelContext context = 0;
        if (zelInitContext(&context) != 1 || !std::filesystem::exists(trace)) std::exit(2);
        if (!zelCreateWindowEx(context, "text", 0, 0, kWidth, kHeight)) std::exit(1);
        glMatrixMode(GL_PROJECTION);
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        ZelFont font = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
        zelFontMode(context, 26, GL_RGBA);
        zelFontMode(context, 20, 48);
        glColor3f(1, 1, 1);
        const char *text = "The quick brown fox jumps over";
        glRasterPos2i(0, 10);
        bool drawn = zelDrawFont(context, font, text, 1) == 1;
        // Glyphs of 1000 pixels push every 48-pixel glyph out of the 8 MiB cache.
        zelFontMode(context, 20, 1000);
        ZelFontBuffer block = {};
        drawn = zelDrawBufferedFont(context, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &block) && drawn;
        zelFreeBufferedFont(context, &block);
        zelFontMode(context, 20, 48);
        drawn = zelDrawFont(context, font, text, 1) == 1 && drawn;
        // Five lines of about 2 MB push it out of the 8 MiB of kept lines:
        // then it is made anew.
        zelFontMode(context, 20, 200);
        for (char last = '1'; last <= '5'; ++last) {
            std::string line = std::string("The quick brown fox jumps") + last;
            drawn = zelDrawFont(context, font, line.c_str(), 1) == 1 && drawn;
        }
        zelFontMode(context, 20, 1000);
        drawn = zelDrawBufferedFont(context, font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &block) && drawn;
        zelFreeBufferedFont(context, &block);
        zelFontMode(context, 20, 48);
        drawn = zelDrawFont(context, font, text, 1) == 1 && drawn;
        zelFreeContext(&context);
        std::exit(drawn ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "another test started the trace first";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> rasterised;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("font ", 0) == 0 && line.find(" rasterised ") != std::string::npos)
            rasterised.push_back(line);
    // The first draw's glyphs, none for the line drawn again, the large
    // lines' glyphs, and the first line's once more.
    ASSERT_GE(rasterised.size(), 3u);
    EXPECT_NE(rasterised.front().find(" at 48px"), std::string::npos) << rasterised.front();
    EXPECT_NE(rasterised[1].find(" at 200px"), std::string::npos) << rasterised[1];
    EXPECT_NE(rasterised.back().find(" at 48px"), std::string::npos) << rasterised.back();
    size_t at48 = 0;
    for (const std::string &line : rasterised) at48 += line.find(" at 48px") != std::string::npos;
    EXPECT_EQ(at48, 2u);
}

// Fonts whose metrics are legal but extreme: a tiny units-per-em scales
// every outline a hundredfold, a huge ascender claims rows no letter uses.
// Every line and block stays within the width limit and three ems (plus a
// little) of height, and the letters still show where FreeType draws them.
TEST_F(Text, ExtremeFontMetricsKeepLinesAndBlocksBounded) {
    ScratchDirectory scratch;
    struct Case {
        const char *name;
        std::string font;
        bool inkAt400;
    } cases[] = {
        // At 400 pixels a tiny em's letters reach further than FreeType
        // draws, or start beyond the square a glyph may cover: none shows.
        {"tiny-em.ttf", patchedFont(kSerif, {{"head", 18, 16}}), false},
        {"huge-ascender.ttf",
         patchedFont(kSerif, {{"hhea", 4, 32767}, {"OS/2", 68, 32767}, {"OS/2", 74, 65535}}), true},
        {"huge-descender.ttf",
         patchedFont(kSerif, {{"hhea", 6, 0x8000}, {"OS/2", 70, 0x8000}, {"OS/2", 76, 65535}}),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.font);
        ZelFont font = load(c.name);
        ASSERT_NE(font, 0u);
        // At 400 pixels the window holds only the empty corner of a tiny
        // em's giant letters, so only the 30-pixel line is looked for.
        for (int size : {30, 400}) {
            SCOPED_TRACE(size);
            zelFontMode(context, 20, size);
            zelFontMode(context, 26, GL_LUMINANCE);
            ZelFontBuffer block = {};
            ASSERT_EQ(zelDrawBufferedFont(context, font, "AbcJji!@#$%^*;[1]{1}|", &block), 1);
            EXPECT_LE(block.width, 16384);
            EXPECT_LE(block.height, 3 * size + 32);
            size_t inked = 0;
            for (size_t i = 0; i < size_t(block.width) * size_t(block.height); ++i)
                inked += block.pixels[i] != 0;
            if (size == 30 || c.inkAt400)
                EXPECT_GT(inked, size_t(size));
            else
                EXPECT_EQ(inked, 0u);
            zelFreeBufferedFont(context, &block);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 1, 1);
            glRasterPos2i(5, 20);
            EXPECT_EQ(zelDrawFont(context, font, "AbcJji", 1), 1);
            if (size == 30) {
                EXPECT_GT(inkOf(frame(), kWidth, kHeight).count, 0);
            }
        }
    }
}

// A units-per-em of 16 makes an "A" at 300 pixels some 25000 pixels a side:
// it was made as wide as a line (16384 pixels) and rasterised again for each
// strip of the line, seconds a letter (and under Wine, beyond the 32767
// pixels FreeType draws, no end). Each glyph is cut to its square of
// 3 * size + 32 pixels before it is rasterised, or left out when it reaches
// further than FreeType draws; both calls draw what is left and return 1,
// and say so once per font file.
TEST_F(Text, AGlyphOfATinyEmIsCutToItsSquareOrLeftOutAndSaidOnce) {
    ScratchDirectory scratch;
    const struct Case {
        uint16_t unitsPerEm;
        int size;
        bool drawn;  // else left out: the "A" reaches 88000 pixels at 1000
    } cases[] = {{16, 300, true}, {16, 500, false}, {16, 1000, false}, {512, 1000, true}};
    for (const Case &c : cases) {
        const std::string name =
            "em-" + std::to_string(c.unitsPerEm) + "-at-" + std::to_string(c.size) + ".ttf";
        SCOPED_TRACE(name);
        const int side = 3 * c.size + 32;
        writeFile(name, patchedFont(kSans, {{"head", 18, c.unitsPerEm}}));
        ZelFont font = load(name.c_str());
        ASSERT_NE(font, 0u);
        zelFontMode(context, 20, c.size);
        zelFontMode(context, 26, GL_LUMINANCE);
        zelGetError(context, nullptr, 0);
        ZelFontBuffer block = {};
        ASSERT_EQ(zelDrawBufferedFont(context, font, "A", &block), 1);
        // From the letter's origin to the right edge of its square (its ink
        // and advance reach further), and the rows of its square its ink
        // or the font's descender reach.
        EXPECT_EQ(block.width, 2 * c.size + 16);
        EXPECT_LE(block.height, side);
        EXPECT_GT(block.height, 2 * c.size);
        size_t inked = 0;
        for (size_t i = 0; i < size_t(block.width) * size_t(block.height); ++i)
            inked += block.pixels[i] != 0;
        if (c.drawn)
            EXPECT_GT(inked, size_t(c.size) * size_t(c.size));
        else
            EXPECT_EQ(inked, 0u);
        zelFreeBufferedFont(context, &block);
        char message[ZEL_ERROR_MAX_MESSAGE + 1] = "";
        EXPECT_EQ(zelGetError(context, message, sizeof message), ZEL_ERROR_FONT_GLYPH);
        const std::string said =
            "font \"" + name + "\": the glyph of 'A' at " + std::to_string(c.size) + " px ";
        EXPECT_EQ(std::string(message),
                  said + (c.drawn ? "reaches beyond the " + std::to_string(side) + " x " +
                                        std::to_string(side) +
                                        " pixels a glyph may cover; it is cut to them"
                                  : "reaches further than FreeType draws (32767 pixels from its "
                                    "origin); it is left out"));
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        // The letter's left foot starts a little right of its origin: the
        // pen starts that far left of the window's edge.
        glRasterPos2i(5, 5);
        glBitmap(0, 0, 0, 0, float(-c.size * 16 / c.unitsPerEm / 4), 0, nullptr);
        EXPECT_EQ(zelDrawFont(context, font, "AA", 1), 1);
        EXPECT_EQ(inkOf(frame(), kWidth, kHeight).count > 0, c.drawn);
        EXPECT_EQ(zelGetError(context, nullptr, 0), 0);  // said once
    }
}

// A font whose glyphs do not advance piles any number of them on one spot:
// the glyphs of a line cover at most as many pixels as the largest line
// holds, then the text is cut, said once per font file.
TEST_F(Text, ALineOfGlyphsThatDoNotAdvanceIsCutAtTheCoverageLimit) {
    ScratchDirectory scratch;
    struct Case {
        const char *name;
        std::string font;
        int size;
    } cases[] = {
        {"flat.ttf", withoutAdvances(readFile(kSans)), 300},
        // Each letter four times its size and cut to its square.
        {"flat-small-em.ttf", withoutAdvances(patchedFont(kSans, {{"head", 18, 512}})), 1000},
    };
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "AVWM@#";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.font);
        ZelFont font = load(c.name);
        ASSERT_NE(font, 0u);
        zelFontMode(context, 20, c.size);
        zelFontMode(context, 26, GL_LUMINANCE);
        zelGetError(context, nullptr, 0);
        ZelFontBuffer block = {};
        ASSERT_EQ(zelDrawBufferedFont(context, font, text.c_str(), &block), 1);
        EXPECT_LE(block.width, 3 * c.size + 32);
        EXPECT_LE(block.height, 3 * c.size + 32);
        EXPECT_NE(block.pixels, nullptr);
        zelFreeBufferedFont(context, &block);
        char message[ZEL_ERROR_MAX_MESSAGE + 1] = "";
        EXPECT_EQ(zelGetError(context, message, sizeof message), ZEL_ERROR_FONT_GLYPH);
        const long long limit = 16384LL * (3 * c.size + 32);
        EXPECT_EQ(std::string(message),
                  "font \"" + std::string(c.name) + "\": the glyphs of a line at " +
                      std::to_string(c.size) + " px would cover more than " +
                      std::to_string(limit) + " pixels; the text is cut there");
        glRasterPos2i(5, 5);
        EXPECT_EQ(zelDrawFont(context, font, text.c_str(), 1), 1);
        EXPECT_EQ(zelGetError(context, nullptr, 0), 0);  // said once
    }
}

// Glyphs at many sizes, and many loads of one file, leave the memory where
// it was: the glyph cache keeps a bounded number of bytes and the loads
// share one face. (Before, each size kept its glyphs and each load its own
// face: hundreds of megabytes.)
TEST_F(Text, GlyphsAtManySizesAndRepeatedLoadsKeepMemoryBounded) {
    ScratchDirectory scratch;
    writeFile("arial.ttf", readFile(kSans));
    ZelFont font = load("arial.ttf");
    ASSERT_NE(font, 0u);
    zelFontMode(context, 26, GL_LUMINANCE);
    size_t before = allocatedBytes();
    for (int size = 600; size <= 700; size += 2) {
        zelFontMode(context, 20, size);
        ZelFontBuffer block = {};
        zelDrawBufferedFont(context, font, "AbcJji!@#$%", &block);
        zelFreeBufferedFont(context, &block);
    }
    for (int i = 0; i < 3000; ++i) ASSERT_NE(load("arial.ttf"), 0u);
    size_t after = allocatedBytes();
    size_t grown = after - std::min(before, after);
    EXPECT_LT(grown, size_t(32) << 20) << "grew by " << (grown >> 20) << " MiB";
}

// A load of a file replaced on disk opens the new file; the handles made
// before keep the face they had.
TEST_F(Text, AFontFileReplacedOnDiskIsLoadedAnew) {
    ScratchDirectory scratch;
    zelFontMode(context, 20, 40);
    writeFile("arial.ttf", readFile(kSans));
    ZelFont sans = load("arial.ttf");
    writeFile("arial.ttf.new", readFile(kSerif));
    std::filesystem::rename("arial.ttf.new", "arial.ttf");
    ZelFont serif = load("arial.ttf");
    ASSERT_NE(sans, 0u);
    ASSERT_NE(serif, 0u);
    ZelFont systemSans = load(kSans), systemSerif = load(kSerif);
    EXPECT_EQ(blockWidth(context, sans, "Hamburgefonts"),
              blockWidth(context, systemSans, "Hamburgefonts"));
    EXPECT_EQ(blockWidth(context, serif, "Hamburgefonts"),
              blockWidth(context, systemSerif, "Hamburgefonts"));
    EXPECT_NE(blockWidth(context, sans, "Hamburgefonts"),
              blockWidth(context, serif, "Hamburgefonts"));
}

// A working-directory entry of the font's name is the font: whatever it is,
// it never blocks, never falls back to the system's font, and says why.
TEST_F(Text, WorkingDirectoryEntriesThatAreNotReadableFontFilesFailWithTheReason) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system makes no FIFOs or sockets and has no /dev/zero";
#endif
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo("times.ttf", 0644), 0);
    ASSERT_EQ(std::filesystem::create_directory("cour.ttf"), true);
    std::filesystem::create_symlink("/dev/zero", "arial.ttf");
    std::filesystem::create_symlink("nothing-here.ttf", "arialbd.ttf");
    std::filesystem::create_symlink("ariali.ttf", "ariali.ttf");
    writeFile("timesbd.ttf", readFile(kSerif));
    chmod("timesbd.ttf", 0);
    int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/courbd.ttf", scratch.path.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    struct Case {
        const char *name;
        const char *reason;
        bool needsPermissions;
    } cases[] = {
        {"times.ttf", "not a regular file", false},   // a FIFO with no writer
        {"courbd.ttf", "not a regular file", false},  // a socket
        {"arial.ttf", "not a regular file", false},   // a device, through a link
        {"cour.ttf", "is a directory", false},
        {"arialbd.ttf", "a symbolic link to a file that does not exist", false},
        {"ariali.ttf", "too many symbolic links", false},
        {"timesbd.ttf", "permission denied", true},  // root reads it all the same
    };
    for (const Case &c : cases) {
        if (c.needsPermissions && geteuid() == 0) continue;
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.name), 0u) << c.name;
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            std::string("zel: font \"") + c.name + "\" could not be loaded: " + c.reason + "\n");
    }
    close(listening);
}

// A font file whose table directory does not fit its length is refused at
// load with the reason, whether cut short, with a nonsense table count or
// a collection pointing past its end; a whole collection loads and draws.
TEST_F(Text, DamagedFontFilesAreRefusedWithTheReason) {
    ScratchDirectory scratch;
    const std::string sans = readFile(kSans);
    // The first table, in the directory's order, that a cut to `bytes` ends;
    // the directory starts at byte `start` of `font`.
    auto cutTable = [](const std::string &font, size_t start, size_t bytes) {
        for (unsigned i = 0; i < u16At(font, start + 4); ++i) {
            size_t record = start + 12 + 16 * size_t(i);
            size_t end = size_t(u32At(font, record + 8)) + u32At(font, record + 12);
            if (end > bytes)
                return "cut short: its '" + font.substr(record, 4) + "' table ends at byte " +
                       std::to_string(end) + " of the " + std::to_string(bytes) + "-byte file";
        }
        return std::string("nothing cut");
    };
    std::string noTables = sans, noGlyphs = sans;
    noTables[4] = noTables[5] = 0;
    const TableSpan maxp = tableOf(sans, "maxp");
    std::fill(noGlyphs.begin() + long(maxp.offset),
              noGlyphs.begin() + long(maxp.offset + maxp.length), 0);
    const std::string collection = asCollection(sans);
    std::string pastItsEnd = collection.substr(0, 16);
    putU32(pastItsEnd, 12, 1000);
    const unsigned tables = u16At(sans, 4);
    struct Case {
        const char *name;
        std::string bytes, reason;
    } cases[] = {
        {"tenth.ttf", sans.substr(0, sans.size() / 10), cutTable(sans, 0, sans.size() / 10)},
        {"half.ttf", sans.substr(0, sans.size() / 2), cutTable(sans, 0, sans.size() / 2)},
        {"last-byte.ttf", sans.substr(0, sans.size() - 1), cutTable(sans, 0, sans.size() - 1)},
        {"directory.ttf", sans.substr(0, 100),
         "cut short: its table directory ends at byte " + std::to_string(12 + 16 * tables) +
             " of the 100-byte file"},
        {"no-tables.ttf", noTables, "its table directory lists 0 tables (1 to 1024 make sense)"},
        {"no-glyphs.ttf", noGlyphs, "the font has no glyphs"},
        {"cut.ttc", collection.substr(0, collection.size() / 2),
         "font 1 of the collection: " + cutTable(collection, 16, collection.size() / 2)},
        {"empty.ttc", collection.substr(0, 8) + std::string("\0\0\0\0", 4),
         "a font collection of 0 fonts (1 to 4096 make sense)"},
        {"header.ttc", collection.substr(0, 14),
         "cut short: its collection header ends at byte 16 of the 14-byte file"},
        {"past.ttc", pastItsEnd,
         "font 1 of the collection: cut short: its table directory ends past the end of the "
         "16-byte file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.name), 0u);
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            std::string("zel: font \"") + c.name + "\" could not be loaded: " + c.reason + "\n");
    }
    // Whole, the same font loads and draws, alone and as a collection.
    writeFile("whole.ttf", sans);
    writeFile("whole.ttc", collection);
    for (const char *name : {"whole.ttf", "whole.ttc"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        ZelFont font = load(name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(font, 0u);
        EXPECT_EQ(blockWidth(context, font, "Hamburgefonts"),
                  blockWidth(context, load(kSans), "Hamburgefonts"));
    }
}

// A font whose hinting program fails draws its outlines unhinted, and a
// glyph that cannot be made fails both drawing calls alike; either says so
// in one line, however often the text is drawn.
TEST_F(Text, GlyphsThatCannotBeMadeFailBothCallsAlikeWithOneLine) {
    ScratchDirectory scratch;
    const std::string sans = readFile(kSans);
    std::string badHinting = sans, badGlyph = sans;
    const TableSpan fpgm = tableOf(sans, "fpgm");
    std::fill(badHinting.begin() + long(fpgm.offset),
              badHinting.begin() + long(fpgm.offset + fpgm.length), 0);
    // The last contour of 'A' (glyph 36) ends at point 65535: no outline.
    const TableSpan glyf = tableOf(sans, "glyf"), loca = tableOf(sans, "loca");
    ASSERT_EQ(u16At(sans, tableOf(sans, "head").offset + 50), 0u);  // short offsets, in words
    const size_t a = glyf.offset + 2 * size_t(u16At(sans, loca.offset + 2 * 36));
    const size_t lastEnd = a + 10 + 2 * (u16At(sans, a) - 1);
    badGlyph[lastEnd] = badGlyph[lastEnd + 1] = char(0xff);
    writeFile("hinting.ttf", badHinting);
    writeFile("glyph.ttf", badGlyph);
    struct Case {
        const char *name, *text;
        int result;  // of both calls
        const char *err;
    } cases[] = {
        {"hinting.ttf", "BAB", 1,
         "zel: font \"hinting.ttf\": its hinting fails (invalid reference); its glyphs are drawn "
         "unhinted\n"},
#ifdef __EMSCRIPTEN__
        // The web's FreeType (third_party/, 2.13) names the 65536 points so.
        {"glyph.ttf", "BAB", 0,
         "zel: font \"glyph.ttf\": the glyph of 'A' cannot be made (array allocation size too "
         "large); text with it is not drawn\n"},
#else
        {"glyph.ttf", "BAB", 0,
         "zel: font \"glyph.ttf\": the glyph of 'A' cannot be made (invalid outline); text with it "
         "is not drawn\n"},
#endif
        {"glyph.ttf", "BxB", 1, ""},  // the other glyphs are whole
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        testing::internal::CaptureStderr();
        ZelFont font = load(c.name);
        ASSERT_NE(font, 0u);
        for (int frame = 0; frame < 3; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 1, 1);
            glRasterPos2i(5, 20);
            EXPECT_EQ(zelDrawFont(context, font, c.text, 1), c.result);
            EXPECT_EQ(inkOf(this->frame(), kWidth, kHeight).count > 0, c.result == 1);
            ZelFontBuffer block = {};
            EXPECT_EQ(zelDrawBufferedFont(context, font, c.text, &block), c.result);
            size_t inked = 0;
            for (size_t i = 0; i < size_t(block.width) * size_t(block.height) * 4; ++i)
                inked += block.pixels[i] != 0;
            EXPECT_EQ(inked > 0, c.result == 1);
            EXPECT_EQ(block.pixels == nullptr, c.result == 0);
            zelFreeBufferedFont(context, &block);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    }
}
