/*
 * Rectangle arithmetic for the capture screen: a drag's two corners become an ordered rectangle,
 * and the button row hangs from such a rectangle's right and bottom edges, shifted when the screen
 * leaves no room.
 */
#include "Geometry.h"

#include <algorithm>

namespace capture {

namespace {
const int kRowWidth = 190;
const int kRowHeight = 30;
const int kGap = 2;
}  // namespace

RECT NormalisedRect(POINT start, POINT end) {
    return RECT{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x), std::max(start.y, end.y)};
}

bool IsEmptyArea(const RECT& area) { return area.right <= area.left || area.bottom <= area.top; }

ButtonRow PlaceButtons(const RECT& selection, SIZE screen) {
    int right = std::min<LONG>(selection.right, screen.cx);
    right = std::max(right, kRowWidth);
    int top = selection.bottom + kGap;
    if (top + kRowHeight > screen.cy) {
        // A selection from y 10 to 1070 on a 1080-high screen: below would end at 1102, above
        // starts at -22, so top becomes 1038.
        top = selection.top - kGap - kRowHeight;
        if (top < 0) top = std::max(0L, selection.bottom - kGap - kRowHeight);
    }
    const int bottom = top + kRowHeight;
    ButtonRow row;
    row.cancel = RECT{right - 190, top, right - 128, bottom};
    row.save = RECT{right - 126, top, right - 64, bottom};
    row.finish = RECT{right - 64, top, right, bottom};
    return row;
}

}  // namespace capture
