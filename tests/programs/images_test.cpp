// The images program, end to end and headless: the textured cube, its
// turning under the timer, the start-up failures and the release of the
// images; and the sample textures of make_textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "image_files.h"
#include "run.h"

using namespace zeltest;
using imagefiles::Rgba;

namespace {

const char *const kPaths[6] = {"textures/texture1.bmp", "textures/texture2.bmp",
                               "textures/texture3.bmp", "textures/texture4.bmp",
                               "textures/texture5.tga", "textures/wall2.bmp"};
// One solid colour per texture, so that a face shows which one it wears.
const Rgba kColours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                          {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

// Texture 1 at an odd size (the program brings it to 64 by 64), the others
// 16 by 16; texture 5 a 24-bit TGA, the others 24-bit BMPs.
std::map<std::string, std::string> solidTextures() {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 6; ++i) {
        imagefiles::Picture p = i == 0 ? imagefiles::solid(40, 30, kColours[i])
                                       : imagefiles::solid(16, 16, kColours[i]);
        files[kPaths[i]] = i == 4 ? imagefiles::tga(p, 24) : imagefiles::bmp24(p);
    }
    return files;
}

struct Vec {
    double x, y, z;
};

// The rotation of the program's scene 1: `degrees` about (0.5, 0.7, 0.3).
Vec rotate(Vec v, double degrees) {
    double len = std::sqrt(0.5 * 0.5 + 0.7 * 0.7 + 0.3 * 0.3);
    double ax = 0.5 / len, ay = 0.7 / len, az = 0.3 / len;
    double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    double dot = ax * v.x + ay * v.y + az * v.z;
    Vec cross{ay * v.z - az * v.y, az * v.x - ax * v.z, ax * v.y - ay * v.x};
    return {v.x * c + cross.x * s + ax * dot * (1 - c), v.y * c + cross.y * s + ay * dot * (1 - c),
            v.z * c + cross.z * s + az * dot * (1 - c)};
}

// The faces' outward normals (= their centres on the cube of side 2), in
// the program's face order: front, back, top, bottom, right, left.
const Vec kNormals[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};

// Where the centre of `face` lands in a 300 by 300 window at `degrees`,
// and how squarely the face looks at the viewer (<= 0: turned away).
double faceCentre(int face, double degrees, int &px, int &py) {
    Vec n = rotate(kNormals[face], degrees);
    Vec p{n.x, n.y, n.z - 5};
    double toViewer =
        -(n.x * p.x + n.y * p.y + n.z * p.z) / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double f = 1 / std::tan(30 * M_PI / 180);
    px = int((f * p.x / -p.z + 1) / 2 * 300);
    py = int((f * p.y / -p.z + 1) / 2 * 300);
    return toViewer;
}

bool near(Rgb got, Rgba want, int tolerance = 3) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

// The 16 numbers after `name` in a frame line of the trace.
std::vector<double> matrixOf(const std::string &frame, const std::string &name) {
    std::vector<double> m;
    size_t at = frame.find(" " + name + " ");
    if (at == std::string::npos) return m;
    std::istringstream in(frame.substr(at + name.size() + 2));
    double v;
    while (m.size() < 16 && in >> v) m.push_back(v);
    return m;
}

// The modelview matrix scene 1 sets at `degrees` (column-major).
std::vector<double> expectedModelview(double degrees) {
    std::vector<double> m(16, 0.0);
    for (int column = 0; column < 3; ++column) {
        Vec axis{column == 0 ? 1.0 : 0, column == 1 ? 1.0 : 0, column == 2 ? 1.0 : 0};
        Vec r = rotate(axis, degrees);
        m[size_t(column * 4)] = r.x;
        m[size_t(column * 4 + 1)] = r.y;
        m[size_t(column * 4 + 2)] = r.z;
    }
    m[14] = -5;
    m[15] = 1;
    return m;
}

RunOptions withFiles(std::map<std::string, std::string> files) {
    RunOptions options;
    options.files = std::move(files);
    return options;
}

}  // namespace

