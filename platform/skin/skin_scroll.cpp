// Scroll bars: where the thumb stands, how the pointer moves it, and the binding of a bar to the
// list it scrolls (the skin names the list: <scrollbar list="...">). A bound bar shows the list's
// view over its rows in pixels; moving the bar scrolls the list, scrolling the list moves the bar.
#include <algorithm>

#include "skin_internal.h"

namespace skin {

ScrollGeometry MeasureScrollBar(const Node* bar) {
    ScrollGeometry g;
    const RECT& r = bar->rect;
    g.vertical = (r.bottom - r.top) >= (r.right - r.left);
    g.track = g.vertical ? r.bottom - r.top : r.right - r.left;
    int range = bar->rangeMax - bar->rangeMin;
    if (range <= 0 || g.track <= 0) return g;   // nothing to scroll: no thumb
    int thumb = bar->page > 0 ? (int)std::max<long long>(8, (long long)g.track * bar->page / range) : 12;
    g.thumbLength = std::min(thumb, g.track);
    int movable = range - std::max(0, bar->page);
    int offset = movable > 0 ? (int)((long long)(g.track - g.thumbLength) * (bar->scrollPos - bar->rangeMin) / movable) : 0;
    g.thumb = r;
    if (g.vertical) {
        g.thumb.top += offset;
        g.thumb.bottom = g.thumb.top + g.thumbLength;
    } else {
        g.thumb.left += offset;
        g.thumb.right = g.thumb.left + g.thumbLength;
    }
    return g;
}

int ScrollPosAtPixel(const Node* bar, int pixel) {
    ScrollGeometry g = MeasureScrollBar(bar);
    int free = g.track - g.thumbLength;
    int movable = bar->rangeMax - bar->rangeMin - std::max(0, bar->page);
    if (free <= 0 || movable <= 0) return bar->rangeMin;
    pixel = std::clamp(pixel, 0, free);
    return bar->rangeMin + (int)(((long long)pixel * movable + free / 2) / free);
}

void SkinWindow::BindScrollBars(Node* subtree) {
    if (subtree->kind == Kind::ScrollBar && !subtree->listName.empty() && !subtree->boundList) {
        Node* list = Find(subtree->listName);
        if (list && list->kind == Kind::List && !list->boundBar) {
            subtree->boundList = list;
            list->boundBar = subtree;
            dirty = true;
        }
    }
    for (auto& c : subtree->children) BindScrollBars(c.get());
}

namespace {
// Pixels from the start of the bar's track to the point, along the bar.
int Along(const ScrollGeometry& g, const Node* bar, POINT pt) {
    return g.vertical ? pt.y - bar->rect.top : pt.x - bar->rect.left;
}
}  // namespace

void SkinWindow::PressScrollBar(Node* bar, POINT pt) {
    ScrollGeometry g = MeasureScrollBar(bar);
    if (g.thumbLength <= 0) return;
    int at = Along(g, bar, pt);
    int thumbStart = g.vertical ? g.thumb.top - bar->rect.top : g.thumb.left - bar->rect.left;
    if (at >= thumbStart && at < thumbStart + g.thumbLength) {
        drag = Drag::Thumb;
        thumbBar = bar;
        thumbGrab = at - thumbStart;
        return;
    }
    // A press on the track moves one page towards the pointer.
    int range = bar->rangeMax - bar->rangeMin;
    int step = bar->page > 0 ? bar->page : std::max(1, range / 10);
    bar->SetScrollPos(bar->scrollPos + (at < thumbStart ? -step : step));
    Invalidate(nullptr);
}

void SkinWindow::DragThumb(POINT pt) {
    if (!thumbBar) return;
    ScrollGeometry g = MeasureScrollBar(thumbBar);
    int pos = ScrollPosAtPixel(thumbBar, Along(g, thumbBar, pt) - thumbGrab);
    if (pos == thumbBar->scrollPos) return;
    thumbBar->SetScrollPos(pos);
    Invalidate(nullptr);
}

}  // namespace skin
