/*
 * zel.h - the Zel windowing library (ZelDLL), public C interface.
 *
 * Zel opens OpenGL windows, delivers their events to handler functions that a
 * program registers, and runs the event loop. It also loads and saves images,
 * renders TrueType text, builds pop-up menus and measures the frame rate.
 *
 * Conventions that hold for every function below:
 *
 *  - Threading. A context and everything in it belongs to the thread that
 *    called zelInitContext. Every function must be called on that thread, and
 *    zelMainLoop calls every handler on it, one at a time: handlers never
 *    overlap and need no locks.
 *  - The context comes first. Every function takes the ZelContext filled by
 *    zelInitContext (by address for zelInitContext and zelFreeContext, by value
 *    elsewhere). Every handler receives the context first and, where it
 *    concerns a window, the window id second.
 *  - Bad calls are ignored. An unknown context, an unknown or destroyed window
 *    id, a null handler or record, or any call after zelFreeContext does
 *    nothing and returns 0 (a debug build says so on standard error). No
 *    function crashes on such a call.
 *  - Results. Functions return an int32_t: nonzero (usually 1, or the id or
 *    handle made) when they did what was asked, 0 when they did not. Programs
 *    may ignore them.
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
 */
#ifndef ZEL_H
#define ZEL_H

#include <stdint.h>

/* Marks the functions the shared library exports. */
#if defined(__GNUC__)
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
 * OpenGL contexts), fonts, menus, timers. Allowed at any time outside a
 * handler, also before zelMainLoop has run and with windows open. Sets
 * *context to 0. Freeing 0 or an already freed context does nothing. */
ZEL_API int32_t zelFreeContext(ZelContext *context);

/* ---------------------------------------------------------------------------
 * Windows
 *
 * Window ids are 1, 2, 3, ... in creation order within a context; an id is
 * never reused, even after its window is destroyed. Every window is RGBA,
 * double-buffered, with a depth buffer of at least 24 bits, and has its own
 * OpenGL compatibility context (OpenGL 1.1 immediate mode and GLU work).
 * When the new window's function returns, that window's OpenGL context is
 * current on the calling thread. On X11 the contexts come through EGL (it
 * starts faster than GLX), or through GLX where EGL is not available;
 * SDL_VIDEO_X11_FORCE_EGL=0 in the environment asks for GLX.
 *
 * Coordinates: window positions are screen pixels of the frame's client
 * area (left, top); sizes are client-area pixels.
 *
 * No display: when no window system can be reached, the window functions
 * print one line on standard error that names the cause and return 0, and
 * zelMainLoop returns at once.
 * ------------------------------------------------------------------------- */

/* Opens a window titled `title` (UTF-8) with its client area at screen
 * position (x, y) and `width` by `height` pixels (a size below 1 becomes 1).
 * The window properties in force (zelInitWindowProperty) apply to it too,
 * except that the position and size given here win. Returns the window id,
 * 0 on failure. */
ZEL_API int32_t zelCreateWindowEx(ZelContext context, const char *title, int32_t x,
                          int32_t y, int32_t width, int32_t height);

/* Opens a window titled `title` whose position, size and style come from the
 * window properties in force. Without properties: position chosen by the
 * window system, 640 by 480 pixels. Returns the window id, 0 on failure. */
ZEL_API int32_t zelCreateWindow(ZelContext context, const char *title);

/* Window property codes for zelInitWindowProperty. A code set stays in force
 * for every window created later in the context, until it is set again.
 * Unknown codes are ignored (the call returns 0). */
#define ZEL_PROPERTY_BORDERLESS 0x00000001u /* no frame or title bar; values unused */
#define ZEL_PROPERTY_RESIZABLE 0x00000002u  /* resizable frame (default); values unused */
#define ZEL_PROPERTY_FIXED_SIZE 0x00000004u /* frame that cannot be resized; values unused */
#define ZEL_PROPERTY_SHOW_NORMAL 0x00000100u  /* shown at its size and place (default) */
#define ZEL_PROPERTY_SHOW_MAXIMIZED 0x00000200u /* shown maximized */
#define ZEL_PROPERTY_SHOW_ALWAYS_ON_TOP 0x00000400u /* kept above other windows */
#define ZEL_PROPERTY_VSYNC 0x10000000u /* value 1: swaps wait for the vertical blank (1) or not (0) */
#define ZEL_PROPERTY_POSITION 0x40000000u /* values: left, top of the client area */
#define ZEL_PROPERTY_SIZE 0x80000000u     /* values: client width, height */

