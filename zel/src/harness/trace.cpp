// The call trace (ZEL_TRACE), input recording (ZEL_RECORD), the frames kept
// for capture, and the PNG writer behind `capture`.
#include <GL/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "../data_file.h"
#include "../internal.h"
#include "../os/environment.h"
#include "../os/output.h"
#include "../platform/platform.h"
#include "../utf8.h"
#include "player.h"

namespace zel::harness {

namespace {

FILE *traceFile = nullptr;
bool errorLines = false;  // ZEL_TRACE_ERRORS=1: a line per reported error
// Held by every write to the trace, and by every look at it from a thread
// the contexts do not belong to; the owner thread alone opens and closes
// it, so its own unlocked look at the pointer meets no other writer.
std::mutex traceLock;
FILE *recordFile = nullptr;
unsigned long long framesSinceRecord = 0;
bool started = false;

// Every write to the trace or the recording runs with SIGXFSZ blocked: a
// file-size limit then ends the file with a reason (endLine) instead of
// ending the process.
void closeFiles() {
    const std::lock_guard<std::mutex> lock(traceLock);
    FileSizeSignalBlock fileSize;
    fileSize.block();
    if (traceFile) std::fclose(traceFile);
    if (recordFile) std::fclose(recordFile);
    traceFile = recordFile = nullptr;
}

FILE *openOutput(const char *variable) {
    const std::string path = os::environment(variable);
    if (path.empty()) return nullptr;
    std::string reason;
    FILE *file = os::openOutputFile(path.c_str(), reason);
    if (!file) {
        std::fprintf(stderr, "zel: %s=%s cannot be written: %s\n", variable,
                     shownName(path).c_str(), reason.c_str());
        return nullptr;
    }
    // Line-buffered, so that a line reaches the file whole (endLine
    // flushes each one).
    std::setvbuf(file, nullptr, _IOLBF, 0);
    return file;
}

// ZEL_GL takes two values; another is said once, so that a misspelt choice
// is not taken for the default in silence.
void checkGlChoice() {
    const std::string value = os::environment("ZEL_GL");
    if (value.empty() || value == "glx" || value == "sdl") return;
    std::fprintf(stderr, "zel: ZEL_GL=%s is not known and is ignored; the accepted values are "
                 "glx (the default) and sdl\n", shownName(value).c_str());
}

// Ends a line of the trace or the recording. A file that refuses the line
// (a full disk, /dev/full, an I/O error) is said once on standard error and
// closed: what it holds is all it gets, and the run goes on without it.
void endLine(FILE *&file, const char *variable) {
    // The flush passes the line on where the C library has no line
    // buffering (Windows'), so that a run that dies still leaves its last
    // lines; a line-buffered stream has nothing left to flush.
    if (std::fputc('\n', file) != EOF && std::fflush(file) == 0 && !std::ferror(file)) return;
    const int error = errno;
    std::fprintf(stderr, "zel: %s=%s cannot be written: %s; nothing more goes to it\n", variable,
                 shownName(os::environment(variable)).c_str(), std::strerror(error));
    std::fclose(file);
    file = nullptr;
}

void traceMatrix(const char *name, GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    std::fprintf(traceFile, " %s", name);
    for (GLfloat value : m) std::fprintf(traceFile, " %.6g", value);
}

void traceFrameState(const Window *window) {
    const std::lock_guard<std::mutex> lock(traceLock);
    FileSizeSignalBlock fileSize;
    fileSize.block();
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat clear[4] = {0, 0, 0, 0};
    GLint shade = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // A core profile has no texture enable, shade model or matrix stacks:
    // its frame lines end after the enables it has.
    const bool legacy = !window->coreProfile;
    if (legacy) glGetIntegerv(GL_SHADE_MODEL, &shade);
    std::fprintf(traceFile, "frame %d %llu viewport %d %d %d %d clear %.6g %.6g %.6g %.6g",
                 window->id, static_cast<unsigned long long>(window->framesPresented + 1),
                 viewport[0], viewport[1], viewport[2], viewport[3], clear[0], clear[1],
                 clear[2], clear[3]);
    const struct {
        const char *name;
        GLenum cap;
    } caps[] = {{"depth_test", GL_DEPTH_TEST},       {"blend", GL_BLEND},
                {"line_smooth", GL_LINE_SMOOTH},     {"polygon_smooth", GL_POLYGON_SMOOTH},
                {"texture_2d", GL_TEXTURE_2D},       {"cull_face", GL_CULL_FACE}};
    for (const auto &cap : caps)
        if (legacy || cap.cap != GL_TEXTURE_2D)
            std::fprintf(traceFile, " %s %d", cap.name, glIsEnabled(cap.cap) ? 1 : 0);
    if (legacy) {
        std::fprintf(traceFile, " shade_model %s", shade == GL_FLAT ? "flat" : "smooth");
        traceMatrix("projection", GL_PROJECTION_MATRIX);
        traceMatrix("modelview", GL_MODELVIEW_MATRIX);
    }
    endLine(traceFile, "ZEL_TRACE");
}

// Copies the back buffer, about to be presented, into the window's record.
void keepFrame(Window *window) {
    int width = window->width, height = window->height;
    if (width < 1 || height < 1) return;
    window->lastFrame.resize(size_t(width) * size_t(height) * 4);
    window->lastFrameWidth = width;
    window->lastFrameHeight = height;
    GLint readBuffer = 0, packAlignment = 4, packRowLength = 0, packSkipRows = 0,
          packSkipPixels = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &packSkipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &packSkipPixels);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, window->lastFrame.data());
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
}

}  // namespace

