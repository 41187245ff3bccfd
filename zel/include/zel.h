/*
 * zel.h - the Zel windowing library (ZelDLL), public C interface.
 *
 * Zel opens OpenGL windows, delivers their events to handler functions that a
 * program registers, and runs the event loop. It also loads and saves images,
 * renders TrueType text, builds pop-up menus and measures the frame rate.
 *
 * Contents (the header's sections, in order; docs/library.md follows it):
 *   Contexts
 *   Errors
 *   Windows
 *   Monitors
 *   Event loop and handlers
 *   Pointer and keyboard input
 *   Cursor
 *   Gamepads
 *   Text input, the clipboard and dropped files
 *   Time and idle work
 *   Frame rate
 *   TrueType text
 *   Images
 *   Menus
 *
 * Conventions that hold for every function below:
 *
 *  - Threading. A context and everything in it belongs to the thread that
 *    called zelInitContext. Every function must be called on that thread, and
 *    zelMainLoop calls every handler on it, one at a time: handlers never
 *    overlap and need no locks. A call from another thread is refused: it
 *    does nothing and returns 0 (zelLoadFont: handle 0), said as a bad
 *    call is (below) with the reason "called on a thread other than the
 *    one that made the live contexts". All live contexts belong to one
 *    thread, since the window system's video is bound to one: while a
 *    context lives, zelInitContext on another thread is refused too. Once
 *    the last context is freed, the next thread to call zelInitContext has
 *    the library to itself. The check (an atomic load and a thread-local
 *    read) comes before the call looks at anything else.
 *  - The context comes first. Every function takes the ZelContext filled by
 *    zelInitContext (by address for zelInitContext and zelFreeContext, by value
 *    elsewhere). Every handler receives the context first and, where it
 *    concerns a window, the window id second.
 *  - Bad calls are ignored. An unknown context, an unknown or destroyed window
 *    id, a null record, a call from another thread (above), or any call
 *    after zelFreeContext does nothing and returns 0. A debug build of the
 *    library (CMAKE_BUILD_TYPE=Debug) says so in one line on standard
 *    error, "zel: <function> ignored: <why>";
 *    ZEL_TRACE logs it in every build. No function crashes on such a call.
 *    Each bad call and failure also has a code (Errors, below: zelGetError
 *    and zelErrorCallback), in every build.
 *    A null handler is not a bad call: registering one removes the handler
 *    (returns 1); only zelCreateMenu requires one.
 *  - Results. Functions return an int32_t: nonzero (usually 1, or the id or
 *    handle made) when they did what was asked, 0 when they did not. Programs
 *    may ignore them. A failure inside the library (memory exhausted) never
 *    throws through the interface: the call returns 0, and one line on
 *    standard error says "zel: FUNCTION failed: REASON" (REASON "not enough
 *    memory" when memory ran out). What the call had begun is undone: no
 *    window, menu item, timer or block is left half made, and the same
 *    call can succeed later. Inside zelMainLoop such a failure ends the
 *    loop (zelMainLoop returns 0 with its line); the context stays usable
 *    and can be freed. zelFreeContext needs no memory.
 *  - OpenGL state. Whatever the library draws into a program's window (text,
 *    menus) it draws with the program's OpenGL state saved and restored: a
 *    program's state is its own.
 *
 * Environment variables read by the library (never by the programs), for
 * testing and debugging; see docs/harness.md:
 *   ZEL_HEADLESS=1   real OpenGL windows without a display (offscreen)
 *   ZEL_SCRIPT=FILE  play scripted input inside zelMainLoop
 *   ZEL_TRACE=FILE   log every library call and the GL state of every frame
 *   ZEL_RECORD=FILE  write the real input of a session as a script
 *   ZEL_GL=sdl       on X11, leave the OpenGL contexts to SDL (EGL) instead
 *                    of the library's own GLX contexts (docs/library.md);
 *                    ZEL_GL=glx is the default; another value is said once
 *                    on standard error and ignored
 * On Windows the variables are read in UTF-16 and taken as UTF-8, as every
 * path is, so a file name in any alphabet works, not only the code page's.
 * A named pipe as ZEL_TRACE or ZEL_RECORD that no process reads is refused
 * at once with one line. Standard input, output and error closed at start
 * get /dev/null before the library opens anything. A name echoed in a
 * message is cut after 256 bytes (between UTF-8 characters) with "...".
 * Only ZEL_HEADLESS gives offscreen windows: a DISPLAY naming no X server, or
 * a server that refuses the client, makes window creation return 0 with one
 * line naming the display and the reason. The window system stays up from a
 * context's first window until the context is freed.
 */
#ifndef ZEL_H
#define ZEL_H

#include <stdint.h>

/* Marks the functions the shared library exports, and nothing else is
 * exported. On Windows ZelDLL.dll exports exactly these functions
 * (__declspec(dllexport) while the library itself is built, which defines
 * ZEL_BUILDING_LIBRARY), and a program sees them as __declspec(dllimport),
 * so it links the import library libZelDLL.dll.a and calls through the DLL's
 * table. The DLL holds SDL2, FreeType, libpng and zlib inside and exports
 * none of them. Elsewhere the library is built with hidden visibility and
 * these functions are the default-visible ones. */
#if defined(_WIN32)
#if defined(ZEL_BUILDING_LIBRARY)
#define ZEL_API __declspec(dllexport)
#else
#define ZEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZEL_API __attribute__((visibility("default")))
#else
#define ZEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Contexts
 * ------------------------------------------------------------------------- */

/* Opaque handle of a library context; 0 means "no context". */
typedef uint32_t ZelContext;

/* Fills *context (which must hold 0) with a new context and returns 1.
 * Returns 0 and leaves *context alone when it is null or already nonzero. */
ZEL_API int32_t zelInitContext(ZelContext *context);

/* Releases the context *context and everything it holds: windows (with their
 * OpenGL contexts), fonts, menus, timers, and every pixel block it handed
 * out that the program has not released (ZelImage and ZelFontBuffer
 * blocks): records still pointing at one keep a stale pointer, which every
 * later release or resize call refuses (returns 0) and never frees. Allowed
 * at any time outside a handler, also before zelMainLoop has run and with
 * windows open. Sets *context to 0. Freeing 0 or an already freed context
 * does nothing. */
ZEL_API int32_t zelFreeContext(ZelContext *context);

/* ---------------------------------------------------------------------------
 * Errors
 *
 * Every failure and every ignored call (the bad calls above) has a code,
 * and is reported three ways as it happens:
 *  - the "zel:" line on standard error, as it always was (for ignored calls
 *    and cut values in debug builds only);
 *  - the context's last failure, which zelGetError reads;
 *  - the context's error handler (zelErrorCallback), called at once.
 * Release builds report ignored calls through the last failure and the
 * handler too. A failure is the context's when the call names a live
 * context; else (zelInitContext, an unknown context, a call from another
 * thread) it is context 0's.
 *
 * The message is the text of the standard-error line without "zel: " and
 * the line end ("zelBreakMainLoop ignored: the loop is not running"), cut
 * to at most ZEL_ERROR_MAX_MESSAGE bytes between two UTF-8 characters.
 *
 *   code  name                        meaning
 *   1     ZEL_ERROR_UNKNOWN_CONTEXT   the context is not a live one
 *   2     ZEL_ERROR_UNKNOWN_WINDOW    the window id is not one of a live window of the context
 *   3     ZEL_ERROR_NULL_ARGUMENT     a record, address, text or path the call needs is null
 *   4     ZEL_ERROR_INVALID_VALUE     an argument lies outside the values the call takes
 *   5     ZEL_ERROR_WRONG_STATE       the call does not fit what the context is doing now
 *   6     ZEL_ERROR_WRONG_THREAD      called on a thread other than the one that made the live contexts
 *   7     ZEL_ERROR_VALUE_CUT         a value was cut to one of the library's bounds
 *   8     ZEL_ERROR_OUT_OF_MEMORY     the library ran out of memory
 *   9     ZEL_ERROR_INTERNAL          the library failed inside
 *   10    ZEL_ERROR_WINDOW_SYSTEM     the window system could not be reached or refused a request
 *   11    ZEL_ERROR_WINDOW_NOT_OPENED a window could not be opened
 *   12    ZEL_ERROR_FONT_NOT_LOADED   a font could not be loaded
 *   13    ZEL_ERROR_FONT_GLYPH        a glyph of a font could not be made as asked
 *   14    ZEL_ERROR_IMAGE_NOT_LOADED  an image file could not be read
 *   15    ZEL_ERROR_IMAGE_NOT_SAVED   an image file could not be written
 *
 * Calls from another thread never touch a context: their failure
 * (ZEL_ERROR_WRONG_THREAD) is kept as context 0's, under a lock, and calls
 * no handler. zelGetError(0, ...) may be called on any thread.
 * ------------------------------------------------------------------------- */

#define ZEL_ERROR_NONE 0
#define ZEL_ERROR_UNKNOWN_CONTEXT 1
#define ZEL_ERROR_UNKNOWN_WINDOW 2
#define ZEL_ERROR_NULL_ARGUMENT 3
#define ZEL_ERROR_INVALID_VALUE 4
#define ZEL_ERROR_WRONG_STATE 5
#define ZEL_ERROR_WRONG_THREAD 6
#define ZEL_ERROR_VALUE_CUT 7
#define ZEL_ERROR_OUT_OF_MEMORY 8
#define ZEL_ERROR_INTERNAL 9
#define ZEL_ERROR_WINDOW_SYSTEM 10
#define ZEL_ERROR_WINDOW_NOT_OPENED 11
#define ZEL_ERROR_FONT_NOT_LOADED 12
#define ZEL_ERROR_FONT_GLYPH 13
#define ZEL_ERROR_IMAGE_NOT_LOADED 14
#define ZEL_ERROR_IMAGE_NOT_SAVED 15
/* The longest message kept, in bytes (without the terminating zero). */
#define ZEL_ERROR_MAX_MESSAGE 1023

/* Returns the code of the context's last failure and forgets it: 0 when
 * there was none since the last read. Copies its message into message[size]
 * (cut between two UTF-8 characters, always zero-terminated; "" when the
 * code is 0); message may be null and size 0 (a negative size counts as 0).
 * context 0 reads the failures that have no live context. An unknown
 * context returns ZEL_ERROR_UNKNOWN_CONTEXT with "zelGetError ignored:
 * unknown context" and keeps nothing. */
ZEL_API int32_t zelGetError(ZelContext context, char *message, int32_t size);

/* Called as a failure of the context happens, on the context's thread,
 * inside the failing call: message is valid during the call only. The
 * handler may call the library (zelGetError reads the same failure); a
 * failure inside the handler is kept but calls no handler again, and
 * zelFreeContext is refused inside it, as in every handler. */
typedef void (*ZelErrorHandler)(ZelContext context, int32_t code, const char *message);
ZEL_API int32_t zelErrorCallback(ZelContext context, ZelErrorHandler handler);

