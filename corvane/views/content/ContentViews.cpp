/*
 * Builds the main view and the market page and moves instruments between their lists, charts and
 * side panels. CContentView creates the shared modules and keeps the list type and chart mode: 1
 * is the minute chart, 2 the history chart, and other modes show the market page's list. Handlers
 * first change this state, then let ApplyDisplay, ShowList or ShowChart bring the windows in line
 * with it. Instruments travel as posted WM_SHOW_STOCK messages whose pointer leads into the view's
 * own ring of copies. OnCreate depends on order: the title bar comes before the modules, and on
 * the market page the line strip comes after them.
 */
#include "ContentViews.h"

#include <cstring>
#include <new>

#include "CDlgChartControl.h"
#include "CDlgListControl.h"
#include "CQuorBasicList.h"
#include "CQuorBasicMutilList.h"
#include "ListModules.h"
#include "ModuleFactory.h"
#include "CRightFuturesInfoWnd.h"
#include "ChartStrips.h"
#include "HtmlPanels.h"
#include "corvaneHistoryChart.h"
#include "corvaneMinuteChart.h"
#include "quordatacache.h"
#include "quormessages.h"

namespace {
// Identifies the polling timer in both SetTimer and OnTimer.
constexpr UINT_PTR kDelayedLoadTimer = 1;
constexpr UINT kDelayedLoadMs = 30;
// Windows of the other view areas, found among the view's children by window name.
constexpr const wchar_t* kRightPanelName = L"control";
// OnCreate gives the panel this window name and Layout searches for it by the same constant, so
// the spelling matters only in that both use it.
constexpr const wchar_t* kInformationName = L"infomation";
constexpr const wchar_t* kLiveNewsName = L"livenews";
// List set-up: the four quote lists by list type; the multi-exchange list sits apart.
constexpr int kBasicListTypes[4] = {0, 1, 15, 29};

// Accepts a null handle, so layouts need not check which windows were made. Negative sizes, which
// the box arithmetic yields for a small window, become 0.
void Place(HWND w, const content::Box& b) {
    if (w) ::MoveWindow(w, b.x, b.y, b.w > 0 ? b.w : 0, b.h > 0 ? b.h : 0, TRUE);
}
void Show(HWND w, bool show) {
    if (w) ::ShowWindow(w, show ? SW_SHOW : SW_HIDE);
}

// Common creation path of both page makers: returns the view once its window exists, otherwise
// null.
template <class View>
CPageView* Made(View* view, CWnd* frame, UINT id) {
    if (view->CreateView(frame, id)) return view;
    if (!view->m_hWnd) delete view;   // a window that was made deleted its object with it
    return nullptr;
}
CPageView* MakeMainView(CWnd* frame, UINT id) { return Made(new CMainFrameView, frame, id); }
// The frame's handle goes to the page as the window for its titles, and pageId doubles as the
// child window's id.
CPageView* MakeMarketPage(CWnd* frame, int pageId) {
    return Made(new CBasicView(pageId, frame ? frame->m_hWnd : nullptr), frame, (UINT)pageId);
}
// Returns null when there is no memory for the object, instead of throwing.
quorModuleWnd* MakeHistoryChart() { return new (std::nothrow) corvaneHistoryChart(); }
}  // namespace

// Fills in the factory pointers through which these views and the history chart are made. It has
// to run before any of these pointers is called.
void wireContentViews(ViewsWiring& wiring) {
    wiring.pages.mainView = &MakeMainView;
    wiring.pages.marketPage = &MakeMarketPage;
    wiring.modules.historyChart = &MakeHistoryChart;
    wireListModules(wiring);
}

