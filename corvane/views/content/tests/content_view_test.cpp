// The content views as their neighbours drive them: recorder modules stand in for the lists and
// charts (the same window classes), a recorder window is the main frame. What is checked is what
// the views show and what they post to whom.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "CDlgChartControl.h"
#include "CRightFuturesInfoWnd.h"
#include "ChartStrips.h"
#include "ContentViews.h"
#include "SkinHelpers.h"
#include "WorkspaceFrame.h"
#include "quiet_workspace_frame.h"
#include "quorModuleWnd.h"
#include "quorcharttitle.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "historyseries.h"
#include "quormessages.h"
#include "dib_surface.h"
#include "testkit.h"

namespace {

struct Received {
    HWND window;
    UINT msg;
    tagStockBaseIndex record;   // copied on arrival, as a chart does
    LPARAM lParam;
    WPARAM wParam;
};
std::vector<Received> g_received;

// Records what a list or a chart module is sent and remembers the instrument it was shown.
class RecorderModule : public quorModuleWnd {
public:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SHOW_STOCK && wParam) {
            shown = *reinterpret_cast<const tagStockBaseIndex*>(wParam);
            g_received.push_back({hwnd, msg, shown, lParam, 0});
            return 0;
        }
        if (msg == WM_KEYDOWN) g_received.push_back({hwnd, msg, {}, lParam, wParam});
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        g_received.push_back({hwnd, WM_COMMAND, {}, lParam, wParam});
        return 0;
    }
    void OnShowWindow(int show) override {
        g_received.push_back({hwnd, WM_SHOWWINDOW, {}, 0, (WPARAM)show});
        quorModuleWnd::OnShowWindow(show);
    }
    tagStockBaseIndex shown{};
};
quorModuleWnd* MakeRecorder(const wchar_t*) { return new RecorderModule; }

tagStockBaseIndex Stock(int market, int type, const char* code, const wchar_t* name, int listPos = 0) {
    tagStockBaseIndex r{};
    r.key = (uint64_t)market | ((uint64_t)type << 8) | (2ull << 16);
    strncpy(r.code, code, sizeof r.code - 1);
    wcsncpy(r.wname, name, 20);
    r.listPos = (uint16_t)listPos;
    return r;
}

bool Shown(HWND w) { return w && (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// A market tab whose chart instruments are what the recorder charts were last shown.
class TestBasicView : public CBasicView {
public:
    using CBasicView::CBasicView;
    std::vector<tagStockBaseIndex> rows;

protected:
    const tagStockBaseIndex* ChartInstrument(HWND chart) const override {
        auto* r = chart ? dynamic_cast<RecorderModule*>(quorModuleWnd::FromHandle(chart)) : nullptr;
        return r && r->shown.code[0] ? &r->shown : nullptr;
    }
    std::vector<tagStockBaseIndex> ListRows(HWND) const override { return rows; }
};

class TestMainView : public CMainFrameView {
public:
    std::vector<tagStockBaseIndex> rows;

protected:
    const tagStockBaseIndex* ChartInstrument(HWND chart) const override {
        auto* r = chart ? dynamic_cast<RecorderModule*>(quorModuleWnd::FromHandle(chart)) : nullptr;
        return r && r->shown.code[0] ? &r->shown : nullptr;
    }
    std::vector<tagStockBaseIndex> ListRows(HWND) const override { return rows; }
};

class ContentViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const wchar_t* cls : {L"@QUORBASICLIST", L"@QUORBASICMUTILLIST", L"@MinuteChart_corvane", L"@HistoryChart_corvane"})
            uwpMyRegister(cls, &MakeRecorder, 0, 0);
        style_ = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style_, nullptr) << SkinGetLastError();
        SetSkinStyle(style_);
        if (!_dataQuote) _dataQuote = new quorQuoteData;
        if (!_commonData) _commonData = new quorCommonData;
    }
    static void TearDownTestSuite() {
        SetSkinStyle(nullptr);
        ReleaseStyle(style_);
    }
    void SetUp() override {
        g_received.clear();
        parent_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1000, 600, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(::IsWindow(parent_)) << GetLastError();
        ASSERT_TRUE(::IsWindow(frame_.hwnd()));
    }
    void TearDown() override {
        if (parent_) ::DestroyWindow(parent_);
    }

    template <class View>
    View* Make(View* view, int id) {
        EXPECT_TRUE(view->CreateView(CWnd::FromHandle(parent_), (UINT)id));
        ::MoveWindow(view->m_hWnd, 0, 0, 1000, 600, TRUE);
        return view;
    }
    // Pumps, then what `window` was posted as WM_SHOW_STOCK, in order.
    std::vector<Received> ShowsTo(HWND window) {
        testkit::PumpPending();
        std::vector<Received> out;
        for (const Received& r : g_received)
            if (r.window == window && r.msg == WM_SHOW_STOCK) out.push_back(r);
        return out;
    }
    std::vector<WPARAM> CommandsTo(HWND window) {
        testkit::PumpPending();
        std::vector<WPARAM> out;
        for (const Received& r : g_received)
            if (r.window == window && r.msg == WM_COMMAND) out.push_back(r.wParam);
        return out;
    }
    std::wstring LastTitle() {
        testkit::PumpPending();
        std::wstring title;
        for (const auto& m : frame_.messages())
            if (m.msg == WM_LIST_TITLE) title = reinterpret_cast<const wchar_t*>(m.lParam);
        return title;
    }

    static HSKINSTYLE style_;
    testkit::RecorderWindow frame_;   // the main frame
    HWND parent_ = nullptr;
};
HSKINSTYLE ContentViewTest::style_ = nullptr;

