#pragma once
// The history (K-line) chart module (window class "@HistoryChart_corvane"): daily, weekly,
// monthly, quarterly and yearly bars and multi-minute bars of one instrument, with up to five
// overlay instruments, price adjustment and indicator panes.
//
// Data side: daily bars come from the instrument's daily file, completed by a request 0x20021
// for what the file lacks (its answers are filed without duplicates) and by today's bar built
// from the live snapshot; minute bars of past days come from day files, the missing days from
// one request 0x20030 of at most eight dates, today's from the live minute store. Shown bars are
// the loaded bars adjusted (前复权/后复权) and converted to the period; overlays are aligned to
// them bar by bar.
//
// Hosts reach into the object: the content view writes titleBarWnd, formulaBarWnd, statsWnd and
// the host flags; the chart answers with posted messages. Everything runs on the user-interface
// thread.
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "historydata.h"
#include "historyfiles.h"
#include "historylabels.h"
#include "historyseries.h"
#include "minutedata.h"
#include "ChartCorssCursor.h"
#include "quorChartBase.h"
#include "quorModuleWnd.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"

// The window class the program creates history charts by.
constexpr const wchar_t* kHistoryChartClass = L"@HistoryChart_corvane";

struct tagQuorCalcFormula;
class CToolTipControlEx;
class CDlgMinChart;

// Command ids of the chart (WM_COMMAND), shared with the main program's chart controls.
enum : UINT {
    kCmdPeriodFirst = 0xFF0001, kCmdPeriodLast = 0xFF0010,
    kCmdEditParams = 0xFF0012,
    kCmdStyleFirst = 0xFF0101, kCmdStyleLast = 0xFF0104,
    kCmdMainFormulaFirst = 0xFF0201, kCmdMainFormulaLast = 0xFF0206,
    kCmdFormulaFirst = 0xFF0301, kCmdFormulaLast = 0xFF06FE,
    kCmdPanesFirst = 0xFF0701, kCmdPanesLast = 0xFF0706,
    kCmdAdjustFirst = 0xFF0801, kCmdAdjustLast = 0xFF0803,
    kCmdOverlayPick = 0xFF0902, kCmdOverlayDelete = 0xFF0903, kCmdOverlayDeleteAll = 0xFF0904,
    kCmdDrawingDelete = 0xFF0905, kCmdDrawingDeleteAll = 0xFF0906, kCmdNothing = 0xFF0907,
    kCmdWatchAdd = 0xFF1001, kCmdWatchRemove = 0xFF1002,
};

// Per overlay (and in part per instrument): what is loaded of it.
struct tagHisStockIndex {
    tagStockBaseIndex record;
    int barCount;              // daily bars loaded
    int reserved;
    int firstDate, lastDate;   // of the daily bars loaded
    int minuteCount;           // minute bars loaded
    int earliestMinuteDay;     // earliest minute day loaded; 0 none
    int latestMinuteDay;
    int nextTradeDate;         // the market's last trade date + 1
    int state;                 // -1 until loaded
};

class QUORWB_API corvaneHistoryChart : public quorModuleWnd {
public:
    struct Overlay {
        int seq = 0;
        std::string key;       // "seq_market_code"
        tagHisStockIndex index{};
        historychart::Bars<tagHistoryData> daily, dailyShown;
        historychart::Bars<tagMinuteDataBase> minute, minuteShown;
        int alignedCount = 0;
        // The daily periods' aligned bars: dailyShown holds dailyAligned of them; keptDailyShown
        // those of the period shown before (see corvaneHistoryChart::ShowDailyBars).
        int dailyAligned = 0;
        historychart::Bars<tagHistoryData> keptDailyShown;
        int keptDailyAligned = 0;
        COLORREF colour = 0;
        std::map<long, std::vector<tagMinuteDataBase>> days;   // minute days loaded, by date
    };

    corvaneHistoryChart();
    ~corvaneHistoryChart() override;
    corvaneHistoryChart(const corvaneHistoryChart&) = delete;
    corvaneHistoryChart& operator=(const corvaneHistoryChart&) = delete;

