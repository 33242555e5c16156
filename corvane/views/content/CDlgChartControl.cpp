/*
 * Turns clicks and checks on the bar's skin controls into messages for the chart or the owner
 * window, and turns the messages they send back into button states and title texts. Skin events
 * arrive in one handler and are spread by a table of control names and event codes. The record
 * taken in OnShowStock is the shared state: menus, watch button and price decimals all work from
 * it. Each popup menu needs its fill handler to run before its size and choice handlers, because
 * those read the list the fill left behind, and both menus share that list.
 */
#include "CDlgChartControl.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CPromptDlg.h"
#include "ContentRules.h"
#include "SkinHelpers.h"
#include "WorkspaceFrame.h"
#include "corvaneHistoryChart.h"
#include "corvaneMinuteChart.h"
#include "quorcharttitle.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"

namespace {
// A period button is named by this prefix plus its number. UncheckPeriodButtons and
// OnPeriodChanged build such names and OnPeriodButton takes them apart, while the wildcard row in
// kSkinEvents spells the same text out again, so the two must be changed together.
constexpr const wchar_t* kPeriodPrefix = L"btn_mainframe_index_page_middle_part_title_";
constexpr const wchar_t* kTitleLayout = L"layout_mainframe_index_page_middle_part_title";
constexpr const wchar_t* kMinuteType = L"btn_mainframe_index_page_middle_part_change_minute_type";
constexpr const wchar_t* kHistoryType = L"btn_mainframe_index_page_middle_part_change_history_type";
constexpr const wchar_t* kWatchButton = L"btn_mainframe_index_page_middle_part_add_custom_stock";
constexpr const wchar_t* kIndicatorButton = L"btn_mainframe_index_page_middle_part_show_index";
constexpr const wchar_t* kStatisticsButton = L"btn_mainframe_index_page_middle_part_statistics";
// The controls ShowHistoryButtons shows with the history chart and hides with the minute chart.
constexpr const wchar_t* kHistoryButtons[] = {
    L"btn_mainframe_index_page_middle_part_Kline", L"btn_mainframe_index_page_middle_part_american_line",
    L"btn_mainframe_index_page_middle_part_price_close_line", kIndicatorButton, kStatisticsButton};
constexpr const wchar_t* kCheckedItemStyle = L"chart_add_stock_menu_checkd";
// The number suffixes of the period buttons. UncheckPeriodButtons clears just the buttons listed
// here, so one missing from the list would stay checked beside a newly chosen period.
constexpr int kPeriods[] = {1, 3, 5, 15, 30, 60, 200, 300, 400, 1000, 2000, 3000};

// The instrument a watch-list entry "market_code_type" names, looked up in the quote store.
bool ResolveWatchEntry(const std::string& entry, tagStockBaseIndex& out) {
    // For "1_ABC_4", first is 1 and second is 5, so the code is the 3 characters from position 2,
    // "ABC", and the market is 1. The part after the second underscore plays no role in the
    // look-up, and an entry without one takes the whole rest as its code.
    const size_t first = entry.find('_');
    if (first == std::string::npos || first == 0) return false;
    const size_t second = entry.find('_', first + 1);
    const std::string code = entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    char* end = nullptr;
    const long market = strtol(entry.c_str(), &end, 10);
    // The number must end exactly at the first underscore, so "1x_ABC" is refused instead of being
    // read as market 1. A code as long as the record's field is refused too, as it would leave no
    // room for a terminator.
    if (end != entry.c_str() + first || code.empty() || code.size() >= sizeof out.code || !_dataQuote) return false;
    // The look-up writes to a local record, so the caller's stays untouched when it fails.
    tagStockBaseIndex found{};
    if (_dataQuote->GetIndexAnsi2(market, code.c_str(), found) != 1) return false;
    out = found;
    return true;
}

// Returns a copy, so a caller's loop keeps valid strings even if the list changes meanwhile.
// Without the common data the list counts as empty.
std::vector<std::string> WatchEntries() {
    if (!_commonData) return {};
    return std::vector<std::string>(_commonData->m_optStock.begin(), _commonData->m_optStock.end());
}

// Null when there is no window or when it is of another chart class. Callers can therefore pass
// m_chart, which may be either kind, and test the result.
template <class Chart>
Chart* ChartOf(HWND hwnd) {
    return hwnd ? dynamic_cast<Chart*>(quorModuleWnd::FromHandle(hwnd)) : nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgChartControl, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgChartControl::OnSkinNotify)
    ON_MESSAGE(WM_CHART_TITLE_INFO, &CDlgChartControl::OnTitleInfo)
    ON_MESSAGE(WM_CHART_PERIOD_CHANGED, &CDlgChartControl::OnPeriodChanged)
    ON_MESSAGE(WM_SHOW_STOCK, &CDlgChartControl::OnShowStock)
    ON_MESSAGE(WM_WATCH_LIST_CHANGED, &CDlgChartControl::OnWatchListChanged)
END_MESSAGE_MAP()

const SkinEventRow<CDlgChartControl> CDlgChartControl::kSkinEvents[] = {
    {L"btn_mainframe_index_page_middle_part_title_add_stock", SKIN_EVENT_CLICK, &CDlgChartControl::OnOverlayButton},
    {L"chart_control_add_stock_popup_menu", 51, &CDlgChartControl::OnOverlayFill},
    {L"chart_control_add_stock_popup_menu", 50, &CDlgChartControl::OnOverlaySize},
    {L"chart_control_add_stock_menu_wnd_template_1_*", 49, &CDlgChartControl::OnOverlayChoice},
    {L"chart_control_add_stock_menu_wnd_del_all", 49, &CDlgChartControl::OnOverlayRemoveAll},
    {L"btn_mainframe_index_page_middle_part_title_change_stock", SKIN_EVENT_CLICK, &CDlgChartControl::OnChangeStockButton},
    {L"chart_control_change_stock_popup_menu", 51, &CDlgChartControl::OnChangeStockFill},
    {L"chart_control_change_stock_popup_menu", 50, &CDlgChartControl::OnChangeStockSize},
    {L"chart_control_change_stock_menu_wnd_template_*", 49, &CDlgChartControl::OnChangeStockChoice},
    {kMinuteType, 27, &CDlgChartControl::OnMinuteType},
    {kHistoryType, 27, &CDlgChartControl::OnHistoryType},
    {L"btn_mainframe_index_page_middle_part_title_*", 27, &CDlgChartControl::OnPeriodButton},
    {L"btn_mainframe_home_page_middle_part_enlarge", SKIN_EVENT_CLICK, &CDlgChartControl::OnEnlarge},
    {L"btn_mainframe_index_page_middle_part_Kline", 27, &CDlgChartControl::OnStyleButton},
    {L"btn_mainframe_index_page_middle_part_american_line", 27, &CDlgChartControl::OnStyleButton},
    {L"btn_mainframe_index_page_middle_part_price_close_line", 27, &CDlgChartControl::OnStyleButton},
    {kIndicatorButton, SKIN_EVENT_CLICK, &CDlgChartControl::OnIndicatorToggle},
    {kStatisticsButton, 15, &CDlgChartControl::OnStatistics},
    {kWatchButton, SKIN_EVENT_CLICK, &CDlgChartControl::OnWatchToggle},
    {L"btn_mainframe_index_page_middle_part_decrease_day", SKIN_EVENT_CLICK, &CDlgChartControl::OnDayStep},
    {L"btn_mainframe_index_page_middle_part_increase_day", SKIN_EVENT_CLICK, &CDlgChartControl::OnDayStep},
    {L"btn_mainframe_index_page_middle_part_draw_line", SKIN_EVENT_CLICK, &CDlgChartControl::OnDrawPalette},
    {nullptr, 0, nullptr}};

BOOL CDlgChartControl::CreateBar(CWnd* parent, UINT id) {
    // The bar starts with an empty rectangle and shows nothing until it is given a size. OnCreate
    // runs inside this call and already reads m_homeMode, which is why the mode is a constructor
    // argument.
    return Create(nullptr, L"chartcontrol", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CDlgChartControl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // The skin layout has to be attached first: the look-ups and visibility calls below find their
    // controls in it by name.
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"right_chart_control_wnd");
    m_title.name = GetPluginByName(m_hWnd, L"static_mainframe_home_page_chart_stock_name");
    m_title.spell = GetPluginByName(m_hWnd, L"static_mainframe_home_page_chart_stock_spell");
    m_title.arrow = GetPluginByName(m_hWnd, L"btn_mainframe_home_page_chart_loss");
    m_title.change = GetPluginByName(m_hWnd, L"static_mainframe_home_page_chart_loss");
    m_title.ratio = GetPluginByName(m_hWnd, L"static_mainframe_home_page_char_rose_value");
    m_title.layout = GetPluginByName(m_hWnd, L"layout_mainframe_home_page_chart_info");
    // The two information layouts exclude each other: mode 1 shows the first, any other mode the
    // second.
    SetControlVisible(m_hWnd, L"layout_mainframe_home_page_chart_info", m_homeMode == 1);
    SetControlVisible(m_hWnd, L"layout_mainframe_tab_chart_information", m_homeMode != 1);
    // The main view's bar is half as wide as a tab's: its name and figures take the periods' room.
    if (m_homeMode == 1) SetControlVisible(m_hWnd, kTitleLayout, false);
    // The watch button follows the list whichever view changes it.
    if (_commonData) _commonData->AddWatchListener(m_hWnd);
    return 0;
}

void CDlgChartControl::OnDestroy() {
    // Undoes the registration made in OnCreate while the handle is still valid, so that the list
    // does not keep the handle of a destroyed window.
    if (_commonData) _commonData->RemoveWatchListener(m_hWnd);
    CWnd::OnDestroy();
}

// The bar owns itself and must be created with new. Its object is gone once the window is
// destroyed, so a holder must neither delete it nor use its pointer after that.
void CDlgChartControl::PostNcDestroy() { delete this; }

BOOL CDlgChartControl::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) {
        g_keyboardWizardArmed = 0;
        // FALSE leaves the message to go on its normal way. The base class is passed over for
        // these three messages and handles the rest.
        return FALSE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CDlgChartControl::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    // Each row of kSkinEvents pairs a control name, which may end in *, and an event code with a
    // member function; the row of nulls ends the table. A new control needs a row there to reach
    // its handler.
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

void CDlgChartControl::Prompt(const std::wstring& text) {
    if (prompt) prompt(m_hWnd, text);
    else showPrompt(m_hWnd, text, false);
}

// The check on this button is the bar's record of which chart type is chosen; no field repeats it.
// ChartOverlays and OnStatistics depend on it.
bool CDlgChartControl::HistoryChecked() const { return ControlCheck(m_hWnd, kHistoryType) != 0; }

void CDlgChartControl::ShowHistoryButtons(bool show) {
    for (const wchar_t* name : kHistoryButtons) SetControlVisible(m_hWnd, name, show);
    // The buttons after them move: the whole row is painted again, the places they left too.
    Plugin_Redraw(GetPluginByName(m_hWnd, L"layout_mainframe_index_page_middle_part"), 0);
}

void CDlgChartControl::UncheckPeriodButtons() {
    for (int period : kPeriods) {
        const std::wstring name = kPeriodPrefix + std::to_wstring(period);
        // Buttons already unchecked are left alone. OnPeriodButton drops events whose param1 is 0,
        // so clearing a check does not ask the owner for a period.
        if (ControlCheck(m_hWnd, name.c_str())) SetControlCheck(m_hWnd, name.c_str(), 0);
    }
}

void CDlgChartControl::TrackMenu(SkinPlugin* button, const wchar_t* popup, const wchar_t* menu) {
    // The menu opens at the button's lower left corner, converted from the bar's client
    // coordinates to the screen. Without a button the empty rectangle puts it at the bar's own
    // upper left corner.
    RECT r = button ? button->GetRect() : RECT{};
    POINT corner = {r.left, r.bottom};
    ::ClientToScreen(m_hWnd, &corner);
    Plugin_TrackPopupMenu(m_hWnd, GetSkinStyle(), popup, menu, corner.x, corner.y, 0);
    if (button) {
        button->ResetState();
        Plugin_Redraw(button, 0);
    }
}

const tagStockBaseIndex* CDlgChartControl::ChosenInstrument(SkinPlugin* item) const {
    // The item carries its instrument's index + 1: matching by the shown name would pick the
    // wrong instrument when two share a name, and a stale item must choose nothing.
    const LONG_PTR data = item ? item->GetUserData() : 0;
    // With 3 instruments the values 1 to 3 give entries 0 to 2, while 0 and 4 give null. The
    // pointer leads into m_menu and is good just until the next fill clears that vector, so
    // callers copy the record before posting it.
    if (data < 1 || (size_t)data > m_menu.size()) return nullptr;
    return &m_menu[(size_t)data - 1];
}

std::vector<tagStockBaseIndex> CDlgChartControl::ChartOverlays() const {
    std::vector<tagStockBaseIndex> overlays;
    // Asks the chart of the checked type, falling back to m_chart when that type's own handle was
    // not set. If the window turns out to be of the other class, the result is an empty list.
    if (HistoryChecked()) {
        if (auto* chart = ChartOf<corvaneHistoryChart>(m_historyChart ? m_historyChart : m_chart))
            chart->GetOverlayStock(overlays);
    } else if (auto* chart = ChartOf<corvaneMinuteChart>(m_minuteChart ? m_minuteChart : m_chart)) {
        chart->GetOverlayStock(overlays);
    }
    return overlays;
}

// ---- overlay menu ----

LRESULT CDlgChartControl::OnOverlayButton(SkinPlugin* button, int, int) {
    TrackMenu(button, L"chart_control_add_stock_menu_wnd", L"chart_control_add_stock_popup_menu");
    return 0;
}

LRESULT CDlgChartControl::OnOverlayFill(SkinPlugin* menu, int, int) {
    // Both are cleared before the look-ups that may fail, so an early return leaves an empty menu
    // rather than the instruments of the one before.
    m_overlayItems = 0;
    m_menu.clear();
    HWND popup = menu ? menu->GetMenuWindow() : nullptr;
    SkinPlugin* templ = popup ? GetPluginByName(popup, L"chart_control_add_stock_menu_wnd_template_1_") : nullptr;
    SkinPlugin* list = popup ? GetPluginByName(popup, L"chart_control_add_stock_popup_menu") : nullptr;
    if (!templ || !list) return 0;
    const std::vector<tagStockBaseIndex> overlays = ChartOverlays();
    SkinPlugin* after = nullptr;   // the items stand before the separator, in watch-list order
    for (const std::string& entry : WatchEntries()) {
        tagStockBaseIndex record{};
        // The instrument on show is left out, since it cannot be laid over itself. Entries that do
        // not resolve are passed over as well.
        if (!ResolveWatchEntry(entry, record) || content::SameInstrument(record, m_current)) continue;
        SkinPlugin* item = Plugin_Clone(templ, list, after);
        // A failed clone is skipped before its record is stored, which keeps records and items in
        // step.
        if (!item) continue;
        m_menu.push_back(record);
        item->SetText(record.wname);
        // The record was added just above, so the size is its index + 1: the first item carries 1,
        // and 0 stays free to mean no instrument.
        item->SetUserData((LONG_PTR)m_menu.size());
        bool overlaid = false;
        for (const tagStockBaseIndex& o : overlays) overlaid = overlaid || content::SameInstrument(o, record);
        if (overlaid) item->SetStyle(kCheckedItemStyle);
        item->SetVisible(TRUE);
        after = item;
        ++m_overlayItems;
    }
    // Comes after the loop because OnOverlaySize computes from m_overlayItems, which must be final
    // by then.
    menu->Remeasure();
    return 0;
}

// The low word is fixed at 93 and the high word grows by 20 per item: 3 items give 25 + 60 = 85.
LRESULT CDlgChartControl::OnOverlaySize(SkinPlugin*, int, int) { return MAKELONG(93, 25 + 20 * m_overlayItems); }

LRESULT CDlgChartControl::OnOverlayChoice(SkinPlugin* item, int, int) {
    const tagStockBaseIndex* chosen = ChosenInstrument(item);
    if (!chosen || !m_chart) return 0;
    bool overlaid = false;
    // The chart is asked again instead of trusting the item's checked style, so the choice between
    // adding and removing follows the overlays it has now.
    for (const tagStockBaseIndex& o : ChartOverlays()) overlaid = overlaid || content::SameInstrument(o, *chosen);
    // The chart deletes the record it is posted.
    auto copy = std::make_unique<tagStockBaseIndex>(*chosen);
    // Ownership passes over only when the post succeeds. If it fails, nobody will receive the
    // pointer and the unique_ptr frees the copy.
    if (::PostMessageW(m_chart, overlaid ? WM_OVERLAY_REMOVE : WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(copy.get()), 1))
        copy.release();
    return 0;
}

LRESULT CDlgChartControl::OnOverlayRemoveAll(SkinPlugin*, int, int) {
    if (m_chart) ::PostMessageW(m_chart, WM_COMMAND, 0xFF0904, 0);
    return 0;
}

// ---- change-stock menu ----

LRESULT CDlgChartControl::OnChangeStockButton(SkinPlugin* button, int, int) {
    const std::vector<std::string> entries = WatchEntries();
    if (entries.empty()) {
        Prompt(L"还没有添加自选股，无法切换!");
        return 0;
    }
    // A single entry blocks the menu just when it is the instrument on show. A single different
    // entry still opens it, as there is something to switch to.
    if (entries.size() == 1 && entries.front() == content::WatchKey(m_current)) {
        Prompt(L"还没有添加其他自选股，无法切换!");
        return 0;
    }
    TrackMenu(button, L"chart_control_change_stock_menu_wnd", L"chart_control_change_stock_popup_menu");
    return 0;
}

LRESULT CDlgChartControl::OnChangeStockFill(SkinPlugin* menu, int, int) {
    // This menu needs no counter of its own: each stored record has an item, so OnChangeStockSize
    // uses the size of m_menu.
    m_menu.clear();
    HWND popup = menu ? menu->GetMenuWindow() : nullptr;
    SkinPlugin* templ = popup ? GetPluginByName(popup, L"chart_control_change_stock_menu_wnd_template_") : nullptr;
    SkinPlugin* list = popup ? GetPluginByName(popup, L"chart_control_change_stock_popup_menu") : nullptr;
    if (!templ || !list) return 0;
    SkinPlugin* after = nullptr;
    for (const std::string& entry : WatchEntries()) {
        tagStockBaseIndex record{};
        if (!ResolveWatchEntry(entry, record)) continue;   // an entry that no longer resolves is left out
        SkinPlugin* item = Plugin_Clone(templ, list, after);
        if (!item) continue;
        m_menu.push_back(record);
        item->SetText(record.wname);
        item->SetUserData((LONG_PTR)m_menu.size());
        // Unlike the overlay menu, this one keeps the instrument on show and marks it as the
        // current choice.
        if (content::SameInstrument(record, m_current)) item->SetStyle(kCheckedItemStyle);
        item->SetVisible(TRUE);
        after = item;
    }
    menu->Remeasure();
    return 0;
}

// The same scheme as the overlay menu with a smaller base: 3 items give 5 + 60 = 65 in the high
// word.
LRESULT CDlgChartControl::OnChangeStockSize(SkinPlugin*, int, int) { return MAKELONG(93, 5 + 20 * (int)m_menu.size()); }

LRESULT CDlgChartControl::OnChangeStockChoice(SkinPlugin* item, int, int) {
    const tagStockBaseIndex* chosen = ChosenInstrument(item);
    // The whole record is compared byte by byte, so one that differs in any field is still posted.
    // m_current is not changed here; it follows when WM_SHOW_STOCK reaches the bar.
    if (!chosen || memcmp(chosen, &m_current, sizeof m_current) == 0 || !m_owner) return 0;
    // The menu's vector is rebuilt by the next menu: the owner is posted a record of its own.
    static content::StableRecords posted;
    ::PostMessageW(m_owner, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(posted.Keep(*chosen)), 21);
    return 0;
}

// ---- mode, period and style ----

LRESULT CDlgChartControl::OnMinuteType(SkinPlugin*, int param1, int) {
    // A param1 of 0 reports a button losing its check. Acting on it would request the mode that is
    // just being left.
    if (!param1) return 0;
    // The first argument of WM_CHART_PERIOD tells the requests apart: 1 for the minute chart, 2
    // for the history chart, 3 for a history period whose number is in the second.
    if (m_owner) ::PostMessageW(m_owner, WM_CHART_PERIOD, 1, 0);
    UncheckPeriodButtons();
    ShowHistoryButtons(false);
    Plugin_Redraw(GetPluginByName(m_hWnd, kTitleLayout), 0);
    return 0;
}

LRESULT CDlgChartControl::OnHistoryType(SkinPlugin*, int param1, int) {
    if (!param1) return 0;
    if (m_owner) ::PostMessageW(m_owner, WM_CHART_PERIOD, 2, 0);
    // No period button is checked here. OnPeriodChanged does that when it is told which period is
    // in use.
    ShowHistoryButtons(true);
    Plugin_Redraw(GetPluginByName(m_hWnd, kTitleLayout), 0);
    return 0;
}

LRESULT CDlgChartControl::OnPeriodButton(SkinPlugin* button, int param1, int) {
    if (!param1 || !button) return 0;
    // Stepping over the prefix is valid because the wildcard row that leads here requires it at
    // the start of the name. A name ending in "200" leaves "200", and 200 is posted.
    const wchar_t* number = button->GetName() + wcslen(kPeriodPrefix);
    wchar_t* end = nullptr;
    const long period = wcstol(number, &end, 10);
    if (end == number || *end) return 0;   // add_stock, change_stock and the layout are not periods
    if (m_owner) ::PostMessageW(m_owner, WM_CHART_PERIOD, 3, period);
    return 0;
}

LRESULT CDlgChartControl::OnEnlarge(SkinPlugin*, int, int) {
    if (WorkspaceFrame* frame = MainWorkspaceFrame())
        frame->OpenEnlargedPage(L"放大窗口", false, false);
    return 0;
}

LRESULT CDlgChartControl::OnStyleButton(SkinPlugin* button, int param1, int) {
    if (!param1 || !button || !m_chart) return 0;
    const std::wstring name = button->GetName();
    // The last command is the fallback for any name but the first two. That holds while three rows
    // of the table lead here; another style button would need its own case.
    const UINT command = name == L"btn_mainframe_index_page_middle_part_Kline"           ? 0xFF0101
                         : name == L"btn_mainframe_index_page_middle_part_american_line" ? 0xFF0102
                                                                                          : 0xFF0103;
    ::PostMessageW(m_chart, WM_COMMAND, command, 0);
    return 0;
}

LRESULT CDlgChartControl::OnIndicatorToggle(SkinPlugin* button, int, int) {
    auto* chart = ChartOf<corvaneHistoryChart>(m_historyChart);
    // The button's text holds the state by naming what a click will do. When it offers to show the
    // indicators they are hidden now; any other text means this click hides them. The text flips
    // even when no history chart is found.
    const bool hide = ControlText(m_hWnd, kIndicatorButton) != L"显示指标";
    SetControlText(m_hWnd, kIndicatorButton, hide ? L"显示指标" : L"隐藏指标", false);
    if (chart) {
        // The flag is written before ResetData, so the reset already works with the new value.
        chart->mainIndicatorFlag = hide ? 0 : 1;
        chart->ResetData(0, 1);
    }
    Plugin_Redraw(button, 0);
    return 0;
}

LRESULT CDlgChartControl::OnStatistics(SkinPlugin*, int param1, int) {
    if (!HistoryChecked()) return 0;
    // Here a param1 of 0 counts as well: it is stored as it comes, so unchecking the button turns
    // the flag off.
    if (auto* chart = ChartOf<corvaneHistoryChart>(m_historyChart)) chart->intervalStatsFlag = param1;
    return 0;
}

// ---- watch list ----

void CDlgChartControl::RefreshWatchButton() {
    // Entries are compared as whole key texts. Without the common data nothing counts as listed
    // and the button offers to add.
    const std::string key = content::WatchKey(m_current);
    bool listed = false;
    if (_commonData)
        for (const std::string& entry : _commonData->m_optStock) listed = listed || entry == key;
    SetControlText(m_hWnd, kWatchButton, listed ? kWatchRemoveText : kWatchAddText);
}

LRESULT CDlgChartControl::OnWatchListChanged(WPARAM, LPARAM) {
    RefreshWatchButton();
    return 0;
}

LRESULT CDlgChartControl::OnWatchToggle(SkinPlugin*, int, int) {
    // An empty code means no instrument has been shown yet, so there is no key to add or remove.
    if (!_commonData || !m_current.code[0]) return 0;
    const std::string key = content::WatchKey(m_current);
    // The button's text may be stale (the instrument was added or removed from another page or
    // a chart's menu since it was shown): the watch list decides. A click asking for what is
    // already so changes nothing and only puts the text right.
    const bool listed = _commonData->SearchOptStock(key) == 1;
    const bool adding = ControlText(m_hWnd, kWatchButton) == kWatchAddText;
    // Equal values mean the text is out of date: it offers to add what is listed (both true) or to
    // remove what is not (both false). When they differ, the click can be carried out.
    if (adding == listed) {
        RefreshWatchButton();
        return 0;
    }
    // Both calls report failure by a nonzero result.
    const int failed = adding ? _commonData->AddOptStock(key) : _commonData->DelOptStock(key);
    if (failed) {
        // The list on disk did not change: the button keeps saying what still can be done.
        Prompt(adding ? L"添加自选失败，请稍后再试!" : L"删除自选失败，请稍后再试!");
        return 0;
    }
    SetControlText(m_hWnd, kWatchButton, adding ? kWatchRemoveText : kWatchAddText);
    return 0;
}

LRESULT CDlgChartControl::OnDayStep(SkinPlugin* button, int, int) {
    if (!button || !m_chart) return 0;
    // A day step is sent as an arrow key, up for back and down for forward, so the chart on show
    // handles it like keyboard input.
    const bool back = wcscmp(button->GetName(), L"btn_mainframe_index_page_middle_part_decrease_day") == 0;
    ::PostMessageW(m_chart, WM_KEY_FORWARD, back ? VK_UP : VK_DOWN, 0);
    return 0;
}

LRESULT CDlgChartControl::OnDrawPalette(SkinPlugin* button, int, int) {
    WorkspaceFrame* frame = MainWorkspaceFrame();
    HWND palette = frame ? frame->DrawPaletteWindow() : nullptr;
    // The button opens the palette but does not close it: one already visible stays where it is.
    if (!palette || !::IsWindow(palette) || ::IsWindowVisible(palette) || !button || !_commonData) return 0;
    RECT r = button->GetRect();
    POINT corner = {r.left, r.bottom};
    ::ClientToScreen(m_hWnd, &corner);
    // Only the size of the kept rectangle is used, while the position comes from the button. Edges
    // of 100 and 300 give a width of 200 wherever the rectangle lay. The palette is shown without
    // being activated, so the focus stays where it was.
    const RECT& kept = _commonData->m_rcSecond;
    ::SetWindowPos(palette, nullptr, corner.x, corner.y, kept.right - kept.left, kept.bottom - kept.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(palette, SW_SHOWNOACTIVATE);
    return 0;
}

// ---- messages from the charts ----

LRESULT CDlgChartControl::OnShowStock(WPARAM wParam, LPARAM) {
    if (!wParam) return 0;
    // The record is copied during the call and stays the sender's, unlike the title record in
    // OnTitleInfo. The watch button is refreshed afterwards because its key is made from
    // m_current.
    m_current = *reinterpret_cast<const tagStockBaseIndex*>(wParam);
    RefreshWatchButton();
    return 0;
}

LRESULT CDlgChartControl::OnPeriodChanged(WPARAM wParam, LPARAM) {
    // A negative result means the period has no place on the bar, 0 stands for the minute chart,
    // and any other value is the number suffix of a period button. The main view's bar keeps its
    // period layout hidden and so ignores the message.
    const int button = content::PeriodButtonForChartPeriod((int)wParam);
    if (button < 0 || m_homeMode == 1) return 0;
    if (button != 0) {
        SetControlCheck(m_hWnd, kHistoryType, 1);
        SetControlCheck(m_hWnd, kMinuteType, 0);
        UncheckPeriodButtons();
        const std::wstring name = kPeriodPrefix + std::to_wstring(button);
        // A period without a button in the layout leaves all of them unchecked, with the history
        // type still chosen.
        if (GetPluginByName(m_hWnd, name.c_str())) SetControlCheck(m_hWnd, name.c_str(), 1);
        ShowHistoryButtons(true);
    } else {
        SetControlCheck(m_hWnd, kMinuteType, 1);
        SetControlCheck(m_hWnd, kHistoryType, 0);
        UncheckPeriodButtons();
        ShowHistoryButtons(false);
    }
    if (SkinPlugin* layout = GetPluginByName(m_hWnd, kTitleLayout)) {
        // The row is laid out before it is painted, because controls may have been shown or hidden
        // just above.
        layout->Relayout();
        Plugin_Redraw(layout, 0);
    }
    Plugin_Redraw(GetPluginByName(m_hWnd, kIndicatorButton), 0);
    Plugin_Redraw(GetPluginByName(m_hWnd, kStatisticsButton), 0);
    return 0;
}

LRESULT CDlgChartControl::OnTitleInfo(WPARAM wParam, LPARAM lParam) {
    // The record is the bar's to free whatever it shows.
    std::unique_ptr<tagChartTitleInfo> info(reinterpret_cast<tagChartTitleInfo*>(lParam));
    // The sender allocates the record with new. Returning here also frees it, so bars that show no
    // figures do not leak one per tick.
    if (wParam != 1 || !info || m_homeMode != 1) return 0;
    // Each text is cut to at most 19 characters and terminated before it is compared or shown. The
    // stored record was cut in the same way, so the two stay comparable.
    info->name[19] = 0;
    info->code[19] = 0;
    // The same record written with the same decimals shows the same texts: nothing to set or paint.
    const int decimals = StockPriceDecimals(m_current);
    if (decimals == m_titleDecimals && memcmp(info.get(), &m_titleShown, sizeof m_titleShown) == 0) return 0;
    // A tick of the shown instrument moves its figures and perhaps its direction: only those
    // controls are painted again (each has a fixed width and draws within itself). Anything else
    // (the first record, another instrument, other decimals) paints the whole info layout.
    const tagChartTitleInfo& was = m_titleShown;
    const bool whole = decimals != m_titleDecimals || info->noQuote || was.noQuote ||
                       memcmp(info->name, was.name, sizeof was.name) != 0 ||
                       memcmp(info->code, was.code, sizeof was.code) != 0;
    std::vector<SkinPlugin*> changed;
    if (!whole) {
        // A new direction affects both the arrow and the style of the change, so both are painted
        // again. The else keeps the change from being listed twice when its figure moved too. If
        // just the figure goes from 0.10 to 0.12, the arrow is left alone.
        if (info->direction != was.direction) changed.insert(changed.end(), {m_title.arrow, m_title.change});
        else if (info->change != was.change) changed.push_back(m_title.change);
        if (info->changeRatio != was.changeRatio) changed.push_back(m_title.ratio);
    }
    // The name "was" refers to this very field, so every comparison with the old record has to be
    // finished before it is overwritten.
    m_titleShown = *info;
    m_titleDecimals = decimals;
    // Every control below lies in the info layout: it is painted with the bar's next paint.
    if (m_title.name) m_title.name->SetText(info->name);
    if (m_title.spell) m_title.spell->SetText(info->code);
    // Without a quote just the name and code are written; the figure controls are not touched.
    if (!info->noQuote) {
        SkinPlugin* const arrow = m_title.arrow;
        SkinPlugin* const change = m_title.change;
        SkinPlugin* const ratio = m_title.ratio;
        if (info->direction > 0) {
            if (arrow) arrow->SetImage(L"chart_control_increase");
            if (change) change->SetStyle(L"mainframe_index_page_middle_part_consult_title_red_style");
        } else if (info->direction < 0) {
            if (arrow) arrow->SetImage(L"chart_control_lose");
            if (change) change->SetStyle(L"mainframe_index_page_middle_part_consult_title_green_style");
        }
        if (change) change->SetText(content::FormatChange(info->change, decimals).c_str());
        if (ratio) {
            if (info->changeRatio > 0) ratio->SetStyle(L"mainframe_index_page_middle_part_consult_title_red_style");
            else if (info->changeRatio < 0) ratio->SetStyle(L"mainframe_index_page_middle_part_consult_title_green_style");
            else ratio->SetStyle(L"mainframe_index_page_middle_part_consult_title_text_style");
            // The formatted text is a temporary that lives until the end of the whole statement,
            // so its pointer stays valid during SetText.
            ratio->SetText(info->changeRatio == 0 ? L"0.00%" : content::FormatRatio(info->changeRatio).c_str());
        }
    }
    // The layout's repaint covers all the title controls, and the list of changed ones is empty in
    // this case.
    if (whole) {
        Plugin_Redraw(m_title.layout, 0);
        return 0;
    }
    // The list may hold null for controls that were not found in the layout, hence the test before
    // each repaint.
    for (SkinPlugin* control : changed)
        if (control) Plugin_Redraw(control, 0);
    return 0;
}