// WS_CLIPCHILDREN keeps the view from painting over its children. The rectangle is empty; the
// first real WM_SIZE lays the children out.
BOOL CContentView::CreateView(CWnd* parent, UINT id) {
    return Create(nullptr, L"MarketDataView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

// ---- common part ----------------------------------------------------------------------------------

HWND CContentView::CurrentModuleWindow() const {
    if (m_chartMode == 1 || m_chartMode == 2) return ChartOfMode(m_chartMode);
    return ListOfType(m_listType);
}

// Gives null for a missing chart, for a module that is neither chart class and for a record with a
// blank code, so callers have one test for "nothing shown". The record remains the chart's;
// callers pass it on through PostRecord, which takes a copy.
const tagStockBaseIndex* CContentView::ChartInstrument(HWND chart) const {
    quorModuleWnd* module = chart ? quorModuleWnd::FromHandle(chart) : nullptr;
    const tagStockBaseIndex* current = nullptr;
    if (auto* minute = dynamic_cast<corvaneMinuteChart*>(module)) current = minute->current;
    else if (auto* history = dynamic_cast<corvaneHistoryChart*>(module)) current = history->current;
    return current && current->code[0] ? current : nullptr;
}

// Copies the rows, so the result stays usable when the list refills. A window whose module is not
// a CQuorBasicList gives an empty vector.
std::vector<tagStockBaseIndex> CContentView::ListRows(HWND list) const {
    std::vector<tagStockBaseIndex> rows;
    auto* module = list ? dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(list)) : nullptr;
    // A hidden list may have released its rows in HideAllLists; they are needed before counting.
    if (module) module->EnsureRows();
    for (int p = 0; module && p < module->rowCount(); ++p)
        if (const tagStockBaseIndex* r = module->rowRecord(p)) rows.push_back(*r);
    return rows;
}

HWND CContentView::CategoryWindow() const { return m_categoryBar ? m_categoryBar->m_hWnd : nullptr; }

BOOL CContentView::OnEraseBkgnd(CDC*) { return TRUE; }   // the children cover the view

// Last step of the view's life: nothing may touch the object afterwards, and it must have been
// created with new.
void CContentView::PostNcDestroy() {
    delete m_categoryBar;   // its window went with the view's
    delete this;
}

// Creates a child by window class and links its module back to this view. The link is set after
// CreateWindowExW returns, so the module cannot rely on it while it is being created.
HWND CContentView::CreateModule(const wchar_t* cls, const wchar_t* name, bool shown) {
    HWND w = ::CreateWindowExW(0, cls, name, WS_CHILD | (shown ? WS_VISIBLE : 0), 0, 0, 0, 0, m_hWnd, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    if (quorModuleWnd* module = w ? quorModuleWnd::FromHandle(w) : nullptr) module->linkedWnd = m_hWnd;
    return w;
}

// Creates the category bar, lists and charts. Call it after CreateChartBar, since the charts
// receive the bar's window here, and once per view, since it overwrites the stored pointers.
// `enlarge` selects the main view's variant. The result tells whether both charts exist; a missing
// list does not affect it.
bool CContentView::CreateModules(int listOption, bool enlarge) {
    m_categoryBar = new CDlgListControl;
    if (m_categoryBar->CreateControl(this, 1000, CRect(0, 0, 0, 0))) {
        m_categoryBar->m_notifyWnd = m_hWnd;
    } else {
        delete m_categoryBar;
        m_categoryBar = nullptr;
    }
    // Slots: stock, index, futures (type 15 list), commodity and forex (left empty), watch list,
    // precious metals (the multi-exchange list).
    const int slotOfList[4] = {0, 1, 2, 5};
    // Position i ties a set-up type to a slot: the list set up with type 15 goes to slot 2, which
    // ListSlot gives for type 4, and type 29 goes to slot 5.
    for (int i = 0; i < 4; ++i) {
        HWND list = CreateModule(L"@QUORBASICLIST", L"basiclist", false);
        if (auto* module = list ? dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(list)) : nullptr) {
            module->SetUp(kBasicListTypes[i], listOption, listOption);
            module->enlargeMode = enlarge ? 1 : 0;
        }
        m_lists[slotOfList[i]] = list;
    }
    m_multiList = CreateModule(L"@QUORBASICMUTILLIST", L"basicmutillist", false);
    if (auto* module = m_multiList ? dynamic_cast<CQuorBasicMutilList*>(quorModuleWnd::FromHandle(m_multiList)) : nullptr) {
        module->SetUp(1, listOption, listOption);
        module->enlargeMode = enlarge ? 1 : 0;
    }
    // The same handle is entered among the lists, so placing and hiding reach it in their loops;
    // slot 6 is the one for type 12.
    m_lists[6] = m_multiList;
    m_minute = CreateModule(kMinuteChartClass, L"minute", false);
    m_history = CreateModule(kHistoryChartClass, L"history", false);
    HWND bar = m_chartBar ? m_chartBar->m_hWnd : nullptr;
    if (auto* minute = m_minute ? dynamic_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(m_minute)) : nullptr) {
        minute->titleBarWnd = bar;
        minute->mainViewMode = enlarge ? 1 : 0;
    }
    if (auto* history = m_history ? dynamic_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(m_history)) : nullptr) {
        history->titleBarWnd = bar;
        history->mainViewFlag = enlarge ? 1 : 0;
    }
    if (m_chartBar) {
        // The bar learns both charts first and then which of them is current.
        m_chartBar->SetCharts(m_minute, m_history);
        m_chartBar->SetChart(m_chartMode == 2 ? m_history : m_minute);
    }
    return m_minute && m_history;
}

