// The images program's scene 1 as plain OpenGL, shared by the frame-cost
// benchmarks: the Zel program and its two peers (freeglut, bare SDL2) draw
// exactly this, with the same six textures, so that only the frame's road
// through the windowing layer differs.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cube {

const int kWidth = 300, kHeight = 300;
const int kWarmupFrames = 200, kBatchFrames = 100, kBatches = 30;

// The number of timed batches: CUBE_BATCHES when set, for runs under a
// profiler that compare the instruction counts of two lengths of run.
inline int batches() {
    const char *text = std::getenv("CUBE_BATCHES");
    int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kBatches;
}

// Textures of the sample set's sizes: 64x64 for texture 1, 128x128 for the
// rest, texture 5 with alpha. Patterns only: the cost does not depend on
// the picture.
inline void uploadTextures() {
    std::vector<unsigned char> pixels(128 * 128 * 4);
    for (GLuint name = 1; name <= 6; ++name) {
        int side = name == 1 ? 64 : 128, depth = name == 5 ? 4 : 3;
        for (int i = 0; i < side * side; ++i)
            for (int c = 0; c < depth; ++c)
                pixels[size_t(i * depth + c)] = (unsigned char)((i * (c + 3) + name * 40) & 0xFF);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, depth, side, side, 0, depth == 4 ? GL_RGBA : GL_RGB,
                     GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

// The OpenGL state of the program's start-up and creation handler.
inline void initState() {
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glClearColor(0, 0, 0, 1);
    uploadTextures();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glViewport(0, 0, kWidth, kHeight);
}

// One frame of scene 1 at `angle`, without the swap.
inline void drawScene1(float angle) {
    static const double corners[6][4][5] = {
        {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}},
        {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}},
        {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}},
        {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}},
        {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}},
        {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}},
    };
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(kWidth) / double(kHeight), 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTranslatef(0, 0, -5);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glRotated(angle, 0.5, 0.7, 0.3);
    for (int face = 0; face < 6; ++face) {
        glBindTexture(GL_TEXTURE_2D, GLuint(face + 1));
        glBegin(GL_QUADS);
        for (const auto &c : corners[face]) {
            glTexCoord2d(c[0], c[1]);
            glVertex3d(c[2], c[3], c[4]);
        }
        glEnd();
    }
}

// Counts frames; after the warm-up, times batches of frames. Returns true
// when the measurement is complete, and then prints the median.
struct FrameClock {
    int frames = 0;
    std::chrono::steady_clock::time_point batchStart;
    std::vector<double> batchMs;
    int batchCount = batches();
    bool frameDone(const char *name) {
        ++frames;
        auto now = std::chrono::steady_clock::now();
        if (frames == kWarmupFrames) batchStart = now;
        if (frames > kWarmupFrames && (frames - kWarmupFrames) % kBatchFrames == 0) {
            batchMs.push_back(std::chrono::duration<double, std::milli>(now - batchStart).count() /
                              kBatchFrames);
            batchStart = now;
        }
        if (int(batchMs.size()) < batchCount) return false;
        std::vector<double> sorted = batchMs;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s ms_per_frame %.4f\n", name, sorted[sorted.size() / 2]);
        std::fflush(stdout);
        return true;
    }
};

}  // namespace cube