/* ---------------------------------------------------------------------------
 * Windows
 *
 * Window ids are 1, 2, 3, ... in creation order within a context; an id is
 * never reused, even after its window is destroyed. Every window is RGBA,
 * double-buffered, with a depth buffer of at least 24 bits, and has its own
 * OpenGL compatibility context (OpenGL 1.1 immediate mode and GLU work).
 * When the new window's function returns, that window's OpenGL context is
 * current on the calling thread.
 *
 * Context paths: who makes the OpenGL contexts depends on the window
 * system; the trace's format line (ZEL_TRACE) names the path a window got
 * as "context PATH":
 *  - X11: the library, through GLX on an X connection of its own (SDL keeps
 *    the windows and the input); SDL_VIDEO_X11_FORCE_EGL does not change
 *    it (context glx).
 *  - X11 with ZEL_GL=sdl: SDL, through EGL (context sdl-egl).
 *  - X11 with ZEL_GL=sdl where EGL cannot be loaded or
 *    SDL_VIDEO_X11_FORCE_EGL=0 is set: SDL, through its GLX (context
 *    sdl-glx).
 *  - headless (ZEL_HEADLESS=1): SDL's offscreen driver, through EGL; on
 *    Windows, which has no EGL, hidden windows of SDL's Windows driver,
 *    through WGL, read back as shown ones (context offscreen).
 *  - another window system (Wayland, Windows): SDL; on Windows through WGL
 *    (context sdl).
 *
 * Many windows: the contexts of a program's windows share nothing. State set
 * in one window (clear colour, enables, matrices, viewport) and objects made
 * in it (textures, display lists) stay with that window; the loop makes each
 * window's context current before it calls a handler for that window. Fonts
 * belong to the library context and draw in every window.
 *
 * Coordinates: window positions are screen pixels of the frame's client
 * area (left, top), under a window manager too (the frame goes around
 * it); sizes are client-area pixels.
 *
 * No display: when no window system can be reached, the window functions
 * print one line on standard error that names the cause and return 0, and
 * zelMainLoop returns at once.
 *
 * Display lost: when the connection to the X server breaks while the
 * program runs, the library prints "zel: lost the connection to the X server
 * on display :N" on standard error, flushes standard output and exits with
 * status 1 at once (no handler and no exit-time clean-up of the program
 * runs).
 * ------------------------------------------------------------------------- */

/* Limits on windows, whatever the window system allows.
 *  - ZEL_WINDOW_MAX_SIDE: the largest client width or height in pixels.
 *    zelCreateWindowEx and ZEL_PROPERTY_SIZE take a side outside 1 to
 *    ZEL_WINDOW_MAX_SIDE to the nearer end (at the bound, the frame
 *    buffers of one window take more than a gigabyte); zelSetWindowSize
 *    refuses such a side.
 *  - ZEL_WINDOW_MAX_TITLE: the most bytes of UTF-8 a title bar is given
 *    (zelCreateWindowEx, zelCreateWindow, zelSetWindowTitle); a longer
 *    title is cut between two characters. A byte that starts no
 *    well-formed UTF-8 character shows as U+FFFD (the replacement
 *    character, three bytes).
 * A debug build says in one line on standard error that a value was cut,
 * such as "zel: zelCreateWindowEx: the size 100000 x 100000 is cut to
 * 16384 x 16384" (ZEL_TRACE: a "cut" line in every build).
 *
 * On X11 the title is set as _NET_WM_NAME (UTF-8) and as WM_NAME (Latin-1,
 * with "?" for each character outside it), whatever the program's locale:
 * a program need not call setlocale. */
#define ZEL_WINDOW_MAX_SIDE 16384
#define ZEL_WINDOW_MAX_TITLE 4096

/* Opens a window titled `title` (UTF-8) with its client area at screen
 * position (x, y) and `width` by `height` pixels (each side taken into 1
 * to ZEL_WINDOW_MAX_SIDE, above). The window properties in force
 * (zelInitWindowProperty) apply to it too, except that the position and
 * size given here win. Returns the window id, 0 on failure. */
ZEL_API int32_t zelCreateWindowEx(ZelContext context, const char *title, int32_t x,
                          int32_t y, int32_t width, int32_t height);

/* Opens a window titled `title` whose position, size and style come from the
 * window properties in force (below). What no property settles: the window
 * system chooses the position, 640 by 480 pixels, a resizable frame, the
 * normal stacking layer, swaps that do not wait. Returns the window id, 0 on
 * failure. */
ZEL_API int32_t zelCreateWindow(ZelContext context, const char *title);

/* Window property codes for zelInitWindowProperty.
 *
 * How properties combine: a context holds one value of each setting below
 * (position, size, frame style, stacking layer, swap wait, and the OpenGL
 * settings further down). A property call
 * replaces that setting's value and leaves the others alone; the value stays
 * in force for every window created later in the context, until it is set
 * again. So a run of calls before a window only has to name what changes
 * from the window before. The codes of one group replace each other: the
 * last frame code set (0x1, 0x2, 0x4) gives the frame, the last layer code
 * set (0x100, 0x200, 0x400) the layer.
 *
 * Position and cascade: the first window made after 0x40000000 opens at the
 * position given; each further window made by zelCreateWindow before the
 * position is set again opens 40 pixels further right and 40 further down
 * than the one before, so that in the ordinary stacking each window leaves
 * the title bar of the one before it in sight. Setting 0x40000000 again
 * starts a new cascade at its position. zelCreateWindowEx places its window
 * where it is told and leaves the cascade alone.
 *
 * Unknown codes are ignored (the call returns 0). Values a code does not use
 * are ignored. Window managers honour frame and layer requests as they see
 * fit; without a display (ZEL_HEADLESS) only the size and the swap wait have
 * an effect, and the trace (ZEL_TRACE) shows every window's settings. */
#define ZEL_PROPERTY_BORDERLESS 0x00000001u /* frame: none, no title bar, not resizable by the user; values unused */
#define ZEL_PROPERTY_RESIZABLE 0x00000002u  /* frame: resizable (default); values unused */
#define ZEL_PROPERTY_FIXED_SIZE 0x00000004u /* frame: title bar, size fixed; values unused */
#define ZEL_PROPERTY_LAYER_NORMAL 0x00000100u /* layer: the ordinary stacking (default) */
#define ZEL_PROPERTY_KEEP_BELOW 0x00000200u   /* layer: kept below ordinary windows */
#define ZEL_PROPERTY_KEEP_ABOVE 0x00000400u   /* layer: kept above ordinary windows */
#define ZEL_PROPERTY_VSYNC 0x10000000u /* value 1: swaps wait for the vertical blank (nonzero) or not (0) */
#define ZEL_PROPERTY_POSITION 0x40000000u /* values: left, top of the client area in screen pixels */
#define ZEL_PROPERTY_SIZE 0x80000000u     /* values: client width, height in pixels (1 to ZEL_WINDOW_MAX_SIDE) */

/* OpenGL context and frame-buffer codes. Each is a setting of its own that
 * stays in force like the others. With none of them set a window gets what
 * the five sample programs draw with: a compatibility context of the
 * driver's choosing (any version), RGBA 8 8 8 8, depth 24 or more, no
 * stencil, multisample or sRGB asked for. A window whose request the driver
 * cannot meet (a version it lacks, more samples than it has) is not made:
 * zelCreateWindow/zelCreateWindowEx print one line on standard error naming
 * the request and return 0. Values out of range are refused (the call
 * returns 0, the setting stays). The trace's format line (ZEL_TRACE) says
 * what each window got.
 *
 * A core profile has none of OpenGL's legacy calls, so in a window with one
 * zelDrawFont draws nothing and returns 0 (there is no raster position),
 * zelDrawBufferedFont makes white text (there is no current colour), and
 * the library's other calls work as in any window. */
#define ZEL_PROPERTY_GL_VERSION 0x00010000u /* values: major, minor (at least 1.0; 0, 0: the default; up to 1000) */
#define ZEL_PROPERTY_GL_PROFILE 0x00020000u /* value 1: ZEL_GL_COMPATIBILITY_PROFILE (default) or ZEL_GL_CORE_PROFILE */
#define ZEL_PROPERTY_GL_DEBUG 0x00040000u   /* value 1: a debug context (nonzero) or not (0, default) */
#define ZEL_PROPERTY_MULTISAMPLE 0x00080000u /* value 1: samples a pixel, 0 to 1000 (0: no multisample buffer, default) */
#define ZEL_PROPERTY_STENCIL 0x00100000u    /* value 1: stencil bits at least, 0 to 1000 (0: none asked for, default) */
#define ZEL_PROPERTY_SRGB 0x00200000u       /* value 1: an sRGB-capable frame buffer (nonzero) or not (0, default) */

/* Multisampling and captures: with Mesa's software rasteriser, reading
 * back a multisampled back buffer gives one sample a pixel, not their
 * resolved average (a driver limit). So zelScreenShot and a script's
 * `capture` show a multisampled window's frame without its smoothed
 * edges: headless (ZEL_HEADLESS) there is nothing else to see it in, and
 * on X11 the window on the screen shows the multisampling while its
 * captures do not. The format line still says how many samples the window
 * has. */

/* Profiles for ZEL_PROPERTY_GL_PROFILE. A core profile needs version 3.2 or
 * later: with an earlier version set the window is not made; with no
 * version set it asks for 3.2, and drivers give their newest core version. */
#define ZEL_GL_COMPATIBILITY_PROFILE 0
#define ZEL_GL_CORE_PROFILE 1

/* Sets window property `code` with its two values (meanings above) for the
 * windows created later in the context, also by zelCreateWindowEx (whose own
 * position and size win). Returns 1 for a known code. */
ZEL_API int32_t zelInitWindowProperty(ZelContext context, uint32_t code,
                              int32_t value1, int32_t value2);

/* An OpenGL function, as the driver gives its address. */
typedef void (*ZelGLFunction)(void);

/* Sets *function to the OpenGL function `name` ("glCreateShader", an
 * extension's "glDebugMessageCallbackARB", ...) of the driver behind the
 * OpenGL context current on this thread: the context of the window being
 * made, drawn or handled. Returns 1, or 0 with *function null when the
 * driver knows no such name (said nowhere: a program may look for what it
 * can do without), when no window's context is current, or when `name` is
 * null (both said as a bad call is). Cast the address to the function's own
 * type (PFNGLCREATESHADERPROC in GL/glext.h). As with the drivers' own
 * calls, an address is no promise that the context has the function (GLX
 * and EGL give one for any name that starts with "gl"): call only what the
 * context's version or extensions have.
 *
 * Windows' opengl32.dll exports OpenGL 1.1's functions alone: every later
 * one is found here. On Linux libGL exports them all as well. On Windows an
 * address may belong to the pixel format of the context current when it was
 * asked for: look a function up with the window's context current, as
 * examples/core_triangle.cpp does in its creation handler. */
