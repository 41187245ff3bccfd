/* The browser frame benchmark's scenes (peer_scene.h) on Emscripten's own
 * GLUT: a 300x300 (cube) or 400x200 (text) RGBA, double-buffered window
 * with a depth buffer; each display draws one batch (bench_web.h) and posts
 * the next, which GLUT draws at the next animation frame. */
#include <GL/glut.h>

#include "bench_web.h"
#include "peer_scene.h"

static BenchClock benchClock;
static float angle = 120.0f;

static void cubeFrame(void) {
    peerDrawCube(angle);
    angle += 1.0f;
    glutSwapBuffers();
}

static void textFrame(void) {
    peerDrawText();
    glutSwapBuffers();
}

static void display(void) {
    if (!bench_batch(&benchClock, peerText ? textFrame : cubeFrame, peerFence)) {
        glutPostRedisplay();
        return;
    }
    bench_report("glut", benchClock.ms, kTimedBatches);
    angle = 150.0f;
    peerText ? textFrame() : cubeFrame();
    peerPublish();
}

int main(int argc, char **argv) {
    int text = bench_scene_is_text();
    glutInit(&argc, argv);
    glutInitWindowSize(text ? kTextWidth : kCubeSide, text ? kTextHeight : kCubeSide);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(text ? "Buffered Font" : "cube");
    text ? peerInitText() : peerInitCube();
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
