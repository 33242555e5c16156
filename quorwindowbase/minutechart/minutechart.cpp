// corvaneMinuteChart: life cycle, messages, keys, the context menu, changes of instrument,
// overlays and the two per-user files.
#include <cstring>

#include <windowsx.h>

#include "CMenu.h"
#include "corvaneMinuteChart.h"
#include "quorChartBase.h"
#include "quorChartDrawing.h"
#include "quorMenu.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "uwpEnv.h"

using namespace minutechart;

corvaneMinuteChart::corvaneMinuteChart(const MinuteChartPolicy& policy)
    : policy_(policy), scratch_(kDayBytes) {
    queryInterval = 100;
    // Zeroed on purpose: code[0] == 0 is how the other methods recognise that no instrument has
    // been chosen yet. The pointer stays the same for the chart's whole life; a change of
    // instrument overwrites the record it points to.
    current = new tagStockBaseIndex{};
    DefaultLineColours();
}

corvaneMinuteChart::~corvaneMinuteChart() {
    // Has to come first: leaving saves the drawings, which are read from the price pane and filed
    // under `current`, and both are gone a few lines further down.
    OnLeaveCurrentWnd();
    DestroyPanes();
    delete current;
    current = nullptr;
    pending_.clear();
    received_.clear();
    overlays.clear();
}

const tagUWPEnvConfig& corvaneMinuteChart::Env() const { return policy_.olderColours ? uwpEnv : uwpEnvCorvane; }

// Entries 0..2 are the chart's own lines and entry 3 + k belongs to overlay k, a layout that
// ResetColor, ApplyLinePens and the hover message share.
void corvaneMinuteChart::DefaultLineColours() {
    const tagUWPEnvConfig& env = Env();
    memcpy(lineColours, env.lineColors, sizeof lineColours);
}

// A linked window takes precedence over the parent, and without either the message is dropped.
// Since it is posted, a pointer passed along must outlive this call; the callers here pass
// `current`, which lives as long as the chart.
void corvaneMinuteChart::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND owner = linkedWnd ? linkedWnd : parentWnd;
    if (owner) ::PostMessageW(owner, msg, wParam, lParam);
}

// Joins market, code and type, as in "1_ABC_2". Adding, removing and looking up a watched
// instrument must build the key in the same way, so all three go through here.
std::string corvaneMinuteChart::WatchKey() const {
    char key[48];
    snprintf(key, sizeof key, "%d_%s_%d", StockMarket(*current), RecordCode(*current).c_str(), StockType(*current));
    return key;
}

// ---- messages ---------------------------------------------------------------------------------------

