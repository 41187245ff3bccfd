// The same cube in a freeglut program: display, swap, post the next.
#include <GL/freeglut.h>

#include "cube_scene.h"

// Each display call draws one frame and requests the next, until the shared clock has timed all
// its batches.
static cube::FrameClock frameClock;
static float angle = 120.0f;

static void onDisplay() {
    cube::drawScene1(angle);
    angle += 1.0f;
    glutSwapBuffers();
    if (frameClock.frameDone("freeglut"))
        glutLeaveMainLoop();
    else
        glutPostRedisplay();
}

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(cube::kWidth, cube::kHeight);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("cube");
    // Needs the OpenGL context that glutCreateWindow has just made current.
    cube::initState();
    glutDisplayFunc(onDisplay);
    // By default freeglut would exit the process when the window is closed.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutMainLoop();
    return 0;
}
