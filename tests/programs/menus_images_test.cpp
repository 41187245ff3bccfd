// The images program driven through its menu: scenes, screenshots, the
// rendering switches with their check marks, Exit, and the pop-up in a real
// X server with a window manager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "image_files.h"
#include "run.h"
#include "xserver.h"

using namespace zeltest;
using imagefiles::Rgba;

namespace {

const char *const kPaths[6] = {"textures/texture1.bmp", "textures/texture2.bmp",
                               "textures/texture3.bmp", "textures/texture4.bmp",
                               "textures/texture5.tga", "textures/wall2.bmp"};
const Rgba kColours[6] = {{255, 0, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                          {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}};

// Solid textures; texture 5 an RGBA TGA, magenta and opaque on its left
// half, fully transparent on its right half.
RunOptions textures() {
    RunOptions options;
    for (int i = 0; i < 6; ++i) {
        imagefiles::Picture p = imagefiles::solid(16, 16, kColours[i]);
        if (i == 4) {
            for (int y = 0; y < 16; ++y)
                for (int x = 8; x < 16; ++x) p.at(x, y) = {0, 0, 0, 0};
            options.files[kPaths[i]] = imagefiles::tga(p, 32);
        } else {
            options.files[kPaths[i]] = imagefiles::bmp24(p);
        }
    }
    return options;
}

std::string images() {
    return programPath("images");
}

// The rotation angle in degrees of a frame's modelview (its 3 x 3 part),
// from its trace: 1 + 2 cos(angle).
double angleOf(const std::string &frame) {
    size_t at = frame.find(" modelview ");
    if (at == std::string::npos) return -1;
    std::istringstream in(frame.substr(at + 11));
    double m[16] = {};
    for (double &v : m) in >> v;
    double c = (m[0] + m[5] + m[10] - 1) / 2;
    return std::acos(std::max(-1.0, std::min(1.0, c))) * 180 / M_PI;
}

// The rotation axis's direction of a frame's modelview, normalised.
void axisOf(const std::string &frame, double axis[3]) {
    size_t at = frame.find(" modelview ");
    std::istringstream in(frame.substr(at + 11));
    double m[16] = {};
    for (double &v : m) in >> v;
    // Column-major: the skew part of R gives the axis.
    axis[0] = m[6] - m[9];
    axis[1] = m[8] - m[2];
    axis[2] = m[1] - m[4];
    double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (int i = 0; i < 3; ++i) axis[i] /= len;
}

// The value of `name` in a frame line ("blend 1", "shade_model flat").
std::string stateOf(const std::string &frame, const std::string &name) {
    size_t at = frame.find(" " + name + " ");
    if (at == std::string::npos) return "";
    std::istringstream in(frame.substr(at + name.size() + 2));
    std::string value;
    in >> value;
    return value;
}

// A decoded TGA (uncompressed true colour, either origin), top row first.
Picture readTga(const std::string &path) {
    Picture picture;
    std::string data = readFile(path);
    if (data.size() < 18) return picture;
    auto byte = [&](size_t i) { return unsigned(static_cast<unsigned char>(data[i])); };
    int width = int(byte(12) | byte(13) << 8), height = int(byte(14) | byte(15) << 8);
    int bits = int(byte(16)), depth = bits / 8;
    bool topFirst = (byte(17) & 0x20) != 0;
    size_t start = 18 + byte(0);
    if (byte(2) != 2 || (bits != 24 && bits != 32) ||
        data.size() < start + size_t(width) * size_t(height) * size_t(depth))
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            size_t from = start + (size_t(row) * size_t(width) + size_t(x)) * size_t(depth);
            int y = topFirst ? row : height - 1 - row;
            size_t to = (size_t(y) * size_t(width) + size_t(x)) * 3;
            picture.rgb[to] = uint8_t(byte(from + 2));
            picture.rgb[to + 1] = uint8_t(byte(from + 1));
            picture.rgb[to + 2] = uint8_t(byte(from));
        }
    return picture;
}

bool magenta(Rgb p) {
    return p.r > 200 && p.g < 40 && p.b > 200;
}
bool green(Rgb p) {
    return p.r < 30 && p.b < 30 && p.g > 40;
}
// A colour of the other textures, which scene 2 must not show.
bool otherTexture(Rgb p) {
    return (p.r > 200 && p.g < 40 && p.b < 40) || (p.b > 200 && p.r < 40 && p.g < 40) ||
           (p.r > 200 && p.g > 200 && p.b < 40) || (p.g > 200 && p.b > 200 && p.r < 40) ||
           (p.r > 200 && p.g > 200 && p.b > 200);
}

int countPixels(const Picture &p, bool (*test)(Rgb)) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += test(p.at(x, y)) ? 1 : 0;
    return n;
}

