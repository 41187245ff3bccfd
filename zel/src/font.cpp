// TrueType text for programs: the context's font options, its fonts, text
// drawn at the raster position and text rendered into pixel blocks.
//
// A drawn line is composed from the font's glyph cache, converted to the
// pixel format of option 26 in the raster colour, and written with
// glDrawPixels. The converted line is kept too (a few dozen per font), so
// that a line drawn again every frame costs one glDrawPixels and no
// rasterisation or conversion.
//
// Loads of one file share one face, glyph cache and line store within a
// context (keyed by the file's device, inode, size and modification time,
// so a file replaced on disk opens anew): a handle costs a small record.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>

#include "api_entry.h"
#include "bounds.h"
#include "data_file.h"
#include "errors.h"
#include "font_face.h"
#include "font_lookup.h"
#include "gl_format.h"
#include "gl_functions.h"
#include "harness/sink.h"
#include "internal.h"
#include "utf8.h"

namespace zel {

namespace {

// The finished lines a font keeps: at most 64, holding at most 8 MiB of
// pixels in all (a line of large text is a few MiB), so that text that
// changes every frame (a pointer position) cannot make the cache grow the
// program's memory.
constexpr size_t kLinesKept = 64;
constexpr size_t kLineBytesKept = 8 * 1024 * 1024;

struct FontOptions {
    text::RasterOptions raster;
    bool kerning = true;
    bool blend = true;
    GLenum format = GL_RGBA;
};

// A line ready for glDrawPixels: rows bottom first, no fill bytes, in
// `format` (option 26's, or RGBA for luminance text kept pre-tinted).
struct ConvertedLine {
    int width = 0, height = 0, originX = 0, originY = 0;
    GLenum format = GL_RGBA;
    std::unique_ptr<unsigned char[]> pixels;
    size_t bytes = 0;
    // Names these pixels for the layer that draws them (gl::nextPixelsKnownAs):
    // each line made takes a new one, and its pixels never change.
    uint64_t key = 0;
    uint64_t lastUse = 0;
    text::GlyphFailure failure;
};

// One font file as a context holds it, shared by all its loads.
struct FontFile {
    std::unique_ptr<text::Face> face;
    std::unordered_map<std::string, ConvertedLine> lines;
    size_t lineBytes = 0;  // pixels held by `lines`
    uint64_t useClock = 0;
    std::set<std::pair<bool, int>> failuresReported;  // (a hinting failure, FreeType's error)
    bool glyphCutReported = false, glyphLeftOutReported = false, lineCutReported = false;
};

struct Font {
    ZelFont handle = 0;
    std::string path;
    std::shared_ptr<FontFile> file;
};

}  // namespace

struct FontStore {
    FontOptions options;
    std::map<ZelFont, std::unique_ptr<Font>> fonts;
    std::map<FileIdentity, std::weak_ptr<FontFile>> files;
    ZelFont nextHandle = 1;
    // Pixel blocks of zelDrawBufferedFont, until zelFreeBufferedFont.
    std::map<unsigned char *, std::unique_ptr<unsigned char[]>> blocks;
};

namespace {

FontStore &storeOf(Context *context) {
    if (!context->fonts) context->fonts = new FontStore;
    return *context->fonts;
}

Font *fontFor(Context *context, ZelFont handle) {
    if (!context || !context->fonts) return nullptr;
    auto found = context->fonts->fonts.find(handle);
    return found == context->fonts->fonts.end() ? nullptr : found->second.get();
}

int componentsOf(GLenum format) {
    switch (format) {
        case GL_RGB:
        case GL_BGR: return 3;
        case GL_RGBA:
        case GL_BGRA: return 4;
        case GL_LUMINANCE: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        default: return 0;
    }
}

// Luminance formats carry no colour: the raster colour reaches them
// through the pixel-transfer scales when they are drawn.
bool isLuminance(GLenum format) {
    return format == GL_LUMINANCE || format == GL_LUMINANCE_ALPHA;
}

// Luminance text takes its colour from the pixel-transfer scales, which make
// the driver convert every pixel through floating point. When each component
// of the colour is exactly 0 or 1 the scaled pixel is the coverage or 0 in
// each channel, which a pre-tinted RGBA pixel holds exactly, and RGBA is
// drawn without any transfer. White needs no scale at all and stays
// luminance, a quarter of the bytes. Other colours keep the scales, whose
// rounding a tint in bytes would not match.
bool tintedAsRgba(GLenum format, const float colour[4]) {
    if (!isLuminance(format)) return false;
    bool white = true;
    for (int i = 0; i < 4; ++i) {
        if (colour[i] != 0.0f && colour[i] != 1.0f) return false;
        white = white && colour[i] == 1.0f;
    }
    return !white;
}

int toByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return int(value * 255.0f + 0.5f);
}

// What each coverage value becomes in `format`. Colour formats hold the
// colour with the coverage premultiplied into it (and into alpha), rounded
// to nearest; luminance formats hold the coverage alone. `tinted`:
// luminance text as RGBA in a colour of 0s and 1s (0 or 255 in `colour`),
// what the transfer scales make of GL_LUMINANCE (alpha 1, scaled) and of
// GL_LUMINANCE_ALPHA (alpha the coverage, scaled).
text::PixelTable makePixelTable(GLenum format, const int colour[4], bool tinted) {
    text::PixelTable table;
    table.bytes = tinted ? 4 : componentsOf(format);
    int r = colour[0], g = colour[1], b = colour[2], a = colour[3];
    if (format == GL_BGR || format == GL_BGRA) std::swap(r, b);
    for (int c = 0; c < 256; ++c) {
        unsigned char *out = table.pixel[c];
        auto byte = [](int value) { return static_cast<unsigned char>(value); };
        if (tinted) {
            out[0] = byte(colour[0] ? c : 0);
            out[1] = byte(colour[1] ? c : 0);
            out[2] = byte(colour[2] ? c : 0);
            out[3] = byte(format == GL_LUMINANCE_ALPHA ? (colour[3] ? c : 0) : colour[3] ? 255 : 0);
            continue;
        }
        switch (format) {
            case GL_RGB:
            case GL_BGR:
                out[0] = byte((r * c + 127) / 255);
                out[1] = byte((g * c + 127) / 255);
                out[2] = byte((b * c + 127) / 255);
                break;
            case GL_RGBA:
            case GL_BGRA: {
                int ca = (c * a + 127) / 255;
                out[0] = byte((r * ca + 127) / 255);
                out[1] = byte((g * ca + 127) / 255);
                out[2] = byte((b * ca + 127) / 255);
                out[3] = byte(ca);
                break;
            }
            case GL_LUMINANCE_ALPHA: out[0] = out[1] = byte(c); break;
            default: out[0] = byte(c); break;
        }
    }
    table.identity = table.bytes == 1;
    if (!tinted && (format == GL_RGBA || format == GL_BGRA)) {
        table.premultiplied = true;
        unsigned char ordered[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
        std::copy(ordered, ordered + 4, table.colour);
    }
    return table;
}

// The table of the last format and colour asked for: text is drawn in few
// colours, and a line of small text costs little more than its table.
const text::PixelTable &pixelTable(GLenum format, const int colour[4], bool tinted) {
    struct Last {
        GLenum format = 0;
        int colour[4] = {-1, -1, -1, -1};
        bool tinted = false;
        text::PixelTable table;
    };
    thread_local Last last;
    if (last.format != format || last.tinted != tinted ||
        !std::equal(colour, colour + 4, last.colour)) {
        last.table = makePixelTable(format, colour, tinted);
        last.format = format;
        last.tinted = tinted;
        std::copy(colour, colour + 4, last.colour);
    }
    return last.table;
}

// The line in the font's store of converted lines, composed and converted
// on a miss; a line too large to keep is made in `scratch`.
// `tinted`: luminance text kept as RGBA in the colour (tintedAsRgba).
const ConvertedLine &lineFor(FontFile &font, ZelFont handle, const FontOptions &options,
                             const std::string &text, const int colour[4], bool tinted,
                             ConvertedLine &scratch) {
    std::string key = text;
    key.push_back('\0');
    int tint[4] = {colour[0], colour[1], colour[2], colour[3]};
    if (isLuminance(options.format) && !tinted) tint[0] = tint[1] = tint[2] = tint[3] = 0;
    GLenum format = tinted ? GLenum(GL_RGBA) : options.format;
    int parts[] = {options.raster.pixelSize,
                   options.raster.monochrome,
                   options.raster.unhinted,
                   options.raster.bold,
                   options.kerning,
                   int(options.format),
                   int(tinted),
                   tint[0],
                   tint[1],
                   tint[2],
                   tint[3]};
    key.append(reinterpret_cast<const char *>(parts), sizeof parts);
    font.useClock++;
    auto found = font.lines.find(key);
    if (found != font.lines.end()) {
        found->second.lastUse = font.useClock;
        return found->second;
    }
    uint64_t before = font.face->glyphsRasterised();
    text::LineLayout layout;
    font.face->layoutLine(text, options.raster, options.kerning, false, layout);
    // The line is made first, then the least recently drawn lines make
    // room for it; a line larger than the whole store is made for this
    // draw alone.
    size_t bytes = size_t(layout.width) * size_t(layout.height) * size_t(componentsOf(format));
    std::unique_ptr<unsigned char[]> pixels(bytes ? new unsigned char[bytes] : nullptr);
    const text::PixelTable &table = pixelTable(options.format, tint, tinted);
    font.face->drawLine(layout, table, pixels.get());
    // Glyphs made to place the line and again to draw it, if the cache let
    // them go in between.
    uint64_t made = font.face->glyphsRasterised() - before;
    if (made)
        harness::traceLine("font %u rasterised %llu glyphs at %dpx", handle,
                           static_cast<unsigned long long>(made), options.raster.pixelSize);
    bool keep = bytes <= kLineBytesKept;
    while (keep && !font.lines.empty() &&
           (font.lines.size() >= kLinesKept || font.lineBytes + bytes > kLineBytesKept)) {
        auto oldest = font.lines.begin();
        for (auto it = font.lines.begin(); it != font.lines.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        font.lineBytes -= oldest->second.bytes;
        font.lines.erase(oldest);
    }
    ConvertedLine &line = keep ? font.lines[key] : scratch;
    line.width = layout.width;
    line.height = layout.height;
    line.originX = layout.originX;
    line.originY = layout.originY;
    line.format = format;
    line.lastUse = font.useClock;
    line.failure = layout.failure;
    line.pixels = std::move(pixels);
    line.bytes = bytes;
    static std::atomic<uint64_t> lastKey{0};
    line.key = ++lastKey;
    if (keep) font.lineBytes += bytes;
    return line;
}

// The text as the trace shows it: printable ASCII as is, other bytes as \xNN.
std::string traceText(const char *text) {
    std::string out;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        if (*c >= 32 && *c < 127 && *c != '\\') {
            out.push_back(char(*c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", *c);
            out += escaped;
        }
    }
    return out;
}

// Writes the line with its pen start at the raster position. Every piece of
// state changed here is restored from the attribute stacks before return;
// the raster position is restored with the current state, so it stays where
// the program set it.
constexpr size_t kBandBytes = 4 * 1024 * 1024;

bool drawLine(const Call &call, const ConvertedLine &line, const FontOptions &options,
              const float colour[4]) {
    GLint depth = 0, maxDepth = 0, clientDepth = 0, maxClientDepth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &maxDepth);
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &clientDepth);
    glGetIntegerv(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH, &maxClientDepth);
    if (depth >= maxDepth || clientDepth >= maxClientDepth) {
        call.ignored(ZEL_ERROR_WRONG_STATE, "the program filled the OpenGL attribute stack");
        return false;
    }
    glPushAttrib(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLint unpackBuffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    if (unpackBuffer) gl::bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    bool tinted = isLuminance(line.format);
    glPixelTransferf(GL_RED_SCALE, tinted ? colour[0] : 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, tinted ? colour[1] : 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, tinted ? colour[2] : 1.0f);
    glPixelTransferf(GL_ALPHA_SCALE, tinted ? colour[3] : 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelZoom(1.0f, 1.0f);
    // Text is drawn in the window's plane: none of the program's fragment
    // stages apply to it except the scissor box and the colour mask.
    const GLenum off[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST,    GL_FOG,
                          GL_TEXTURE_1D, GL_TEXTURE_2D,   GL_COLOR_LOGIC_OP};
    for (GLenum cap : off) glDisable(cap);
    if (options.blend) {
        glEnable(GL_BLEND);
        gl::blendEquation(GL_FUNC_ADD);
        // Premultiplied pixels: alpha formats composite exactly; formats
        // without alpha add their colour where the frame buffer lacks it.
        bool alpha = componentsOf(options.format) % 2 == 0;
        glBlendFunc(GL_ONE, alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR);
    } else {
        glDisable(GL_BLEND);
    }
    // In bands of whole rows, each a plain block of its own: the driver
    // converts each glDrawPixels whole into a temporary of its own, so a
    // line as large as the limits allow would otherwise cost several times
    // its size once more, and a block that is not contiguous (a row length
    // and skipped pixels) takes its slow path. glBitmap moves the raster
    // position by whole pixels, so the bands meet exactly.
    size_t rowBytes = size_t(line.width) * size_t(componentsOf(line.format));
    int bandRows = int(std::clamp<size_t>(kBandBytes / rowBytes, 1, size_t(line.height)));
    int movedY = 0;  // how far the raster position has moved from the pen start
    for (int y = 0; y < line.height; y += bandRows) {
        int moveX = y == 0 ? -line.originX : 0;
        glBitmap(0, 0, 0.0f, 0.0f, float(moveX), float(y - line.originY - movedY), nullptr);
        movedY = y - line.originY;
        const unsigned char *band = line.pixels.get() + size_t(y) * rowBytes;
        gl::nextPixelsKnownAs(line.key, band);
        glDrawPixels(line.width, std::min(bandRows, line.height - y), line.format, GL_UNSIGNED_BYTE,
                     band);
    }

    if (unpackBuffer) gl::bindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPopClientAttrib();
    glPopAttrib();
    return true;
}

// A character as the lines about its glyph name it: 'A', or U+00E9.
std::string characterName(unsigned char code) {
    char name[16];
    if (code < 127)
        std::snprintf(name, sizeof name, "'%c'", code);
    else
        std::snprintf(name, sizeof name, "U+%04X", code);
    return name;
}

// Says what went wrong in a line's glyphs, once per font file and cause
// (text drawn every frame says it once); false when a glyph is missing,
// and then neither drawing call draws the text. A glyph cut to the ink
// limits, or a line cut at the coverage limit, is said and drawn.
bool glyphsMade(const Call &call, const Font &font, const text::GlyphFailure &failure,
                int pixelSize) {
    if (failure.cutCode && !font.file->glyphCutReported) {
        font.file->glyphCutReported = true;
        const text::InkLimits limits = text::inkLimits(pixelSize);
        sayError(call.handle, ZEL_ERROR_FONT_GLYPH,
                 "font \"%s\": the glyph of %s at %d px reaches beyond the %d x %d pixels a "
                 "glyph may cover; it is cut to them",
                 font.path.c_str(), characterName(failure.cutCode).c_str(), pixelSize,
                 limits.left + limits.right, limits.below + limits.above);
    }
    if (failure.leftOutCode && !font.file->glyphLeftOutReported) {
        font.file->glyphLeftOutReported = true;
        sayError(call.handle, ZEL_ERROR_FONT_GLYPH,
                 "font \"%s\": the glyph of %s at %d px reaches further than FreeType draws "
                 "(%ld pixels from its origin); it is left out",
                 font.path.c_str(), characterName(failure.leftOutCode).c_str(), pixelSize,
                 text::kMaxOutlineReach);
    }
    if (failure.lineCut && !font.file->lineCutReported) {
        font.file->lineCutReported = true;
        sayError(call.handle, ZEL_ERROR_FONT_GLYPH,
                 "font \"%s\": the glyphs of a line at %d px would cover more than %lld pixels; "
                 "the text is cut there",
                 font.path.c_str(), pixelSize, text::lineCoverageLimit(pixelSize));
    }
    if (failure.hintingError &&
        font.file->failuresReported.insert({true, failure.hintingError}).second)
        sayError(call.handle, ZEL_ERROR_FONT_GLYPH,
                 "font \"%s\": its hinting fails (%s); its glyphs are drawn unhinted",
                 font.path.c_str(), text::failureText(failure.hintingError).c_str());
    if (!failure.error) return true;
    if (font.file->failuresReported.insert({false, failure.error}).second)
        sayError(call.handle, ZEL_ERROR_FONT_GLYPH,
                 "font \"%s\": the glyph of %s cannot be made (%s); text with it is not drawn",
                 font.path.c_str(), characterName(failure.code).c_str(),
                 text::failureText(failure.error).c_str());
    return false;
}

int32_t fontMode(const Call &call, ZelContext context, int32_t option, int32_t value) {
    call.trace("%u %d %d", context, option, value);
    Context *found = call.context(context);
    if (!found) return 0;
    FontOptions &options = storeOf(found).options;
    switch (option) {
        case 1: options.raster.monochrome = value != 0; return 1;
        case 11: options.raster.unhinted = value != 0; return 1;
        case 20:
            if (value < 1 || value > ZEL_FONT_MAX_PIXEL_SIZE) {
                call.ignored(ZEL_ERROR_INVALID_VALUE,
                             "the pixel size (option 20) lies outside 1 to " ZEL_BOUND_TEXT(
                                 ZEL_FONT_MAX_PIXEL_SIZE));
                return 0;
            }
            options.raster.pixelSize = value;
            return 1;
        case 22: options.kerning = value != 0; return 1;
        case 23: options.blend = value != 0; return 1;
        case 26:
            if (!componentsOf(GLenum(value))) {
                call.ignored(ZEL_ERROR_INVALID_VALUE,
                             "the pixel format (option 26) is not one the text supports");
                return 0;
            }
            options.format = GLenum(value);
            return 1;
        case 27:
            if (value < 0 || value > ZEL_FONT_MAX_BOLD) {
                call.ignored(ZEL_ERROR_INVALID_VALUE,
                             "the emboldening (option 27) lies outside 0 to " ZEL_BOUND_TEXT(
                                 ZEL_FONT_MAX_BOLD));
                return 0;
            }
            options.raster.bold = value;
            return 1;
        default: call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown option"); return 0;
    }
}

// Opens the font file a load names, for reading: the working directory's
// entry of that name when there is one (readable or not: it is the font),
// else the system's font for the name. Not open, with a reason, when there
// is none or it cannot be opened.
ReadableFile openFontFile(const char *fileName, std::string &path, std::string &reason) {
    // A name with a directory is that file alone, relative to the working
    // directory or absolute; the system's fonts are not searched.
    if (hasDirectoryPart(fileName)) {
        path = fileName;
        return openDataFile(fileName, reason);
    }
    // Only a name that is not there at all falls through to the system's
    // fonts; a link to nothing or a file that cannot be read fails.
    const Entry entry = *fileName ? directoryEntry(fileName) : Entry::Missing;
    if (entry != Entry::Missing) {
        path = fileName;
        ReadableFile file = openDataFile(fileName, reason);
        if (!file.isOpen() && entry == Entry::DanglingLink)
            reason = "a symbolic link to a file that does not exist";
        return file;
    }
    path = *fileName ? text::systemFontFor(fileName) : std::string();
    if (path.empty()) {
        reason = "not in the working directory nor among the system's fonts";
        return ReadableFile();
    }
    return openDataFile(path.c_str(), reason);
}

// The context's face for the open file, shared with earlier loads of the
// same file or opened now.
std::shared_ptr<FontFile> fontFileFor(FontStore &store, ReadableFile opened, std::string &reason) {
    FileIdentity key;
    if (!opened.identity(key, reason)) return nullptr;
    auto known = store.files.find(key);
    if (known != store.files.end()) {
        if (std::shared_ptr<FontFile> shared = known->second.lock()) return shared;
    }
    std::unique_ptr<text::Face> face = text::Face::openFile(std::move(opened), key.size, reason);
    if (!face) return nullptr;
    auto file = std::make_shared<FontFile>();
    file->face = std::move(face);
    store.files[key] = file;
    return file;
}

ZelFont loadFont(const Call &call, ZelContext context, const char *fileName, int32_t mode) {
    Context *found = contextForHandle(context);
    if (!found || !fileName) {
        call.trace("%u = 0", context);
        call.ignored(found ? ZEL_ERROR_NULL_ARGUMENT : ZEL_ERROR_UNKNOWN_CONTEXT,
                     "unknown context or null file name");
        return 0;
    }
    std::string path, reason;
    std::shared_ptr<FontFile> file;
    FontStore &store = storeOf(found);
    if (mode != 1) {
        reason = "mode " + std::to_string(mode) + " is not supported (pass 1)";
    } else {
        ReadableFile opened = openFontFile(fileName, path, reason);
        if (opened.isOpen()) file = fontFileFor(store, std::move(opened), reason);
    }
    if (!file) {
        sayError(context, ZEL_ERROR_FONT_NOT_LOADED, "font \"%s\" could not be loaded: %s",
                 shownName(fileName).c_str(), reason.c_str());
        call.trace("%u \"%s\" = 0", context, traceText(fileName).c_str());
        return 0;
    }
    auto font = std::make_unique<Font>();
    font->handle = store.nextHandle++;
    font->path = path;
    font->file = std::move(file);
    ZelFont handle = font->handle;
    store.fonts[handle] = std::move(font);
    call.trace("%u \"%s\" = %u %s", context, traceText(fileName).c_str(), handle, path.c_str());
    return handle;
}

int32_t drawFont(const Call &call, ZelContext context, ZelFont font, const char *text,
                 int32_t flag) {
    Context *found = contextForHandle(context);
    if (!found || !text) {
        call.trace("%u %u", context, font);
        call.ignored(found ? ZEL_ERROR_NULL_ARGUMENT : ZEL_ERROR_UNKNOWN_CONTEXT,
                     "unknown context or null text");
        return 0;
    }
    if (coreProfileCurrent(found)) {
        // No raster position, pixel transfer or attribute stack in a core
        // profile: every call of the drawing would be an OpenGL error.
        call.trace("%u %u core \"%s\"", context, font, traceText(text).c_str());
        call.ignored(ZEL_ERROR_WRONG_STATE, "a core-profile OpenGL context has no raster position");
        return 0;
    }
    GLint valid = GL_FALSE;
    GLfloat position[4] = {0, 0, 0, 0};
    if (anyLiveWindow(found)) {
        glGetIntegerv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    }
    if (harness::tracing()) {
        if (valid)
            call.trace("%u %u %g %g \"%s\"", context, font, double(position[0]),
                       double(position[1]), traceText(text).c_str());
        else
            call.trace("%u %u invalid \"%s\"", context, font, traceText(text).c_str());
    }
    Font *drawn = fontFor(found, font);
    // Handle 0 (a font that did not load) and an invalid raster position
    // draw nothing, as OpenGL draws nothing there.
    if (!drawn || flag != 1 || !valid) return 0;
    GLfloat colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    int colourBytes[4] = {toByte(colour[0]), toByte(colour[1]), toByte(colour[2]),
                          toByte(colour[3])};
    const FontOptions &options = storeOf(found).options;
    ConvertedLine scratch;
    const ConvertedLine &line = lineFor(*drawn->file, drawn->handle, options, text, colourBytes,
                                        tintedAsRgba(options.format, colour), scratch);
    if (!glyphsMade(call, *drawn, line.failure, options.raster.pixelSize)) return 0;
    if (line.width == 0) return 1;
    return drawLine(call, line, options, colour) ? 1 : 0;
}

int32_t drawBufferedFont(const Call &call, ZelContext context, ZelFont font, const char *text,
                         ZelFontBuffer *buffer) {
    call.trace("%u %u \"%s\"", context, font, text ? traceText(text).c_str() : "");
    Context *found = contextForHandle(context);
    if (!found || !buffer) {
        call.ignored(found ? ZEL_ERROR_NULL_ARGUMENT : ZEL_ERROR_UNKNOWN_CONTEXT,
                     "unknown context or null record");
        return 0;
    }
    *buffer = ZelFontBuffer();
    Font *drawn = fontFor(found, font);
    if (!drawn || !text) return 0;
    FontStore &store = storeOf(found);
    const FontOptions &options = store.options;
    // The block takes the current colour; without a window there is no
    // OpenGL state to read, and the text is white.
    GLfloat colour[4] = {1, 1, 1, 1};
    if (anyLiveWindow(found) && !coreProfileCurrent(found)) glGetFloatv(GL_CURRENT_COLOR, colour);
    int colourBytes[4] = {toByte(colour[0]), toByte(colour[1]), toByte(colour[2]),
                          toByte(colour[3])};
    text::LineLayout layout;
    drawn->file->face->layoutLine(text, options.raster, options.kerning, true, layout);
    if (!glyphsMade(call, *drawn, layout.failure, options.raster.pixelSize)) return 0;
    if (layout.width == 0 || layout.height == 0) return 0;
    size_t bytes =
        size_t(layout.width) * size_t(layout.height) * size_t(componentsOf(options.format));
    std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]);
    drawn->file->face->drawLine(layout, pixelTable(options.format, colourBytes, false),
                                block.get());
    unsigned char *pixels = block.get();
    store.blocks[pixels] = std::move(block);
    buffer->pixels = pixels;
    buffer->width = layout.width;
    buffer->height = layout.height;
    buffer->format = options.format;
    return 1;
}

int32_t freeBufferedFont(const Call &call, ZelContext context, ZelFontBuffer *buffer) {
    call.trace("%u", context);
    Context *found = contextForHandle(context);
    if (!found || !buffer) {
        call.ignored(found ? ZEL_ERROR_NULL_ARGUMENT : ZEL_ERROR_UNKNOWN_CONTEXT,
                     "unknown context or null record");
        return 0;
    }
    if (!buffer->pixels) return 1;  // an empty record: nothing to release
    // Only blocks this context made are released: a pointer the library
    // did not hand out is never freed.
    if (!found->fonts || !found->fonts->blocks.count(buffer->pixels)) {
        call.ignored(ZEL_ERROR_INVALID_VALUE, "the record holds no block of this context");
        return 0;
    }
    found->fonts->blocks.erase(buffer->pixels);
    *buffer = ZelFontBuffer();
    return 1;
}

}  // namespace

void releaseFonts(Context *context) {
    delete context->fonts;
    context->fonts = nullptr;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelFontMode(ZelContext context, int32_t option, int32_t value) {
    return apiEntry(__func__, context, 0,
                    [&](const Call &call) { return fontMode(call, context, option, value); });
}

ZelFont zelLoadFont(ZelContext context, const char *fileName, int32_t mode, int32_t *reserved1,
                    int32_t *reserved2) {
    (void)reserved1;  // reserved: never read nor written
    (void)reserved2;
    return apiEntry(__func__, context, ZelFont(0),
                    [&](const Call &call) { return loadFont(call, context, fileName, mode); });
}

int32_t zelDrawFont(ZelContext context, ZelFont font, const char *text, int32_t flag) {
    return apiEntry(__func__, context, 0,
                    [&](const Call &call) { return drawFont(call, context, font, text, flag); });
}

int32_t zelDrawBufferedFont(ZelContext context, ZelFont font, const char *text,
                            ZelFontBuffer *buffer) {
    // A block that cannot be made leaves the record empty.
    return apiEntry(__func__, context, 0, [&](const Call &call) {
        return drawBufferedFont(call, context, font, text, buffer);
    });
}

int32_t zelFreeBufferedFont(ZelContext context, ZelFontBuffer *buffer) {
    return apiEntry(__func__, context, 0,
                    [&](const Call &call) { return freeBufferedFont(call, context, buffer); });
}

}  // extern "C"