// On failure m_chartBar is null, and the code that uses the bar tests for that. `mode` is 0 for
// the market page and 1 for the main view.
void CContentView::CreateChartBar(int mode) {
    m_chartBar = new CDlgChartControl(mode);
    if (!m_chartBar->CreateBar(this)) {
        if (!m_chartBar->m_hWnd) delete m_chartBar;   // a made window deletes its own object
        m_chartBar = nullptr;
    } else {
        m_chartBar->SetOwner(m_hWnd);
    }
}

// Sends an instrument to a chart or panel. The receiver finds a pointer in wParam and `source` in
// lParam, the value OnShowStock switches on. The copy from Keep is what makes it possible to pass
// a local record.
void CContentView::PostRecord(HWND to, const tagStockBaseIndex& record, LPARAM source) {
    if (to) ::PostMessageW(to, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(m_posted.Keep(record)), source);
}

// The text is kept in a member because the message is read after this function has returned. A
// second title posted before the first is read replaces its text as well.
void CContentView::PostTitle(const wchar_t* text) {
    if (!text || !m_owner) return;
    // wcsncpy adds no terminator when the source has 19 characters or more, so the last cell is
    // set by hand and longer names are cut.
    wcsncpy(m_title, text, 19);
    m_title[19] = 0;
    ::PostMessageW(m_owner, WM_LIST_TITLE, (WPARAM)m_pageId, reinterpret_cast<LPARAM>(m_title));
}

void CContentView::HideAllLists() {
    // The list of the view's category keeps its rows (the charts page through them); the others
    // give theirs back until they are shown again.
    const HWND current = ListOfType(m_listType);
    // Slots without a window hold no module, and both Show and the test below pass over a null
    // handle.
    for (HWND list : m_lists) {
        Show(list, false);
        if (auto* module = list ? dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(list)) : nullptr) {
            if (list == current) module->EnsureRows();
            else module->ReleaseRows();
        }
    }
}

// Finds the previous or next instrument in the order of the current list, or else in the market's
// code list. A record missing from the list goes to the market search in both directions. In the
// last row only "next" does.
bool CContentView::FindNeighbour(const tagStockBaseIndex& record, bool next, tagStockBaseIndex& out, int& rowStep) const {
    rowStep = 0;
    const std::vector<tagStockBaseIndex> rows = ListRows(ListOfType(m_listType));
    bool inList = false;
    const int row = content::NeighbourRow(rows, record, next, inList);
    if (inList && row >= 0) {
        out = rows[(size_t)row];
        // Set only when the neighbour is a row of the list. After a market search it stays 0, and
        // MoveListSelection then leaves the selection where it is.
        rowStep = next ? 1 : -1;
        return true;
    }
    // Before the first row there is nothing; past the last one the market's code list goes on.
    if (inList && !next) return false;
    if (!_dataQuote) return false;
    const int market = StockMarket(record);
    const int count = _dataQuote->GetStockNumByIndex(market);
    // Positions are those of the record's own market; a result of -1 from the cache is passed on
    // as "no record here", and the walk goes on.
    return content::NeighbourInMarket(record, next, count,
                                      [market](int pos, tagStockBaseIndex& r) {
                                          return _dataQuote->GetStockByIndex(market, pos, r) != -1;
                                      },
                                      out);
}

// Asks the list of a type for its data even while it is hidden. The two list classes have
// different request calls, so the module's class decides.
void CContentView::RequestListPage(int listType) {
    quorModuleWnd* module = quorModuleWnd::FromHandle(ListOfType(listType));
    if (auto* list = dynamic_cast<CQuorBasicList*>(module)) list->RequestPage();
    else if (auto* multi = dynamic_cast<CQuorBasicMutilList*>(module)) multi->RequestPages();
}