// The green of scene 2's transparent parts, or -1 when none shows.
int greenLevel(const Picture &p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (green(p.at(x, y))) return p.at(x, y).g;
    return -1;
}

}  // namespace

TEST(ImagesMenu, SceneTwoKeepsTheAngleAndShowsTextureFiveOverFlickeringGreen) {
    RunResult run = runProgram(images(),
                               "frames 3\ncapture 1 scene1.png\n"
                               "menu 1 \"Scene/Scene 2\"\nmenu-tree 1\n"
                               "frames 1\ncapture 1 scene2a.png\nframes 1\ncapture 1 scene2b.png\n"
                               "menu 1 \"Scene/Scene 1\"\nmenu-tree 1\nframes 1\n",
                               textures());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Every frame stands at 120 degrees plus the ticks so far, in both
    // scenes; scene 2 turns about (1, 1, 1).
    int ticks = 0, scene2Frames = 0, registrations = 0;
    for (const std::string &line : run.trace) {
        if (line.rfind("handler timer", 0) == 0) ticks++;
        // main registers scene 1; the menu scene 2, then scene 1 again.
        if (line.rfind("zelDisplayCallback", 0) == 0) registrations++;
        bool scene2 = registrations == 2;
        if (line.rfind("frame 1 ", 0) != 0) continue;
        double angle = 120 + ticks;
        if (angle > 180) angle = 360 - angle;
        EXPECT_NEAR(angleOf(line), angle, 0.01) << line;
        if (!scene2) continue;
        scene2Frames++;
        double axis[3];
        axisOf(line, axis);
        for (double a : axis) EXPECT_NEAR(a, 1 / std::sqrt(3.0), 1e-3) << line;
    }
    EXPECT_EQ(scene2Frames, 2);
    // Scene 1 shows several textures; scene 2 only texture 5: magenta where
    // it is opaque, the random green through its transparent half.
    Picture one = loadPng(run.dir + "/scene1.png"), a = loadPng(run.dir + "/scene2a.png"),
            b = loadPng(run.dir + "/scene2b.png");
    ASSERT_TRUE(one.valid() && a.valid() && b.valid());
    EXPECT_GT(countPixels(one, otherTexture), 1000);
    for (const Picture *p : {&a, &b}) {
        EXPECT_GT(countPixels(*p, magenta), 1000);
        EXPECT_GT(countPixels(*p, green), 1000);
        EXPECT_EQ(countPixels(*p, otherTexture), 0);
    }
    // The green differs from frame to frame (it spans the whole 0..1).
    EXPECT_NE(greenLevel(a), greenLevel(b));
    // The marks follow: Scene 2 checked, then Scene 1 again.
    auto marks = traceLines(run, "menu-tree 1 \"Scene/");
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0], "menu-tree 1 \"Scene/Scene 1\" menu 3 entry 10 unchecked");
    EXPECT_EQ(marks[1], "menu-tree 1 \"Scene/Scene 2\" menu 3 entry 11 checked");
    EXPECT_EQ(marks[2], "menu-tree 1 \"Scene/Scene 1\" menu 3 entry 10 checked");
    EXPECT_EQ(marks[3], "menu-tree 1 \"Scene/Scene 2\" menu 3 entry 11 unchecked");
}