LRESULT corvaneMinuteChart::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SOCKET_DATA:
        if (wParam == cmd_minutedata) onRevMinuteData(reinterpret_cast<char*>(lParam));
        else if (wParam == cmd_marketsubscribe || wParam == cmd_publishmarket) OnTick(lParam);
        else if (wParam == cmd_marketserial) OnSerialChunk(reinterpret_cast<char*>(lParam));
        return 0;
    case UWM_LIVE_BLOCK_END:
        OnLiveBlockEnd();
        return 0;
    case WM_UPDATE_STK_INDEX:
        if (current && current->code[0]) {
            // The older chart keeps its days: the positions change, the bars do not.
            if (policy_.releaseOnCodeListUpdate) {
                // The release runs before the records below are overwritten, so it still sees them
                // as they were when the data was fetched. Mode 3, posted at the end, then
                // subscribes afresh, while mode 2 leaves the loaded days alone.
                OnUpdateStkIndex();
                write_log(L"分时chart  UpdateStkIndex,market：%d", (int)wParam);
            }
            if (_dataQuote) {
                // One buffer serves all lookups. It is copied only after a lookup returned 1, so
                // an instrument missing from the new code list keeps its old record.
                tagStockBaseIndex found{};
                if (_dataQuote->GetIndexAnsi(StockMarket(*current), RecordCode(*current).c_str(), found) == 1)
                    *current = found;
                for (OverlayEntry& e : overlays)
                    if (_dataQuote->GetIndexAnsi(StockMarket(e.record), RecordCode(e.record).c_str(), found) == 1)
                        e.record = found;
            }
            ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current),
                           policy_.releaseOnCodeListUpdate ? 3 : 2);
        }
        return 0;
    case UWM_PANE_VALUE_QUERY: {
        // The position is corrected in place through the sender's pointer. The upper limit is
        // applied last and wins: with 5 bars on a stock exchange, position 3 is first raised to
        // kAuctionSlots and then cut to 4. Without bars the result is 0.
        double* position = reinterpret_cast<double*>(wParam);
        if (!position || !policy_.clampValueQuery) return 0;
        if (IsStockExchange(market) && daysShown == 1 && *position < kAuctionSlots) *position = kAuctionSlots;
        if (*position < 0) *position = 0;
        if (*position >= barCount) *position = std::max(barCount - 1, 0);
        return 0;
    }
    case UWM_DRAW_CHANGED:
        // After a change in the list the old index may name another drawing, so the selection is
        // dropped before anything can act on it.
        selectedDrawing = -1;
        writePaintConfig();
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    case WM_DRAW_TOOL_COMMAND:
        if (!policy_.drawToolCommand) return quorModuleWnd::OnMessage(msg, wParam, lParam);
        ::PostMessageW(hwnd, WM_COMMAND, QUOR_CHART_CMD_DRAWING_DELETE_ALL, 0);
        return 0;
    case UWM_LINE_HOVER: {
        // Lines 0..2 are the chart's own; anything else that is no overlay line hovers nothing.
        const int index = (int)lParam - 3;
        hoveredOverlay = index >= 0 && index < (int)overlays.size() ? index : -1;
        return 0;
    }
    case UWM_DRAW_SELECT:
        selectedDrawing = (int)wParam;
        return 0;
    case UWM_PANE_RBUTTONDOWN:
        OnRButtonDown(reinterpret_cast<HWND>(wParam), (long)lParam);
        return 0;
    case UWM_MINUTE_RESHOW:
        // Charts with this policy do the same in OnShowWindow, so the message is left to the base
        // class there.
        if (policy_.reshowOnShowWindow) return quorModuleWnd::OnMessage(msg, wParam, lParam);
        if (hidden) ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
        return 0;
    case UWM_PANE_CLICK:
        cursorOn = 1;
        DrawAllCorssCursor();
        return 0;
    case UWM_PANE_MOUSEMOVE:
        OnPaneMouseMove(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case UWM_PANE_DBLCLK: {
        const int which = PaneIndex(reinterpret_cast<HWND>(wParam));
        // A double click on the price or volume pane acts as Enter, including its rules for the
        // main view and dialogs.
        if (which == 0 || which == 1) OnKey(VK_RETURN);
        return 0;
    }
    case UWM_PANE_AFTERDRAW: {
        HDC dc = reinterpret_cast<HDC>(lParam);
        const int which = PaneIndex(reinterpret_cast<HWND>(wParam));
        if (which >= 0) RememberPaint(which);
        switch (which) {
        case 0: return DrawPrice(dc);
        case 1: return DrawVolumn(dc);
        case 2: return DrawMoneyFlow(dc);
        default: return 1;
        }
    }
    case UWM_PANE_PAINTED: {
        const int which = PaneIndex(reinterpret_cast<HWND>(wParam));
        // The cross cursor goes on once the pane has finished painting, so it lies over the
        // curves. A window that is none of the panes is ignored.
        if (which >= 0) DrawCorssCursor(panes_[which], which, which == 0, cursorPoints_[which]);
        return 1;
    }
    case WM_OVERLAY_REMOVE:
        // The policy decides how wParam is read: as an array of records the sender keeps, or as a
        // single record the handler deletes. Sender and policy have to agree, or memory is freed
        // wrongly.
        if (policy_.overlayListMessages) return OnOverlayListRemove(wParam, lParam);
        return OnOverlayRemove(wParam, lParam);
    case WM_OVERLAY_ADD:
        if (policy_.overlayListMessages) return OnOverlayListAdd(wParam, lParam);
        return OnOverlayAdd(wParam, lParam);
    case UWM_PANE_KEY:
    case WM_KEY_FORWARD:
        return OnKey(wParam);
    case WM_CHART_LINKED_SHOW:
        return OnLinkedShow(reinterpret_cast<const tagStockBaseIndex*>(wParam), (long)lParam);
    case WM_SHOW_STOCK:
        return OnShowStock(reinterpret_cast<const tagStockBaseIndex*>(wParam), (int)lParam);
    default:
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    }
}

