#pragma once
// quorChartBase: one pane of a chart (price, volume or indicator area) as a child window. The
// chart module that owns it creates the window, sizes the buffers (AllocBuffers), fills the bar
// pointers and the output lines, sets the value range (MergeLineRange) and the zoom, and asks
// for a paint. The pane keeps no market data of its own making and decides nothing about data:
// every mouse and key event goes to `notifyWnd` as a window message (include/quormessages.h).
//
// Set-up order every module follows: construct; Create the child window and set the public
// fields (kind, layout, margins, draw types, notify window, slotCount ...); SetPen for each pen;
// InitFirstToolTip / InitSecondToolTip (history chart); SetTimeAxis (minute panes);
// AllocBuffers; fill bars, lines, barCount, baseValue, priceDecimals, labels and signals;
// ResetValueRange then MergeLineRange per line; SetZoomLevel (daily panes);
// RecalcDrawPositions; then paint (InvalidateRect -> WM_PAINT -> DrawChart).
//
// Drawn objects (the user's drawing tools) live in a drawing component that the pane calls at
// fixed points of its input and paint passes (quorChartDrawingHooks below). Without one the
// pane behaves as a pane with no drawn objects.
//
// Everything runs on the window's thread, except that a module may refill the signal list from
// elsewhere while holding `paneLock`.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "CWnd.h"
#include "quorGdiShare.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"
#include "unique_handle.h"

class CToolTipCtrl;
class quorChartBase;
namespace chartaxes {
struct PlotFrame;
}

// ---- limits --------------------------------------------------------------------------------
constexpr int kChartLineMax = 25;          // output lines 0..24
constexpr int kChartOverlayMax = 5;        // overlaid instruments 0..4
constexpr int kChartRegionCount = kChartLineMax + kChartOverlayMax;   // lines, then overlays
constexpr int kChartDirectionMax = 14400;  // entries of barDirection
constexpr int kChartCapacityStep = 512;    // buffers grow in steps of this many bars
constexpr int kChartCapacityMax = 65536;   // AllocBuffers refuses more bars than this
constexpr int kChartZoomRows = 46;         // zoom table rows 0..45
constexpr int kChartGridSlotMax = 20;
constexpr int kChartTimeLabelMax = 1024;
constexpr int kChartValueLabelMax = 32;
constexpr int kChartValueLabelHeight = 14;   // a value label's text box, in pixels
constexpr int kChartSignalIcons = 13;
constexpr int kChartSignalTextMax = 10;
constexpr int kChartDecimalsMax = 7;       // divisor table 10^0 .. 10^7
// Pixel results of the scales stay within this range, whatever the value or bar offset.
constexpr int kChartPixelLimit = 30000;

// paneKind values.
enum {
    kPaneKindPlain = 200,     // indicator or volume pane: output lines only
    kPaneKindCandles = 201,   // daily main pane drawn as candles
    kPaneKindBars = 202,      // drawn as open-high-low-close bars
    kPaneKindCloseLine = 203, // drawn as a close-price line
    kPaneKindMinute = 204,    // minute (time-sharing) pane
};
// dataKind values.
enum { kPaneDataDaily = 0x10000, kPaneDataMinute = 0x10001 };

// SetPen indexes.
enum {
    kPenGrid = 0,            // 0 and 4: the grid pens
    kPenUp = 1, kPenDown = 2, kPenFlat = 3,
    kPenGridAlt = 4,
    kPenSpecial = 5,         // the drag box
    kPenLineFirst = 6,       // 6..30: output line 0..24
    kPenFillFirst = 31,      // 31..55: fill colour of line 0..24 (no pen)
    kPenSecondFirst = 56,    // 56..80: second pen of line / overlay 0..24
    kPenIndexEnd = 81,
};

// The hit region and last drawn points of one output line or overlay.
struct tagChartLineRegion {
    int32_t* points;        // x, y pairs of the line as last drawn, one pair per slot
    HRGN region;            // union of the bands around the drawn segments; null when none
    int regionEnabled;
    int highlighted;
    int shown;              // 1 after construction
    int lastValueLabel;     // lines only: draw the last-value line and label
    int pointCapacity;      // pairs `points` can hold
    int pointCount;         // pairs filled by the last paint
};

