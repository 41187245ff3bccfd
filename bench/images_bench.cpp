// The images program's frame and memory: scene 1 drawn as fast as the
// library allows (cube_zel) against the same cube in a bare SDL2 loop
// (cube_sdl) and in a freeglut program (cube_glut), offscreen and on a
// private Xvfb, medians of interleaved runs; and the resident memory of the
// images program over 10,000 frames.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench.h"
#include "xserver.h"

using namespace zelbench;

namespace {

// Rounds of interleaved runs: offscreen, and on the X server, where a frame's
// wall time with llvmpipe's threads varies by a tenth from run to run and
// more rounds are needed for a median that holds still.
const int kRounds = 5, kWindowRounds = 9;

// One run of a cube program: the median milliseconds per frame it printed,
// or -1 when it did not measure.
double frameMs(const std::string &program, const Environment &environment) {
    std::string dir = scratchDirectory();
    Outcome outcome = runTimed(program, environment, dir, 120000);
    std::istringstream out(readFile(dir + "/stdout.txt"));
    std::string name, label;
    double ms = -1;
    if (outcome.status != 0 || !(out >> name >> label >> ms)) {
        std::fprintf(stderr, "images_bench: %s did not measure (status %d): %s\n", program.c_str(),
                     outcome.status, readFile(dir + "/stderr.txt").c_str());
        ms = -1;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return ms;
}

long statusField(pid_t pid, const char *field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, std::string(field).size(), field) == 0)
            return std::atol(line.c_str() + std::string(field).size() + 1);
    return -1;
}

}  // namespace

