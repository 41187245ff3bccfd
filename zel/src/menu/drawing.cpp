// Panel drawing: a small software rasteriser that paints a laid-out panel
// into RGBA pixels (frame, highlight, check marks, submenu arrows, scroll
// marks and the labels' alpha bitmaps), so that no OpenGL state is touched.
#include <algorithm>
#include <cmath>

#include "panel.h"
#include "state.h"

namespace zel {

namespace {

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

}  // namespace

void drawPanel(Context *context, Panel &panel) {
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

}  // namespace zel
