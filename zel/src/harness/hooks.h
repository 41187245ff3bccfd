// What the script player asks of the core beyond the event interface:
// menu verbs that walk a menu by its labels. Implemented by the menu
// concern (menu/state.cpp, menu/popup.cpp), called only by the player.
#pragma once

#include <cstdint>
#include <string>

#include "zel.h"

namespace zel {

struct Context;
struct Window;

// The handler of the menu tree that holds menu `menuId` (null for none).
ZelMenuHandler menuHandlerFor(Context *context, int32_t menuId);
// Chooses the entry at a label path such as "Control/Screenshot" in the
// window's menu, through the path a click takes (the script's `menu` verb).
bool chooseMenuPath(Window *window, const std::string &path, std::string &error);
// Script verbs `menu-tree` and `capture-menu`: the window's menu tree as
// trace lines, and a picture of the window with its open pop-up menu.
bool traceMenuTree(Window *window, std::string &error);
bool captureMenu(Window *window, const std::string &path, std::string &error);

}  // namespace zel
