/*
 * Keeps a scroll range, lays out two buttons and a thumb, and turns mouse and timer events into
 * requested positions. The handlers only post a wanted position; position itself changes when the
 * owner calls SetRange, and the next step starts from there. Draw computes the rectangles, thumb
 * length and pixels per unit that hit testing and dragging use, so the mouse works on the layout
 * of the last Draw. Mouse moves set hotPart, on which press, release and timer act. The finished
 * picture is kept in a bitmap and drawn anew only when its key changes.
 */
#include "ScrollBarCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quorDraw.h"
#include "quorLook.h"
#include "quormessages.h"
#include "quorShared.h"
#include "unique_handle.h"

namespace {

// Setting each entry to null makes a second call harmless and tells the build methods to create
// the image again.
void DeleteBitmaps(HBITMAP* bitmaps, int count) {
    for (int i = 0; i < count; ++i) {
        if (bitmaps[i]) ::DeleteObject(bitmaps[i]);
        bitmaps[i] = nullptr;
    }
}

}  // namespace

ScrollBarCtrl::ScrollBarCtrl(HWND ownerWindow, int horizontalBar) : owner(ownerWindow), horizontal(horizontalBar) {
    // The colours are copied at construction, so a later change to g_quorLook does not reach this
    // bar by itself.
    std::memcpy(alpha, g_quorLook.scrollAlpha, sizeof alpha);
    std::memcpy(background, g_quorLook.scrollBackground, sizeof background);
    std::memcpy(partColors, g_quorLook.scrollPart, sizeof partColors);
    std::memcpy(arrowColors, g_quorLook.scrollArrowPen, sizeof arrowColors);
}

ScrollBarCtrl::~ScrollBarCtrl() { ReleaseImages(); }

void ScrollBarCtrl::ReleaseImages() {
    DeleteBitmaps(thumbImages_, 3);
    DeleteBitmaps(backgroundImages_, 2);
    DeleteBitmaps(firstButtonImages_, 3);
    DeleteBitmaps(secondButtonImages_, 3);
    DeleteBitmaps(&canvas_, 1);
    canvasWidth_ = canvasHeight_ = 0;
    thumbImagesLength_ = thumbImagesThickness_ = 0;
    for (quorwb::SharedGdiPen& pen : arrowPens_) pen.reset();
    // The thumb is gone until a Draw with a nonzero page computes its length again.
    thumbLength = 0;
}

int ScrollBarCtrl::SetRange(int newMaximum, int newMinimum, int newPosition, int newPage) {
    if (disabled) return 0;
    lastDrawnPosition = position;
    maximum = newMaximum;
    minimum = newMinimum;
    position = newPosition;
    page = newPage;
    // With minimum 0, maximum 100 and position 0, a page of 20 returns 1 and a page of 100 returns
    // 0.
    return position > minimum || position + page < maximum ? 1 : 0;
}

void ScrollBarCtrl::Post(UINT msg, WPARAM wParam, LPARAM lParam) const {
    if (owner) ::PostMessageW(owner, msg, wParam, lParam);
}

// The bar's rectangle contains the others and so is tested last. Before the first Draw all
// rectangles are empty and nothing is hit.
int ScrollBarCtrl::HitTest(POINT p) const {
    if (::PtInRect(&firstButtonRect, p)) return kFirstButton;
    if (::PtInRect(&secondButtonRect, p)) return kSecondButton;
    if (::PtInRect(&thumbRect, p)) return kThumb;
    if (::PtInRect(&barRect, p)) return kTrack;
    return kNone;
}

// Gives the index into the images, pens and colours: 0 while no part is hot, 1 when another part
// is hot, 2 for the hot part or a dragged thumb.
int ScrollBarCtrl::StateOf(int part) const {
    if (part == kThumb && dragging) return 2;
    if (hotPart == kNone) return 0;
    return hotPart == part ? 2 : 1;
}

// ---- mouse and timer ------------------------------------------------------------------------

