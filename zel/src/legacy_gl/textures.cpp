// Texture objects under the program's names, their images converted to the
// RGBA that ES takes, their parameters and the texture environment.
#include <algorithm>
#include <cmath>

#include "entry_points.h"
#include "state.h"

namespace zel::legacy_gl {
namespace {

// The base format of an OpenGL 1.1 internal format; 0 when it is none.
GLenum baseOf(GLint internalformat) {
    // Sized formats collapse to what their channels mean: GL_RGB5_A1 gives GL_RGBA, for instance.
    // The plain numbers 1 to 4 are the component counts that OpenGL 1.0 took here. The 0 for an
    // unknown format is what glTexImage2D turns into GL_INVALID_VALUE.
    switch (internalformat) {
        case 1:
        case GL_LUMINANCE:
        case GL_LUMINANCE4:
        case GL_LUMINANCE8: return GL_LUMINANCE;
        case 2:
        case GL_LUMINANCE_ALPHA:
        case GL_LUMINANCE4_ALPHA4:
        case GL_LUMINANCE8_ALPHA8: return GL_LUMINANCE_ALPHA;
        case 3:
        case GL_RGB:
        case GL_R3_G3_B2:
        case GL_RGB4:
        case GL_RGB5:
        case GL_RGB8: return GL_RGB;
        case 4:
        case GL_RGBA:
        case GL_RGBA2:
        case GL_RGBA4:
        case GL_RGB5_A1:
        case GL_RGBA8: return GL_RGBA;
        case GL_ALPHA:
        case GL_ALPHA4:
        case GL_ALPHA8: return GL_ALPHA;
        default: return 0;
    }
}

// Keeps of an RGBA block what the base format keeps, as texturing reads
// it: luminance from red, the rest at their defaults.
void keepBase(GLenum base, std::vector<uint8_t> &rgba) {
    // The size must be a multiple of four; an empty block passes through untouched. A texel (200,
    // 10, 30, 128) becomes (200, 200, 200, 255) as luminance, (200, 200, 200, 128) as luminance
    // with alpha, (200, 10, 30, 255) as RGB and (0, 0, 0, 128) as alpha.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint8_t *p = &rgba[i];
        switch (base) {
            case GL_LUMINANCE:
                p[1] = p[2] = p[0];
                p[3] = 255;
                break;
            case GL_LUMINANCE_ALPHA: p[1] = p[2] = p[0]; break;
            case GL_RGB: p[3] = 255; break;
            case GL_ALPHA: p[0] = p[1] = p[2] = 0; break;
            default: break;
        }
    }
}

// The image call's checks shared by both calls; the texture bound.
Texture *imageTarget(State &s, GLenum target, GLint level, GLsizei width, GLsizei height) {
    // On null the error is already set, so callers just return.
    if (target != GL_TEXTURE_2D) {
        setError(s, GL_INVALID_ENUM);
        return nullptr;
    }
    // The level stops at 31 because it becomes a shift into the 32-bit mask `levels`; a larger
    // shift would be undefined. The size limit is the same for each level.
    if (level < 0 || level > 31 || width < 0 || height < 0 || width > s.maxTextureSize ||
        height > s.maxTextureSize) {
        setError(s, GL_INVALID_VALUE);
        return nullptr;
    }
    // Drawing already batched was issued against the old image, so it goes out before the caller
    // replaces any texels.
    flushBatch(s);
    return &boundTexture(s);
}

// Both glTexParameteri and glTexParameterf end here. Values are checked first, so a rejected one
// never reaches ES or flushes the batch.
void parameter(GLenum target, GLenum pname, GLint value) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (target != GL_TEXTURE_2D) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    switch (pname) {
        case GL_TEXTURE_MIN_FILTER:
            switch (value) {
                case GL_NEAREST:
                case GL_LINEAR:
                case GL_NEAREST_MIPMAP_NEAREST:
                case GL_LINEAR_MIPMAP_NEAREST:
                case GL_NEAREST_MIPMAP_LINEAR:
                case GL_LINEAR_MIPMAP_LINEAR: break;
                default: setError(*s, GL_INVALID_ENUM); return;
            }
            // The minifying filter is also recorded in the Texture; the magnifying filter and the
            // wrap modes are only passed on to ES.
            boundTexture(*s).minFilter = GLenum(value);
            break;
        case GL_TEXTURE_MAG_FILTER:
            // Magnification never reads mipmaps, so the four mipmap filters are errors here.
            if (value != GL_NEAREST && value != GL_LINEAR) {
                setError(*s, GL_INVALID_ENUM);
                return;
            }
            break;
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
            // ES has no border to clamp to: GL_CLAMP is taken as clamping to the
            // edge, which it equals for a texture without a border sampled by
            // nearest texels.
            if (value == GLint(GL_CLAMP)) value = GL_CLAMP_TO_EDGE;
            if (value != GL_REPEAT && value != GL_CLAMP_TO_EDGE && value != GL_MIRRORED_REPEAT) {
                setError(*s, GL_INVALID_ENUM);
                return;
            }
            break;
        case GL_TEXTURE_PRIORITY:
        case GL_TEXTURE_BORDER_COLOR: return;  // taken, no effect
        default: setError(*s, GL_INVALID_ENUM); return;
    }
    flushBatch(*s);
    // Only checked filters and wrap modes get this far, with GL_CLAMP already replaced. ES applies
    // the value to the texture it has bound.
    ES(glTexParameteri)(GL_TEXTURE_2D, pname, value);
}

