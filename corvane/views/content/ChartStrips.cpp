/*
 * Puts three small skinned windows beside a history chart and translates between skin events and
 * window messages. Each window attaches its skin layout in OnCreate, and OnSkinNotify hands its
 * notifications to a table of handlers. The line strip works in both directions: a pressed radio
 * becomes a WM_COMMAND for the target chart, and a formula message from outside checks the
 * matching radio. The news strip reports its new height through a callback, while the statistics
 * window fills its texts from a structure passed by message. The strips delete themselves with
 * their windows; the statistics window is merely hidden on closing and belongs to its creator.
 */
#include "ChartStrips.h"

#include <cwchar>
#include <string>

#include "ContentRules.h"
#include "SkinHelpers.h"
#include "historyseries.h"
#include "quormathbase.h"
#include "quormessages.h"

namespace {
// Common start of the radio names; the rest of a name is the button number. OnVariety cuts this
// prefix off and OnFormulaChanged puts it back, so it has to agree with the pattern in
// kSkinEvents.
constexpr const wchar_t* kVarietyPrefix = L"btn_chart_line_varieties_control_";
}

// ---- line-variety strip ----

BEGIN_MESSAGE_MAP(CChartLineControl, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CChartLineControl::OnSkinNotify)
    ON_MESSAGE(WM_PANE_FORMULA_CHANGED, &CChartLineControl::OnFormulaChanged)
END_MESSAGE_MAP()

const SkinEventRow<CChartLineControl> CChartLineControl::kSkinEvents[] = {
    {L"btn_chart_line_varieties_control_*", SKIN_EVENT_RADIO, &CChartLineControl::OnVariety},
    {nullptr, 0, nullptr}};

// The strip starts with an empty rectangle and gets its real place from the parent's layout.
BOOL CChartLineControl::CreateStrip(CWnd* parent, UINT id) {
    return Create(nullptr, L"LineControl", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

int CChartLineControl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // The skin needs an existing window handle, so it is attached after the base class has
    // accepted the creation. Returning -1 above makes the window creation fail.
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"chart_line_varieties_control_wnd");
    return 0;
}

// Runs after the window is gone and frees the object, so a strip must be created with new and must
// not be deleted by its owner while its window lives.
void CChartLineControl::PostNcDestroy() { delete this; }

LRESULT CChartLineControl::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

// Turns the pressed radio into an indicator command. The number is read from the end of the
// button's name: a name ending in "control_5" gives n = 5 and command 0xFF030C.
LRESULT CChartLineControl::OnVariety(SkinPlugin* button, int param1, int) {
    // A zero param1 is ignored, so a radio that reports being unchecked sends no command.
    if (!param1 || !button) return 0;
    // Stepping over the prefix is valid because the table row lets names through by that same
    // prefix.
    const wchar_t* number = button->GetName() + wcslen(kVarietyPrefix);
    wchar_t* end = nullptr;
    const long n = wcstol(number, &end, 10);
    // Both tests are needed: end == number means there were no digits, and a character left at end
    // means something follows them. Either gives 0, as does a number outside 1..16, and nothing is
    // posted.
    const UINT command = end != number && !*end ? content::LineCommandForButton((int)n) : 0;
    if (command && m_target) ::PostMessageW(m_target, WM_COMMAND, command, 0);
    return 0;
}

// The opposite direction of OnVariety: wParam is an indicator number, and the strip marks its
// button without sending a command itself. Indicator 8, for example, belongs to button 2, so the
// radio ending in "control_2" is checked.
LRESULT CChartLineControl::OnFormulaChanged(WPARAM wParam, LPARAM) {
    wchar_t name[64];
    swprintf(name, 64, L"%ls%d", kVarietyPrefix, content::LineButtonForFormula((int)wParam));
    // The old marks are cleared after the new button is known to exist; if the skin lacks it, the
    // previous selection stays.
    if (GetPluginByName(m_hWnd, name)) {
        // Checking one radio of the group leaves the others unchecked.
        if (SkinPlugin* layout = GetPluginByName(m_hWnd, L"layout_chart_line_varieties_control_VOL"))
            for (int i = 0; i < layout->GetChildCount(); ++i)
                if (SkinPlugin* c = layout->GetChildAt(i)) c->SetCheck(0);
        // Must follow the loop, which also clears this button when it is a child of the layout.
        SetControlCheck(m_hWnd, name, 1);
    }
    Plugin_Redraw(GetPluginByName(m_hWnd, L"layout_chart_line_varieties_control_VOL"), 0);
    return 0;
}

// ---- news strip ----

