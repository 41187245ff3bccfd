/* The freeglut peer of timer_zel: one window, its first frame, a timer
 * that draws nothing, re-armed for the next multiple of 16 ms so that it
 * keeps the rate of the library's repeating timer; it prints its ticks on
 * close. */
#include <GL/freeglut.h>
#include <stdio.h>

static long ticks = 0;
static int due = 0;

static void onTick(int value)
{
    ++ticks;
    int now = glutGet(GLUT_ELAPSED_TIME);
    due += 16;
    if (due <= now) due = now + 16;
    glutTimerFunc((unsigned)(due - now), onTick, value);
}

static void onDisplay(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(250, 300);
    glutCreateWindow("Timer Bench");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutDisplayFunc(onDisplay);
    due = glutGet(GLUT_ELAPSED_TIME) + 16;
    glutTimerFunc(16, onTick, 0);
    glutMainLoop();
    printf("ticks %ld\n", ticks);
    return 0;
}