TEST_F(ContentViewTest, MarketTabRoutesListToMinuteChartToKLineAndBack) {
    auto* view = Make(new TestBasicView(1000, frame_.hwnd()), 1000);
    ASSERT_NE(view->MinuteChart(), nullptr);
    ASSERT_NE(view->HistoryChart(), nullptr);
    // A tab starts on its list: precious metals, both charts hidden.
    EXPECT_EQ(view->ChartMode(), 0);
    EXPECT_TRUE(Shown(view->ListWindow(6)));
    EXPECT_FALSE(Shown(view->MinuteChart()));
    EXPECT_FALSE(Shown(view->ChartBar()->m_hWnd));

    // Enter / F5 on a list row: the list asks for the minute chart (source 1).
    tagStockBaseIndex row = Stock(1, 0, "600000", L"浦发银行");
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&row), 1);
    row = Stock(2, 0, "000002", L"万科A");   // the list re-fills its row before the chart reads it
    auto minute = ShowsTo(view->MinuteChart());
    ASSERT_EQ(minute.size(), 1u);
    EXPECT_STREQ(minute[0].record.code, "600000");
    EXPECT_EQ(minute[0].lParam, 1);
    EXPECT_EQ(view->ChartMode(), 1);
    EXPECT_TRUE(Shown(view->MinuteChart()));
    EXPECT_FALSE(Shown(view->HistoryChart()));
    EXPECT_FALSE(Shown(view->ListWindow(6)));
    EXPECT_TRUE(Shown(view->ChartBar()->m_hWnd));
    EXPECT_EQ(view->CurrentModuleWindow(), view->MinuteChart());
    EXPECT_EQ(LastTitle(), L"浦发银行");
    // The quote panel beside the chart shows it too, and is shown.
    auto* panel = dynamic_cast<CRightFuturesInfoWnd*>(CWnd::FromHandle(::FindWindowExW(view->m_hWnd, nullptr, nullptr, L"control")));
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->Current().code, "600000");
    EXPECT_TRUE(Shown(panel->m_hWnd));

    // Enter / F5 in the minute chart: the chart asks for the K-line of what it shows (source 2).
    tagStockBaseIndex current = minute[0].record;
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&current), 2);
    auto history = ShowsTo(view->HistoryChart());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_STREQ(history[0].record.code, "600000");
    EXPECT_EQ(history[0].lParam, 2);
    EXPECT_TRUE(Shown(view->HistoryChart()));
    EXPECT_TRUE(Shown(view->LineStrip()->m_hWnd));
    EXPECT_FALSE(Shown(view->MinuteChart()));
    EXPECT_EQ(view->ChartBar()->Chart(), view->HistoryChart());

    // Back to the list (source 0): the list of the instrument's type (stock) with its title.
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&current), 0);
    EXPECT_EQ(view->ChartMode(), 0);
    EXPECT_EQ(view->ListType(), 0);
    EXPECT_TRUE(Shown(view->ListWindow(0)));
    EXPECT_FALSE(Shown(view->HistoryChart()));
    EXPECT_EQ(LastTitle(), L"股票");
    view->DestroyWindow();
}

TEST_F(ContentViewTest, ChartBarPeriodsSwitchToTheKLineAndCommandIt) {
    auto* view = Make(new TestBasicView(1001, frame_.hwnd()), 1001);
    tagStockBaseIndex row = Stock(1, 0, "600000", L"浦发银行");
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&row), 1);
    testkit::PumpPending();
    g_received.clear();

    // Month from the minute chart: the history chart is shown, handed the minute chart's
    // instrument and then told the period.
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 3, 3000);
    EXPECT_EQ(view->ChartMode(), 2);
    EXPECT_EQ(view->PendingCommand(), 0xFF0003);
    auto history = ShowsTo(view->HistoryChart());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_STREQ(history[0].record.code, "600000");
    EXPECT_EQ(CommandsTo(view->HistoryChart()), std::vector<WPARAM>({0xFF0003}));

    // A value outside the table commands nothing; minute mode clears the pending command.
    g_received.clear();
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 3, 7);
    EXPECT_TRUE(CommandsTo(view->HistoryChart()).empty());
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 1, 0);
    EXPECT_EQ(view->ChartMode(), 1);
    EXPECT_EQ(view->PendingCommand(), 0);
    EXPECT_TRUE(Shown(view->MinuteChart()));
    view->DestroyWindow();
}

TEST_F(ContentViewTest, CategoriesShowTheirListOrNothingButTheTitle) {
    auto* view = Make(new TestBasicView(1002, frame_.hwnd()), 1002);
    struct Case { int category; int slot; const wchar_t* title; } cases[] = {
        {5, 0, L"股票"}, {6, 1, L"指数"}, {4, 2, L"期货"}, {2, -1, L"商品"}, {3, -1, L"外汇"}, {7, 5, L"自选"}, {1, 6, L"贵金属"},
    };
    for (const Case& c : cases) {
        ::SendMessageW(view->m_hWnd, WM_MARKET_CATEGORY, (WPARAM)c.category, 0);
        for (int slot = 0; slot < content::kListSlots; ++slot)
            EXPECT_EQ(Shown(view->ListWindow(slot)), slot == c.slot) << c.category << " slot " << slot;
        EXPECT_EQ(LastTitle(), c.title);
    }
    view->DestroyWindow();
}

TEST_F(ContentViewTest, NextAtTheEndOfTheListFallsBackToTheMarketsCodeList) {
    const tagStockBaseIndex market[] = {Stock(1, 0, "600000", L"甲", 0), Stock(1, 3, "000001", L"指", 1),
                                        Stock(1, 0, "600004", L"乙", 2), Stock(1, 0, "600006", L"丙", 3)};
    ASSERT_EQ(_dataQuote->SetStockCodeList(1, market, 4, 16), 1);
    auto* view = Make(new TestBasicView(1003, frame_.hwnd()), 1003);
    view->rows = {market[0], market[2]};
    tagStockBaseIndex shown = market[0];
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&shown), 1);
    testkit::PumpPending();
    g_received.clear();

    // In the list: the next row.
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&shown), 23);
    auto next = ShowsTo(view->MinuteChart());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_STREQ(next[0].record.code, "600004");
    EXPECT_EQ(next[0].lParam, 23);
    // The step starts the delayed load: its 30 ms timer counts from then (how far it has counted
    // by now depends on the machine's load).
    EXPECT_TRUE(testkit::PumpUntil([&] { return view->DelayCounter() > 0; }, 10000)) << "no delayed load started";
    // On the last row: the market's next instrument of the same type.
    g_received.clear();
    shown = market[2];
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&shown), 23);
    next = ShowsTo(view->MinuteChart());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_STREQ(next[0].record.code, "600006");
    // Before the first row: nothing (the code list would have 600000 before it).
    g_received.clear();
    view->rows = {market[2], market[3]};
    shown = market[2];
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&shown), 22);
    EXPECT_TRUE(ShowsTo(view->MinuteChart()).empty());
    // Not in the list: the market's next instrument of the same type, past the index.
    view->rows.clear();
    shown = market[0];
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&shown), 23);
    next = ShowsTo(view->MinuteChart());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_STREQ(next[0].record.code, "600004");
    view->DestroyWindow();
    _dataQuote->SetStockCodeList(1, nullptr, 0, 0);
}