/* Sets window property `code` with its two values (meanings above) for the
 * windows created later in the context. Returns 1 for a known code. */
ZEL_API int32_t zelInitWindowProperty(ZelContext context, uint32_t code,
                              int32_t value1, int32_t value2);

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
 * change they cause. */
ZEL_API int32_t zelMaximizeWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelIconifyWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelRestoreWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelFullscreenWindow(ZelContext context, int32_t windowId);
ZEL_API int32_t zelStandardWindow(ZelContext context, int32_t windowId);

/* ---------------------------------------------------------------------------
 * Event loop and handlers
 *
 * One handler of each kind per context, for all its windows; registering
 * again replaces the handler; registering a null handler removes it.
 * ------------------------------------------------------------------------- */

/* Creation handler. flag 1: the window has been created (its OpenGL context
 * is current): set up its OpenGL state here. flag 0: the user asks to close
 * the window (its close button, the window manager, a scripted `close`); the
 * window stays open until the program calls zelDestroyWindow. The library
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
 * is left or zelBreakMainLoop is called. Handlers run one at a time with
 * their window's OpenGL context current. While nothing happens the loop
 * sleeps in the window system's wait call (no CPU use). Returns 1 when it
 * ran, 0 at once when the context has no window (for example without a
 * display) or is unknown. Not reentrant: a call from inside a handler
 * returns 0. */
ZEL_API int32_t zelMainLoop(ZelContext context);

/* Makes zelMainLoop return after the handler that called this returns. The
 * windows stay open until zelFreeContext or zelDestroyWindow. */
ZEL_API int32_t zelBreakMainLoop(ZelContext context);

/* Timer handler; timerId is the id given to zelTimerCallback. */
typedef void (*ZelTimerHandler)(ZelContext context, int32_t timerId);

/* Starts a timer: `handler` is called from inside zelMainLoop every
 * `intervalMs` milliseconds (at least 1) when `repeat` is nonzero, or once
 * when it is 0. `timerId` is passed back to the handler; starting a timer
 * with the id of a running one replaces it. A slow frame does not make ticks
 * pile up: a timer that falls behind fires once and is rescheduled from the
 * present. In a scripted run the timer runs on virtual time. Returns 1. */
ZEL_API int32_t zelTimerCallback(ZelContext context, int32_t intervalMs,
                         int32_t timerId, int32_t repeat,
                         ZelTimerHandler handler);

/* ---------------------------------------------------------------------------
 * Pointer and keyboard input
 *
 * Pointer coordinates are client pixels with the origin at the top-left
 * corner and y growing downwards; they may lie outside the client area
 * while a button is held.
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
 * 160 to 255); press, repeat and release all report the same character. */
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

/* Key-state codes for zelKeyState. */
#define ZEL_KEYSTATE_LCONTROL 51
#define ZEL_KEYSTATE_RCONTROL 52
#define ZEL_KEYSTATE_LSHIFT 53
#define ZEL_KEYSTATE_RSHIFT 54
#define ZEL_KEYSTATE_LCOMMAND 55
#define ZEL_KEYSTATE_RCOMMAND 56

/* Returns 1 while the key with that key-state code is held down, else 0
 * (also for unknown codes). */
ZEL_API int32_t zelKeyState(ZelContext context, int32_t keyStateCode);

/* What the pointing device can do. */
typedef struct ZelMouseInfo {
    int32_t mousePresent; /* 0: no mouse; 1: a mouse */
    int32_t wheelPresent; /* 1 when the mouse has a wheel, else 0 */
    int32_t buttonCount;  /* number of buttons (0 without a mouse) */
} ZelMouseInfo;

/* Fills all three fields of *info from what the window system reports. */
ZEL_API int32_t zelMouseCapabilities(ZelContext context, ZelMouseInfo *info);

/* ---------------------------------------------------------------------------
 * Frame rate
 * ------------------------------------------------------------------------- */