TEST(ImagesMenu, ScreenshotsAreNumberedFromOneAndHoldTheFrameOnScreen) {
    RunResult run = runProgram(images(),
                               "frames 2\n"
                               "menu 1 \"Control/Screenshot\"\nmenu 1 \"Control/Screenshot\"\n"
                               "frames 1\ncapture 1 first.png\n"
                               "menu 1 \"Scene/Scene 2\"\n"
                               "menu 1 \"Control/Screenshot\"\nframes 1\ncapture 1 second.png\n"
                               "frames 1\n",
                               textures());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two requests before one frame made one file; the next request the
    // second, a scene-2 frame.
    EXPECT_FALSE(fileExists(run.dir + "/screen3.tga"));
    for (auto [tga, png] : {std::pair{"screen1.tga", "first.png"}, {"screen2.tga", "second.png"}}) {
        Picture saved = readTga(run.dir + "/" + tga), shown = loadPng(run.dir + "/" + png);
        ASSERT_TRUE(saved.valid()) << tga;
        ASSERT_TRUE(shown.valid()) << png;
        ASSERT_EQ(saved.width, shown.width);
        ASSERT_EQ(saved.height, shown.height);
        int differing = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                Rgb s = saved.at(x, y), w = shown.at(x, y);
                differing += (s.r != w.r || s.g != w.g || s.b != w.b) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << tga;
    }
    EXPECT_GT(countPixels(readTga(run.dir + "/screen2.tga"), magenta), 1000);
    EXPECT_EQ(countPixels(readTga(run.dir + "/screen2.tga"), otherTexture), 0);
}

TEST(ImagesMenu, OptionsFlipTheFrameStateAndTheirMarks) {
    // Each choice, then a frame, then the tree: the frame shows the state
    // and the tree the mark.
    const char *choices[] = {"Options/Blending",       "Options/Blending",
                             "Options/Polygon Smooth", "Options/Smooth Shading",
                             "Options/Smooth Shading", "Options/Polygon Smooth"};
    std::string script = "frames 1\n";
    for (const char *choice : choices)
        script += std::string("menu 1 \"") + choice + "\"\nframes 1\nmenu-tree 1\n";
    RunResult run = runProgram(images(), script, textures());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // After each choice: blend, polygon_smooth, shade_model of the next
    // frame, and the three marks.
    struct State {
        const char *blend, *polygon, *shade;
        const char *blendMark, *polygonMark, *shadeMark;
    };
    const State expected[] = {
        {"0", "0", "smooth", "unchecked", "unchecked", "checked"},
        {"1", "0", "smooth", "checked", "unchecked", "checked"},
        {"1", "1", "smooth", "checked", "checked", "checked"},
        {"1", "1", "flat", "checked", "checked", "unchecked"},
        {"1", "1", "smooth", "checked", "checked", "checked"},
        {"1", "0", "smooth", "checked", "unchecked", "checked"},
    };
    // The first frame after each choice.
    std::vector<std::string> frames;
    bool chosen = false;
    for (const std::string &line : run.trace) {
        if (line.rfind("handler menu ", 0) == 0) chosen = true;
        if (chosen && line.rfind("frame 1 ", 0) == 0) {
            frames.push_back(line);
            chosen = false;
        }
    }
    ASSERT_EQ(frames.size(), 6u);
    std::vector<std::string> blending = traceLines(run, "menu-tree 1 \"Options/Blending\""),
                             polygon = traceLines(run, "menu-tree 1 \"Options/Polygon Smooth\""),
                             shading = traceLines(run, "menu-tree 1 \"Options/Smooth Shading\"");
    ASSERT_EQ(blending.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const std::string &frame = frames[i];
        EXPECT_EQ(stateOf(frame, "blend"), expected[i].blend) << "after " << choices[i];
        EXPECT_EQ(stateOf(frame, "polygon_smooth"), expected[i].polygon) << "after " << choices[i];
        EXPECT_EQ(stateOf(frame, "shade_model"), expected[i].shade) << "after " << choices[i];
        EXPECT_EQ(blending[i], std::string("menu-tree 1 \"Options/Blending\" menu 4 entry 20 ") +
                                   expected[i].blendMark);
        EXPECT_EQ(polygon[i],
                  std::string("menu-tree 1 \"Options/Polygon Smooth\" menu 4 entry 21 ") +
                      expected[i].polygonMark);
        EXPECT_EQ(shading[i],
                  std::string("menu-tree 1 \"Options/Smooth Shading\" menu 4 entry 22 ") +
                      expected[i].shadeMark);
    }
}