    // ---- module operations ----
    void OnCreate() override;
    void OnEnvReset() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSize(long width, long height) override;
    void OnShowWindow(int show) override;
    HMENU GetRightMenu(int& flags) override { return GetRightMenu(nullptr, flags); }
    // The context menu for a right click in `pane` (null: pane 0); null when none could be made.
    HMENU GetRightMenu(HWND pane, int& flags);
    void OnRButtonDown(HWND pane, LPARAM point);

    // ---- settings and panes ----
    void InitHistoryChart(int windowNumber, int saveFlag, int singlePane, int incomeFlag);
    void DrawAllChart(int withCursor);
    void DrawAllCorssCursor();
    void DrawAllFormulaInfo();
    void DrawCorssCursor(int pane, ChartCorssCursor& cursor, int mainPane, const POINT& point);
    void DrawFormulaInfo(HDC dc, int pane, tagQuorCalcFormula* formula, int mainPane, const POINT& point);
    // The bar tooltip: a tool for the main bar under the cursor and one for each overlay whose
    // line passes within kOverlayTipReach pixels of it, all of id kBarTipId.
    static constexpr UINT_PTR kBarTipId = 1234;
    static constexpr int kOverlayTipReach = 6;
    void add_tooltip();
    // The text of the bar tooltip at a bar index of the shown bars, for the main instrument
    // (overlay -1) or an overlay slot.
    std::wstring TooltipText(int bar, int overlay) const;
    static long GetIndexFromDate_min(long count, long date, const void* bars, int nearestHigh, int minute) {
        return historychart::GetIndexFromDate_min(count, date, bars, nearestHigh, minute);
    }

    // ---- daily history ----
    int GetHistoryData(const tagStockBaseIndex* stock);
    int get_today_historyData(tagHistoryData* out, const tagStockBaseIndex& stock);
    int getPreTradeDate(int market, long date);
    int getNextTradeDate(int market, long date);
    // Appends the usable bars of one answer to `bars` (at most the buffer capacity, the newest
    // kept); 1 while more answers follow, else 0.
    int OnRecvHistoryData(const char* block, size_t size, tagHistoryData* bars, int& count, int overlayFlag);
    void OnHistoryAnswer(char* block);   // 0x20021; takes the block and releases it

    // ---- subscriptions and resets ----
    int QuerySubscribeHQTick(const tagStockBaseIndex* stock, int action);
    bool CancelAllSubscribe();
    bool IsSelfReciveData(const char* key) const;
    int ResetSelfData();
    int OnLeaveCurrentWnd();
    void OnUpdateStkIndex();

    // ---- minute-period history ----
    int GetMinuteData_history(const tagStockBaseIndex* stock, int date);
    int insert_local_minutedata(const tagStockBaseIndex* stock, long date, int isOverlay, const char* key);
    int GetDelayMinuteData();
    void OnPeriodMinuteAnswer(char* block);   // 0x20030; takes the block and releases it
    // Today's minutes (the market's last trade date) come from the store's minute series, which
    // the minute side keeps. On showing an instrument the store may lack them or be behind
    // (nothing merged ticks while no chart showed it): they are asked for (0x20007) from the last
    // slot held on, and the answer goes into the store.
    void AskTodayMinutes(const tagStockBaseIndex& stock);
    void OnTodayMinuteAnswer(char* block);   // 0x20007; takes the block and releases it

    // ---- shown bars ----
    int SourceToShowData(const tagStockBaseIndex* stock, const tagHistoryData* bars, tagHistoryData* out, long& count,
                         long& outCount);
    int SourceToShowData(const tagStockBaseIndex* stock, const tagMinuteDataBase* bars, tagMinuteDataBase* out,
                         long& count, long& outCount);
    int getoffsetbyDateTime(long date, long time, long period) const;
    void getDateTimebyoffset(long& date, long& time, long offset, long period) const;
    bool Period_Count(tagPreiodCountInfo& info) const;
    // Turns loaded bars into what the panes show; every change of the chart ends here. `convert`
    // 0 keeps the shown bars (a scroll, a zoom, a style); 1 converts them again from the loaded
    // bars, which the caller may have changed; kConvertPeriod converts them for a new period
    // when only the period changed, taking the bars kept from the daily period shown before
    // when nothing they were made from has changed since.
    static constexpr int kConvertPeriod = 2;
    void ResetData(int convert, int repaint);

