// Menus: the trees a program builds with zelCreateMenu and friends, check
// marks, and the choice of an entry (by a click in the pop-up, the keyboard
// or a scripted label path), which ends in the program's menu handler.
#include "state.h"

#include <unordered_map>
#include <unordered_set>

#include "../api_entry.h"
#include "../errors.h"
#include "../harness/hooks.h"
#include "../harness/sink.h"

namespace zel {

namespace {

// Makes sure the next push_back cannot fail, growing as push_back would.
template <typename T>
void roomForOneMore(std::vector<T> &list) {
    if (list.size() == list.capacity()) list.reserve(list.empty() ? 4 : list.size() * 2);
}

MenuStore *storeOf(Context *context) {
    if (!context->menus) context->menus = new MenuStore;
    return context->menus;
}

// A menu the pop-up may show changed: it draws it again (its size may change).
void popupMenuChanged(Context *context, int32_t menuId) {
    if (context->menus && context->menus->open) context->menus->open->menuChanged(menuId);
}

Menu *menuFor(const Call &call, Context *context, int32_t menuId) {
    Menu *menu = menuForId(context, menuId);
    if (!menu) call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown menu id");
    return menu;
}

// A call on one menu of a context: trace line "NAME CONTEXT MENU" and
// `shown`, then body(call, context, menu) when both live.
template <typename Body, typename... Args>
int32_t menuEntry(const char *function, ZelContext handle, int32_t menuId,
                  const Traced<Args...> &shown, Body &&body) noexcept {
    return apiEntry(function, handle, 0, [&](const Call &call) -> int32_t {
        std::apply(
            [&](auto... args) { call.traceJoined("%u %d", shown.more, handle, menuId, args...); },
            shown.args);
        Context *context = call.context(handle);
        Menu *menu = context ? menuFor(call, context, menuId) : nullptr;
        return menu ? body(call, context, menu) : 0;
    });
}

// True when `target` can be reached from `from` through submenu items. Two
// depth-first searches take turns, one link at a time: down from `from`
// and up from `target`; they stop when one meets what the other has seen,
// or when either has nothing left to visit. The cost is bounded by the
// smaller of the two sides, so a tree grown at its top or at its bottom
// costs the same for each new link however deep it already is.
bool reaches(Context *context, int32_t from, int32_t target) {
    if (from == target) return true;
    struct Side {
        bool down;
        std::vector<std::pair<int32_t, size_t>> stack;  // (menu, next link to follow)
        std::unordered_set<int32_t> seen;
    };
    Side down{true, {{from, 0}}, {from}}, up{false, {{target, 0}}, {target}};
    // Follows one more link of `side`: 1 when it meets `other`, 0 to go on,
    // -1 when the side has been walked to its end.
    auto step = [context](Side &side, const Side &other) {
        while (!side.stack.empty()) {
            Menu *menu = menuForId(context, side.stack.back().first);
            size_t next = side.stack.back().second;
            const std::vector<int32_t> *links =
                menu ? (side.down ? &menu->subMenus : &menu->parents) : nullptr;
            if (!links || next >= links->size()) {
                side.stack.pop_back();
                continue;
            }
            side.stack.back().second++;
            int32_t link = (*links)[next];
            if (other.seen.count(link)) return 1;
            if (side.seen.insert(link).second) side.stack.push_back({link, 0});
            return 0;
        }
        return -1;
    };
    while (true) {
        int result = step(down, up);
        if (result == 0) result = step(up, down);
        if (result != 0) return result > 0;
    }
}

int32_t setChecked(const Call &call, Context *context, Menu *menu, int32_t menuId, int32_t entryId,
                   bool checked) {
    bool found = false;
    for (MenuItem &item : menu->items) {
        if (item.kind != MenuItem::Entry || item.entryId != entryId) continue;
        item.checked = checked;
        found = true;
    }
    if (!found) {
        call.ignored(ZEL_ERROR_INVALID_VALUE, "no entry with that id in the menu");
        return 0;
    }
    popupMenuChanged(context, menuId);
    return 1;
}

void traceItem(const Window *window, int32_t menuId, const MenuItem &item, const std::string &label,
               const char *shownAt) {
    switch (item.kind) {
        case MenuItem::Entry:
            harness::traceLine("menu-tree %d \"%s\" menu %d entry %d %s", window->id, label.c_str(),
                               menuId, item.entryId, item.checked ? "checked" : "unchecked");
            break;
        case MenuItem::Separator:
            harness::traceLine("menu-tree %d \"%s\" menu %d separator", window->id, label.c_str(),
                               menuId);
            break;
        case MenuItem::SubMenu:
            if (shownAt)
                harness::traceLine("menu-tree %d \"%s\" menu %d submenu %d as \"%s\"", window->id,
                                   label.c_str(), menuId, item.subMenuId, shownAt);
            else
                harness::traceLine("menu-tree %d \"%s\" menu %d submenu %d", window->id,
                                   label.c_str(), menuId, item.subMenuId);
            break;
    }
}

// The tree under `top` in menu order, submenus after their item. A submenu
// that several items open is listed once, under the first of them; the
// others name that item's path. The walk keeps one path string and a stack
// of positions, so its cost and memory follow the lines it writes.
void traceTree(const Window *window, Context *context, int32_t top) {
    // How many items of the tree open each menu: only the paths of menus
    // opened more than once need keeping for the later references.
    std::unordered_map<int32_t, int> openedBy;
    std::vector<int32_t> pending{top};
    std::unordered_set<int32_t> visited{top};
    while (!pending.empty()) {
        Menu *menu = menuForId(context, pending.back());
        pending.pop_back();
        if (!menu) continue;
        for (int32_t sub : menu->subMenus) {
            openedBy[sub]++;
            if (visited.insert(sub).second) pending.push_back(sub);
        }
    }
    std::unordered_map<int32_t, std::string> shownAt;  // shared menus listed already
    std::unordered_set<int32_t> listed{top};
    struct Level {
        int32_t menuId;
        size_t next;          // the next item to write
        size_t prefixLength;  // of `path` at this level
    };
    std::vector<Level> levels{{top, 0, 0}};
    std::string path;
    while (!levels.empty()) {
        Level &level = levels.back();
        Menu *menu = menuForId(context, level.menuId);
        if (!menu || level.next >= menu->items.size()) {
            levels.pop_back();
            continue;
        }
        const MenuItem &item = menu->items[level.next++];
        path.resize(level.prefixLength);
        path += item.kind == MenuItem::Separator ? "-" : item.label;
        if (item.kind != MenuItem::SubMenu) {
            traceItem(window, level.menuId, item, path, nullptr);
            continue;
        }
        int32_t menuId = level.menuId;  // `level` goes stale once the stack grows
        if (!listed.insert(item.subMenuId).second) {
            auto first = shownAt.find(item.subMenuId);
            traceItem(window, menuId, item, path,
                      first == shownAt.end() ? "" : first->second.c_str());
            continue;
        }
        traceItem(window, menuId, item, path, nullptr);
        if (openedBy[item.subMenuId] > 1) shownAt[item.subMenuId] = path;
        path += "/";
        levels.push_back({item.subMenuId, 0, path.size()});
    }
}

}  // namespace

Menu *menuForId(Context *context, int32_t id) {
    if (!context || !context->menus) return nullptr;
    auto found = context->menus->menus.find(id);
    return found == context->menus->menus.end() ? nullptr : &found->second;
}

void closePopup(Context *context) {
    MenuStore *store = context->menus;
    if (!store || !store->open) return;
    // Out of the store first: while it closes, no menu is open.
    std::unique_ptr<PopupHook> open = std::move(store->open);
    open->close();
}

void releaseMenus(Context *context) {
    if (!context->menus) return;
    closePopup(context);
    delete context->menus;
    context->menus = nullptr;
}

void closeMenuOf(Window *window) {
    // The pop-up belongs to one window at a time.
    MenuStore *store = window ? window->context->menus : nullptr;
    if (store && store->open && store->open->window == window) closePopup(window->context);
}

bool menuIsOpen(const Context *context) {
    return context->menus && context->menus->open;
}

ZelMenuHandler menuHandlerFor(Context *context, int32_t menuId) {
    // The menu's own handler, else that of the nearest menu above it: a
    // breadth-first walk up through the menus that hold it as a submenu.
    std::vector<int32_t> level{menuId};
    std::unordered_set<int32_t> seen{menuId};
    while (!level.empty()) {
        std::vector<int32_t> above;
        for (int32_t id : level) {
            Menu *menu = menuForId(context, id);
            if (!menu) continue;
            if (menu->handler) return menu->handler;
            for (int32_t parent : menu->parents)
                if (seen.insert(parent).second) above.push_back(parent);
        }
        level = std::move(above);
    }
    return nullptr;
}

void chooseItem(Window *window, const std::vector<int32_t> &menus, size_t index) {
    Context *context = window->context;
    closePopup(context);
    if (menus.empty()) return;
    Menu *holder = menuForId(context, menus.back());
    if (!holder || index >= holder->items.size()) return;
    const MenuItem &item = holder->items[index];
    if (item.kind != MenuItem::Entry) return;
    int32_t menuId = holder->id, entryId = item.entryId;
    ZelMenuHandler handler = nullptr;
    for (auto it = menus.rbegin(); it != menus.rend() && !handler; ++it)
        if (Menu *menu = menuForId(context, *it)) handler = menu->handler;
    if (!handler) handler = menuHandlerFor(context, menus.front());
    if (!handler || !ensureCreated(window) || !makeWindowCurrent(window)) return;
    harness::traceLine("handler menu %d %d %d", window->id, menuId, entryId);
    HandlerScope scope(context);
    handler(context->handle, window->id, menuId, entryId);
}

bool chooseMenuPath(Window *window, const std::string &path, std::string &error) {
    Context *context = window->context;
    Menu *menu = menuForId(context, window->menuId);
    if (!menu) {
        error = "window " + std::to_string(window->id) + " has no menu";
        return false;
    }
    std::vector<int32_t> chain{menu->id};
    size_t start = 0;
    std::string walked;
    while (true) {
        size_t slash = path.find('/', start);
        std::string label = path.substr(start, slash == std::string::npos ? slash : slash - start);
        size_t index = 0;
        while (index < menu->items.size() && (menu->items[index].kind == MenuItem::Separator ||
                                              menu->items[index].label != label))
            index++;
        if (index == menu->items.size()) {
            error = "no item \"" + label + "\" in the menu" +
                    (walked.empty() ? "" : " \"" + walked + "\"");
            return false;
        }
        const MenuItem &item = menu->items[index];
        walked += (walked.empty() ? "" : "/") + label;
        if (slash == std::string::npos) {
            if (item.kind == MenuItem::SubMenu) {
                error = "\"" + walked + "\" opens a submenu; name one of its entries";
                return false;
            }
            chooseItem(window, chain, index);
            return true;
        }
        if (item.kind != MenuItem::SubMenu) {
            error = "\"" + walked + "\" is an entry, not a submenu";
            return false;
        }
        menu = menuForId(context, item.subMenuId);
        if (!menu) {
            error = "the submenu of \"" + walked + "\" is gone";
            return false;
        }
        chain.push_back(menu->id);
        start = slash + 1;
    }
}

bool traceMenuTree(Window *window, std::string &error) {
    if (!menuForId(window->context, window->menuId)) {
        error = "window " + std::to_string(window->id) + " has no menu";
        return false;
    }
    traceTree(window, window->context, window->menuId);
    return true;
}

}  // namespace zel

