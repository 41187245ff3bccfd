// The OpenGL 1.1 layer on OpenGL ES, natively: each scene is drawn through
// the layer on a GLES 3.0 context and through Mesa's own desktop GL, both
// on llvmpipe, surfaceless, into a frame buffer object of the same size;
// the pixels and the values read back must agree.

#include "legacy_gl.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "egl_surface.h"
#include "entry_points.h"
#include "scenes.h"

namespace legacy_gl_test {
namespace {

std::string rendererName() {
    const GLubyte *text = glGetString(GL_RENDERER);
    return text ? reinterpret_cast<const char *>(text) : "?";
}

struct Drawn {
    std::string renderer;
    std::vector<unsigned char> pixels;
    Record record;
};

// The scene through desktop GL, in a context of its own.
bool drawDesktop(size_t index, Drawn &drawn) {
    Surface surface;
    if (!makeSurface(false, surface)) return false;
    drawn.renderer = rendererName();
    desktopScenes()[index].draw(drawn.record);
    resetDesktopPixelTransfer();
    drawn.pixels = framePixels();
    releaseSurface(surface);
    return true;
}

bool drawLayer(size_t index, Drawn &drawn) {
    Surface surface;
    if (!makeSurface(true, surface)) return false;
    drawn.renderer = rendererName();
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    if (!state) return false;
    zel::legacy_gl::makeCurrent(state);
    layerScenes()[index].draw(drawn.record);
    zel::legacy_gl::flush();
    drawn.pixels = framePixels();
    zel::legacy_gl::destroyState(state);
    releaseSurface(surface);
    return true;
}

// Writes a frame as a binary PPM, top row first: beside the test for a look
// at a failure, or into ZEL_LEGACY_GL_FRAMES for every scene (what
// web_scenes.py compares the browser's frames with).
void writeFrame(const std::string &directory, const std::string &name,
                const std::vector<unsigned char> &pixels) {
    std::string path = directory + "/legacy_gl_" + name + ".ppm";
    std::string partial = path + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x)
            std::fwrite(&pixels[size_t((y * kWidth + x) * 4)], 1, 3, file);
    if (std::fclose(file) != 0 || std::rename(partial.c_str(), path.c_str()) != 0)
        std::remove(partial.c_str());
}

// The values a scene read back, one a line.
void writeValues(const std::string &directory, const std::string &name, const Record &record) {
    std::string path = directory + "/legacy_gl_" + name + ".values";
    std::string partial = path + ".part";
    FILE *file = std::fopen(partial.c_str(), "w");
    if (!file) return;
    for (double value : record.values) std::fprintf(file, "%.9g\n", value);
    if (std::fclose(file) != 0 || std::rename(partial.c_str(), path.c_str()) != 0)
        std::remove(partial.c_str());
}

// Both are llvmpipe with the same rasteriser. What differs is arithmetic:
// the layer transforms vertices on the CPU where Mesa's fixed function runs
// a vertex shader, and converts pixel transfer and texture formats on the
// CPU where Mesa may convert on the GPU; a value that lands on a rounding
// boundary may differ by one, and a pixel centre exactly on an edge may
// fall to the other side.
constexpr int kChannelTolerance = 1;
constexpr int kEdgePixelsAllowed = 0;

void sceneAgreesWithDesktopGl(size_t index) {
    Drawn desktop, layer;
    if (!drawDesktop(index, desktop)) GTEST_SKIP() << "no desktop GL context on EGL";
    ASSERT_TRUE(drawLayer(index, layer)) << "no GLES 3.0 context or layer state on EGL";
    const std::string name = desktopScenes()[index].name;

    ASSERT_EQ(layer.record.values.size(), desktop.record.values.size());
    for (size_t i = 0; i < layer.record.values.size(); ++i) {
        double want = desktop.record.values[i], got = layer.record.values[i];
        EXPECT_NEAR(got, want, 1e-5 * std::max(1.0, std::fabs(want))) << "value " << i;
    }

    int worst = 0, beyond = 0;
    for (size_t i = 0; i < layer.pixels.size(); ++i) {
        int difference = std::abs(int(layer.pixels[i]) - int(desktop.pixels[i]));
        worst = std::max(worst, difference);
        if (difference > kChannelTolerance) ++beyond;
    }
    std::printf("%s on %s and %s: largest channel difference %d, %d channels beyond %d\n",
                name.c_str(), desktop.renderer.c_str(), layer.renderer.c_str(), worst, beyond,
                kChannelTolerance);
    const char *frames = std::getenv("ZEL_LEGACY_GL_FRAMES");
    if (beyond > kEdgePixelsAllowed || (frames && *frames)) {
        const std::string directory = frames && *frames ? frames : ".";
        writeFrame(directory, name + "_desktop", desktop.pixels);
        writeFrame(directory, name + "_layer", layer.pixels);
        writeValues(directory, name + "_desktop", desktop.record);
        writeValues(directory, name + "_layer", layer.record);
    }
    EXPECT_LE(beyond, kEdgePixelsAllowed);
    // A scene that draws nothing would agree trivially.
    bool drewSomething = false;
    for (size_t i = 4; i < desktop.pixels.size(); ++i)
        if (desktop.pixels[i] != desktop.pixels[i % 4]) drewSomething = true;
    EXPECT_TRUE(drewSomething || name == "RasterOffscreen");
}

// Two windows' contexts, each with its layer state: what one is given stays
// its own, and with no state current the calls do nothing.
void eachContextKeepsItsState(size_t) {
    Surface first, second;
    ASSERT_TRUE(makeSurface(true, first));
    zel::legacy_gl::State *firstState = zel::legacy_gl::createState();
    ASSERT_NE(firstState, nullptr);
    zel::legacy_gl::makeCurrent(firstState);
    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glTranslatef(1, 2, 3);
    zel_legacy_glColor3f(1, 0, 0);
    zel_legacy_glClearColor(0, 0, 1, 1);
    zel_legacy_glMatrixMode(GL_PROJECTION);
    zel_legacy_glPushMatrix();
    // Immediate mode gathered and not yet drawn when the context changes.
    zel_legacy_glMatrixMode(GL_MODELVIEW);
    zel_legacy_glLoadIdentity();
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    zel_legacy_glBegin(GL_TRIANGLES);
    zel_legacy_glVertex2f(-1, -1);
    zel_legacy_glVertex2f(1, -1);
    zel_legacy_glVertex2f(-1, 1);
    zel_legacy_glEnd();
    zel_legacy_glTranslatef(1, 2, 3);
    zel::legacy_gl::flush();

    ASSERT_TRUE(makeSurface(true, second));
    zel::legacy_gl::State *secondState = zel::legacy_gl::createState();
    ASSERT_NE(secondState, nullptr);
    zel::legacy_gl::makeCurrent(secondState);
    GLfloat m[16], colour[4];
    GLint depth = 0;
    zel_legacy_glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);
    zel_legacy_glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f);
    zel_legacy_glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glClearColor(0, 1, 0, 1);
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels = framePixels();
    EXPECT_EQ(int(pixels[1]), 255);
    EXPECT_EQ(int(pixels[2]), 0);

    zel::legacy_gl::makeCurrent(nullptr);
    zel_legacy_glPopMatrix();
    EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(zel::legacy_gl::currentState(), nullptr);

    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, first.context);
    zel::legacy_gl::makeCurrent(firstState);
    zel_legacy_glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    zel_legacy_glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 0.0f);
    zel_legacy_glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 2);
    pixels = framePixels();
    // The triangle covers the bottom left corner, red on the blue clear.
    EXPECT_EQ(int(pixels[0]), 255);
    EXPECT_EQ(int(pixels[2]), 0);
    const size_t topRight = size_t((kHeight - 1) * kWidth + kWidth - 1) * 4;
    EXPECT_EQ(int(pixels[topRight + 2]), 255);
    zel::legacy_gl::destroyState(firstState);
    EXPECT_EQ(zel::legacy_gl::currentState(), nullptr);
    releaseSurface(first);
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, second.context);
    zel::legacy_gl::destroyState(secondState);
    releaseSurface(second);
}

