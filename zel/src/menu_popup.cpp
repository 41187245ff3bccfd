// The pop-up menu: the right button opens the window's menu at the pointer;
// submenus open on hover; the keyboard walks it. Each open level is a panel,
// drawn here in software into RGBA pixels and shown by the window system in
// a borderless pop-up window of its own, so the program's OpenGL context,
// state and frames are never touched. Panels live in the window's client
// coordinates; headless there is no pop-up window, but the panels, their
// pixels and the input rules are the same (scripts and `capture-menu`).
#include <algorithm>
#include <cmath>

#include "platform/events.h"
#include "harness/harness.h"
#include "menu.h"
#include "platform/platform.h"
#include "text_raster.h"

namespace zel {

namespace {

// Geometry of a panel, in pixels.
constexpr int kFontPx = 13;
constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 9;
constexpr int kPadding = 4;  // above the first and below the last item
constexpr int kBorder = 1;
constexpr int kCheckColumn = 26;  // left of the label: check marks
constexpr int kArrowColumn = 30;  // right of the label: submenu arrows
constexpr int kMinWidth = 140;
// The widest a panel grows; longer labels are cut, with "..." at the end.
constexpr int kMaxWidth = 480;
constexpr int kScrollMarkHeight = 16;  // a panel taller than the screen: the marks' rows
constexpr int kScrollStep = 3;         // items a wheel notch scrolls
constexpr int kFallbackCharWidth = 7;  // label width when no font is found
constexpr int kDragThreshold = 4;      // pointer travel that makes a release choose

struct Colour {
    unsigned char r, g, b;
};
constexpr Colour kBackground{248, 248, 247};
constexpr Colour kFrame{160, 160, 158};
constexpr Colour kText{30, 30, 30};
constexpr Colour kHighlight{53, 132, 228};
constexpr Colour kHighlightText{255, 255, 255};
constexpr Colour kSeparatorLine{214, 214, 212};
constexpr Colour kMarkIdle{200, 200, 198};  // a scroll mark with nothing more that way

struct Panel {
    int32_t menuId = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the window's client coordinates
    // Where it was asked to stand (see place), kept to place it again.
    int wantX = 0, wantY = 0, flipX = 0, flipY = 0;
    // Per item, from the top of the list as if it were shown whole.
    std::vector<int> itemTop, itemHeight;
    std::vector<text::LabelBitmap> labels;  // per item (empty for separators)
    int highlight = -1;
    // A list taller than the screen shows the items from `first` on that
    // fit between two scroll marks; otherwise first is 0 and all show.
    bool scrolls = false;
    int first = 0;
    std::vector<unsigned char> rgba;  // rows top first
    platform::PopupWindow *popup = nullptr;
};

}  // namespace

struct OpenMenu {
    Window *window = nullptr;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;  // the screen, in client coordinates
    std::vector<Panel> panels;
    bool openingPressHeld = false;  // the right press that opened it is still down
    int pressX = 0, pressY = 0;
    bool travelled = false;  // the pointer moved away since the opening press
    int pressedInside = 0;   // button bits pressed on a panel
};

namespace {

bool selectable(const MenuItem &item) {
    return item.kind != MenuItem::Separator;
}

int labelWidth(const std::string &label, text::LabelBitmap &bitmap) {
    if (text::renderLabel(label, kFontPx, bitmap)) return bitmap.width;
    return int(label.size()) * kFallbackCharWidth;
}

// Renders `label` into `bitmap` no wider than `maxWidth`: a label too wide
// is cut after the longest start that leaves room for "...". Returns the
// width it takes.
int fitLabel(const std::string &label, int maxWidth, text::LabelBitmap &bitmap) {
    // No glyph is narrower than a pixel, so at most maxWidth bytes can show:
    // a longer label is never rendered whole, however long it is.
    size_t keep = std::min(label.size(), size_t(std::max(maxWidth, 0)));
    if (keep == label.size()) {
        int width = labelWidth(label, bitmap);
        if (width <= maxWidth) return width;
    }
    // The longest start that fits with the mark, by halving.
    size_t low = 0, high = keep;
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        text::LabelBitmap trial;
        if (labelWidth(label.substr(0, middle) + "...", trial) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    return labelWidth(label.substr(0, low) + "...", bitmap);
}

// The pixel offset of the shown part of the list: the first shown item
// stands just below the top scroll mark.
int listOffset(const Panel &panel) {
    if (!panel.scrolls || panel.itemTop.empty()) return 0;
    return panel.itemTop[size_t(panel.first)] - (kBorder + kScrollMarkHeight);
}

int listBottom(const Panel &panel) {  // below it no item shows
    return panel.height - kBorder - (panel.scrolls ? kScrollMarkHeight : kPadding);
}

// Item `index`'s top edge on the panel as it is scrolled now.
int shownTop(const Panel &panel, size_t index) {
    return panel.itemTop[index] - listOffset(panel);
}

bool shown(const Panel &panel, size_t index) {
    if (index >= panel.itemTop.size() || int(index) < panel.first) return false;
    return shownTop(panel, index) + panel.itemHeight[index] <= listBottom(panel);
}

// The smallest `first` with which item `index` still shows: it stands at
// the bottom of the list.
int firstShowing(const Panel &panel, size_t index) {
    int room = listBottom(panel) - (kBorder + kScrollMarkHeight), first = int(index) + 1;
    while (first > 0 && room >= panel.itemHeight[size_t(first - 1)])
        room -= panel.itemHeight[size_t(--first)];
    return std::min(first, int(index));
}

// The largest `first` worth scrolling to: the last item at the bottom.
int lastFirst(const Panel &panel) {
    if (!panel.scrolls || panel.itemTop.empty()) return 0;
    return firstShowing(panel, panel.itemTop.size() - 1);
}

// Sizes the panel to its items, within the screen of `open`: no wider than
// kMaxWidth or the screen (labels cut to fit) and no taller than the
// screen (a taller list scrolls).
void layout(const OpenMenu &open, Panel &panel) {
    Menu *menu = menuForId(open.window->context, panel.menuId);
    size_t count = menu ? menu->items.size() : 0;
    panel.itemTop.assign(count, 0);
    panel.itemHeight.assign(count, 0);
    panel.labels.assign(count, text::LabelBitmap());
    const int maxWidth = std::max(1, std::min(kMaxWidth, open.areaWidth));
    const int maxLabel = maxWidth - 2 * kBorder - kCheckColumn - kArrowColumn;
    int widest = 0, y = kBorder + kPadding;
    for (size_t i = 0; i < count; ++i) {
        const MenuItem &item = menu->items[i];
        panel.itemTop[i] = y;
        panel.itemHeight[i] = item.kind == MenuItem::Separator ? kSeparatorHeight : kItemHeight;
        y += panel.itemHeight[i];
        if (item.kind == MenuItem::Separator) continue;
        widest = std::max(widest, fitLabel(item.label, maxLabel, panel.labels[i]));
    }
    panel.width = std::clamp(2 * kBorder + kCheckColumn + widest + kArrowColumn,
                             std::min(kMinWidth, maxWidth), maxWidth);
    panel.height = y + kPadding + kBorder;
    // At least one item shows between the marks, whatever the screen.
    const int smallest = 2 * (kBorder + kScrollMarkHeight) + kItemHeight;
    panel.scrolls = panel.height > open.areaHeight && count > 0;
    if (panel.scrolls) panel.height = std::max(open.areaHeight, smallest);
    panel.first = std::clamp(panel.first, 0, lastFirst(panel));
    if (panel.highlight >= int(count) ||
        (panel.highlight >= 0 && !shown(panel, size_t(panel.highlight))))
        panel.highlight = -1;
}

void fill(Panel &panel, int x, int y, int width, int height, Colour colour, float coverage = 1) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(panel.width, x + width), y1 = std::min(panel.height, y + height);
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column) {
            unsigned char *p =
                &panel.rgba[(size_t(row) * size_t(panel.width) + size_t(column)) * 4];
            p[0] = static_cast<unsigned char>(p[0] + (colour.r - p[0]) * coverage);
            p[1] = static_cast<unsigned char>(p[1] + (colour.g - p[1]) * coverage);
            p[2] = static_cast<unsigned char>(p[2] + (colour.b - p[2]) * coverage);
            p[3] = 255;
        }
}

void blendPixel(Panel &panel, int x, int y, Colour colour, float coverage) {
    if (coverage <= 0) return;
    fill(panel, x, y, 1, 1, colour, std::min(coverage, 1.0f));
}

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0f, 1.0f);
    float ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// A tick of two strokes, about 11 pixels wide, centred on (cx, cy).