TEST_F(ContentViewTest, MainViewShowsListAndChartSideBySide) {
    auto* view = Make(new TestMainView, 100);
    EXPECT_EQ(view->ChartMode(), 1);
    EXPECT_TRUE(Shown(view->ListWindow(6)));
    EXPECT_TRUE(Shown(view->MinuteChart()));
    RECT list = {}, chart = {};
    ::GetWindowRect(view->ListWindow(6), &list);
    ::GetWindowRect(view->MinuteChart(), &chart);
    EXPECT_EQ(chart.left, list.right);   // chart right of the list

    // The information panel under the chart and the live news on the right, where the layout says.
    const content::MainLayout layout = content::LayoutMain(1000, 600);
    const struct { const wchar_t* name; content::Box box; } panels[] = {{L"infomation", layout.information},
                                                                        {L"livenews", layout.liveNews}};
    for (const auto& p : panels) {
        HWND panel = ::FindWindowExW(view->m_hWnd, nullptr, nullptr, p.name);
        ASSERT_TRUE(panel) << p.name;
        EXPECT_TRUE(Shown(panel)) << p.name;
        RECT r = {};
        ::GetWindowRect(panel, &r);
        ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, p.box.x) << p.name;
        EXPECT_EQ(r.top, p.box.y) << p.name;
        EXPECT_EQ(r.right - r.left, p.box.w) << p.name;
        EXPECT_EQ(r.bottom - r.top, p.box.h) << p.name;
    }
    EXPECT_EQ(::GetDlgCtrlID(::FindWindowExW(view->m_hWnd, nullptr, nullptr, L"infomation")), 1002);
    EXPECT_NE(view->InformationPanel(), nullptr);
    EXPECT_NE(view->LiveNewsPanel(), nullptr);

    // A list click shows the instrument in the chart of the mode; the list stays.
    tagStockBaseIndex row = Stock(1, 0, "600000", L"浦发银行");
    ::SendMessageW(view->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&row), 4);
    auto minute = ShowsTo(view->MinuteChart());
    ASSERT_EQ(minute.size(), 1u);
    EXPECT_EQ(minute[0].lParam, 1);
    EXPECT_TRUE(Shown(view->ListWindow(6)));

    // Previous / next moving the list's highlight is shown with the real list (content_flow_test).

    // Switching to the K-line copies the instrument only into an empty history chart.
    g_received.clear();
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 2, 0);
    EXPECT_EQ(ShowsTo(view->HistoryChart()).size(), 1u);
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 1, 0);
    g_received.clear();
    ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, 2, 0);
    EXPECT_TRUE(ShowsTo(view->HistoryChart()).empty());
    EXPECT_TRUE(Shown(view->HistoryChart()));
    EXPECT_FALSE(Shown(view->MinuteChart()));
    view->DestroyWindow();
}

// A chart gives its live subscription back while its page is behind another and takes it again
// when it is shown: coming back to the main view must show its chart afresh, in either mode.
TEST_F(ContentViewTest, TheMainViewsChartIsShownAfreshWhenItsPageComesBack) {
    auto* view = Make(new TestMainView, 100);
    view->ShowWindow(SW_SHOW);
    const struct {
        const char* what;
        WPARAM period;   // WM_CHART_PERIOD: 1 the minute chart, 2 the K-line
        HWND chart;
    } cases[] = {{"minute chart", 1, view->MinuteChart()}, {"K-line", 2, view->HistoryChart()}};
    for (const auto& c : cases) {
        ::SendMessageW(view->m_hWnd, WM_CHART_PERIOD, c.period, 0);
        ASSERT_TRUE(Shown(c.chart)) << c.what;
        view->ShowWindow(SW_HIDE);   // another page in front
        g_received.clear();
        view->ShowWindow(SW_SHOW);   // back to the main view
        testkit::PumpPending();
        bool shownAgain = false;
        for (const Received& r : g_received) shownAgain = shownAgain || (r.window == c.chart && r.msg == WM_SHOWWINDOW && r.wParam);
        EXPECT_TRUE(shownAgain) << c.what;
        EXPECT_TRUE(Shown(c.chart)) << c.what;
    }
    view->DestroyWindow();
}

TEST_F(ContentViewTest, AnEnlargedPageTakesTheMainViewsListOrChart) {
    auto* main = Make(new TestMainView, 100);
    ::SendMessageW(main->m_hWnd, WM_MARKET_CATEGORY, 5, 0);   // stocks
    tagStockBaseIndex row = Stock(1, 0, "600000", L"浦发银行");
    ::SendMessageW(main->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&row), 2);   // K-line
    testkit::PumpPending();

    auto* chartPage = Make(new TestBasicView(1004, frame_.hwnd()), 1004);
    g_received.clear();
    chartPage->FollowView(*main, false);
    EXPECT_EQ(chartPage->ChartMode(), 2);
    EXPECT_EQ(chartPage->ListType(), 0);
    auto shown = ShowsTo(chartPage->HistoryChart());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0].record.code, "600000");
    EXPECT_TRUE(Shown(chartPage->HistoryChart()));

    auto* listPage = Make(new TestBasicView(1005, frame_.hwnd()), 1005);
    listPage->FollowView(*main, true);
    EXPECT_EQ(listPage->ChartMode(), 0);
    EXPECT_TRUE(Shown(listPage->ListWindow(0)));
    EXPECT_EQ(LastTitle(), L"股票");
    listPage->DestroyWindow();
    chartPage->DestroyWindow();
    main->DestroyWindow();
}

