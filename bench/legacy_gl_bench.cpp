// The web build's OpenGL 1.1 layer against Mesa's own desktop GL, both on
// llvmpipe through EGL: the frame time of three of the layer tests' scenes
// (the textured cube, the library's text path, every primitive type smooth
// and flat), drawn through the layer on GLES 3.0 and through desktop GL in
// interleaved rounds. The cost of the layer's batching and conversions
// shows in the ratio; in a browser WebGL's own cost adds to both.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "egl_surface.h"
#include "legacy_gl.h"
#include "scenes.h"

namespace {

using namespace legacy_gl_test;

constexpr int kRounds = 9, kFramesPerRound = 200;

double nowUs() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Microseconds a frame of the scene takes, glFinish included.
double frameUs(const Scene &scene) {
    double start = nowUs();
    for (int frame = 0; frame < kFramesPerRound; ++frame) {
        Record record;
        scene.draw(record);
        zel::legacy_gl::flush();
        framePixels();  // waits for the frame, as a swap would
    }
    return (nowUs() - start) / kFramesPerRound;
}

const Scene *sceneNamed(const std::vector<Scene> &scenes, const char *name) {
    for (const Scene &scene : scenes)
        if (std::strcmp(scene.name, name) == 0) return &scene;
    return nullptr;
}

}  // namespace

int main() {
    Surface desktop, layer;
    if (!makeSurface(false, desktop) || !makeSurface(true, layer)) {
        std::fprintf(stderr, "legacy_gl_bench: no desktop GL or GLES 3.0 context on EGL\n");
        return 1;
    }
    zel::legacy_gl::State *state = zel::legacy_gl::createState();
    if (!state) {
        std::fprintf(stderr, "legacy_gl_bench: no layer state\n");
        return 1;
    }
    for (const char *name : {"ImagesCubeModulate", "LibraryText", "Shading"}) {
        const Scene *onLayer = sceneNamed(layerScenes(), name);
        const Scene *onDesktop = sceneNamed(desktopScenes(), name);
        if (!onLayer || !onDesktop) return 1;
        std::vector<double> layerUs, desktopUs, ratios;
        for (int round = 0; round < kRounds; ++round) {
            eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, layer.context);
            zel::legacy_gl::makeCurrent(state);
            layerUs.push_back(frameUs(*onLayer));
            eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, desktop.context);
            zel::legacy_gl::makeCurrent(nullptr);
            desktopUs.push_back(frameUs(*onDesktop));
            ratios.push_back(layerUs.back() / desktopUs.back());
        }
        zelbench::row(std::string("OpenGL 1.1 layer on GLES, llvmpipe: frame of ") + name,
                      zelbench::median(layerUs), "us", "Mesa desktop GL",
                      zelbench::median(desktopUs), "", zelbench::ratioSpread(ratios));
    }
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, layer.context);
    zel::legacy_gl::destroyState(state);
    releaseSurface(layer);
    releaseSurface(desktop);
    return 0;
}