// Takes ownership of the record, which must come from new, and deletes it whether or not the
// overlay was accepted. Ticks are subscribed only when OverlayStock returned 0; the current
// instrument is not overlaid on itself.
LRESULT corvaneMinuteChart::OnOverlayAdd(WPARAM wParam, LPARAM) {
    tagStockBaseIndex* record = reinterpret_cast<tagStockBaseIndex*>(wParam);
    if (!record) return 1;
    if (!IsCurrent(*record) && OverlayStock(*record) == 0) QuerySubscribeHQTick(record, 1);
    delete record;
    return 1;
}

LRESULT corvaneMinuteChart::OnOverlayRemove(WPARAM wParam, LPARAM) {
    tagStockBaseIndex* record = reinterpret_cast<tagStockBaseIndex*>(wParam);
    if (!record) return 1;
    DelOverlayStock(record);
    delete record;
    // Redraws even if the record was not listed, unlike the list version, which redraws only after
    // a real removal.
    RefreshChartView(1);
    return 1;
}

// The older chart's overlay messages carry (array of record pointers, count); the sender keeps
// the records.
LRESULT corvaneMinuteChart::OnOverlayListAdd(WPARAM wParam, LPARAM lParam) {
    tagStockBaseIndex* const* records = reinterpret_cast<tagStockBaseIndex* const*>(wParam);
    // A null array or a negative count becomes 0 and a larger count is cut to 64, so the loop
    // bounds hold whatever lParam carries.
    const int count = records ? (int)std::min<LPARAM>(std::max<LPARAM>(lParam, 0), 64) : 0;
    for (int k = 0; k < count; ++k) {
        const tagStockBaseIndex* record = records[k];
        if (!record || IsCurrent(*record)) continue;
        const int result = OverlayStock(*record);
        // Only an accepted overlay is subscribed: a refused one would draw ticks for nothing.
        if (result == 0) QuerySubscribeHQTick(record, 1);
        else PostToOwner(WM_OVERLAY_PICK, (WPARAM)result, 0);
    }
    RefreshChartView(1);
    return 1;
}

LRESULT corvaneMinuteChart::OnOverlayListRemove(WPARAM wParam, LPARAM lParam) {
    tagStockBaseIndex* const* records = reinterpret_cast<tagStockBaseIndex* const*>(wParam);
    const int count = records ? (int)std::min<LPARAM>(std::max<LPARAM>(lParam, 0), 64) : 0;
    bool removed = false;
    for (int k = 0; k < count; ++k) {
        if (!records[k]) continue;
        const int at = OverlayIndex(*records[k]);
        // The call stands left of the || so that it runs for every record found; the other way
        // round, the first success would skip the later removals. The flag then lets a whole batch
        // cost one redraw and one write.
        if (at >= 0) removed = TakeOutOverlay(at, false) || removed;
    }
    if (removed) {
        RefreshChartView(1);
        WriteOverlayStock();
    }
    return 1;
}

// ---- keys ----------------------------------------------------------------------------------------

