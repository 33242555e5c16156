// The drawn-object list, the input steps of the drawing tools and the prices on drawn lines.
// The renderers are in quorDrawPaint.cpp.
#include "quorChartDrawing.h"

#include <algorithm>
#include <new>

#include "CSetTextDialog.h"
#include "chartToolsResources.h"
#include "quorShared.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"

namespace {

// What the tools read when the process has no common data (a chart shown before the login):
// never armed, so no click places anything.
quorDrawToolState g_idleToolState;

quorwb::SharedGdiIcon LoadDrawIcon(UINT id) { return quorwb::ShareIcon(quorwb::LibraryModule(), id, 16); }

// The box is half open: around a centre at 100 it takes 95 to 104, and 105 is already outside.
bool InHandleBox(POINT pt, POINT centre) {
    return pt.x >= centre.x - 5 && pt.x < centre.x + 5 && pt.y >= centre.y - 5 && pt.y < centre.y + 5;
}

}  // namespace

quorChartDrawing::quorChartDrawing(quorChartBase* pane) : m_pPane(pane) {
    SetColourPens(0x00FFFF);
    m_penHandle = quorwb::SharePen(PS_SOLID, 5, 0xFFFFFF);
    m_labelFont = quorwb::ShareFont(12, FW_NORMAL, L"宋体");
    // The icons lie in pairs, plain before selected: up at 0 and 1, down at 2 and 3.
    m_icons[0] = LoadDrawIcon(IDI_DRAW_MARK_UP);
    m_icons[1] = LoadDrawIcon(IDI_DRAW_MARK_UP_SELECTED);
    m_icons[2] = LoadDrawIcon(IDI_DRAW_MARK_DOWN);
    m_icons[3] = LoadDrawIcon(IDI_DRAW_MARK_DOWN_SELECTED);
}

quorChartDrawing::~quorChartDrawing() { DrawGDI_RemoveAll(); }

// A pane whose drawing object is of another class gives null here, just as a null pane does.
quorChartDrawing* quorChartDrawing::Of(const quorChartBase* pane) {
    return pane ? dynamic_cast<quorChartDrawing*>(pane->Drawing()) : nullptr;
}

// The layout is copied at the moment of the call, so a view kept across a resize or scroll is out
// of date. The steps below take a fresh one each time.
DrawPaneView quorChartDrawing::DrawView() const {
    DrawPaneView v;
    const quorChartBase* p = m_pPane;
    if (!p) return v;
    v.pane = p->m_hWnd;
    v.notify = p->notifyWnd;
    v.width = p->width;
    v.height = p->height;
    v.marginLeft = p->marginLeft;
    v.marginRight = p->marginRight;
    v.marginTop = p->marginTop;
    v.marginBottom = p->marginBottom;
    v.titleHeight = p->titleHeight;
    v.barWidth = p->barWidth;
    v.barGap = p->barGap;
    v.firstBar = p->firstBar;
    v.paneKind = p->paneKind;
    v.period = p->period;
    v.drawingEnabled = p->drawingEnabled;
    v.valueMin = p->valueMin;
    v.valueMax = p->valueMax;
    return v;
}

// Dragging a handle sets m_bDrawing too, so the handle must be -1 for the pane to count as placing
// a new object. Call this after changing either field, or the pane keeps the old answer.
void quorChartDrawing::SyncPane() const {
    if (m_pPane) m_pPane->placing = m_bDrawing && m_nDragHandle == -1;
}

quorDrawToolState* quorChartDrawing::DrawToolState() const {
    if (m_pToolState) return m_pToolState;
    if (_commonData) return _commonData;
    // Callers get a writable pointer, and this state is shared by the drawings that fall back to
    // it, so it is disarmed again on each request.
    g_idleToolState.m_bDrawArmed = 0;
    g_idleToolState.m_bDrawErase = 0;
    return &g_idleToolState;
}

// ---- the list -------------------------------------------------------------------------------

int quorChartDrawing::DrawGDI_Add(const tagDrawGDI& record) {
    // The list owns heap copies, so a caller may pass a local record, as ClickSteps does. The
    // result is the new index, or -1 when there is no memory for the copy.
    tagDrawGDI* copy = new (std::nothrow) tagDrawGDI(record);
    if (!copy) return -1;
    return static_cast<int>(m_DrawGDIArray.Add(copy));
}

