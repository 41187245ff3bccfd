/* The template's picture drawn by a bare SDL2 program, for the start-up
 * benchmark: the same window, OpenGL state and frame as the template, with
 * no library in between. SDL_CreateWindow returns once the window is mapped,
 * so the first frame is presented on the screen; the program then destroys
 * its window and returns 0.
 *
 * With BENCH_PHASES=1 in the environment it prints, on standard error, the
 * milliseconds since main began at the end of each step ("phase NAME MS"),
 * for the benchmark's breakdown of where start-up time goes; with
 * BENCH_EXIT_AT_START=1 it returns at once (the cost of loading it and its
 * libraries). */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <GL/glu.h>

static int windowWidth = 250;
static int windowHeight = 300;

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

int main(int argc, char **argv)
{
    SDL_Window *window;
    SDL_GLContext gl;
    SDL_Event event;
    (void)argc;
    (void)argv;
    startMs = nowMs();
    if (getenv("BENCH_EXIT_AT_START")) return 0;
    phases = getenv("BENCH_PHASES") != NULL;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    phase("init");
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("Basic Template", 100, 100, windowWidth, windowHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    phase("window");
    gl = SDL_GL_CreateContext(window);
    if (!gl) return 1;
    phase("context");
    glShadeModel(GL_SMOOTH);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    while (SDL_PollEvent(&event)) {
    }
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    glViewport(0, 0, windowWidth, windowHeight);
    drawScene();
    SDL_GL_SwapWindow(window);
    phase("frame");
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    phase("exit");
    return 0;
}