LRESULT corvaneMinuteChart::OnKey(WPARAM key) {
    auto backToList = [this] {
        // The post comes before the leave, but the owner handles it afterwards, when this chart
        // has already saved its drawings and given up its data and subscriptions. `current` itself
        // is still valid then.
        PostToOwner(WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 0);
        OnLeaveCurrentWnd();
    };
    auto toHistory = [this] {
        PostToOwner(WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
        OnLeaveCurrentWnd();
    };
    switch (key) {
    case VK_BACK:
        if (!InMainView() && !InDialog()) backToList();
        return 1;
    case VK_RETURN:
    case VK_F5:
        if (InDialog()) return 1;
        // In the main view the request goes to the main frame's data cache window and the chart
        // stays as it is; elsewhere the owner is asked for mode 2 and the chart is left. In a
        // dialog the key is swallowed.
        if (InMainView()) {
            HWND cache = quorGetMainFrameDataCache();
            if (cache) ::PostMessageW(cache, WM_MAINFRAME_COMMAND, 4, reinterpret_cast<LPARAM>(current));
        } else {
            toHistory();
        }
        return 1;
    case VK_ESCAPE:
        // With this policy the first Esc merely hides the cross cursor and the second one leaves.
        // Without it, Esc leaves at once even while the cursor is on.
        if (cursorOn && policy_.escHidesCursorFirst) {
            cursorOn = 0;
            DrawAllChart();
        } else if (!InMainView() && !InDialog()) {
            backToList();
        }
        return 1;
    case VK_PRIOR:
    case VK_NEXT:
        // 22 and 23 are also modes that OnShowStock accepts as a change of instrument.
        if (!InDialog()) PostToOwner(WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), key == VK_PRIOR ? 22 : 23);
        return 1;
    case VK_HOME:
    case VK_END:
        if (barCount > 0) {
            cursorBar = key == VK_HOME ? 0 : barCount - 1;
            DrawAllFormulaInfo();
            DrawAllCorssCursor();
        }
        return 1;
    case VK_LEFT:
    case VK_RIGHT:
        // A negative cursorBar means the cursor has no position yet and the arrows do nothing. The
        // right limit is the last slot of the axis, not the last bar, so the cursor can move into
        // minutes that have no data yet; End stops at the last bar.
        if (cursorBar >= 0) {
            cursorBar = key == VK_LEFT ? std::max(cursorBar - 1, 0) : std::min(cursorBar + 1, std::max(totalSlots - 1, 0));
            cursorOn = 1;
            DrawAllFormulaInfo();
            DrawAllCorssCursor();
        }
        return 1;
    case VK_UP:
        if (!InDialog() && daysShown >= 2 && _dataQuote) {
            daysShown -= 1;
            // The first date is counted back anew from the last trade date: going from 4 days to 3
            // steps 2 trade days back, and going to a single day steps 0.
            long first = LastTradeDate(market);
            _dataQuote->GetPreTradeDate(market, first, first, daysShown - 1);
            firstShownDate = (int)first;
            OnEnvReset();
            RefreshChartView(1);
        }
        return 1;
    case VK_DOWN:
        if (!InDialog() && daysShown >= 1 && daysShown <= kMaxDays - 1 && _dataQuote) {
            // Starts out equal to firstShownDate, so an unchanged value after the calendar call
            // tells that there is no earlier day.
            long before = firstShownDate;
            _dataQuote->GetPreTradeDate(market, firstShownDate, before, 1);
            if (before == firstShownDate) return 1;   // the calendar has no earlier day
            // The loop runs over a copy, so a change to `overlays` during the requests cannot
            // invalidate the iteration. The overlays are asked for the extra day as well as the
            // current instrument.
            const std::vector<OverlayEntry> listed = overlays;
            for (const OverlayEntry& e : listed) GetMinuteData(&e.record, before);
            GetMinuteData(current, before);
            // Redraws at once only if no request is counted as outstanding.
            if (outstanding == 0) RefreshChartView(1);
        }
        return 1;
    // The one key answered with 0; the other cases, unknown keys included, return 1.
    case VK_DELETE:
        return 0;
    default:
        return 1;
    }
}

// ---- changes of instrument ---------------------------------------------------------------------

LRESULT corvaneMinuteChart::OnShowStock(const tagStockBaseIndex* record, int mode) {
    if (record && titleBarWnd) ::PostMessageW(titleBarWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(record), mode);
    // The chart's own record posted back (a new code list, shown again) is no step of the user's,
    // and a hidden chart is not where the user works: neither takes the keyboard or drops the
    // drawing tool the user chose.
    const bool again = record == current;
    // `again` compares pointers, not contents: a record equal to `current` but stored elsewhere,
    // such as linkedRecord_, still counts as a step of the user's.
    const bool shown = ::IsWindowVisible(hwnd) != FALSE;
    if (record && !again && !InMainView()) FocusPricePane();
    // The reset to one day with nothing pending happens on every path, even for a null record or a
    // hidden chart. What follows under `shown` is skipped for those, so a hidden chart keeps its
    // instrument.
    ClearPending();
    daysShown = 1;
    outstanding = 0;
    for (quorChartBase* p : panes_)
        if (p) p->fixedGridCount = 0;
    if (panes_[0]) panes_[0]->CancelDrawing(again || !shown);
    if (record && shown) {
        const tagStockBaseIndex incoming = *record;   // the sender's record may be `current` itself
        hidden = 0;
        ResetPanes();
        // These must be set before ReadOverlayStock, which picks the stored overlay list by
        // typeByte.
        market = StockMarket(incoming);
        typeByte = StockType(incoming);
        firstShownDate = (int)LastTradeDate(market);
        // Taken before `*current` is overwritten, as the old instrument's key can no longer be
        // built afterwards.
        const std::string oldKey = InstrumentKey(*current);
        const bool hadCurrent = current->code[0] != 0;
        switch (mode) {
        case 1:
        case 3:
        case 21:
        case 22:
        case 23:
            // An old instrument that is also overlaid is spared here; ReadOverlayStock gives it up
            // below, once `current` names the new one.
            if (hadCurrent && !IsOverlaid(oldKey)) {
                QuerySubscribeHQTick(current, 0);
                ReleaseMinData(current);
            }
            received_[InstrumentKey(incoming)] = 0;
            // Mode 3 comes with the record already refreshed in place by the code list update, so
            // there is nothing to copy.
            if (mode != 3) *current = incoming;
            if (mode == 1) PostTitle(*current, nullptr);
            // The order of these steps matters. ReadOverlayStock compares against the new
            // `current` to keep its days, yet it cancels the ticks of every listed overlay,
            // possibly including the new instrument. Subscribing afterwards restores them.
            ReadOverlayStock();
            QuerySubscribeHQTick(current, 1);
            if (mode >= 21) PostTitle(*current, nullptr);
            break;
        // Shows the same instrument again: nothing is released and `current` is not replaced, so
        // the posted record is expected to be `current` itself.
        case 2:
            ReadOverlayStock();
            QuerySubscribeHQTick(current, 1);
            break;
        default:
            break;
        }
    }
    OnEnvReset();
    if (current->listPos == 0xFFFF) DrawAllChart();
    return 0;
}

