/* The browser frame benchmark's scenes (peer_scene.h) on Emscripten's own
 * GLFW 3: a 300x300 (cube) or 400x200 (text) window with a depth buffer;
 * the main loop runs once an animation frame
 * (emscripten_set_main_loop) and draws one batch (bench_web.h). */
#include <GLFW/glfw3.h>

#include "bench_web.h"
#include "peer_scene.h"

static BenchClock benchClock;
static GLFWwindow *window;
static float angle = 120.0f;

static void cubeFrame(void) {
    peerDrawCube(angle);
    angle += 1.0f;
    glfwSwapBuffers(window);
}

static void textFrame(void) {
    peerDrawText();
    glfwSwapBuffers(window);
}

static void turn(void) {
    if (!bench_batch(&benchClock, peerText ? textFrame : cubeFrame, peerFence)) return;
    bench_report("glfw", benchClock.ms, kTimedBatches);
    angle = 150.0f;
    peerText ? textFrame() : cubeFrame();
    peerPublish();
    emscripten_cancel_main_loop();
}

int main(void) {
    int text = bench_scene_is_text();
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window = glfwCreateWindow(text ? kTextWidth : kCubeSide, text ? kTextHeight : kCubeSide,
                              text ? "Buffered Font" : "cube", NULL, NULL);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    text ? peerInitText() : peerInitCube();
    emscripten_set_main_loop(turn, 0, 1);
    return 0;
}