int ScrollBarCtrl::OnLButtonDown(POINT point) {
    // Acts on the part found by the last mouse move, not on a new hit test of point.
    switch (hotPart) {
    case kFirstButton:
        if (position > minimum) Post(UWM_SCROLLBAR, horizontal, position - 1);
        // Started even when the position is at its limit, as OnTimer checks the limit on each
        // tick.
        if (owner) ::SetTimer(owner, TimerId(), kRepeatMs, nullptr);
        return 1;
    case kSecondButton:
        if (horizontal ? position < maximum : position + page < maximum) Post(UWM_SCROLLBAR, horizontal, position + 1);
        if (owner) ::SetTimer(owner, TimerId(), kRepeatMs, nullptr);
        return 1;
    case kThumb:
        dragging = 1;
        // The drag is measured from this position and point, so rounding does not build up from
        // move to move.
        dragStartPosition = position;
        pressPoint = point;
        lastPoint = point;
        thumbOrigin = {thumbRect.left, thumbRect.top};
        return 1;
    case kTrack: {
        // A click on the track jumps to the position under the point.
        long long p;
        if (horizontal) {
            // Horizontally the whole track stands for the whole range. With width 236, buttons of
            // 18 and a range of 0 to 100, the span is 200, and a click 68 pixels from the left
            // gives 100 * 50 / 200 = 25.
            const int span = width - 2 * buttonSize;
            if (span <= 0) return 1;
            p = static_cast<long long>(maximum - minimum) * (point.x - barRect.left - buttonSize) / span;
        } else {
            // Vertically the thumb's length and the page are taken off. With height 236, a thumb
            // of 40 and a page of 20, the span is 160, and a click 98 pixels down gives 80 * 80 /
            // 160 = 40.
            const int span = height - 2 * buttonSize - thumbLength;
            if (span <= 0) return 1;
            p = static_cast<long long>(maximum - minimum - page) * (point.y - barRect.top - buttonSize) / span;
        }
        // With a range of 0 to 100 and a page of 20, 95 becomes 80. A page larger than the maximum
        // makes this negative, and the next line lifts it to the minimum.
        if (p + page > maximum - minimum) p = maximum - page;
        p = std::max<long long>(p, minimum);
        Post(UWM_SCROLLBAR, horizontal, static_cast<LPARAM>(p));
        if (!horizontal) Post(UWM_LIST_SUBSCRIBE, 0, 0);
        return 1;
    }
    default:
        return 0;
    }
}

int ScrollBarCtrl::OnLButtonUp(POINT) {
    if (dragging) {
        // Once this is cleared a vertical thumb is placed from position again instead of from the
        // mouse, hence the repaint below.
        dragging = 0;
        Post(UWM_SCROLL_END, 0, 0);
        if (owner) ::InvalidateRect(owner, &barRect, FALSE);
    } else if (hotPart == kFirstButton || hotPart == kSecondButton) {
        if (owner) ::KillTimer(owner, TimerId());
        Post(UWM_SCROLL_END, 0, 0);
    }
    return hotPart != kNone ? 1 : 0;
}

int ScrollBarCtrl::OnTimer(UINT_PTR id) {
    if (id != TimerId()) return 0;
    // Each tick steps from the position the owner last set; if it has not called SetRange since,
    // the same target is posted again. While the mouse is over another part of the bar the tick
    // does nothing.
    if (hotPart == kFirstButton && position > minimum) Post(UWM_SCROLLBAR, horizontal, position - 1);
    if (hotPart == kSecondButton && position + page < maximum) Post(UWM_SCROLLBAR, horizontal, position + 1);
    return 1;
}