void drawCheckMark(Panel &panel, int cx, int cy, Colour colour) {
    const float ax = cx - 5.0f, ay = cy + 0.0f, bx = cx - 1.5f, by = cy + 4.0f, ex = cx + 5.5f,
                ey = cy - 5.0f;
    for (int y = cy - 8; y <= cy + 8; ++y)
        for (int x = cx - 8; x <= cx + 8; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = std::min(distanceToSegment(px, py, ax, ay, bx, by),
                               distanceToSegment(px, py, bx, by, ex, ey));
            blendPixel(panel, x, y, colour, 1.6f - d);  // strokes about 2.2 pixels thick
        }
}

// A solid triangle pointing right, 5 wide and 9 high, its tip at (tipX, cy).
void drawArrow(Panel &panel, int tipX, int cy, Colour colour) {
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = tipX - 6; x <= tipX; ++x) {
            // 4 x 4 samples per pixel for smooth edges.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4 - tipX, py = y + (sy + 0.5f) / 4 - cy;
                    if (px <= 0 && px >= -5 && std::fabs(py) <= -px * 0.9f) inside++;
                }
            blendPixel(panel, x, y, colour, inside / 16.0f);
        }
}

// A solid triangle 9 wide and 5 high pointing up (or down), centred on
// (cx, cy): the scroll marks.
void drawScrollMark(Panel &panel, int cx, int cy, bool up, Colour colour) {
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4 - cx, py = y + (sy + 0.5f) / 4 - cy;
                    float fromTip = up ? py + 2.5f : 2.5f - py;  // 0 at the tip, 5 at the base
                    if (fromTip >= 0 && fromTip <= 5 && std::fabs(px) <= fromTip * 0.9f) inside++;
                }
            blendPixel(panel, x, y, colour, inside / 16.0f);
        }
}

