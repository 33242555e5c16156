#pragma once
// Drag handles for column and row edges of a grid. The grid adds a handle per edge on every
// layout; over a handle the cursor becomes a sizing cursor, a drag draws an inverted line on the
// owner window, and the release posts UWM_TRACE (wParam the handle's id, lParam the new x of a
// vertical edge or y of a horizontal one). Owner client coordinates; UI thread only.
#include <windows.h>

#include <vector>

#include "quorwindowbase_api.h"

class QUORWB_API ResizeTracker {
public:
    struct Handle {
        int kind;   // 0 vertical edge, 1 horizontal edge
        int id;
        int x1, y1, x2, y2;
    };

    ResizeTracker() = default;
    ResizeTracker(const ResizeTracker&) = delete;
    ResizeTracker& operator=(const ResizeTracker&) = delete;

    // Clears the handles and the mouse state; grows the handle array to `capacity` rounded up to
    // a multiple of 16 when it is smaller (it never shrinks). Without memory it has no handles.
    // A drag in progress goes on (the owner repaints and lays out while the mouse moves): its
    // line is erased and the drag continues on the handle of the same id once it is added again.
    void Reset(HWND ownerWindow, int newCapacity);
    // Appends a vertical edge from (x, top) to (x, bottom); ignored beyond the capacity.
    void AddVertical(int id, int x, int top, int bottom);
    // Appends a horizontal edge from (left, y) to (right, y); ignored beyond the capacity.
    void AddHorizontal(int id, int left, int right, int y);
    // Nonzero when the event was the tracker's.
    int OnLButtonDown(POINT point);
    int OnLButtonUp(POINT point);
    int OnMouseMove(POINT point);

    int count = 0;
    int current = 0;
    int capacity = 0;
    HWND owner = nullptr;
    int hovering = 0;
    int dragging = 0;
    int dragLine[4] = {};   // the inverted line on screen now; all 0 when none

private:
    int Find(POINT point) const;
    void SetSizingCursor() const;
    void InvertLine(int x1, int y1, int x2, int y2) const;
    void EraseLine();
    void Append(const Handle& handle);

    std::vector<Handle> handles_;
    int dragId_ = 0;
    int dragKind_ = 0;
};