class ChartBarTest : public ContentViewTest {
protected:
    void SetUp() override {
        ContentViewTest::SetUp();
        wcsncpy(savedPath_, __optionalStockConfig__, MAX_PATH);
        path_ = home_.path() + L"optional.txt";
        wcsncpy(__optionalStockConfig__, path_.c_str(), MAX_PATH - 1);
        _commonData->m_optStock.clear();
        const tagStockBaseIndex market[] = {Stock(1, 0, "600000", L"浦发银行", 0), Stock(1, 0, "600004", L"白云机场", 1)};
        ASSERT_EQ(_dataQuote->SetStockCodeList(1, market, 2, 16), 1);
        bar_ = new CDlgChartControl(1);
        ASSERT_TRUE(bar_->CreateBar(CWnd::FromHandle(parent_)));
        ::MoveWindow(bar_->m_hWnd, 0, 0, 900, 37, TRUE);
        bar_->SetOwner(frame_.hwnd());
        bar_->prompt = [this](HWND, const std::wstring& text) { prompts_.push_back(text); };
    }
    void TearDown() override {
        bar_->DestroyWindow();
        ContentViewTest::TearDown();
        wcsncpy(__optionalStockConfig__, savedPath_, MAX_PATH);
        _commonData->m_optStock.clear();
        _dataQuote->SetStockCodeList(1, nullptr, 0, 0);
    }
    void ShowInBar(const tagStockBaseIndex& r) {
        ::SendMessageW(bar_->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&r), 1);
    }
    // A title record of 浦发银行 as a chart sends it; the bar frees it.
    void SendTitle(int direction, double change, double ratio) {
        auto* info = new tagChartTitleInfo{};
        wcscpy(info->name, L"浦发银行");
        wcscpy(info->code, L"600000");
        info->direction = direction;
        info->change = change;
        info->changeRatio = ratio;
        ::SendMessageW(bar_->m_hWnd, WM_CHART_TITLE_INFO, 1, reinterpret_cast<LPARAM>(info));
    }
    void Click(const wchar_t* name) { SkinTest_Click(SkinTest_FindControl(bar_->m_hWnd, name)); }
    static void ClickWatch(CDlgChartControl* bar) {
        SkinTest_Click(SkinTest_FindControl(bar->m_hWnd, L"btn_mainframe_index_page_middle_part_add_custom_stock"));
    }
    // A second bar, as another page has it (the caller destroys it); null when it cannot be made.
    CDlgChartControl* MakeOtherBar() {
        auto* other = new CDlgChartControl(1);
        if (!other->CreateBar(CWnd::FromHandle(parent_))) return nullptr;
        ::MoveWindow(other->m_hWnd, 0, 40, 900, 37, TRUE);
        other->SetOwner(frame_.hwnd());
        return other;
    }
    std::wstring WatchText() { return ControlText(bar_->m_hWnd, L"btn_mainframe_index_page_middle_part_add_custom_stock"); }

    testkit::TempHome home_;
    std::wstring path_;
    wchar_t savedPath_[MAX_PATH] = {};
    CDlgChartControl* bar_ = nullptr;
    std::vector<std::wstring> prompts_;
};

TEST_F(ChartBarTest, KeysInTheBarDisarmTheKeyboardWizard) {
    const struct { UINT msg; int armedAfter; BOOL handled; } cases[] = {
        {WM_KEYDOWN, 0, FALSE}, {WM_KEYUP, 0, FALSE}, {WM_CHAR, 0, FALSE}, {WM_MOUSEMOVE, 1, FALSE}};
    for (const auto& c : cases) {
        g_keyboardWizardArmed = 1;
        MSG msg = {bar_->m_hWnd, c.msg, 'A', 0};
        EXPECT_EQ(bar_->PreTranslateMessage(&msg), c.handled) << c.msg;
        EXPECT_EQ(g_keyboardWizardArmed, c.armedAfter) << c.msg;
    }
    g_keyboardWizardArmed = 1;
}

TEST_F(ChartBarTest, WatchListAddAndRemoveRoundTrip) {
    const tagStockBaseIndex stock = Stock(1, 0, "600000", L"浦发银行");
    ShowInBar(stock);
    EXPECT_EQ(WatchText(), kWatchAddText);
    Click(L"btn_mainframe_index_page_middle_part_add_custom_stock");
    EXPECT_EQ(WatchText(), kWatchRemoveText);
    ASSERT_EQ(_commonData->m_optStock.size(), 1u);
    EXPECT_EQ(_commonData->m_optStock.front(), "1_600000_0");
    // The list on disk has it: a fresh load reads it back.
    _commonData->m_optStock.clear();
    ASSERT_EQ(_commonData->GetOptStock(), 0);
    ShowInBar(stock);
    EXPECT_EQ(WatchText(), kWatchRemoveText);
    Click(L"btn_mainframe_index_page_middle_part_add_custom_stock");
    EXPECT_EQ(WatchText(), kWatchAddText);
    EXPECT_TRUE(_commonData->m_optStock.empty());
    EXPECT_TRUE(prompts_.empty());
}

// Two pages show the same instrument; one changes the watch list, the other's button still says
// what it said: its click follows the list, never storing the key twice nor removing what the
// user asked to add.
TEST_F(ChartBarTest, AStaleWatchButtonFollowsTheWatchList) {
    const tagStockBaseIndex stock = Stock(1, 0, "600000", L"浦发银行");
    CDlgChartControl* other = MakeOtherBar();
    ASSERT_NE(other, nullptr);
    auto clickOther = [other] { ClickWatch(other); };
    const struct {
        const char* name;
        bool listedBefore;
        std::function<void()> changeElsewhere;
        const wchar_t* staleText;   // what this bar still says
        bool listedAfter;
    } cases[] = {
        {"added on another page", false, clickOther, kWatchAddText, true},
        {"added from a chart's menu", false, [] { _commonData->AddOptStock("1_600000_0"); }, kWatchAddText, true},
        {"removed on another page", true, clickOther, kWatchRemoveText, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _commonData->m_optStock.clear();
        if (c.listedBefore) _commonData->m_optStock.push_back("1_600000_0");
        ASSERT_EQ(_commonData->UpdateOptStock(), 0);
        ShowInBar(stock);
        ::SendMessageW(other->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stock), 1);
        c.changeElsewhere();
        ASSERT_EQ(WatchText(), c.staleText);
        Click(L"btn_mainframe_index_page_middle_part_add_custom_stock");
        EXPECT_EQ(WatchText(), c.listedAfter ? kWatchRemoveText : kWatchAddText);
        const std::string expected = c.listedAfter ? "1_600000_0\r\n" : "";
        EXPECT_EQ(testkit::ReadFileBytes(path_), expected);
        EXPECT_EQ(_commonData->m_optStock.size(), c.listedAfter ? 1u : 0u);
    }
    EXPECT_TRUE(prompts_.empty());
    other->DestroyWindow();
}