TEST(ImagesMenu, IdsWithoutAnEntryChangeNothing) {
    // 0, 8, 9, 12, 100 and a negative id, straight to the handler.
    RunResult run = runProgram(images(),
                               "frames 1\nmenu-tree 1\n"
                               "call menu 1 2 0\ncall menu 1 2 8\ncall menu 1 3 9\n"
                               "call menu 1 4 12\ncall menu 1 1 100\ncall menu 1 4 -5\n"
                               "frames 1\nmenu-tree 1\n",
                               textures());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto tree = traceLines(run, "menu-tree 1 ");
    ASSERT_EQ(tree.size() % 2, 0u);
    std::vector<std::string> before(tree.begin(), tree.begin() + long(tree.size() / 2)),
        after(tree.begin() + long(tree.size() / 2), tree.end());
    EXPECT_EQ(before, after);
    EXPECT_EQ(traceLines(run, "handler menu (call menu").size(), 6u);
    // No library call came from the handler, and the two frames agree.
    auto calls = traceLines(run, "zel");
    auto loop = std::find(calls.begin(), calls.end(), "zelMainLoop 1");
    ASSERT_NE(loop, calls.end());
    for (const std::string &line : std::vector<std::string>(loop, calls.end()))
        EXPECT_TRUE(line.rfind("zelCheck", 0) != 0 && line.rfind("zelUncheck", 0) != 0 &&
                    line.rfind("zelDisplayCallback", 0) != 0)
            << line;
    auto frames = traceLines(run, "frame 1 ");
    ASSERT_GE(frames.size(), 2u);
    for (const char *state : {"blend", "polygon_smooth", "shade_model"})
        EXPECT_EQ(stateOf(frames[0], state), stateOf(frames.back(), state));
    EXPECT_FALSE(fileExists(run.dir + "/screen1.tga"));
}

TEST(ImagesMenu, ExitReleasesTheSixImagesAndEndsWithZero) {
    RunResult run =
        runProgram(images(), "frames 2\nmenu 1 \"Control/Exit\"\nframes 5\n", textures());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    auto calls = traceLines(run, "zel");
    auto loopEnd = std::find(calls.begin(), calls.end(), "zelMainLoop returns");
    ASSERT_NE(loopEnd, calls.end());
    // Broken by the menu, not by a close: the window was never destroyed.
    EXPECT_EQ(*(loopEnd - 1), "zelBreakMainLoop 1");
    std::vector<std::string> after(loopEnd + 1, calls.end()), expected(6, "zelFreeImage 1");
    expected.push_back("zelFreeContext 1");
    EXPECT_EQ(after, expected);
}