    // ---- overlays ----
    int OverlayStock(const tagStockBaseIndex& stock);
    void del_overlay_stock_all();
    void del_overlay_stock_one(const tagStockBaseIndex* stock);
    int ReadOverlayStock();
    int WriteOverlayStock();
    void ResetColor(int from, int count);
    COLORREF GetInvaliddColor(int count) const;
    void GetOverlayStock(std::vector<tagStockBaseIndex>& out) const;
    int AlignOverlayShowData(Overlay& overlay);

    // ---- drawings ----
    void readPaintConfig();
    void writePanitConfig();
    void deletePanitConfig();
    std::vector<historychart::HistoryDrawing>& drawings() { return drawings_; }

    // ---- live push ----
    // 0x20002 / 0x20003: a slot of the store's tick ring. Inside a live block the tick is merged
    // and the chart rebuilt and painted once at the block's end (OnLiveBlockEnd); on its own it
    // is rebuilt and painted at once.
    void OnTick(LPARAM slot);
    void OnLiveBlockEnd();

    // The day-minute dialog the charts share; null until a double click made it.
    static CDlgMinChart* DayMinuteDialog();

    // ---- state the hosts and the tests read or set ----
    tagStockBaseIndex* current = nullptr;      // owned; all zero until an instrument is shown
    int periodIndex = 0;
    int periodValue = 100;
    int minutePeriod = 0;
    int minutesPerBar = 1;
    int fuquan = 1;                            // adjustment mode 0 none, 1 forward, 2 backward
    int listCategory = 0;                      // overlay file section
    int firstVisible = 0;                      // -1: the end of the data
    int visibleCapacity = 120;                 // bars that fit in the panes
    int intervalStart = -1, intervalEnd = -1;  // marked interval, window positions
    int earliestAllowed = 0;                   // minute history reaches back to this trade date
    int tradeDate = 0;                         // the day minute loading starts from
    int largestFirstDate = 0;                  // largest first date echoed by a daily answer
    int rebuilds = 0;                          // ResetData runs with convert set
    int cursorBar = -1;
    int selectedOverlay = -1;                  // slot of the overlay the commands remove
    int windowCount = 0;                       // bars in the visible window
    int watchListFlag = 0;                     // the current list is the watch list
    int repaints = 0;                          // pane repaints asked for
    // Settings and panes.
    int windowNumber = -1, saveFlag = 0, singlePane = 0, incomeFlag = 0;
    wchar_t section[16] = {};
    quorChartBase panes[historychart::kMaxPanes];
    int paneCount = 0;
    int paneBounds[historychart::kMaxPanes] = {};
    tagQuorCalcFormula* paneFormula[historychart::kMaxPanes] = {};
    int mainStyle = 201;                       // "maintype": 201 K-line, 202 American line, 203 close line, 204
    int zoomLevel = 15;
    int selectedPane = -1, paramPane = -1;
    int paneDrawn[historychart::kMaxPanes] = {};
    ChartCorssCursor cursors[historychart::kMaxPanes];
    POINT cursorPoint[historychart::kMaxPanes] = {};
    int mainIndicatorFlag = 1, intervalStatsFlag = 0, mainViewFlag = 0;
    int crossOn = 0, keyboardMode = 0, dragging = 0, dragStartFirst = 0, lastRebuildFirst = 0;
    POINT pressPoint = {};
    int hoveredOverlay = 0, selectedDrawing = -1;
    std::vector<double> outputs[10];           // indicator outputs over all shown bars
    HWND titleBarWnd = nullptr, formulaBarWnd = nullptr, statsWnd = nullptr;

    historychart::Bars<tagHistoryData> dailySource, dailyShown;
    historychart::Bars<tagMinuteDataBase> minuteSource, minuteShown;
    int dailyCount = 0, minuteCount = 0, shownCount = 0, previousShown = 0, lastPeriodValue = 0;
    std::map<int, Overlay> overlays;           // by sequence number: list and screen order