void render(Context *context, Panel &panel) {
    Menu *menu = menuForId(context, panel.menuId);
    panel.rgba.assign(size_t(panel.width) * size_t(panel.height) * 4, 255);
    fill(panel, 0, 0, panel.width, panel.height, kFrame);
    fill(panel, kBorder, kBorder, panel.width - 2 * kBorder, panel.height - 2 * kBorder,
         kBackground);
    if (!menu) return;
    if (panel.scrolls) {
        int middle = panel.width / 2;
        drawScrollMark(panel, middle, kBorder + kScrollMarkHeight / 2, true,
                       panel.first > 0 ? kText : kMarkIdle);
        drawScrollMark(panel, middle, panel.height - kBorder - kScrollMarkHeight / 2, false,
                       panel.first < lastFirst(panel) ? kText : kMarkIdle);
    }
    for (size_t i = size_t(panel.first); i < panel.itemTop.size() && i < menu->items.size(); ++i) {
        if (!shown(panel, i)) break;
        const MenuItem &item = menu->items[i];
        int top = shownTop(panel, i), height = panel.itemHeight[i];
        if (item.kind == MenuItem::Separator) {
            fill(panel, kBorder + 6, top + height / 2, panel.width - 2 * kBorder - 12, 1,
                 kSeparatorLine);
            continue;
        }
        bool lit = int(i) == panel.highlight;
        Colour ink = lit ? kHighlightText : kText;
        if (lit) fill(panel, kBorder + 2, top, panel.width - 2 * kBorder - 4, height, kHighlight);
        int middle = top + height / 2;
        if (item.kind == MenuItem::Entry && item.checked)
            drawCheckMark(panel, kBorder + kCheckColumn / 2, middle, ink);
        if (item.kind == MenuItem::SubMenu)
            drawArrow(panel, panel.width - kBorder - 11, middle, ink);
        const text::LabelBitmap &label = panel.labels[i];
        if (label.width > 0 && label.height > 0 &&
            label.alpha.size() >= size_t(label.width) * size_t(label.height)) {
            // The baseline sits a little below the middle, as capitals centre.
            int baseline = middle + (kFontPx * 7) / 20;
            int left = kBorder + kCheckColumn, labelTop = baseline - label.baseline;
            for (int y = 0; y < label.height; ++y)
                for (int x = 0; x < label.width; ++x)
                    blendPixel(panel, left + x, labelTop + y, ink,
                               label.alpha[size_t(y) * size_t(label.width) + size_t(x)] / 255.0f);
        }
    }
}

void show(OpenMenu &open, Panel &panel) {
    render(open.window->context, panel);
    if (panel.popup) platform::showPopup(panel.popup, panel.rgba.data(), panel.width, panel.height);
}

