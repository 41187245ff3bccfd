// What the core tells the harness and asks of it: the call trace
// (ZEL_TRACE), input recording (ZEL_RECORD), presented frames, and the few
// facts of a scripted run (ZEL_SCRIPT) the core needs. The script player
// itself is an event source of the loop (player.h); the script's spelling
// stays inside the harness. Everything here is read from the environment
// once, at the first zelInitContext of the process.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace zel {
struct Context;
struct Window;
struct KeyEvent;
}  // namespace zel

namespace zel::harness {

// Reads ZEL_SCRIPT, ZEL_TRACE and ZEL_RECORD. A script that does not parse
// stops the process with one message naming the line (exit status 2).
void startFromEnvironment();

bool scripted();  // a script is being played: the clock is virtual
double virtualClockMs();

// A mouse the script declared (`mouse` verb); present == -1 when none was.
struct ScriptedMouse {
    int present = -1, wheel = 0, buttons = 0;
};
ScriptedMouse scriptedMouse();

// Call trace. tracing() is cheap; traceLine writes one line when tracing.
bool tracing();
void traceLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void traceLineV(const char *format, va_list args);
// ZEL_TRACE_ERRORS=1 with ZEL_TRACE: each reported error also writes
// `error CONTEXT CODE NAME` (errors.cpp). Read once, at the start.
bool tracingErrors();
// The same from a thread the contexts do not belong to (a refused call):
// it takes the trace's lock before it looks at the trace. Never throws.
void traceLineFromAnyThread(const char *format, ...) noexcept __attribute__((format(printf, 1, 2)));
// The word quoted as a script line writes it: "a \"b\"" for a "b".
std::string quotedWord(const std::string &word);

// Input recording: the event interface reports each real input here, and
// the harness writes the script line that plays it again (record.cpp).
// Each is a no-op when no recording is made.
bool recording();
void recordWindowSize(int window, int width, int height);
void recordWindowClose(int window);
void recordPointerMotion(int window, int x, int y);
void recordPointerButton(int window, int button, bool pressed, int x, int y);
void recordPointerWheel(int window, int steps, int x, int y);
void recordPointerDelta(int window, int dx, int dy);
void recordWindowFocus(int window, bool gained);
void recordPointerEntry(int window, bool entered);
void recordKey(int window, const KeyEvent &key);
void recordText(int window, const std::string &text);
void recordDrop(int window, const std::string &path);
void recordGamepad(int32_t gamepadId, int eventCode, int control, int value);

// Called by zelSwapWindowBuffers before the swap, with the window's
// context current.
void framePresenting(Window *window);

// Writes RGBA rows (bottom first) as a PNG file. Returns false with a reason.
bool writePng(const std::string &path, const unsigned char *rgba, int width, int height,
              std::string &reason);

}  // namespace zel::harness
