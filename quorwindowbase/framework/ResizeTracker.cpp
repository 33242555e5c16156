/*
 * Turns mouse events over a list of edge handles into a hover, a drag line and a posted result.
 * Reset and the Add methods fill the list; a mouse move must find a handle before a press can
 * start a drag. The hovered or dragged handle is kept as an index that a new layout makes stale,
 * so its uses check it against count. The drag line is drawn by inverting pixels, so the same
 * coordinates must be drawn again to remove it.
 */
#include "ResizeTracker.h"

#include "quormessages.h"
#include "quorShared.h"
#include "unique_handle.h"

void ResizeTracker::Reset(HWND ownerWindow, int newCapacity) {
    const bool keepDrag = dragging && ownerWindow == owner;
    // Saves the identity only while the index is valid; a second Reset before the handle returns
    // keeps the id and kind saved earlier.
    if (keepDrag && current >= 0 && current < count) {
        dragId_ = handles_[static_cast<size_t>(current)].id;
        dragKind_ = handles_[static_cast<size_t>(current)].kind;
    }
    if (keepDrag) EraseLine();   // the next mouse move draws it again over the new picture
    owner = ownerWindow;
    count = 0;
    // With a drag under way, -1 means its handle is still awaited; Append sets the index when it
    // arrives.
    current = keepDrag ? -1 : 0;
    hovering = keepDrag ? 1 : 0;
    dragging = keepDrag ? 1 : 0;
    for (int& v : dragLine) v = 0;
    if (newCapacity < 0) newCapacity = 0;
    // 17 becomes 32, while 16 stays 16 and 0 stays 0.
    const int rounded = (newCapacity + 15) / 16 * 16;
    if (rounded > capacity) {
        try {
            handles_.assign(static_cast<size_t>(rounded), Handle{});
            capacity = rounded;
        } catch (...) {
            handles_.clear();
            capacity = 0;
        }
    } else {
        handles_.assign(handles_.size(), Handle{});
    }
}

void ResizeTracker::Append(const Handle& handle) {
    if (count >= capacity) return;
    // Kind is compared as well as id, since a column and a row may share a number.
    if (dragging && current < 0 && handle.id == dragId_ && handle.kind == dragKind_) current = count;
    handles_[static_cast<size_t>(count++)] = handle;
}

void ResizeTracker::AddVertical(int id, int x, int top, int bottom) { Append({0, id, x, top, x, bottom}); }

void ResizeTracker::AddHorizontal(int id, int left, int right, int y) { Append({1, id, left, y, right, y}); }

int ResizeTracker::Find(POINT p) const {
    for (int i = 0; i < count; ++i) {
        const Handle& h = handles_[static_cast<size_t>(i)];
        // PtInRect leaves out the right and bottom sides, so a vertical edge at x = 100 is hit
        // from 97 to 102. Where edges overlap, the one added first wins.
        RECT hit = h.kind == 0 ? RECT{h.x1 - 3, h.y1, h.x2 + 3, h.y2} : RECT{h.x1, h.y1 - 3, h.x2, h.y2 + 3};
        if (::PtInRect(&hit, p)) return i;
    }
    return -1;
}

void ResizeTracker::SetSizingCursor() const {
    if (current < 0 || current >= count) return;
    HCURSOR cursor = handles_[static_cast<size_t>(current)].kind == 0 ? quorwb::g_cursors.sizeWE : quorwb::g_cursors.sizeNS;
    if (cursor) ::SetCursor(cursor);
}

void ResizeTracker::InvertLine(int x1, int y1, int x2, int y2) const {
    if (!owner) return;
    quor::unique_window_dc dc(owner);
    if (!dc.get()) return;
    int oldMode = ::SetROP2(dc.get(), R2_NOT);
    ::MoveToEx(dc.get(), x1, y1, nullptr);
    ::LineTo(dc.get(), x2, y2);
    ::SetROP2(dc.get(), oldMode);
}

void ResizeTracker::EraseLine() {
    if (dragLine[0] || dragLine[1] || dragLine[2] || dragLine[3]) {
        InvertLine(dragLine[0], dragLine[1], dragLine[2], dragLine[3]);   // drawing it again removes it
    }
    for (int& v : dragLine) v = 0;
}

int ResizeTracker::OnMouseMove(POINT p) {
    if (dragging) {
        // Until the dragged handle is added again the move is still consumed, but no line is
        // drawn.
        if (current < 0 || current >= count) return 1;
        const Handle& h = handles_[static_cast<size_t>(current)];
        EraseLine();
        if (h.kind == 0) {
            dragLine[0] = p.x, dragLine[1] = h.y1, dragLine[2] = p.x, dragLine[3] = h.y2;
        } else {
            dragLine[0] = h.x1, dragLine[1] = p.y, dragLine[2] = h.x2, dragLine[3] = p.y;
        }
        InvertLine(dragLine[0], dragLine[1], dragLine[2], dragLine[3]);
        return 1;
    }
    const int found = Find(p);
    if (found < 0) {
        hovering = 0;
        return 0;
    }
    current = found;
    hovering = 1;
    SetSizingCursor();
    return 1;
}

int ResizeTracker::OnLButtonDown(POINT p) {
    // The press relies on the hover found by the last move and does not test its own point.
    if (!hovering || current < 0 || current >= count) return 0;
    dragging = 1;
    if (owner) ::SetCapture(owner);
    // With dragging already set, this draws the first line at the press point.
    OnMouseMove(p);
    SetSizingCursor();
    return 1;
}

int ResizeTracker::OnLButtonUp(POINT p) {
    if (!dragging) return 0;
    dragging = 0;
    if (owner && ::GetCapture() == owner) ::ReleaseCapture();
    EraseLine();
    if (current >= 0 && current < count) {
        const Handle& h = handles_[static_cast<size_t>(current)];
        // Posted rather than sent, so the owner lays out again only after this handler has
        // finished with the handle.
        if (owner) ::PostMessageW(owner, UWM_TRACE, static_cast<WPARAM>(h.id), h.kind == 0 ? p.x : p.y);
    }
    hovering = 0;
    return 1;
}
