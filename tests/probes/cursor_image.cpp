// Prints the X server's current cursor, the one shown at the pointer, as
// one line: "cursor <width> <height> <hot x> <hot y> <opaque pixels>
// <hash of the pixels>". Font cursors have no name, so the picture itself
// tells shapes apart; a hidden cursor has no opaque pixel. Exits 1 with a
// line on stderr when the display or the XFIXES extension is missing.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor_image: cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    XFixesCursorImage *image = nullptr;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "cursor_image: the server has no XFIXES cursor image\n");
        XCloseDisplay(display);
        return 1;
    }
    // FNV-1a over the pixels, each as 32-bit ARGB (Xlib hands them over in
    // longs).
    uint64_t hash = 1469598103934665603ull;
    int opaque = 0;
    const int count = image->width * image->height;
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = static_cast<uint32_t>(image->pixels[i]);
        if (pixel >> 24) ++opaque;
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (pixel >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    std::printf("cursor %d %d %d %d %d %016llx\n", image->width, image->height, image->xhot,
                image->yhot, opaque, static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
