// Core Triangle: modern OpenGL in a Zel window.
//
// One window, "Core Triangle", shows a triangle with a red, a green and a
// blue corner, blended across its face, on dark grey. The window asks for
// an OpenGL 3.3 core-profile context through two window properties before
// it opens; a core profile has no glBegin, matrices or fixed colours, so the
// triangle is a vertex buffer drawn through a vertex array object with a
// pair of GLSL 330 shaders. core_triangle.zel captures its frames for the
// frame test (frames/core_triangle).
#define GL_GLEXT_PROTOTYPES 1 // OpenGL 3 functions straight from libGL
#include <GL/gl.h>
#include <GL/glext.h>

#include <stdio.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static int32_t windowWidth = 240;
static int32_t windowHeight = 200;
static int32_t windowId = 0;

static GLuint program = 0;
static GLuint vertexArray = 0;
static GLuint vertexBuffer = 0;

// Each corner: x, y in clip coordinates, then red, green, blue.
static const GLfloat corners[] = {
    -0.8f, -0.8f, 1.0f, 0.0f, 0.0f, // bottom left: red
    0.8f,  -0.8f, 0.0f, 1.0f, 0.0f, // bottom right: green
    0.0f,  0.8f,  0.0f, 0.0f, 1.0f, // top: blue
};

static const char *vertexShaderSource =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "layout(location = 1) in vec3 colour;\n"
    "out vec3 cornerColour;\n"
    "void main() {\n"
    "    cornerColour = colour;\n"
    "    gl_Position = vec4(position, 0.0, 1.0);\n"
    "}\n";

static const char *fragmentShaderSource =
    "#version 330 core\n"
    "in vec3 cornerColour;\n"
    "out vec4 fragmentColour;\n"
    "void main() {\n"
    "    fragmentColour = vec4(cornerColour, 1.0);\n"
    "}\n";

// Compiles one shader; 0 (with the compiler's log on standard error) when
// it does not compile.
static GLuint compileShader(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, NULL, log);
        fprintf(stderr, "core_triangle: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The shader program and the triangle's vertex buffer, made once the
// window's context exists.
static int makeTriangle(void)
{
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexShaderSource);
    GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource);
    if (!vertexShader || !fragmentShader) return 0;
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDeleteShader(vertexShader); // the program keeps what it needs
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        fprintf(stderr, "core_triangle: the shaders do not link\n");
        return 0;
    }

    // A core profile draws only from a vertex array object.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    const GLsizei stride = 5 * sizeof(GLfloat);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (const void *)0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (const void *)(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(1);
    return 1;
}

static void freeTriangle(void)
{
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
        if (!makeTriangle()) zelDestroyWindow(context, window);
    } else if (flag == 0) {
        freeTriangle();
        zelDestroyWindow(context, window); // the loop ends with the last window
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    zelSwapWindowBuffers(context, window);
}

static void onReshape(ZelContext context, int32_t window, int32_t width, int32_t height)
{
    (void)context;
    (void)window;
    glViewport(0, 0, width, height); // clip coordinates span the whole window
}

int main(void)
{
    // Initialization: a context, the OpenGL version the window needs, the
    // window, the handlers.
    ZelContext context = 0;
    zelInitContext(&context);
    zelInitWindowProperty(context, ZEL_PROPERTY_GL_VERSION, 3, 3);
    zelInitWindowProperty(context, ZEL_PROPERTY_GL_PROFILE, ZEL_GL_CORE_PROFILE, 0);
    windowId = zelCreateWindowEx(context, "Core Triangle", windowX, windowY, windowWidth,
                                 windowHeight);
    if (!windowId) { // the library said why on standard error
        zelFreeContext(&context);
        return 1;
    }
    zelCreateCallback(context, onCreate);
    zelDisplayCallback(context, onDisplay);
    zelReshapeCallback(context, onReshape);

    // The main loop: everything happens in the handlers until it returns.
    zelMainLoop(context);

    // De-initialization: the context takes its window with it.
    zelFreeContext(&context);
    return 0;
}
