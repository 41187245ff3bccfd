// Menus: placeholder until the pop-up menus land.
#include "events.h"
#include "internal.h"

namespace zel {
// Nothing here allocates into Context::menus, so there is nothing to free.
void releaseMenus(Context *) {}
void closeMenuOf(Window *) {}
// Like the two hooks below, returns false without reading its arguments or changing any state.
bool menuPointerMotion(Window *, int, int) { return false; }
bool menuPointerButton(Window *, int, bool, int, int) { return false; }
bool menuKey(Window *, const KeyEvent &) { return false; }
ZelMenuHandler menuHandlerFor(Context *, int32_t) { return nullptr; }
// The path is not read, so every call overwrites error with the same reason.
bool chooseMenuPath(Window *, const std::string &, std::string &error) {
    error = "this window has no menu";
    return false;
}
}  // namespace zel

extern "C" {
// The handler is dropped, which is why menuHandlerFor has only null to give.
int32_t zelCreateMenu(ZelContext, ZelMenuHandler) { return 0; }
int32_t zelCreateSubMenu(ZelContext) { return 0; }
// The text pointer is never read, so null also gives 0.
int32_t zelAddMenuEntry(ZelContext, int32_t, const char *, int32_t, int32_t) { return 0; }
int32_t zelAddMenuSeperator(ZelContext, int32_t, int32_t) { return 0; }
int32_t zelAddSubMenu(ZelContext, int32_t, const char *, int32_t, int32_t) { return 0; }
int32_t zelAssignMenuToWindow(ZelContext, int32_t, int32_t) { return 0; }
int32_t zelCheckMenuEntry(ZelContext, int32_t, int32_t) { return 0; }
int32_t zelUncheckMenuEntry(ZelContext, int32_t, int32_t) { return 0; }
}
