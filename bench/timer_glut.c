/* The freeglut peer of timer_zel: one window, its first frame, a timer
 * re-armed every 16 ms that draws nothing; it prints its ticks on close. */
#include <GL/freeglut.h>
#include <stdio.h>

static long ticks = 0;

static void onTick(int value)
{
    ++ticks;
    glutTimerFunc(16, onTick, value);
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
    glutTimerFunc(16, onTick, 0);
    glutMainLoop();
    printf("ticks %ld\n", ticks);
    return 0;
}