// A block wider than the largest texture ES takes, its far end on screen
// (the raster position moved left of the window by a glBitmap, which keeps
// it valid): every pixel as the block has it. Mesa's own desktop GL draws
// only the first 16384 columns of such a block, so the block is the
// reference here.
void widePixelBlock(size_t) {
    Surface surface;
    ASSERT_TRUE(makeSurface(true, surface));
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    ASSERT_NE(state, nullptr);
    zel::legacy_gl::makeCurrent(state);
    GLint maxTexture = 0;
    zel_legacy_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int w = maxTexture + 40, h = 5, zoomY = 3, y0 = 10;
    std::vector<GLubyte> block(size_t(w) * h * 3);
    auto value = [](int x, int y, int c) { return GLubyte(x * (c + 3) + y * 40 + c * 90); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) block[size_t((y * w + x) * 3 + c)] = value(x, y, c);
    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glMatrixMode(GL_PROJECTION);
    zel_legacy_gluOrtho2D(0, kWidth, 0, kHeight);
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    zel_legacy_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zel_legacy_glRasterPos2i(0, y0);
    zel_legacy_glBitmap(0, 0, 0, 0, float(kWidth - w), 0, nullptr);
    zel_legacy_glPixelZoom(1, float(zoomY));
    zel_legacy_glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, block.data());
    EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> pixels = framePixels();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = y >= y0 && y < y0 + h * zoomY;
            for (int c = 0; c < 3; ++c) {
                const int want = inside ? value(w - kWidth + x, (y - y0) / zoomY, c) : 0;
                if (pixels[size_t((y * kWidth + x) * 4 + c)] != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": "
                                  << int(pixels[size_t((y * kWidth + x) * 4 + c)]) << ", not "
                                  << want;
            }
        }
    EXPECT_EQ(wrong, 0);
    zel::legacy_gl::destroyState(state);
    releaseSurface(surface);
}

