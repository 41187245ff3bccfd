// OpenGL contexts through GLX for windows on X11. SDL keeps the windows and
// the input; the library chooses the visual, makes the context, makes it
// current and presents through GLX on a connection of its own. With Mesa's
// software rasteriser GLX presents a frame through shared memory, where the
// EGL path sends the whole image over the X socket, so frames cost less.
#pragma once

#include <string>

#include "../gl_request.h"

namespace zel::platform::glx {

struct Context;

// Begins the set-up (the connection, the driver, the frame-buffer
// configuration) on a helper thread, so that it overlaps SDL's start-up.
// Call before SDL's video starts; `finishStart` waits for it.
void beginStart();
// True when windows get GLX contexts: the set-up worked and the environment
// did not ask for SDL's own path (ZEL_GL=sdl). Then the visual SDL must give
// a window is `visualFor` its request.
bool finishStart();
// The visual of the frame-buffer configuration that serves `request`'s
// samples, stencil and sRGB (the default one is chosen at start-up, others
// when first asked for); 0 with a reason when the driver has none.
unsigned long visualFor(const GLRequest &request, std::string &reason);
// The first error code of the GLX extension on the library's connection.
int errorBase();
// Closes the connection (after every context is gone).
void stop();

// A context as `request` asks (by default a compatibility context) for the X
// window `window`, made on the visual visualFor gave for the request and
// current on return; null with a reason when it cannot be made.
Context *create(unsigned long window, const GLRequest &request, int swapInterval,
                std::string &reason);
void destroy(Context *context);
bool makeCurrent(Context *context);  // null: none is current
bool isCurrent(const Context *context);
void swap(Context *context);

}  // namespace zel::platform::glx