tagDrawGDI* quorChartDrawing::DrawGDI_GetAt(int index) const {
    if (index < 0 || index >= DrawGDI_GetCount()) return nullptr;
    return m_DrawGDIArray.GetAt(index);
}

void quorChartDrawing::DrawGDI_RemoveAt(int index) {
    const int count = DrawGDI_GetCount();
    if (index < 0 || index >= count) return;
    // A placement in progress follows the last object; when that one goes, the placement ends.
    if (index == count - 1) m_bDrawing = m_bThirdPoint = 0;
    delete m_DrawGDIArray.GetAt(index);   // the record deletes its regions
    m_DrawGDIArray.RemoveAt(index);
    // Objects behind the removed one move down by one: after removing 1, the former 3 is 2. Stored
    // indexes would point at the wrong object, so they are dropped.
    DropIndexes();
}

void quorChartDrawing::DrawGDI_RemoveAll() {
    for (INT_PTR i = 0; i < m_DrawGDIArray.GetSize(); ++i) {
        delete m_DrawGDIArray.GetAt(i);
        m_DrawGDIArray.SetAt(i, nullptr);
    }
    m_DrawGDIArray.SetSize(0);
    m_bDrawing = m_bThirdPoint = 0;
    DropIndexes();
}

void quorChartDrawing::DropIndexes() {
    // m_bDrawing serves both a placement and a handle drag. Only the drag is ended here, and it
    // must be tested before the handle is reset below; a placement on the last object goes on when
    // another object is removed.
    if (m_nDragHandle != -1) m_bDrawing = 0;
    m_nSelectedDraw = m_nHoverDraw = m_nMovingDraw = m_nDragHandle = -1;
}

// ---- helpers ----------------------------------------------------------------------------------

void quorChartDrawing::PostDraw(UINT message, WPARAM wParam) const {
    // The message is posted, so the receiver handles it after the current step has finished with
    // the list and the indexes.
    const HWND notify = DrawView().notify;
    if (notify) ::PostMessageW(notify, message, wParam, 0);
}

void quorChartDrawing::PostChanged() {
    // The count goes up even when there is no window to notify.
    ++m_nChangesPosted;
    PostDraw(UWM_DRAW_CHANGED, 0);
}

void quorChartDrawing::Repaint() const {
    const HWND pane = DrawView().pane;
    if (pane) ::InvalidateRect(pane, nullptr, FALSE);
}

void quorChartDrawing::StorePoint(const DrawPaneView& view, POINT pt, POINT* pixel, double* position,
                                  double* price) const {
    // The position and price are worked out from the pixel, then the notify window gets the
    // address of the local position and can change it. That needs SendMessage: with a posted
    // message the local would be gone when the receiver read it. The pixel is stored as given,
    // even if the position was changed.
    double pos = 0, value = 0;
    view.PointToPosPrice(pt, &pos, &value);
    if (view.notify) ::SendMessageW(view.notify, UWM_PANE_VALUE_QUERY, reinterpret_cast<WPARAM>(&pos), 0);
    *pixel = pt;
    *position = pos;
    *price = value;
}

bool quorChartDrawing::AskDrawText(HWND parent, wchar_t (&text)[kDrawTextChars + 1]) {
    CSetTextDialog dialog(parent ? CWnd::FromHandle(parent) : nullptr);
    if (dialog.DoModal() != IDOK) return false;
    const CString& entered = dialog.m_strText;
    // wcsncpy writes no terminator when the entry fills all kDrawTextChars places. Clearing the
    // whole array first, which is one longer, leaves a zero at the end.
    wmemset(text, 0, kDrawTextChars + 1);
    wcsncpy(text, entered.GetString(), kDrawTextChars);
    return text[0] != 0;
}

// ---- for the chart modules --------------------------------------------------------------------

void quorChartDrawing::CancelDrawing() {
    quorDrawToolState* tools = DrawToolState();
    tools->m_bDrawArmed = 0;
    // The erase mode goes with the tool: left set, the next click after a later tool choice
    // would delete an object instead of drawing.
    tools->m_bDrawErase = 0;
    CancelStep();
}

// Ends a placement, move or handle drag while the tool stays armed. The list is not touched, so
// objects keep the points they had last.
void quorChartDrawing::CancelStep() {
    m_bDrawing = 0;
    m_bThirdPoint = 0;
    m_nMovingDraw = m_nDragHandle = m_nSelectedDraw = -1;
    SyncPane();
}