// Blocks too large for memory or for ES are refused with OpenGL's errors,
// nothing drawn, and the layer goes on.
void refusesBlocksBeyondLimits(size_t) {
    Surface surface;
    ASSERT_TRUE(makeSurface(true, surface));
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    ASSERT_NE(state, nullptr);
    zel::legacy_gl::makeCurrent(state);
    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glClearColor(0, 0, 1, 1);
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    GLubyte small[16] = {};
    GLint maxTexture = 0;
    zel_legacy_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const struct {
        const char *call;
        void (*make)(GLint maxTexture, const GLubyte *pixels);
        GLenum error;
    } cases[] = {
        {"glDrawPixels of 2^30 x 2^30",
         [](GLint, const GLubyte *pixels) {
             zel_legacy_glDrawPixels(1 << 30, 1 << 30, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
         },
         GL_OUT_OF_MEMORY},
        {"glBitmap of 2^30 x 2^30",
         [](GLint, const GLubyte *pixels) {
             zel_legacy_glBitmap(1 << 30, 1 << 30, 0, 0, 0, 0, pixels);
         },
         GL_OUT_OF_MEMORY},
        {"glReadPixels of 2^30 x 2^30",
         [](GLint, const GLubyte *pixels) {
             zel_legacy_glReadPixels(0, 0, 1 << 30, 1 << 30, GL_RGBA, GL_UNSIGNED_BYTE,
                                     const_cast<GLubyte *>(pixels));
         },
         GL_OUT_OF_MEMORY},
        {"glTexImage2D wider than ES's largest texture",
         [](GLint maxTexture, const GLubyte *pixels) {
             zel_legacy_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, maxTexture + 1, 1, 0, GL_RGBA,
                                     GL_UNSIGNED_BYTE, pixels);
         },
         GL_INVALID_VALUE},
    };
    for (const auto &c : cases) {
        c.make(maxTexture, small);
        EXPECT_EQ(zel_legacy_glGetError(), c.error) << c.call;
        EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR)) << c.call;
    }
    zel::legacy_gl::flush();
    const std::vector<unsigned char> pixels = framePixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 255), kWidth * kHeight * 2)
        << "the blue clear, untouched";
    zel::legacy_gl::destroyState(state);
    releaseSurface(surface);
}

