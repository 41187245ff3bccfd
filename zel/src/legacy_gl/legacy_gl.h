// The OpenGL 1.1 and GLU that the programs and the library call, drawn
// with OpenGL ES 3.0 (WebGL 2 in a browser). Each window's ES context gets
// a layer state of its own, as each desktop window has its own GL context;
// the platform switches it with the context.
#pragma once

// The entry points' names. In a browser they are the GL names themselves,
// as the programs call glBegin directly, and the layer reaches WebGL
// through Emscripten's emscripten_gl* aliases. Natively (the tests, against
// Mesa's GLES) they carry a prefix, so that they stand beside the real GL.
#ifdef __EMSCRIPTEN__
#define ZEL_LEGACY_GL(name) name
#else
#define ZEL_LEGACY_GL(name) zel_legacy_##name
#endif

#include <cstdint>

namespace zel::legacy_gl {

struct State;

// A layer state for the ES context current now (an ES 3.0 context);
// nullptr when its shaders or buffers cannot be made. It is not made
// current.
State *createState();
// Frees the state's ES objects: its ES context must be current. Makes no
// state current when it was.
void destroyState(State *state);
// Called after its ES context was made current, on the thread it is current
// on; nullptr for none, when the entry points do nothing and queries answer
// zero.
void makeCurrent(State *state);
State *currentState();
// Draws what immediate mode has gathered: before a swap, or before ES calls
// of the program's own (shaders, buffers) that must see it drawn.
void flush();
// The layer's entry point of that GL name ("glBegin"); nullptr for a name
// it does not have, which ES may (a platform then asks WebGL).
void *entryPoint(const char *name);
// The next glDrawPixels, when it is given these pixels, draws a block of the
// library's own known by key (nonzero): bytes that never change while the
// key names them, and a key never given to other bytes. A texture made from
// that block with the same pixel store and transfer is then drawn again
// without its bytes being compared. Any glDrawPixels forgets the key, and a
// block the program gives is never known by one.
void nextPixelsKnownAs(uint64_t key, const void *pixels);

}  // namespace zel::legacy_gl
