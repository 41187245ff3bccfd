// A panel: one open level of the pop-up menu, laid out from its menu's
// items (layout.cpp), painted into pixels (drawing.cpp) and shown, hit and
// scrolled by the pop-up (popup.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "../internal.h"
#include "../text_raster.h"

namespace zel {

namespace platform {
struct PopupWindow;
}

// Geometry of a panel, in pixels, that layout, drawing and hit tests share.
constexpr int kFontPx = 13;
constexpr int kItemHeight = 24;
constexpr int kPadding = 4;  // above the first and below the last item
constexpr int kBorder = 1;
constexpr int kCheckColumn = 26;       // left of the label: check marks
constexpr int kScrollMarkHeight = 16;  // a panel taller than the screen: the marks' rows

// The screen every panel must fit, in the window's client coordinates.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Panel {
    int32_t menuId = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the window's client coordinates
    // Where it was asked to stand (see placePanel), kept to place it again.
    int wantX = 0, wantY = 0, flipX = 0, flipY = 0;
    // Per item, from the top of the list as if it were shown whole.
    std::vector<int> itemTop, itemHeight;
    std::vector<text::LabelBitmap> labels;  // per item (empty for separators)
    int highlight = -1;
    // A list taller than the screen shows the items from `first` on that
    // fit between two scroll marks; otherwise first is 0 and all show.
    bool scrolls = false;
    int first = 0;
    std::vector<unsigned char> rgba;         // rows top first (drawPanel)
    platform::PopupWindow *popup = nullptr;  // the pop-up's window, owned by popup.cpp
};

// Layout (layout.cpp).

// Sizes the panel to its menu's items, within `area`: no wider than
// kMaxWidth or the screen (labels cut to fit) and no taller than the
// screen (a taller list scrolls).
void layoutPanel(Context *context, const ScreenArea &area, Panel &panel);
// Places a laid-out panel at (wantX, wantY) inside `area`, flipping it to
// the other side of flipX / flipY when it would run off.
void placePanel(const ScreenArea &area, Panel &panel);
// Item `index`'s top edge on the panel as it is scrolled now.
int shownTop(const Panel &panel, size_t index);
// Whether item `index` shows whole as the panel is scrolled now.
bool shown(const Panel &panel, size_t index);
// The smallest `first` with which item `index` still shows: it stands at
// the bottom of the list.
int firstShowing(const Panel &panel, size_t index);
// The largest `first` worth scrolling to: the last item at the bottom.
int lastFirst(const Panel &panel);
// The number of items a panel shows at once (at least 1).
int shownCount(const Panel &panel);
// The item at `localY` rows below the panel's top edge: -1 on the frame or
// padding, or on a scroll mark: then `mark` is -1 for the top one and 1 for
// the bottom one (else 0). Only items shown can be hit.
void itemAt(const Panel &panel, int localY, int &item, int &mark);

// Drawing (drawing.cpp): paints the panel as laid out into `rgba`.
void drawPanel(Context *context, Panel &panel);

}  // namespace zel