// Positions and prices are what an object keeps; pixels are derived from them and are stale once
// the pane's scale, size or first bar changes. The third point is renewed for channels alone,
// since other types do not use it here.
void quorChartDrawing::RecalcDrawPixels() {
    const DrawPaneView view = DrawView();
    for (INT_PTR i = 0; i < m_DrawGDIArray.GetSize(); ++i) {
        tagDrawGDI* o = m_DrawGDIArray.GetAt(i);
        if (!o) continue;
        o->ptStart = {view.PosToX(o->startPos), view.PriceToY(o->startPrice)};
        o->ptEnd = {view.PosToX(o->endPos), view.PriceToY(o->endPrice)};
        if (o->type == kDrawChannel) o->ptThird = {view.PosToX(o->thirdPos), view.PriceToY(o->thirdPrice)};
    }
}

// Gives 0 when the object has no price at x. The limits a and b follow the drawn shape: a segment
// stops at its two points, a ray runs on past the end point, and a line runs on both ways.
void quorChartDrawing::GetDrawLinePrice(double x, const tagDrawGDI* object, double* price) const {
    if (!price) return;
    *price = 0;
    if (!object || object->type < kDrawSegment || object->type > kDrawRay) return;
    const POINT s = object->ptStart, e = object->ptEnd;
    if (s.x == e.x && x != s.x) return;
    const RECT plot = DrawView().PlotRect();
    POINT a = s, b = e;
    if (object->type == kDrawLine) {
        a = quordrawgeo::BackwardExtension(plot, s, e);
        b = quordrawgeo::ForwardExtension(plot, s, e);
    } else if (object->type == kDrawRay) {
        b = quordrawgeo::ForwardExtension(plot, s, e);
    }
    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) return;
    // Otherwise the price is interpolated between the original points, not the extended ones. From
    // x 100 at 10.0 to x 200 at 12.0, x = 150 gives 11.0, and a ray reaching x = 250 gives 13.0
    // there.
    if (s.x == e.x || s.y == e.y) {
        *price = object->startPrice;
        return;
    }
    if (object->startPrice == object->endPrice) return;
    *price = object->startPrice + (x - s.x) / (e.x - s.x) * (object->endPrice - object->startPrice);
}

void quorChartDrawing::GetChannelPrices(double x, const tagDrawGDI* object, double* upper, double* lower) const {
    if (upper) *upper = 0;
    if (lower) *lower = 0;
    if (!object || object->type != kDrawChannel || !upper || !lower) return;
    tagDrawGDI line = *object;
    line.type = kDrawLine;
    double base = 0, parallel = 0;
    GetDrawLinePrice(x, &line, &base);
    // The parallel: the same line shifted by the offset from the end to the third point.
    const LONG ox = object->ptThird.x - object->ptEnd.x, oy = object->ptThird.y - object->ptEnd.y;
    // Pixels, positions and prices must all shift together, as GetDrawLinePrice reads both pixels
    // and prices. A line from 10 to 12 with its third point at 15 has offset 3, so the parallel
    // runs from 13 to 15; halfway the results are 14 and 11.
    const double opos = object->thirdPos - object->endPos, oprice = object->thirdPrice - object->endPrice;
    line.ptStart = {line.ptStart.x + ox, line.ptStart.y + oy};
    line.ptEnd = {line.ptEnd.x + ox, line.ptEnd.y + oy};
    line.startPos += opos;
    line.endPos += opos;
    line.startPrice += oprice;
    line.endPrice += oprice;
    GetDrawLinePrice(x, &line, &parallel);
    *upper = std::max(base, parallel);
    *lower = std::min(base, parallel);
}

// ---- hit tests and moves ---------------------------------------------------------------------

