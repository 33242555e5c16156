// Layout: horizontal and vertical layouts share their space between fixed-size children and
// children that fill (size 0); lists and menus stack rows of their own height; absolute layouts
// (and buttons, menu items) place children at x, y, negative values counting from the far edge.
// Hidden children take no space.
#include <algorithm>

#include "skin_internal.h"

namespace skin {
namespace {

const int kDefaultRow = 24;
const int kDefaultSeparator = 7;

bool Stacks(Kind k) { return k == Kind::List || k == Kind::Menu; }

// Height a child wants in a stack (list, menu): its own, or what its rows add up to.
int DesiredHeight(const Node* n) {
    if (n->height > 0) return n->height;
    if (n->kind == Kind::MenuSep) return kDefaultSeparator;
    if (n->kind == Kind::List || n->kind == Kind::Menu || n->kind == Kind::VLayout) {
        int sum = n->padding.top + n->padding.bottom;
        int shown = 0;
        for (const auto& c : n->children) {
            if (!c->visible) continue;
            sum += DesiredHeight(c.get());
            ++shown;
        }
        if (shown > 1) sum += n->spacing * (shown - 1);
        return sum;
    }
    return kDefaultRow;
}

int DesiredWidth(const Node* n) {
    if (n->width > 0) return n->width;
    int widest = 0;
    for (const auto& c : n->children)
        if (c->visible) widest = std::max(widest, DesiredWidth(c.get()));
    return widest ? widest + n->padding.left + n->padding.right : 120;
}

void LayoutLine(Node* node, const RECT& inner, bool horizontal) {
    int avail = horizontal ? inner.right - inner.left : inner.bottom - inner.top;
    int fixed = 0, flex = 0, shown = 0;
    for (const auto& c : node->children) {
        if (!c->visible) continue;
        int size = horizontal ? c->width : c->height;
        if (size > 0) fixed += size;
        else ++flex;
        ++shown;
    }
    if (shown > 1) fixed += node->spacing * (shown - 1);
    int share = flex ? std::max(0, avail - fixed) / flex : 0;
    int extra = flex ? std::max(0, avail - fixed) - share * flex : 0;   // to the last filler
    int pos = horizontal ? inner.left : inner.top;
    int fillers = 0;
    for (const auto& c : node->children) {
        if (!c->visible) { c->rect = {0, 0, 0, 0}; continue; }
        int size = horizontal ? c->width : c->height;
        if (size <= 0) size = share + (++fillers == flex ? extra : 0);
        if (horizontal) {
            int h = inner.bottom - inner.top;
            int ch = c->height > 0 && c->height < h ? c->height : h;
            int top = inner.top + (h - ch) / 2;
            c->rect = {pos, top, pos + size, top + ch};
        } else {
            int w = inner.right - inner.left;
            int cw = c->width > 0 && c->width < w ? c->width : w;
            c->rect = {inner.left, pos, inner.left + cw, pos + size};
        }
        pos += size + node->spacing;
    }
}

void LayoutStack(Node* node, const RECT& inner) {
    if (node->kind == Kind::List) {
        // Rows may have gone since the list was scrolled: never scroll past the last row. A bound
        // scroll bar shows where the view stands.
        node->scrollOffset = std::clamp(node->scrollOffset, 0, ListMaxOffset(node));
        if (Node* bar = node->boundBar) {
            bar->rangeMin = 0;
            bar->rangeMax = ListContentHeight(node);
            bar->page = ListViewHeight(node);
            bar->scrollPos = node->scrollOffset;
        }
    }
    int pos = inner.top - (node->kind == Kind::List ? node->scrollOffset : 0);
    for (const auto& c : node->children) {
        if (!c->visible) { c->rect = {0, 0, 0, 0}; continue; }
        int h = DesiredHeight(c.get());
        int w = c->width > 0 ? std::min<int>(c->width, inner.right - inner.left) : inner.right - inner.left;
        c->rect = {inner.left, pos, inner.left + w, pos + h};
        pos += h + node->spacing;
    }
}

void LayoutAbsolute(Node* node, const RECT& inner) {
    for (const auto& c : node->children) {
        if (!c->visible) { c->rect = {0, 0, 0, 0}; continue; }
        int left = c->x >= 0 ? inner.left + c->x : inner.right + c->x;
        int top = c->y >= 0 ? inner.top + c->y : inner.bottom + c->y;
        int right = c->width > 0 ? left + c->width : inner.right;
        int bottom = c->height > 0 ? top + c->height : inner.bottom;
        c->rect = {left, top, std::max(left, right), std::max(top, bottom)};
    }
}

}  // namespace

void LayoutChildren(Node* node) {
    RECT inner = {node->rect.left + node->padding.left, node->rect.top + node->padding.top,
                  node->rect.right - node->padding.right, node->rect.bottom - node->padding.bottom};
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    switch (node->kind) {
    case Kind::HLayout: LayoutLine(node, inner, true); break;
    case Kind::VLayout: case Kind::Window: LayoutLine(node, inner, false); break;
    case Kind::List: case Kind::Menu: LayoutStack(node, inner); break;
    default: LayoutAbsolute(node, inner); break;
    }
    for (const auto& c : node->children)
        if (c->visible) LayoutChildren(c.get());
}

SIZE MeasureMenu(const Node* menu) {
    return {DesiredWidth(menu), DesiredHeight(menu)};
}

// Height of a list's visible rows, for scrolling.
int ListContentHeight(const Node* list) {
    int sum = 0, shown = 0;
    for (const auto& c : list->children) {
        if (!c->visible) continue;
        sum += DesiredHeight(c.get());
        ++shown;
    }
    if (shown > 1) sum += list->spacing * (shown - 1);
    return sum;
}

int ListViewHeight(const Node* list) {
    return std::max<int>(0, list->rect.bottom - list->rect.top - list->padding.top - list->padding.bottom);
}

int ListMaxOffset(const Node* list) { return std::max(0, ListContentHeight(list) - ListViewHeight(list)); }

bool IsStack(const Node* n) { return Stacks(n->kind); }

}  // namespace skin