LRESULT corvaneMinuteChart::OnLinkedShow(const tagStockBaseIndex* record, long date) {
    if (!record) return 0;
    linkedDate = (int)date;
    FocusPricePane();
    const tagStockBaseIndex incoming = *record;
    // Today's date goes through the ordinary show; another date is loaded below as a single day,
    // without reading the stored overlays.
    if (date == LastTradeDate(StockMarket(incoming))) {
        // Today is an ordinary change of instrument. `current` must still name the instrument
        // shown so far when the show arrives: that one's days and subscription are released
        // there. The record posted is the chart's own copy, alive until the message arrives.
        linkedRecord_ = incoming;
        ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&linkedRecord_), 1);
        return 0;
    }
    ClearPending();
    daysShown = 1;
    outstanding = 0;
    market = StockMarket(incoming);
    typeByte = StockType(incoming);
    ResetPanes();
    // Must precede the assignment, since the release goes by the record that `current` still
    // holds.
    ReleaseMinData(current);
    *current = incoming;
    firstShownDate = (int)date;
    OnEnvReset();
    GetMinuteData(current, date);
    // The base class gets the sender's pointer, not the local copy, so the record has to stay
    // valid until this handler returns.
    return quorModuleWnd::OnMessage(WM_CHART_LINKED_SHOW, reinterpret_cast<WPARAM>(record), date);
}

void corvaneMinuteChart::OnShowWindow(int show) {
    if (!show || !policy_.reshowOnShowWindow) return;
    if (hidden) ::PostMessageW(hwnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(current), 2);
    if (titleBarWnd) ::PostMessageW(titleBarWnd, WM_CHART_PERIOD_CHANGED, 0, 0);
}

int corvaneMinuteChart::OnLeaveCurrentWnd() {
    // The drawings are saved first because their points are turned into dates with the help of the
    // shown series, which the release below may take away.
    writePaintConfig();
    CancelAllSubscribe();
    ReleaseAllMinData();
    received_.clear();
    return 0;
}

// Drops the loaded data and the receive state but leaves the subscriptions alone, unlike
// OnLeaveCurrentWnd.
void corvaneMinuteChart::OnUpdateStkIndex() {
    ReleaseAllMinData();
    received_.clear();
}

// ---- overlays --------------------------------------------------------------------------------------

int corvaneMinuteChart::OverlayStock(const tagStockBaseIndex& record) {
    // Returns 0 when added, 2 when the list is full and 3 when the key is already listed. The size
    // is tested first, so a duplicate offered to a full list gives 2. Subscribing is left to the
    // caller.
    if (overlays.size() >= (size_t)kMaxOverlays) return 2;
    const std::string key = InstrumentKey(record);
    if (IsOverlaid(key)) return 3;
    OverlayEntry e{};
    snprintf(e.key, sizeof e.key, "%s", key.c_str());
    e.record = record;
    overlays.push_back(e);
    WriteOverlayStock();
    return 0;
}

int corvaneMinuteChart::OverlayIndex(const tagStockBaseIndex& record) const {
    // Compares whole records byte by byte, not keys: a record that differs in listPos alone is not
    // found. That makes it stricter than IsOverlaid, and records kept for a later removal have to
    // be as fresh as the list.
    for (size_t at = 0; at < overlays.size(); ++at)
        if (memcmp(&overlays[at].record, &record, sizeof record) == 0) return (int)at;
    return -1;
}