// Moves the selection in the visible list along with the chart. `step` is used for its sign, and 0
// does nothing.
void CContentView::MoveListSelection(int step) {
    auto* module = dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(ListOfType(m_listType)));
    if (module) module->EnsureRows();
    HWND grid = module ? module->gridWindow() : nullptr;
    // The grid takes its keys in its own window procedure as WM_KEY_FORWARD; a WM_KEYDOWN would
    // need a message loop that hands it to the grid first, and the list module drops both.
    if (step && grid) ::PostMessageW(grid, WM_KEY_FORWARD, step > 0 ? VK_DOWN : VK_UP, 0);
}

// Called on each successful step to a neighbour. Setting a timer with an id already in use
// restarts it, so quick paging keeps pushing the load back until the keys rest for 30 ms.
void CContentView::StartDelayedLoad() {
    m_delayCounter = 0;
    SetTimer(kDelayedLoadTimer, kDelayedLoadMs, nullptr);
}

void CContentView::OnTimer(UINT_PTR id) {
    if (id != kDelayedLoadTimer) return;
    ++m_delayCounter;
    if (m_chartMode != 2) return;
    auto* history = m_history ? dynamic_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(m_history)) : nullptr;
    if (!history) {
        KillTimer(kDelayedLoadTimer);
        return;
    }
    const int result = history->GetDelayMinuteData();
    // 1 ends the polling at once. -1 is tolerated until the count reaches 100, about 3 s at 30 ms
    // a tick; other results let the timer run on.
    if (result == 1) {
        KillTimer(kDelayedLoadTimer);
    } else if (result == -1 && m_delayCounter >= 100) {
        m_delayCounter = 0;
        KillTimer(kDelayedLoadTimer);
    }
}

// Handles the chart switch for both views. wParam 1 or 2 selects the minute or history chart; 3
// asks for the history chart with the period in lParam.
LRESULT CContentView::OnChartPeriod(WPARAM wParam, LPARAM lParam) {
    // The concrete class is asked at run time because this handler sits in the shared base.
    const bool basic = dynamic_cast<CBasicView*>(this) != nullptr;
    if (wParam == 1 || wParam == 2) {
        const int mode = (int)wParam;
        // 3 - mode swaps the two charts: 1 gives 2 and 2 gives 1.
        HWND target = ChartOfMode(mode), other = ChartOfMode(3 - mode);
        m_chartMode = mode;
        // The minute chart has no history period, so a remembered command is dropped.
        if (mode == 1) m_pendingCommand = 0;
        // The market tab always carries the instrument over; the main view only fills an empty chart.
        const tagStockBaseIndex* from = ChartInstrument(other);
        // `from` points at the other chart's record, and PostRecord copies it before ApplyDisplay
        // hides that chart.
        if (from && (basic || !ChartInstrument(target))) PostRecord(target, *from, mode);
        ApplyDisplay();
        return 0;
    }
    if (wParam != 3) return 0;
    // Period 5 becomes 0xFF0009. An unknown value gives 0: the history chart is still opened, but
    // no command follows.
    m_pendingCommand = (int)content::HistoryCommandForPeriod((int)lParam);
    if (m_chartMode != 2) {
        m_chartMode = 2;
        ApplyDisplay();
        const tagStockBaseIndex* minute = ChartInstrument(m_minute);
        // An instrument already in the history chart is kept; the minute chart's is taken only to
        // fill an empty one.
        if (!ChartInstrument(m_history) && minute) PostRecord(m_history, *minute, 2);
    }
    // Posted after the record, and messages posted to one window arrive in order, so a newly
    // filled chart has its instrument before the period changes.
    if (m_pendingCommand && m_history) ::PostMessageW(m_history, WM_COMMAND, (WPARAM)m_pendingCommand, 0);
    return 0;
}

// ---- market tab -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBasicView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_MARKET_CATEGORY, &CBasicView::OnMarketCategory)
    ON_MESSAGE(WM_CHART_PERIOD, &CBasicView::OnChartPeriod)
    ON_MESSAGE(WM_SHOW_STOCK, &CBasicView::OnShowStock)
END_MESSAGE_MAP()

