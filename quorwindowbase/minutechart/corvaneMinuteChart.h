#pragma once
// The intraday chart module (window class "@MinuteChart_corvane"): the minute bars of one
// instrument over one to ten trading days with up to five overlay instruments. Its data side
// keeps every shown day of every instrument in a 1440-slot buffer, loads days from the module's
// minute files or asks the server (0x20007) for what the files lack, writes answers back to the
// files, and folds pushed ticks into today's bars in arrival order.
//
// Hosts (the content views and the chart title bar of the main program) reach into the object:
// they write titleBarWnd, linkedWnd (the owner, from the framework), mainViewMode and
// dialogMode, and read `current` (the instrument shown). The chart answers with posted messages:
// WM_SHOW_STOCK to the owner (back to the list, to the history chart, neighbouring instrument)
// and to the title bar (a copy of every change of instrument), WM_CHART_TITLE_INFO and
// WM_CHART_PERIOD_CHANGED to the title bar, WM_OVERLAY_PICK to the owner, WM_MAINFRAME_COMMAND
// to the data-cache window. Everything runs on the user-interface thread.
#include <windows.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "minutedata.h"
#include "minutefiles.h"
#include "minuteseries.h"
#include "ChartCorssCursor.h"
#include "unique_handle.h"
#include "minutepanes.h"
#include "quorModuleWnd.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"
#include "uwpEnv.h"

class quorChartBase;

// The window class the program creates minute charts by.
constexpr const wchar_t* kMinuteChartClass = L"@MinuteChart_corvane";

// Where the two minute-chart classes behave differently. The product's chart
// (corvaneMinuteChart) and the earlier one the library still exports (quorMinuteChart) are one
// implementation; this record is all that tells them apart.
struct MinuteChartPolicy {
    bool olderColours = false;         // pens and title colours from uwpEnv, not uwpEnvCorvane
    bool hostModes = true;             // honours the main-view and dialog flags of its host
    bool escHidesCursorFirst = true;   // Esc with the cross cursor shown only hides it
    bool overlayListMessages = false;  // WM_OVERLAY_ADD/REMOVE carry (record* array, count)
    bool clampValueQuery = true;       // keeps drawing points on the bars
    bool drawToolCommand = true;       // WM_DRAW_TOOL_COMMAND deletes every drawing
    bool reshowOnShowWindow = true;    // else UWM_MINUTE_RESHOW re-shows a hidden chart
    bool releaseOnCodeListUpdate = true;   // WM_UPDATE_STK_INDEX drops the stored days
    bool contextMenu = false;          // a right click shows GetRightMenu
    bool postSizeOnEnvReset = true;
    bool priceTwoThirdsAlways = false; // the price pane takes 2/3 even without a volume pane
    bool alignAcrossDates = true;      // overlays match night sessions dated the next day
    bool cursorAtSlotPrice = true;     // the cross cursor's label sits at the slot's price
    bool leastPriceRange = true;       // the price scale spans at least 0.1 % (1 % for an index)
    int dayTimeLabels = 15;            // time labels of the market kept behind the day labels

    static MinuteChartPolicy Current() { return MinuteChartPolicy(); }
    static MinuteChartPolicy Older() {
        MinuteChartPolicy p;
        p.olderColours = true;
        p.hostModes = false;
        p.escHidesCursorFirst = false;
        p.overlayListMessages = true;
        p.clampValueQuery = false;
        p.drawToolCommand = false;
        p.reshowOnShowWindow = false;
        p.releaseOnCodeListUpdate = false;
        p.contextMenu = true;
        p.postSizeOnEnvReset = false;
        p.priceTwoThirdsAlways = true;
        p.alignAcrossDates = false;
        p.cursorAtSlotPrice = false;
        p.leastPriceRange = false;
        p.dayTimeLabels = 10;
        return p;
    }
};

class QUORWB_API corvaneMinuteChart : public quorModuleWnd {
public:
    struct OverlayEntry {
        char key[20];
        tagStockBaseIndex record;
    };

    explicit corvaneMinuteChart(const MinuteChartPolicy& policy = MinuteChartPolicy());
    ~corvaneMinuteChart() override;
    corvaneMinuteChart(const corvaneMinuteChart&) = delete;
    corvaneMinuteChart& operator=(const corvaneMinuteChart&) = delete;