// The images program on a real X server under openbox: a right click opens
// the pop-up, a click on "Scene" then "Scene 2" switches the scene, and
// "Fullscreen" and "Windowed" change the client size with the reshape
// handler following.
TEST(ImagesMenuRealWindow, RightClickSceneTwoFullscreenAndWindowed) {
    if (!xserverInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    XServer server = startXServer(true);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ASSERT_GT(server.managerPid, 0) << "openbox did not start";
    RunOptions options = textures();
    options.headless = false;
    options.environment["DISPLAY"] = server.display;
    options.timeoutSeconds = 120;
    RunningProgram running = startProgram(images(), "", options);
    const std::string dir = running.result.dir;
    // Whatever fails below, the program and the server go.
    struct Cleanup {
        XServer &server;
        RunningProgram &running;
        ~Cleanup() {
            stopProgram(running);
            stopXServer(server);
        }
    } cleanup{server, running};
    auto sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    auto traced = [&](const std::string &prefix) { return countTraceLines(dir, prefix); };
    auto place = [&](int &left, int &top, int &width, int &height) {
        return windowPlace(server, "Images", left, top, width, height);
    };
    int left = -1, top = -1, width = 0, height = 0;
    for (int i = 0; i < 100 && !(traced("handler display") > 0 && place(left, top, width, height));
         ++i)
        sleepMs(100);
    ASSERT_GE(left, 0) << "the Images window did not appear";
    // The states need the window manager to manage the window.
    ASSERT_TRUE(waitUntilManaged(server, "Images"))
        << "the window manager does not manage the window";
    ASSERT_TRUE(place(left, top, width, height));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 300);
    const ClientPointer pointer{server, left, top};
    auto openMenu = [&] { return pointer.openMenu(20, 20, [&] { return traced("menu opened"); }); };
    auto sized = [&](int w, int h) {
        return waitUntil(
            [&] { return place(left, top, width, height) && width == w && height == h; });
    };
    // The pop-up at (20, 20): top items "Control", "Scene", "Options" 24
    // high from y = 25; a submenu at x = 158, level with its item.
    const int controlY = 37, sceneY = 61, subX = 200;

    ASSERT_TRUE(openMenu());
    pointer.hover(60, sceneY);
    pointer.click(subX, sceneY + 24);  // "Scene 2", the submenu's second entry
    EXPECT_TRUE(waitUntil([&] { return traced("zelCheckMenuEntry 1 3 11") == 1; }));
    EXPECT_EQ(traced("handler menu 1 3 11"), 1);
    // A few frames of scene 2 on the screen.
    int framesBefore = traced("frame 1 ");
    EXPECT_TRUE(waitUntil([&] { return traced("frame 1 ") > framesBefore + 2; }));
    // The screen shows scene 2: texture 5's magenta, none of the others.
    std::string shot = dir + "/scene2.png";
    runOnDisplay(server, "import -window root -crop 300x300+" + std::to_string(left) + "+" +
                             std::to_string(top) + " " + shot);
    Picture screen = loadPng(shot);
    ASSERT_TRUE(screen.valid());
    EXPECT_GT(countPixels(screen, magenta), 1000);
    EXPECT_EQ(countPixels(screen, otherTexture), 0);

    // Control: Screenshot, separator, Maximize, Minimize, Restore,
    // separator, Fullscreen, Windowed: Fullscreen's middle is 24 + 9 + 3 * 24
    // + 9 below the top of Screenshot, Windowed's 24 further.
    const int fullscreenY = controlY + 24 + 9 + 3 * 24 + 9, windowedY = fullscreenY + 24;
    ASSERT_TRUE(openMenu());
    pointer.hover(60, controlY);
    pointer.click(subX, fullscreenY);
    EXPECT_TRUE(sized(1024, 768)) << width << "x" << height;
    EXPECT_TRUE(waitUntil([&] { return traced("handler reshape 1 1024 768") == 1; }));
    EXPECT_EQ(traced("handler menu 1 2 6"), 1);

    ASSERT_TRUE(openMenu());
    pointer.hover(60, controlY);
    pointer.click(subX, windowedY);
    EXPECT_TRUE(sized(300, 300)) << width << "x" << height;
    EXPECT_TRUE(waitUntil([&] { return traced("handler reshape 1 300 300") == 2; }));
    EXPECT_EQ(traced("handler menu 1 2 7"), 1);
    // The same window and context all along: the cube is still textured.
    sleepMs(300);
    runOnDisplay(server, "import -window root -crop 300x300+" + std::to_string(left) + "+" +
                             std::to_string(top) + " " + shot);
    screen = loadPng(shot);
    EXPECT_GT(countPixels(screen, magenta), 1000);
}