// Places a panel whose preferred corner is (wantX, wantY) inside the
// screen area, flipping it to the other side of flipX / flipY when it
// would run off. Layout keeps a panel no larger than the area.
void place(const OpenMenu &open, Panel &panel) {
    int x = panel.wantX, y = panel.wantY;
    const int areaRight = open.areaX + open.areaWidth, areaBottom = open.areaY + open.areaHeight;
    if (x + panel.width > areaRight) x = panel.flipX - panel.width;
    if (y + panel.height > areaBottom) y = std::min(panel.flipY, areaBottom) - panel.height;
    panel.x = std::max(std::min(x, areaRight - panel.width), open.areaX);
    panel.y = std::max(std::min(y, areaBottom - panel.height), open.areaY);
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
    layout(open, panel);
    place(open, panel);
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

// The panel and item under a point; level -1 when outside every panel, item
// -1 on a panel's frame or padding, or on a scroll mark: then `mark` is -1
// for the top one and 1 for the bottom one (else 0). Only items shown can
// be hit.
void hitTest(const OpenMenu &open, int x, int y, int &level, int &item, int &mark) {
    level = item = -1;
    mark = 0;
    for (size_t i = open.panels.size(); i-- > 0;) {
        const Panel &panel = open.panels[i];
        if (x < panel.x || y < panel.y || x >= panel.x + panel.width || y >= panel.y + panel.height)
            continue;
        level = int(i);
        int localY = y - panel.y;
        if (panel.scrolls && localY < kBorder + kScrollMarkHeight) {
            mark = -1;
            return;
        }
        if (panel.scrolls && localY >= listBottom(panel)) {
            mark = 1;
            return;
        }
        // The items are in order: find the first whose bottom is below the point.
        auto below = std::upper_bound(panel.itemTop.begin() + panel.first, panel.itemTop.end(),
                                      localY + listOffset(panel));
        if (below == panel.itemTop.begin() + panel.first) return;
        size_t k = size_t(below - panel.itemTop.begin()) - 1;
        if (shown(panel, k) && localY < shownTop(panel, k) + panel.itemHeight[k]) item = int(k);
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

// The number of items a panel shows at once (at least 1).
int shownCount(const Panel &panel) {
    int count = 0;
    for (size_t i = size_t(panel.first); shown(panel, i); ++i) count++;
    return std::max(count, 1);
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

int buttonBit(int button) {
    return button == ZEL_BUTTON_LEFT     ? 1
           : button == ZEL_BUTTON_MIDDLE ? 2
           : button == ZEL_BUTTON_RIGHT  ? 4
                                         : 0;
}

void openAt(Window *window, int x, int y) {
    MenuStore *store = window->context->menus;
    auto open = std::make_unique<OpenMenu>();
    open->window = window;
    open->openingPressHeld = true;
    open->pressX = x;
    open->pressY = y;
    // The screen, which every panel must fit. Headless the platform gives a
    // fixed one; should it know none, the window's client area serves.
    if (!platform::screenArea(window->native, open->areaX, open->areaY, open->areaWidth,
                              open->areaHeight)) {
        open->areaX = open->areaY = 0;
        platform::clientSize(window->native, open->areaWidth, open->areaHeight);
    }
    open->areaWidth = std::max(open->areaWidth, 1);
    open->areaHeight = std::max(open->areaHeight, 1);
    store->open = std::move(open);
    harness::traceLine("menu opened %d %d %d", window->id, x, y);
    openPanel(*store->open, window->menuId, x, y, x, y);
}

}  // namespace

MenuStore::MenuStore() = default;
MenuStore::~MenuStore() = default;

void closePopup(Context *context) {
    MenuStore *store = context->menus;
    if (!store || !store->open) return;
    std::unique_ptr<OpenMenu> open = std::move(store->open);
    closePanelsAfter(*open, 0);
    harness::traceLine("menu closed %d", open->window->id);
}

void closePopupOf(Window *window) {
    MenuStore *store = window->context->menus;
    if (store && store->open && store->open->window == window) closePopup(window->context);
}

void popupMenuChanged(Context *context, int32_t menuId) {
    MenuStore *store = context->menus;
    if (!store || !store->open) return;
    OpenMenu &open = *store->open;
    for (size_t level = 0; level < open.panels.size(); ++level) {
        Panel &panel = open.panels[level];
        if (panel.menuId != menuId) continue;
        int x = panel.x, y = panel.y, width = panel.width, height = panel.height;
        layout(open, panel);
        place(open, panel);
        if (panel.x != x || panel.y != y || panel.width != width || panel.height != height) {
            // A new size needs a new pop-up window, and the submenus beside
            // it may now stand wrong: they close.
            closePanelsAfter(open, level + 1);
            if (panel.popup) platform::destroyPopup(panel.popup);
            panel.popup = nullptr;
            if (!makePopup(open, panel)) {
                closePopup(context);
                return;
            }
        }
        show(open, panel);
    }
}

bool menuPointerMotion(Window *window, int x, int y) {
    MenuStore *store = window->context->menus;
    if (!store || !store->open) return false;
    OpenMenu &open = *store->open;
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
    int bit = buttonBit(button);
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
    OpenMenu &open = *store->open;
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
    OpenMenu &open = *store->open;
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
    OpenMenu &open = *store->open;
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
    const OpenMenu &open = *store->open;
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
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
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