#pragma pack(push, 1)
// One signal marker of the signal list (38 bytes).
struct tagChartSignalMark {
    char text[kChartSignalTextMax];   // ANSI, not necessarily terminated
    int32_t icon;                     // 0..12 selects signalIcons; others use icon 12
    int32_t bar;                      // bar index; 0 is never drawn
    double value;
    int32_t placement;                // 0 centred on the value, 1 stacked down, 2 stacked up
    int32_t reserved;
    int32_t shown;
};
#pragma pack(pop)
static_assert(sizeof(tagChartSignalMark) == 38, "signal record");

struct tagChartTimeLabel {
    int slot;
    int reserved;
    COLORREF colour;
    wchar_t label[48];
};

struct tagChartValueLabel {
    double value;
    COLORREF colour;
    wchar_t left[32];
    wchar_t right[16];
};

// The four bar buffers of one overlay slot (owned by the pane, `capacity` records each).
struct tagPaneBarBuffers {
    tagHistoryData* sourceDaily;
    tagHistoryData* shownDaily;
    tagMinuteDataBase* sourceMinute;
    tagMinuteDataBase* shownMinute;
};

// A candle of draw type 19, in value units (32 bytes).
struct tagChartCandle {
    double open, high, low, close;
};
static_assert(sizeof(tagChartCandle) == 32, "candle record");

#pragma pack(push, 1)
// One segment record of draw type 24 (58 bytes).
struct tagChartSegment {
    double firstPrice;
    double secondPrice;
    uint8_t lineFlags;      // bit 0: this bar continues the previous vertical; bit 1: back line
    int32_t backCount;
    double backStart;
    double backEnd;
    uint8_t boxFlags;       // bit 0: draw the box
    double boxTop;
    double boxBottom;
    int32_t boxCount;
};
#pragma pack(pop)
static_assert(sizeof(tagChartSegment) == 58, "segment record");

// The drawing tools' side of a pane: drawn objects, their selection and the tool steps. The
// pane owns the component (SetDrawing) and calls it at these points; every call runs on the
// window's thread with the pane fully set up.
class QUORWB_API quorChartDrawingHooks {
public:
    virtual ~quorChartDrawingHooks();

    // Results of FollowMouse.
    enum { kMoveNotTaken = 0, kMoveTaken = 1, kMoveTakenPost = 2 };
    // Mouse move: the steps that make something follow the mouse (a new object's end point, a
    // grabbed handle, the third point of a channel, a whole-object move). kMoveTaken: a step
    // followed the mouse, the pane posts nothing; kMoveTakenPost: the pane posts
    // UWM_PANE_MOUSEMOVE and ends (after the third-point step, or when the step found no
    // object to update); kMoveNotTaken: the pane goes on to hover. `buttonHeldOnCloseLine`
    // (a kind-203 pane with a button down) means the handle and whole-move steps are skipped.
    virtual int FollowMouse(quorChartBase& pane, UINT keyFlags, POINT point, bool buttonHeldOnCloseLine) = 0;
    // Mouse move with nothing following: picks the hovered object, sets the cursor and posts
    // UWM_DRAW_SELECT as it changes. 1 when a drawn object lies under the point.
    virtual int Hover(quorChartBase& pane, POINT point) = 0;

    // Left button down, first look: 1 when this click ends a placing step, a whole-object move
    // or a handle drag (the pane then does nothing else).
    virtual int EndStep(quorChartBase& pane, POINT point) = 0;
    // Results of ClickSteps.
    enum { kClickGoOn = 0, kClickDone = 1, kClickPlacedText = 2 };
    // Left button down after the pane posted UWM_DRAW_SELECT -1: clears the selection and runs
    // the tool steps (placing, text dialog, erase, pick, grab). kClickDone: a pick or an erase
    // ended the handler; kClickPlacedText: the pane hit-tests its lines but posts no click.
    virtual int ClickSteps(quorChartBase& pane, UINT keyFlags, POINT point) = 0;
    // 1 while a tool is armed or a drawing step is in progress (left button up repaints only
    // when nothing is).
    virtual int ToolActive(const quorChartBase& pane) const = 0;
    // Delete key: removes the selected object (repaint, UWM_DRAW_CHANGED) and returns 1; 0 when
    // nothing is selected.
    virtual int DeleteSelected(quorChartBase& pane) = 0;

    // Paint pass, after the output lines and before the signal markers, into the memory DC.
    virtual void Paint(quorChartBase& pane, HDC dc) = 0;
    // CancelDrawing, after the pane cleared its own flags; `keepTool` leaves the shared tool's
    // armed and erase flags as they are.
    virtual void Cancel(quorChartBase& pane, bool keepTool) = 0;
    // RecalcDrawPositions: pixel positions of every object from its bar offsets and prices.
    virtual void RecalcPositions(quorChartBase& pane) = 0;
};