ZEL_API int32_t zelGetProcAddress(ZelContext context, const char *name, ZelGLFunction *function);

/* Closes the window: it disappears at once and gets no further events; its
 * id is not reused. Allowed inside any handler, also the window's own. */
ZEL_API int32_t zelDestroyWindow(ZelContext context, int32_t windowId);

/* Presents the window's back buffer (one call per frame). */
ZEL_API int32_t zelSwapWindowBuffers(ZelContext context, int32_t windowId);

/* Asks the loop to call the display handler for the window. Requests made
 * before the loop's next turn merge into one display call. */
ZEL_API int32_t zelPostWindowRedisplay(ZelContext context, int32_t windowId);

/* Window-state commands. The window keeps its id and its OpenGL context
 * (with its textures) through each; the reshape handler hears every size
 * change they cause, as soon as the window system reports it.
 *  - zelMaximizeWindow: the window fills the screen's usable area, frame kept.
 *  - zelIconifyWindow: the window goes to an icon (minimized).
 *  - zelRestoreWindow: back from maximized or minimized to the size and
 *    place from before; it does not leave full screen.
 *  - zelFullscreenWindow: the client area covers the whole screen of the
 *    window, without a frame (the desktop's own resolution is kept).
 *  - zelStandardWindow: back from full screen to the framed window it was.
 * Each returns 1 for a live window, also when it is already in that state
 * (then nothing changes); on Wayland zelRestoreWindow returns 0 for a window
 * the program minimized (below, the window-state handler). Headless
 * (ZEL_HEADLESS=1) the same rules play out on the client size alone, so
 * scripted runs see them: maximize and full
 * screen take the offscreen screen's size (1024 x 768), restore and
 * standard give back the size from before, minimize changes no size. */
ZEL_API int32_t zelMaximizeWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelIconifyWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelRestoreWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelFullscreenWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelStandardWindow(ZelContext context, int32_t windowId);

/* Window states, as the window-state handler hears them. */
#define ZEL_WINDOW_NORMAL 0
#define ZEL_WINDOW_MINIMIZED 1
#define ZEL_WINDOW_MAXIMIZED 2
#define ZEL_WINDOW_FULLSCREEN 3

/* Window-state handler (registered as every handler is: Event loop and
 * handlers): the window is now in `state`, one of ZEL_WINDOW_*. It hears
 * each change once, after the commands above and after the window manager
 * or the user changed the state (a minimized full-screen window is
 * MINIMIZED, and FULLSCREEN again when restored). A command that leaves the
 * state as it was reports nothing, nor does the state a window opens in
 * (NORMAL). It comes after the reshape handler heard the size the change
 * made, where the window system reports that first. On X11 the window
 * manager's maximize, minimize and restore are heard; full screen is heard
 * from the library's own commands. Headless the commands report the state
 * they leave before they return. On Wayland maximize and full screen are
 * heard, the compositor's own maximize too; the protocol tells no program
 * that its window is minimized or back, so MINIMIZED is never heard there,
 * and zelIconifyWindow only asks the compositor (weston keeps the window in
 * its window switcher, Super+Tab): zelRestoreWindow cannot bring it back,
 * and returns 0 (ZEL_ERROR_WINDOW_SYSTEM, one line on standard error in the
 * debug build) until the window has had the focus or the pointer again, or
 * was hidden and shown anew (zelHideWindow, zelShowWindow), which brings it
 * back. */
typedef void (*ZelWindowStateHandler)(ZelContext context, int32_t windowId, int32_t state);
ZEL_API int32_t zelWindowStateCallback(ZelContext context, ZelWindowStateHandler handler);

/* Window control. Each refuses (returns 0) an unknown context or window.
 *  - zelSetWindowTitle: the title bar shows `title` (UTF-8; null is taken
 *    as ""), cut as a new window's is (ZEL_WINDOW_MAX_TITLE).
 *  - zelSetWindowSize: asks for a client area of width by height pixels,
 *    each 1 to ZEL_WINDOW_MAX_SIDE (other sizes are refused). The reshape handler hears
 *    the new size once the window system has made it (headless: at once,
 *    as a scripted `resize`). A maximized or full-screen window takes the
 *    size when it goes back to a framed one, as the window system decides.
 *  - zelSetWindowPosition: moves the client area's top-left corner to
 *    screen position (x, y), as zelCreateWindowEx places it (under a
 *    window manager the frame goes around it).
 *  - zelGetWindowPosition, zelGetWindowSize: fill *x, *y with the client
 *    area's screen position and *width, *height with its size, as the
 *    window system last reported them: a change asked for shows once it
 *    has been made (the size is the one the reshape handler heard). Both
 *    pointers must be given (a null one: the call returns 0 and fills
 *    nothing).
 *  - zelGetFramebufferSize: fills *width, *height with the size in pixels
 *    of the window's OpenGL frame buffer, the size for glViewport. The
 *    library asks for no high-density frame buffer, so on every window
 *    system it supports one client pixel is one frame-buffer pixel: the
 *    frame buffer has the client size, and the reshape handler's size is
 *    the frame buffer's too (no handler of its own is needed). A desktop's
 *    scale shows in ZelMonitor.contentScale (below). On a Wayland output
 *    at scale 2 the compositor shows a window of 250 by 300 (a frame
 *    buffer of 250 by 300) on 500 by 600 of its pixels.
 *  - zelHideWindow: the window leaves the screen (and the task bar); it
 *    keeps its id, OpenGL context and handlers, and display calls still
 *    run when asked for. zelShowWindow: it comes back where it was. Both
 *    return 1 also when the window is in that state already.
 * Headless (ZEL_HEADLESS=1): the title is kept and traced; a size goes
 * through the path of a scripted `resize`; the position is the one last
 * created with or set (0, 0 for a window placed by the window system) and
 * is not changed by maximize or full screen; hiding and showing are
 * traced ("visible WINDOW 0|1").
 * On Wayland the compositor places every window and tells no program
 * where: a window is placed by it whatever position it was made with (the
 * trace says "position chosen"); zelSetWindowPosition moves nothing and
 * returns 0 (ZEL_ERROR_WINDOW_SYSTEM, with one line on standard error in
 * the library's debug build); zelGetWindowPosition fills 0, 0 and returns
 * 0 (ZEL_ERROR_WINDOW_SYSTEM). */
ZEL_API int32_t zelSetWindowTitle(ZelContext context, int32_t windowId, const char *title);
ZEL_API int32_t zelSetWindowSize(ZelContext context, int32_t windowId, int32_t width,
                                 int32_t height);
ZEL_API int32_t zelSetWindowPosition(ZelContext context, int32_t windowId, int32_t x, int32_t y);
ZEL_API int32_t zelGetWindowPosition(ZelContext context, int32_t windowId, int32_t *x,
                                     int32_t *y);
ZEL_API int32_t zelGetWindowSize(ZelContext context, int32_t windowId, int32_t *width,
                                 int32_t *height);
ZEL_API int32_t zelGetFramebufferSize(ZelContext context, int32_t windowId, int32_t *width,
                                      int32_t *height);
ZEL_API int32_t zelShowWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelHideWindow(ZelContext context, int32_t windowId);

/* Window-position handler (registered as every handler is: Event loop and
 * handlers): the window's client area moved; (x, y) is its
 * top-left corner's new screen position, as zelGetWindowPosition gives it.
 * It hears every move: by zelSetWindowPosition, by the window manager (also
 * its first placing of a window whose place it chose, where that differs
 * from the one the window was made at) and by the user dragging the frame.
 * Each new position is reported once: no call for the place the window was
 * made at, none for a move to where it already is. A move comes after the
 * window's creation event. Headless the window system keeps no position,
 * so zelSetWindowPosition reports the new one before it returns. On
 * Wayland, where no program learns its window's place, it is never
 * called. */
typedef void (*ZelWindowPositionHandler)(ZelContext context, int32_t windowId, int32_t x,
                                         int32_t y);
ZEL_API int32_t zelWindowPositionCallback(ZelContext context, ZelWindowPositionHandler handler);

/* ---------------------------------------------------------------------------
 * Monitors
 *
 * The screens the window system shows windows on, numbered 0, 1, 2, ... in
 * the window system's order (0 is the primary one). Rectangles are in the
 * screen pixels of window positions. The list is read anew by every call, so
 * a monitor plugged in or out shows at the next one; an index may then name
 * another monitor.
 *
 * Headless (ZEL_HEADLESS=1) there is one monitor: "offscreen", 1024 by 768
 * at (0, 0), its work area the same, content scale 1.
 * ------------------------------------------------------------------------- */

/* One monitor. The program owns the record; zelGetMonitor fills every
 * field and keeps no pointer to it. */
typedef struct ZelMonitor {
    int32_t x, y, width, height;  /* the whole screen */
    int32_t workX, workY, workWidth, workHeight; /* the part windows are given:
                                    the screen less the desktop's panels
                                    (on X11 the window manager's work area;
                                    the whole screen when none is set) */
    float contentScale;   /* the scale the desktop asks programs to draw at:
                             on X11 the Xft.dpi resource over 96 (1 when it
                             is not set); on Wayland the output's scale
                             (2 on an output at scale 2) */
    char name[64];        /* the window system's name of it, UTF-8, cut to
                             63 bytes, zero-terminated ("" when it has none) */
} ZelMonitor;

/* The number of monitors, at least 1 where a window system can be reached;
 * 0 when none can (then one line on standard error names the cause, as for
 * windows). Allowed before any window is open. */
ZEL_API int32_t zelGetMonitorCount(ZelContext context);

/* Fills *monitor with monitor `index` (0 to zelGetMonitorCount - 1) and
 * returns 1. Returns 0 and leaves the record alone for a null record or an
 * index outside that range. */
ZEL_API int32_t zelGetMonitor(ZelContext context, int32_t index, ZelMonitor *monitor);

/* As zelFullscreenWindow, on monitor `index`: the client area covers that
 * whole monitor, without a frame. A window in full screen on another
 * monitor moves over. zelStandardWindow gives back the framed window it
 * was. Returns 0, changing nothing, for an index outside the monitors. */
ZEL_API int32_t zelFullscreenWindowOnMonitor(ZelContext context, int32_t windowId,
                                             int32_t index);

/* ---------------------------------------------------------------------------
 * Event loop and handlers
 *
 * One handler of each kind per context, for all its windows; registering
 * again replaces the handler; registering a null handler removes it.
 * ------------------------------------------------------------------------- */

