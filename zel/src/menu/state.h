// Menus inside the library: the trees a program builds (state.cpp). The
// pop-up that shows one of them over a window (popup.cpp) builds on this and
// is reached from here only through PopupHook.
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

// The one way the state reaches the pop-up on screen, which popup.cpp
// makes: the state closes it when an entry is chosen or its window, the
// window's menu or the context goes, and tells it when a menu it may show
// changes, so that what is on screen never outlives or belies the tree.
struct PopupHook {
    explicit PopupHook(Window *window) : window(window) {}
    virtual ~PopupHook() = default;
    PopupHook(const PopupHook &) = delete;
    PopupHook &operator=(const PopupHook &) = delete;
    // Takes the pop-up's windows down; called once, after the store has
    // let go of it (closePopup).
    virtual void close() = 0;
    // Menu `menuId` changed: its panels are laid out and drawn again. May
    // close the pop-up (closePopup) when a panel can no longer be shown.
    virtual void menuChanged(int32_t menuId) = 0;
    Window *const window;  // the window it is open on
};

struct MenuStore {
    std::map<int32_t, Menu> menus;  // by id
    int32_t nextId = 1;
    std::unique_ptr<PopupHook> open;  // the pop-up on screen, if any
    // Releases (by button bit and by key) that belong to presses the
    // pop-up took; they are kept from the program too, after it closes.
    int swallowButtons = 0;
    std::vector<std::pair<int, int>> swallowKeys;  // (system key, character)
};

Menu *menuForId(Context *context, int32_t id);

// Carries out the choice of item `index` of the last menu on `menus` (the
// chain of menus from the window's top menu down to the one holding the
// entry): closes the pop-up, then calls the handler of the nearest menu on
// the chain that has one, with the window's OpenGL context current. A click,
// the keyboard and the script's `menu` verb all end here.
void chooseItem(Window *window, const std::vector<int32_t> &menus, size_t index);

// Closes the context's pop-up, if one is open.
void closePopup(Context *context);

}  // namespace zel