int quorChartDrawing::HitTestDrawObject(POINT point) {
    // The first hit in list order wins, so an older object is found before a newer one over it. An
    // object with neither region cannot be hit. The point is kept in ptGrab because MoveDrawObject
    // measures the move from it.
    for (INT_PTR i = 0; i < m_DrawGDIArray.GetSize(); ++i) {
        tagDrawGDI* o = m_DrawGDIArray.GetAt(i);
        if (!o) continue;
        if ((o->hRgn1 && ::PtInRegion(o->hRgn1, point.x, point.y)) ||
            (o->hRgn2 && ::PtInRegion(o->hRgn2, point.x, point.y))) {
            o->ptGrab = point;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int quorChartDrawing::HitTestDrawHandle(POINT point, int index) const {
    const tagDrawGDI* o = DrawGDI_GetAt(index);
    if (!o) return -1;
    // The start is tested first: while start and end coincide, handle 1 is reported.
    if (InHandleBox(point, o->ptStart)) return 1;
    if (InHandleBox(point, o->ptEnd)) return 2;
    if (o->type == kDrawChannel && point.x >= o->ptThird.x && point.x < o->ptThird.x + 5 &&
        point.y >= o->ptThird.y && point.y < o->ptThird.y + 5)
        return 3;
    return -1;
}

void quorChartDrawing::MoveDrawObject(int index, POINT point) {
    tagDrawGDI* o = DrawGDI_GetAt(index);
    if (!o) return;
    const DrawPaneView view = DrawView();
    // The shift is the whole distance from the grab point, applied to the copy taken at the click
    // and not to the last position, so roundings do not add up over many mouse moves. Grabbed at
    // (100, 100) with the mouse now at (130, 90), a start of (50, 80) becomes (80, 70).
    const LONG dx = point.x - o->ptGrab.x, dy = point.y - o->ptGrab.y;
    const tagDrawGDI& from = m_MovingCopy;
    StorePoint(view, {from.ptStart.x + dx, from.ptStart.y + dy}, &o->ptStart, &o->startPos, &o->startPrice);
    StorePoint(view, {from.ptEnd.x + dx, from.ptEnd.y + dy}, &o->ptEnd, &o->endPos, &o->endPrice);
    if (o->type == kDrawChannel)
        StorePoint(view, {from.ptThird.x + dx, from.ptThird.y + dy}, &o->ptThird, &o->thirdPos, &o->thirdPrice);
    Repaint();
}

// ---- input steps ------------------------------------------------------------------------------

int quorChartDrawing::EndStep(quorChartBase& pane, POINT point) {
    (void)pane;
    (void)point;
    int ended = 0;
    // The handle test keeps a handle drag, which also sets m_bDrawing, out of this branch.
    if (m_bDrawing && m_nDragHandle == -1 && !m_bThirdPoint) {
        // The second click of a new object: a channel goes on to its third point.
        const tagDrawGDI* last = DrawGDI_GetAt(DrawGDI_GetCount() - 1);
        if (last && last->type == kDrawChannel) {
            // The tool stays armed and no change is posted yet: FollowMouse now moves the third
            // point, and the next ClickSteps stores it, disarms the tool and posts the change.
            m_bThirdPoint = 1;
        } else {
            DrawToolState()->m_bDrawArmed = 0;
            PostChanged();
        }
        m_bDrawing = 0;
        ended = 1;
    } else if (m_nMovingDraw >= 0) {
        m_nMovingDraw = m_nSelectedDraw = -1;
        ::SetCursor(quorwb::g_cursors.arrow);
        Repaint();
        PostChanged();
        ended = 1;
    } else if (m_nDragHandle != -1) {
        m_nDragHandle = m_nSelectedDraw = m_nMovingDraw = -1;
        m_bDrawing = 0;
        Repaint();
        PostChanged();
        ended = 1;
    }
    SyncPane();
    return ended;
}

int quorChartDrawing::ClickSteps(quorChartBase& pane, UINT keyFlags, POINT point) {
    (void)pane;
    (void)keyFlags;
    const DrawPaneView view = DrawView();
    quorDrawToolState* tools = DrawToolState();
    // The pane has posted UWM_DRAW_SELECT -1 already.
    const int previousSelection = m_nSelectedDraw;
    m_nSelectedDraw = -1;
    // The destructor runs at each return below, so the pane learns the final state of m_bDrawing
    // whichever way the step ends.
    struct Sync {
        const quorChartDrawing* self;
        ~Sync() { self->SyncPane(); }
    } sync{this};

    if (tools->m_bDrawArmed) {
        if (!view.drawingEnabled) {
            tools->m_bDrawArmed = 0;
            return kClickGoOn;
        }
        if (tools->m_bDrawErase) {
            const int hit = HitTestDrawObject(point);
            // A miss leaves the tool armed in erase mode, so the next click tries again.
            if (hit < 0) return kClickGoOn;
            DrawGDI_RemoveAt(hit);
            tools->m_bDrawArmed = tools->m_bDrawErase = 0;
            PostChanged();
            Repaint();
            return kClickDone;
        }
        if (m_bThirdPoint) {
            tagDrawGDI* last = DrawGDI_GetAt(DrawGDI_GetCount() - 1);
            // The flags are cleared before the null test, so a vanished object cannot leave the
            // tool waiting for a third point.
            m_bThirdPoint = m_bDrawing = 0;
            tools->m_bDrawArmed = 0;
            if (!last) return kClickGoOn;
            StorePoint(view, point, &last->ptThird, &last->thirdPos, &last->thirdPrice);
            Repaint();
            PostChanged();
            return kClickDone;
        }
        // A click that gets here starts a new object even while m_bDrawing is set; a placement in
        // progress has to be finished through EndStep first.
        const int type = tools->m_nDrawType;
        if (type < kDrawTypeFirst || type > kDrawTypeLast) {
            tools->m_bDrawArmed = 0;
            return kClickGoOn;
        }
        tagDrawGDI object;
        object.type = type;
        object.colour = tools->m_crDrawColor;
        object.period = view.period;
        StorePoint(view, point, &object.ptStart, &object.startPos, &object.startPrice);
        // The end starts on the first point, so the object has no length until FollowMouse moves
        // it.
        object.ptEnd = object.ptStart;
        object.endPos = object.startPos;
        object.endPrice = object.startPrice;
        // A channel's parallel lies on its line until the third point is chosen.
        object.ptThird = object.ptStart;
        object.thirdPos = object.startPos;
        object.thirdPrice = object.startPrice;
        m_bDrawing = 1;
        int result = kClickGoOn;
        if (type == kDrawText) {
            wchar_t text[kDrawTextChars + 1] = {};
            // The object joins the list only after the dialog is confirmed, so a cancelled or
            // empty entry leaves nothing to remove. The change is still posted, as the tool has
            // been disarmed.
            if (!AskDrawText(view.pane, text) || !text[0]) {
                m_bDrawing = m_bThirdPoint = 0;
                tools->m_bDrawArmed = 0;
                PostChanged();
                return kClickDone;
            }
            object.SetText(text);
            m_bDrawing = 0;
            result = kClickPlacedText;
        }
        if (DrawGDI_Add(object) < 0) {
            m_bDrawing = 0;
            tools->m_bDrawArmed = 0;
            return kClickGoOn;
        }
        // These types are complete with this click. The others stay armed with m_bDrawing set, and
        // FollowMouse moves their end until EndStep.
        if (IsOneClickDrawType(type)) {
            tools->m_bDrawArmed = 0;
            m_bDrawing = 0;
            PostChanged();
            Repaint();
        }
        return result;
    }

    if (view.drawingEnabled) {
        const int hit = HitTestDrawObject(point);
        if (hit >= 0) {
            // A click on a handle reshapes the object, and one elsewhere on it moves the whole.
            // The move needs the copy below as its fixed starting shape.
            const int handle = HitTestDrawHandle(point, hit);
            if (handle < 0) {
                m_MovingCopy = *m_DrawGDIArray.GetAt(hit);
                m_nMovingDraw = hit;
            } else {
                m_nDragHandle = handle;
                m_bDrawing = 1;
            }
            m_nSelectedDraw = hit;
            PostDraw(UWM_DRAW_SELECT, static_cast<WPARAM>(hit));
            return kClickDone;
        }
        if (previousSelection != -1) Repaint();
    }
    return kClickGoOn;
}

int quorChartDrawing::FollowMouse(quorChartBase& pane, UINT keyFlags, POINT point, bool buttonHeldOnCloseLine) {
    (void)pane;
    const DrawPaneView view = DrawView();
    quorDrawToolState* tools = DrawToolState();
    const bool buttonHeld = (keyFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;

    // The object being placed is the last in the list, since DrawGDI_Add appends.
    if (tools->m_bDrawArmed && m_bDrawing && m_nDragHandle == -1) {
        tagDrawGDI* last = DrawGDI_GetAt(DrawGDI_GetCount() - 1);
        if (!last) return kMoveTakenPost;
        StorePoint(view, point, &last->ptEnd, &last->endPos, &last->endPrice);
        Repaint();
        return kMoveTaken;
    }
    if (!buttonHeldOnCloseLine && m_nDragHandle != -1) {
        tagDrawGDI* o = DrawGDI_GetAt(m_nSelectedDraw);
        // Handle 3 exists on channels alone; on another type the drag is dropped below, as it is
        // when the selected object is gone.
        if (o && (m_nDragHandle != 3 || o->type == kDrawChannel)) {
            ::SetCursor(quorwb::g_cursors.sizeWE);
            if (m_nDragHandle == 1) StorePoint(view, point, &o->ptStart, &o->startPos, &o->startPrice);
            else if (m_nDragHandle == 2) StorePoint(view, point, &o->ptEnd, &o->endPos, &o->endPrice);
            else StorePoint(view, point, &o->ptThird, &o->thirdPos, &o->thirdPrice);
            Repaint();
            return kMoveTaken;
        }
        m_nDragHandle = -1;   // the object is gone
        m_bDrawing = 0;
        SyncPane();
    }
    // The third point follows the mouse only while no button is down.
    if (!buttonHeld && tools->m_bDrawArmed && m_bThirdPoint) {
        tagDrawGDI* last = DrawGDI_GetAt(DrawGDI_GetCount() - 1);
        if (last) {
            StorePoint(view, point, &last->ptThird, &last->thirdPos, &last->thirdPrice);
            Repaint();
        }
        return kMoveTakenPost;
    }
    if (buttonHeldOnCloseLine) return kMoveNotTaken;
    // Outside the plot the object stays where it was but m_nMovingDraw is kept. When the mouse
    // comes back, the object takes up the full shift from the grab point.
    if (m_nMovingDraw >= 0 && quordrawgeo::InsideInclusive(view.PlotRect(), point)) {
        if (DrawGDI_GetAt(m_nMovingDraw)) {
            ::SetCursor(quorwb::g_cursors.hand);
            MoveDrawObject(m_nMovingDraw, point);
            return kMoveTaken;
        }
        m_nMovingDraw = -1;
    }
    return kMoveNotTaken;
}

int quorChartDrawing::Hover(quorChartBase& pane, POINT point) {
    (void)pane;
    // This must come before the hit test, which would overwrite ptGrab and so upset the distance
    // that MoveDrawObject measures.
    if (m_nMovingDraw >= 0) {
        ::SetCursor(quorwb::g_cursors.hand);   // the moved object waits outside the plot
        return 1;
    }
    const int previous = m_nHoverDraw;
    const int hit = HitTestDrawObject(point);
    m_nHoverDraw = hit;
    if (hit < 0) {
        ::SetCursor(quorwb::g_cursors.arrow);
        PostDraw(UWM_DRAW_SELECT, static_cast<WPARAM>(-1));
        if (previous >= 0) Repaint();   // its handles go
        return 0;
    }
    // Over a handle only the cursor changes; the selection message and the repaint are left to the
    // body of the object.
    if (HitTestDrawHandle(point, hit) < 0) {
        ::SetCursor(quorwb::g_cursors.hand);
        PostDraw(UWM_DRAW_SELECT, static_cast<WPARAM>(hit));
        Repaint();
    } else {
        ::SetCursor(quorwb::g_cursors.sizeWE);
    }
    return 1;
}

int quorChartDrawing::ToolActive(const quorChartBase& pane) const {
    (void)pane;
    // An armed tool counts as active even before its first click.
    return DrawToolState()->m_bDrawArmed || m_bDrawing || m_bThirdPoint || m_nMovingDraw >= 0 ||
           m_nDragHandle != -1;
}

int quorChartDrawing::DeleteSelected(quorChartBase& pane) {
    (void)pane;
    // DrawGDI_GetAt gives null for -1, so having no selection ends here too.
    if (!DrawGDI_GetAt(m_nSelectedDraw)) return 0;
    DrawGDI_RemoveAt(m_nSelectedDraw);
    Repaint();
    PostChanged();
    // DrawGDI_RemoveAt can clear m_bDrawing without telling the pane, so the pane is brought up to
    // date here.
    SyncPane();
    return 1;
}

void quorChartDrawing::Paint(quorChartBase& pane, HDC dc) {
    (void)pane;
    PaintDrawObjects(dc);
}

void quorChartDrawing::Cancel(quorChartBase& pane, bool keepTool) {
    (void)pane;
    if (keepTool) CancelStep();
    else CancelDrawing();
}

void quorChartDrawing::RecalcPositions(quorChartBase& pane) {
    (void)pane;
    RecalcDrawPixels();
}
