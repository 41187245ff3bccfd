// OpenGL context and frame-buffer properties, in process: what each request
// gives (the trace's format line, read back), the requests that are refused
// when set or when the window is made, and the library's calls in a core
// profile, which must neither draw with legacy calls nor leave an OpenGL
// error. Headless (SDL's offscreen EGL) and on a private X server (the
// library's GLX), the same table.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "run.h"
#include "xserver.h"
#include "zel.h"

using namespace zeltest;

// Two leaks of Mesa's own, for this program only (its windows ask for what
// the others never do), so that the suppressions hide nothing elsewhere:
// llvmpipe keeps about 1 MB of every multisample surface (a calloc and a
// posix_memalign in swrast_dri.so) after the surface and its context are
// destroyed, and Mesa's EGL keeps the 1608-byte context it began when
// eglCreateContext refuses a version it lacks. A bare SDL program shows
// both. LeakSanitizer reads this hook besides the suppression file.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\n";
}

namespace {

// The trace is read from the environment at the process's first context,
// so every test of this process shares one file.
std::string tracePath() {
    static std::string path = [] {
        char pattern[] = "/tmp/zelglctx.XXXXXX";
        const char *dir = mkdtemp(pattern);
        return std::string(dir ? dir : "/tmp") + "/trace.txt";
    }();
    return path;
}

// What a window's format line says, field by field.
struct Format {
    int r = -1, g = -1, b = -1, a = -1, depth = -1, doubleBuffer = -1;
    int stencil = -1, samples = -1, srgb = -1, debug = -1;
    std::string profile, context, gl;
    int major = 0, minor = 0;
};

bool parseFormat(const std::string &line, Format &f) {
    char profile[32] = "", context[32] = "";
    int width = 0, height = 0, id = 0, consumed = 0;
    if (std::sscanf(line.c_str(),
                    "format %d %dx%d rgba %d %d %d %d depth %d double %d stencil %d samples %d "
                    "srgb %d profile %31s debug %d context %31s gl %n",
                    &id, &width, &height, &f.r, &f.g, &f.b, &f.a, &f.depth, &f.doubleBuffer,
                    &f.stencil, &f.samples, &f.srgb, profile, &f.debug, context, &consumed) != 15 ||
        consumed == 0)
        return false;
    f.profile = profile;
    f.context = context;
    f.gl = line.substr(size_t(consumed));
    return std::sscanf(f.gl.c_str(), "%d.%d", &f.major, &f.minor) == 2;
}

struct Property {
    uint32_t code;
    int32_t value1, value2;
};

// One request and what the window must report for it.
struct Row {
    const char *name;
    std::vector<Property> properties;
    std::function<void(const Format &)> check;
};

bool atLeast(const Format &f, int major, int minor) {
    return f.major > major || (f.major == major && f.minor >= minor);
}

// The format of every row a driver with OpenGL 3.3 core and 4.5
// compatibility (Mesa's llvmpipe) serves; a default window first, as the
// five programs get it.
std::vector<Row> rows() {
    auto defaults = [](const Format &f) {
        EXPECT_EQ(f.r, 8);
        EXPECT_EQ(f.g, 8);
        EXPECT_EQ(f.b, 8);
        EXPECT_EQ(f.a, 8);
        EXPECT_GE(f.depth, 24);
    };
    return {
        {"default",
         {},
         [=](const Format &f) {
             defaults(f);
             EXPECT_EQ(f.profile, "compatibility");
             EXPECT_EQ(f.debug, 0);
             EXPECT_EQ(f.samples, 0);
             EXPECT_EQ(f.stencil, 0);
             EXPECT_EQ(f.gl.find("Core"), std::string::npos);
         }},
        {"core 3.3",
         {{ZEL_PROPERTY_GL_VERSION, 3, 3}, {ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0}},
         [=](const Format &f) {
             defaults(f);
             EXPECT_EQ(f.profile, "core");
             EXPECT_TRUE(atLeast(f, 3, 3)) << f.gl;
             EXPECT_EQ(f.debug, 0);
             EXPECT_EQ(f.samples, 0);
         }},
        {"core without a version",
         {{ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0}},
         [](const Format &f) {
             EXPECT_EQ(f.profile, "core");
             EXPECT_TRUE(atLeast(f, 3, 2)) << f.gl;
         }},
        {"compatibility 3.0, debug",
         {{ZEL_PROPERTY_GL_VERSION, 3, 0}, {ZEL_PROPERTY_GL_DEBUG, 1, 0}},
         [](const Format &f) {
             EXPECT_EQ(f.profile, "compatibility");
             EXPECT_TRUE(atLeast(f, 3, 0)) << f.gl;
             EXPECT_EQ(f.debug, 1);
         }},
        {"stencil 8",
         {{ZEL_PROPERTY_STENCIL, 8, 0}},
         [=](const Format &f) {
             defaults(f);
             EXPECT_GE(f.stencil, 8);
             EXPECT_EQ(f.profile, "compatibility");
         }},
        {"4 samples",
         {{ZEL_PROPERTY_MULTISAMPLE, 4, 0}},
         [](const Format &f) { EXPECT_GE(f.samples, 4); }},
        {"sRGB", {{ZEL_PROPERTY_SRGB, 1, 0}}, [](const Format &f) { EXPECT_EQ(f.srgb, 1); }},
        {"everything at once: core 3.3 debug, stencil 8, 4 samples, sRGB",
         {{ZEL_PROPERTY_GL_VERSION, 3, 3},
          {ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0},
          {ZEL_PROPERTY_GL_DEBUG, 1, 0},
          {ZEL_PROPERTY_STENCIL, 8, 0},
          {ZEL_PROPERTY_MULTISAMPLE, 4, 0},
          {ZEL_PROPERTY_SRGB, 1, 0}},
         [=](const Format &f) {
             defaults(f);
             EXPECT_EQ(f.profile, "core");
             EXPECT_TRUE(atLeast(f, 3, 3)) << f.gl;
             EXPECT_EQ(f.debug, 1);
             EXPECT_GE(f.stencil, 8);
             EXPECT_GE(f.samples, 4);
             EXPECT_EQ(f.srgb, 1);
         }},
    };
}

// Standard error of the calls `body` makes, as lines.
std::vector<std::string> stderrOf(const std::function<void()> &body) {
    const std::string path = tracePath() + ".stderr";
    std::fflush(stderr);
    int saved = dup(2);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return lines(readFile(path));
}

class GLContexts : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        setenv("ZEL_TRACE", tracePath().c_str(), 1);
        unsetenv("ZEL_SCRIPT");
    }
    void TearDown() override {
        if (context) zelFreeContext(&context);
    }

    // The format line of the window opened since the last call.
    std::string newFormatLine() {
        std::vector<std::string> all = lines(readFile(tracePath())), found;
        for (size_t i = seen; i < all.size(); ++i)
            if (all[i].rfind("format ", 0) == 0) found.push_back(all[i]);
        seen = all.size();
        return found.size() == 1 ? found[0] : "";
    }
    std::vector<std::string> newTraceLines() {
        std::vector<std::string> all = lines(readFile(tracePath()));
        std::vector<std::string> found(all.begin() + long(std::min(seen, all.size())), all.end());
        seen = all.size();
        return found;
    }

    // Each row in a window of its own, made in a fresh context so that no
    // setting of one row carries into the next; `path` is the way the
    // format line must name.
    void checkTable(const std::string &path) {
        for (const Row &row : rows()) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(zelInitContext(&context), 1);
            for (const Property &p : row.properties)
                ASSERT_EQ(zelInitWindowProperty(context, p.code, p.value1, p.value2), 1);
            newTraceLines();
            ASSERT_NE(zelCreateWindow(context, row.name), 0);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            std::string line = newFormatLine();
            Format format;
            ASSERT_TRUE(parseFormat(line, format)) << line;
            EXPECT_EQ(format.context, path) << line;
            row.check(format);
            zelFreeContext(&context);
        }
    }

    // A context below 3.0 (Mesa told to give 2.1) comes to the program
    // with no error raised in its making: the program's first glGetError
    // is its own.
    void checkNoErrorOfMaking() {
#ifdef _WIN32
        GTEST_SKIP() << "the OpenGL driver under Wine is the host's: a version override set in "
                        "the program's environment does not reach it";
#endif
        setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
        ASSERT_EQ(zelInitContext(&context), 1);
        ASSERT_NE(zelCreateWindowEx(context, "2.1", 0, 0, 64, 32), 0);
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(std::string(version).substr(0, 4), "2.1 ") << version;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        zelFreeContext(&context);
        unsetenv("MESA_GL_VERSION_OVERRIDE");
    }

    // Requests no driver serves: no window, one line on standard error.
    void checkImpossibleRequests() {
        struct Case {
            std::vector<Property> properties;
            std::string line;  // the start of standard error's one line
        } cases[] = {
            {{{ZEL_PROPERTY_GL_VERSION, 9, 9}},
             "zel: cannot open the window \"w\": no OpenGL context: "},
            {{{ZEL_PROPERTY_GL_VERSION, 9, 9}, {ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0}},
             "zel: cannot open the window \"w\": no OpenGL context: "},
            {{{ZEL_PROPERTY_GL_VERSION, 2, 1}, {ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0}},
             "zel: cannot open the window \"w\": a core profile needs OpenGL 3.2 or later (asked "
             "for 2.1)"},
            {{{ZEL_PROPERTY_MULTISAMPLE, 1000, 0}},
             "zel: cannot open the window \"w\": no OpenGL frame buffer with 1000 samples, 0 "
             "stencil bits"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.line);
            ASSERT_EQ(zelInitContext(&context), 1);
            for (const Property &p : c.properties)
                ASSERT_EQ(zelInitWindowProperty(context, p.code, p.value1, p.value2), 1);
            int32_t id = -1;
            std::vector<std::string> err = stderrOf([&] { id = zelCreateWindow(context, "w"); });
            EXPECT_EQ(id, 0);
            ASSERT_EQ(err.size(), 1u);
            EXPECT_EQ(err[0].substr(0, c.line.size()), c.line);
            if (c.properties[0].value1 == 9) {
                EXPECT_NE(err[0].find("OpenGL 9.9 "), std::string::npos) << err[0];
            }
            // The context goes on: a window it can have opens.
            ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_VERSION, 0, 0), 1);
            ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE,
                                            ZEL_GL_COMPATIBILITY_PROFILE, 0),
                      1);
            ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_MULTISAMPLE, 0, 0), 1);
            EXPECT_NE(zelCreateWindow(context, "after"), 0);
            zelFreeContext(&context);
        }
    }

    // OpenGL functions by name: none before a window's context is current;
    // then the driver's own for that context (glGetIntegerv found by name
    // reads the window's viewport, a function past OpenGL 1.1 is found),
    // and a null name or address is a bad call.
    void checkFunctionsByName() {
        ASSERT_EQ(zelInitContext(&context), 1);
        ZelGLFunction function = reinterpret_cast<ZelGLFunction>(&checkFunctionsByNameMarker);
        EXPECT_EQ(zelGetProcAddress(context, "glGetIntegerv", &function), 0);
        EXPECT_EQ(function, nullptr) << "no window's context is current";
        ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_SIZE, 64, 48), 1);
        ASSERT_NE(zelCreateWindow(context, "functions"), 0);
        ASSERT_EQ(zelGetProcAddress(context, "glGetIntegerv", &function), 1);
        ASSERT_NE(function, nullptr);
        GLint viewport[4] = {-1, -1, -1, -1};
        reinterpret_cast<void (*)(GLenum, GLint *)>(function)(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 48);
        function = nullptr;
        EXPECT_EQ(zelGetProcAddress(context, "glCreateShader", &function), 1);
        EXPECT_NE(function, nullptr);
        EXPECT_EQ(zelGetProcAddress(context, nullptr, &function), 0);
        EXPECT_EQ(function, nullptr);
        EXPECT_EQ(zelGetProcAddress(context, "glGetIntegerv", nullptr), 0);
        zelFreeContext(&context);
    }
    static void checkFunctionsByNameMarker() {}

    ZelContext context = 0;
    size_t seen = 0;
};

