// Core Triangle: modern OpenGL in a Zel window.
//
// One window, "Core Triangle", shows a triangle with a red, a green and a
// blue corner, blended across its face, on dark grey. The window asks for
// an OpenGL 3.3 core-profile context through two window properties before
// it opens; a core profile has no glBegin, matrices or fixed colours, so the
// triangle is a vertex buffer drawn through a vertex array object with a
// pair of GLSL 330 shaders. core_triangle.zel captures its frames for the
// frame test (frames/core_triangle).
//
// OpenGL 3's functions come from zelGetProcAddress, once the window's
// context exists: Windows' opengl32.dll exports OpenGL 1.1's alone, so this
// is the way that works everywhere.
#include <GL/gl.h>
#include <GL/glext.h>

#include <stdio.h>

#include "zel.h"

static int32_t windowX = 100;
static int32_t windowY = 100;
static int32_t windowWidth = 240;
static int32_t windowHeight = 200;
static int32_t windowId = 0;

// The OpenGL 3 functions the triangle needs, called as gl.CreateShader(...).
static struct {
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
} gl;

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

// One function of the current context's driver; null (said on standard
// error, counted in `missing`) when it has none.
static int missing = 0;
static ZelGLFunction find(ZelContext context, const char *name)
{
    ZelGLFunction function = NULL;
    if (!zelGetProcAddress(context, name, &function)) {
        fprintf(stderr, "core_triangle: the driver has no %s\n", name);
        missing++;
    }
    return function;
}

// Finds every function of `gl`; 0 when one is missing.
static int findFunctions(ZelContext context)
{
    missing = 0;
    gl.CreateShader = (PFNGLCREATESHADERPROC)find(context, "glCreateShader");
    gl.ShaderSource = (PFNGLSHADERSOURCEPROC)find(context, "glShaderSource");
    gl.CompileShader = (PFNGLCOMPILESHADERPROC)find(context, "glCompileShader");
    gl.GetShaderiv = (PFNGLGETSHADERIVPROC)find(context, "glGetShaderiv");
    gl.GetShaderInfoLog = (PFNGLGETSHADERINFOLOGPROC)find(context, "glGetShaderInfoLog");
    gl.DeleteShader = (PFNGLDELETESHADERPROC)find(context, "glDeleteShader");
    gl.CreateProgram = (PFNGLCREATEPROGRAMPROC)find(context, "glCreateProgram");
    gl.AttachShader = (PFNGLATTACHSHADERPROC)find(context, "glAttachShader");
    gl.LinkProgram = (PFNGLLINKPROGRAMPROC)find(context, "glLinkProgram");
    gl.GetProgramiv = (PFNGLGETPROGRAMIVPROC)find(context, "glGetProgramiv");
    gl.UseProgram = (PFNGLUSEPROGRAMPROC)find(context, "glUseProgram");
    gl.DeleteProgram = (PFNGLDELETEPROGRAMPROC)find(context, "glDeleteProgram");
    gl.GenVertexArrays = (PFNGLGENVERTEXARRAYSPROC)find(context, "glGenVertexArrays");
    gl.BindVertexArray = (PFNGLBINDVERTEXARRAYPROC)find(context, "glBindVertexArray");
    gl.DeleteVertexArrays = (PFNGLDELETEVERTEXARRAYSPROC)find(context, "glDeleteVertexArrays");
    gl.GenBuffers = (PFNGLGENBUFFERSPROC)find(context, "glGenBuffers");
    gl.BindBuffer = (PFNGLBINDBUFFERPROC)find(context, "glBindBuffer");
    gl.BufferData = (PFNGLBUFFERDATAPROC)find(context, "glBufferData");
    gl.DeleteBuffers = (PFNGLDELETEBUFFERSPROC)find(context, "glDeleteBuffers");
    gl.VertexAttribPointer = (PFNGLVERTEXATTRIBPOINTERPROC)find(context, "glVertexAttribPointer");
    gl.EnableVertexAttribArray =
        (PFNGLENABLEVERTEXATTRIBARRAYPROC)find(context, "glEnableVertexAttribArray");
    return missing == 0;
}

// Compiles one shader; 0 (with the compiler's log on standard error) when
// it does not compile.
static GLuint compileShader(GLenum type, const char *source)
{
    GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, NULL);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024] = "";
        gl.GetShaderInfoLog(shader, sizeof log, NULL, log);
        fprintf(stderr, "core_triangle: shader does not compile: %s\n", log);
        gl.DeleteShader(shader);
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
    program = gl.CreateProgram();
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    gl.DeleteShader(vertexShader); // the program keeps what it needs
    gl.DeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        fprintf(stderr, "core_triangle: the shaders do not link\n");
        return 0;
    }

    // A core profile draws only from a vertex array object.
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    gl.GenBuffers(1, &vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    const GLsizei stride = 5 * sizeof(GLfloat);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (const void *)0);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (const void *)(2 * sizeof(GLfloat)));
    gl.EnableVertexAttribArray(1);
    return 1;
}

static void freeTriangle(void)
{
    gl.DeleteBuffers(1, &vertexBuffer);
    gl.DeleteVertexArrays(1, &vertexArray);
    gl.DeleteProgram(program);
}

static void onCreate(ZelContext context, int32_t window, int32_t flag)
{
    if (flag == 1) {
        glClearColor(0.15f, 0.15f, 0.15f, 1.0f);
        if (!findFunctions(context) || !makeTriangle()) zelDestroyWindow(context, window);
    } else if (flag == 0) {
        freeTriangle();
        zelDestroyWindow(context, window); // the loop ends with the last window
    }
}

static void onDisplay(ZelContext context, int32_t window)
{
    glClear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    gl.BindVertexArray(vertexArray);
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