// Shared by all removals. Ticks are cancelled in either case, while `release` also drops the
// loaded days and the request state. Writing the list to disk is left to the callers, so that a
// batch writes once.
bool corvaneMinuteChart::TakeOutOverlay(int at, bool release) {
    if (at < 0 || at >= (int)overlays.size()) return false;
    const tagStockBaseIndex removed = overlays[(size_t)at].record;
    overlays.erase(overlays.begin() + at);
    // The current instrument may be listed as an overlay too: its own day and ticks stay.
    if (!IsCurrent(removed)) {
        QuerySubscribeHQTick(&removed, 0);
        if (release) {
            ReleaseMinData(&removed);
            const std::string key = InstrumentKey(removed);
            pending_.erase(key);
            received_.erase(key);
        }
    }
    // Runs after the erase because it expects the position removed and the new length.
    ResetColor(at, (int)overlays.size());
    hoveredOverlay = -1;
    return true;
}

// Returns 1 and writes nothing if the record is null or not listed.
int corvaneMinuteChart::DelOverlayStock(const tagStockBaseIndex* record) {
    if (!record || !TakeOutOverlay(OverlayIndex(*record), true)) return 1;
    WriteOverlayStock();
    return 0;
}

void corvaneMinuteChart::DeleteAllOverlayStock() {
    while (!overlays.empty()) {
        // A copy, because the entry is erased while DelOverlayStock is still working with the
        // pointer it was given.
        const tagStockBaseIndex first = overlays.front().record;
        DelOverlayStock(&first);
    }
    FocusPricePane();
    ResetColor(-1, 0);
    // Also covers a list that was empty from the start, when the loop has written nothing.
    WriteOverlayStock();
}

void corvaneMinuteChart::GetOverlayStock(std::vector<tagStockBaseIndex>& out) const {
    out.clear();
    for (const OverlayEntry& e : overlays) out.push_back(e.record);
}

void corvaneMinuteChart::RemoveHoveredOverlay() {
    // The upper bound matters too: the list may have been read anew and become shorter since the
    // line was hovered.
    if (hoveredOverlay < 0 || hoveredOverlay >= (int)overlays.size()) return;
    if (policy_.overlayListMessages) {
        // The older chart keeps the removed overlay's days until it is left.
        if (TakeOutOverlay(hoveredOverlay, false)) WriteOverlayStock();
        return;
    }
    const tagStockBaseIndex record = overlays[(size_t)hoveredOverlay].record;
    DelOverlayStock(&record);
}

// Returns the first of palette entries 3..7 not used by the first `count` overlay lines: with 3
// and 5 taken it gives 4. When all five are in use, entry 8 is returned, and it can repeat.
COLORREF corvaneMinuteChart::GetInvaliddColor(int count) const {
    const tagUWPEnvConfig& env = Env();
    for (int c = 3; c <= 7; ++c) {
        bool used = false;
        for (int k = 0; k < count && k < kMaxOverlays; ++k) used = used || lineColours[3 + k] == env.lineColors[c];
        if (!used) return env.lineColors[c];
    }
    return env.lineColors[8];
}

void corvaneMinuteChart::ResetColor(int from, int count) {
    if (count <= 0) {
        DefaultLineColours();
    } else {
        count = std::min(count, kMaxOverlays);
        // Moves the colours behind the gap down by one, so the remaining overlays keep theirs: A B
        // C D without its second entry becomes A C D.
        for (int k = std::max(from, 0); k < count; ++k) lineColours[3 + k] = lineColours[4 + k];
        // Fills the free places from left to right. Each search counts the colours just assigned,
        // so neighbours differ as long as the palette lasts.
        for (int c = count; c < kMaxOverlays; ++c) lineColours[3 + c] = GetInvaliddColor(c);
    }
    ApplyLinePens();
}

void corvaneMinuteChart::ApplyLinePens() {
    if (!panes_[0]) return;
    for (int k = 0; k < kChartLineMax; ++k) panes_[0]->SetPen(kPenLineFirst + k, lineColours[k], 1, PS_SOLID);
}

