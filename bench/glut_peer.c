/* The template's picture drawn with freeglut, for the start-up benchmark.
 *
 * Same window ("Basic Template", 250 by 300 at 100,100, RGBA, double
 * buffered, depth buffer), same OpenGL state and the same frame as the
 * template. It presents frames until one has been presented while the
 * window is on the screen, then destroys its window and returns 0: freeglut
 * draws its first frame without waiting for the window to be mapped, and a
 * frame swapped into an unmapped window is never seen, so that frame does not
 * count.
 *
 * With BENCH_KEEP_OPEN=1 in the environment it stays open until the window
 * is closed (the idle benchmark); with BENCH_EXIT_AT_START=1 it returns at
 * once (the cost of loading it and its libraries). With BENCH_PHASES=1 it prints, on
 * standard error, the milliseconds since main began at the end of each step
 * ("phase NAME MS"). */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

static int windowWidth = 250;
static int windowHeight = 300;
static int windowId = 0;
static int windowShown = 0; /* the window has been reported visible */
static int done = 0;
static int keepOpen = 0;
static double startMs = 0;
static int phases = 0;

static double nowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void phase(const char *name)
{
    if (phases) fprintf(stderr, "phase %s %.3f\n", name, nowMs() - startMs);
}

static void drawScene(void)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, (double)windowWidth / (double)windowHeight, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glTranslatef(-1.5f, 0.0f, -6.0f);
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glEnd();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glEnd();
}

static void onDisplay(void)
{
    if (done) return;
    drawScene();
    glutSwapBuffers();
    if (windowShown && !keepOpen) {
        phase("frame");
        done = 1;
        glutDestroyWindow(windowId);
        glutLeaveMainLoop();
    }
}

static void onReshape(int width, int height)
{
    if (height == 0) height = 1;
    if (width == 0) width = 1;
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
}

static void onWindowStatus(int state)
{
    if (state != GLUT_HIDDEN && !windowShown) {
        windowShown = 1;
        glutPostRedisplay();
    }
}

int main(int argc, char **argv)
{
    startMs = nowMs();
    if (getenv("BENCH_EXIT_AT_START")) return 0;
    phases = getenv("BENCH_PHASES") != NULL;
    keepOpen = getenv("BENCH_KEEP_OPEN") != NULL;
    glutInit(&argc, argv);
    phase("init");
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(windowWidth, windowHeight);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    windowId = glutCreateWindow("Basic Template");
    phase("window");
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutWindowStatusFunc(onWindowStatus);
    glutMainLoop();
    phase("exit");
    return 0;
}