/* Starts (or restarts) the frame-rate measurement. */
ZEL_API int32_t zelFpsInit(ZelContext context);
/* Counts one drawn frame. mode 0: count only, draw nothing. */
ZEL_API int32_t zelFpsDraw(ZelContext context, int32_t mode);
/* Frames counted in the last whole second of the library's clock. */
ZEL_API int32_t zelFpsGet(ZelContext context);

/* ---------------------------------------------------------------------------
 * TrueType text
 * ------------------------------------------------------------------------- */

/* Font handle; 0 means "not loaded". Drawing with handle 0 draws nothing. */
typedef uint32_t ZelFont;

/* Sets font option `option` to `value` for all later zelLoadFont and
 * zelDrawFont calls of the context. The options are documented with the
 * text implementation (see docs/library.md). */
ZEL_API int32_t zelFontMode(ZelContext context, int32_t option, int32_t value);

/* Loads the TrueType font file `fileName` (named without a directory).
 * mode 1 loads a font file; the two pointers are reserved (the library
 * neither reads nor writes through them; they may be null). Returns the
 * font handle, 0 when the font could not be found or read. */
ZEL_API ZelFont zelLoadFont(ZelContext context, const char *fileName, int32_t mode,
                    int32_t *reserved1, int32_t *reserved2);

/* Draws the text at the current OpenGL raster position. flag 1: draw. */
ZEL_API int32_t zelDrawFont(ZelContext context, ZelFont font, const char *text,
                    int32_t flag);

/* A text rendered into pixels. The program owns the record; the library owns
 * the pixel block from zelDrawBufferedFont until zelFreeBufferedFont. */
typedef struct ZelFontBuffer {
    unsigned char *pixels; /* height rows of width pixels, bottom row first, no fill bytes */
    int32_t width;         /* pixels per row */
    int32_t height;        /* number of rows */
    uint32_t format;       /* OpenGL pixel format of the data (GL_RGB, ...) */
} ZelFontBuffer;

ZEL_API int32_t zelDrawBufferedFont(ZelContext context, ZelFont font, const char *text,
                            ZelFontBuffer *buffer);
ZEL_API int32_t zelFreeBufferedFont(ZelContext context, ZelFontBuffer *buffer);

/* ---------------------------------------------------------------------------
 * Images
 * ------------------------------------------------------------------------- */

/* An image. The program owns the record; the library owns the pixel block
 * from the call that fills the record until zelFreeImage. */
typedef struct ZelImage {
    int32_t width;       /* pixels per row */
    int32_t height;      /* number of rows */
    int32_t depth;       /* bytes per pixel: 3 = RGB, 4 = RGBA */
    unsigned char *data; /* rows bottom first, each starting on a 4-byte boundary */
} ZelImage;

#define ZEL_IMAGE_TGA 1
#define ZEL_IMAGE_BMP 2

ZEL_API int32_t zelLoadImage(ZelContext context, ZelImage *image, int32_t format,
                     const char *path, int32_t flags);
ZEL_API int32_t zelResizeImage(ZelContext context, ZelImage *image, int32_t width,
                       int32_t height);
ZEL_API int32_t zelFreeImage(ZelContext context, ZelImage *image);
ZEL_API int32_t zelSaveImage(ZelContext context, ZelImage *image, const char *path);
ZEL_API int32_t zelScreenShot(ZelContext context, ZelImage *image);

/* ---------------------------------------------------------------------------
 * Menus
 * ------------------------------------------------------------------------- */

/* Menu handler: entryId was chosen in menu menuId, used in window windowId. */
typedef void (*ZelMenuHandler)(ZelContext context, int32_t windowId,
                               int32_t menuId, int32_t entryId);

ZEL_API int32_t zelCreateMenu(ZelContext context, ZelMenuHandler handler);
ZEL_API int32_t zelCreateSubMenu(ZelContext context);
ZEL_API int32_t zelAddMenuEntry(ZelContext context, int32_t menuId, const char *label,
                        int32_t entryId, int32_t checked);
ZEL_API int32_t zelAddMenuSeperator(ZelContext context, int32_t menuId, int32_t reserved);
ZEL_API int32_t zelAddSubMenu(ZelContext context, int32_t menuId, const char *label,
                      int32_t subMenuId, int32_t number);
ZEL_API int32_t zelAssignMenuToWindow(ZelContext context, int32_t menuId,
                              int32_t windowId);
ZEL_API int32_t zelCheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId);
ZEL_API int32_t zelUncheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_H */