    int complete(const std::string& key) const;
    const std::set<long>& askedDays(const std::string& key) { return asked_[key]; }
    int pendingMinuteAnswers() const { return pendingMinute_; }
    int pendingTodayAnswers() const;

private:
    Overlay* FindOverlay(const tagStockBaseIndex& stock);
    Overlay* FindOverlay(const std::string& stockKey);
    bool IsCurrent(const tagStockBaseIndex& stock) const;
    // An answer's instrument in the code lists, when it is this chart's.
    bool OwnAnswer(int market, const char* code, tagStockBaseIndex* record) const;
    void ClearBars();
    long LastTradeDate(int market) const;
    void SendHistoryRequest(const tagStockBaseIndex& stock, int32_t firstDate);
    void StoreMinuteDay(const tagStockBaseIndex& stock, long date, std::vector<tagMinuteDataBase> day);
    void RebuildMinuteSource(const tagStockBaseIndex& stock);
    int HeldMinuteBars(const tagStockBaseIndex& stock);
    int EarliestMinuteDay(const tagStockBaseIndex& stock);
    bool LoadMinuteDayFile(const tagStockBaseIndex& stock, long date, bool* exists);
    int BarsWanted() const { return visibleCapacity; }
    void UpdateTodayBar(const tagStockBaseIndex& stock, tagHistoryData* bars, int& count);
    // Loads one instrument's minute days backwards from `date` (files, then one request for
    // missing days); returns the dates requested.
    int WalkMinuteDays(const tagStockBaseIndex& stock, long date);
    void PostTitle(const tagStockBaseIndex& stock, const tagMARKETDATABase* snapshot);
    // The loaded bars changed (every writer of dailySource, minuteSource, an overlay's daily or
    // minute bars, their counts or the overlay list calls it, and so does ResetData(1, ...) for
    // hosts that write them directly): shown bars kept from before are not used again.
    void SourcesChanged() { ++sourceGeneration_; }
    // Everything the daily shown bars of the current period are made from besides the loaded
    // bars' contents, which sourceGeneration_ stands for: equal keys, equal shown bars.
    struct DailyShownKey {
        long generation = -1;
        int period = 0, fuquan = 0, mainBars = 0;
        std::vector<int> overlays;    // sequence number and bars loaded of each, in order
        std::vector<double> seeds;    // the adjustment intervals read, per instrument counted
        bool operator==(const DailyShownKey& o) const {
            return generation == o.generation && period == o.period && fuquan == o.fuquan && mainBars == o.mainBars &&
                   overlays == o.overlays && seeds == o.seeds;
        }
    };
    DailyShownKey DailyKeyNow() const;
    // Fills dailyShown, shownCount and the overlays' dailyShown and alignedCount for the current
    // daily period: as they are when they already hold it, by swapping in the bars kept from the
    // period shown before when they are that period's, else converted anew.
    void ShowDailyBars();
    // A tick changed the chart: rebuilt and painted now, or at the end of the live block being
    // handed over. DrawTicked does what the ticks since the last rebuild left owed.
    void TickChanged();
    void DrawTicked();
    void LoadInstrument();
    void PaintPanes(int repaint);

public:
    // Shows an instrument (WM_SHOW_STOCK): action 2 opens it, 21..23 come from a list.
    void ShowInstrument(const tagStockBaseIndex& stock, int action);
    // Takes a period index (0..15; an index without a period means the day) and what follows
    // from it: period value, minute-period flag, minutes per bar.
    void ApplyPeriodIndex(int index);

private:

    std::map<std::string, int> complete_;                       // "market_code" -> 1 complete, 0 asked
    std::map<std::string, std::map<long, std::vector<tagMinuteDataBase>>> mainDays_;
    std::map<std::string, std::set<long>> asked_;               // minute days requested, per instrument
    int pendingMinute_ = 0;                                     // 0x20030 answers still due
    // Per instrument shown: 1 today's minutes asked for, 2 answered (from then on the chart's
    // ticks keep the store's today current).
    std::map<std::string, int> today_;
    long todayLogins_ = 0;                                      // re-logins when today was last asked for
    int nextSeq_ = 0;
    int stopped_ = 0;                                           // live pushes ignored until shown again
    long sourceGeneration_ = 0;                                 // changes of the loaded bars (SourcesChanged)
    // What dailyShown holds and what keptDailyShown_ holds: a daily period's shown bars, and the
    // period's shown count. The overlays' buffers and counts go with them.
    struct DailyShownSet {
        bool valid = false;
        DailyShownKey key;
        int count = 0;
    };
    DailyShownSet shownDaily_, keptDaily_;
    historychart::Bars<tagHistoryData> keptDailyShown_;
    // Ticks merged and not yet rebuilt and painted (a live block still coming in), and the title
    // the last tick of the current instrument gives, not posted yet.
    bool tickRebuildOwed_ = false;
    minutechart::HeldTitle heldTitle_;
    COLORREF slotColours_[historychart::kMaxOverlays] = {};
    historychart::Bars<tagMinuteDataBase> oneDay_;              // one day of a minute answer
    quor::unique_hpen crossPen_;
    int tooltipBar_ = -1;
    int tooltipTools_ = 0;                                      // bar tooltip tools up (one per line)
    int drawingsStale_ = 1;                                     // the drawings file is read at the next rebuild
    int drawingChangesWritten_ = 0;                             // the price pane's changes taken into the file
    int drawingsLoaded_ = 0;                                    // the panes hold the file's drawings: only
                                                                // then are they written back to it
    // The drawings file of the instrument shown as last read (path, and the process's count of
    // drawings-file writes then): placed again at each rebuild without reading the file.
    historychart::StoredHisDrawings storedDrawings_;
    std::wstring storedDrawingsPath_;
    long storedDrawingsChanges_ = 0;
    int storedDrawingsRead_ = 0;
    void LayoutPanes(int width, int height);
    // Parts of DrawFormulaInfo at the shown bar `bar`: the price pane's title (instrument, period,
    // the bar's fields, the value box at the cursor) and a formula's heading, line values, date
    // box and, over the price pane, the overlays' names.
    void DrawPriceTitle(HDC dc, quorChartBase& p, int bar, const POINT& point, bool inside);
    void DrawFormulaTitle(HDC dc, quorChartBase& p, const tagQuorCalcFormula& formula, int mainPane, int bar);
    void BuildPanes();
    // Steps of BuildPanes for the window of `n` bars from `first`: the overlays' bars into the
    // price pane (widening the overlays' ratio range), a pane's value range.
    void FillOverlays(int first, int n, double divisor, double& overlayHigh, double& overlayLow);
    void ScalePane(int pane, int first, int n, double divisor, int nOverlays, double overlayHigh, double overlayLow);
    void MakeValueLabels(int pane, tagQuorCalcFormula* formula, double divisor, int overlays);
    void MakeScaleLabels(int pane, tagQuorCalcFormula* formula, double divisor, int overlays);
    // The window's time labels (the same for every pane) into a pane.
    void MakeTimeLabels(int pane, const std::vector<historychart::HistoryTimeLabel>& labels);
    void SaveInt(const wchar_t* key, long value);
    void SaveFormula(int pane);
    // Shows the parameter dialog for the formula of the selected indicator pane (else the last
    // pane); confirmed values go into the indicator table, which every chart shares, and into
    // the user's formula-parameter file, and the chart is rebuilt.
    void EditFormulaParams();
    // The trade date `n` places before `date` among the daily bars loaded of an instrument of
    // `market` (the one shown, else an overlay): where the store has no calendar for the market
    // (none was installed), the bars' dates are its trade dates. 0 when they do not reach so far.
    int BarDateBefore(int market, long date, int n) const;
    void ChangePeriod(int index);
    int VisibleCapacityOf(int pane);
    LRESULT OnPaneMouseMove(int pane, LPARAM point);
    LRESULT OnPaneClick(HWND pane, LPARAM point);
    LRESULT OnPaneButtonUp();
    // Opens the day of the bar under `point` (pane client coordinates) in the shared day-minute
    // dialog.
    LRESULT OnPaneDoubleClick(int pane, LPARAM point);
    LRESULT OnKey(WPARAM key);
    // Handlers of OnMessage.
    LRESULT OnSocketData(WPARAM command, LPARAM block);
    LRESULT OnOverlayAdd(tagStockBaseIndex* record);      // takes the record and deletes it
    LRESULT OnOverlayRemove(tagStockBaseIndex* record);   // takes the record and deletes it
    LRESULT OnPanePainted(int pane);
    LRESULT OnPaneAfterDraw(int pane, HDC dc);
    LRESULT OnClearDrawings();
    LRESULT OnSetViewRange(int first, int zoom);
    LRESULT OnKInfoShow(bool show);
    LRESULT OnValueQuery(double* position);   // clamps a bar position to the shown bars
    int PaneIndex(HWND pane) const;
    int delayedLoadDone_ = 0;
    std::vector<historychart::HistoryDrawing> drawings_;
};