TEST(Images, SceneOneShowsEachTextureOnItsFace) {
    // For each face, the pose within one turn that shows it most squarely.
    // The script's first frame is frame 1, at 120 degrees; each frame after
    // it, one timer tick later, stands one degree further.
    std::vector<int> poses;
    for (int face = 0; face < 6; ++face) {
        int best = 120, x = 0, y = 0;
        for (int degrees = 120; degrees < 480; ++degrees)
            if (faceCentre(face, degrees, x, y) > faceCentre(face, best, x, y)) best = degrees;
        poses.push_back(best);
    }
    std::sort(poses.begin(), poses.end());
    poses.erase(std::unique(poses.begin(), poses.end()), poses.end());
    std::string script = "frames 1\n";
    int at = 120;
    for (size_t i = 0; i < poses.size(); ++i) {
        script += "frames " + std::to_string(poses[i] - at) + "\ncapture 1 a" + std::to_string(i) +
                  ".png\n";
        at = poses[i];
    }
    RunResult run = runProgram(programPath("images"), script, withFiles(solidTextures()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    bool faceSeen[6] = {};
    for (size_t i = 0; i < poses.size(); ++i) {
        Picture picture = loadPng(run.dir + "/a" + std::to_string(i) + ".png");
        ASSERT_EQ(picture.width, 300);
        const double degrees = poses[i];
        for (int face = 0; face < 6; ++face) {
            int x = 0, y = 0;
            if (faceCentre(face, degrees, x, y) < 0.12) continue;  // turned away or edge-on
            Rgb got = picture.atGl(x, y);
            EXPECT_TRUE(near(got, kColours[face]))
                << "face " << face + 1 << " at " << degrees << " degrees, pixel " << x << "," << y
                << " is " << got.r << " " << got.g << " " << got.b;
            faceSeen[face] = true;
        }
        EXPECT_TRUE(near(picture.atGl(2, 2), Rgba{0, 0, 0, 255})) << "background";
    }
    for (int face = 0; face < 6; ++face) EXPECT_TRUE(faceSeen[face]) << "face " << face + 1;
    // Texture 1 was brought to 64 by 64 right after it loaded.
    auto calls = traceLines(run, "zel");
    auto firstLoad =
        std::find(calls.begin(), calls.end(), "zelLoadImage 1 2 \"textures/texture1.bmp\" 0");
    ASSERT_NE(firstLoad, calls.end());
    EXPECT_EQ(*(firstLoad + 1), "zelResizeImage 1 64 64");
}

TEST(Images, TheCubeTurnsOneDegreePerTick) {
    RunResult run = runProgram(programPath("images"), "wait 2400\n", withFiles(solidTextures()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int ticks = 0, frames = 0;
    std::string at240;
    for (const std::string &line : run.trace) {
        if (line == "handler timer 1") ticks++;
        if (line.compare(0, 8, "frame 1 ") != 0) continue;
        frames++;
        // One frame per tick, each at 120 degrees plus the ticks so far.
        EXPECT_EQ(ticks, frames - 1);
        std::vector<double> got = matrixOf(line, "modelview"),
                            want = expectedModelview(120 + ticks);
        ASSERT_EQ(got.size(), 16u) << line;
        for (size_t i = 0; i < 16; ++i) ASSERT_NEAR(got[i], want[i], 1e-4) << "tick " << ticks;
        if (ticks == 240) at240 = line;
    }
    // 2400 ms of virtual time at 10 ms a tick.
    EXPECT_EQ(ticks, 240);
    // After 240 ticks the angle reads 360: the start pose turned once round.
    std::vector<double> got = matrixOf(at240, "modelview"), upright = expectedModelview(0);
    ASSERT_EQ(got.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], upright[i], 1e-4);
}

TEST(Images, ADepthFourImageBecomesAnRgbaTexture) {
    // Texture 6 fully transparent: its face shows what lies behind, not its
    // colour. Texture 5, a 24-bit TGA, shows its own colour.
    auto files = solidTextures();
    files[kPaths[5]] = imagefiles::bmp32Alpha(imagefiles::solid(16, 16, Rgba{0, 255, 255, 0}));
    double degrees = 0;
    int frame = 0;
    for (frame = 1; frame < 360; ++frame) {  // a pose that shows face 6 squarely
        int x, y;
        degrees = 120 + frame;
        if (faceCentre(5, degrees, x, y) > 0.45) break;
    }
    ASSERT_LT(frame, 360);
    RunResult run = runProgram(
        programPath("images"),
        "frames 1\nframes " + std::to_string(frame) + "\ncapture 1 shot.png\n", withFiles(files));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(traceLines(run, "image textures/wall2.bmp: 16x16 depth 4").size(), 1u);
    Picture picture = loadPng(run.dir + "/shot.png");
    int x = 0, y = 0;
    faceCentre(5, degrees, x, y);
    Rgb got = picture.atGl(x, y);
    EXPECT_FALSE(near(got, kColours[5], 60)) << got.r << " " << got.g << " " << got.b;
    for (int face = 0; face < 5; ++face) {
        if (faceCentre(face, degrees, x, y) < 0.35) continue;
        EXPECT_TRUE(near(picture.atGl(x, y), kColours[face])) << "face " << face + 1;
    }
}

TEST(Images, AMissingImageEndsTheProgramWithOneLine) {
    for (int missing : {0, 5}) {
        SCOPED_TRACE(kPaths[missing]);
        auto files = solidTextures();
        files.erase(kPaths[missing]);
        RunResult run = runProgram(programPath("images"), "frames 5\n", withFiles(files));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, std::string("File not found: ") + kPaths[missing] + "\n");
        // The loads stop at the missing file; the loop never runs; only the
        // context is released.
        auto loads = traceLines(run, "zelLoadImage ");
        ASSERT_EQ(loads.size(), size_t(missing + 1));
        for (int i = 0; i <= missing; ++i)
            EXPECT_NE(loads[size_t(i)].find(kPaths[i]), std::string::npos) << loads[size_t(i)];
        EXPECT_EQ(traceLines(run, "zelResizeImage").size(), missing ? 1u : 0u);
        EXPECT_TRUE(traceLines(run, "zelMainLoop").empty());
        EXPECT_TRUE(traceLines(run, "frame ").empty());
        EXPECT_TRUE(traceLines(run, "zelFreeImage").empty());
        auto calls = traceLines(run, "zel");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "zelFreeContext 1");
    }
}

// A FIFO where a texture belongs is refused at once (opening it to read
// would wait for a writer for ever): the program reports the file as it
// reports a missing one, and the library says why.
TEST(Images, ATextureThatIsAFifoIsRefusedWithoutWaiting) {
    auto files = solidTextures();
    files.erase(kPaths[2]);
    RunOptions options = withFiles(files);
    options.fifos = {kPaths[2]};
    options.timeoutSeconds = 30;
    RunResult run = runProgram(programPath("images"), "frames 5\n", options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("File not found: ") + kPaths[2] + "\n");
    EXPECT_EQ(run.err,
              std::string("zel: image \"") + kPaths[2] + "\" could not be loaded: not a regular file\n");
}

// A screenshot that cannot be written says so in one line, leaves what was
// there as it was, and the program runs on to its normal end.
TEST(Images, AScreenshotThatCannotBeWrittenLeavesTheOldFileAndTheProgramRunsOn) {
    const std::string old = "an older screenshot";
    const std::string limitReason = "270018 bytes, more than the file-size limit of 100000 bytes";
    struct Case {
        const char *name;
        bool fifo;
        long long fileSizeLimit;
        std::string err;
        bool secondWritten;
    } cases[] = {
        {"a FIFO", true, -1, "zel: image \"screen1.tga\" could not be saved: not a regular file\n",
         true},
        // 300 by 300 at 3 bytes a pixel and the 18-byte header: neither fits.
        {"over the file-size limit", false, 100000,
         "zel: image \"screen1.tga\" could not be saved: " + limitReason +
             "\nzel: image \"screen2.tga\" could not be saved: " + limitReason + "\n",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options = withFiles(solidTextures());
        if (c.fifo)
            options.fifos = {"screen1.tga"};
        else
            options.files["screen1.tga"] = old;
        options.fileSizeLimit = c.fileSizeLimit;
        options.trace = false;
        options.timeoutSeconds = 30;
        RunResult run = runProgram(programPath("images"),
                                   "frames 2\nmenu 1 \"Control/Screenshot\"\nframes 2\n"
                                   "menu 1 \"Control/Screenshot\"\nframes 2\n",
                                   options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << "a signal ended the program, or it failed";
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        if (!c.fifo) {
            EXPECT_EQ(readFile(run.dir + "/screen1.tga"), old);
        }
        // The counter moved on: the second screenshot went to the second file.
        EXPECT_EQ(fileExists(run.dir + "/screen2.tga"), c.secondWritten);
        if (c.secondWritten) {
            EXPECT_EQ(readFile(run.dir + "/screen2.tga").size(), 270018u);
        }
    }
}

TEST(Images, TheSixImagesAreReleasedAfterTheLoop) {
    RunResult run =
        runProgram(programPath("images"), "frames 2\nclose 1\n", withFiles(solidTextures()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto calls = traceLines(run, "zel");
    auto loopEnd = std::find(calls.begin(), calls.end(), "zelMainLoop returns");
    ASSERT_NE(loopEnd, calls.end());
    std::vector<std::string> after(loopEnd + 1, calls.end());
    std::vector<std::string> expected(6, "zelFreeImage 1");
    expected.push_back("zelFreeContext 1");
    EXPECT_EQ(after, expected);
}

// The sample set: six files the program loads, power-of-two sides but for
// texture 1, and a texture 5 with transparent and opaque parts.
TEST(Images, MakeTexturesWritesASetTheProgramLoads) {
    const std::string tool = std::string(ZEL_BINARY_DIR) + "/tools/make_textures";
    char pattern[] = "/tmp/zeltextures.XXXXXX";
    std::string dir = mkdtemp(pattern);
    ASSERT_EQ(std::system((tool + " " + dir + "/textures").c_str()), 0);
    RunOptions options;
    options.copyFrom = {dir};
    RunResult run = runProgram(programPath("images"), "frames 3\ncapture 1 cube.png\n", options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    auto loaded = traceLines(run, "image textures/");
    ASSERT_EQ(loaded.size(), 6u);
    for (int i = 1; i < 6; ++i) {
        int w = 0, h = 0, depth = 0;
        std::string line = loaded[size_t(i)];
        ASSERT_EQ(std::sscanf(line.c_str() + line.find(": ") + 2, "%dx%d depth %d", &w, &h, &depth),
                  3)
            << line;
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && h > 0 && (h & (h - 1)) == 0) << line;
        EXPECT_EQ(depth, i == 4 ? 4 : 3) << line;
    }
    // The cube is there: the middle of the window is not background.
    Picture picture = loadPng(run.dir + "/cube.png");
    Rgb middle = picture.atGl(150, 150);
    EXPECT_GT(middle.r + middle.g + middle.b, 60);
    if (!imagefiles::convertProgram().empty()) {
        std::string range = run.dir + "/alpha.txt";
        ASSERT_TRUE(imagefiles::run(
            imagefiles::convertProgram() + " " + dir +
            "/textures/texture5.tga -alpha extract -format '%[min] %[max]' info: > " + range));
        EXPECT_EQ(readFile(range), "0 65535");
    }
    std::system(("rm -rf " + dir).c_str());
}