void startFromEnvironment() {
    if (started) return;
    started = true;
    os::openStandardStreams();
    checkGlChoice();
    {
        const std::lock_guard<std::mutex> lock(traceLock);
        traceFile = openOutput("ZEL_TRACE");
        errorLines = traceFile && os::environment("ZEL_TRACE_ERRORS") == "1";
    }
    recordFile = openOutput("ZEL_RECORD");
    if (recordFile) {
        FileSizeSignalBlock fileSize;
        fileSize.block();
        std::fputs("# input recorded by the Zel library", recordFile);
        endLine(recordFile, "ZEL_RECORD");
    }
    if (traceFile || recordFile) std::atexit(closeFiles);
    startScript();
}

bool tracing() { return traceFile != nullptr; }
bool tracingErrors() { return errorLines; }

namespace {

// One line of the trace, under the trace's lock.
void writeTraceLine(const char *format, va_list args) {
    const std::lock_guard<std::mutex> lock(traceLock);
    if (!traceFile) return;
    FileSizeSignalBlock fileSize;
    fileSize.block();
    std::vfprintf(traceFile, format, args);
    endLine(traceFile, "ZEL_TRACE");
}

}  // namespace

void traceLine(const char *format, ...) {
    if (!traceFile) return;  // the owner thread's look: no lock while not tracing
    va_list args;
    va_start(args, format);
    writeTraceLine(format, args);
    va_end(args);
}

void traceLineV(const char *format, va_list args) {
    if (!traceFile) return;
    writeTraceLine(format, args);
}

void traceLineFromAnyThread(const char *format, ...) noexcept {
    va_list args;
    va_start(args, format);
    try {
        writeTraceLine(format, args);
    } catch (...) {
        // A lock that cannot be taken: the line is left out.
    }
    va_end(args);
}

bool recording() { return recordFile != nullptr && !scripted(); }

void recordLine(const char *format, ...) {
    if (!recording()) return;
    FileSizeSignalBlock fileSize;
    fileSize.block();
    if (framesSinceRecord) std::fprintf(recordFile, "frames %llu\n", framesSinceRecord);
    framesSinceRecord = 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(recordFile, format, args);
    va_end(args);
    endLine(recordFile, "ZEL_RECORD");
}

void framePresenting(Window *window) {
    if (traceFile) traceFrameState(window);
    if (keepFrames()) keepFrame(window);
    // A repair of the window system's damage draws what the window showed:
    // not counted, so that a script's `frames` and a recording's counts mean
    // the same frames on a real window as headless, which has no damage.
    if (window->repairing) return;
    countFramePresented();
    framesSinceRecord++;
}

namespace {

// libpng's output: the bytes go to the file being replaced; a failed write
// ends the PNG through libpng's error path.
void writePngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto *file = static_cast<ReplacingFile *>(png_get_io_ptr(png));
    if (!file->write(data, length)) png_error(png, "write failed");
}

void flushPng(png_structp) {}

// libpng's own messages would add lines of their own to the caller's one.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePng(const std::string &path, const unsigned char *rgba, int width, int height,
              std::string &reason) {
    if (!rgba || width < 1 || height < 1) {
        reason = "no frame to write";
        return false;
    }
    ReplacingFile file;
    if (!file.open(path.c_str(), -1, reason)) {
        reason = shownName(path) + ": " + reason;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        reason = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // PNG rows run top first; the frame's run bottom first.
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(height - 1 - y) * size_t(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        reason = file.writeFailure();
        reason = shownName(path) + ": " + (reason.empty() ? "the PNG could not be encoded" : reason);
        return false;
    }
    png_set_write_fn(png, &file, writePngBytes, flushPng);
    // A window shows opaque pixels: the frame buffer's alpha is dropped.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!file.commit(reason)) {
        reason = shownName(path) + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace zel::harness