    // ---- module operations ----
    void OnCreate() override;
    void OnEnvReset() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSize(long width, long height) override;
    void OnShowWindow(int show) override;
    void OnTimeCycle() override;
    // The chart's context menu for a pane (the older class shows it on a right click).
    virtual HMENU GetRightMenu(HWND pane, int& flags);
    // A right click on a pane (point in the pane's client coordinates, packed as the pane posts
    // it): the older chart shows GetRightMenu as the library's popup menu, the product's chart
    // nothing.
    void OnRButtonDown(HWND pane, long point);

    // ---- data (loading and live updates) ----
    int GetMinuteData(const tagStockBaseIndex* record, long date);
    void onRevMinuteData(char* block);   // takes the answer block and releases it
    int GetNumByMinData(const tagStockBaseIndex* record);
    int QuerySubscribeHQTick(const tagStockBaseIndex* record, int action);
    bool IsSelfReciveData(const std::string& key) const;
    bool CancelAllSubscribe();
    int ReleaseMinData(const tagStockBaseIndex* record);
    int ReleaseAllMinData();
    int GetDelayMinuteData() { return -1; }
    // 0x20002 / 0x20003: a slot of the store's tick ring. Inside a live block the tick is merged
    // and the chart drawn once at the block's end (OnLiveBlockEnd); on its own it draws at once.
    void OnTick(LPARAM slot);
    // Draws what the block's ticks changed, once, and posts the last title they gave.
    void OnLiveBlockEnd();
    void OnSerialChunk(char* block);      // 0x20031: takes the chunk and releases it

    // ---- series ----
    // Rebuilds the shown series from the days held: every instrument's, or with `ticked` only
    // that instrument's when nothing else changed since the last whole rebuild (a live tick
    // changes one instrument's today and nothing more).
    void SourceToShowData(const std::string* ticked = nullptr);
    int RefreshChartView(int reloadDrawings);
    int getoffsetbyDateTime(long date, long seconds) const;
    void getDateTimebyoffset(long* date, long* seconds, int slot) const;

    // ---- panes and what the module draws on them ----
    // Control ids of the three panes.
    enum { kPricePaneId = 4661, kVolumePaneId = 4662, kThirdPaneId = 4663 };
    void DrawAllChart();
    long DrawPrice(HDC dc);
    long DrawVolumn(HDC dc);
    long DrawMoneyFlow(HDC dc);
    // Draws the cross cursor of one pane (0 price, 1 volume, 2 third) at `point` (y -1: no
    // horizontal line) on the pane's window over its last picture.
    void DrawCorssCursor(quorChartBase* pane, int which, bool label, POINT& point);
    void DrawAllCorssCursor();
    void DrawFormulaInfo(quorChartBase* pane);
    void DrawAllFormulaInfo();
    struct TitleItem {
        std::wstring text;
        COLORREF colour;
    };
    // The items of the price pane's title line at the shown slot, left to right.
    std::vector<TitleItem> PriceTitleItems() const;
    // The value boxes in the margins at the mouse's height in pane `which` (0 price, 1 volume,
    // 2 third), left then right: each box's value and the caption shown above it (a futures
    // volume pane's "成交量" and "持仓量"; empty elsewhere). False when the mouse is not over the
    // pane's plot.
    struct ValueBoxTexts {
        std::wstring caption[2];
        std::wstring value[2];
    };
    bool ValueBoxesAtMouse(int which, ValueBoxTexts* out) const;
    // The slot the titles describe: the cursor bar, or the last bar while the cursor is off;
    // -1 without bars.
    int ShownSlot() const;
    quorChartBase* pane(int which) const { return which >= 0 && which < 3 ? panes_[which] : nullptr; }

    // ---- instruments and overlays ----
    int OnLeaveCurrentWnd();
    void OnUpdateStkIndex();
    int OverlayStock(const tagStockBaseIndex& record);
    int DelOverlayStock(const tagStockBaseIndex* record);
    void DeleteAllOverlayStock();
    void GetOverlayStock(std::vector<tagStockBaseIndex>& out) const;
    void ResetColor(int from, int count);
    COLORREF GetInvaliddColor(int count) const;
    int ReadOverlayStock();
    int WriteOverlayStock();

    // ---- drawings ----
    void readPaintConfig();
    void writePaintConfig();
    // The drawings of the price pane (its drawing tools keep them) as the file keeps them.
    std::vector<minutechart::MinuteDrawing> Drawings() const;
    void AddDrawing(const minutechart::MinuteDrawing& drawing);