// `values` must hold one float for the mode but four for the colour. Callers that have a single
// value turn the colour away before calling.
void environment(GLenum target, GLenum pname, const GLfloat *values) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (target != GL_TEXTURE_ENV) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    if (pname == GL_TEXTURE_ENV_MODE) {
        // The mode travels as a float, which holds enums of this size exactly: GL_MODULATE, 8448,
        // comes back unchanged.
        GLenum mode = GLenum(values[0]);
        if (mode != GL_MODULATE && mode != GL_DECAL && mode != GL_REPLACE && mode != GL_BLEND) {
            setError(*s, GL_INVALID_ENUM);
            return;
        }
        // The environment is kept in the state rather than sent to ES here, so what is batched
        // must be drawn before the mode changes under it.
        flushBatch(*s);
        s->attributes.envMode = mode;
    } else if (pname == GL_TEXTURE_ENV_COLOR) {
        flushBatch(*s);
        for (int i = 0; i < 4; ++i) s->attributes.envColour[i] = std::clamp(values[i], 0.0f, 1.0f);
    } else {
        setError(*s, GL_INVALID_ENUM);
    }
}

}  // namespace
}  // namespace zel::legacy_gl

using namespace zel::legacy_gl;

extern "C" {

void ZEL_LEGACY_GL(glGenTextures)(GLsizei n, GLuint *textures) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (n < 0) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        if (!textures) return;
        for (GLsizei i = 0; i < n; ++i) {
            // Skips 0, the default texture, and names in use, including those the program bound
            // without generating them. With 1 and 2 taken the search from 1 gives 3. The counter
            // is not advanced after a name is given out: the map entry made below is what moves
            // the next pass on.
            while (s->nextTextureName == 0 || s->textures.count(s->nextTextureName))
                ++s->nextTextureName;
            textures[i] = s->nextTextureName;
            s->textures[s->nextTextureName];  // named, with no ES texture until bound
        }
    });
}

void ZEL_LEGACY_GL(glDeleteTextures)(GLsizei n, const GLuint *textures) {
    State *s = current;
    if (!s || !outsideBegin(*s)) return;
    if (n < 0) {
        setError(*s, GL_INVALID_VALUE);
        return;
    }
    if (!textures) return;
    flushBatch(*s);
    for (GLsizei i = 0; i < n; ++i) {
        GLuint name = textures[i];
        auto found = s->textures.find(name);
        // Zero and unknown names are passed over without an error. A name listed twice is gone
        // from the map by its second turn, so it is skipped too.
        if (name == 0 || found == s->textures.end()) continue;
        // Deleting the bound texture puts the default one, name 0, in its place, both in the state
        // and in ES, before the ES texture goes.
        if (s->attributes.texture2D == name) {
            s->attributes.texture2D = 0;
            ES(glBindTexture)(GL_TEXTURE_2D, s->textures[0].es);
            s->boundOnActiveUnit = true;
        }
        // A name that was generated but never bound has no ES texture to delete.
        if (found->second.es) ES(glDeleteTextures)(1, &found->second.es);
        s->textures.erase(found);
    }
}