// A memory DC with a bitmap of one size, kept across paints: Get hands it over in the state of
// a fresh memory DC (stock objects, default colours and modes, no clip), with the pixels it held,
// and makes it anew only when the size asked for differs. With `pixels` set the bitmap is a
// 32-bit DIB section, whose pixels the pane's renderers may set themselves.
class QUORWB_API quorPanePicture {
public:
    quorPanePicture() = default;
    explicit quorPanePicture(bool pixels) : pixels_(pixels) {}
    ~quorPanePicture() { Drop(); }
    quorPanePicture(const quorPanePicture&) = delete;
    quorPanePicture& operator=(const quorPanePicture&) = delete;
    // The DC, `width` x `height`, compatible with `like`; null when it cannot be made. `made`,
    // when given, tells whether the bitmap is a new one (its pixels undefined).
    HDC Get(HDC like, int width, int height, bool* made = nullptr);
    HDC dc() const { return dc_.get(); }
    // The bitmap when it is the top-down 32-bit DIB section asked for with `pixels`, else null.
    HBITMAP PixelBitmap() const { return pixels_ ? bitmap_.get() : nullptr; }
    // That DIB section's pixels, row 0 first (null without one). GDI's work on the DC is to be
    // flushed (GdiFlush) before they are read or written.
    uint32_t* Pixels() const { return pixels_ ? static_cast<uint32_t*>(bits_) : nullptr; }
    // Whether it holds a picture of that size.
    bool Holds(int width, int height) const { return dc_ && width == width_ && height == height_; }
    void Drop();

private:
    quor::unique_hdc dc_;
    quor::unique_hbitmap bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
    void* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool pixels_ = false;
};

class QUORWB_API quorChartBase : public CWnd {
    DECLARE_DYNAMIC(quorChartBase)
public:
    quorChartBase();
    ~quorChartBase() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- set-up ------------------------------------------------------------------------------
    // 0 and 4: grid pens in the colour and width; 1..3 up, down, flat; 5 the drag-box pen in
    // `style`; 6..30 pen of line index-6 in `style` (colour kept); 31..55 fill colour of line
    // index-31; 56..80 second pen of line index-56 (colour kept). Other indexes: nothing.
    void SetPen(int index, COLORREF colour, int width, int style);
    // The kept colour of pen 6..30 or 56..80 when that pen exists, else -1.
    COLORREF GetLineColor(int index) const;
    // Pane tooltips (history chart): width 600, initial delay 10 ms, inactive.
    void InitFirstToolTip();
    void InitSecondToolTip();
    // Time-axis labels of a market's session (0..8); other types leave the list empty.
    void SetTimeAxis(int sessionType, COLORREF colour);
    // Sizes the line arrays (capacity grows in steps of 512 and never shrinks) and the overlay
    // buffers, fills the used lines with the invalid marker. 1, or 0 with nothing changed when
    // an argument is out of range (bars <= 0 or above kChartCapacityMax, lineCount outside
    // 0..25, overlays or overlayBuffers outside 0..5) or an allocation fails.
    int AllocBuffers(int lineCount, int bars, int overlays, int overlayBuffers);
    // Zero-fills the four bar buffers of overlay slot 0..4 that exist; 1.
    int ClearBarBuffers(int slot);
    // Widens the value range with line `line`'s first `count` values and fills its gaps.
    void MergeLineRange(int line, int count, int widen, int zeroGaps, int keepGaps);
    void ResetValueRange();
    // Sets bar width and gap from zoom level `level` (0..45 from the table; 46 and above halve
    // or double the current ones) and returns the bars that fit in `width` pixels.
    int SetZoomLevel(int width, int level);
    // Pixels of every drawn object from its bar offsets and prices.
    void RecalcDrawPositions();

    // ---- scales ------------------------------------------------------------------------------
    int ValueToY(double value, int percent, int clamp) const;
    double YToValue(int y, double top, double bottom) const;
    int PointToBarValue(POINT point, double* bar, double* value) const;
    int BarOffsetToX(double offset) const;
    // x of bar i's centre in bar layout, and of its left edge.
    int BarCenterX(int i) const;
    int BarLeftX(int i) const;
    // x of point i of a line (bar centre in bar layout, spread over the slots otherwise).
    int LinePointX(int i) const;
    // Plot rectangle: marginLeft, marginTop, width - marginRight, height - marginBottom.
    RECT PlotRect() const;
    int PlotWidth() const { return width - marginLeft - marginRight; }
    // Height of the value scale: height - marginTop - titleHeight - marginBottom.
    int ValueHeight() const { return height - marginTop - titleHeight - marginBottom; }
    // Divisor of bar prices for priceDecimals (10^decimals; out-of-range decimals count as 2).
    double PriceDivisor() const;