/* Creation handler. flag 1: the window has been created (its OpenGL context
 * is current): set up its OpenGL state here. flag 0: the user asks to close
 * the window (its close button, the window manager, a scripted `close`); the
 * window stays open until the program calls zelDestroyWindow. A window that
 * another program destroyed (on X11, another client's XDestroyWindow) gets
 * flag 0 too and is gone when the handler returns, destroyed or not. On
 * Wayland, Alt+F4 pressed in a window is such a request too, for that window
 * (after the key events reach the handlers as any keys do): a compositor that
 * binds no key to close windows (weston) leaves the keys to the program, and
 * a borderless window, with no title bar there, has no other close. GNOME's
 * and KDE's take Alt+F4 themselves and close through the protocol, which
 * comes here the same way. The library
 * passes no other flag (a handler should ignore any other value).
 * Each window's flag-1 event comes inside zelMainLoop before its first
 * display, also when the handler was registered after the window was made. */
typedef void (*ZelCreateHandler)(ZelContext context, int32_t windowId,
                                 int32_t flag);

/* Display handler: draw the window's frame and present it with
 * zelSwapWindowBuffers. Called when the window must be redrawn (first shown,
 * uncovered, resized) and after zelPostWindowRedisplay. */
typedef void (*ZelDisplayHandler)(ZelContext context, int32_t windowId);

/* Reshape handler: the client area is now width by height pixels (either
 * may be 0, for example when minimized). Called with the first size before
 * the first display and again whenever the size changes. */
typedef void (*ZelReshapeHandler)(ZelContext context, int32_t windowId,
                                  int32_t width, int32_t height);

ZEL_API int32_t zelCreateCallback(ZelContext context, ZelCreateHandler handler);
ZEL_API int32_t zelDisplayCallback(ZelContext context, ZelDisplayHandler handler);
ZEL_API int32_t zelReshapeCallback(ZelContext context, ZelReshapeHandler handler);

/* Runs the event loop on the calling thread until no window of the context
 * is left or zelBreakMainLoop is called. It returns as soon as the last
 * window has gone, however it went (the program's handler destroyed it on
 * a close request or of its own accord, or another program destroyed it),
 * without waiting for a further event or timer. Handlers run one at a time
 * with their window's OpenGL context current. While nothing happens the loop
 * sleeps in the window system's wait call (no CPU use). Returns 1 when it
 * ran, 0 at once when the context is unknown or has no window (for example
 * without a display). One loop at a time, so that handlers never overlap: a
 * call from inside a handler, of this context or of another, runs nothing
 * and returns 0. */
ZEL_API int32_t zelMainLoop(ZelContext context);

/* Makes zelMainLoop return after the handler that called this returns. The
 * windows stay open until zelFreeContext or zelDestroyWindow. Returns 1;
 * when the context's loop is not running it does nothing and returns 0 (a
 * break never carries over into a later zelMainLoop). */
ZEL_API int32_t zelBreakMainLoop(ZelContext context);

/* Timer handler; timerId is the id given to zelTimerCallback. */
typedef void (*ZelTimerHandler)(ZelContext context, int32_t timerId);

/* Starts a timer: `handler` is called from inside zelMainLoop every
 * `intervalMs` milliseconds (at least 1) when `repeat` is nonzero, or once
 * when it is 0. `timerId` is passed back to the handler; starting a timer
 * with the id of a running one replaces it. A slow frame does not make ticks
 * pile up: a timer that falls behind fires once and is rescheduled from the
 * present. In a scripted run the timer runs on virtual time. Returns 1.
 * Example: zelTimerCallback(context, 10, 1, 1, onTimer) calls onTimer with
 * timer id 1 every 10 milliseconds until the loop ends (or the timer is
 * replaced, or stopped with a null handler). */
ZEL_API int32_t zelTimerCallback(ZelContext context, int32_t intervalMs,
                         int32_t timerId, int32_t repeat,
                         ZelTimerHandler handler);

/* ---------------------------------------------------------------------------
 * Pointer and keyboard input
 *
 * Pointer coordinates are client pixels with the origin at the top-left
 * corner and y growing downwards; they may lie outside the client area
 * while a button is held. The click that gives a window the focus is
 * reported like any other.
 *
 * Keys (X11): only presses made while a window of the program has the
 * focus are reported. A key already held when the focus comes reports no press, no
 * repeat and no release until it is pressed anew (zelKeyState still
 * answers for a held modifier).
 *
 * On Wayland a compositor may give the keyboard focus to the part of a
 * window clicked (weston: its title bar): the window keeps the focus (no
 * loss is reported) and its keys still reach the key handlers; the text
 * handler hears them again after a click in the client area.
 * ------------------------------------------------------------------------- */

/* Mouse buttons as passed to the click and drag handlers. */
#define ZEL_BUTTON_LEFT 1
#define ZEL_BUTTON_MIDDLE 2
#define ZEL_BUTTON_RIGHT 3

/* Click codes. */
#define ZEL_CLICK_DOWN 0   /* a button was pressed */
#define ZEL_CLICK_UP 1     /* a button was released */
#define ZEL_CLICK_DOUBLE 2 /* the second press of a double click (after its code 0) */
#define ZEL_CLICK_WHEEL_UP 3   /* the wheel turned away from the user */
#define ZEL_CLICK_WHEEL_DOWN 4 /* the wheel turned towards the user */

/* Click handler: clickCode (above), button (ZEL_BUTTON_*; 0 for the wheel),
 * pointer position. */
typedef void (*ZelMouseClickHandler)(ZelContext context, int32_t windowId,
                                     int32_t clickCode, int32_t button,
                                     int32_t x, int32_t y);
/* Drag handler: the pointer moved while at least one button is held;
 * buttons is a bit set: 1 left, 2 middle, 4 right. */
typedef void (*ZelMouseDragHandler)(ZelContext context, int32_t windowId,
                                    int32_t buttons, int32_t x, int32_t y);
/* Move handler: the pointer moved with no button held. */
typedef void (*ZelMouseMoveHandler)(ZelContext context, int32_t windowId,
                                    int32_t x, int32_t y);

/* Key states passed to the keyboard and system-key handlers. */
#define ZEL_KEY_PRESSED 1
#define ZEL_KEY_RELEASED 2
#define ZEL_KEY_REPEATED 3

/* Keyboard handler: a printable key. key is the character as typed, with
 * the keyboard layout and Shift applied, as a Latin-1 code (32 to 126 and
 * 160 to 255); press, repeat and release all report the same character.
 * A character composed from several keys by the window system's input
 * method (a dead key then a letter, a compose sequence) is not a key: the
 * input method takes those keys, so this handler hears none of them, and
 * the composed character, Latin-1 or not (dead acute then e gives U+00E9),
 * reaches the text handler alone (below). */
typedef void (*ZelKeyboardHandler)(ZelContext context, int32_t windowId,
                                   int32_t key, int32_t state);

/* System-key codes passed to the system-key handler. */
#define ZEL_KEY_F1 1 /* F1 to F12 are 1 to 12 */
#define ZEL_KEY_F12 12
#define ZEL_KEY_LEFT 13
#define ZEL_KEY_UP 14
#define ZEL_KEY_RIGHT 15
#define ZEL_KEY_DOWN 16
#define ZEL_KEY_PAGE_UP 17
#define ZEL_KEY_PAGE_DOWN 18
#define ZEL_KEY_HOME 19
#define ZEL_KEY_END 20
#define ZEL_KEY_INSERT 21
#define ZEL_KEY_DELETE 22
#define ZEL_KEY_CAPS_LOCK 23
#define ZEL_KEY_SHIFT 24   /* either Shift key */
#define ZEL_KEY_CONTROL 25 /* either Control key */
#define ZEL_KEY_COMMAND 26 /* either Command (Super, Windows) key */
#define ZEL_KEY_ESCAPE 27
#define ZEL_KEY_TAB 28
#define ZEL_KEY_BACKSPACE 29
#define ZEL_KEY_ENTER 30   /* Return and the keypad's Enter */
#define ZEL_KEY_KP_MULTIPLY 31
#define ZEL_KEY_KP_ADD 32
#define ZEL_KEY_KP_SEPARATOR 33 /* the keypad's separator (comma) key */
#define ZEL_KEY_KP_SUBTRACT 34
#define ZEL_KEY_KP_DECIMAL 35
#define ZEL_KEY_KP_DIVIDE 36
#define ZEL_KEY_NUM_LOCK 37
#define ZEL_KEY_PRINT 38
#define ZEL_KEY_SCROLL_LOCK 39
#define ZEL_KEY_PAUSE 40

/* System-key handler: a named key (codes above), with a state. */
typedef void (*ZelSystemKeyHandler)(ZelContext context, int32_t windowId,
                                    int32_t keyCode, int32_t state);

ZEL_API int32_t zelMouseClickCallback(ZelContext context, ZelMouseClickHandler handler);
ZEL_API int32_t zelMouseDragCallback(ZelContext context, ZelMouseDragHandler handler);
ZEL_API int32_t zelMouseMoveCallback(ZelContext context, ZelMouseMoveHandler handler);
ZEL_API int32_t zelKeyboardCallback(ZelContext context, ZelKeyboardHandler handler);
ZEL_API int32_t zelSystemKeyboardCallback(ZelContext context, ZelSystemKeyHandler handler);

/* Focus handler: the window gained the keyboard focus (gained 1) or lost it
 * (gained 0). Entry handler: the pointer came into the window's client
 * area (entered 1) or left it (entered 0). Each change is reported once:
 * a window that has the focus hears no second gain, one the pointer is in
 * no second entry. Both come after the window's creation event. A pop-up
 * menu is a window of its own: the pointer moving onto it leaves the
 * window it was opened on. Headless, only a script changes them (`focus`
 * and `pointer` in docs/harness.md): windows open without the focus and
 * without the pointer. */
typedef void (*ZelFocusHandler)(ZelContext context, int32_t windowId, int32_t gained);
typedef void (*ZelEntryHandler)(ZelContext context, int32_t windowId, int32_t entered);

ZEL_API int32_t zelFocusCallback(ZelContext context, ZelFocusHandler handler);
ZEL_API int32_t zelEntryCallback(ZelContext context, ZelEntryHandler handler);

/* Key-state codes for zelKeyState. */
#define ZEL_KEYSTATE_LCONTROL 51
#define ZEL_KEYSTATE_RCONTROL 52
#define ZEL_KEYSTATE_LSHIFT 53
#define ZEL_KEYSTATE_RSHIFT 54
#define ZEL_KEYSTATE_LCOMMAND 55
#define ZEL_KEYSTATE_RCOMMAND 56

/* Returns 1 while the key with that key-state code is held down, else 0
 * (also for unknown codes). The answer is the keyboard's real state as the
 * window system knows it at the moment of the call (keys pressed before the
 * window had the focus count). In a scripted run it comes from the script's
 * key events instead (the window system never sees them). */
ZEL_API int32_t zelKeyState(ZelContext context, int32_t keyStateCode);

/* What the pointing device can do. */
typedef struct ZelMouseInfo {
    int32_t mousePresent; /* 0: no mouse; 1: a mouse */
    int32_t wheelPresent; /* 1 when the mouse has a wheel, else 0 */
    int32_t buttonCount;  /* number of buttons (0 without a mouse) */
} ZelMouseInfo;