class GLContextsOnX : public GLContexts {
   protected:
    void SetUp() override {
        if (!xserverInstalled()) GTEST_SKIP() << "no Xvfb";
        server = startXServer(false);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", server.display.c_str(), 1);
        unsetenv("ZEL_HEADLESS");
        unsetenv("ZEL_GL");
    }
    void TearDown() override {
        if (context) zelFreeContext(&context);
        stopXServer(server);
    }
    XServer server;
};

}  // namespace

TEST_F(GLContexts, EachRequestGivesWhatItAsksForHeadless) {
    setenv("ZEL_HEADLESS", "1", 1);
    checkTable("offscreen");
}

TEST_F(GLContexts, ImpossibleRequestsMakeNoWindowAndSayWhyHeadless) {
    setenv("ZEL_HEADLESS", "1", 1);
    checkImpossibleRequests();
}

TEST_F(GLContexts, FunctionsAreFoundByNameForTheCurrentWindowHeadless) {
    setenv("ZEL_HEADLESS", "1", 1);
    checkFunctionsByName();
}

TEST_F(GLContextsOnX, FunctionsAreFoundByNameForTheCurrentWindowThroughGlx) {
    checkFunctionsByName();
}

TEST_F(GLContextsOnX, EachRequestGivesWhatItAsksForThroughGlx) {
    checkTable("glx");
}