    // ---- fields the hosts and the tests read ----
    int market = -1;                       // market id of the current instrument
    int cursorBar = -1;
    int barCount = -1;
    tagStockBaseIndex* current = nullptr;  // owned; all zero until an instrument is shown
    std::vector<OverlayEntry> overlays;
    int typeByte = 0;
    int hoveredOverlay = -1;
    int selectedDrawing = -1;
    int firstShownDate = 0;
    int daysShown = 0;
    int hidden = 0;
    int totalSlots = 0;
    int outstanding = 0;                   // minute-data requests not yet answered
    // An answer not come this long after the last request is taken for lost and asked for again.
    DWORD answerTimeoutMs = 15000;
    int cursorOn = 0;
    HWND titleBarWnd = nullptr;
    int mainViewMode = 0;                  // the chart sits in the main market-data view
    int dialogMode = 0;                    // the chart sits in CDlgMinChart
    int linkedDate = 0;
    // Pen colours of the price pane's 25 output lines (line k has pen 6 + k; overlay k is line 3 + k).
    COLORREF lineColours[25] = {};

    // ---- state the tests look at ----
    const std::map<std::string, std::map<long, minutechart::MinuteBlock>>& dayStore() const { return days_; }
    const std::map<std::string, minutechart::MinuteBlock>& shownSeries() const { return shown_; }
    int receivedFlag(const std::string& key) const;
    size_t pendingTicks(const std::string& key) const;

private:
    void ExtendDays(const tagStockBaseIndex& record, long date);
    bool IsCurrent(const tagStockBaseIndex& record) const;
    bool IsOverlaid(const std::string& key) const;
    long LastTradeDate(int forMarket) const;
    // The day held for key and date, made (zero-filled) when missing. Marks every shown series
    // as needing a rebuild: whoever asks for it may change it.
    minutechart::MinuteBlock& DayBuffer(const std::string& key, long date);
    // With `ticked` (tickedCount keys), only those instruments' today changed since the last
    // refresh: their series are rebuilt from their last day and the panes painted from the
    // first bar that changed.
    int Refresh(int reloadDrawings, const std::string* ticked, size_t tickedCount);
    void RebuildShown(const std::string* ticked, size_t tickedCount);
    // A tick of `key` was merged: drawn now, or at the end of the live block being handed over.
    // DrawTicked posts the title a block held back and draws every instrument ticked since the
    // last draw, once.
    void TickMerged(const std::string& key);
    void DrawTicked();
    // Builds key's shown series from its days; with lastDayOnly only the last day's slots again,
    // when the last build ended with that day (a tick changes nothing before it).
    void BuildShown(const std::string& key, std::map<long, minutechart::MinuteBlock>& days, bool lastDayOnly = false);
    void Merge(tagMinuteDataBase* day, const tagMARKETDATABase& snapshot, const tagStockBaseIndex& record);
    void SendMinuteRequest(const tagStockBaseIndex& record, long date, int held, bool incremental);
    // Answers lost with a dropped connection never count `outstanding` down: after a re-login, or
    // once the last request is older than the time-out, the days still missing are asked again.
    void AskAgainIfLost();
    void RequestShownDays(const tagStockBaseIndex& record, bool onlyMissing);
    void PostTitle(const tagStockBaseIndex& record, const tagMARKETDATABase* snapshot);
    void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnShowStock(const tagStockBaseIndex* record, int mode);
    LRESULT OnLinkedShow(const tagStockBaseIndex* record, long date);
    LRESULT OnKey(WPARAM key);
    LRESULT OnOverlayAdd(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverlayRemove(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverlayListAdd(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverlayListRemove(WPARAM wParam, LPARAM lParam);
    int OverlayIndex(const tagStockBaseIndex& record) const;
    // Removes overlay `at`: unsubscribes it unless it is the current instrument, with `release`
    // drops its days and held ticks too, and moves the overlay pens down. False for a bad index.
    bool TakeOutOverlay(int at, bool release);
    bool InMainView() const { return policy_.hostModes && mainViewMode; }
    bool InDialog() const { return policy_.hostModes && dialogMode; }
    void RemoveHoveredOverlay();
    void ClearPending();
    void DefaultLineColours();
    const tagUWPEnvConfig& Env() const;
    std::string WatchKey() const;
    void CreatePanes();
    void DestroyPanes();
    void ResetPanes();
    void FocusPricePane();
    void ApplyLinePens();
    void LayOutTimeAxis();
    void FillPanes();
    // Also gives the first slot at which an aligned series or the current's may differ from the
    // last alignment (`changedFrom`), and the first at which they may differ at the next one.
    void AlignOverlays(const tagMinuteDataBase* shown, int span, int bars, std::vector<const tagMinuteDataBase*>& aligned,
                       int* changedFrom, int* keepFrom);
    void OnPaneMouseMove(HWND paneWnd, LPARAM point);
    int PaneIndex(HWND paneWnd) const;
    bool PaneSeen(int which) const;
    int BarX(const quorChartBase& pane, int bar) const;
    const tagMinuteDataBase* ShownCurrent() const;
    // Slots a shown series has for the days shown (a day's 1440 each), and those a built one holds.
    int ShownSlots() const;
    static int SlotsOf(const minutechart::MinuteBlock& shown) {
        return (int)(shown.size() / sizeof(tagMinuteDataBase));
    }
    void DrawValueBoxes(quorChartBase& pane, HDC dc, int which);
    // Paints the seen panes: whole, or (`changedOnly`, a live tick) each only from the first bar
    // whose values changed since its last paint when nothing else it draws changed.
    void DrawPanes(bool changedOnly);
    // What pane `which` draws apart from its bars' values, and a digest of each bar's values.
    std::vector<char> PaintedKey(int which) const;
    static uint64_t BarDigest(const quorChartBase& pane, int bar);
    void RememberPaint(int which);
    // The first bar a paint of pane `which` must draw again over its last picture; -1 when the
    // pane must be painted whole.
    int ChangedFrom(int which) const;

    MinuteChartPolicy policy_;
    minutechart::MinuteBlock scratch_;     // one day, for decoding answers
    minutechart::SerialGatherer serial_;
    std::map<std::string, std::list<tagMARKETDATABase>> pending_;
    // Instruments whose ticks were merged but not drawn yet (a live block still coming in), and
    // the title the last tick of the current instrument gives, not posted yet.
    std::vector<std::string> undrawnTicks_;
    minutechart::HeldTitle heldTitle_;
    std::map<std::string, int> received_;
    std::map<std::string, std::map<long, minutechart::MinuteBlock>> days_;
    std::map<std::string, minutechart::MinuteBlock> shown_;
    std::map<std::string, int> shownFill_;   // slots of each shown series filled last time
    // Days changed other than by a live tick since the last whole rebuild of the shown series,
    // and the first date and day count that rebuild used.
    bool shownStale_ = true;
    int shownFirstDate_ = 0;
    int shownDays_ = 0;
    // Where each shown series' last day begins, and which day that is: a tick rebuilds and
    // realigns from there. Counts the whole rebuilds, after which nothing before it holds.
    struct ShownTail {
        long date = 0;
        int start = 0;
    };
    std::map<std::string, ShownTail> shownTail_;
    unsigned shownBuilds_ = 0;
    unsigned shownRewrites_ = 0;   // builds of a series from its first day, whatever the key
    // Each overlay's alignment walk, to go on from where the last one reached today's minutes.
    struct AlignState {
        std::string key;
        unsigned builds = 0;
        int count = 0;
        minutechart::AlignResume resume;
    };
    std::vector<AlignState> alignState_;
    ChartCorssCursor cursors_[3];
    quor::unique_hpen cursorPen_;
    POINT hitPoint_ = {-1, -1};           // the last point the bar hit test saw
    // What each pane's last paint drew: the key of everything but the bars' values, and a
    // digest of the values of each bar.
    struct PaintedPane {
        std::vector<char> key;
        std::vector<uint64_t> bars;
        // While DrawPanes paints the pane: the bars ChangedFrom found as the last paint left
        // them, whose digests the paint's RememberPaint keeps rather than working out again.
        int unchanged = 0;
    };
    PaintedPane painted_[3];
    // Per pane, the first bar whose values the fills since its last paint wrote (INT_MAX: none);
    // 0 where its buffers were made anew. The bars before it are as that paint drew them.
    int writtenFrom_[3] = {0, 0, 0};
    quorChartBase* panes_[3] = {};
    POINT cursorPoints_[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    POINT mouse_ = {-1, -1};              // last mouse point, in the pane `mousePane_`
    int mousePane_ = -1;
    minutechart::PriceSeries series_;     // what the panes show now
    // Where the last build of series_ stood at the start of today, and the series rewrites it saw:
    // a tick builds the lines again from there.
    minutechart::PriceResume seriesResume_;
    unsigned seriesRewrites_ = 0;
    std::vector<std::vector<tagMinuteDataBase>> aligned_;   // overlay series aligned to the current
    minutechart::PaneFill fill_;          // one pane's lines and labels on their way into it
    int reference_ = 0;                   // the day's reference price the scale centres on
    tagStockBaseIndex linkedRecord_{};    // today's instrument of a linked show, posted to ourselves
    DWORD requestedAt_ = 0;               // when the last minute-data request was queued
    long requestedLogins_ = 0;            // the connection's re-logins then
};