/* Fills all three fields of *info from what the window system reports. On
 * X11 these are the input extension's (XInput 2) slave pointer devices, the
 * XTEST devices for synthetic input left out: a mouse is present when there
 * is one; buttonCount is the largest number of buttons of one device, wheel
 * steps (the buttons labelled as wheel, or buttons 4 to 7 when unlabelled)
 * not counted; wheelPresent is 1 when a device has a scroll axis or wheel
 * buttons. On Wayland a mouse is present when the compositor's seat has a
 * pointer; the protocol tells neither its buttons nor a wheel, so such a
 * pointer reports 3 buttons and a wheel, as most have.
 * Without a window system (ZEL_HEADLESS) there is no mouse unless
 * the script declares one (`mouse` in docs/harness.md). Returns 1. */
ZEL_API int32_t zelMouseCapabilities(ZelContext context, ZelMouseInfo *info);

/* ---------------------------------------------------------------------------
 * Cursor
 *
 * Each window has its own cursor shape, shown while the pointer is over it
 * (new windows show the arrow). Headless (ZEL_HEADLESS) there is no pointer
 * to show: shapes, warps and capture are kept and written to the trace
 * (ZEL_TRACE), and a script plays captured motion with `delta`
 * (docs/harness.md).
 * ------------------------------------------------------------------------- */

/* Cursor shape codes for zelSetCursor: the window system's standard
 * cursors, and none at all. */
#define ZEL_CURSOR_ARROW 0
#define ZEL_CURSOR_TEXT 1        /* the I-beam over editable text */
#define ZEL_CURSOR_WAIT 2        /* busy: the program does not answer input */
#define ZEL_CURSOR_CROSSHAIR 3
#define ZEL_CURSOR_WAIT_ARROW 4  /* busy in the background; input still works */
#define ZEL_CURSOR_RESIZE_NWSE 5 /* the diagonal from top-left to bottom-right */
#define ZEL_CURSOR_RESIZE_NESW 6 /* the diagonal from top-right to bottom-left */
#define ZEL_CURSOR_RESIZE_EW 7   /* left and right */
#define ZEL_CURSOR_RESIZE_NS 8   /* up and down */
#define ZEL_CURSOR_MOVE 9        /* four arrows: move in any direction */
#define ZEL_CURSOR_NOT_ALLOWED 10
#define ZEL_CURSOR_HAND 11       /* a pointing hand, over a link or a button */
#define ZEL_CURSOR_HIDDEN 100    /* no cursor over the window */

/* Gives the window that cursor shape (codes above), at once when the
 * pointer is over it, else from when the pointer enters it. Where the
 * window system lacks a shape the arrow stands in. Returns 1; 0 for an
 * unknown shape (the window keeps its cursor). */
ZEL_API int32_t zelSetCursor(ZelContext context, int32_t windowId, int32_t shape);

/* Moves the pointer to (x, y) in the window's client coordinates (they may
 * lie outside the client area). The window system reports the move like
 * any other: the move handler (or the drag handler, with a button held)
 * hears the pointer at its new place, on a later turn of the loop. Returns
 * 1; 0 while the pointer is captured (below), where it has no place to go.
 * On Wayland no program may move the pointer: the call moves nothing and
 * returns 0 (ZEL_ERROR_WINDOW_SYSTEM, with one line on standard error in
 * the library's debug build). */
ZEL_API int32_t zelWarpPointer(ZelContext context, int32_t windowId, int32_t x, int32_t y);

/* Captured pointer (on nonzero) or back to normal (0). While the window
 * holds the pointer, the cursor is hidden, the pointer cannot leave the
 * window, and every motion reaches the pointer-delta handler as a
 * movement (dx, dy) in pixels of the device, without end at the screen's
 * edges: the move and drag handlers hear nothing (clicks and the wheel are
 * still reported; their position means nothing while captured). One window of
 * the program holds the pointer at a time: capturing another window gives
 * the first one's back. Capturing raises the window and asks for the
 * keyboard focus; the capture acts while the window has it, and comes back
 * with it. A destroyed window gives the pointer back. On X11 the movements
 * are the X server's raw motion (XInput2); SDL_MOUSE_RELATIVE_MODE_WARP=1
 * in the environment trades them for warps to the window's centre, which
 * lose small movements (docs/library.md). On Wayland the pointer is locked
 * (pointer constraints) and the movements are the compositor's relative
 * motion. Returns 1; also when the window is already in that mode. */
ZEL_API int32_t zelCapturePointer(ZelContext context, int32_t windowId, int32_t on);

/* Pointer-delta handler: the captured pointer moved by (dx, dy) pixels,
 * x to the right and y downwards. Without a capture it is not called. */
typedef void (*ZelPointerDeltaHandler)(ZelContext context, int32_t windowId, int32_t dx,
                                       int32_t dy);
ZEL_API int32_t zelPointerDeltaCallback(ZelContext context, ZelPointerDeltaHandler handler);

/* ---------------------------------------------------------------------------
 * Gamepads
 *
 * Game controllers of the pad kind (two sticks, two triggers, face buttons,
 * a direction pad), in one layout whatever the make: the window system's
 * game-controller mappings name each pad's buttons and axes. Joysticks
 * without a mapping are not reported.
 *
 * Pads are watched from the first zelGamepadCallback with a handler (in
 * any context; a program that never registers one never starts the
 * game-controller support, and starts no slower), or the first `gamepad`
 * line of a script. From then on the loop reads pads at least every 10 ms
 * while it waits for events. Each pad connected gets a gamepad id, 1, 2,
 * 3, ... in the order they were connected in the process, never reused: a
 * pad unplugged and plugged in again gets a new id. Pads already plugged
 * in when watching starts are reported as connected at the loop's first
 * turn. In a scripted run (ZEL_SCRIPT) only the script's own virtual pads
 * exist (`gamepad` in docs/harness.md); real pads are left out, so that a
 * run plays the same on every machine. In a browser the pads are those the
 * page's Gamepad API lays out in its standard mapping (docs/library.md, In
 * a browser).
 * ------------------------------------------------------------------------- */

/* Gamepad event codes. */
#define ZEL_GAMEPAD_CONNECTED 1    /* control and value 0 */
#define ZEL_GAMEPAD_DISCONNECTED 2 /* control and value 0; the id is gone */
#define ZEL_GAMEPAD_BUTTON_DOWN 3  /* control: a button code; value 1 */
#define ZEL_GAMEPAD_BUTTON_UP 4    /* control: a button code; value 0 */
#define ZEL_GAMEPAD_AXIS 5         /* control: an axis code; value: its new position */

/* Button codes; in ZelGamepadState.buttons, button b is bit (1 << b). The
 * face buttons are named by their place: A at the bottom, B right, X left,
 * Y at the top. */
#define ZEL_GAMEPAD_BUTTON_A 0
#define ZEL_GAMEPAD_BUTTON_B 1
#define ZEL_GAMEPAD_BUTTON_X 2
#define ZEL_GAMEPAD_BUTTON_Y 3
#define ZEL_GAMEPAD_BUTTON_BACK 4
#define ZEL_GAMEPAD_BUTTON_GUIDE 5 /* the maker's button in the middle */
#define ZEL_GAMEPAD_BUTTON_START 6
#define ZEL_GAMEPAD_BUTTON_LEFT_STICK 7  /* pressing the left stick in */
#define ZEL_GAMEPAD_BUTTON_RIGHT_STICK 8
#define ZEL_GAMEPAD_BUTTON_LEFT_SHOULDER 9
#define ZEL_GAMEPAD_BUTTON_RIGHT_SHOULDER 10
#define ZEL_GAMEPAD_BUTTON_DPAD_UP 11
#define ZEL_GAMEPAD_BUTTON_DPAD_DOWN 12
#define ZEL_GAMEPAD_BUTTON_DPAD_LEFT 13
#define ZEL_GAMEPAD_BUTTON_DPAD_RIGHT 14
#define ZEL_GAMEPAD_BUTTON_MISC 15 /* a share, capture or microphone button */
#define ZEL_GAMEPAD_BUTTON_PADDLE1 16 /* the back paddles of some pads, 1 to 4 */
#define ZEL_GAMEPAD_BUTTON_PADDLE2 17
#define ZEL_GAMEPAD_BUTTON_PADDLE3 18
#define ZEL_GAMEPAD_BUTTON_PADDLE4 19
#define ZEL_GAMEPAD_BUTTON_TOUCHPAD 20 /* pressing a touchpad */
#define ZEL_GAMEPAD_BUTTON_COUNT 21

/* Axis codes. Sticks go from -32768 to 32767 (x to the right, y
 * downwards: pushing a stick forward gives negative y), 0 at rest; the
 * triggers from 0 (released) to 32767 (fully pulled). */
#define ZEL_GAMEPAD_AXIS_LEFT_X 0
#define ZEL_GAMEPAD_AXIS_LEFT_Y 1
#define ZEL_GAMEPAD_AXIS_RIGHT_X 2
#define ZEL_GAMEPAD_AXIS_RIGHT_Y 3
#define ZEL_GAMEPAD_AXIS_LEFT_TRIGGER 4
#define ZEL_GAMEPAD_AXIS_RIGHT_TRIGGER 5
#define ZEL_GAMEPAD_AXIS_COUNT 6

/* Gamepad handler: eventCode (ZEL_GAMEPAD_CONNECTED ...) for the pad
 * gamepadId; control and value as the codes above say. Pads belong to no
 * window: the handler gets no window id, and the OpenGL context current
 * when it is called is whichever was current (draw in the display
 * handler). Every context with a gamepad handler hears every pad. */
typedef void (*ZelGamepadHandler)(ZelContext context, int32_t gamepadId, int32_t eventCode,
                                  int32_t control, int32_t value);
ZEL_API int32_t zelGamepadCallback(ZelContext context, ZelGamepadHandler handler);

/* A pad's state as its events so far have told it (the handler has heard
 * every change it shows). */
typedef struct ZelGamepadState {
    int32_t connected; /* 1 while the pad is connected, else 0 (and every field 0) */
    uint32_t buttons;  /* bit (1 << code) set while that button is held */
    int16_t axes[ZEL_GAMEPAD_AXIS_COUNT]; /* positions by axis code, ranges above */
    char name[64];     /* the pad's name (UTF-8, cut to fit, zero-terminated) */
} ZelGamepadState;

/* Fills *state for the pad gamepadId and returns 1 while it is connected.
 * For an id that is not connected (never was, or is gone) every field is
 * set to 0 and the call returns 0; a null record is a bad call. */
ZEL_API int32_t zelGetGamepadState(ZelContext context, int32_t gamepadId,
                                   ZelGamepadState *state);