int ScrollBarCtrl::OnMouseMove(POINT point) {
    // Handled before any hit test, so a drag goes on when the mouse leaves the bar and hotPart
    // stays as it was.
    if (dragging) {
        if (point.x == lastPoint.x && point.y == lastPoint.y) return 1;
        const int length = horizontal ? width : height;
        // A thumb that fills the track cannot be dragged, and the check on pixelsPerUnit keeps the
        // division below from dividing by zero.
        if (thumbLength + 2 * buttonSize < length && pixelsPerUnit > 0) {
            const long travel = horizontal ? point.x - lastPoint.x : point.y - lastPoint.y;
            // Shorter moves leave lastPoint alone, so they add up. At 2.5 pixels per unit a move
            // of 2 does nothing; one pixel more makes 3, and floor(3 / 2.5) = 1 unit from the
            // start.
            if (std::fabs(static_cast<double>(travel)) >= pixelsPerUnit) {
                const long fromPress = horizontal ? point.x - pressPoint.x : point.y - pressPoint.y;
                long long p = static_cast<long long>(std::floor(fromPress / pixelsPerUnit)) + dragStartPosition;
                if (p > static_cast<long long>(maximum) - minimum - page) p = static_cast<long long>(maximum) - minimum - page;
                lastDrawnPosition = static_cast<int>(p);
                if (p >= minimum && p <= maximum) Post(UWM_SCROLLBAR, horizontal, static_cast<LPARAM>(p));
                // This also moves a vertical thumb, which PlaceThumb sets from lastPoint during a
                // drag.
                lastPoint = point;
            }
        }
        return 1;
    }
    // Comes after the drag branch, so disabling the bar does not stop a drag already under way.
    if (disabled) return 0;
    const int part = HitTest(point);
    if (part != kNone && hotPart == kNone && owner) {
        // Entering the bar: keep the mouse until it leaves, so hot states always clear.
        ::SetCapture(owner);
        if (quorwb::g_cursors.arrow) ::SetCursor(quorwb::g_cursors.arrow);
    } else if (part == kNone && hotPart != kNone && owner) {
        if (::GetCapture() == owner) ::ReleaseCapture();
        ::KillTimer(owner, TimerId());
    }
    // Moves within one part cause no repaint.
    if (part != hotPart) {
        hotPart = part;
        if (owner) ::InvalidateRect(owner, &barRect, FALSE);
    }
    return part != kNone ? 1 : 0;
}

// ---- drawing ------------------------------------------------------------------------------

void ScrollBarCtrl::BuildStaticImages() {
    const int side = buttonSize, inner = buttonSize - 2;
    const bool across = horizontal != 0;   // gradients run across the bar's thickness
    for (int i = 0; i < 2; ++i) {
        // An existing image is kept without comparing colours, so new ones show here only after
        // ReleaseImages has deleted the old.
        if (backgroundImages_[i] || side <= 0) continue;
        const COLORREF* c = background + 3 * i;
        backgroundImages_[i] = quordraw::GradientBitmap(side, side, 0xFFFFFF, c[0], 0, c[2], c[2], c[2], c[1], true, across);
    }
    for (int s = 0; s < 3; ++s) {
        // Three colours per state, so state 2 starts at index 6.
        const COLORREF* c = partColors + 3 * s;
        if (inner > 0) {
            if (!firstButtonImages_[s]) {
                firstButtonImages_[s] = quordraw::GradientBitmap(inner, inner, 0xFFFFFF, c[0], 0, c[2], c[2], c[2], c[1], true, across);
            }
            if (!secondButtonImages_[s]) {
                secondButtonImages_[s] = quordraw::GradientBitmap(inner, inner, 0xFFFFFF, c[0], 0, c[2], c[2], c[2], c[1], true, across);
            }
        }
        if (!arrowPens_[s]) arrowPens_[s] = quorwb::SharePen(PS_SOLID, 1, arrowColors[s]);
    }
}

void ScrollBarCtrl::BuildThumbImages() {
    const int thickness = buttonSize - 2;
    if (thumbImages_[0] && thumbImagesLength_ == thumbLength && thumbImagesThickness_ == thickness &&
        std::memcmp(thumbImagesColors_, partColors, sizeof partColors) == 0)
        return;
    DeleteBitmaps(thumbImages_, 3);
    // Cleared before the early return, so the stored size does not describe images that were just
    // deleted.
    thumbImagesLength_ = thumbImagesThickness_ = 0;
    if (thumbLength <= 0 || thickness <= 0) return;
    for (int s = 0; s < 3; ++s) {
        const COLORREF* c = partColors + 3 * s;
        const int w = horizontal ? thumbLength : thickness, h = horizontal ? thickness : thumbLength;
        thumbImages_[s] = quordraw::GradientBitmap(w, h, 0xFFFFFF, c[0], 0, c[2], c[2], c[2], c[1], true, horizontal != 0);
    }
    thumbImagesLength_ = thumbLength;
    thumbImagesThickness_ = thickness;
    std::memcpy(thumbImagesColors_, partColors, sizeof partColors);
}

