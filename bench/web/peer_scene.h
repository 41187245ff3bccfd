/* The scenes of the browser frame benchmark as a WebGL program draws them
 * through OpenGL ES 2.0, for the two peers (peer_glut.c, peer_glfw.c):
 *
 * - the cube: images' scene 1 (bench/cube_scene.h) with the same six
 *   textures, the same projection, translation and rotation (computed here,
 *   as ES has no matrix stack), one vertex buffer made once and a shader
 *   that modulates the texture by the colour, blended, depth-tested;
 * - the text: bufferedfont's frame, with each of its four texts rasterised
 *   once at the start with FreeType (the same fonts, 30 pixels, hinted,
 *   kerned, anti-aliased) into a texture, and drawn every frame as one
 *   textured quad at the place the library puts it: the block opaque, the
 *   three lines blended.
 *
 * Each frame ends with what the peer's swap is. */
#ifndef PEER_SCENE_H
#define PEER_SCENE_H

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kCubeSide = 300, kTextWidth = 400, kTextHeight = 200 };

static GLuint peerProgram, peerBuffer, peerTextures[7];
static GLint peerMatrix, peerColour, peerSampler;
static int peerText;

static GLuint peerShader(GLenum kind, const char *source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512];
        glGetShaderInfoLog(shader, sizeof log, NULL, log);
        printf("peer: shader: %s\n", log);
    }
    return shader;
}

