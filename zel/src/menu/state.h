// Menus inside the library: the trees a program builds (state.cpp) and the
// pop-up that shows one of them over a window (popup.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../internal.h"

namespace zel {

struct MenuItem {
    enum Kind { Entry, Separator, SubMenu };
    Kind kind = Entry;
    std::string label;
    int32_t entryId = 0;    // Entry: the id handed to the handler
    bool checked = false;   // Entry: shows a check mark
    int32_t subMenuId = 0;  // SubMenu: the menu it opens
};

struct Menu {
    int32_t id = 0;
    ZelMenuHandler handler = nullptr;  // set for menus made with zelCreateMenu
    std::vector<MenuItem> items;
    // The links of the tree, one per submenu item, kept beside the items so
    // that walks down or up the tree cost what they visit: the menus this
    // one's submenu items open, and the menus whose submenu items open it.
    std::vector<int32_t> subMenus, parents;
};

struct OpenMenu;  // menu_popup.cpp

struct MenuStore {
    std::map<int32_t, Menu> menus;  // by id
    int32_t nextId = 1;
    std::unique_ptr<OpenMenu> open;  // the pop-up on screen, if any
    // Releases (by button bit and by key) that belong to presses the menu
    // took; they are kept from the program too.
    int swallowButtons = 0;
    std::vector<std::pair<int, int>> swallowKeys;  // (system key, character)
    MenuStore();
    ~MenuStore();  // both where OpenMenu is complete
};

Menu *menuForId(Context *context, int32_t id);

// Carries out the choice of item `index` of the last menu on `menus` (the
// chain of menus from the window's top menu down to the one holding the
// entry): closes the pop-up, then calls the handler of the nearest menu on
// the chain that has one, with the window's OpenGL context current. A click,
// the keyboard and the script's `menu` verb all end here.
void chooseItem(Window *window, const std::vector<int32_t> &menus, size_t index);

// The pop-up (popup.cpp).
void closePopup(Context *context);
void closePopupOf(Window *window);  // only when it is open on that window
// A menu shown in the pop-up changed: draw it again (its size may change).
void popupMenuChanged(Context *context, int32_t menuId);

}  // namespace zel