    // Ray from p through q to the plot's left or right edge (stopping at the top or bottom
    // first with clamp); ExtendBack the same away from q; ClipSegment moves ends beyond the
    // plot onto its border.
    POINT ExtendThrough(POINT p, POINT q, bool clamp) const;
    POINT ExtendBack(POINT p, POINT q, bool clamp) const;
    void ClipSegment(POINT& p, POINT& q) const;
    // The band 10 pixels to each side of segment p-q, as a new region (the caller owns it).
    static HRGN SegmentBandRegion(POINT p, POINT q);
    // Its four corners: p - n, q - n, q + n, p + n with n perpendicular to p-q.
    static void SegmentBandCorners(POINT p, POINT q, POINT out[4]);
    // Whether `point` lies in the band of segment p-q.
    static bool PointInBand(POINT p, POINT q, POINT point);

    // ---- line hit regions --------------------------------------------------------------------
    // The hit region of line 0..24 or overlay 25..29 as last drawn (lineRegions[index].region),
    // made on first use after a paint: a dense line's region costs more than a frame, and most
    // paints are never followed by a hit test. Owned by the pane; null when nothing was drawn.
    HRGN LineRegion(int index);
    // Whether the point lies in that region (or in a region a module set itself), without
    // making it.
    bool LineRegionContains(int index, POINT point) const;

    // ---- other operations --------------------------------------------------------------------
    void UpdateKInfo(int bar, const wchar_t* text);
    void ShowKInfo(int show);
    void HideKInfo();
    // Ends any drawing interaction: placing, the armed and erase flags of the shared tool
    // state, and the drawing component's selection, move and handle drag. With `keepTool` the
    // pane's own step ends but the tool the user chose stays armed: it is shared by every chart,
    // and a chart reloading what it shows (or a hidden one) made no choice of the user's.
    void CancelDrawing(bool keepTool = false);
    void ClearLineHighlight(int index, bool overlay);
    void SetLineRegionEnabled(int index, int value, bool overlay);
    void SetDragState(int left, int top, int right, int bottom);
    // 1 when a shown line (then overlay) region holds the point and is now highlighted.
    int HitTestLines(POINT point);
    // Keys: 1 when the key was consumed.
    int OnPaneKey(UINT key);

    // ---- painting ----------------------------------------------------------------------------
    // Paints the whole pane into its picture (kept across paints, made anew when the size
    // changed) and copies it to (blitX, blitY) of `target`.
    void DrawChart(HDC target);
    // The same picture as DrawChart when only the values of bars from `fromBar` on changed since
    // the last paint (scales, sizes, labels, pens and everything drawn left of those bars as
    // they were): paints again only the plot from the column where the changed bars begin, and
    // the margins and title strip, over the kept picture. A whole paint where that cannot give
    // the same pixels (no picture of this size, an area fill, a last-value line, a highlighted
    // line, the changed bars at the plot's left edge). Only what it painted again goes to
    // `target`, which must show the last picture (the pane's window does).
    void DrawChartFrom(HDC target, int fromBar);
    // Grid, area fill, time and value labels, last-value labels and the frame, into any DC.
    void DrawGridAndAxes(HDC dc);
    // The last finished picture (width x height), null after WM_SIZE and before the first paint.
    HDC MemoryDC() const { return keepStaticLayer ? layer_.dc() : picture_.dc(); }
    // A second picture of the pane's size (width x height) for a module that redraws part of
    // the pane apart from a paint (the titles and scales that follow the mouse); kept like the
    // paint's own. Each call hands it over in a fresh DC's state, its pixels as last left.
    // Null when it cannot be made.
    HDC ScratchDC(HDC like);

    // Static layer, for a module that sets keepStaticLayer: DrawChart keeps what lies beneath
    // the drawn objects (background, grid and axes, series, output lines), and a paint whose
    // inputs differ from the last paint's in nothing but the last bar redraws only the columns
    // of the last bar there; the drawn objects, signals, drag box and the module's
    // UWM_PANE_AFTERDRAW go over it every paint, the pixels they cover kept aside so that the
    // next paint can take them back off (the layer and the picture are one bitmap, and what
    // was drawn over it apart from a paint is taken off the same way). Anything else that changed
    // (size, scale, window, labels, pens, an earlier bar or line value) repaints it whole. The
    // pixels are those of a whole paint either way. A module that draws beneath the series
    // (UWM_PANE_BEFOREDRAW) must call InvalidateStaticLayer when what it draws there changes.
    int keepStaticLayer = 0;
    int lastBarPaints = 0;   // paints that redrew only the last bar's columns of the layer
    void InvalidateStaticLayer() { layerValid_ = 0; }