void ScrollBarCtrl::PlaceThumb(int x, int y) {
    const int thickness = std::max(buttonSize - 2, 0);
    if (thumbLength <= 0) {
        // An empty rectangle can't be hit, so a bar without a thumb reacts as plain track.
        thumbRect = {};
        return;
    }
    if (horizontal) {
        const int range = maximum - minimum;
        const int track = width - 2 * buttonSize;
        int left = x + buttonSize;
        // The position is scaled over the whole track: 25 of 0 to 100 on 200 pixels lies 50 pixels
        // in. Near the maximum this would push the thumb over the second button, which the clamp
        // below prevents.
        if (range > 0) left += static_cast<int>(static_cast<long long>(position - minimum) * track / range);
        // Kept on the track whatever the range says.
        left = std::max(x + buttonSize, std::min(left, x + width - buttonSize - thumbLength));
        thumbRect = {left, y + 1, left + thumbLength, y + 1 + thickness};
    } else {
        int top;
        if (dragging) {
            // During a drag the thumb follows the mouse by pixels, even between two positions,
            // instead of waiting for the owner's answer.
            top = thumbOrigin.y + (lastPoint.y - pressPoint.y);
        } else {
            // At 2 pixels per unit, position 40 lies 80 pixels below the first button.
            top = y + buttonSize + static_cast<int>((position - minimum) * pixelsPerUnit);
        }
        top = std::max(y + buttonSize, std::min(top, y + height - buttonSize - thumbLength));
        thumbRect = {x + 1, top, x + 1 + thickness, top + thumbLength};
    }
}

void ScrollBarCtrl::DrawArrow(HDC dc, int left, int top, bool first, int state) const {
    const int inner = buttonSize - 2;
    // With buttons of 18 the inner side is 16 and the centre 8 pixels in; the tip lies 2 pixels to
    // one side of it and the base, 8 long, 2 pixels to the other. The sign of d turns the arrow
    // round.
    const int cx = left + inner / 2, cy = top + inner / 2;
    POINT p[3];
    if (horizontal) {
        const int d = first ? -1 : 1;   // tip to the left or to the right
        p[0] = {cx + 2 * d, cy};
        p[1] = {cx - 2 * d, cy - 4};
        p[2] = {cx - 2 * d, cy + 4};
    } else {
        const int d = first ? -1 : 1;   // tip up or down
        p[0] = {cx, cy + 2 * d};
        p[1] = {cx - 4, cy - 2 * d};
        p[2] = {cx + 4, cy - 2 * d};
    }
    quor::unique_hbrush brush(::CreateSolidBrush(arrowColors[state]));
    // A stock pen stands in when no shared pen could be had.
    quor::select_guard pen(dc, arrowPens_[state] ? static_cast<HGDIOBJ>(arrowPens_[state].get()) : ::GetStockObject(WHITE_PEN));
    quor::select_guard fill(dc, brush.get());
    ::Polygon(dc, p, 3);
}

void ScrollBarCtrl::Draw(HDC dc, int x, int y, int w, int h, int barOffset) {
    // Size and rectangles are stored before the early return, so hit testing follows the new place
    // even when nothing can be painted.
    width = w;
    height = h;
    offset = barOffset;
    barRect = {x, y, x + w, y + h};
    firstButtonRect = {x, y, x + buttonSize, y + buttonSize};
    secondButtonRect = {x + w - buttonSize, y + h - buttonSize, x + w, y + h};
    if (!dc || w <= 0 || h <= 0) return;

    const int length = horizontal ? w : h;
    const int track = length - 2 * buttonSize;
    if (page != 0) {
        const int range = maximum - minimum;
        int computed = track;
        // The page's share of the track, rounded up: 200 * 20 / 100 = 40. A page of 10 gives 20,
        // which the minimum of two button sizes raises to 36.
        if (range > 0) computed = static_cast<int>(std::ceil(static_cast<double>(track) * (page - minimum) / range));
        thumbLength = std::max(computed, 2 * buttonSize);
        // On a bar too short for the minimum the thumb fills the track rather than passing it.
        thumbLength = std::min(thumbLength, std::max(track, 0));
        BuildThumbImages();
        const int units = maximum - page - minimum;
        // What the thumb leaves free, divided by the units to scroll: (200 - 40) / 80 = 2. It is 0
        // when there is nothing to scroll, which also turns dragging off.
        pixelsPerUnit = units > 0 && track > thumbLength ? static_cast<double>(track - thumbLength) / units : 0;
    }
    // Needs the length and scale from above, and must come before the key, which contains the
    // thumb's place.
    PlaceThumb(x, y);

    const CanvasKey key = KeyOfCanvas(w, h);
    if (!canvas_ || key != canvasKey_) DrawCanvas(dc, x, y, w, h);
    if (!canvas_) return;
    quor::unique_hdc memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    quor::select_guard selected(memory.get(), canvas_);
    const BYTE constant = alpha[hotPart != kNone ? 1 : 0];
    if (constant == 255) {
        ::BitBlt(dc, x, y, w, h, memory.get(), 0, 0, SRCCOPY);
    } else {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, constant, 0};
        ::AlphaBlend(dc, x, y, w, h, memory.get(), 0, 0, w, h, blend);
    }
}