int corvaneMinuteChart::ReadOverlayStock() {
    if (InDialog()) return 1;
    // Ticks are cancelled for every overlay, but the days of one that is now the current
    // instrument are kept, as the chart still draws from them.
    for (const OverlayEntry& e : overlays) {
        QuerySubscribeHQTick(&e.record, 0);
        if (!IsCurrent(e.record)) ReleaseMinData(&e.record);
    }
    overlays.clear();
    if (!_dataQuote) return 0;
    for (const std::string& key : ReadOverlayKeys(typeByte, __overlayStockConfig__)) {
        int keyMarket;
        std::string code;
        tagStockBaseIndex found{};
        // The order of the tests counts: keyMarket and code hold values only after the split
        // succeeded. Keys beyond the limit, malformed or unknown are skipped here; the stored list
        // changes at the next write.
        if (overlays.size() >= (size_t)kMaxOverlays || !chartdata::SplitOverlayKey(key, &keyMarket, &code) ||
            _dataQuote->GetIndexAnsi(keyMarket, code.c_str(), found) != 1)
            continue;
        OverlayEntry e{};
        snprintf(e.key, sizeof e.key, "%s", InstrumentKey(found).c_str());
        e.record = found;
        overlays.push_back(e);
        QuerySubscribeHQTick(&e.record, 1);
    }
    return 0;
}

// Saves the keys in display order under the current type, so instruments of one type share a list.
int corvaneMinuteChart::WriteOverlayStock() {
    std::vector<std::string> keys;
    for (const OverlayEntry& e : overlays) keys.push_back(e.key);
    WriteOverlayKeys(typeByte, keys, __overlayStockConfig__);
    return 0;
}

// ---- drawings file -------------------------------------------------------------------------------

std::vector<MinuteDrawing> corvaneMinuteChart::Drawings() const {
    std::vector<MinuteDrawing> out;
    quorChartDrawing* tools = panes_[0] ? quorChartDrawing::Of(panes_[0]) : nullptr;
    // A missing price pane or drawing tool gives an empty list.
    for (int i = 0; tools && i < tools->DrawGDI_GetCount(); ++i) {
        const tagDrawGDI* o = tools->DrawGDI_GetAt(i);
        if (!o) continue;
        out.push_back(StoredFromDrawGDI(*o));
    }
    return out;
}

void corvaneMinuteChart::AddDrawing(const MinuteDrawing& d) {
    quorChartDrawing* tools = panes_[0] ? quorChartDrawing::Of(panes_[0]) : nullptr;
    if (!tools) return;
    tools->DrawGDI_Add(DrawGDIFromStored(d));
}

void corvaneMinuteChart::readPaintConfig() {
    quorChartDrawing* tools = panes_[0] ? quorChartDrawing::Of(panes_[0]) : nullptr;
    // Clears before the check on `current`, so that one instrument's drawings do not stay on the
    // pane when there is no instrument to read for.
    if (tools) tools->DrawGDI_RemoveAll();
    if (!current || !current->code[0]) return;
    // The file holds points as date and seconds; the callback turns them into slots of the present
    // axis, which therefore has to be set up before this runs. Screen positions are recalculated
    // once, after the last drawing is added.
    for (const MinuteDrawing& d : ReadDrawings(DrawingsFilePath(*current, false), [this](long date, long seconds) {
             return getoffsetbyDateTime(date, seconds);
         }))
        AddDrawing(d);
    if (panes_[0]) panes_[0]->RecalcDrawPositions();
}

void corvaneMinuteChart::writePaintConfig() {
    // Without a shown series no point can be given a date: writing would store every drawing
    // on day 0 and lose it at the next reading.
    if (!current || !current->code[0] || !shown_.count(InstrumentKey(*current))) return;
    // The reverse of the reading: slots go back to date and seconds, so a drawing keeps its place
    // in time when the number of shown days changes.
    WriteDrawings(DrawingsFilePath(*current, true), Drawings(),
                  [this](int slot, long* date, long* seconds) { getDateTimebyoffset(date, seconds, slot); });
}

// ---- commands and the context menu ---------------------------------------------------------------