using namespace zel;

extern "C" {

int32_t zelCreateMenu(ZelContext context, ZelMenuHandler handler) {
    return contextEntry(__func__, 0, context, traced(" %s", handler ? "handler" : "null"),
                        [&](const Call &call, Context *found) -> int32_t {
        if (!handler) {
            call.ignored(ZEL_ERROR_NULL_ARGUMENT, "null handler");
            return 0;
        }
        MenuStore *store = storeOf(found);
        Menu &menu = store->menus[store->nextId];
        menu.id = store->nextId++;
        menu.handler = handler;
        return menu.id;
    });
}

int32_t zelCreateSubMenu(ZelContext context) {
    return contextEntry(__func__, 0, context, traced(), [&](const Call &, Context *found) {
        MenuStore *store = storeOf(found);
        Menu &menu = store->menus[store->nextId];
        menu.id = store->nextId++;
        return menu.id;
    });
}

int32_t zelAddMenuEntry(ZelContext context, int32_t menuId, const char *label, int32_t entryId,
                        int32_t checked) {
    return menuEntry(__func__, context, menuId,
                     traced(" \"%s\" %d %d", label ? label : "", entryId, checked),
                     [&](const Call &, Context *found, Menu *menu) {
        MenuItem item;
        item.kind = MenuItem::Entry;
        item.label = label ? label : "";
        item.entryId = entryId;
        item.checked = checked != 0;
        menu->items.push_back(item);
        popupMenuChanged(found, menuId);
        return 1;
    });
}

int32_t zelAddMenuSeperator(ZelContext context, int32_t menuId, int32_t reserved) {
    return menuEntry(__func__, context, menuId, traced(" %d", reserved),
                     [&](const Call &, Context *found, Menu *menu) {
        MenuItem item;
        item.kind = MenuItem::Separator;
        menu->items.push_back(item);
        popupMenuChanged(found, menuId);
        return 1;
    });
}

int32_t zelAddSubMenu(ZelContext context, int32_t menuId, const char *label, int32_t subMenuId,
                      int32_t number) {
    return menuEntry(__func__, context, menuId,
                     traced(" \"%s\" %d %d", label ? label : "", subMenuId, number),
                     [&](const Call &call, Context *found, Menu *menu) {
        if (!menuForId(found, subMenuId)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown submenu id");
            return 0;
        }
        // A menu inside itself would open without end.
        if (reaches(found, subMenuId, menuId)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "the submenu holds the menu (a loop)");
            return 0;
        }
        MenuItem item;
        item.kind = MenuItem::SubMenu;
        item.label = label ? label : "";
        item.subMenuId = subMenuId;
        // The item and both links of the tree go in together or not at all.
        Menu *subMenu = menuForId(found, subMenuId);
        roomForOneMore(menu->items);
        roomForOneMore(menu->subMenus);
        roomForOneMore(subMenu->parents);
        menu->items.push_back(std::move(item));
        menu->subMenus.push_back(subMenuId);
        subMenu->parents.push_back(menuId);
        popupMenuChanged(found, menuId);
        return 1;
    });
}

int32_t zelAssignMenuToWindow(ZelContext context, int32_t menuId, int32_t windowId) {
    return contextEntry(__func__, 0, context, traced(" %d %d", menuId, windowId),
                        [&](const Call &call, Context *found) {
        Window *window = call.window(context, windowId);
        if (!window) return 0;
        if (menuId != 0 && !menuForId(found, menuId)) {
            call.ignored(ZEL_ERROR_INVALID_VALUE, "unknown menu id");
            return 0;
        }
        closeMenuOf(window);
        window->menuId = menuId;
        return 1;
    });
}

int32_t zelCheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId) {
    return menuEntry(__func__, context, menuId, traced(" %d", entryId),
                     [&](const Call &call, Context *found, Menu *menu) {
        return setChecked(call, found, menu, menuId, entryId, true);
    });
}

int32_t zelUncheckMenuEntry(ZelContext context, int32_t menuId, int32_t entryId) {
    return menuEntry(__func__, context, menuId, traced(" %d", entryId),
                     [&](const Call &call, Context *found, Menu *menu) {
        return setChecked(call, found, menu, menuId, entryId, false);
    });
}

}  // extern "C"