// The watch list changes elsewhere (the watch-list view's Delete and a chart's menu go through
// the store, another page's bar, the list read again from its file): the button follows at once,
// before anyone clicks it.
TEST_F(ChartBarTest, TheWatchButtonFollowsTheWatchListWhereverItChanges) {
    const tagStockBaseIndex stock = Stock(1, 0, "600000", L"浦发银行");
    CDlgChartControl* other = MakeOtherBar();
    ASSERT_NE(other, nullptr);
    auto clickOther = [other] { ClickWatch(other); };
    auto readAgain = [] {   // the file has the instrument, the list in memory not yet
        _commonData->m_optStock.push_back("1_600000_0");
        ASSERT_EQ(_commonData->UpdateOptStock(), 0);
        _commonData->m_optStock.pop_back();
        ASSERT_EQ(_commonData->GetOptStock(), 0);
    };
    const struct {
        const char* name;
        bool listedBefore;
        std::function<void()> change;
        bool listedAfter;
    } cases[] = {
        {"deleted in the watch list", true, [] { ASSERT_EQ(_commonData->DelOptStock("1_600000_0"), 0); }, false},
        {"added from a chart's menu", false, [] { ASSERT_EQ(_commonData->AddOptStock("1_600000_0"), 0); }, true},
        {"removed on another page", true, clickOther, false},
        {"added on another page", false, clickOther, true},
        {"read again from its file", false, readAgain, true},
        {"another entry deleted", true, [] { ASSERT_EQ(_commonData->DelOptStock("1_600004_1"), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _commonData->m_optStock.assign({"1_600004_1"});
        if (c.listedBefore) _commonData->m_optStock.push_back("1_600000_0");
        ASSERT_EQ(_commonData->UpdateOptStock(), 0);
        testkit::PumpPending();
        ShowInBar(stock);
        ::SendMessageW(other->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stock), 1);
        ASSERT_EQ(WatchText(), c.listedBefore ? kWatchRemoveText : kWatchAddText);
        c.change();
        const std::wstring expected = c.listedAfter ? kWatchRemoveText : kWatchAddText;
        EXPECT_TRUE(testkit::PumpUntil([&] { return WatchText() == expected; })) << "the button follows the list";
        EXPECT_EQ(_commonData->SearchOptStock("1_600000_0"), c.listedAfter ? 1 : 0);
    }
    EXPECT_TRUE(prompts_.empty());
    other->DestroyWindow();
}

TEST_F(ChartBarTest, AFailedWatchListChangeKeepsTheTextAndSaysSo) {
    // A watch-list file in a folder that does not exist cannot be written.
    const std::wstring missing = home_.path() + L"nowhere\\optional.txt";
    wcsncpy(__optionalStockConfig__, missing.c_str(), MAX_PATH - 1);
    ShowInBar(Stock(1, 0, "600000", L"浦发银行"));
    Click(L"btn_mainframe_index_page_middle_part_add_custom_stock");
    EXPECT_EQ(WatchText(), kWatchAddText);
    EXPECT_TRUE(_commonData->m_optStock.empty());
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_NE(prompts_[0].find(L"失败"), std::wstring::npos);
}

TEST_F(ChartBarTest, ChangeStockPromptsWithoutOtherWatchListEntries) {
    ShowInBar(Stock(1, 0, "600000", L"浦发银行"));
    Click(L"btn_mainframe_index_page_middle_part_title_change_stock");
    _commonData->m_optStock.push_back("1_600000_0");
    Click(L"btn_mainframe_index_page_middle_part_title_change_stock");
    EXPECT_EQ(prompts_, std::vector<std::wstring>({L"还没有添加自选股，无法切换!", L"还没有添加其他自选股，无法切换!"}));
}

TEST_F(ChartBarTest, AMenuChoiceTakesItsOwnItemsInstrument) {
    // Two watch-list instruments share a name: the choice must not fall on the first of the name.
    const tagStockBaseIndex market[] = {Stock(1, 0, "600000", L"浦发银行", 0), Stock(1, 0, "600004", L"白云机场", 1),
                                        Stock(1, 0, "600006", L"白云机场", 2)};
    ASSERT_EQ(_dataQuote->SetStockCodeList(1, market, 3, 16), 1);
    _commonData->m_optStock = {"1_600000_0", "1_600004_0", "9_999999_0", "1_600006_0"};   // 9_999999 resolves to nothing
    ShowInBar(market[0]);

    // The menu's window, as the menu runner makes it, filled by the bar (event 51).
    HWND popup = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(WindowManager_Attach(style_, popup, L"chart_control_change_stock_menu_wnd"));
    SkinPlugin* menu = GetPluginByName(popup, L"chart_control_change_stock_popup_menu");
    ASSERT_NE(menu, nullptr);
    auto fire = [&](SkinPlugin* control, int event) {
        SkinNotifyInfo info = {event, 0, 0};
        return ::SendMessageW(bar_->m_hWnd, WM_SKIN_NOTIFY, reinterpret_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&info));
    };
    fire(menu, 51);
    ASSERT_EQ(bar_->MenuInstruments().size(), 3u);
    EXPECT_EQ(fire(menu, 50), MAKELONG(93, 5 + 20 * 3));
    SkinPlugin* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = GetPluginByName(popup, (L"chart_control_change_stock_menu_wnd_template_" + std::to_wstring(i)).c_str());
        ASSERT_NE(items[i], nullptr) << i;
    }
    SkinControlInfo info{};
    SkinTest_GetInfo(items[0], &info);
    EXPECT_STREQ(info.style, L"chart_add_stock_menu_checkd");   // the instrument on show is marked
    SkinTest_GetInfo(items[2], &info);
    EXPECT_STREQ(info.text, L"白云机场");

    frame_.Clear();
    fire(items[2], 49);
    fire(items[0], 49);   // the instrument on show: nothing to switch to
    fire(GetPluginByName(popup, L"chart_control_change_stock_menu_wnd_template_"), 49);   // no instrument: nothing
    testkit::PumpPending();
    std::vector<std::string> posted;
    for (const auto& m : frame_.messages())
        if (m.msg == WM_SHOW_STOCK && m.lParam == 21) posted.push_back(reinterpret_cast<const tagStockBaseIndex*>(m.wParam)->code);
    EXPECT_EQ(posted, std::vector<std::string>({"600006"}));
    ::DestroyWindow(popup);
}

