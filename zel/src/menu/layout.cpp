// Panel layout: the geometry of a panel from its menu's items and label
// text, where it stands on the screen, and which items show as it scrolls.
#include <algorithm>

#include "panel.h"
#include "state.h"

namespace zel {

namespace {

constexpr int kSeparatorHeight = 9;
constexpr int kArrowColumn = 30;  // right of the label: submenu arrows
constexpr int kMinWidth = 140;
// The widest a panel grows; longer labels are cut, with "..." at the end.
constexpr int kMaxWidth = 480;
constexpr int kFallbackCharWidth = 7;  // label width when no font is found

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

}  // namespace

int shownTop(const Panel &panel, size_t index) {
    return panel.itemTop[index] - listOffset(panel);
}

bool shown(const Panel &panel, size_t index) {
    if (index >= panel.itemTop.size() || int(index) < panel.first) return false;
    return shownTop(panel, index) + panel.itemHeight[index] <= listBottom(panel);
}

int firstShowing(const Panel &panel, size_t index) {
    int room = listBottom(panel) - (kBorder + kScrollMarkHeight), first = int(index) + 1;
    while (first > 0 && room >= panel.itemHeight[size_t(first - 1)])
        room -= panel.itemHeight[size_t(--first)];
    return std::min(first, int(index));
}

int lastFirst(const Panel &panel) {
    if (!panel.scrolls || panel.itemTop.empty()) return 0;
    return firstShowing(panel, panel.itemTop.size() - 1);
}

int shownCount(const Panel &panel) {
    int count = 0;
    for (size_t i = size_t(panel.first); shown(panel, i); ++i) count++;
    return std::max(count, 1);
}

void layoutPanel(Context *context, const ScreenArea &area, Panel &panel) {
    Menu *menu = menuForId(context, panel.menuId);
    size_t count = menu ? menu->items.size() : 0;
    panel.itemTop.assign(count, 0);
    panel.itemHeight.assign(count, 0);
    panel.labels.assign(count, text::LabelBitmap());
    const int maxWidth = std::max(1, std::min(kMaxWidth, area.width));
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
    panel.scrolls = panel.height > area.height && count > 0;
    if (panel.scrolls) panel.height = std::max(area.height, smallest);
    panel.first = std::clamp(panel.first, 0, lastFirst(panel));
    if (panel.highlight >= int(count) ||
        (panel.highlight >= 0 && !shown(panel, size_t(panel.highlight))))
        panel.highlight = -1;
}

// Layout keeps a panel no larger than the area, so it always fits.
void placePanel(const ScreenArea &area, Panel &panel) {
    int x = panel.wantX, y = panel.wantY;
    const int areaRight = area.x + area.width, areaBottom = area.y + area.height;
    if (x + panel.width > areaRight) x = panel.flipX - panel.width;
    if (y + panel.height > areaBottom) y = std::min(panel.flipY, areaBottom) - panel.height;
    panel.x = std::max(std::min(x, areaRight - panel.width), area.x);
    panel.y = std::max(std::min(y, areaBottom - panel.height), area.y);
}

void itemAt(const Panel &panel, int localY, int &item, int &mark) {
    item = -1;
    mark = 0;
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
}

}  // namespace zel