TEST_F(GLContextsOnX, ImpossibleRequestsMakeNoWindowAndSayWhyThroughGlx) {
    checkImpossibleRequests();
}

TEST_F(GLContexts, AContextBelow3HasNoErrorOfItsMakingHeadless) {
    setenv("ZEL_HEADLESS", "1", 1);
    checkNoErrorOfMaking();
}

TEST_F(GLContextsOnX, AContextBelow3HasNoErrorOfItsMakingThroughGlx) {
    checkNoErrorOfMaking();
}

TEST_F(GLContextsOnX, AContextBelow3HasNoErrorOfItsMakingThroughSdl) {
    setenv("ZEL_GL", "sdl", 1);
    checkNoErrorOfMaking();
}

// Values out of range are refused when set, and the setting stays: the
// window still gets the last good one.
TEST_F(GLContexts, OutOfRangeValuesAreRefusedAndTheSettingStays) {
    setenv("ZEL_HEADLESS", "1", 1);
    ASSERT_EQ(zelInitContext(&context), 1);
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_VERSION, 3, 3), 1);
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0), 1);
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_STENCIL, 8, 0), 1);
    const Property refused[] = {
        {ZEL_PROPERTY_GL_VERSION, -1, 0},  {ZEL_PROPERTY_GL_VERSION, 3, -1},
        {ZEL_PROPERTY_GL_VERSION, 0, 3},   {ZEL_PROPERTY_GL_VERSION, 1001, 0},
        {ZEL_PROPERTY_GL_PROFILE, 2, 0},   {ZEL_PROPERTY_GL_PROFILE, -1, 0},
        {ZEL_PROPERTY_MULTISAMPLE, -1, 0}, {ZEL_PROPERTY_MULTISAMPLE, 1001, 0},
        {ZEL_PROPERTY_STENCIL, -8, 0},     {ZEL_PROPERTY_STENCIL, INT32_MAX, 0},
    };
    for (const Property &p : refused)
        EXPECT_EQ(zelInitWindowProperty(context, p.code, p.value1, p.value2), 0)
            << std::hex << p.code << std::dec << " " << p.value1 << " " << p.value2;
    EXPECT_EQ(zelInitWindowProperty(0, ZEL_PROPERTY_GL_DEBUG, 1, 0), 0);  // no context
    newTraceLines();
    ASSERT_NE(zelCreateWindow(context, "kept"), 0);
    Format format;
    std::string line = newFormatLine();
    ASSERT_TRUE(parseFormat(line, format)) << line;
    EXPECT_EQ(format.profile, "core");
    EXPECT_TRUE(atLeast(format, 3, 3)) << line;
    EXPECT_GE(format.stencil, 8);
    EXPECT_EQ(format.samples, 0);
}