ScrollBarCtrl::CanvasKey ScrollBarCtrl::KeyOfCanvas(int w, int h) const {
    // The hot part and a drag give every part's state; the thumb's place is relative to the bar.
    CanvasKey key = {w,
                     h,
                     buttonSize,
                     hotPart,
                     StateOf(kThumb),
                     thumbLength,
                     static_cast<int>(thumbRect.left - barRect.left),
                     static_cast<int>(thumbRect.top - barRect.top),
                     static_cast<int>(thumbRect.right - thumbRect.left)};
    // Nine values for size, states and places, then nine part colours and three arrow colours fill
    // the 21 entries. Anything new that changes the picture between paints belongs in the key, or
    // the old picture is copied.
    for (int i = 0; i < 9; ++i) key[9 + i] = static_cast<int>(partColors[i]);
    for (int i = 0; i < 3; ++i) key[18 + i] = static_cast<int>(arrowColors[i]);
    return key;
}

void ScrollBarCtrl::DrawCanvas(HDC like, int x, int y, int w, int h) {
    // A real key starts with a width above 0 and never equals this one, so if drawing stops half
    // way the next Draw tries again.
    canvasKey_ = {};
    if (!canvas_ || canvasWidth_ != w || canvasHeight_ != h) {
        DeleteBitmaps(&canvas_, 1);
        canvasWidth_ = canvasHeight_ = 0;
        canvas_ = ::CreateCompatibleBitmap(like, w, h);
        if (!canvas_) return;
        canvasWidth_ = w;
        canvasHeight_ = h;
    }
    quor::unique_hdc memory(::CreateCompatibleDC(like));
    if (!memory) return;
    quor::select_guard selected(memory.get(), canvas_);
    BuildStaticImages();
    const bool hot = hotPart != kNone;
    // The background goes first, since the buttons and the thumb are painted over it.
    quordraw::DrawNineGrid(memory.get(), 0, 0, w, h, 1, 1, 1, 1, backgroundImages_[hot ? 1 : 0], 0, buttonSize,
                           buttonSize, true);

    const int inner = buttonSize - 2;
    int state = StateOf(kFirstButton);
    quordraw::BlitBitmap(memory.get(), firstButtonImages_[state], 1, 1, inner, inner);
    DrawArrow(memory.get(), 1, 1, true, state);
    if (thumbLength > 0) {
        state = StateOf(kThumb);
        // thumbRect is in the owner's coordinates, while the canvas starts at 0, 0.
        quordraw::BlitBitmap(memory.get(), thumbImages_[state], thumbRect.left - x, thumbRect.top - y,
                             thumbRect.right - thumbRect.left, thumbRect.bottom - thumbRect.top);
    }
    state = StateOf(kSecondButton);
    // One pixel is left free at the edge: with w = 236 and buttons of 18 the image starts at 219
    // and, 16 wide, ends before 235.
    const int sx = w - buttonSize + 1, sy = h - buttonSize + 1;
    quordraw::BlitBitmap(memory.get(), secondButtonImages_[state], sx, sy, inner, inner);
    DrawArrow(memory.get(), sx, sy, false, state);
    // Recorded last, so the key only ever describes a picture whose drawing ran to the end.
    canvasKey_ = KeyOfCanvas(w, h);
}