namespace {
// A main frame that only has a drawing palette.
class PaletteFrame : public QuietWorkspaceFrame {
public:
    explicit PaletteFrame(HWND palette) : m_palette(palette) {}
    HWND DrawPaletteWindow() const override { return m_palette; }

private:
    HWND m_palette;
};
}  // namespace

// 画线 shows the palette the running frame has, under the button at the size kept for it; with no
// frame it does nothing.
TEST_F(ChartBarTest, TheDrawButtonShowsTheFramesPalette) {
    HWND palette = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"palette", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(::IsWindow(palette));
    const RECT savedKept = _commonData->m_rcSecond;
    _commonData->m_rcSecond = RECT{100, 100, 220, 400};
    const wchar_t kDraw[] = L"btn_mainframe_index_page_middle_part_draw_line";

    SetMainWorkspaceFrame(nullptr);
    Click(kDraw);
    EXPECT_FALSE(::IsWindowVisible(palette)) << "no frame, no palette";

    PaletteFrame frame(palette);
    SetMainWorkspaceFrame(&frame);
    Click(kDraw);
    EXPECT_TRUE(::IsWindowVisible(palette));
    RECT r = {};
    ::GetWindowRect(palette, &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 300);

    SetMainWorkspaceFrame(nullptr);
    _commonData->m_rcSecond = savedKept;
    ::DestroyWindow(palette);
}

TEST_F(ChartBarTest, ModeAndPeriodButtonsTellTheOwner) {
    frame_.Clear();
    Click(L"btn_mainframe_index_page_middle_part_change_history_type");
    Click(L"btn_mainframe_index_page_middle_part_title_3000");
    Click(L"btn_mainframe_index_page_middle_part_change_minute_type");
    testkit::PumpPending();
    std::vector<std::pair<WPARAM, LPARAM>> periods;
    for (const auto& m : frame_.messages())
        if (m.msg == WM_CHART_PERIOD) periods.push_back({m.wParam, m.lParam});
    EXPECT_EQ(periods, (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}, {3, 3000}, {1, 0}}));
    // Minute mode unchecks the period and hides the K-line buttons.
    EXPECT_EQ(ControlCheck(bar_->m_hWnd, L"btn_mainframe_index_page_middle_part_title_3000"), 0);
    SkinControlInfo info{};
    SkinTest_GetInfo(SkinTest_FindControl(bar_->m_hWnd, L"btn_mainframe_index_page_middle_part_Kline"), &info);
    EXPECT_EQ(info.visible, 0);
}

TEST_F(ChartBarTest, TitleRecordsAreFreedAndShownInTheMainView) {
    ShowInBar(Stock(1, 0, "600000", L"浦发银行"));
    struct Case { int direction; double change, ratio; const wchar_t* changeText; const wchar_t* ratioText; const wchar_t* style; } cases[] = {
        {1, 0.25, 0.0123, L"0.25", L"1.23%", L"mainframe_index_page_middle_part_consult_title_red_style"},
        {-1, -0.5, -0.05, L"-0.50", L"-5.00%", L"mainframe_index_page_middle_part_consult_title_green_style"},
        {0, 0, 0, L"0.00", L"0.00%", L"mainframe_index_page_middle_part_consult_title_text_style"},
    };
    for (const Case& c : cases) {
        SendTitle(c.direction, c.change, c.ratio);
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_chart_loss"), c.changeText);
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_char_rose_value"), c.ratioText);
        SkinControlInfo ratio{};
        SkinTest_GetInfo(SkinTest_FindControl(bar_->m_hWnd, L"static_mainframe_home_page_char_rose_value"), &ratio);
        EXPECT_STREQ(ratio.style, c.style);
    }
    // Period values from the chart: 101 checks the week button in a market tab's bar.
    auto* tabBar = new CDlgChartControl(0);
    ASSERT_TRUE(tabBar->CreateBar(CWnd::FromHandle(parent_)));
    ::SendMessageW(tabBar->m_hWnd, WM_CHART_PERIOD_CHANGED, 101, 0);
    EXPECT_EQ(ControlCheck(tabBar->m_hWnd, L"btn_mainframe_index_page_middle_part_title_2000"), 1);
    EXPECT_EQ(ControlCheck(tabBar->m_hWnd, L"btn_mainframe_index_page_middle_part_change_history_type"), 1);
    // Outside the main view the bar shows no figures but still frees the record.
    ::SendMessageW(tabBar->m_hWnd, WM_CHART_TITLE_INFO, 1, reinterpret_cast<LPARAM>(new tagChartTitleInfo{}));
    tabBar->DestroyWindow();
}