// In a core profile the library's own calls make no OpenGL error: text at a
// raster position is refused, text blocks are white, a screen shot and the
// trace's frame line read only what a core profile has.
TEST_F(GLContexts, LibraryCallsInACoreProfileMakeNoOpenGlError) {
    setenv("ZEL_HEADLESS", "1", 1);
    ASSERT_EQ(zelInitContext(&context), 1);
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_VERSION, 3, 3), 1);
    ASSERT_EQ(zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0), 1);
    int32_t window = zelCreateWindowEx(context, "core", 0, 0, 64, 32);
    ASSERT_NE(window, 0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ZelFont font = zelLoadFont(context, "arial.ttf", 1, nullptr, nullptr);
    ASSERT_NE(font, 0u);
    newTraceLines();
    EXPECT_EQ(zelDrawFont(context, font, "Zel", 1), 0);
    EXPECT_EQ(newTraceLines(),
              (std::vector<std::string>{
                  "zelDrawFont 1 1 core \"Zel\"",
                  "ignored zelDrawFont: a core-profile OpenGL context has no raster position"}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ZelFontBuffer block = {};
    ASSERT_EQ(zelFontMode(context, 26, GL_RGBA), 1);
    ASSERT_EQ(zelDrawBufferedFont(context, font, "Zel", &block), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    int brightest = 0;
    bool grey = true;  // white text, premultiplied: r = g = b everywhere
    for (int i = 0; i < block.width * block.height; ++i) {
        const unsigned char *p = block.pixels + i * 4;
        brightest = std::max(brightest, int(p[0]));
        grey = grey && p[0] == p[1] && p[1] == p[2];
    }
    EXPECT_EQ(brightest, 255);
    EXPECT_TRUE(grey);
    EXPECT_EQ(zelFreeBufferedFont(context, &block), 1);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ZelImage shot = {};
    ASSERT_EQ(zelScreenShot(context, &shot), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 32);
    EXPECT_EQ(int(shot.data[0]), 0);
    EXPECT_EQ(int(shot.data[1]), 255);
    EXPECT_EQ(int(shot.data[2]), 0);
    EXPECT_EQ(zelFreeImage(context, &shot), 1);

    newTraceLines();
    ASSERT_EQ(zelSwapWindowBuffers(context, window), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<std::string> swapped = newTraceLines();
    ASSERT_EQ(swapped.size(), 2u);
    EXPECT_EQ(swapped[1],
              "frame 1 1 viewport 0 0 64 32 clear 0 1 0 1 depth_test 0 blend 0 line_smooth 0 "
              "polygon_smooth 0 cull_face 0");
}