int main() {
    bool ok = true;
    // Offscreen: Zel headless and SDL's offscreen driver, both EGL.
    std::vector<double> zelOff, sdlOff;
    for (int round = 0; round < kRounds; ++round) {
        zelOff.push_back(frameMs(benchProgramPath("cube_zel"), {{"ZEL_HEADLESS", "1"}}));
        sdlOff.push_back(frameMs(benchProgramPath("cube_sdl"), {{"SDL_VIDEODRIVER", "offscreen"}}));
    }
    double z = median(zelOff), s = median(sdlOff);
    ok = ok && z > 0 && s > 0;
    std::printf("scene 1 offscreen (llvmpipe, 300x300): zel %.4f ms, bare SDL2 %.4f ms a frame\n",
                z, s);
    row("images scene 1 frame, offscreen: zel", z, "ms", "bare SDL2", s, "ratio<=1.02");

    // Real windows on a private X server. The library makes its OpenGL
    // contexts through GLX on X11: it is measured against freeglut and the
    // bare loop on GLX, and, with ZEL_GL=sdl, on SDL's EGL path against the
    // bare loop on EGL. Each round runs every contestant once, in turn, and
    // gives one ratio of each pair; the figures are medians, and the spread
    // of the per-round ratios is printed beside them. Both with llvmpipe's
    // threads and without (LP_NUM_THREADS=0), where a frame is CPU time on
    // one core.
    zeltest::XServer server = zeltest::startXServer(false);
    if (server.display.empty()) {
        std::fprintf(stderr, "images_bench: no Xvfb could be started; windows not measured\n");
    } else {
        for (const char *threads : {"", "0"}) {
            const std::string mode = *threads ? ", LP_NUM_THREADS=0" : ", llvmpipe threads";
            Environment glx = {{"DISPLAY", server.display},
                               {"ZEL_HEADLESS", ""},
                               {"ZEL_GL", ""},
                               {"SDL_VIDEO_X11_FORCE_EGL", "0"},
                               {"LP_NUM_THREADS", threads}};
            Environment egl = {{"DISPLAY", server.display},
                               {"ZEL_HEADLESS", ""},
                               {"ZEL_GL", "sdl"},
                               {"SDL_VIDEO_X11_FORCE_EGL", "1"},
                               {"LP_NUM_THREADS", threads}};
            std::vector<double> zelGlx, glut, sdlGlx, zelEgl, sdlEgl;
            std::vector<double> overGlut, overSdlGlx, overSdlEgl;
            // Each round starts one contestant further on, so that none
            // always runs first or always after the same one.
            const struct {
                const char *program;
                const Environment *environment;
                std::vector<double> *times;
            } contestants[] = {{"cube_zel", &glx, &zelGlx},
                               {"cube_glut", &glx, &glut},
                               {"cube_sdl", &glx, &sdlGlx},
                               {"cube_zel", &egl, &zelEgl},
                               {"cube_sdl", &egl, &sdlEgl}};
            const int count = int(sizeof contestants / sizeof contestants[0]);
            for (int round = 0; round < kWindowRounds; ++round) {
                for (int turn = 0; turn < count; ++turn) {
                    const auto &next = contestants[(round + turn) % count];
                    next.times->push_back(frameMs(benchProgramPath(next.program), *next.environment));
                }
                overGlut.push_back(zelGlx.back() / glut.back());
                overSdlGlx.push_back(zelGlx.back() / sdlGlx.back());
                overSdlEgl.push_back(zelEgl.back() / sdlEgl.back());
            }
            double zg = median(zelGlx), g = median(glut), sg = median(sdlGlx), ze = median(zelEgl),
                   se = median(sdlEgl);
            ok = ok && zg > 0 && g > 0 && sg > 0 && ze > 0 && se > 0;
            auto spread = [](std::vector<double> ratios) {
                char text[64];
                std::snprintf(text, sizeof text, "per-round ratios %.3f to %.3f, median %.3f",
                              *std::min_element(ratios.begin(), ratios.end()),
                              *std::max_element(ratios.begin(), ratios.end()), median(ratios));
                return std::string(text);
            };
            std::printf("scene 1 on Xvfb%s: zel (GLX) %.4f ms, freeglut %.4f ms (%s); bare SDL2 "
                        "GLX %.4f ms (%s); zel on SDL's EGL %.4f ms, bare SDL2 EGL %.4f ms (%s)\n",
                        mode.c_str(), zg, g, spread(overGlut).c_str(), sg,
                        spread(overSdlGlx).c_str(), ze, se, spread(overSdlEgl).c_str());
            row("images scene 1 frame, Xvfb" + mode + ": zel (GLX) vs freeglut", zg, "ms",
                "freeglut", g, "ratio<=1.02", ratioSpread(overGlut));
            row("images scene 1 frame, Xvfb" + mode + ": zel (GLX) vs bare SDL2 GLX", zg, "ms",
                "bare SDL2", sg, "ratio<=1.02", ratioSpread(overSdlGlx));
            row("images scene 1 frame, Xvfb" + mode + ": zel (ZEL_GL=sdl, EGL) vs bare SDL2 EGL",
                ze, "ms", "bare SDL2", se, "ratio<=1.02", ratioSpread(overSdlEgl));
        }
        zeltest::stopXServer(server);
    }

    // Memory: the images program headless over 10,000 timer frames, its
    // peak resident set sampled every 20 ms.
    std::string dir = scratchDirectory();
    std::system(
        (std::string(ZEL_BINARY_DIR) + "/tools/make_textures '" + dir + "/textures'").c_str());
    {
        std::ofstream script(dir + "/script.zel");
        script << "frames 10000\n";
    }
    double start = nowMs();
    pid_t child =
        spawn(programPath("images"), {{"ZEL_HEADLESS", "1"}, {"ZEL_SCRIPT", "script.zel"}}, dir);
    long peakAtOne = -1, peak = -1, residentAtOne = -1, resident = -1;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        long hwm = statusField(child, "VmHWM:"), rss = statusField(child, "VmRSS:");
        if (hwm > 0) peak = hwm;
        if (rss > 0) resident = rss;
        if (residentAtOne < 0 && nowMs() - start >= 1000) residentAtOne = resident;
        if (peakAtOne < 0 && nowMs() - start >= 1000) peakAtOne = peak;
        if (nowMs() - start > 300000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(20000);
    }
    double elapsed = nowMs() - start;
    std::system(("rm -rf '" + dir + "'").c_str());
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 && peakAtOne > 0;
    std::printf(
        "images, 10,000 frames headless in %.0f ms: peak resident %ld kB at 1 s, %ld kB at the "
        "end; resident %ld kB at 1 s, %ld kB in the last sample\n",
        elapsed, peakAtOne, peak, residentAtOne, resident);
    row("images peak resident memory over 10,000 frames (vs at 1 s)", double(peak), "kB",
        "peak at 1 s", double(peakAtOne), "ratio<=1.01");
    return ok ? 0 : 1;
}