// Any name binds, as in OpenGL 1.1; ES wants names of its own making, so
// each has an ES texture behind it.
void ZEL_LEGACY_GL(glBindTexture)(GLenum target, GLuint texture) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (target != GL_TEXTURE_2D) {
            // One-dimensional textures are not kept.
            setError(*s, target == GL_TEXTURE_1D ? GL_INVALID_OPERATION : GL_INVALID_ENUM);
            return;
        }
        // Binding the same name again costs no flush. A deleted name does not stop here when it is
        // bound anew, since glDeleteTextures has reset the binding to 0.
        if (s->attributes.texture2D == texture) return;
        flushBatch(*s);
        // The lookup adds an entry for a name never generated; the ES texture is made at the first
        // bind and reused afterwards.
        Texture &t = s->textures[texture];
        if (!t.es) ES(glGenTextures)(1, &t.es);
        s->attributes.texture2D = texture;
        ES(glBindTexture)(GL_TEXTURE_2D, t.es);
        s->boundOnActiveUnit = true;
    });
}

GLboolean ZEL_LEGACY_GL(glIsTexture)(GLuint texture) {
    State *s = current;
    if (!s || !outsideBegin(*s) || texture == 0) return GL_FALSE;
    auto found = s->textures.find(texture);
    // A generated name counts as a texture only once it has been bound, which is when its ES
    // texture is made.
    return found != s->textures.end() && found->second.es ? GL_TRUE : GL_FALSE;
}

void ZEL_LEGACY_GL(glTexImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                 GLsizei height, GLint border, GLenum format, GLenum type,
                                 const void *pixels) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        GLenum base = baseOf(internalformat);
        if (!validPixelFormat(format) || format == GL_STENCIL_INDEX ||
            format == GL_DEPTH_COMPONENT || type != GL_UNSIGNED_BYTE) {
            setError(*s, GL_INVALID_ENUM);
            return;
        }
        // A border is not kept: ES has none.
        if (!base || border != 0) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        Texture *t = imageTarget(*s, target, level, width, height);
        if (!t) return;
        std::vector<uint8_t> rgba;
        // Null pixels still allocate the level, with undefined contents, for glTexSubImage2D to
        // fill later.
        if (pixels) {
            // Leaving here on failure comes before any record of the texture changes, so its old
            // size and levels still stand.
            if (!unpackRgba(*s, width, height, format, type, pixels, rgba, true)) return;
            keepBase(base, rgba);
        }
        // Level 0 speaks for the whole texture: glTexSubImage2D derives the size of every level
        // and the channels to keep from these fields.
        if (level == 0) {
            t->base = base;
            t->width = width;
            t->height = height;
        }
        // One bit per level tells which have an image: level 3 sets bit value 8. An image of zero
        // width or height clears the bit.
        if (width > 0 && height > 0)
            t->levels |= 1u << level;
        else
            t->levels &= ~(1u << level);
        // With an unpack buffer bound, ES would read the pointer as an offset into that buffer.
        // The converted texels lie in client memory, so the buffer is unbound for the call and
        // bound again after it.
        const GLuint unpackBuffer = s->unpackBuffer;
        if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, 0);
        // Storage is RGBA8 whatever format was asked for; keepBase has already written the base
        // format's effect into the texels.
        ES(glTexImage2D)
        (GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
         pixels ? rgba.data() : nullptr);
        if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    });
}