static void peerMakeProgram(void) {
    static const char *vertex =
        "attribute vec3 position; attribute vec2 uv; uniform mat4 matrix; varying vec2 texel;\n"
        "void main() { texel = uv; gl_Position = matrix * vec4(position, 1.0); }\n";
    static const char *fragment =
        "precision mediump float; varying vec2 texel;\n"
        "uniform sampler2D sampler; uniform vec4 colour;\n"
        "void main() { gl_FragColor = texture2D(sampler, texel) * colour; }\n";
    peerProgram = glCreateProgram();
    glAttachShader(peerProgram, peerShader(GL_VERTEX_SHADER, vertex));
    glAttachShader(peerProgram, peerShader(GL_FRAGMENT_SHADER, fragment));
    glBindAttribLocation(peerProgram, 0, "position");
    glBindAttribLocation(peerProgram, 1, "uv");
    glLinkProgram(peerProgram);
    glUseProgram(peerProgram);
    peerMatrix = glGetUniformLocation(peerProgram, "matrix");
    peerColour = glGetUniformLocation(peerProgram, "colour");
    peerSampler = glGetUniformLocation(peerProgram, "sampler");
    glUniform1i(peerSampler, 0);
    glGenBuffers(1, &peerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, peerBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

/* Column-major 4x4 products, as OpenGL keeps them. */
static void peerMultiply(float *m, const double *by) {
    float out[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * by[c * 4 + k];
            out[c * 4 + r] = (float)sum;
        }
    memcpy(m, out, sizeof out);
}

/* --- The cube ------------------------------------------------------------------------------ */

static void peerInitCube(void) {
    static const float corners[6][4][5] = {
        {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}},
        {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}},
        {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}},
        {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}},
        {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}},
        {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}},
    };
    peerMakeProgram();
    /* position, then uv, per corner */
    float vertices[24 * 5];
    for (int i = 0; i < 24; ++i) {
        const float *c = corners[i / 4][i % 4];
        float v[5] = {c[2], c[3], c[4], c[0], c[1]};
        memcpy(vertices + i * 5, v, sizeof v);
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, (const void *)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, (const void *)12);
    /* bench/cube_scene.h's textures, byte for byte */
    static unsigned char pixels[128 * 128 * 4];
    glGenTextures(6, peerTextures + 1);
    for (int name = 1; name <= 6; ++name) {
        int side = name == 1 ? 64 : 128, depth = name == 5 ? 4 : 3;
        for (int i = 0; i < side * side; ++i)
            for (int c = 0; c < depth; ++c)
                pixels[i * depth + c] = (unsigned char)((i * (c + 3) + name * 40) & 0xFF);
        GLenum format = depth == 4 ? GL_RGBA : GL_RGB;
        glBindTexture(GL_TEXTURE_2D, peerTextures[name]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format, side, side, 0, format, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glDepthFunc(GL_LEQUAL);
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glViewport(0, 0, kCubeSide, kCubeSide);
    glUniform4f(peerColour, 1, 1, 1, 1);
}

/* gluPerspective(60, 1, 1, 100), glTranslatef(0, 0, -5),
 * glRotated(angle, 0.5, 0.7, 0.3). */
static void peerDrawCube(float angle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    double f = 1.0 / tan(30.0 * M_PI / 180.0), nearZ = 1.0, farZ = 100.0;
    /* clang-format off */
    float m[16] = {(float)f, 0, 0, 0, 0, (float)f, 0, 0, 0, 0, (float)((farZ + nearZ) / (nearZ - farZ)), -1,
                   0, 0, (float)(2 * farZ * nearZ / (nearZ - farZ)), 0};
    double translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    peerMultiply(m, translate);
    double x = 0.5, y = 0.7, z = 0.3, length = sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
    double a = angle * M_PI / 180.0, c = cos(a), s = sin(a), d = 1 - c;
    double rotate[16] = {x * x * d + c,     y * x * d + z * s, x * z * d - y * s, 0,
                         x * y * d - z * s, y * y * d + c,     y * z * d + x * s, 0,
                         x * z * d + y * s, y * z * d - x * s, z * z * d + c,     0,
                         0,                 0,                 0,                 1};
    /* clang-format on */
    peerMultiply(m, rotate);
    glUniformMatrix4fv(peerMatrix, 1, GL_FALSE, m);
    for (int face = 0; face < 6; ++face) {
        glBindTexture(GL_TEXTURE_2D, peerTextures[face + 1]);
        glDrawArrays(GL_TRIANGLE_FAN, face * 4, 4);
    }
}

/* --- The text ------------------------------------------------------------------------------ */

static const char *const peerSampleText = "AbcJji!@#$%^*;[1]{1}|";

/* A text's quad: the window rectangle its texture covers. */
static struct { int x, y, width, height; } peerQuads[4];

/* Rasterises the sample text in `path` at 30 pixels into texture `name`:
 * coverage summed over glyphs, the pen in 64ths rounded at each glyph,
 * kerning from the font. `opaque`: green times coverage, RGB, over the
 * line's box (the block); else green with coverage as alpha, over the ink
 * (a line). The quad's corner is the raster position less the pen's start
 * in the bitmap. */
static void peerRasteriseText(FT_Library library, const char *path, int name, int opaque,
                              int rasterX, int rasterY) {
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        printf("peer: no font %s\n", path);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 30);
    int count = (int)strlen(peerSampleText);
    struct {
        int width, rows;
        unsigned char *buffer;
    } *bitmaps = calloc((size_t)count, sizeof *bitmaps);
    int *lefts = calloc((size_t)count, sizeof(int)), *tops = calloc((size_t)count, sizeof(int));
    long pen = 0, minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    FT_UInt previous = 0;
    for (int i = 0; i < count; ++i) {
        FT_UInt index = FT_Get_Char_Index(face, (unsigned char)peerSampleText[i]);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += delta.x;
        }
        previous = index;
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap *bitmap = &face->glyph->bitmap;
        bitmaps[i].width = (int)bitmap->width, bitmaps[i].rows = (int)bitmap->rows;
        bitmaps[i].buffer = malloc((size_t)(bitmaps[i].width * bitmaps[i].rows) + 1);
        for (int y = 0; y < bitmaps[i].rows; ++y)
            memcpy(bitmaps[i].buffer + y * bitmaps[i].width, bitmap->buffer + y * bitmap->pitch,
                   (size_t)bitmaps[i].width);
        lefts[i] = (int)((pen + 32) >> 6) + face->glyph->bitmap_left;
        tops[i] = face->glyph->bitmap_top;
        if (bitmaps[i].width > 0 && bitmaps[i].rows > 0) {
            if (lefts[i] < minX) minX = lefts[i];
            if (lefts[i] + bitmaps[i].width > maxX) maxX = lefts[i] + bitmaps[i].width;
            if (tops[i] - bitmaps[i].rows < minY) minY = tops[i] - bitmaps[i].rows;
            if (tops[i] > maxY) maxY = tops[i];
        }
        pen += face->glyph->advance.x;
    }
    if (opaque) {
        /* the block spans the line's box too: the pen's run, the face's
         * ascender and descender */
        long run = (pen + 32) >> 6, ascender = (face->size->metrics.ascender + 32) >> 6,
             descender = (face->size->metrics.descender + 32) >> 6;
        if (minX > 0) minX = 0;
        if (maxX < run) maxX = run;
        if (minY > descender) minY = descender;
        if (maxY < ascender) maxY = ascender;
    }
    int width = (int)(maxX - minX), height = (int)(maxY - minY);
    unsigned char *coverage = calloc((size_t)(width * height), 1);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < bitmaps[i].rows; ++y)
            for (int x = 0; x < bitmaps[i].width; ++x) {
                /* row counted from the bottom, as the texture's rows go */
                int row = tops[i] - (int)minY - 1 - y, column = lefts[i] - (int)minX + x;
                unsigned sum =
                    coverage[row * width + column] + bitmaps[i].buffer[y * bitmaps[i].width + x];
                coverage[row * width + column] = (unsigned char)(sum > 255 ? 255 : sum);
            }
    unsigned char *rgba = malloc((size_t)(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        rgba[i * 4] = 0, rgba[i * 4 + 2] = 0;
        rgba[i * 4 + 1] = opaque ? coverage[i] : 255;
        rgba[i * 4 + 3] = opaque ? 255 : coverage[i];
    }
    glBindTexture(GL_TEXTURE_2D, peerTextures[name]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    /* The block is drawn at the raster position itself, a line with its
     * pen's start there. */
    peerQuads[name].x = opaque ? rasterX : rasterX + (int)minX;
    peerQuads[name].y = opaque ? rasterY : rasterY + (int)minY;
    peerQuads[name].width = width;
    peerQuads[name].height = height;
    for (int i = 0; i < count; ++i) free(bitmaps[i].buffer);
    free(bitmaps), free(lefts), free(tops), free(coverage), free(rgba);
    FT_Done_Face(face);
}

static void peerInitText(void) {
    peerText = 1;
    peerMakeProgram();
    glGenTextures(4, peerTextures);
    FT_Library library;
    FT_Init_FreeType(&library);
    peerRasteriseText(library, "/fonts/LiberationSerif-Regular.ttf", 0, 1, 1, 1);
    peerRasteriseText(library, "/fonts/LiberationSerif-Regular.ttf", 1, 0, 1, 40);
    peerRasteriseText(library, "/fonts/LiberationSans-Regular.ttf", 2, 0, 1, 80);
    peerRasteriseText(library, "/fonts/LiberationMono-Regular.ttf", 3, 0, 1, 120);
    FT_Done_FreeType(library);
    /* one quad a text, in window pixels */
    float vertices[4 * 4 * 5];
    for (int q = 0; q < 4; ++q) {
        float x0 = (float)peerQuads[q].x, y0 = (float)peerQuads[q].y;
        float x1 = x0 + (float)peerQuads[q].width, y1 = y0 + (float)peerQuads[q].height;
        float corners[4][5] = {
            {x0, y0, 0, 0, 0}, {x1, y0, 0, 1, 0}, {x1, y1, 0, 1, 1}, {x0, y1, 0, 0, 1}};
        memcpy(vertices + q * 20, corners, sizeof corners);
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, (const void *)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, (const void *)12);
    glClearColor(0, 0, 0, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kTextWidth, kTextHeight);
    glUniform4f(peerColour, 1, 1, 1, 1);
}

/* gluOrtho2D(0, 400, 0, 200); the block, then the three lines. */
static void peerDrawText(void) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float m[16] = {
        2.0f / kTextWidth, 0, 0, 0, 0, 2.0f / kTextHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(peerMatrix, 1, GL_FALSE, m);
    for (int q = 0; q < 4; ++q) {
        if (q == 1) glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, peerTextures[q]);
        glDrawArrays(GL_TRIANGLE_FAN, q * 4, 4);
    }
    glDisable(GL_BLEND);
}

static void peerFence(void) {
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

/* The last frame's picture, for the runner. */
static void peerPublish(void) {
    int width = peerText ? kTextWidth : kCubeSide, height = peerText ? kTextHeight : kCubeSide;
    unsigned char *rgba = malloc((size_t)(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bench_publish(rgba, width, height);
    free(rgba);
}

#endif