int CBasicView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // Comes first because CreateModules hands the bar's window to both charts.
    CreateChartBar(0);
    m_totals = new CDlgChartTotal;
    // CDlgChartTotal has no PostNcDestroy that deletes it, so this view owns the object, here on
    // failure and later in OnDestroy.
    if (!m_totals->CreateTotal(this)) {
        delete m_totals;
        m_totals = nullptr;
    }
    CreateModules(0, false);
    if (m_categoryBar) m_categoryBar->MarkListType((unsigned)m_listType);
    // Chart and statistics window each need the other's handle, which is why they are linked after
    // both have been made.
    if (m_totals) m_totals->SetNotify(m_history);
    if (auto* history = m_history ? dynamic_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(m_history)) : nullptr)
        history->statsWnd = m_totals ? m_totals->m_hWnd : nullptr;
    m_lineStrip = new CChartLineControl;
    if (!m_lineStrip->CreateStrip(this)) {
        if (!m_lineStrip->m_hWnd) delete m_lineStrip;
        m_lineStrip = nullptr;
    } else {
        // m_history has to exist by now: it receives the strip's commands, and its formulaBarWnd
        // takes the strip's handle in return.
        m_lineStrip->SetTarget(m_history);
        // Created visible but shown only with the history chart, so it is hidden until ShowChart
        // needs it.
        m_lineStrip->ShowWindow(SW_HIDE);
        if (auto* history = m_history ? dynamic_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(m_history)) : nullptr)
            history->formulaBarWnd = m_lineStrip->m_hWnd;
    }
    // The quote panel beside the chart; its keys come back here (Backspace, Enter, Page Up/Down).
    auto* panel = new CRightFuturesInfoWnd;
    // No pointer to the panel is kept; later code looks its window up by kRightPanelName.
    if (panel->CreatePanel(this)) panel->SetKeyTarget(m_hWnd);
    else if (!panel->m_hWnd) delete panel;
    m_newsStrip = new CChartNewsInfo;
    if (!m_newsStrip->CreateStrip(this)) {
        if (!m_newsStrip->m_hWnd) delete m_newsStrip;
        m_newsStrip = nullptr;
    } else {
        // Capturing `this` works because the strip is a child window and is destroyed before the
        // view object is deleted.
        m_newsStrip->heightChanged = [this](int height) {
            m_newsHeight = height;
            Relayout();
        };
    }
    return 0;
}

void CBasicView::OnDestroy() {
    // The strips and the bar delete themselves with their windows; the statistics window is a
    // popup of the frame and goes with the view.
    if (m_totals) {
        // The window goes before the object, since destroying it still sends messages to that
        // object.
        m_totals->DestroyWindow();
        delete m_totals;
        m_totals = nullptr;
    }
    CWnd::OnDestroy();
}

// Used when the news strip changes height while the view keeps its size, so no WM_SIZE would come.
// A client rectangle starts at 0,0, so right and bottom are the width and height.
void CBasicView::Relayout() {
    RECT r = {};
    ::GetClientRect(m_hWnd, &r);
    Layout(r.right, r.bottom);
    ApplyDisplay();
}

void CBasicView::OnSize(UINT, int cx, int cy) {
    Layout(cx, cy);
    ApplyDisplay();
}

// Places hidden windows too, so that switching between list and chart is a matter of showing and
// hiding. A panel that is not found gives a null handle, which Place ignores.
void CBasicView::Layout(int w, int h) {
    const content::BasicLayout l = content::LayoutBasic(w, h, m_newsHeight);
    Place(CategoryWindow(), l.categoryBar);
    for (HWND list : m_lists) Place(list, l.list);
    Place(m_chartBar ? m_chartBar->m_hWnd : nullptr, l.chartBar);
    Place(m_minute, l.minuteChart);
    Place(m_history, l.historyChart);
    Place(m_lineStrip ? m_lineStrip->m_hWnd : nullptr, l.lineStrip);
    Place(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), l.rightPanel);
    Place(m_newsStrip ? m_newsStrip->m_hWnd : nullptr, l.newsStrip);
}

// Hiding the page hides its charts and lists but leaves m_chartMode and m_listType alone, so
// ApplyDisplay restores the same picture when it is shown again.
void CBasicView::OnShowWindow(BOOL show, UINT) {
    if (show) {
        ApplyDisplay();
        return;
    }
    Show(m_minute, false);
    Show(m_history, false);
    Show(m_lineStrip ? m_lineStrip->m_hWnd : nullptr, false);
    HideAllLists();
    Show(CategoryWindow(), true);
    Show(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), false);
}

void CBasicView::ApplyDisplay() {
    if (m_chartMode == 1 || m_chartMode == 2) ShowChart();
    else ShowList();
}