// A program's own ES calls left another texture unit active (core_triangle's
// kind of code beside immediate mode): the layer still draws its textures
// and pixels, and leaves the unit and its binding as they were.
void drawsWithAnotherUnitActive(size_t) {
    Surface surface;
    ASSERT_TRUE(makeSurface(true, surface));
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    ASSERT_NE(state, nullptr);
    zel::legacy_gl::makeCurrent(state);
    GLuint programs = 0;
    zel_legacy_glActiveTexture(GL_TEXTURE1);
    glGenTextures(1, &programs);
    glBindTexture(GL_TEXTURE_2D, programs);
    // What the layer is given from here binds on unit 1, as in OpenGL.
    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glMatrixMode(GL_PROJECTION);
    zel_legacy_gluOrtho2D(0, kWidth, 0, kHeight);
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    const GLubyte green[4] = {0, 255, 0, 255};
    zel_legacy_glBindTexture(GL_TEXTURE_2D, 3);
    zel_legacy_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    zel_legacy_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    zel_legacy_glEnable(GL_TEXTURE_2D);
    zel_legacy_glBegin(GL_QUADS);
    zel_legacy_glVertex2i(0, 0);
    zel_legacy_glVertex2i(10, 0);
    zel_legacy_glVertex2i(10, 10);
    zel_legacy_glVertex2i(0, 10);
    zel_legacy_glEnd();
    zel_legacy_glDisable(GL_TEXTURE_2D);
    const GLubyte red[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    zel_legacy_glRasterPos2i(20, 20);
    zel_legacy_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zel_legacy_glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, red);
    zel_legacy_glBindTexture(GL_TEXTURE_2D, 0);
    zel::legacy_gl::flush();
    EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> pixels = framePixels();
    auto at = [&pixels](int x, int y) {
        const unsigned char *p = &pixels[size_t((y * kWidth + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(5, 5), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(at(21, 21), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(40, 40), (std::vector<int>{0, 0, 0}));
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE1);
    glDeleteTextures(1, &programs);
    zel::legacy_gl::destroyState(state);
    releaseSurface(surface);
}

// The library's own blocks, known by a key (nextPixelsKnownAs), are drawn
// again from their texture without their bytes being compared; nothing else
// is. A 4 x 2 red block is drawn (by the library with key 7, or by the
// program), its bytes turn green in place, and then each case draws it
// again: only the library's same key for the same pixels, store and
// transfer may show the red it was.
void pixelsKnownByKey(size_t) {
    const struct {
        const char *name;
        uint64_t firstKey;  // 0: the program drew it first
        void (*step)(GLubyte *block, GLubyte *other);
        int want[3];
    } cases[] = {
        {"the program's own bytes in the same place",
         7,
         [](GLubyte *block, GLubyte *) {
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"the key given for other pixels",
         7,
         [](GLubyte *block, GLubyte *other) {
             zel::legacy_gl::nextPixelsKnownAs(7, other);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"the same key for another block of the library's",
         7,
         [](GLubyte *, GLubyte *other) {
             zel::legacy_gl::nextPixelsKnownAs(7, other);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, other);
         },
         {0, 0, 255}},
        {"the key used up by another block",
         7,
         [](GLubyte *block, GLubyte *other) {
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, other);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"the key used up by a refused call",
         7,
         [](GLubyte *block, GLubyte *) {
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(-1, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
             zel_legacy_glGetError();
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"the same key with another pixel transfer",
         7,
         [](GLubyte *block, GLubyte *) {
             zel_legacy_glPixelTransferf(GL_GREEN_SCALE, 0.5f);
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 128, 0}},
        {"the same key once its texture holds other blocks",
         7,
         [](GLubyte *block, GLubyte *other) {
             // Eight blocks of other bytes take every texture of the ring.
             for (int i = 0; i < 8; ++i) {
                 other[0] = GLubyte(i);
                 zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, other);
             }
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"a new key for the same pixels",
         7,
         [](GLubyte *block, GLubyte *) {
             zel::legacy_gl::nextPixelsKnownAs(8, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"a key for the block the program drew",
         0,
         [](GLubyte *block, GLubyte *) {
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {0, 255, 0}},
        {"the library's same key for the same pixels",
         7,
         [](GLubyte *block, GLubyte *) {
             zel::legacy_gl::nextPixelsKnownAs(7, block);
             zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
         },
         {255, 0, 0}},
    };
    for (const auto &c : cases) {
        Surface surface;
        ASSERT_TRUE(makeSurface(true, surface));
        zel::legacy_gl::State *state = zel::legacy_gl::createState();
        ASSERT_NE(state, nullptr);
        zel::legacy_gl::makeCurrent(state);
        zel_legacy_glViewport(0, 0, kWidth, kHeight);
        zel_legacy_glMatrixMode(GL_PROJECTION);
        zel_legacy_gluOrtho2D(0, kWidth, 0, kHeight);
        zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
        zel_legacy_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        zel_legacy_glRasterPos2i(10, 10);
        GLubyte block[4 * 2 * 3] = {}, other[4 * 2 * 3] = {};
        for (int i = 0; i < 8; ++i) {
            block[i * 3] = 255;
            other[i * 3 + 2] = 255;
        }
        if (c.firstKey) zel::legacy_gl::nextPixelsKnownAs(c.firstKey, block);
        zel_legacy_glDrawPixels(4, 2, GL_RGB, GL_UNSIGNED_BYTE, block);
        for (int i = 0; i < 8; ++i) std::swap(block[i * 3], block[i * 3 + 1]);
        c.step(block, other);
        zel::legacy_gl::flush();
        EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR)) << c.name;
        const std::vector<unsigned char> pixels = framePixels();
        const unsigned char *p = &pixels[size_t((10 * kWidth + 11) * 4)];
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}),
                  (std::vector<int>{c.want[0], c.want[1], c.want[2]}))
            << c.name;
        zel::legacy_gl::destroyState(state);
        releaseSurface(surface);
    }
}

GLuint compiled(GLenum type, const char *source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program's own ES drawing (core_triangle's) between the layer's draws:
// its program, vertex array and buffer, bound through the layer's entry
// points, are bound again after each of the layer's draws, so that its
// next draw needs no binding; and the layer's draws still show.
void ownDrawingBesideTheLayer(size_t) {
    Surface surface;
    ASSERT_TRUE(makeSurface(true, surface));
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    ASSERT_NE(state, nullptr);
    zel::legacy_gl::makeCurrent(state);
    // Before the program binds anything its bindings are none, whatever the
    // layer's draws keep bound in ES.
    zel_legacy_glBegin(GL_POINTS);
    zel_legacy_glVertex2i(0, 0);
    zel_legacy_glEnd();
    zel::legacy_gl::flush();
    for (GLenum binding : {GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING}) {
        GLint name = -1;
        zel_legacy_glGetIntegerv(binding, &name);
        EXPECT_EQ(name, 0) << std::hex << binding;
    }
    GLuint program = glCreateProgram();
    GLuint vertex = compiled(GL_VERTEX_SHADER,
                             "#version 300 es\nin vec2 at;\n"
                             "void main() { gl_Position = vec4(at, 0.0, 1.0); }\n");
    GLuint fragment = compiled(GL_FRAGMENT_SHADER,
                               "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                               "void main() { c = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    // A quad over the frame's left half, as two triangles.
    const GLfloat corners[] = {-1, -1, 0, -1, 0, 1, -1, -1, 0, 1, -1, 1};
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glGenBuffers(1, &buffer);
    zel_legacy_glUseProgram(program);
    zel_legacy_glBindVertexArray(array);
    zel_legacy_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    zel_legacy_glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    zel_legacy_glEnableVertexAttribArray(0);

    zel_legacy_glViewport(0, 0, kWidth, kHeight);
    zel_legacy_glMatrixMode(GL_PROJECTION);
    zel_legacy_gluOrtho2D(0, kWidth, 0, kHeight);
    zel_legacy_glClear(GL_COLOR_BUFFER_BIT);
    // The layer draws, then the program, then the layer over both.
    zel_legacy_glColor3f(1, 0, 0);
    zel_legacy_glBegin(GL_QUADS);
    zel_legacy_glVertex2i(0, 0);
    zel_legacy_glVertex2i(kWidth, 0);
    zel_legacy_glVertex2i(kWidth, 10);
    zel_legacy_glVertex2i(0, 10);
    zel_legacy_glEnd();
    const GLubyte green[2 * 2 * 3] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    zel_legacy_glRasterPos2i(kWidth - 4, kHeight - 4);
    zel_legacy_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    zel_legacy_glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, green);
    zel::legacy_gl::flush();
    glDrawArrays(GL_TRIANGLES, 0, 6);
    zel_legacy_glBegin(GL_QUADS);
    zel_legacy_glVertex2i(0, 20);
    zel_legacy_glVertex2i(10, 20);
    zel_legacy_glVertex2i(10, 30);
    zel_legacy_glVertex2i(0, 30);
    zel_legacy_glEnd();
    zel::legacy_gl::flush();
    EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR));
    GLint bound[3] = {};
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound[0]);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound[1]);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound[2]);
    EXPECT_EQ(bound[0], GLint(program));
    EXPECT_EQ(bound[1], GLint(array));
    EXPECT_EQ(bound[2], GLint(buffer));
    GLint asked = 0;
    zel_legacy_glGetIntegerv(GL_CURRENT_PROGRAM, &asked);
    EXPECT_EQ(asked, GLint(program));
    const std::vector<unsigned char> pixels = framePixels();
    auto at = [&pixels](int x, int y) {
        const unsigned char *p = &pixels[size_t((y * kWidth + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(kWidth - 2, 5), (std::vector<int>{255, 0, 0})) << "the layer's first quad";
    EXPECT_EQ(at(kWidth - 3, kHeight - 3), (std::vector<int>{0, 255, 0})) << "the layer's pixels";
    EXPECT_EQ(at(kWidth / 4, kHeight / 2), (std::vector<int>{0, 0, 255})) << "the program's";
    EXPECT_EQ(at(5, 25), (std::vector<int>{255, 0, 0})) << "the layer's last quad";
    EXPECT_EQ(at(kWidth * 3 / 4, kHeight / 2), (std::vector<int>{0, 0, 0}));
    zel_legacy_glUseProgram(0);
    zel_legacy_glBindVertexArray(0);
    zel_legacy_glDeleteVertexArrays(1, &array);
    zel_legacy_glDeleteBuffers(1, &buffer);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteProgram(program);
    // The layer draws on with its own, the program's deleted.
    zel_legacy_glBegin(GL_QUADS);
    zel_legacy_glVertex2i(kWidth - 10, 20);
    zel_legacy_glVertex2i(kWidth, 20);
    zel_legacy_glVertex2i(kWidth, 30);
    zel_legacy_glVertex2i(kWidth - 10, 30);
    zel_legacy_glEnd();
    zel::legacy_gl::flush();
    EXPECT_EQ(zel_legacy_glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(framePixels()[size_t((25 * kWidth + kWidth - 5) * 4)], 255);
    zel::legacy_gl::destroyState(state);
    releaseSurface(surface);
}

std::string fileText(const std::string &path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every entry point the layer declares is found by its GL name, and has its
// native name for code written against GL/gl.h.
void entryPointsByName(size_t) {
    const std::string directory = ZEL_LEGACY_GL_SOURCE_DIR;
    const std::string declared = fileText(directory + "/entry_points.h");
    const std::string renamed = fileText(directory + "/native_names.h");
    const std::regex entry(R"(L\((glu?[A-Za-z0-9]+)\)\()");
    int found = 0;
    for (std::sregex_iterator i(declared.begin(), declared.end(), entry), end; i != end; ++i) {
        const std::string name = (*i)[1];
        ++found;
        EXPECT_NE(zel::legacy_gl::entryPoint(name.c_str()), nullptr) << name;
        EXPECT_NE(renamed.find("#define " + name + " zel_legacy_" + name + "\n"), std::string::npos)
            << name;
    }
    EXPECT_GT(found, 0) << "no entry points read from " << directory;
    EXPECT_EQ(zel::legacy_gl::entryPoint("glBegin"), reinterpret_cast<void *>(&zel_legacy_glBegin));
    EXPECT_EQ(zel::legacy_gl::entryPoint("gluPerspective"),
              reinterpret_cast<void *>(&zel_legacy_gluPerspective));
    // WebGL's own, and names no one has.
    EXPECT_EQ(zel::legacy_gl::entryPoint("glBufferData"), nullptr);
    EXPECT_EQ(zel::legacy_gl::entryPoint("glBeginX"), nullptr);
    EXPECT_EQ(zel::legacy_gl::entryPoint(nullptr), nullptr);
}

// Every OpenGL call of the five programs, the examples and the library is
// the layer's, or WebGL's own: a program calling one the layer lacks would
// not link in the browser.
void coversEveryCallOfTheSources(size_t) {
    const std::string root = ZEL_SOURCE_DIR;
    std::vector<std::string> files;
    for (const char *program : {"template", "images", "keymouse", "bufferedfont", "multiwindow"})
        files.push_back(root + "/" + program + "/" + program + ".cpp");
    const char *const folders[] = {"/examples", "/zel/src"};
    for (const char *folder : folders)
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root + folder)) {
            const std::string path = entry.path().string();
            // The window systems' own GL (GLX, WGL, SDL's) is not the programs'.
            if (entry.path().extension() == ".cpp" &&
                path.find("/platform/") == std::string::npos &&
                path.find("/legacy_gl/") == std::string::npos)
                files.push_back(path);
        }
    // OpenGL 2 and 3, which WebGL 2 has as they are (core_triangle, the
    // library's functions looked up by name).
    const std::set<std::string> webGl = {"glAttachShader",
                                         "glBindBuffer",
                                         "glBindVertexArray",
                                         "glBufferData",
                                         "glCompileShader",
                                         "glCreateProgram",
                                         "glCreateShader",
                                         "glDeleteBuffers",
                                         "glDeleteProgram",
                                         "glDeleteShader",
                                         "glDeleteVertexArrays",
                                         "glDrawArrays",
                                         "glEnableVertexAttribArray",
                                         "glGenBuffers",
                                         "glGenVertexArrays",
                                         "glGetProgramiv",
                                         "glGetShaderInfoLog",
                                         "glGetShaderiv",
                                         "glLinkProgram",
                                         "glShaderSource",
                                         "glUseProgram",
                                         "glVertexAttribPointer",
                                         "glGetFramebufferAttachmentParameteriv"};
    const std::regex call(R"(\b(glu?[A-Z][A-Za-z0-9]*)\s*\()");
    int calls = 0;
    for (const std::string &file : files) {
        const std::string text = fileText(file);
        for (std::sregex_iterator i(text.begin(), text.end(), call), end; i != end; ++i) {
            const std::string name = (*i)[1];
            if (name == "glFunction") continue;  // the platform's lookup, not GL
            ++calls;
            EXPECT_TRUE(zel::legacy_gl::entryPoint(name.c_str()) || webGl.count(name))
                << name << " in " << file;
        }
    }
    EXPECT_GT(calls, 0) << "no OpenGL calls read under " << root;
}

// LegacyGl.<scene> for each scene, beside LegacyGl.EachContextKeepsItsState.
class LegacyGlTest : public testing::Test {
   public:
    LegacyGlTest(void (*body)(size_t), size_t index) : body_(body), index_(index) {}
    void TestBody() override { body_(index_); }

   private:
    void (*body_)(size_t);
    size_t index_;
};

const bool registered = [] {
    testing::RegisterTest(
        "LegacyGl", "DrawsWithAnotherUnitActive", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(drawsWithAnotherUnitActive, 0); });
    testing::RegisterTest(
        "LegacyGl", "OwnDrawingBesideTheLayer", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(ownDrawingBesideTheLayer, 0); });
    testing::RegisterTest(
        "LegacyGl", "CoversEveryCallOfTheSources", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(coversEveryCallOfTheSources, 0); });
    testing::RegisterTest(
        "LegacyGl", "EachContextKeepsItsState", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(eachContextKeepsItsState, 0); });
    testing::RegisterTest(
        "LegacyGl", "EntryPointsByName", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(entryPointsByName, 0); });
    testing::RegisterTest(
        "LegacyGl", "RefusesBlocksBeyondLimits", nullptr, nullptr, __FILE__, __LINE__,
        []() -> LegacyGlTest * { return new LegacyGlTest(refusesBlocksBeyondLimits, 0); });
    testing::RegisterTest("LegacyGl", "PixelsKnownByKey", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> LegacyGlTest * { return new LegacyGlTest(pixelsKnownByKey, 0); });
    testing::RegisterTest("LegacyGl", "WidePixelBlock", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> LegacyGlTest * { return new LegacyGlTest(widePixelBlock, 0); });
    for (size_t i = 0; i < desktopScenes().size(); ++i)
        testing::RegisterTest(
            "LegacyGl", desktopScenes()[i].name, nullptr, nullptr, __FILE__, __LINE__,
            [i]() -> LegacyGlTest * { return new LegacyGlTest(sceneAgreesWithDesktopGl, i); });
    return true;
}();

}  // namespace
}  // namespace legacy_gl_test