LRESULT corvaneMinuteChart::OnCommand(WPARAM wParam, LPARAM) {
    // Compares all 32 low bits, not just the command id, so a message with a notification code in
    // its high word does not pass for a command of the same id.
    switch ((UINT)LOWORD(wParam) | ((UINT)wParam & 0xFFFF0000u)) {
    case QUOR_CHART_CMD_OVERLAY_PICK:
        PostToOwner(WM_OVERLAY_PICK, 5, typeByte);
        return 1;
    case QUOR_CHART_CMD_OVERLAY_REMOVE: {
        // Taken before the removal, which resets hoveredOverlay to -1. With nothing hovered this
        // is 2, one of the chart's own lines, hence the test for 3 and above.
        const int line = hoveredOverlay + 3;
        RemoveHoveredOverlay();
        if (panes_[0] && line >= 3) panes_[0]->ClearLineHighlight(line, false);
        FocusPricePane();
        RefreshChartView(1);
        return 1;
    }
    case QUOR_CHART_CMD_OVERLAY_REMOVE_ALL:
        // The highlight goes first, while the hovered index is still known; deleting the overlays
        // resets it.
        if (panes_[0] && hoveredOverlay >= 0) panes_[0]->ClearLineHighlight(hoveredOverlay + 3, false);
        DeleteAllOverlayStock();
        hoveredOverlay = -1;
        RefreshChartView(1);
        return 1;
    case QUOR_CHART_CMD_DRAWING_DELETE:
    case QUOR_CHART_CMD_DRAWING_DELETE_ALL:
        if (quorChartDrawing* tools = panes_[0] ? quorChartDrawing::Of(panes_[0]) : nullptr) {
            if ((UINT)wParam == QUOR_CHART_CMD_DRAWING_DELETE_ALL) tools->DrawGDI_RemoveAll();
            else tools->DrawGDI_RemoveAt(selectedDrawing);   // nothing for an index outside the list
        }
        if (panes_[0]) panes_[0]->CancelDrawing();
        selectedDrawing = -1;
        // Saves at once, so a deleted drawing does not come back at the next reading.
        writePaintConfig();
        RefreshChartView(1);
        return 1;
    case QUOR_CHART_CMD_WATCH_ADD:
        if (_commonData && current->code[0]) _commonData->AddOptStock(WatchKey());
        FocusPricePane();
        return 1;
    case QUOR_CHART_CMD_WATCH_REMOVE:
        if (_commonData && current->code[0]) _commonData->DelOptStock(WatchKey());
        FocusPricePane();
        return 1;
    default:
        return 0;
    }
}

void corvaneMinuteChart::OnRButtonDown(HWND pane, long point) {
    if (!policy_.contextMenu || !hwnd) return;
    int flags = 0;
    CMenu menu;
    if (!menu.Attach(GetRightMenu(pane, flags))) return;
    // The point arrives packed in the pane's client coordinates. The signed macros keep negative
    // values intact, and the menu needs screen coordinates.
    POINT at = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    ::ClientToScreen(pane && ::IsWindow(pane) ? pane : hwnd, &at);
    quorMenu popup;
    popup.MapMenuFrom(&menu);
    // The choice comes back to this module as WM_COMMAND.
    popup.TrackPopMenu(at.x, at.y, hwnd, 8);
}

HMENU corvaneMinuteChart::GetRightMenu(HWND, int&) {
    HMENU menu = ::CreatePopupMenu();
    HMENU overlayMenu = ::CreatePopupMenu();
    // Either creation may fail alone, so the other menu has to be destroyed here. Once the submenu
    // is appended below, it belongs to `menu` and goes with it; the caller owns the result.
    if (!menu || !overlayMenu) {
        if (menu) ::DestroyMenu(menu);
        if (overlayMenu) ::DestroyMenu(overlayMenu);
        return nullptr;
    }
    ::AppendMenuW(overlayMenu, MF_STRING, QUOR_CHART_CMD_OVERLAY_PICK, L"叠加指定品种");
    ::AppendMenuW(overlayMenu, MF_STRING, QUOR_CHART_CMD_OVERLAY_REMOVE_ALL, L"删除所有叠加");
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(overlayMenu), L"叠加品种");
    // These two entries act on a hovered overlay or a selected drawing and are offered only while
    // there is one.
    if (hoveredOverlay >= 0) ::AppendMenuW(menu, MF_STRING, QUOR_CHART_CMD_OVERLAY_REMOVE, L"删除叠加线");
    if (selectedDrawing >= 0) ::AppendMenuW(menu, MF_STRING, QUOR_CHART_CMD_DRAWING_DELETE, L"删除选中画线");
    ::AppendMenuW(menu, MF_STRING, QUOR_CHART_CMD_DRAWING_DELETE_ALL, L"删除所有画线");
    // Only a search result of 1 counts as watched, so a missing service or instrument shows the
    // entry for adding.
    const bool watched = _commonData && current->code[0] && _commonData->SearchOptStock(WatchKey()) == 1;
    ::AppendMenuW(menu, MF_STRING, watched ? QUOR_CHART_CMD_WATCH_REMOVE : QUOR_CHART_CMD_WATCH_ADD,
                  watched ? L"从自选股删除" : L"加入自选股");
    return menu;
}