// A chart sends its title on every tick. A record like the one shown leaves the bar alone (no
// text set, nothing to paint); any field that differs is shown, and the bar is painted again.
TEST_F(ChartBarTest, TitleRecordsRepaintTheBarOnlyWhenTheyChange) {
    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);   // a hidden window keeps no region to paint
    ShowInBar(Stock(1, 0, "600000", L"浦发银行"));
    testkit::PumpPending();
    struct Case { const wchar_t* name; int direction; double change, ratio; int noQuote; bool repaint; const wchar_t* nameText; const wchar_t* changeText; const wchar_t* ratioText; } cases[] = {
        {L"浦发银行", 1, 10.25, 0.0123, 0, true, L"浦发银行", L"10.25", L"1.23%"},
        {L"浦发银行", 1, 10.25, 0.0123, 0, false, L"浦发银行", L"10.25", L"1.23%"},   // the same again
        {L"浦发银行", 1, 10.26, 0.0133, 0, true, L"浦发银行", L"10.26", L"1.33%"},    // a new price
        {L"浦发银行", -1, 10.26, 0.0133, 0, true, L"浦发银行", L"10.26", L"1.33%"},   // the direction alone
        {L"白云机场", -1, 10.26, 0.0133, 0, true, L"白云机场", L"10.26", L"1.33%"},   // the name alone
        {L"白云机场", 0, 0, 0, 1, true, L"白云机场", L"10.26", L"1.33%"},            // no quote: figures kept
        {L"白云机场", 0, 0, 0, 1, false, L"白云机场", L"10.26", L"1.33%"},
    };
    for (const Case& c : cases) {
        ::ValidateRect(bar_->m_hWnd, nullptr);
        auto* info = new tagChartTitleInfo{};
        wcscpy(info->name, c.name);
        wcscpy(info->code, L"600000");
        info->direction = c.direction;
        info->change = c.change;
        info->changeRatio = c.ratio;
        info->noQuote = c.noQuote;
        ::SendMessageW(bar_->m_hWnd, WM_CHART_TITLE_INFO, 1, reinterpret_cast<LPARAM>(info));
        EXPECT_EQ(::GetUpdateRect(bar_->m_hWnd, nullptr, FALSE) != FALSE, c.repaint) << c.changeText << " " << c.direction;
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_chart_stock_name"), c.nameText);
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_chart_loss"), c.changeText);
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_char_rose_value"), c.ratioText);
    }
    // The same record again after the bar's instrument took three decimals: written anew.
    tagStockBaseIndex threeDecimals = Stock(1, 0, "600000", L"浦发银行");
    threeDecimals.key = (threeDecimals.key & ~(0x7ull << 16)) | (3ull << 16);
    for (int decimals : {2, 3}) {
        if (decimals == 3) ShowInBar(threeDecimals);
        ::ValidateRect(bar_->m_hWnd, nullptr);
        auto* info = new tagChartTitleInfo{};
        wcscpy(info->name, L"浦发银行");
        wcscpy(info->code, L"600000");
        info->direction = 1;
        info->change = 10.25;
        info->changeRatio = 0.0123;
        ::SendMessageW(bar_->m_hWnd, WM_CHART_TITLE_INFO, 1, reinterpret_cast<LPARAM>(info));
        EXPECT_NE(::GetUpdateRect(bar_->m_hWnd, nullptr, FALSE), FALSE) << decimals;
        EXPECT_EQ(ControlText(bar_->m_hWnd, L"static_mainframe_home_page_chart_loss"), decimals == 2 ? L"10.25" : L"10.250");
    }
}

