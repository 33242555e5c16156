// quorChartBase: construction, set-up, buffers, value range, scales and zoom.
#include "quorChartBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "CToolTipControlEx.h"
#include "chartpane_gdi.h"
#include "CToolTipCtrl.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quorChartDrawing.h"
#include "quorDib.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "uwpEnv.h"

// Holds what a chart pane needs before it can paint: shared pens, off-screen pictures, line and
// bar arrays, the value range and the mapping between values, bars and pixels. AllocBuffers sizes
// the arrays, MergeLineRange closes gaps in a line and widens valueMin and valueMax, and the
// coordinate methods read that range together with the margins and the zoom's bar width and gap.
// ResetValueRange also zeroes lineCount, which AllocBuffers sets, so the order of the two matters.
// The pane owns its arrays, regions, icons, tooltips and drawing object, and frees them when
// destroyed.
IMPLEMENT_DYNAMIC(quorChartBase, CWnd)

quorChartDrawingHooks::~quorChartDrawingHooks() = default;

namespace {

// Zoom table: bar width and gap of levels 0..45.
const double kZoomTable[kChartZoomRows][2] = {
    {49, 10},       {46, 9},         {43, 8},        {41, 7.5},        {39, 7},         {37, 6},
    {31, 5.5},      {27, 5},         {23, 4.5},      {21, 4},          {18, 3.5},       {16, 3.2},
    {13, 3},        {11, 3},         {8, 3},         {6, 3},           {4, 3},          {3.2, 2.5},
    {2.5, 2.1},     {1.8, 1.4},      {1.3, 1.0},     {1.1, 0.7},       {0.9, 0.6},      {0.7, 0.3},
    {0.6, 0.2},     {0.5, 0.15},     {0.4, 0.11},    {0.3, 0.09},      {0.2, 0.08},     {0.1, 0.05},
    {0.08, 0.04},   {0.06, 0.03},    {0.04, 0.02},   {0.02, 0.01},     {0.01, 0.008},   {0.008, 0.006},
    {0.006, 0.004}, {0.004, 0.002},  {0.002, 0.001}, {0.001, 0.0008},  {0.0008, 0.0006}, {0.0006, 0.0004},
    {0.0004, 0.0002}, {0.0002, 0.0001}, {0.0001, 0.00008}, {0.00008, 0.00006},
};
// Levels above the table halve or double the current bar; these bound how far, so the bar never
// outgrows the widest table row nor shrinks to where bars-per-width leaves the int range.
constexpr double kZoomWidestBar = 49;
// Allows ten halvings below the narrowest table row, as 1024 is 2 to the tenth.
constexpr double kZoomNarrowestBar = 0.00008 / 1024;

// Indexed by the number of decimals, so the table needs one entry more than the highest number
// allowed.
const double kDivisors[kChartDecimalsMax + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Time-axis groups: label and slot, up to the first empty label.
struct TimeAxisEntry {
    const wchar_t* label;
    int slot;
};
// Slots aren't clock minutes: 9:15 to 9:30 takes 11 of them, and 10:30 to 13:00 takes 61 because
// the midday break is left out.
const TimeAxisEntry kAxisStocks[] = {{L"9:15", 0},  {L"9:30", 11},   {L"10:30", 71},
                                     {L"13:00", 132}, {L"14:00", 192}, {L"15:00", 252}, {nullptr, 0}};
const TimeAxisEntry kAxisMarket2[] = {{L"9:30", 15},  {L"10:00", 45},  {L"11:00", 105},
                                      {L"13:00", 136}, {L"14:00", 196}, {L"15:00", 256}, {nullptr, 0}};
const TimeAxisEntry kAxisFutures[] = {{L"9:00", 0},    {L"10:00", 60},  {L"11:00", 106},
                                      {L"13:30", 137}, {L"14:00", 167}, {L"15:00", 227}, {nullptr, 0}};
// The night part comes first and runs past midnight. The closed hours are squeezed out, so 9:00
// stands 31 slots after 02:00.
const TimeAxisEntry kAxisNight6[] = {{L"21:00", 0},   {L"22:00", 60},  {L"23:00", 120}, {L"00:00", 180},
                                     {L"01:00", 240}, {L"02:00", 300}, {L"9:00", 331},  {L"10:30", 407},
                                     {L"13:30", 468}, {L"14:30", 528}, {L"15:00", 558}, {nullptr, 0}};
// Like the axis above up to 9:00, but 10:30 stands at 421 and not at 407, and the later labels
// shift with it.
const TimeAxisEntry kAxisNight7[] = {{L"21:00", 0},   {L"22:00", 60},  {L"23:00", 120}, {L"00:00", 180},
                                     {L"01:00", 240}, {L"02:00", 300}, {L"9:00", 331},  {L"10:30", 421},
                                     {L"13:30", 482}, {L"14:30", 542}, {L"15:30", 602}, {nullptr, 0}};
// The labels are two hours and 120 slots apart throughout, so here a slot is one clock minute.
const TimeAxisEntry kAxisSpot8[] = {{L"6:00", 0},    {L"8:00", 120},   {L"10:00", 240}, {L"12:00", 360},
                                    {L"14:00", 480}, {L"16:00", 600},  {L"18:00", 720}, {L"20:00", 840},
                                    {L"22:00", 960}, {L"00:00", 1080}, {L"02:00", 1200}, {L"04:00", 1320},
                                    {nullptr, 0}};
// Indexed by session type; several types share one axis. The bound in SetTimeAxis has to match the
// length of this table.
const TimeAxisEntry* const kTimeAxes[9] = {kAxisStocks,  kAxisStocks,  kAxisMarket2, kAxisFutures, kAxisFutures,
                                           kAxisFutures, kAxisNight6,  kAxisNight7,  kAxisSpot8};

using chartpane::PixelOf;

// Panes share their pens: a workspace shows dozens of panes drawn with the same few.
quorwb::SharedGdiPen MakePen(int style, int width, COLORREF colour) { return quorwb::SharePen(style, width, colour); }

}  // namespace

// ---- construction -------------------------------------------------------------------------------

quorChartBase::quorChartBase() {
    ::InitializeCriticalSection(&paneLock);
    // These are plain arrays that hold pointers and counts, so they must be zero before
    // ReleaseBuffers or AllocBuffers looks at them.
    std::memset(timeLabels, 0, sizeof timeLabels);
    std::memset(valueLabels, 0, sizeof valueLabels);
    std::memset(lineRegions, 0, sizeof lineRegions);
    // The zero fill has just hidden all regions, so they are switched on again here.
    for (auto& r : lineRegions) r.shown = 1;
    // Owned by the pane: the destructor or SetDrawing deletes it.
    drawing_ = new quorChartDrawing(this);   // the drawing tools of this pane

    labelPen = MakePen(PS_SOLID, 1, 0x555555);
    labelBrush = quorwb::ShareSolidBrush(0x727272);
    lastValuePen = MakePen(PS_SOLID, 1, 0x909090);
    directionPens[0] = MakePen(PS_SOLID, 1, 0x3333FC);
    directionPens[1] = MakePen(PS_SOLID, 1, 0x989833);
    directionPens[2] = MakePen(PS_SOLID, 1, 0xB2B2B2);
    highlightPen = MakePen(PS_SOLID, 5, 0xFFFFFF);
    barTextFont = quorwb::ShareFont(12, FW_NORMAL, L"宋体");
    // Until the module sets its grid colour the grid takes the environment's.
    SetPen(kPenGridAlt, uwpEnv.gridColor, 1, PS_SOLID);
    // Going through SetPen keeps each pen and its colour member in step, as it writes the colour
    // back as well.
    SetPen(kPenUp, upColour, 1, PS_SOLID);
    SetPen(kPenDown, downColour, 1, PS_SOLID);
    SetPen(kPenFlat, flatColour, 1, PS_SOLID);

    if (__quor_app_type__ == enAppTypeSignalIcons) {
        for (int i = 0; i < kChartSignalIcons; ++i) {
            wchar_t path[64];
            // The files are numbered from 1 while the array starts at 0.
            swprintf(path, 64, L"skin//signalIcon//signal_icon_%d.ico", i + 1);
            // An icon that can't be loaded stays null, which the destructor allows for. Icons
            // loaded this way aren't shared, so the pane has to destroy them.
            signalIcons[i] = static_cast<HICON>(::LoadImageW(nullptr, path, IMAGE_ICON, 12, 12, LR_LOADFROMFILE));
        }
    }
}

quorChartBase::~quorChartBase() {
    // The window goes first so that no message reaches a half-destroyed pane.
    if (m_hWnd) DestroyWindow();
    // Deleted after the window, because messages sent while the window goes down may still reach
    // the drawing tools.
    delete drawing_;
    drawing_ = nullptr;
    for (auto*& tip : tooltips) {
        delete tip;
        tip = nullptr;
    }
    DropMemoryDC();
    ReleaseBuffers();
    for (HICON& icon : signalIcons) {
        if (icon) ::DestroyIcon(icon);
        icon = nullptr;
    }
    ::DeleteCriticalSection(&paneLock);
}

// Pointers are nulled as they are freed, so a second call does nothing. With the capacity at 0 the
// next AllocBuffers allocates everything again.
void quorChartBase::ReleaseBuffers() {
    for (auto& line : ChartOutputLine) {
        delete[] line;
        line = nullptr;
    }
    for (auto& slot : PaneBarBuffers) {
        delete[] slot.sourceDaily;
        delete[] slot.shownDaily;
        delete[] slot.sourceMinute;
        delete[] slot.shownMinute;
        slot = {};
    }
    for (auto& r : lineRegions) {
        delete[] r.points;
        r.points = nullptr;
        r.pointCapacity = r.pointCount = 0;
        // A region is a GDI object and not memory, so it goes through DeleteObject.
        if (r.region) ::DeleteObject(r.region);
        r.region = nullptr;
    }
    capacity = 0;
    overlayBufferCount = 0;
}

void quorChartBase::DropMemoryDC() {
    picture_.Drop();
    scratch_.Drop();
    layer_.Drop();
    layerValid_ = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep it reserved.
    std::vector<uint32_t>().swap(under_);
    underRect_ = RECT{};
}

// The DC belongs to the pane: the caller must not delete it, and it lasts until the size changes
// or DropMemoryDC runs.
HDC quorChartBase::ScratchDC(HDC like) {
    if (!like || width <= 0 || height <= 0) return nullptr;
    return scratch_.Get(like, width, height);
}

HDC quorPanePicture::Get(HDC like, int width, int height, bool* made) {
    if (made) *made = false;
    // A picture fits one size, so a resized pane drops the old one and builds a new one below.
    if (dc_ && (width != width_ || height != height_)) Drop();
    if (!dc_) {
        dc_.reset(::CreateCompatibleDC(like));
        // With `pixels_` the bitmap is a DIB section, whose memory can be reached through `bits_`;
        // otherwise a device bitmap is enough.
        if (pixels_) {
            const BITMAPINFO bi = quordraw::DibInfo(width, height);
            bitmap_.reset(::CreateDIBSection(like, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0));
            if (!bits_) bitmap_.reset();
        } else {
            bitmap_.reset(::CreateCompatibleBitmap(like, width, height));
        }
        // A DC without its bitmap would draw into nothing useful, so a half-made pair is dropped
        // and the next call tries again.
        if (!dc_ || !bitmap_) {
            Drop();
            return nullptr;
        }
        // The DC's first bitmap is kept because a bitmap can't be deleted while it is selected.
        oldBitmap_ = ::SelectObject(dc_.get(), bitmap_.get());
        width_ = width;
        height_ = height;
        // Tells the caller that the picture is new and has no content to reuse.
        if (made) *made = true;
        // The state every use starts from.
        ::SaveDC(dc_.get());
        return dc_.get();
    }
    // Whatever the last user selected or set is undone, so a paint never depends on the one
    // before it.
    ::RestoreDC(dc_.get(), -1);
    ::SaveDC(dc_.get());
    // Either way out leaves exactly one saved state on the DC, which the next Get or Drop takes
    // off again.
    return dc_.get();
}

void quorPanePicture::Drop() {
    if (dc_) {
        ::RestoreDC(dc_.get(), -1);
        // The original bitmap goes back in before the pane's own is freed.
        if (oldBitmap_) ::SelectObject(dc_.get(), oldBitmap_);
    }
    oldBitmap_ = nullptr;
    dc_.reset();
    bitmap_.reset();
    // This memory belonged to the DIB section and went with the bitmap.
    bits_ = nullptr;
    width_ = height_ = 0;
}

// Takes ownership of the new object and deletes the old one. Handing in the current object must do
// nothing, or it would be deleted while still in use. Null is allowed, which is why users of the
// member test it.
void quorChartBase::SetDrawing(quorChartDrawingHooks* drawing) {
    if (drawing == drawing_) return;
    delete drawing_;
    drawing_ = drawing;
}

// The message is queued and this returns at once, so it must not carry pointers to the caller's
// local values.
void quorChartBase::PostNotify(UINT msg, WPARAM wParam, LPARAM lParam) const {
    if (notifyWnd) ::PostMessageW(notifyWnd, msg, wParam, lParam);
}

// Waits until the receiver has handled the message. Without a receiver the answer is 0, the same
// as a receiver that returns 0.
LRESULT quorChartBase::SendNotify(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return notifyWnd ? ::SendMessageW(notifyWnd, msg, wParam, lParam) : 0;
}

// Passes the address of the caller's variable, so it has to be sent and not posted. With no
// receiver the variable keeps its value, so callers should set it beforehand.
void quorChartBase::QueryBarPosition(double& bar) const {
    SendNotify(UWM_PANE_VALUE_QUERY, reinterpret_cast<WPARAM>(&bar), 0);
}

// ---- pens ------------------------------------------------------------------------------------

void quorChartBase::SetPen(int index, COLORREF colour, int width, int style) {
    // Counted before the index is examined, so a call with an unknown index raises it too.
    ++penGeneration_;
    // Either grid index replaces the solid grid pen and the level pen, but only the alternate one
    // renews the dotted and middle pens. A later call with the plain index therefore changes the
    // grid lines alone.
    if (index == kPenGrid || index == kPenGridAlt) {
        if (index == kPenGridAlt) {
            gridDotPen = MakePen(PS_DOT, width, colour);
            greyDotPen = MakePen(PS_DOT, 1, 0x6E645A);
            middlePen = MakePen(PS_SOLID, 2, colour);
        }
        gridPen = MakePen(PS_SOLID, width, colour);
        levelPen = MakePen(PS_DOT, 1, 0xFFFFFF);
    } else if (index >= kPenUp && index <= kPenFlat) {
        // The style is ignored for these pens: they are solid whatever the caller passes.
        upDownPens[index - kPenUp] = MakePen(PS_SOLID, width, colour);
        COLORREF* colours[3] = {&upColour, &downColour, &flatColour};
        *colours[index - kPenUp] = colour;
    } else if (index == kPenSpecial) {
        specialPen = MakePen(style, width, colour);
    } else if (index >= kPenLineFirst && index < kPenFillFirst) {
        linePens[index - kPenLineFirst] = MakePen(style, width, colour);
        lineColours[index - kPenLineFirst] = colour;
    } else if (index >= kPenFillFirst && index < kPenSecondFirst) {
        // Fills keep just a colour, which is why PenAt has nothing to return for them.
        fillColours[index - kPenFillFirst] = colour;
    } else if (index >= kPenSecondFirst && index < kPenIndexEnd) {
        secondPens[index - kPenSecondFirst] = MakePen(PS_SOLID, width, colour);
        secondColours[index - kPenSecondFirst] = colour;
    }
}

COLORREF quorChartBase::GetLineColor(int index) const {
    // The pen shows whether a line's colour was ever set; without it the stored colour means
    // nothing.
    if (index >= kPenLineFirst && index < kPenFillFirst && linePens[index - kPenLineFirst])
        return lineColours[index - kPenLineFirst];
    if (index >= kPenSecondFirst && index < kPenIndexEnd && secondPens[index - kPenSecondFirst])
        return secondColours[index - kPenSecondFirst];
    // All bits set, which is no RGB colour, stands for unset lines and for index ranges that are
    // not lines.
    return static_cast<COLORREF>(-1);
}

// Lends the handle without giving it away: the pane's shared pen owns it, so the caller must not
// delete it or keep it past the next SetPen for that index.
HPEN quorChartBase::PenAt(int index) const {
    if (index == kPenGrid || index == kPenGridAlt) return gridPen.get();
    if (index >= kPenUp && index <= kPenFlat) return upDownPens[index - kPenUp].get();
    if (index == kPenSpecial) return specialPen.get();
    if (index >= kPenLineFirst && index < kPenFillFirst) return linePens[index - kPenLineFirst].get();
    if (index >= kPenSecondFirst && index < kPenIndexEnd) return secondPens[index - kPenSecondFirst].get();
    return nullptr;
}

// ---- tooltips ----------------------------------------------------------------------------------

void quorChartBase::InitToolTip(int which) {
    // Repeated calls keep the first tooltip. Before the window exists nothing is made, so a call
    // made too early has to be repeated.
    if (tooltips[which] || !m_hWnd) return;
    AfxInitCommonControls();
    auto* tip = new CToolTipControlEx;
    if (!tip->Create(this)) {
        // The slot stays null after a failure, so a later call can try again.
        delete tip;
        return;
    }
    tip->SetMaxTipWidth(600);
    tip->SetDelayTime(TTDT_INITIAL, 10);
    // Starts switched off; the tip appears once something activates it.
    tip->Activate(FALSE);
    tip->SetTipBkColor(0x80FFFF);
    tip->SetTipTextColor(0);
    tooltips[which] = tip;
}

void quorChartBase::InitFirstToolTip() { InitToolTip(0); }
void quorChartBase::InitSecondToolTip() { InitToolTip(1); }

// ---- time axis -----------------------------------------------------------------------------------

void quorChartBase::SetTimeAxis(int sessionType, COLORREF colour) {
    // Cleared before the type is checked, so an unknown session type leaves an axis without labels
    // and not the previous one.
    std::memset(timeLabels, 0, sizeof timeLabels);
    timeLabelCount = 0;
    if (sessionType < 0 || sessionType >= 9) return;
    for (const TimeAxisEntry* e = kTimeAxes[sessionType]; e->label && e->label[0]; ++e) {
        tagChartTimeLabel& t = timeLabels[timeLabelCount++];
        t.slot = e->slot;
        t.colour = colour;
        // wcsncpy writes no terminator when it uses up its limit; the zero fill above supplies it.
        wcsncpy(t.label, e->label, 47);
    }
}

// ---- buffers -------------------------------------------------------------------------------------

int quorChartBase::AllocBuffers(int lines, int bars, int overlays, int overlayBuffers) {
    // The limits are checked before anything changes, so a refused call returns 0 and leaves the
    // pane as it was.
    if (bars <= 0 || bars > kChartCapacityMax) return 0;
    if (lines < 0 || lines > kChartLineMax) return 0;
    if (overlays < 0 || overlays > kChartOverlayMax || overlayBuffers < 0 || overlayBuffers > kChartOverlayMax)
        return 0;

    // Everything new is allocated first and only taken over when all of it exists, so a failed
    // allocation leaves the pane exactly as it was (old buffers, old capacity).
    const bool grow = capacity < bars;
    // Rounds up to whole steps, so one bar more than a step takes two steps. Small growth then
    // causes no new allocation, and the capacity doesn't shrink here.
    const int newCapacity = grow ? (bars + kChartCapacityStep - 1) / kChartCapacityStep * kChartCapacityStep : capacity;
    const bool rebuildBars = grow || overlayBuffers != overlayBufferCount;

    // Zeroed so that the failure path can delete all of them, allocated or not.
    double* newLines[kChartLineMax] = {};
    tagPaneBarBuffers newBars[kChartOverlayMax] = {};
    int32_t* newPoints[kChartRegionCount] = {};
    bool ok = true;
    auto alloc = [&ok](auto*& p, size_t n) {
        using T = std::remove_reference_t<decltype(*p)>;
        // After the first failure the remaining requests are skipped, so a single check at the end
        // covers them all.
        if (!ok) return;
        p = new (std::nothrow) T[n]();
        if (!p) ok = false;
    };
    const size_t cap = static_cast<size_t>(newCapacity);
    // All line arrays grow, not just the first `lines`, so a later call with more lines at this
    // capacity finds them in place.
    if (grow)
        for (auto& l : newLines) alloc(l, cap);
    if (rebuildBars) {
        for (int s = 0; s < overlayBuffers; ++s) {
            alloc(newBars[s].sourceDaily, cap);
            alloc(newBars[s].shownDaily, cap);
            alloc(newBars[s].sourceMinute, cap);
            alloc(newBars[s].shownMinute, cap);
        }
    }
    // Line regions come first and overlay regions after them. A line's need depends on its draw
    // type, so drawTypes must be set before this is called.
    auto wantsRegion = [&](int r) {
        return r < kChartLineMax ? (r < lines && (drawTypes[r] == 0 || drawTypes[r] == 20))
                                 : (r - kChartLineMax < overlays);
    };
    // A region's points array of the capacity kept is used again: a rebuild at the same size
    // (a period switch, a scroll) allocates nothing.
    auto keepsPoints = [&](int r) { return !grow && lineRegions[r].points && lineRegions[r].pointCapacity == capacity; };
    // Two ints are held per bar. A region left out while the capacity grew still has its shorter
    // array; the capacity test notices this and gives it a new one when it is wanted again.
    for (int r = 0; r < kChartRegionCount; ++r)
        if (wantsRegion(r) && !keepsPoints(r)) alloc(newPoints[r], cap * 2);

    // Deleting a null pointer does nothing, so the arrays that were never reached need no test.
    if (!ok) {
        for (auto* l : newLines) delete[] l;
        for (auto& s : newBars) {
            delete[] s.sourceDaily;
            delete[] s.shownDaily;
            delete[] s.sourceMinute;
            delete[] s.shownMinute;
        }
        for (auto* p : newPoints) delete[] p;
        return 0;
    }

    // Commit.
    if (grow) {
        for (int i = 0; i < kChartLineMax; ++i) {
            delete[] ChartOutputLine[i];
            ChartOutputLine[i] = newLines[i];
        }
        capacity = newCapacity;
    }
    if (rebuildBars) {
        // Runs over all slots, so those beyond the new number of buffers are freed and set to
        // null.
        for (int s = 0; s < kChartOverlayMax; ++s) {
            tagPaneBarBuffers& old = PaneBarBuffers[s];
            delete[] old.sourceDaily;
            delete[] old.shownDaily;
            delete[] old.sourceMinute;
            delete[] old.shownMinute;
            old = newBars[s];
        }
        overlayBufferCount = overlayBuffers;
    }
    // The whole capacity is marked and not just `bars`, so slots that are never filled count as
    // gaps when MergeLineRange reads the line.
    for (int i = 0; i < lines; ++i) quorCalc_setinvalid(ChartOutputLine[i], capacity);
    for (int s = 0; s < overlays; ++s) ClearBarBuffers(s);

    lineCount = lines;
    slotCount = bars;
    overlayCount = overlays;
    barCount = std::min(barCount, capacity);

    for (int r = 0; r < kChartRegionCount; ++r) {
        if (!wantsRegion(r)) continue;
        tagChartLineRegion& reg = lineRegions[r];
        reg.regionEnabled = 1;
        // Null here means that the old array is kept and merely restarted from a count of 0.
        if (newPoints[r]) {
            delete[] reg.points;
            reg.points = newPoints[r];
        }
        reg.pointCapacity = capacity;
        reg.pointCount = 0;
        // The old outline belongs to the previous bars and would give false hits.
        if (reg.region) ::DeleteObject(reg.region);
        reg.region = nullptr;
        // What was remembered for hit testing refers to old positions too, so it goes with the
        // region.
        if (r < kChartLineMax) {
            hitPoints_[r].clear();
            hitMarks_[r].held = false;
        } else {
            hitBodies_[r - kChartLineMax].clear();
        }
    }
    return 1;
}

// An index outside the range or a pane without buffers is ignored and still returns 1. Arrays are
// tested one by one, since there may be more overlays than buffers.
int quorChartBase::ClearBarBuffers(int slot) {
    if (slot < 0 || slot >= kChartOverlayMax || capacity <= 0) return 1;
    tagPaneBarBuffers& b = PaneBarBuffers[slot];
    const size_t n = static_cast<size_t>(capacity);
    if (b.sourceDaily) std::memset(b.sourceDaily, 0, n * sizeof(tagHistoryData));
    if (b.shownDaily) std::memset(b.shownDaily, 0, n * sizeof(tagHistoryData));
    if (b.sourceMinute) std::memset(b.sourceMinute, 0, n * sizeof(tagMinuteDataBase));
    if (b.shownMinute) std::memset(b.shownMinute, 0, n * sizeof(tagMinuteDataBase));
    return 1;
}

// ---- value range ---------------------------------------------------------------------------------

void quorChartBase::MergeLineRange(int line, int count, int widen, int zeroGaps, int keepGaps) {
    // The count becomes the pane's bar count, so it never runs past the line arrays.
    count = std::max(0, std::min(count, capacity));
    // Set before the line is checked, so even a call with an unusable line changes the pane's bar
    // count.
    barCount = count;
    if (line < 0 || line >= kChartLineMax || !ChartOutputLine[line]) return;
    double* v = ChartOutputLine[line];
    // The gap before the first value is skipped and stays a gap, as there is nothing to carry into
    // it.
    int i = 0;
    while (i < count && quorCalc_invalid(v[i])) ++i;
    const bool found = i < count;
    double a = found ? v[i] : 0;
    // With no valid value these extremes lose against any ordinary range in the merge below, so an
    // empty line leaves the pane's range alone.
    double lo = 1e10, hi = -1e10;
    if (widen && found) {
        lo = hi = a;
        ++i;
    }
    for (; i < count; ++i) {
        if (!quorCalc_invalid(v[i])) {
            a = v[i];
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        } else if (!keepGaps) {
            // A gap takes the last valid value: gap, 5, gap, 7 becomes gap, 5, 5, 7. With
            // `zeroGaps` the third would be 0, and that 0 doesn't widen the range.
            v[i] = zeroGaps ? 0 : a;
        }
    }
    if (widen) {
        valueMax = std::max(valueMax, hi);
        valueMin = std::min(valueMin, lo);
    }
}

void quorChartBase::ResetValueRange() {
    // The range starts turned inside out so that the first positive value sets both ends. As the
    // maximum starts at 0, lines wholly below zero leave it there.
    valueMax = 0;
    valueMin = 1e9;
    baseValue = 0;
    barCount = 0;
    lineCount = 0;
    {
        // The signal list is shared under this lock; the block ends it before the remaining fields
        // are set.
        quor::scoped_lock lock(&paneLock);
        signalList.clear();
    }
    markIndex = -1;
}

// ---- scales ----------------------------------------------------------------------------------------

double quorChartBase::PriceDivisor() const {
    // A number of decimals outside the table counts as two, a divisor of 100.
    return (priceDecimals >= 0 && priceDecimals <= kChartDecimalsMax) ? kDivisors[priceDecimals] : kDivisors[2];
}

// Includes the title rows, unlike the plot used by ValueToY and ClipSegment, which starts below
// them.
RECT quorChartBase::PlotRect() const {
    return RECT{marginLeft, marginTop, width - marginRight, height - marginBottom};
}

int quorChartBase::ValueToY(double value, int percent, int clamp) const {
    const int top = marginTop + titleHeight;
    const int bottom = height - marginBottom;
    const double hv = ValueHeight();
    const int middle = (height - marginTop - marginBottom) / 2;
    // In this mode `value` is already a percentage of the base, while valueMin and valueMax are
    // still prices.
    if (percent) {
        // A base of 0 or an empty percentage range has no scale: everything sits in the middle.
        if (baseValue == 0 || hv <= 0) return middle;
        // A base of 1000 with a range of 900 to 1100 gives -10 to 10, so a value of 5 stands three
        // quarters up the plot.
        const double lo = (valueMin - baseValue) * 100 / baseValue;
        const double hi = (valueMax - baseValue) * 100 / baseValue;
        if (!(hi > lo)) return middle;
        // One row above the bottom edge keeps the mark inside the plot.
        if (value < lo) return bottom - 1;
        if (value > hi) return top;
        return PixelOf(bottom - hv * (value - lo) / (hi - lo));
    }
    if (clamp) return chartpane::ValueRows(*this)(value);
    // Without a range there is no row to give, and -1 tells the caller so.
    if (valueMin == valueMax || hv <= 0) return -1;
    // Values outside the range aren't held back here and land above or below the plot.
    return PixelOf(bottom - hv * (value - valueMin) / (valueMax - valueMin));
}

double quorChartBase::YToValue(int y, double top, double bottom) const {
    // Equal ends mean that the caller has no scale of its own, so the pane's range is used. After
    // ResetValueRange the minimum is above the maximum, and the answer is 0.
    if (std::fabs(top - bottom) < 0.001) {
        if (valueMin > valueMax) return 0;
        top = valueMax;
        bottom = valueMin;
    }
    const int hv = ValueHeight();
    // Rows outside the plot give the nearest end of the scale.
    if (y >= height - marginBottom) return bottom;
    if (y < marginTop + titleHeight || hv <= 0) return top;
    // From 1100 down to 900 over 200 rows, the 50th row below the title gives 1050.
    return top - (top - bottom) * (y - marginTop - titleHeight) / hv;
}

int quorChartBase::PointToBarValue(POINT point, double* bar, double* value) const {
    const double hv = ValueHeight();
    // The same line as in YToValue, but without stopping at the ends: a point above or below the
    // plot gives a value beyond the range.
    const double v = hv > 0 ? valueMin + (valueMax - valueMin) / hv * (hv - (point.y - marginTop - titleHeight))
                            : valueMin;
    const double step = barGap + barWidth;
    // Minute panes put a bar on the margin itself, other panes at the centre of its column.
    // BarOffsetToX uses the same two origins, so the directions agree.
    const double x0 = paneKind == kPaneKindMinute ? marginLeft : marginLeft + barGap + barWidth / 2;
    // Rounds to the nearest bar: 37 pixels past the origin with a step of 10 is bar 4 after
    // firstBar. The result isn't held within the bars present.
    const double b = step > 0 ? std::round((point.x - x0) / step) + firstBar : firstBar;
    // Either result may be left out by passing null.
    if (bar) *bar = b;
    if (value) *value = v;
    return 1;
}

int quorChartBase::BarOffsetToX(double offset) const {
    double k = offset - firstBar;
    // A NaN would pass through the bounds below and has no meaning as a pixel.
    if (std::isnan(k)) return 0;
    // Far off-screen offsets only need to stay far off-screen.
    k = std::max(-1e9, std::min(1e9, k));
    // The fraction is cut towards zero, so an offset within a bar maps to that bar's position.
    k = std::trunc(k);
    const double step = barWidth + barGap;
    if (paneKind == kPaneKindMinute) return PixelOf(marginLeft + k * step);
    return PixelOf(k * step + barGap + marginLeft + barWidth / 2);
}

// One bar's column: the same steps the painters take for many bars at once.
int quorChartBase::BarCenterX(int i) const { return chartpane::BarColumns(*this).Centre(i); }

int quorChartBase::BarLeftX(int i) const { return chartpane::BarColumns(*this).Left(i); }

int quorChartBase::LinePointX(int i) const { return chartpane::BarColumns(*this).Point(i); }

int quorChartBase::SetZoomLevel(int plotWidthPixels, int level) {
    level = std::max(level, 0);
    // Levels inside the table set width and gap outright, so the result doesn't depend on the zoom
    // before it.
    if (level < kChartZoomRows) {
        barWidth = kZoomTable[level][0];
        barGap = kZoomTable[level][1];
    } else if (level < zoomLevel) {
        // A step past the bound is skipped whole, so width and gap keep their ratio.
        if (barWidth / 2 >= kZoomNarrowestBar) {
            barWidth /= 2;
            barGap /= 2;
        }
    } else if (barWidth * 2 <= kZoomWidestBar) {
        barWidth *= 2;
        barGap *= 2;
    }
    // Stored after the branches above, which compare the new level with the old one to choose
    // between halving and doubling.
    zoomLevel = level;
    // With 1000 pixels, margins of 50 and 50, bars of 8 and gaps of 3, this is 895 / 11, so 81
    // whole bars fit.
    const double fit = (plotWidthPixels - marginLeft - marginRight - barGap - 2) / (barWidth + barGap);
    // Written as a negation so that NaN ends here as well as zero and negative room.
    if (!(fit > 0)) return 0;
    // Tiny bars can give a count beyond the int range, where the cast would be undefined.
    if (fit >= 2147483647.0) return 2147483647;
    return static_cast<int>(fit);
}

// ---- drawn-object geometry ---------------------------------------------------------------------------

POINT quorChartBase::ExtendThrough(POINT p, POINT q, bool clamp) const {
    long long dx = static_cast<long long>(q.x) - p.x;
    const long long dy = static_cast<long long>(q.y) - p.y;
    // The direction from p to q picks the edge. From (100, 100) through (200, 150) to an edge at
    // 500 the run is 400 and y becomes 300.
    const int edge = dx < 0 ? marginLeft : width - marginRight;
    // A vertical line would divide by zero; a slope over one pixel stands in for it, and clamping
    // then stops it at the top or bottom.
    if (dx == 0) dx = 1;
    const long long run = edge - p.x;
    long long y = p.y + dy * run / dx;
    long long x = edge;
    if (clamp) {
        const long long top = marginTop + titleHeight, bottom = height - marginBottom;
        if (y < top || y > bottom) {
            const long long stop = y < top ? top : bottom;
            // Goes back along the line to where it crosses the border: in that example with the
            // bottom at 250, x is 100 + 400 * 150 / 200 = 400. A level line has no such crossing
            // and keeps x at the edge.
            if (y != p.y) x = p.x + run * (stop - p.y) / (y - p.y);
            y = stop;
        }
    }
    // Steep lines reach values too large for a pixel coordinate, so both are bounded before they
    // are narrowed.
    auto clampPixel = [](long long v) {
        return static_cast<LONG>(std::max<long long>(-kChartPixelLimit, std::min<long long>(kChartPixelLimit, v)));
    };
    return POINT{clampPixel(x), clampPixel(y)};
}

POINT quorChartBase::ExtendBack(POINT p, POINT q, bool clamp) const {
    // Reflects q through p, so (100, 100) and (130, 110) give (70, 90), and extending towards that
    // point runs backwards along the same line.
    const POINT mirrored{2 * p.x - q.x, 2 * p.y - q.y};
    return ExtendThrough(p, mirrored, clamp);
}

void quorChartBase::ClipSegment(POINT& p, POINT& q) const {
    const RECT plot{marginLeft, marginTop + titleHeight, width - marginRight, height - marginBottom};
    auto outside = [&plot](POINT a) {
        return a.x < plot.left || a.x > plot.right || a.y < plot.top || a.y > plot.bottom;
    };
    // Both ends are computed from the original points; using the moved q for p would add its
    // rounding to the slope.
    const POINT p0 = p, q0 = q;
    if (outside(q0)) q = ExtendThrough(p0, q0, true);
    if (outside(p0)) p = ExtendBack(p0, q0, true);
}

void quorChartBase::SegmentBandCorners(POINT p, POINT q, POINT out[4]) {
    const long long dx = static_cast<long long>(q.x) - p.x, dy = static_cast<long long>(q.y) - p.y;
    // The length is cut to whole pixels, and the products are 64 bits wide so that far-off points
    // don't overflow.
    const long long len = static_cast<long long>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    // Kept for a segment of no length, which has no direction to divide by.
    long long ox = 10, oy = 10;
    if (len != 0) {
        ox = std::llabs(dy) * 10 / len;
        oy = std::llabs(dx) * 10 / len;
    }
    // The offset (-dy, dx) scaled to 10 pixels is perpendicular to the segment.
    const LONG nx = static_cast<LONG>(dy > 0 ? -ox : ox);
    const LONG ny = static_cast<LONG>(dx < 0 ? -oy : oy);
    // The corners go round the band, along one side and back along the other, so the polygon
    // doesn't cross itself.
    out[0] = POINT{p.x - nx, p.y - ny};
    out[1] = POINT{q.x - nx, q.y - ny};
    out[2] = POINT{q.x + nx, q.y + ny};
    out[3] = POINT{p.x + nx, p.y + ny};
}

// The caller owns the region returned and has to delete it.
HRGN quorChartBase::SegmentBandRegion(POINT p, POINT q) {
    POINT band[4];
    SegmentBandCorners(p, q, band);
    return ::CreatePolygonRgn(band, 4, WINDING);
}

// ---- other operations ----------------------------------------------------------------------------

void quorChartBase::RecalcDrawPositions() {
    if (drawing_) drawing_->RecalcPositions(*this);
}

void quorChartBase::UpdateKInfo(int bar, const wchar_t*) {
    // Only candle panes remember the bar; the text isn't used here.
    if (paneKind == kPaneKindCandles) kinfoBar = bar;
}
void quorChartBase::ShowKInfo(int) {}
void quorChartBase::HideKInfo() {}

void quorChartBase::CancelDrawing(bool keepTool) {
    placing = 0;
    // Arming is kept in data outside the pane, so with `keepTool` it stays on while this pane's
    // half-placed object is given up.
    if (_commonData && !keepTool) {
        _commonData->m_bDrawArmed = 0;
        // A cancelled erase must not delete an object on the next click.
        _commonData->m_bDrawErase = 0;
    }
    if (drawing_) drawing_->Cancel(*this, keepTool);
}

void quorChartBase::ClearLineHighlight(int index, bool overlay) {
    if (index < 0 || index >= (overlay ? kChartOverlayMax : kChartLineMax)) return;
    // Overlay regions follow the line regions in one array, so overlay 2 is entry kChartLineMax +
    // 2. The limit checked depends on which of the two is meant.
    lineRegions[overlay ? kChartLineMax + index : index].highlighted = 0;
}

void quorChartBase::SetLineRegionEnabled(int index, int value, bool overlay) {
    if (index < 0 || index >= (overlay ? kChartOverlayMax : kChartLineMax)) return;
    lineRegions[overlay ? kChartLineMax + index : index].regionEnabled = value;
}

// The corners are stored as given, so left may be greater than right when a drag runs backwards.
void quorChartBase::SetDragState(int left, int top, int right, int bottom) { dragBox = RECT{left, top, right, bottom}; }