void ZEL_LEGACY_GL(glTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                    GLsizei width, GLsizei height, GLenum format, GLenum type,
                                    const void *pixels) {
    guarded([&] {
        State *s = current;
        if (!s || !outsideBegin(*s)) return;
        if (!validPixelFormat(format) || format == GL_STENCIL_INDEX ||
            format == GL_DEPTH_COMPONENT || type != GL_UNSIGNED_BYTE) {
            setError(*s, GL_INVALID_ENUM);
            return;
        }
        Texture *t = imageTarget(*s, target, level, width, height);
        if (!t) return;
        // Only a level that glTexImage2D gave a non-empty image can be updated in part.
        if (!(t->levels & (1u << level))) {
            setError(*s, GL_INVALID_OPERATION);
            return;
        }
        // Each level halves the one before, down to 1: a 64 by 16 texture has 64 >> 5 = 2 by 16 >>
        // 5 = 0, raised to 1, at level 5.
        GLsizei levelWidth = std::max(1, t->width >> level),
                levelHeight = std::max(1, t->height >> level);
        if (xoffset < 0 || yoffset < 0 || xoffset + width > levelWidth ||
            yoffset + height > levelHeight) {
            setError(*s, GL_INVALID_VALUE);
            return;
        }
        // An empty update ends only after the checks, so a bad offset is still reported.
        if (!pixels || width == 0 || height == 0) return;
        std::vector<uint8_t> rgba;
        if (!unpackRgba(*s, width, height, format, type, pixels, rgba, true)) return;
        // The patch is reduced by the texture's own base format, so that it matches the texels
        // around it: in an RGB texture its alpha becomes 255.
        keepBase(t->base, rgba);
        const GLuint unpackBuffer = s->unpackBuffer;
        if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, 0);
        ES(glTexSubImage2D)
        (GL_TEXTURE_2D, level, xoffset, yoffset, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
         rgba.data());
        if (unpackBuffer) ES(glBindBuffer)(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    });
}

void ZEL_LEGACY_GL(glTexParameteri)(GLenum target, GLenum pname, GLint param) {
    parameter(target, pname, param);
}
void ZEL_LEGACY_GL(glTexParameterf)(GLenum target, GLenum pname, GLfloat param) {
    // Enums survive the trip through float: 9729.0 becomes GL_LINEAR again.
    parameter(target, pname, GLint(param));
}

void ZEL_LEGACY_GL(glTexEnvi)(GLenum target, GLenum pname, GLint param) {
    const GLfloat value = GLfloat(param);
    // The colour takes four values and this call carries one.
    if (pname == GL_TEXTURE_ENV_COLOR) {
        if (State *s = current) setError(*s, GL_INVALID_ENUM);
        return;
    }
    environment(target, pname, &value);
}
void ZEL_LEGACY_GL(glTexEnvf)(GLenum target, GLenum pname, GLfloat param) {
    // Passing the address of `param` for a colour would have environment() read three floats
    // beyond it.
    if (pname == GL_TEXTURE_ENV_COLOR) {
        if (State *s = current) setError(*s, GL_INVALID_ENUM);
        return;
    }
    environment(target, pname, &param);
}
void ZEL_LEGACY_GL(glTexEnvfv)(GLenum target, GLenum pname, const GLfloat *params) {
    if (params) environment(target, pname, params);
}

void ZEL_LEGACY_GL(glGetTexEnvfv)(GLenum target, GLenum pname, GLfloat *params) {
    State *s = current;
    if (!s || !params || !outsideBegin(*s)) return;
    if (target != GL_TEXTURE_ENV) {
        setError(*s, GL_INVALID_ENUM);
        return;
    }
    // The caller's array needs room for one float for the mode and four for the colour.
    if (pname == GL_TEXTURE_ENV_MODE)
        params[0] = GLfloat(s->attributes.envMode);
    else if (pname == GL_TEXTURE_ENV_COLOR)
        std::copy(s->attributes.envColour, s->attributes.envColour + 4, params);
    else
        setError(*s, GL_INVALID_ENUM);
}

void ZEL_LEGACY_GL(glGetTexEnviv)(GLenum target, GLenum pname, GLint *params) {
    GLfloat values[4] = {0, 0, 0, 0};
    // Reads through the float query, which also sets any error. The local array is never null, so
    // a bad name is reported even when `params` is null.
    ZEL_LEGACY_GL(glGetTexEnvfv)(target, pname, values);
    if (!params) return;
    // The product is taken in double because float cannot hold 2147483647 and would round it up
    // past the integer range. 1.0 gives 2147483647 and 0.5 gives 1073741824.
    if (pname == GL_TEXTURE_ENV_COLOR) {
        // Colours map [0, 1] to the whole integer range.
        for (int i = 0; i < 4; ++i)
            params[i] = GLint(std::lround(double(values[i]) * 2147483647.0));
    } else if (pname == GL_TEXTURE_ENV_MODE) {
        params[0] = GLint(values[0]);
    }
}

}  // extern "C"
