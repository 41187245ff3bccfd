// The pop-up menu: the right button opens the window's menu at the pointer;
// submenus open on hover; the keyboard walks it. Each open level is a panel
// (panel.h), drawn in software into RGBA pixels and shown by the window
// system in a borderless pop-up window of its own, so the program's OpenGL
// context, state and frames are never touched. Panels live in the window's
// client coordinates; headless there is no pop-up window, but the panels,
// their pixels and the input rules are the same (scripts and `capture-menu`).
#include <algorithm>
#include <cstdlib>

#include "../platform/events.h"
#include "../harness/hooks.h"
#include "../harness/sink.h"
#include "../platform/platform.h"
#include "panel.h"
#include "state.h"

namespace zel {

namespace {

constexpr int kScrollStep = 3;     // items a wheel notch scrolls
constexpr int kDragThreshold = 4;  // pointer travel that makes a release choose

struct OpenMenu final : PopupHook {
    explicit OpenMenu(Window *window) : PopupHook(window) {}
    void close() override;
    void menuChanged(int32_t menuId) override;
    ScreenArea area;
    std::vector<Panel> panels;
    bool openingPressHeld = false;  // the right press that opened it is still down
    int pressX = 0, pressY = 0;
    bool travelled = false;  // the pointer moved away since the opening press
    int pressedInside = 0;   // button bits pressed on a panel
};

// The pop-up open on the store, which only this file makes.
OpenMenu &openOf(MenuStore &store) {
    return static_cast<OpenMenu &>(*store.open);
}

bool selectable(const MenuItem &item) {
    return item.kind != MenuItem::Separator;
}

void show(OpenMenu &open, Panel &panel) {
    drawPanel(open.window->context, panel);
    if (panel.popup) platform::showPopup(panel.popup, panel.rgba.data(), panel.width, panel.height);
}

// Makes the pop-up window of a placed panel. False when the window system
// could not: a menu that cannot be seen must not stay open. Where pop-ups
// have no windows (no screen) the menu opens without one.
bool makePopup(OpenMenu &open, Panel &panel) {
    panel.popup =
        platform::createPopup(open.window->native, panel.x, panel.y, panel.width, panel.height);
    return panel.popup || !platform::popupsHaveWindows();
}

// Opens a panel of `menuId` at (x, y), or beside (flipX, flipY) when there
// is no room. False, with the menu closed, when it could not be shown.
bool openPanel(OpenMenu &open, int32_t menuId, int x, int y, int flipX, int flipY) {
    Panel panel;
    panel.menuId = menuId;
    panel.wantX = x;
    panel.wantY = y;
    panel.flipX = flipX;
    panel.flipY = flipY;
    layoutPanel(open.window->context, open.area, panel);
    placePanel(open.area, panel);
    open.panels.reserve(open.panels.size() + 1);  // no allocation once the pop-up exists
    bool made = makePopup(open, panel);
    open.panels.push_back(std::move(panel));
    if (!made) {
        closePopup(open.window->context);
        return false;
    }
    show(open, open.panels.back());
    return true;
}

void closePanelsAfter(OpenMenu &open, size_t keep) {
    while (open.panels.size() > keep) {
        if (open.panels.back().popup) platform::destroyPopup(open.panels.back().popup);
        open.panels.pop_back();
    }
}

// Opens the submenu of item `index` of panel `level`, beside that item.
// False when the menu had to close (see openPanel).
bool openSubmenu(OpenMenu &open, size_t level, int index) {
    Context *context = open.window->context;
    Menu *menu = menuForId(context, open.panels[level].menuId);
    if (!menu || index < 0 || size_t(index) >= menu->items.size()) return true;
    const MenuItem &item = menu->items[size_t(index)];
    if (item.kind != MenuItem::SubMenu || !menuForId(context, item.subMenuId)) return true;
    if (open.panels.size() > level + 1 && open.panels[level + 1].menuId == item.subMenuId)
        return true;
    closePanelsAfter(open, level + 1);
    const Panel &parent = open.panels[level];
    int itemTop = parent.y + shownTop(parent, size_t(index));
    return openPanel(open, item.subMenuId, parent.x + parent.width - 2,
                     itemTop - kPadding - kBorder, parent.x + 2,
                     itemTop + kItemHeight + kPadding + kBorder);
}

void setHighlight(OpenMenu &open, size_t level, int index) {
    Panel &panel = open.panels[level];
    if (panel.highlight == index) return;
    panel.highlight = index;
    show(open, panel);
}

// The panel and item under a point; level -1 when outside every panel, and
// item and mark as itemAt tells on the panel hit.
void hitTest(const OpenMenu &open, int x, int y, int &level, int &item, int &mark) {
    level = item = -1;
    mark = 0;
    for (size_t i = open.panels.size(); i-- > 0;) {
        const Panel &panel = open.panels[i];
        if (x < panel.x || y < panel.y || x >= panel.x + panel.width || y >= panel.y + panel.height)
            continue;
        level = int(i);
        itemAt(panel, y - panel.y, item, mark);
        return;
    }
}

void hitTest(const OpenMenu &open, int x, int y, int &level, int &item) {
    int mark = 0;
    hitTest(open, x, y, level, item, mark);
}

// Scrolls panel `level` to show the items from `first` on. The submenus
// beside it stood by items that have moved: they close. A highlight that
// scrolled out of sight goes, so that Return cannot choose what is unseen.
void scrollTo(OpenMenu &open, size_t level, int first) {
    Panel &panel = open.panels[level];
    first = std::clamp(first, 0, lastFirst(panel));
    if (!panel.scrolls || first == panel.first) return;
    closePanelsAfter(open, level + 1);
    panel.first = first;
    if (panel.highlight >= 0 && !shown(panel, size_t(panel.highlight))) panel.highlight = -1;
    show(open, panel);
}

// Scrolls so that item `index` shows, by as little as it takes.
void scrollToShow(OpenMenu &open, size_t level, int index) {
    Panel &panel = open.panels[level];
    if (!panel.scrolls || index < 0 || shown(panel, size_t(index))) return;
    scrollTo(open, level, index < panel.first ? index : firstShowing(panel, size_t(index)));
}

std::vector<int32_t> chainTo(const OpenMenu &open, size_t level) {
    std::vector<int32_t> chain;
    for (size_t i = 0; i <= level && i < open.panels.size(); ++i)
        chain.push_back(open.panels[i].menuId);
    return chain;
}

// Acts on item `index` of panel `level` as a click or Return does.
void activate(OpenMenu &open, size_t level, int index, bool fromKeyboard) {
    Menu *menu = menuForId(open.window->context, open.panels[level].menuId);
    if (!menu || index < 0 || size_t(index) >= menu->items.size()) return;
    const MenuItem &item = menu->items[size_t(index)];
    if (item.kind == MenuItem::SubMenu) {
        if (!openSubmenu(open, level, index)) return;
        if (fromKeyboard && open.panels.size() > level + 1) {
            Menu *sub = menuForId(open.window->context, open.panels[level + 1].menuId);
            for (size_t k = 0; sub && k < sub->items.size(); ++k)
                if (selectable(sub->items[k])) {
                    scrollToShow(open, level + 1, int(k));
                    setHighlight(open, level + 1, int(k));
                    break;
                }
        }
        return;
    }
    if (item.kind == MenuItem::Entry) chooseItem(open.window, chainTo(open, level), size_t(index));
}

void hover(OpenMenu &open, int x, int y) {
    int level = -1, item = -1;
    hitTest(open, x, y, level, item);
    if (level < 0) {
        // Off the menu: the deepest panel forgets its highlight, unless it
        // leads to an open submenu.
        setHighlight(open, open.panels.size() - 1, -1);
        return;
    }
    Menu *menu = menuForId(open.window->context, open.panels[size_t(level)].menuId);
    if (!menu) return;
    if (item >= 0 && !selectable(menu->items[size_t(item)])) item = -1;
    bool opensSubmenu = item >= 0 && menu->items[size_t(item)].kind == MenuItem::SubMenu;
    if (item >= 0 && !opensSubmenu) closePanelsAfter(open, size_t(level) + 1);
    if (item < 0 && open.panels.size() > size_t(level) + 1) return;  // keep the open path lit
    setHighlight(open, size_t(level), item);
    if (opensSubmenu) openSubmenu(open, size_t(level), item);
}

// Lights item `index` of the deepest panel, scrolled into sight.
void lightItem(OpenMenu &open, int index) {
    size_t level = open.panels.size() - 1;
    scrollToShow(open, level, index);
    setHighlight(open, level, index);
}

// Up and Down: the next selectable item that way, wrapping round.
void moveHighlight(OpenMenu &open, int step) {
    size_t level = open.panels.size() - 1;
    Menu *menu = menuForId(open.window->context, open.panels[level].menuId);
    if (!menu || menu->items.empty()) return;
    int count = int(menu->items.size());
    int index = open.panels[level].highlight;
    if (index < 0) index = step > 0 ? -1 : count;
    for (int tries = 0; tries < count; ++tries) {
        index = ((index + step) % count + count) % count;
        if (selectable(menu->items[size_t(index)])) {
            lightItem(open, index);
            return;
        }
    }
}

// Page Up, Page Down, Home and End: the selectable item nearest to `target`
// (searched towards `direction` first), without wrapping round.
void jumpHighlight(OpenMenu &open, int target, int direction) {
    size_t level = open.panels.size() - 1;
    Menu *menu = menuForId(open.window->context, open.panels[level].menuId);
    if (!menu || menu->items.empty()) return;
    int count = int(menu->items.size());
    target = std::clamp(target, 0, count - 1);
    for (int way : {direction, -direction})
        for (int index = target; index >= 0 && index < count; index += way)
            if (selectable(menu->items[size_t(index)])) {
                lightItem(open, index);
                return;
            }
}


void openAt(Window *window, int x, int y) {
    MenuStore *store = window->context->menus;
    auto open = std::make_unique<OpenMenu>(window);
    open->openingPressHeld = true;
    open->pressX = x;
    open->pressY = y;
    // The screen, which every panel must fit. Headless the platform gives a
    // fixed one; should it know none, the window's client area serves.
    ScreenArea &area = open->area;
    if (!platform::screenArea(window->native, area.x, area.y, area.width, area.height)) {
        area.x = area.y = 0;
        platform::clientSize(window->native, area.width, area.height);
    }
    area.width = std::max(area.width, 1);
    area.height = std::max(area.height, 1);
    OpenMenu &shown = *open;
    store->open = std::move(open);
    harness::traceLine("menu opened %d %d %d", window->id, x, y);
    openPanel(shown, window->menuId, x, y, x, y);
}

void OpenMenu::close() {
    closePanelsAfter(*this, 0);
    harness::traceLine("menu closed %d", window->id);
}

void OpenMenu::menuChanged(int32_t menuId) {
    for (size_t level = 0; level < panels.size(); ++level) {
        Panel &panel = panels[level];
        if (panel.menuId != menuId) continue;
        int x = panel.x, y = panel.y, width = panel.width, height = panel.height;
        layoutPanel(window->context, area, panel);
        placePanel(area, panel);
        if (panel.x != x || panel.y != y || panel.width != width || panel.height != height) {
            // A new size needs a new pop-up window, and the submenus beside
            // it may now stand wrong: they close.
            closePanelsAfter(*this, level + 1);
            if (panel.popup) platform::destroyPopup(panel.popup);
            panel.popup = nullptr;
            if (!makePopup(*this, panel)) {
                closePopup(window->context);  // this pop-up is gone once it returns
                return;
            }
        }
        show(*this, panel);
    }
}

}  // namespace

bool menuPointerMotion(Window *window, int x, int y) {
    MenuStore *store = window->context->menus;
    if (!store || !store->open) return false;
    OpenMenu &open = openOf(*store);
    if (open.window != window) return false;
    if (std::abs(x - open.pressX) > kDragThreshold || std::abs(y - open.pressY) > kDragThreshold)
        open.travelled = true;
    hover(open, x, y);
    return true;
}

bool menuPointerButton(Window *window, int button, bool pressed, int x, int y) {
    Context *context = window->context;
    MenuStore *store = context->menus;
    if (!store) return false;
    int bit = pointerButtonBit(button);
    if (!store->open) {
        // A new press means the release of an earlier one went elsewhere.
        if (pressed) store->swallowButtons &= ~bit;
        if (!pressed && (store->swallowButtons & bit)) {
            store->swallowButtons &= ~bit;
            return true;
        }
        if (!pressed || button != ZEL_BUTTON_RIGHT || !menuForId(context, window->menuId))
            return false;
        openAt(window, x, y);
        store->swallowButtons |= bit;
        return true;
    }
    OpenMenu &open = openOf(*store);
    int level = -1, item = -1, mark = 0;
    if (open.window == window) hitTest(open, x, y, level, item, mark);
    if (pressed) {
        if (level < 0) {
            // A press off the menu closes it, and the program hears neither
            // the press nor its release.
            closePopup(context);
            store->swallowButtons |= bit;
            return true;
        }
        open.pressedInside |= bit;
        if (mark != 0) {
            // A press on a scroll mark turns the list by a page.
            const Panel &panel = open.panels[size_t(level)];
            scrollTo(open, size_t(level), panel.first + mark * std::max(shownCount(panel) - 1, 1));
        }
        hover(open, x, y);
        return true;
    }
    bool endsOpeningPress = button == ZEL_BUTTON_RIGHT && open.openingPressHeld;
    if (endsOpeningPress) open.openingPressHeld = false;
    bool wasInside = (open.pressedInside & bit) != 0;
    open.pressedInside &= ~bit;
    store->swallowButtons &= ~bit;
    // A release chooses after a click on the menu, or at the end of a drag
    // from the opening press; a plain right click leaves the menu open.
    if (level >= 0 && item >= 0 && (wasInside || (endsOpeningPress && open.travelled)))
        activate(open, size_t(level), item, false);
    return true;
}

bool menuPointerWheel(Window *window, int steps, int x, int y) {
    MenuStore *store = window->context->menus;
    if (!store || !store->open || store->open->window != window) return false;
    OpenMenu &open = openOf(*store);
    int level = -1, item = -1;
    hitTest(open, x, y, level, item);
    // Away from the user (steps > 0) brings the earlier items into sight.
    if (level >= 0) {
        long turn = -long(steps) * kScrollStep;
        long first = std::clamp(open.panels[size_t(level)].first + turn, -1L, long(INT32_MAX));
        scrollTo(open, size_t(level), int(first));
        hover(open, x, y);
    }
    return true;
}

bool menuKey(Window *window, const KeyEvent &key) {
    MenuStore *store = window->context->menus;
    if (!store) return false;
    std::pair<int, int> id{key.systemKey, key.character};
    if (!store->open) {
        auto found = std::find(store->swallowKeys.begin(), store->swallowKeys.end(), id);
        if (key.pressed || found == store->swallowKeys.end()) return false;
        store->swallowKeys.erase(found);
        return true;
    }
    OpenMenu &open = openOf(*store);
    if (!key.pressed) {
        auto found = std::find(store->swallowKeys.begin(), store->swallowKeys.end(), id);
        if (found != store->swallowKeys.end()) store->swallowKeys.erase(found);
        return true;
    }
    // Keys pressed while the menu is open are its own, their releases too.
    if (std::find(store->swallowKeys.begin(), store->swallowKeys.end(), id) ==
        store->swallowKeys.end())
        store->swallowKeys.push_back(id);
    size_t level = open.panels.size() - 1;
    int highlight = open.panels[level].highlight;
    switch (key.systemKey) {
        case ZEL_KEY_ESCAPE: closePopup(window->context); break;
        case ZEL_KEY_DOWN: moveHighlight(open, 1); break;
        case ZEL_KEY_UP: moveHighlight(open, -1); break;
        case ZEL_KEY_PAGE_DOWN:
        case ZEL_KEY_PAGE_UP: {
            // A page: as many items as show at once, less one kept in sight.
            const Panel &panel = open.panels[level];
            int page = std::max(shownCount(panel) - 1, 1);
            int from = highlight >= 0 ? highlight : panel.first;
            int way = key.systemKey == ZEL_KEY_PAGE_DOWN ? 1 : -1;
            jumpHighlight(open, from + way * page, way);
            break;
        }
        case ZEL_KEY_HOME: jumpHighlight(open, 0, 1); break;
        case ZEL_KEY_END: jumpHighlight(open, INT32_MAX, -1); break;
        case ZEL_KEY_LEFT:
            if (level > 0) closePanelsAfter(open, level);
            break;
        case ZEL_KEY_RIGHT: {
            Menu *menu = menuForId(window->context, open.panels[level].menuId);
            if (menu && highlight >= 0 && menu->items[size_t(highlight)].kind == MenuItem::SubMenu)
                activate(open, level, highlight, true);
            break;
        }
        case ZEL_KEY_ENTER:
            if (highlight >= 0) activate(open, level, highlight, true);
            break;
        default: break;
    }
    return true;
}

bool captureMenu(Window *window, const std::string &path, std::string &error) {
    MenuStore *store = window->context->menus;
    if (!store || !store->open || store->open->window != window) {
        error = "no menu is open on window " + std::to_string(window->id);
        return false;
    }
    const OpenMenu &open = openOf(*store);
    // The canvas covers the window and every panel; beyond the window it
    // shows a dark desktop.
    int left = 0, top = 0, right = window->lastFrameWidth, bottom = window->lastFrameHeight;
    for (const Panel &panel : open.panels) {
        left = std::min(left, panel.x);
        top = std::min(top, panel.y);
        right = std::max(right, panel.x + panel.width);
        bottom = std::max(bottom, panel.y + panel.height);
    }
    int width = right - left, height = bottom - top;
    if (width < 1 || height < 1 || width > ZEL_IMAGE_MAX_SIDE || height > ZEL_IMAGE_MAX_SIDE) {
        error = "the menu has no picture";
        return false;
    }
    // Rows bottom first, as the PNG writer takes frames.
    std::vector<unsigned char> canvas(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < canvas.size(); i += 4) {
        canvas[i] = canvas[i + 1] = canvas[i + 2] = 60;
        canvas[i + 3] = 255;
    }
    auto at = [&](int x, int y) {  // (x, y) in client coordinates, y down
        return &canvas[(size_t(bottom - 1 - y) * size_t(width) + size_t(x - left)) * 4];
    };
    const std::vector<unsigned char> &frame = window->lastFrame;
    int fw = window->lastFrameWidth, fh = window->lastFrameHeight;
    if (frame.size() >= size_t(fw) * size_t(fh) * 4)
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const unsigned char *p = &frame[(size_t(fh - 1 - y) * size_t(fw) + size_t(x)) * 4];
                std::copy(p, p + 3, at(x, y));
            }
    for (const Panel &panel : open.panels)
        for (int y = 0; y < panel.height; ++y)
            for (int x = 0; x < panel.width; ++x) {
                const unsigned char *p =
                    &panel.rgba[(size_t(y) * size_t(panel.width) + size_t(x)) * 4];
                std::copy(p, p + 3, at(panel.x + x, panel.y + y));
            }
    return harness::writePng(path, canvas.data(), width, height, error);
}

}  // namespace zel