    // The drawing component (owned; null: no drawn objects). Replaces and deletes an old one.
    void SetDrawing(quorChartDrawingHooks* drawing);
    quorChartDrawingHooks* Drawing() const { return drawing_; }
    // Posts a notification to notifyWnd (nothing without one); SendNotify sends it.
    void PostNotify(UINT msg, WPARAM wParam, LPARAM lParam) const;
    LRESULT SendNotify(UINT msg, WPARAM wParam, LPARAM lParam) const;
    // Sends UWM_PANE_VALUE_QUERY for a drawing point's bar position; the module may clamp it
    // in place before the point is stored.
    void QueryBarPosition(double& bar) const;
    // A pen of the pane by its SetPen index (null when not made).
    HPEN PenAt(int index) const;

    // ---- fields, in the order the modules know them -----------------------------------------
    HICON signalIcons[kChartSignalIcons] = {};
    int iconWidth = 12;
    int iconHeight = 12;
    int markIndex = -1;
    int drawingEnabled = 0;
    int placing = 0;
    int period = 0;
    int zoomLevel = -1;
    RECT clientRect = {};
    int width = 0;
    int height = 0;
    int blitX = 0;
    int blitY = 0;
    HWND notifyWnd = nullptr;
    int fillArea = 0;
    int fillAreaLine = 0;
    COLORREF areaColour = 0x213736;
    COLORREF backColour = 0x121212;
    COLORREF plotColour = 0x121212;
    COLORREF splitColour = 0x1E1E1E;
    int marginLeft = 60;
    int marginRight = 50;
    int marginTop = 6;
    int marginBottom = 14;
    int titleHeight = 0;
    int splitSlot = 0;
    int fixedGridCount = 0;
    int evenGridCount = 0;
    int hGridCount = 11;
    int useGridSlots = 0;
    POINT lastPoint = {};
    int gridSlots[kChartGridSlotMax] = {};
    int dataKind = kPaneDataDaily;
    int overlayCount = 0;
    tagHistoryData* mainDaily = nullptr;
    tagMinuteDataBase* mainMinute = nullptr;
    tagPaneBarBuffers PaneBarBuffers[kChartOverlayMax] = {};
    const tagChartCandle* candleRecords = nullptr;
    const tagChartSegment* segmentRecords = nullptr;
    int paneKind = kPaneKindPlain;
    int priceDecimals = 2;
    int barLayout = 0;
    double barWidth = 1.0;
    double barGap = 1.0;
    COLORREF lineColours[kChartLineMax] = {};
    COLORREF secondColours[kChartLineMax] = {};
    COLORREF upColour = 0x0000F0;
    COLORREF downColour = 0x00F000;
    COLORREF flatColour = 0xE6E6E6;
    double valueMax = 0;
    double valueMin = 1e9;
    double baseValue = 0;
    int barCount = 0;
    int lineCount = 0;
    int overlayBufferCount = 0;
    int slotCount = 253;
    int capacity = 0;
    double* ChartOutputLine[kChartLineMax] = {};
    std::vector<tagChartSignalMark> signalList;   // change only inside paneLock
    CRITICAL_SECTION paneLock;
    int showTitle = 1;
    int drawTypes[kChartLineMax] = {};
    int barDirection[kChartDirectionMax] = {};
    int kinfoBar = -1;
    CToolTipCtrl* tooltips[2] = {};
    COLORREF fillColours[kChartLineMax] = {};
    int timeLabelCount = 0;
    uint8_t clampTimeLabels = 1;
    tagChartTimeLabel timeLabels[kChartTimeLabelMax];
    int valueLabelCount = 0;
    int evenLabelCount = 0;
    tagChartValueLabel valueLabels[kChartValueLabelMax];
    int firstBar = 0;
    tagChartLineRegion lineRegions[kChartRegionCount];
    RECT dragBox = {};
    int dragBoxShown = 0;