BEGIN_MESSAGE_MAP(CChartNewsInfo, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CChartNewsInfo::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CChartNewsInfo> CChartNewsInfo::kSkinEvents[] = {
    {L"radio_chart_news_information_1", SKIN_EVENT_RADIO, &CChartNewsInfo::OnTab},
    {L"radio_chart_news_information_2", SKIN_EVENT_RADIO, &CChartNewsInfo::OnTab},
    {L"chk_radio_chart_news_information", SKIN_EVENT_CHECK, &CChartNewsInfo::OnCollapse},
    {nullptr, 0, nullptr}};

// As with the line strip, the empty rectangle is replaced by the parent's layout.
BOOL CChartNewsInfo::CreateStrip(CWnd* parent, UINT id) {
    return Create(nullptr, L"NewsControl", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

int CChartNewsInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"chart_control_bottom_news_information_wnd");
    return 0;
}

// The object goes with its window, together with the heightChanged callback it holds.
void CChartNewsInfo::PostNcDestroy() { delete this; }

LRESULT CChartNewsInfo::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

// The two tabs are accepted but change nothing here.
LRESULT CChartNewsInfo::OnTab(SkinPlugin*, int, int) { return 0; }

// A non-zero param1 means collapsed and reports 31, zero reports 228. The strip does not resize
// itself; whoever set heightChanged must place it again.
LRESULT CChartNewsInfo::OnCollapse(SkinPlugin*, int param1, int) {
    // An unset std::function would throw when called, hence the test.
    if (heightChanged) heightChanged(param1 ? kCollapsedHeight : kExpandedHeight);
    return 0;
}

// ---- interval statistics ----

BEGIN_MESSAGE_MAP(CDlgChartTotal, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgChartTotal::OnSkinNotify)
    ON_MESSAGE(WM_INTERVAL_STATS, &CDlgChartTotal::OnStats)
END_MESSAGE_MAP()

const SkinEventRow<CDlgChartTotal> CDlgChartTotal::kSkinEvents[] = {
    {L"btn_interval_statistics_close", SKIN_EVENT_CLICK, &CDlgChartTotal::OnCloseButton},
    {nullptr, 0, nullptr}};

// The owner is the root window rather than the view, because a popup belongs to a top-level
// window. Without WS_VISIBLE it stays hidden until someone shows it.
BOOL CDlgChartTotal::CreateTotal(CWnd* owner) {
    HWND top = owner ? ::GetAncestor(owner->m_hWnd, GA_ROOT) : nullptr;
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, L"区间统计", WS_POPUP, CRect(0, 0, 0, 0), CWnd::FromHandle(top), 0);
}

int CDlgChartTotal::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"dlg_interval_statistics_wnd");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    RECT r = {};
    ::GetClientRect(m_hWnd, &r);
    // Taken after the skin is attached, so that a size set by the skin is the one ClientSize
    // returns. It is measured once and does not follow later resizing.
    m_size = {r.right - r.left, r.bottom - r.top};
    return 0;
}

LRESULT CDlgChartTotal::OnSkinNotify(WPARAM wParam, LPARAM lParam) {
    return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
}

// Shared end of the close button and Esc. The window is hidden, not destroyed, so the same handle
// can be shown again with new figures.
void CDlgChartTotal::CloseAndTell() {
    ShowWindow(SW_HIDE);
    // Posted rather than sent, so the chart reacts after this handler has returned.
    if (m_notify) ::PostMessageW(m_notify, WM_INTERVAL_STATS_CLOSED, 0, 0);
}

LRESULT CDlgChartTotal::OnCloseButton(SkinPlugin*, int, int) {
    CloseAndTell();
    return 0;
}

// Esc is caught before dispatch, so it also works while a child control has the focus. TRUE marks
// the message as used up.
BOOL CDlgChartTotal::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        CloseAndTell();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// Fills the window from the structure lParam points to. The pointer is used during this call and
// not stored, so the sender has to keep the structure alive until the handler returns.
LRESULT CDlgChartTotal::OnStats(WPARAM, LPARAM lParam) {
    const auto* info = reinterpret_cast<const tagPreiodCountInfo*>(lParam);
    if (!info) return 0;
    // Decides whether both moments are shown with hours and minutes or as a date alone.
    const bool minutes = info->minuteFlag != 0;
    SetControlText(m_hWnd, L"static_interval_statistics_strat_time",
                   content::FormatStatsMoment(info->startDate, info->startTime, minutes), false);
    SetControlText(m_hWnd, L"static_interval_statistics_end_time",
                   content::FormatStatsMoment(info->endDate, info->endTime, minutes), false);
    SetControlText(m_hWnd, L"static_interval_statistics_total", std::to_wstring(info->barCount), false);
    const struct {
        const wchar_t* name;
        double value;
    } prices[] = {{L"static_interval_statistics_text_1_2", info->previousClose},
                  {L"static_interval_statistics_text_1_4", info->highest},
                  {L"static_interval_statistics_text_1_6", info->lowest},
                  {L"static_interval_statistics_text_2_2", info->endClose},
                  {L"static_interval_statistics_text_2_4", info->averagePrice}};
    // The prices are raw integers scaled by info->decimals. With decimals outside 0..3
    // FormatStatsPrice returns false and the field keeps its former text.
    for (const auto& p : prices) {
        std::wstring text;
        if (content::FormatStatsPrice(p.value, info->decimals, text)) SetControlText(m_hWnd, p.name, text, false);
    }
    SetControlText(m_hWnd, L"static_interval_statistics_text_2_6", content::FormatRatio(info->amplitude), false);
    wchar_t amount[kQuorFormatChars];
    SetControlText(m_hWnd, L"static_interval_statistics_text_3_2", quorFormatString2(amount, info->volume), false);
    SetControlText(m_hWnd, L"static_interval_statistics_text_3_4", quorFormatString2(amount, info->amount), false);
    if (SkinPlugin* change = GetPluginByName(m_hWnd, L"static_interval_statistics_text_4_2")) {
        // Positive, negative and remaining values get separate styles. Zero lands in the last one,
        // and so does a NaN, since both comparisons are false for it; its text is then "-".
        change->SetStyle(info->changeRatio > 0   ? L"minute_chart_frame_wnd_left_red_style"
                         : info->changeRatio < 0 ? L"minute_chart_frame_wnd_left_green_style"
                                                 : L"about_us_dlg_text_style");
        change->SetText(content::FormatRatio(info->changeRatio).c_str());
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}