// Hides the chart side first and then shows the list of the current type. m_listType must already
// be set, as the title, the list and the rows to keep are all taken from it.
void CBasicView::ShowList() {
    Show(m_minute, false);
    Show(m_history, false);
    Show(m_lineStrip ? m_lineStrip->m_hWnd : nullptr, false);
    Show(m_chartBar ? m_chartBar->m_hWnd : nullptr, false);
    Show(m_newsStrip ? m_newsStrip->m_hWnd : nullptr, false);
    HideAllLists();
    Show(CategoryWindow(), true);
    Show(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), false);
    const wchar_t* title = content::ListTitle(m_listType);
    // A type without a title, such as 15, ends here with no list shown.
    if (!title) return;
    PostTitle(title);
    if (HWND list = ListOfType(m_listType)) {
        Show(list, true);
        // The focus is taken only when the page can be seen; otherwise a page updated in the
        // background would draw the keys away from the visible one.
        if (::IsWindowVisible(m_hWnd)) ::SetFocus(list);
    }
}

// Counterpart of ShowList for modes 1 and 2. Both charts are hidden before the chosen one appears,
// so the two are not visible together.
void CBasicView::ShowChart() {
    Show(m_minute, false);
    Show(m_history, false);
    Show(m_lineStrip ? m_lineStrip->m_hWnd : nullptr, false);
    HideAllLists();
    Show(CategoryWindow(), false);
    Show(m_chartBar ? m_chartBar->m_hWnd : nullptr, true);
    Show(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), true);
    Show(m_newsStrip ? m_newsStrip->m_hWnd : nullptr, true);
    HWND chart = ChartOfMode(m_chartMode);
    if (m_chartMode == 2) {
        Show(m_lineStrip ? m_lineStrip->m_hWnd : nullptr, true);
        // Tells the history chart whether it was opened from the watch list, type 29; refreshed on
        // each showing because the list type may have changed meanwhile.
        if (auto* history = m_history ? dynamic_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(m_history)) : nullptr)
            history->watchListFlag = m_listType == 29 ? 1 : 0;
    }
    Show(chart, true);
    if (m_chartBar) m_chartBar->SetChart(chart);
    if (chart && ::IsWindowVisible(m_hWnd)) ::SetFocus(chart);
}

void CBasicView::SelectCategory() {
    if (m_categoryBar) m_categoryBar->MarkListType((unsigned)m_listType);
}

LRESULT CBasicView::OnMarketCategory(WPARAM wParam, LPARAM) {
    // An unknown button number keeps the current type, and the same list is shown again.
    m_listType = content::ListTypeForCategory((int)wParam, m_listType);
    SelectCategory();
    ShowList();
    return 0;
}

// Central entry for instruments. lParam says what is wanted: 1 or 2 open that chart, 0 goes back
// to the list, 21 replaces the instrument in the current chart, 22 and 23 step to the previous or
// next one.
LRESULT CBasicView::OnShowStock(WPARAM wParam, LPARAM lParam) {
    const auto* received = reinterpret_cast<const tagStockBaseIndex*>(wParam);
    if (!received) return 0;
    // Read the sender's record once, now: everything posted on is a copy of this.
    const tagStockBaseIndex record = *received;
    HWND panel = ::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName);
    switch (lParam) {
    case 21:
        // From the list, 21 opens the minute chart; an open chart keeps its mode.
        if (m_chartMode == 0) {
            m_chartMode = 1;
            ApplyDisplay();
        }
        PostRecord(ChartOfMode(m_chartMode), record, 21);
        PostTitle(record.wname);
        PostRecord(panel, record, 21);
        return 0;
    case 22:
    case 23: {
        tagStockBaseIndex found{};
        int step = 0;
        // Without a neighbour everything stays as it is, and no load is started.
        if (!FindNeighbour(record, lParam == 23, found, step)) return 0;
        StartDelayedLoad();
        if (m_chartMode == 1 || m_chartMode == 2) {
            PostRecord(ChartOfMode(m_chartMode), found, lParam);
            PostTitle(found.wname);
        }
        // The panel shows what the chart now shows; its own Page Up/Down start from there.
        PostRecord(panel, found, lParam);
        return 0;
    }
    case 4:
    case 256:
        return 0;
    case 0:
        m_chartMode = 0;
        // The watch list holds instruments of several types, so going back from it must not switch
        // to the list of the instrument's own type.
        if (m_listType != 29) m_listType = content::ListTypeForStockType(StockType(record), m_listType);
        SelectCategory();
        ShowList();
        return 0;
    case 1:
    case 2:
        m_chartMode = (int)lParam;
        // The mode is set and the chart shown before the record is posted, so the record reaches a
        // chart that is already visible when the page is.
        ShowChart();
        PostRecord(ChartOfMode(m_chartMode), record, lParam);
        PostTitle(record.wname);
        PostRecord(panel, record, 1);
        return 0;
    default:
        m_chartMode = (int)lParam;
        return 0;
    }
}