    // Pens and fonts (made once; SetPen replaces them).
    quorwb::SharedGdiPen labelPen;        // 0x555555, frame of the last-value label
    quorwb::SharedGdiBrush labelBrush;    // 0x727272
    quorwb::SharedGdiPen lastValuePen;    // 0x909090
    quorwb::SharedGdiPen gridPen;         // solid
    quorwb::SharedGdiPen gridDotPen;      // dotted
    quorwb::SharedGdiPen greyDotPen;      // 0x6E645A dotted
    quorwb::SharedGdiPen middlePen;       // 2 px solid
    quorwb::SharedGdiPen levelPen;        // white dotted
    quorwb::SharedGdiPen specialPen;
    quorwb::SharedGdiPen linePens[kChartLineMax];
    quorwb::SharedGdiPen directionPens[3];   // rising, falling, unchanged
    quorwb::SharedGdiPen secondPens[kChartLineMax];
    quorwb::SharedGdiPen upDownPens[3];      // up, down, flat
    quorwb::SharedGdiPen highlightPen;       // 5 px white: highlight dots
    quorwb::SharedGdiFont barTextFont;       // 12 px "宋体"

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // WM_PRINTCLIENT: the picture into the given DC (screenshots, print previews).
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReleasePictures(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ReleaseBuffers();
    void DropMemoryDC();
    void RelayToolTips(UINT flags, POINT point);
    void LineRegionCursorTest(POINT point);
    void InitToolTip(int which);
    // Painting steps (chartpane_paint.cpp): what lies beneath the drawn objects (background, the
    // module's underlay, grid and axes, series, lines), then what goes over it (drawn objects,
    // signals, drag box, the module's overlay).
    void PaintBeneath(HDC dc, int fromBar = 0);
    void PaintOver(HDC dc);
    void PaintBackground(HDC dc);
    void RebuildCloseLines();
    void PaintSeries(HDC dc);
    void PaintLines(HDC dc, int fromBar = 0);
    // The steps of DrawGridAndAxes (chartpane_axes.cpp).
    void PaintArea(HDC dc);
    void PaintGrid(HDC dc, const chartaxes::PlotFrame& frame);
    void PaintTimeLabels(HDC dc, const chartaxes::PlotFrame& frame);
    void PaintValueLabels(HDC dc, const chartaxes::PlotFrame& frame);
    void PaintLastValues(HDC dc);
    // Every step of a picture in its order (beneath, then over), shared by DrawChart and
    // DrawChartFrom; fromBar lets the lines skip the bars a partial paint leaves as they were.
    void PaintLayers(HDC dc, int fromBar);
    void PaintSignals(HDC dc);
    void PaintDragBox(HDC dc);
    // Static-layer painting (chartpane_layer.cpp).
    void DrawLayered(HDC target);
    void KeepUnder(const RECT& r);
    void PutBackUnder();
    void LayerKey(std::vector<unsigned char>& key) const;
    int LastBarStripLeft() const;

    // What the last paint drew of each line and overlay, for the hit tests: the line's points
    // (x ascending) and the overlays' candle bodies.
    std::vector<POINT> hitPoints_[kChartRegionCount];
    // Where a line's hit points stood a little before its last bar in the last paint (the walk's
    // place, its open column, the points kept), and in what geometry: a paint from a later bar
    // (DrawChartFrom) goes on from there instead of walking every bar again.
    struct HitPathMark {
        bool held = false;
        int bar = 0, kept = 0;
        size_t points = 0;
        bool open = false;
        POINT first{}, low{}, high{}, last{};
        int lowAt = 0, highAt = 0, at = 0;
        int x = 0, yTop = 0, yBottom = 0;
        unsigned paint = 0;   // the paint of the lines that left it
    };
    HitPathMark hitMarks_[kChartLineMax];
    unsigned linePaints_ = 0;   // paints of the lines so far
    std::vector<RECT> hitBodies_[kChartOverlayMax];
    quorPanePicture picture_;    // what the last paint drew, kept for the next
    quorPanePicture scratch_;    // ScratchDC's picture
    quorPanePicture layer_{true};   // the static layer (keepStaticLayer), drawn into by pixel
    std::vector<unsigned char> layerKey_, nextLayerKey_;   // what the layer was drawn from
    int layerValid_ = 0;
    // The layer's own pixels in underRect_, kept before the last paint drew over them.
    std::vector<uint32_t> under_;
    RECT underRect_{};
    unsigned penGeneration_ = 0;   // SetPen calls: a pen handle may come back with another colour
    quorChartDrawingHooks* drawing_ = nullptr;
    friend class quorChartPainter;
};