/* ---------------------------------------------------------------------------
 * Text input, the clipboard and dropped files
 *
 * Text is UTF-8. The text handler hears what the user typed as text, after
 * the keyboard layout, dead keys and compose sequences (the window system's
 * input method) have made characters of the keys; the keyboard handler
 * keeps its own meaning beside it (one Latin-1 character a key). A key that
 * types a Latin-1 character reaches both, the keyboard handler first; a key
 * that types a character beyond Latin-1 (such as U+20AC, the euro sign)
 * reaches the text handler alone, and so does a character composed with
 * dead keys or a compose sequence, also a Latin-1 one: the input method
 * takes the keys, and the keyboard handler hears none of them. Text still being composed (an input
 * method's pre-edit string) is not reported. While a pop-up menu is open
 * the text handler hears nothing, as the key handlers do.
 * ------------------------------------------------------------------------- */

/* Text handler: `text` is UTF-8, one or more whole characters, never empty;
 * it belongs to the library and is valid until the handler returns. A long
 * piece of text (an input method's commit) may come in several calls. */
typedef void (*ZelTextHandler)(ZelContext context, int32_t windowId,
                               const char *text);
ZEL_API int32_t zelTextCallback(ZelContext context, ZelTextHandler handler);

/* Puts `text` (UTF-8; "" empties it) on the clipboard. The library copies
 * it; the program keeps its string. The clipboard holds at most 256 MiB
 * (268435456 bytes) of text. Returns 1 (2 on Wayland for a text kept
 * until the first input, below); 0 for a null text or one that is
 * not UTF-8, and 0 with one line on standard error for a text longer than
 * 256 MiB or one the window system's clipboard did not take (the
 * clipboard keeps what it had). On X11 the text is the CLIPBOARD selection,
 * which the program offers to others while it runs, inside its loop or not
 * (a thread of the library's answers them); a text larger than one request
 * to the X server goes in pieces (INCR). It is gone when the program ends
 * or frees its last context, unless a clipboard manager took it. On
 * Wayland the compositor takes a program's text only with the serial of an
 * input event: before the program's windows have had a key press or a
 * click, the call keeps the text and returns 2, and the text reaches other
 * programs from the first such press (zelGetClipboardText gives it back
 * meanwhile); afterwards it returns 1. A thread of the library's serves
 * the pastes while the program runs. Without a
 * window system (headless,
 * or before a window was opened) the library keeps a clipboard of its own,
 * one for the process, shared by its contexts; in a scripted run the
 * script's `clipboard` line sets it as another program would. */
ZEL_API int32_t zelSetClipboardText(ZelContext context, const char *text);

/* Copies the clipboard's text (UTF-8) into the program's `buffer` of `size`
 * bytes, ended by a zero byte: at most size - 1 bytes of text, cut before a
 * character that does not fit whole. Returns the size the whole text needs,
 * its length in bytes plus 1 (1 for an empty clipboard); a result above
 * `size` says the text was cut. A null buffer with size 0 asks for that size
 * alone. Returns 0 for a null buffer with a nonzero size or a negative
 * size. On X11 the text comes from the selection's owner, in pieces when it
 * is large (INCR); an owner that has no text gives "" (result 1). The call
 * waits at most 2 s for the owner's answer and for each piece, 60 s for the
 * whole text; when the owner does not answer, stops sending or goes
 * before the text came whole, or the text is longer than 256 MiB, it
 * returns 0 with one line on standard error (never a result of nothing).
 * Bytes from another client that are not UTF-8 come as U+FFFD; a STRING
 * (Latin-1) owner's text is turned into UTF-8. On Wayland the compositor
 * shows the clipboard only to the program with the keyboard focus: without
 * it, another program's text cannot be read and the call returns 0 with one
 * line on standard error. Another program's text is read as on X11 (2 s
 * for each piece, 60 s in all, 256 MiB, the same lines) where the
 * compositor serves every data device of a program (sway's); weston serves
 * only the first one's, SDL's, and there it is read through SDL, which
 * gives up a transfer that stalls for 14 ms (a text may then come cut or
 * empty, never with an error line). In a browser the call waits at most
 * 10 s for the page's Clipboard API, and without the page's clipboard-read
 * permission returns 0 with one line on standard error. The program owns
 * the buffer; the library keeps nothing of the call. */
ZEL_API int32_t zelGetClipboardText(ZelContext context, char *buffer, int32_t size);

/* Drop handler: a file was dropped on the window; `path` is its path as
 * the window system gives it (on X11 the file:// URI turned into a path),
 * valid until the handler returns. Several files dropped at once come as
 * one call each, in the order given. Dropped text that is not a file is not
 * reported. On Wayland the library takes the drag itself (a copy of a
 * text/uri-list): each local file:// URI (no host, or localhost) comes as
 * its path with its %XX escapes decoded; other URIs, a URI with a bad
 * escape or a NUL, and a list the dragging program stops sending for 2 s
 * are left out. In a browser each dropped file is written first into the
 * page's in-memory file system, as /dropped/N/NAME (a folder a drop), and
 * that path comes. */
typedef void (*ZelDropHandler)(ZelContext context, int32_t windowId,
                               const char *path);
ZEL_API int32_t zelDropCallback(ZelContext context, ZelDropHandler handler);

/* ---------------------------------------------------------------------------
 * Time and idle work
 * ------------------------------------------------------------------------- */

/* Sets *milliseconds to the library's clock: the milliseconds since the
 * process made its first context, with a fraction (the clock's resolution
 * is finer than a millisecond). It is the clock the timers and the frame
 * rate run on: in a scripted run the script's virtual time (0 at the
 * start, moved only by the script), so that scripted runs read the same
 * times on every machine. A double counts milliseconds exactly for
 * longer than any program runs. Returns 1; 0 (leaving nothing set) for
 * a null address. */
ZEL_API int32_t zelGetTime(ZelContext context, double *milliseconds);

/* Idle handler: called by zelMainLoop in each turn of the loop that had
 * nothing else to do (no window-system event, no due timer, no display
 * call and no creation event owed). With an idle handler registered the
 * loop never sleeps: it turns as fast as it can, calling the handler
 * whenever a turn is empty (a game loop; it uses a CPU to the full). With
 * none, the loop sleeps when there is nothing to do (no CPU use). The
 * handler concerns no window: the OpenGL context current is whichever the
 * loop used last, so draw in the display handler and ask for it with
 * zelPostWindowRedisplay. In a scripted run the handler is called in the
 * same empty turns, which the script's virtual time makes the same on
 * every run: a handler that asks for a redisplay each time gets one call
 * before each frame. A script's `wait` moves virtual time one frame at 60
 * Hz (1000/60 ms) for each idle call, so `wait 1000` calls the handler 60
 * times, once at each virtual frame (docs/harness.md). */
typedef void (*ZelIdleHandler)(ZelContext context);
ZEL_API int32_t zelIdleCallback(ZelContext context, ZelIdleHandler handler);

/* ---------------------------------------------------------------------------
 * Frame rate
 * ------------------------------------------------------------------------- */

/* Starts (or restarts) the frame-rate measurement. */
ZEL_API int32_t zelFpsInit(ZelContext context);
/* Counts one drawn frame. mode must be 0: count the frame, draw nothing.
 * Any other mode, or a call before zelFpsInit, counts nothing and returns
 * 0. */
ZEL_API int32_t zelFpsDraw(ZelContext context, int32_t mode);
/* Frames counted in the last whole second of the library's clock. */
ZEL_API int32_t zelFpsGet(ZelContext context);

/* ---------------------------------------------------------------------------
 * TrueType text
 * ------------------------------------------------------------------------- */

/* Font handle; 0 means "not loaded". Every call with handle 0 (or a handle
 * the context did not hand out) draws nothing, changes nothing and
 * returns 0. Fonts belong to their context, are usable in all its windows
 * and are released by zelFreeContext.
 *
 * Characters: each byte of a text is one character in Latin-1 (ISO 8859-1),
 * which includes ASCII: bytes 32 to 126 and 160 to 255 are the Unicode
 * characters of the same number. Control bytes (0 to 31, 127 to 159) draw
 * nothing and take no room. A character the font lacks draws the font's
 * own "missing glyph" box. A text is one line: there is no line breaking.
 *
 * Glyphs are rasterised with FreeType once per font and set of rendering
 * options (pixel size, options 1, 11 and 27) and cached, up to 8 MiB of
 * glyphs per font file (the least recently used go first; the glyph used
 * last stays even when it alone is larger); the last 64
 * distinct lines drawn with each font, 8 MiB of pixels at most in all, are
 * kept ready to draw as well, whatever their size (a line larger than
 * 8 MiB is made at every draw), so a line drawn again every frame costs one
 * glDrawPixels (one for each 4 MiB of its rows).
 *
 * Bounds whatever the font, at pixel size `size`: a glyph covers at most
 * 3 * size + 32 pixels a side: its ink is cut at size + 16 pixels left of
 * and below its origin and 2 * size + 16 right of and above it (cut from
 * the outline's control box before it is rasterised; one reaching more
 * than 32767 pixels from its origin, further than FreeType draws, is left
 * out), and its advance and kerning count only that far. A line, drawn or buffered, is at most 16384
 * pixels wide (longer text is cut) and 3 * size + 32 rows high; a font's
 * claimed ascender and descender count only within those rows. The glyphs
 * of one line cover at most 16384 * (3 * size + 32) pixels in all; a glyph
 * that would pass that ends the line (only a font whose glyphs do not
 * advance comes near it). A font with extreme metrics (a units-per-em of
 * 16 makes every letter a hundred times its size) still draws, each glyph
 * cut to its square or left out, and the call returns 1 (a block of a text
 * whose glyphs are all left out and take no room is empty, and returns 0);
 * a cut glyph, a glyph left out and a cut line each print one line
 * (ZEL_ERROR_FONT_GLYPH), once per font file:
 *     zel: font "PATH": the glyph of 'A' at 300 px reaches beyond the 932 x 932 pixels a glyph may cover; it is cut to them
 *     zel: font "PATH": the glyph of 'A' at 500 px reaches further than FreeType draws (32767 pixels from its origin); it is left out
 *     zel: font "PATH": the glyphs of a line at 16 px would cover more than 1310720 pixels; the text is cut there
 *
 * What a handle costs: a font file is read whole into memory (at most
 * 64 MiB) once per context; every later load of the same file (the same
 * device, inode, size and modification time) shares that face, its glyphs
 * and its lines, and costs a record of about a hundred bytes. A file
 * replaced or changed on disk is read anew. */
typedef uint32_t ZelFont;

/* Font option codes for zelFontMode, with their defaults. */
#define ZEL_FONT_MONOCHROME 1 /* nonzero: one-bit glyphs, no anti-aliasing. Default 0 (anti-aliased) */
#define ZEL_FONT_UNHINTED 11  /* nonzero: outlines as designed, not fitted to the pixel grid
                                 (softer, truer shapes). Default 0 (hinted) */