// Opens an instrument from outside. Mode 0 returns to the list of the current type and leaves the
// record unused.
void CBasicView::ShowInstrument(const tagStockBaseIndex& record, int mode) {
    if (mode == 0) {
        SelectCategory();
        m_chartMode = 0;
        ShowList();
        return;
    }
    m_listType = content::ListTypeForStockType(StockType(record), m_listType);
    // The hidden list fills now, so that Page Up/Down on the chart walk its rows.
    RequestListPage(m_listType);
    // A page showing its list changes to the minute chart; a page already in mode 1 or 2 keeps it.
    if (m_chartMode == 0) m_chartMode = 1;
    ShowChart();
    // Both charts get the instrument, the hidden one included, so that switching between them
    // finds the same one.
    PostRecord(m_minute, record, 1);
    PostRecord(m_history, record, 2);
    PostRecord(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), record, 1);
    PostTitle(record.wname);
}

void CBasicView::ShowListOfType(int listType) {
    m_listType = listType;
    // Both state fields are set before SelectCategory and ShowList, which read them.
    m_chartMode = 0;
    SelectCategory();
    ShowList();
}

// Applies a period index from outside. It has no effect while the list is shown or for an index
// outside 0..8; index 3 sends 0xFF0007.
void CBasicView::SetHistoryPeriod(int index) {
    if (m_chartMode == 0) return;
    const UINT command = content::HistoryCommandForIndex(index);
    if (!command) return;
    if (m_chartMode != 2) {
        m_chartMode = 2;
        ShowChart();
        const tagStockBaseIndex* minute = ChartInstrument(m_minute);
        const tagStockBaseIndex* history = ChartInstrument(m_history);
        // The minute chart's instrument is carried over when the history chart is empty or shows
        // another one. It is queued ahead of the command below, so the period applies to the new
        // instrument.
        if (minute && (!history || !content::SameInstrument(*minute, *history))) PostRecord(m_history, *minute, 2);
    }
    if (m_history) ::PostMessageW(m_history, WM_COMMAND, command, 0);
}

// Takes over what the main view shows: its list type and then either the list or the instrument of
// its current chart. A page that is not a CContentView is ignored.
void CBasicView::FollowView(const CPageView& mainView, bool list) {
    const auto* main = dynamic_cast<const CContentView*>(&mainView);
    if (!main) return;
    m_listType = main->ListType();
    if (list) {
        m_chartMode = 0;
        SelectCategory();
        ShowList();
        return;
    }
    // The main view always has a chart, and its mode 0 counts as the minute chart.
    const int mode = main->ChartMode() == 2 ? 2 : 1;
    const tagStockBaseIndex* shown = main->ChartInstrument(main->ChartOfMode(mode));
    m_chartMode = mode;
    ShowChart();
    // With an empty chart in the main view the page still changes to the chart, but no record or
    // title is sent.
    if (!shown) return;
    PostRecord(ChartOfMode(mode), *shown, mode);
    PostTitle(shown->wname);
    PostRecord(::FindWindowExW(m_hWnd, nullptr, nullptr, kRightPanelName), *shown, 1);
}

// ---- main view ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainFrameView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_MARKET_CATEGORY, &CMainFrameView::OnMarketCategory)
    ON_MESSAGE(WM_CHART_PERIOD, &CMainFrameView::OnChartPeriod)
    ON_MESSAGE(WM_SHOW_STOCK, &CMainFrameView::OnShowStock)
END_MESSAGE_MAP()

int CMainFrameView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    CreateChartBar(1);
    // The two web panels sit under and beside the chart; the layout finds them by window name.
    m_information = new CDlgInformation;
    if (m_information->CreatePanel(this, kInformationId)) {
        // The name is given after creation, and Layout cannot find the panel before that.
        m_information->SetWindowText(kInformationName);
    } else {
        delete m_information;
        m_information = nullptr;
    }
    m_liveNews = new CDlgLiveNews;
    if (m_liveNews->CreatePanel(this, kLiveNewsId)) {
        m_liveNews->SetWindowText(kLiveNewsName);
    } else {
        delete m_liveNews;
        m_liveNews = nullptr;
    }
    CreateModules(1, true);
    if (m_categoryBar) m_categoryBar->MarkListType((unsigned)m_listType);
    // The modules are created hidden; the main view starts with the minute chart beside the list.
    Show(m_minute, true);
    return 0;
}