// A tick of the shown instrument asks for the paint of the figures it moved, not of the whole info
// part, and the bar then shows what a paint of the whole bar shows.
TEST_F(ChartBarTest, ATitleTickRepaintsOnlyTheFiguresItMoved) {
    ::SetWindowPos(parent_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowInBar(Stock(1, 0, "600000", L"浦发银行"));
    HWND bar = bar_->m_hWnd;
    RECT client = {};
    ::GetClientRect(bar, &client);
    const int w = client.right, h = client.bottom;
    testkit::DibSurface ticked(w, h), whole(w, h);
    ASSERT_TRUE(ticked.valid() && whole.valid());
    auto shoot = [&](testkit::DibSurface& into) {
        HDC dc = ::GetDC(bar);
        ::BitBlt(into.dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
        ::ReleaseDC(bar, dc);
        ::GdiFlush();
    };
    const wchar_t* const kName = L"static_mainframe_home_page_chart_stock_name";
    const wchar_t* const kSpell = L"static_mainframe_home_page_chart_stock_spell";
    const wchar_t* const kArrow = L"btn_mainframe_home_page_chart_loss";
    const wchar_t* const kChange = L"static_mainframe_home_page_chart_loss";
    const wchar_t* const kRatio = L"static_mainframe_home_page_char_rose_value";
    struct Case {
        const char* what;
        int direction;
        double change, ratio;
        std::vector<const wchar_t*> asked;   // the info part's other controls are left alone
    } cases[] = {
        {"the first record", 1, 10.25, 0.0123, {kName, kSpell, kArrow, kChange, kRatio}},
        {"a new price", 1, 10.27, 0.0143, {kChange, kRatio}},
        {"a turn down", -1, 10.10, -0.0020, {kArrow, kChange, kRatio}},
        {"the price alone", -1, 10.11, -0.0020, {kChange}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::UpdateWindow(bar);
        ::ValidateRect(bar, nullptr);
        SendTitle(c.direction, c.change, c.ratio);
        HRGN update = ::CreateRectRgn(0, 0, 0, 0);
        ::GetUpdateRgn(bar, update, FALSE);
        for (const wchar_t* name : {kName, kSpell, kArrow, kChange, kRatio}) {
            RECT r = {};
            ASSERT_TRUE(Plugin_GetRect(GetPluginByName(bar, name), &r));
            const bool asked = std::find(c.asked.begin(), c.asked.end(), name) != c.asked.end();
            EXPECT_EQ(::RectInRegion(update, &r) != FALSE, asked) << std::string(name, name + wcslen(name));
        }
        ::DeleteObject(update);
        ::UpdateWindow(bar);
        shoot(ticked);
        ::InvalidateRect(bar, nullptr, FALSE);
        ::UpdateWindow(bar);
        shoot(whole);
        EXPECT_EQ(memcmp(ticked.bits(), whole.bits(), sizeof(DWORD) * w * h), 0) << "the bar differs from a whole paint";
    }
}

// A market tab's K-line reached with F5 (the chart tells the bar its period, no radio was clicked)
// shows the K-line buttons in the bar's row, each after the one before, none over another; every
// place a control left or took is painted again (else the old buttons stay on the screen).
TEST_F(ContentViewTest, ThePeriodFromTheChartLaysTheKLineButtonsOutInTheirRow) {
    ::SetWindowPos(parent_, HWND_TOP, -3000, -3000, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    auto* bar = new CDlgChartControl(0);
    ASSERT_TRUE(bar->CreateBar(CWnd::FromHandle(parent_)));
    ::MoveWindow(bar->m_hWnd, 0, 0, 971, 32, TRUE);
    ::SendMessageW(bar->m_hWnd, WM_CHART_PERIOD_CHANGED, 0, 0);
    ::UpdateWindow(bar->m_hWnd);
    ::ValidateRect(bar->m_hWnd, nullptr);
    RECT before = {};
    Plugin_GetRect(GetPluginByName(bar->m_hWnd, L"btn_mainframe_index_page_middle_part_title_add_stock"), &before);
    ::SendMessageW(bar->m_hWnd, WM_CHART_PERIOD_CHANGED, 101, 0);
    const wchar_t* row[] = {L"btn_mainframe_index_page_middle_part_change_history_type",
                            L"layout_mainframe_index_page_middle_part_title",
                            L"btn_mainframe_index_page_middle_part_Kline",
                            L"btn_mainframe_index_page_middle_part_american_line",
                            L"btn_mainframe_index_page_middle_part_price_close_line",
                            L"btn_mainframe_index_page_middle_part_show_index",
                            L"btn_mainframe_index_page_middle_part_statistics",
                            L"btn_mainframe_index_page_middle_part_title_add_stock",
                            L"btn_mainframe_index_page_middle_part_add_custom_stock",
                            L"btn_mainframe_index_page_middle_part_draw_line"};
    HRGN dirty = ::CreateRectRgn(0, 0, 0, 0);
    ::GetUpdateRgn(bar->m_hWnd, dirty, FALSE);
    auto repainted = [&](const RECT& r) { return ::PtInRegion(dirty, (r.left + r.right) / 2, (r.top + r.bottom) / 2) != FALSE; };
    EXPECT_TRUE(repainted(before)) << "the place 叠加 left keeps its old picture";
    RECT previous = {};
    for (const wchar_t* name : row) {
        SkinPlugin* c = GetPluginByName(bar->m_hWnd, name);
        ASSERT_NE(c, nullptr);
        RECT r = {};
        ASSERT_TRUE(Plugin_GetRect(c, &r));
        std::string narrow(name, name + wcslen(name));
        EXPECT_TRUE(Plugin_IsVisible(c)) << narrow;
        EXPECT_GT(r.right, r.left) << narrow;
        EXPECT_GE(r.left, previous.right) << narrow << " stands over the control before it";
        EXPECT_TRUE(repainted(r)) << narrow << " is not painted where it now stands";
        previous = r;
    }
    ::DeleteObject(dirty);
    bar->DestroyWindow();
}

TEST_F(ContentViewTest, CompanionStripsCommandTheChartAndShowTheStatistics) {
    testkit::RecorderWindow chart;
    auto* strip = new CChartLineControl;
    ASSERT_TRUE(strip->CreateStrip(CWnd::FromHandle(parent_)));
    ::MoveWindow(strip->m_hWnd, 0, 0, 800, 22, TRUE);
    strip->SetTarget(chart.hwnd());
    SkinTest_Click(SkinTest_FindControl(strip->m_hWnd, L"btn_chart_line_varieties_control_2"));
    SkinTest_Click(SkinTest_FindControl(strip->m_hWnd, L"btn_chart_line_varieties_control_16"));
    testkit::PumpPending();
    std::vector<WPARAM> commands;
    for (const auto& m : chart.messages())
        if (m.msg == WM_COMMAND) commands.push_back(m.wParam);
    EXPECT_EQ(commands, std::vector<WPARAM>({0xFF0309, 0xFF0205}));
    // The chart's pane changed its indicator: the matching button, or the first for one without.
    for (auto c : std::vector<std::pair<WPARAM, int>>{{8, 2}, {30, 14}, {99, 1}}) {
        ::SendMessageW(strip->m_hWnd, WM_PANE_FORMULA_CHANGED, c.first, 0);
        for (int n = 1; n <= 16; ++n)
            EXPECT_EQ(ControlCheck(strip->m_hWnd, (L"btn_chart_line_varieties_control_" + std::to_wstring(n)).c_str()),
                      n == c.second ? 1 : 0)
                << c.first << " button " << n;
    }

    auto* news = new CChartNewsInfo;
    ASSERT_TRUE(news->CreateStrip(CWnd::FromHandle(parent_)));
    ::MoveWindow(news->m_hWnd, 0, 0, 800, 228, TRUE);
    std::vector<int> heights;
    news->heightChanged = [&heights](int h) { heights.push_back(h); };
    SkinTest_Click(SkinTest_FindControl(news->m_hWnd, L"chk_radio_chart_news_information"));
    SkinTest_Click(SkinTest_FindControl(news->m_hWnd, L"chk_radio_chart_news_information"));
    EXPECT_EQ(heights, std::vector<int>({228, 31}));

    CDlgChartTotal totals;
    ASSERT_TRUE(totals.CreateTotal(CWnd::FromHandle(parent_)));
    totals.SetNotify(chart.hwnd());
    tagPreiodCountInfo info{};
    info.minuteFlag = 1;
    info.startDate = 20240305;
    info.endDate = 20240306;
    info.startTime = 9 * 3600 + 5 * 60;
    info.endTime = 14 * 3600 + 30 * 60;
    info.barCount = 42;
    info.previousClose = 2899;
    info.highest = 2965;
    info.decimals = 2;
    info.changeRatio = 0;
    info.volume = 123456;
    ::SendMessageW(totals.m_hWnd, WM_INTERVAL_STATS, 0, reinterpret_cast<LPARAM>(&info));
    auto text = [&](const wchar_t* name) { return ControlText(totals.m_hWnd, name); };
    EXPECT_EQ(text(L"static_interval_statistics_strat_time"), L"2024/3/5 09:05");
    EXPECT_EQ(text(L"static_interval_statistics_end_time"), L"2024/3/6 14:30");
    EXPECT_EQ(text(L"static_interval_statistics_total"), L"42");
    EXPECT_EQ(text(L"static_interval_statistics_text_1_2"), L"28.99");
    EXPECT_EQ(text(L"static_interval_statistics_text_1_4"), L"29.65");
    EXPECT_EQ(text(L"static_interval_statistics_text_3_2"), L"12.35万");
    EXPECT_EQ(text(L"static_interval_statistics_text_4_2"), L"0.00%");
    SkinControlInfo change{};
    SkinTest_GetInfo(SkinTest_FindControl(totals.m_hWnd, L"static_interval_statistics_text_4_2"), &change);
    EXPECT_STREQ(change.style, L"about_us_dlg_text_style");
    // Four decimals: no format for them, the prices keep what they showed.
    info.decimals = 4;
    info.previousClose = 1;
    ::SendMessageW(totals.m_hWnd, WM_INTERVAL_STATS, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(text(L"static_interval_statistics_text_1_2"), L"28.99");
    // The close button hides the window and tells the chart.
    totals.ShowWindow(SW_SHOWNOACTIVATE);
    chart.Clear();
    SkinTest_Click(SkinTest_FindControl(totals.m_hWnd, L"btn_interval_statistics_close"));
    EXPECT_TRUE(chart.WaitFor(WM_INTERVAL_STATS_CLOSED));
    EXPECT_FALSE(::IsWindowVisible(totals.m_hWnd));
    totals.DestroyWindow();
}

}  // namespace