#define ZEL_FONT_PIXEL_SIZE 20 /* the text's size: its em in pixels, 1 to 1000. Default 16 */
#define ZEL_FONT_KERNING 22   /* nonzero: the font's kerning pairs move letters together.
                                 Default 1 */
#define ZEL_FONT_BLEND 23     /* nonzero: text is blended over what the window holds (only the
                                 letters cover it); 0: the text's bounding box is written
                                 opaque, letters on black. Default 1 */
#define ZEL_FONT_FORMAT 26    /* the OpenGL pixel format in which text reaches the frame buffer
                                 and of zelDrawBufferedFont's blocks: GL_RGB, GL_RGBA, GL_BGR,
                                 GL_BGRA, GL_LUMINANCE or GL_LUMINANCE_ALPHA. Default GL_RGBA */
#define ZEL_FONT_BOLD 27      /* synthetic emboldening: strokes and advances grow by 0 to 4
                                 pixels. Default 0 */

/* Sets font option `option` to `value` for all later zelLoadFont and
 * zelDrawFont calls of the context, until set again. Returns 1; an unknown
 * option or a value out of range is ignored (returns 0, the option keeps its
 * value). */
ZEL_API int32_t zelFontMode(ZelContext context, int32_t option, int32_t value);

/* Loads the TrueType (or OpenType) font file `fileName`. mode must be 1. The
 * two pointers are reserved: the library neither reads nor writes through
 * them; they may be null.
 *
 * A name with a directory ("fonts/arial.ttf", "/usr/share/fonts/x.ttf") is
 * that file alone, relative to the working directory or absolute; the
 * system's fonts are not searched for it. A name without a directory is
 * looked for in this order:
 *  1. the working directory: an entry of that name there is the font, and
 *     if it cannot be read as a font the load fails (no other file is
 *     tried): a file without read permission, a symbolic link to nothing
 *     or in a loop, a directory, a FIFO, a socket or a device (these are
 *     never opened for reading, so a load never blocks), a file larger
 *     than 64 MiB. Only a name with no entry at all goes on to 2;
 *  2. the system's fonts (fontconfig). These names map to metric-compatible
 *     families (the same letter widths; Debian's fonts-liberation):
 *       arial.ttf, arialbd.ttf, ariali.ttf, arialbi.ttf -> Liberation Sans
 *       times.ttf, timesbd.ttf, timesi.ttf, timesbi.ttf -> Liberation Serif
 *       cour.ttf,  courbd.ttf,  couri.ttf,  courbi.ttf  -> Liberation Mono
 *     (Regular, Bold, Italic, Bold Italic respectively; names compare
 *     without regard to case). When that family is not installed the load
 *     fails: no other family stands in for it.
 *     Any other name: a system font file of that name (case ignored), else
 *     a family of that name without its extension ("DejaVu Sans.ttf" ->
 *     family "DejaVu Sans"), its upright face nearest to regular weight.
 *     Where several files qualify, the smallest path wins, so a name
 *     always finds the same file on the same system.
 *  2. on Windows instead, where a name with "\" or a drive ("C:x.ttf") has
 *     a directory too: a file of that name (case ignored) in the fonts
 *     folder (FOLDERID_Fonts, else %WINDIR%\Fonts), else a file of that
 *     name listed in the registry's font lists (HKLM, then HKCU,
 *     SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts; a value is a
 *     file in the fonts folder or a full path), so arial.ttf is Arial
 *     where Windows has it. Only then do the twelve names above map to the
 *     Liberation faces the registry lists ("Liberation Sans Bold
 *     (TrueType)" for arialbd.ttf; under Wine these are the host's
 *     fonts), with no other stand-in. Any other name without a file: a
 *     registered face named as the name without its extension, or that
 *     name followed by Regular, Normal, Book or Roman. Where several files
 *     qualify, the smallest path wins; the font lists are read once.
 * A TrueType or OpenType file, or a collection (.ttc), must hold every
 * table its directory lists: a file cut short, a directory of no tables or
 * of more than 1024, a collection of no fonts or of more than 4096, or a
 * font without glyphs is refused at load (REASON e.g. "cut short: its
 * 'glyf' table ends at byte N of the M-byte file", "the font has
 * no glyphs").
 * Returns the font handle (1, 2, ... within the context), or 0 when the
 * font cannot be found or read or mode is not 1; then one line on standard
 * error names the file and the reason: zel: font "NAME" could not be
 * loaded: REASON. A null name is a bad call (0, no line in release
 * builds). */
ZEL_API ZelFont zelLoadFont(ZelContext context, const char *fileName, int32_t mode,
                    int32_t *reserved1, int32_t *reserved2);

/* Draws the text (Latin-1, above) with the font at the current OpenGL
 * raster position, which is where the baseline starts; flag must be 1
 * (other values draw nothing and return 0). The text takes the current
 * raster colour (the colour in force at the last glRasterPos) whatever the
 * pixel format of option 26: luminance formats are tinted through the
 * pixel-transfer scales, so GL_LUMINANCE text is green when the colour is
 * green. Anti-aliased unless option 1 says otherwise, kerned unless option
 * 22 says otherwise, blended as option 23 says.
 * Text is written with glDrawPixels in window coordinates: the matrices do
 * not apply, the scissor box and colour mask do; depth, stencil and alpha
 * tests, fog and texturing are off for the text. Every piece of OpenGL
 * state is as it was on return: pixel store, pixel transfer and zoom,
 * blending, enables, matrices, the current colour and the raster position,
 * which does not advance (as after glDrawPixels). An invalid raster
 * position draws nothing, as in OpenGL. The window's OpenGL context must
 * be current (it is inside every handler). Returns 1 when it drew.
 * Damaged glyphs, in zelDrawFont and zelDrawBufferedFont alike: a glyph
 * the font cannot make (FreeType refuses its outline) makes the call draw
 * nothing of the text and return 0 (an empty record); a glyph whose hinting
 * program fails is drawn unhinted. Either prints one line, once per font
 * file and cause (FreeType's error), however often the text is drawn:
 *     zel: font "PATH": the glyph of 'A' cannot be made (invalid outline); text with it is not drawn
 *     zel: font "PATH": its hinting fails (invalid reference); its glyphs are drawn unhinted
 * In a
 * core-profile window (ZEL_PROPERTY_GL_PROFILE) it draws nothing and
 * returns 0: a core profile has no raster position and no glDrawPixels of
 * colour; draw a zelDrawBufferedFont block as a texture there. */
ZEL_API int32_t zelDrawFont(ZelContext context, ZelFont font, const char *text,
                    int32_t flag);

/* A text rendered into pixels. The program owns the record; the library owns
 * the pixel block from zelDrawBufferedFont until zelFreeBufferedFont (or
 * zelFreeContext, which releases the blocks of its context). */
typedef struct ZelFontBuffer {
    unsigned char *pixels; /* height rows of width pixels, bottom row first, no fill bytes */
    int32_t width;         /* pixels per row */
    int32_t height;        /* number of rows */
    uint32_t format;       /* OpenGL pixel format of the data (GL_RGB, ...) */
} ZelFontBuffer;

/* Renders the text with the font, at the options in force, into a new pixel
 * block and fills all four fields of *buffer. The block is in the format of
 * option 26, one unsigned byte per component, ready for
 * glDrawPixels(width, height, format, GL_UNSIGNED_BYTE, pixels) with
 * GL_UNPACK_ALIGNMENT 1. It spans the font's descender to its ascender
 * (more where a letter reaches further) and the text's whole advance: drawn
 * at raster position (x, y) its baseline lies descender pixels above y.
 * Colour formats hold the current OpenGL colour with the letters' coverage
 * premultiplied (alpha formats: coverage as alpha), on black; luminance
 * formats hold the coverage (white on black). Without a window, and in a
 * core-profile window (which has no current colour), the colour is white. With handle 0, an empty text or a text of control characters,
 * every field is 0 and the call returns 0; so too with a glyph the font
 * cannot make (see zelDrawFont). Any block the record held before
 * stays the library's until released. */
ZEL_API int32_t zelDrawBufferedFont(ZelContext context, ZelFont font, const char *text,
                            ZelFontBuffer *buffer);
/* Releases the block the record describes and sets every field to 0. A
 * record whose pixels are null is left alone (returns 1); a record whose
 * pixels the context did not make, or that are released already (also by
 * zelFreeContext), is left alone and nothing is freed (returns 0). */
ZEL_API int32_t zelFreeBufferedFont(ZelContext context, ZelFontBuffer *buffer);

/* ---------------------------------------------------------------------------
 * Images
 * ------------------------------------------------------------------------- */

/* An image. The program owns the record; the library owns the pixel block
 * from the call that fills the record (zelLoadImage, zelResizeImage,
 * zelScreenShot) until zelFreeImage releases it, or zelFreeContext of the
 * context that made it. A block belongs to that context: the image calls
 * of another context do not accept it. The program reads the fields and
 * never frees or reallocates `data` itself.
 *
 * Layout of the block: `height` rows, the bottom row of the picture first
 * (OpenGL's order: the first row becomes texture row t = 0). Each row holds
 * `width` pixels of `depth` bytes, components in the order red, green, blue
 * (, alpha), and starts on a 4-byte boundary: a row takes width * depth
 * bytes rounded up to a multiple of 4, the fill bytes being 0. That is
 * OpenGL's default unpack layout, so glTexImage2D reads the block as it is. */
typedef struct ZelImage {
    int32_t width;       /* pixels per row */
    int32_t height;      /* number of rows */
    int32_t depth;       /* bytes per pixel: 3 = RGB, 4 = RGBA */
    unsigned char *data; /* rows bottom first, each starting on a 4-byte boundary */
} ZelImage;

/* Image file format codes. */
#define ZEL_IMAGE_TGA 1 /* Truevision TGA (.tga) */
#define ZEL_IMAGE_BMP 2 /* Windows or OS/2 bitmap (.bmp) */

/* Limits on pictures the library makes. A file whose header gives a side
 * above ZEL_IMAGE_MAX_SIDE or more than ZEL_IMAGE_MAX_PIXELS pixels is
 * refused before anything is allocated; zelResizeImage refuses such sizes
 * too. */
#define ZEL_IMAGE_MAX_SIDE 16384
#define ZEL_IMAGE_MAX_PIXELS 33554432 /* 2^25, for example 8192 by 4096 */