// The web panels belong to this view, unlike the title bar, which deletes itself with its window.
// Panels that failed were set to null, and deleting null does nothing.
CMainFrameView::~CMainFrameView() {
    delete m_information;
    delete m_liveNews;
}

void CMainFrameView::OnSize(UINT, int cx, int cy) {
    Layout(cx, cy);
    ApplyDisplay();
}

// The charts share one box because ApplyDisplay leaves one of them visible.
void CMainFrameView::Layout(int w, int h) {
    const content::MainLayout l = content::LayoutMain(w, h);
    Place(CategoryWindow(), l.categoryBar);
    for (HWND list : m_lists) Place(list, l.list);
    Place(m_chartBar ? m_chartBar->m_hWnd : nullptr, l.chartBar);
    Place(m_minute, l.chart);
    Place(m_history, l.chart);
    Place(::FindWindowExW(m_hWnd, nullptr, nullptr, kInformationName), l.information);
    Place(::FindWindowExW(m_hWnd, nullptr, nullptr, kLiveNewsName), l.liveNews);
}

void CMainFrameView::OnShowWindow(BOOL show, UINT) {
    if (show) {
        ApplyDisplay();
        return;
    }
    // Behind another page the charts go hidden with the view: a chart gives its live subscription
    // back while it cannot be seen and takes it again only when it is itself shown, which
    // ApplyDisplay does on the way back (a chart left visible would stay without quotes).
    Show(m_minute, false);
    Show(m_history, false);
}

// Shows list and chart side by side, so unlike the market page it has no separate list state.
// HideAllLists comes first and fills the rows of the current list while the other lists release
// theirs.
void CMainFrameView::ApplyDisplay() {
    Show(CategoryWindow(), true);
    HideAllLists();
    if (HWND list = ListOfType(m_listType)) {
        Show(list, true);
        if (::IsWindowVisible(m_hWnd)) ::SetFocus(list);
    }
    // Any mode other than 2, including the initial 0, means the minute chart here.
    const int mode = m_chartMode == 2 ? 2 : 1;
    Show(ChartOfMode(3 - mode), false);
    Show(ChartOfMode(mode), true);
    if (m_chartBar) m_chartBar->SetChart(ChartOfMode(mode));
}

LRESULT CMainFrameView::OnMarketCategory(WPARAM wParam, LPARAM) {
    // The new type is stored before ApplyDisplay, which picks the list by it; the chart keeps its
    // instrument.
    m_listType = content::ListTypeForCategory((int)wParam, m_listType);
    if (m_categoryBar) m_categoryBar->MarkListType((unsigned)m_listType);
    ApplyDisplay();
    return 0;
}

// Handles the same codes as the market page with other effects: 256 returns to the minute chart
// and 4 loads the record into the current chart. A code without a case changes nothing.
LRESULT CMainFrameView::OnShowStock(WPARAM wParam, LPARAM lParam) {
    const auto* received = reinterpret_cast<const tagStockBaseIndex*>(wParam);
    if (!received) return 0;
    // Copied at once, because the sender's storage may change while the handler works.
    const tagStockBaseIndex record = *received;
    const int mode = m_chartMode == 2 ? 2 : 1;
    switch (lParam) {
    case 256:
        m_chartMode = 1;
        ApplyDisplay();
        PostRecord(m_minute, record, 1);
        return 0;
    case 21:
        PostRecord(ChartOfMode(mode), record, 21);
        return 0;
    case 22:
    case 23: {
        tagStockBaseIndex found{};
        int step = 0;
        if (!FindNeighbour(record, lParam == 23, found, step)) return 0;
        // Keeps the visible list in step with the chart; after a market search `step` is 0 and the
        // selection stays.
        MoveListSelection(step);
        StartDelayedLoad();
        PostRecord(ChartOfMode(mode), found, lParam);
        return 0;
    }
    case 4:
        ApplyDisplay();
        // `mode` goes along as the source, so the chart receives 1 or 2 and not the 4 that
        // arrived.
        PostRecord(ChartOfMode(mode), record, mode);
        return 0;
    case 1:
    case 2:
        m_chartMode = (int)lParam;
        ApplyDisplay();
        PostRecord(ChartOfMode(m_chartMode), record, lParam);
        return 0;
    default:
        return 0;
    }
}