/* Reads the image file `path` (relative to the working directory) of the
 * format `format` (ZEL_IMAGE_TGA or ZEL_IMAGE_BMP) into *image. `flags` is
 * reserved and must be 0 (any other value: the call returns 0).
 *
 * BMP: 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks, bottom-up
 * and top-down rows, run-length encoded 4- and 8-bit files, Windows and
 * OS/2 headers. TGA: true-colour (15, 16, 24, 32 bits), grey (8 bits) and
 * colour-mapped (8-bit indices into a 15, 16, 24 or 32-bit map), plain or
 * run-length encoded, first row at the bottom or at the top.
 *
 * depth is 4 when the file has an alpha channel (a 32-bit TGA, a TGA with a
 * 32-bit colour map, a 32-bit BMP with an alpha mask, or a 32-bit BMP
 * without masks whose fourth bytes are not all opaque), else 3.
 *
 * Returns 1 with the record filled. Returns 0 with the record left alone
 * when the file is missing or unreadable, is empty ("the file is empty"),
 * is not a regular file (a FIFO or a device is refused without waiting on
 * it), is larger than the largest picture the limits allow could need
 * (135331840 bytes), is not of the
 * named format (a PNG or BMP file given with ZEL_IMAGE_TGA is not read), is
 * cut short, has a header that disagrees with its length, exceeds the
 * limits above, has pixel data said to start inside its headers or
 * palette, names a palette colour that the palette does not hold, or has
 * run-length data that runs past the end of the picture or of the file.
 * Such a failure (but not a call with bad arguments) prints one line on
 * standard error:
 *     zel: image "PATH" could not be loaded: REASON
 * A record that already holds a pixel block is overwritten: release it
 * first. */
ZEL_API int32_t zelLoadImage(ZelContext context, ZelImage *image, int32_t format,
                     const char *path, int32_t flags);

/* Resamples the picture of *image to `width` by `height` pixels, same depth,
 * with a tent filter that widens with the reduction (bilinear when
 * enlarging, an average of the covered pixels when reducing). The old block
 * is released and the record describes the new one. Returns 0 and leaves
 * the record alone for an empty record, a block the context did not make
 * (or released already), or a size outside 1 to the limits above. */
ZEL_API int32_t zelResizeImage(ZelContext context, ZelImage *image, int32_t width,
                       int32_t height);

/* Releases the pixel block the library made for *image and empties the
 * record (all fields 0, data null); the record may be filled again. An empty
 * record (data null) is left alone: the call does nothing and returns 1. A
 * block the context did not make, or already released (also by
 * zelFreeContext), is never freed (returns 0). */
ZEL_API int32_t zelFreeImage(ZelContext context, ZelImage *image);

/* Writes *image (filled by the library or by the program, in the layout
 * above) as an uncompressed TGA file `path` (in the working directory when
 * relative): 24 bits per pixel for depth 3, 32 bits with an 8-bit alpha
 * channel for depth 4, rows stored top first with the origin bit saying so:
 * common viewers show it upright, also those that ignore the origin bit.
 *
 * The file is replaced whole or not at all: the bytes go to a file without
 * a name (O_TMPFILE) in the same directory, which takes the place of `path`
 * only when every byte was written and the file closed. Whatever fails, a
 * file that was at `path` is left exactly as it was and no temporary file
 * remains, also when a signal (SIGKILL included) ends the process during
 * the write. Replacing a file takes a hidden ".NAME.XXXXXX" for two system
 * calls (a link, then a rename over `path`) with every catchable signal
 * held; where unnamed files are not available (file system, no /proc) that
 * hidden file holds the bytes for the whole write instead.
 * The target must be a regular file the process may write, or not exist: a
 * directory, FIFO, socket or device is refused without being opened (so the
 * call never blocks). A symbolic link is followed and stays a link. A new
 * file gets mode 0666 less the umask, a replaced one keeps its mode. A file
 * larger than the process's file-size limit (RLIMIT_FSIZE) is refused
 * before anything is written, and the limit's SIGXFSZ never ends the
 * process.
 * On Windows (paths are UTF-8 there too) the bytes go to a hidden-named
 * ".NAME.XXXXXX" beside `path`, marked for deletion while it is written,
 * so that a process ended during the write leaves nothing; it is flushed
 * to the disk and renamed over `path` in one step, keeping the replaced
 * file's attributes (hidden, system) and creation time. A file another
 * program holds open sharing deletion (as viewers and editors often do)
 * is replaced too, by a whole or a relative `path`; that program goes on
 * reading the old content. A directory, a device ("NUL", "COM1") or a pipe
 * is refused, so is a read-only file, and a file another program holds
 * open without sharing deletion ("in use by another program"; the file
 * stays as it was). Windows has no file-size limit or SIGXFSZ.
 * Each failure prints one line on standard error and returns 0:
 *     zel: image "PATH" could not be saved: REASON
 * (REASON: "is a directory", "not a regular file", "permission denied",
 * "no such directory", "no space left on the device", "N bytes, more than
 * the file-size limit of M bytes", ...). An empty record, or one beyond the
 * limits above, is not written (returns 0); when the record is empty
 * because zelScreenShot just refused it (see there), the line says so. In a
 * browser the file is written into the page's in-memory file system and,
 * once whole, also offered as a download of its name. */
ZEL_API int32_t zelSaveImage(ZelContext context, ZelImage *image, const char *path);

/* Fills *image with the back buffer of the window whose OpenGL context is
 * current (inside a display handler: the frame just drawn, before
 * zelSwapWindowBuffers presents it): the window's client size, depth 3, a
 * new pixel block to be released with zelFreeImage. The program's pixel
 * pack settings and read buffer are saved and restored. Returns 0 with the
 * record left alone when no window of the context is current, or when the
 * window is beyond the limits above (or its block cannot be allocated);
 * then the next zelSaveImage of this still empty record prints its one
 * line with the reason:
 *     zel: image "PATH" could not be saved: no screenshot was taken: the
 *     window is W by H pixels, beyond the image limits (...)
 * (on one line). */
ZEL_API int32_t zelScreenShot(ZelContext context, ZelImage *image);

/* ---------------------------------------------------------------------------
 * Menus
 * ------------------------------------------------------------------------- */

/* A menu is a list of items: entries (a label, an entry id chosen by the
 * program, a check mark on or off), separator lines and submenu items (a
 * label that opens another menu). A tree is a top menu, made with
 * zelCreateMenu and its handler, and the submenus reachable from it.
 *
 * Menu ids are positive, unique within the context and never reused; top
 * menus and submenus share one numbering (1, 2, 3, ... in creation order).
 * The library keeps every menu until zelFreeContext; none can be removed.
 * Labels are copied (Latin-1 bytes; null is taken as "").
 *
 * How the user meets a menu: in a window with a menu attached, the right
 * button opens it as a pop-up at the pointer. Hovering over a submenu item
 * opens the submenu beside it; the item under the pointer is highlighted;
 * checked entries show a tick, submenu items an arrow. A click on an entry
 * chooses it, and so does releasing the right button over an entry after
 * dragging from the press that opened the menu; a click on a separator or a
 * submenu item chooses nothing. Escape, or a press anywhere off the menu,
 * closes it. The keys: Up and Down move the highlight (skipping separators,
 * wrapping round), Right or Return opens a submenu, Left closes one, Return
 * chooses an entry. While the menu is open the program's pointer and key
 * handlers hear nothing, nor the releases of the presses the menu took. The
 * pop-up is a window of its own drawn without OpenGL: the program's frames
 * and OpenGL state are untouched.
 *
 * A menu always fits the screen's usable area: a panel is at most 480
 * pixels wide (a longer label is cut and ends in "..."), and a menu taller
 * than the screen shows the items that fit between two scroll marks, at its
 * top and bottom; a mark is dark while there is more that way. A press on
 * a mark turns the list by a page, the wheel by 3 items a notch, and the
 * keys scroll it to keep the highlight in sight (Page Up, Page Down, Home
 * and End also move the highlight). Only items on show can be lit or
 * chosen. Should the window system fail to make a pop-up window, the menu
 * closes and nothing is chosen.
 *
 * On Wayland each panel is a pop-up surface of its window (a submenu one
 * of the panel before it), which holds the pointer and the keys while the
 * menu is open; the compositor closes it when the user presses on another
 * program's window, as a press off the menu does. No program knows where
 * its window is there: in a maximized or full-screen window (which lies on
 * the output) the menu fits the window; elsewhere it opens at the pointer
 * and the compositor is asked to flip or slide it onto the output (weston
 * 10 does not: a menu opened near the output's edge runs off it), and it
 * scrolls only when taller than the window's height and twice the
 * screen's together.
 *
 * Choosing an entry first closes the pop-up, then calls the handler of the
 * top menu it was chosen under (on the way from the entry up to the
 * window's menu, the nearest menu made with zelCreateMenu), with the
 * window's OpenGL context current.
 * Headless the pop-up has no window, but it opens and follows the pointer
 * and keys of a script the same way (see docs/harness.md, "menu"); its
 * screen is 1024 by 768 pixels (or the window's size, when larger) with the
 * window's client area at its top-left corner. */

/* Menu handler: entryId was chosen in the menu menuId (the menu that holds
 * the entry, an id that zelCheckMenuEntry accepts), used in window
 * windowId, whose OpenGL context is current. */
typedef void (*ZelMenuHandler)(ZelContext context, int32_t windowId,
                               int32_t menuId, int32_t entryId);

/* A new, empty top menu whose entries (and its submenus' entries) go to
 * `handler`. Returns its menu id; 0 for a null handler. */
ZEL_API int32_t zelCreateMenu(ZelContext context, ZelMenuHandler handler);
/* A new, empty submenu, with no handler of its own. Returns its menu id. */
ZEL_API int32_t zelCreateSubMenu(ZelContext context);
/* Appends an entry after the menu's last item; checked nonzero shows a check
 * mark. Any entry id is allowed, also 0 or one used before. Returns 1; 0 for
 * an unknown menu. */
ZEL_API int32_t zelAddMenuEntry(ZelContext context, int32_t menuId, const char *label,
                        int32_t entryId, int32_t checked);
/* Appends a separator line; `reserved` has no meaning (pass 0). */
ZEL_API int32_t zelAddMenuSeperator(ZelContext context, int32_t menuId, int32_t reserved);
/* Appends an item that opens submenu subMenuId. `number` has no meaning to
 * the library (it is accepted and not kept). Returns 0, adding nothing,
 * for an unknown menu or submenu and when the submenu holds the menu
 * already (a menu inside itself). A submenu may sit in several menus. */
ZEL_API int32_t zelAddSubMenu(ZelContext context, int32_t menuId, const char *label,
                      int32_t subMenuId, int32_t number);
/* Attaches the menu to the window (replacing the one it had); menu id 0
 * detaches it and gives the right button back to the program. A menu may be
 * attached to several windows; the handler hears which one it was used in. */
ZEL_API int32_t zelAssignMenuToWindow(ZelContext context, int32_t menuId,
                              int32_t windowId);
/* Show or remove the check mark of every entry with that id in that menu
 * (not in its submenus); an open pop-up shows the change at once. Return 1;
 * 0, changing nothing, for an unknown menu or an id no entry of it has. */
ZEL_API int32_t zelCheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId);
ZEL_API int32_t zelUncheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_H */
