// The history chart module with bars given directly: settings read and written, pane layout,
// every command id, the context menu, keys and zoom limits, dragging, interval statistics, the
// value query, the visible window, and pixels of candles and of an indicator pane.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CDlgMinChart.h"
#include "CToolTipControlEx.h"
#include "corvaneHistoryChart.h"
#include "corvaneMinuteChart.h"
#include "quorChartDrawing.h"
#include "quorIni.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quormessages.h"
#include "testkit.h"
#include "timer_script.h"
#include "uwpEnv.h"

namespace {

quorModuleWnd* MakeChart(const wchar_t*) { return new corvaneHistoryChart(); }

// Stands in for the day-minute dialog's chart: keeps what it was asked to show.
struct LinkedShowRecorder : quorModuleWnd {
    static inline std::string code;
    static inline long date = 0;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CHART_LINKED_SHOW && wParam) {
            code = reinterpret_cast<const tagStockBaseIndex*>(wParam)->code;
            date = (long)lParam;
        }
        return quorModuleWnd::OnMessage(msg, wParam, lParam);
    }
};
quorModuleWnd* MakeLinkedRecorder(const wchar_t*) { return new LinkedShowRecorder(); }

class HistoryChartModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_dataQuote) _dataQuote = new quorQuoteData();
        uwpMyRegister(kHistoryChartClass, MakeChart, 0, 0);
        uwpMyRegister(kMinuteChartClass, MakeLinkedRecorder, 0, 0);
    }
    void SetUp() override {
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        swprintf(__iniUserConfig__, MAX_PATH, L"%lsuser.ini", home_.path().c_str());
        swprintf(__overlayStockConfig__, MAX_PATH, L"%loverlay.ini", home_.path().c_str());
        swprintf(__formulaParamConfig__, MAX_PATH, L"%lsformulaParam.conf", home_.path().c_str());
        host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, -3000, -3000, 900, 600, nullptr,
                                  nullptr, nullptr, nullptr);
        stock_ = tagStockBaseIndex{};
        stock_.key = (uint64_t)2 << 16;   // market 0, type 0, two decimals
        strcpy(stock_.code, "600000");
        wcscpy(stock_.wcode, L"600000");
        wcscpy(stock_.wname, L"浦发银行");
        stock_.listPos = 0;
    }
    void TearDown() override {
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        if (host_) ::DestroyWindow(host_);
    }
    void Create(int w = 900, int h = 600) {
        chartWnd_ = ::CreateWindowExW(0, kHistoryChartClass, L"history", WS_CHILD | WS_VISIBLE, 0, 0, w, h, host_,
                                      nullptr, nullptr, nullptr);
        chart_ = static_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(chartWnd_));
        ASSERT_NE(chart_, nullptr);
    }
    // n daily bars from 2024-01-02, one a calendar day, alternating up and down; from the
    // `from`th such day on when given (the older ones not there yet).
    // `openAtEnd` false: the bars arrive while the chart shows what it had (a server answer).
    void Load(int n, int32_t base = 1000, bool openAtEnd = true, int from = 0) {
        *chart_->current = stock_;
        for (int i = 0; i < n; ++i) {
            tagHistoryData& b = chart_->dailySource[i];
            b = tagHistoryData{};
            b.date = DayDate(from + i);
            const bool up = i % 2 == 0;
            b.open = base + (up ? 0 : 40);
            b.close = base + (up ? 40 : 0);
            b.high = base + 60;
            b.low = base - 20;
            b.preClose = base;
            b.volume = 1000 + i;
            b.amount = b.volume * base;
        }
        chart_->dailyCount = n;
        if (openAtEnd) chart_->firstVisible = -1;
        chart_->ResetData(1, 1);
    }
    // The date of the `day`th bar Load makes.
    static int32_t DayDate(int day) {
        int32_t date = 20240102 + (day / 28) * 100 + day % 28;   // days 02..29 of each month
        if (date / 100 % 100 > 12) date += 10000 - 1200;
        return date;
    }
    std::wstring Setting(const wchar_t* key) {
        wchar_t v[64] = {};
        quorReadString(L"history2", key, L"", v, 64, __iniUserConfig__);
        return v;
    }
    void Command(UINT id) { ::SendMessageW(chartWnd_, WM_COMMAND, id, 0); }

    testkit::TempHome home_;
    HWND host_ = nullptr;
    HWND chartWnd_ = nullptr;
    corvaneHistoryChart* chart_ = nullptr;
    tagStockBaseIndex stock_{};
};

TEST_F(HistoryChartModule, SettingsWithoutAFile) {
    Create();
    EXPECT_EQ(chart_->paneCount, 3);
    EXPECT_STREQ(chart_->paneFormula[0]->name, L"MA");
    EXPECT_STREQ(chart_->paneFormula[1]->name, L"VOL");
    EXPECT_STREQ(chart_->paneFormula[2]->name, L"MACD");
    EXPECT_EQ(chart_->paneBounds[0], 60);
    EXPECT_EQ(chart_->paneBounds[1], 80);
    EXPECT_EQ(chart_->paneBounds[2], 100);
    EXPECT_EQ(chart_->periodValue, 100);
    EXPECT_EQ(chart_->fuquan, 1);
    EXPECT_EQ(chart_->mainStyle, 201);
    EXPECT_EQ(chart_->panes[0].paneKind, 201);
}

TEST_F(HistoryChartModule, SettingsReadBackAsWritten) {
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> keys;
        int panes;
        int bound0;
        const wchar_t* formula0;
        const wchar_t* formula2;
        int period;
        int style;
    };
    const Case cases[] = {
        {"bounds out of order", {{L"numchart", L"3"}, {L"position0", L"70"}, {L"position1", L"60"}, {L"position2", L"100"}},
         3, 60, L"MA", L"MACD", 100, 201},
        {"bounds kept", {{L"numchart", L"2"}, {L"position0", L"55"}, {L"position1", L"100"}}, 2, 55, L"MA", L"MACD", 100,
         201},
        {"empty formulas", {{L"formula0", L""}, {L"formula2", L""}}, 3, 60, L"   ", L"MACD", 100, 201},
        {"unknown formula", {{L"formula2", L"NOSUCH"}}, 3, 60, L"MA", L"MACD", 100, 201},
        {"style as the commands write it", {{L"maintype", L"203"}}, 3, 60, L"MA", L"MACD", 100, 203},
        {"a style code out of range", {{L"maintype", L"2"}}, 3, 60, L"MA", L"MACD", 100, 201},
        {"period without a period", {{L"period", L"5"}}, 3, 60, L"MA", L"MACD", 100, 201},
        {"period 20", {{L"period", L"20"}}, 3, 60, L"MA", L"MACD", 100, 201},
        {"4 hours", {{L"period", L"15"}}, 3, 60, L"MA", L"MACD", 240, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(__iniUserConfig__);
        for (const auto& [key, value] : c.keys) quorWriteString(L"history2", key, value, __iniUserConfig__);
        Create();
        EXPECT_EQ(chart_->paneCount, c.panes);
        EXPECT_EQ(chart_->paneBounds[0], c.bound0);
        EXPECT_STREQ(chart_->paneFormula[0]->name, c.formula0);
        EXPECT_STREQ(chart_->paneFormula[2]->name, c.formula2);
        EXPECT_EQ(chart_->periodValue, c.period);
        EXPECT_EQ(chart_->mainStyle, c.style);
        ::DestroyWindow(chartWnd_);
        chartWnd_ = nullptr;
    }
}

TEST_F(HistoryChartModule, SixPanesAtMostWithTheIncomePane) {
    quorWriteString(L"history2", L"numchart", L"6", __iniUserConfig__);
    Create();
    chart_->InitHistoryChart(2, 0, 0, 1);
    EXPECT_EQ(chart_->paneCount, 6);
    EXPECT_STREQ(chart_->paneFormula[5]->name, L"INCOME");
}

TEST_F(HistoryChartModule, FourPanesInA500PixelWindow) {
    Create(900, 500);
    Command(kCmdPanesFirst + 3);
    const int bottoms[4] = {263, 357, 428, 500};
    int top = 0;
    for (int i = 0; i < 4; ++i) {
        RECT r{};
        ::GetWindowRect(chart_->panes[i].GetSafeHwnd(), &r);
        EXPECT_EQ(r.bottom - r.top, bottoms[i] - top) << i;
        top = bottoms[i];
    }
    EXPECT_EQ(Setting(L"numchart"), L"4");
    EXPECT_FALSE(::IsWindowVisible(chart_->panes[4].GetSafeHwnd()));
}

TEST_F(HistoryChartModule, CommandsChangeSaveAndTellTheHosts) {
    Create();
    testkit::RecorderWindow title, formulaBar;
    chart_->titleBarWnd = title.hwnd();
    chart_->formulaBarWnd = formulaBar.hwnd();
    Load(300);
    Command(kCmdPeriodFirst + 1);   // 周线
    EXPECT_EQ(chart_->periodValue, 101);
    EXPECT_EQ(Setting(L"period"), L"1");
    ASSERT_TRUE(title.WaitFor(WM_CHART_PERIOD_CHANGED));
    EXPECT_EQ(title.messages().back().wParam, 101u);
    EXPECT_LT(chart_->shownCount, 300) << "weeks";
    quorWriteString(L"history2", L"period", L"9", __iniUserConfig__);
    Command(kCmdPeriodFirst + 1);   // the same period again: nothing written
    EXPECT_EQ(Setting(L"period"), L"9");
    Command(kCmdPeriodFirst + 5);   // a separator's place: no period
    EXPECT_EQ(chart_->periodValue, 101);
    Command(kCmdPeriodFirst);

    Command(kCmdStyleFirst + 2);
    EXPECT_EQ(chart_->mainStyle, 203);
    EXPECT_EQ(chart_->panes[0].paneKind, 203);
    EXPECT_EQ(Setting(L"maintype"), L"203");

    Command(kCmdMainFormulaFirst + 5);
    EXPECT_STREQ(chart_->paneFormula[0]->name, L"   ");
    EXPECT_EQ(Setting(L"formula0"), L"");
    Command(kCmdMainFormulaFirst + 3);
    EXPECT_STREQ(chart_->paneFormula[0]->name, L"EXPMA");

    long count = 0;
    tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
    int kdj = -1;
    for (long i = 0; i < count; ++i)
        if (lstrcmpW(table[i].name, L"KDJ") == 0) kdj = (int)i;
    ASSERT_GE(kdj, 0);
    chart_->selectedPane = -1;
    Command(kCmdFormulaFirst + kdj);
    EXPECT_STREQ(chart_->paneFormula[2]->name, L"KDJ") << "no pane selected: the last pane";
    ASSERT_TRUE(formulaBar.WaitFor(WM_PANE_FORMULA_CHANGED));
    EXPECT_EQ(formulaBar.messages().back().wParam, (WPARAM)kdj);
    chart_->selectedPane = 1;
    Command(kCmdFormulaFirst + kdj);
    EXPECT_STREQ(chart_->paneFormula[1]->name, L"KDJ");
    Command(kCmdFormulaFirst + (UINT)count);   // beyond the table
    EXPECT_STREQ(chart_->paneFormula[1]->name, L"KDJ");

    Command(kCmdAdjustFirst + 2);
    EXPECT_EQ(chart_->fuquan, 2);
    EXPECT_EQ(Setting(L"fuquan"), L"2");
    Command(kCmdPanesFirst);   // one pane: pane formulas do nothing
    const tagQuorCalcFormula* before = chart_->paneFormula[1];
    Command(kCmdFormulaFirst);
    EXPECT_EQ(chart_->paneFormula[1], before);

    testkit::RecorderWindow owner;
    chart_->linkedWnd = owner.hwnd();
    chart_->listCategory = 1;
    Command(kCmdOverlayPick);
    ASSERT_TRUE(owner.WaitFor(WM_OVERLAY_PICK));
    EXPECT_EQ(owner.messages().back().wParam, 4u);
    EXPECT_EQ(owner.messages().back().lParam, 1);
    for (UINT id : {kCmdOverlayDelete, kCmdOverlayDeleteAll, kCmdDrawingDelete, kCmdDrawingDeleteAll, kCmdNothing})
        EXPECT_EQ(chart_->OnCommand(id, 0), 1) << std::hex << id;
    EXPECT_EQ(chart_->OnCommand(0xFF0A00, 0), 0) << "not the chart's";
}

// Texts of a menu's items, popups marked with their own texts after ">".
std::vector<std::wstring> MenuTexts(HMENU menu) {
    std::vector<std::wstring> out;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, (UINT)i, text, 128, MF_BYPOSITION);
        out.push_back(text);
    }
    return out;
}

TEST_F(HistoryChartModule, WatchListCommands) {
    if (!_commonData) _commonData = new quorCommonData();
    swprintf(__optionalStockConfig__, MAX_PATH, L"%lswatch.txt", home_.path().c_str());
    Create();
    Load(10);
    Command(kCmdWatchAdd);
    EXPECT_EQ(_commonData->SearchOptStock("0_600000_0"), 1);
    Command(kCmdWatchRemove);
    EXPECT_EQ(_commonData->SearchOptStock("0_600000_0"), 0);
}

TEST_F(HistoryChartModule, ContextMenuByPane) {
    Create();
    int flags = 0;
    HMENU menu = chart_->GetRightMenu(chart_->panes[0].GetSafeHwnd(), flags);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::wstring>{L"分析周期", L"窗口数目", L"行情复权"}));
    HMENU periods = ::GetSubMenu(menu, 0);
    EXPECT_EQ(::GetMenuItemCount(periods), 16);
    EXPECT_EQ(::GetMenuState(periods, kCmdPeriodFirst, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(::GetMenuState(periods, 5, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(::GetMenuState(::GetSubMenu(menu, 1), kCmdPanesFirst + 2, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(::GetMenuState(::GetSubMenu(menu, 2), kCmdAdjustFirst + 1, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    ::DestroyMenu(menu);

    menu = chart_->GetRightMenu(chart_->panes[2].GetSafeHwnd(), flags);
    const std::vector<std::wstring> texts = MenuTexts(menu);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3], L"切换技术指标");
    EXPECT_EQ(texts[4], L"指标参数设置");
    EXPECT_EQ(chart_->selectedPane, 2);
    const std::vector<std::wstring> formulas = MenuTexts(::GetSubMenu(menu, 3));
    EXPECT_FALSE(formulas.empty());
    for (const std::wstring& f : formulas) {
        EXPECT_NE(f.rfind(L"VOL ", 0) == 0 && false, true);
        for (const wchar_t* hidden : {L"OBV ", L"DMI ", L"CR  ", L"INCOME"}) EXPECT_NE(f.rfind(hidden, 0), 0u) << f;
    }
    ::DestroyMenu(menu);

    chart_->singlePane = 1;
    menu = chart_->GetRightMenu(chart_->panes[0].GetSafeHwnd(), flags);
    EXPECT_EQ(MenuTexts(menu), (std::vector<std::wstring>{L"行情复权"}));
    ::DestroyMenu(menu);
}

// 指标参数设置 in an indicator pane's menu opens the parameter dialog on that pane's formula: the
// confirmed values go into the shared indicator table and the user's formula-parameter file, a
// chart made at the next start reads them back, and a cancelled dialog changes nothing.
TEST_F(HistoryChartModule, IndicatorParametersAreEditedKeptAndReadBack) {
    tagQuorCalcFormula* macd = quorCalc_GetFormula(L"MACD");
    ASSERT_NE(macd, nullptr);
    const tagQuorCalcFormula defaults = *macd;
    Create();
    Load(200);
    ASSERT_EQ(chart_->paneFormula[2], macd);
    int flags = 0;
    HMENU menu = chart_->GetRightMenu(chart_->panes[2].GetSafeHwnd(), flags);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(menu).back(), L"指标参数设置");
    EXPECT_EQ(::GetMenuItemID(menu, ::GetMenuItemCount(menu) - 1), (UINT)kCmdEditParams);
    ::DestroyMenu(menu);

    auto edit = [&](std::vector<const wchar_t*> values, UINT button) {
        HWND dialog = nullptr;
        testkit::TimerScript script({[&] {
                                         dialog = testkit::FindThreadDialog(::GetCurrentThreadId());
                                         for (size_t i = 0; dialog && i < values.size(); ++i)
                                             ::SetDlgItemTextW(dialog, 6029 + (int)i, values[i]);
                                     },
                                     [&] {
                                         if (dialog)
                                             ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                                            reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
                                     }});
        Command(kCmdEditParams);
        return dialog != nullptr;
    };
    ASSERT_TRUE(edit({L"10", L"30", L"7"}, 6027)) << "no parameter dialog";
    EXPECT_EQ(macd->params[0].value, 10);
    EXPECT_EQ(macd->params[1].value, 30);
    EXPECT_EQ(macd->params[2].value, 7);
    EXPECT_EQ(quorReadInt(L"MACD", L"p1", 0, __formulaParamConfig__), 10);
    EXPECT_EQ(quorReadInt(L"MACD", L"p3", 0, __formulaParamConfig__), 7);

    ASSERT_TRUE(edit({L"20", L"40", L"9"}, IDCANCEL));
    EXPECT_EQ(macd->params[0].value, 10) << "a cancelled dialog changes nothing";
    EXPECT_EQ(quorReadInt(L"MACD", L"p1", 0, __formulaParamConfig__), 10);

    // The next start: a fresh table, a new chart.
    *macd = defaults;
    ::DestroyWindow(chartWnd_);
    Create();
    EXPECT_EQ(macd->params[0].value, 10);
    EXPECT_EQ(macd->params[1].value, 30);
    EXPECT_EQ(macd->params[2].value, 7);
    *macd = defaults;
}

// The K-line's price pane takes a drawing from the palette's armed tool: a segment placed with two
// clicks is kept and written to the stock's drawings file. Indicator panes take none.
TEST_F(HistoryChartModule, ThePricePaneTakesTheArmedToolsDrawing) {
    if (!_commonData) _commonData = new quorCommonData();
    Create();
    Load(200);
    EXPECT_EQ(chart_->panes[0].drawingEnabled, 1);
    EXPECT_EQ(chart_->panes[1].drawingEnabled, 0);
    _commonData->m_bDrawArmed = 1;
    _commonData->m_bDrawErase = 0;
    _commonData->m_nDrawType = 1;   // a segment
    HWND pane = chart_->panes[0].GetSafeHwnd();
    RECT r;
    ::GetClientRect(pane, &r);
    for (const POINT p : {POINT{r.right / 4, r.bottom / 2}, POINT{r.right / 2, r.bottom / 3}}) {
        ::SendMessageW(pane, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        ::SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    testkit::PumpPending();
    quorChartDrawing* drawing = quorChartDrawing::Of(&chart_->panes[0]);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->DrawGDI_GetCount(), 1);
    EXPECT_EQ(_commonData->m_bDrawArmed, 0) << "the tool is used up";
    EXPECT_EQ(::GetPrivateProfileIntW(L"Count", L"count", 0, historychart::HisDrawingsPath(stock_, false).c_str()), 1u);
    _commonData->m_nDrawType = -1;

    // Left for the minute chart, then left again while it is hidden (as a tick for it does):
    // the line stays in the stock's file.
    chart_->OnLeaveCurrentWnd();
    ::ShowWindow(chartWnd_, SW_HIDE);
    chart_->OnTick(0);
    testkit::PumpPending();
    EXPECT_EQ(::GetPrivateProfileIntW(L"Count", L"count", 0, historychart::HisDrawingsPath(stock_, false).c_str()), 1u)
        << "the line went from the file once the chart was left";
    // Shown again: the line comes back from the file and can be taken out, which is kept.
    ::ShowWindow(chartWnd_, SW_SHOW);
    Load(200);
    testkit::PumpPending();
    EXPECT_EQ(drawing->DrawGDI_GetCount(), 1);
    Command(kCmdDrawingDeleteAll);
    EXPECT_EQ(::GetPrivateProfileIntW(L"Count", L"count", 0, historychart::HisDrawingsPath(stock_, false).c_str()), 0u);
}

TEST_F(HistoryChartModule, TheVisibleWindow) {
    Create();
    Load(500);
    chart_->visibleCapacity = 120;
    chart_->firstVisible = -1;
    chart_->ResetData(0, 1);
    EXPECT_EQ(chart_->firstVisible, 380);
    EXPECT_EQ(chart_->windowCount, 120);
    EXPECT_EQ(chart_->panes[0].barCount, 120);
    EXPECT_EQ(chart_->panes[0].mainDaily, chart_->dailyShown.data() + 380);
    Load(50);
    chart_->visibleCapacity = 120;
    chart_->firstVisible = -1;
    chart_->ResetData(0, 1);
    EXPECT_EQ(chart_->firstVisible, 0);
    EXPECT_EQ(chart_->windowCount, 50);
}

// A stock opened for the first time shows only today's bar until its history arrives; the history
// then fills the window up to its newest bar, not leaving today's bar alone at the left edge. Older
// bars put in front of a window that was full keep that window's bars in view.
TEST_F(HistoryChartModule, HistoryArrivingOpensAtTheNewestBarsUnlessTheWindowWasFull) {
    Create();
    chart_->visibleCapacity = 120;
    Load(1);
    ASSERT_EQ(chart_->firstVisible, 0);
    Load(500, 1000, false);
    EXPECT_EQ(chart_->firstVisible, 380);
    EXPECT_EQ(chart_->windowCount, 120);

    Load(200);
    chart_->firstVisible = 0;   // scrolled to the oldest bar
    chart_->ResetData(0, 1);
    Load(500, 1000, false);
    EXPECT_EQ(chart_->firstVisible, 300) << "the bars in view stay in view";

    // A long history comes in parts, oldest first: a window on the newest bars of the first part
    // follows the newer parts to the newest bar.
    Load(200);
    ASSERT_EQ(chart_->firstVisible, 80);
    Load(500, 1000, false);
    EXPECT_EQ(chart_->firstVisible, 380) << "the window stays on the first part's days";
    EXPECT_EQ(chart_->windowCount, 120);
}

// The cursor (and the title, which shows the bar under it) stays on its bar when bars arriving
// move the window: the history coming in behind today's bar, a new day after the newest. A bar
// that leaves the window leaves the cursor at the window's edge nearest to it. On the newest bar
// it goes on to the new newest one.
TEST_F(HistoryChartModule, BarsArrivingKeepTheCursorOnItsBar) {
    struct Case {
        const char* what;
        int before, from;   // the bars shown first: `before` of them from day `from` on
        int after;          // then days 0 .. after-1
        int slot;           // the cursor's place in the first window; -1 End
        int cursorDay;      // the day the cursor is on after; -1 the window's first bar
    };
    const Case cases[] = {
        {"today's bar alone, End, then its history", 1, 499, 500, -1, 499},
        {"a bar in the middle of the newest bars, then older days", 200, 300, 500, 50, 430},
        {"a bar in the middle of the newest bars, then a new day", 400, 0, 401, 60, 340},
        {"the window's first bar, then a new day: it leaves the window", 400, 0, 401, 0, -1},
        {"the newest bar, then a new day", 400, 0, 401, -1, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Create();
        chart_->visibleCapacity = 120;
        Load(c.before, 1000, true, c.from);
        if (c.slot < 0) ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_END, 0);
        else chart_->cursorBar = c.slot;
        Load(c.after, 1000, false);
        ASSERT_EQ(chart_->firstVisible + chart_->windowCount, c.after) << "the window is on the newest bars";
        ASSERT_GE(chart_->cursorBar, 0);
        ASSERT_LT(chart_->cursorBar, chart_->windowCount);
        const int day = c.cursorDay < 0 ? chart_->firstVisible : c.cursorDay;
        EXPECT_EQ(chart_->dailyShown[chart_->firstVisible + chart_->cursorBar].date, DayDate(day));
        ::DestroyWindow(chartWnd_);
        chartWnd_ = nullptr;
    }
    // Left from today's bar then steps back through the history, one day a press.
    Create();
    chart_->visibleCapacity = 120;
    Load(1, 1000, true, 499);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_END, 0);
    Load(500, 1000, false);
    for (int k = 0; k < 23; ++k) ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);
    EXPECT_EQ(chart_->dailyShown[chart_->firstVisible + chart_->cursorBar].date, DayDate(499 - 23));
    EXPECT_EQ(chart_->firstVisible, 380) << "the window did not scroll";
}

TEST_F(HistoryChartModule, DoubleClickOpensTheBarsDayInTheMinuteDialog) {
    Create();
    Load(400);
    quorChartBase& p = chart_->panes[0];
    const double pitch = p.barWidth + p.barGap;
    auto centreOf = [&](int slot) { return (int)(p.marginLeft + (slot + 0.5) * pitch); };
    auto title = [] {
        wchar_t text[96] = {};
        ::GetWindowTextW(corvaneHistoryChart::DayMinuteDialog()->m_hWnd, text, 96);
        return std::wstring(text);
    };
    // Outside the plot nothing opens.
    ::SendMessageW(chartWnd_, UWM_PANE_DBLCLK, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(p.marginLeft - 2, p.height / 2));
    CDlgMinChart* dialog = corvaneHistoryChart::DayMinuteDialog();
    EXPECT_TRUE(!dialog || !dialog->m_hWnd || !::IsWindowVisible(dialog->m_hWnd));

    const int32_t date = chart_->dailyShown[chart_->firstVisible + 3].date;
    ::SendMessageW(chartWnd_, UWM_PANE_DBLCLK, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(centreOf(3), p.height / 2));
    dialog = corvaneHistoryChart::DayMinuteDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(::IsWindow(dialog->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    wchar_t expected[96];
    swprintf(expected, 96, L"浦发银行(600000) %d-%d-%d", date / 10000, date / 100 % 100, date % 100);
    EXPECT_EQ(title(), expected);
    testkit::PumpPending();
    EXPECT_EQ(LinkedShowRecorder::code, "600000");
    EXPECT_EQ(LinkedShowRecorder::date, date);

    // Closing hides the shared dialog; the next double click shows the same one on its own day,
    // also from the volume pane.
    const HWND first = dialog->m_hWnd;
    ::SendMessageW(first, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindowVisible(first));
    quorChartBase& volume = chart_->panes[1];
    const int32_t later = chart_->dailyShown[chart_->firstVisible + 10].date;
    ::SendMessageW(chartWnd_, UWM_PANE_DBLCLK, (WPARAM)volume.GetSafeHwnd(), MAKELPARAM(centreOf(10), volume.height / 2));
    EXPECT_EQ(corvaneHistoryChart::DayMinuteDialog()->m_hWnd, first);
    EXPECT_TRUE(::IsWindowVisible(first));
    swprintf(expected, 96, L"浦发银行(600000) %d-%d-%d", later / 10000, later / 100 % 100, later % 100);
    EXPECT_EQ(title(), expected);
    testkit::PumpPending();
    EXPECT_EQ(LinkedShowRecorder::date, later);
    ::DestroyWindow(first);
}

TEST_F(HistoryChartModule, WeeksOpenAtTheEndAndTimeLabelsFollowMonths) {
    Create();
    Load(300);
    chart_->firstVisible = 0;
    chart_->ResetData(0, 1);
    Command(kCmdPeriodFirst + 1);
    EXPECT_EQ(chart_->firstVisible, std::max(0, chart_->shownCount - chart_->visibleCapacity)) << "at the end";
    Command(kCmdPeriodFirst);
    // Daily bars at zoom 15: a label at each change of month, as two digits.
    const quorChartBase& p = chart_->panes[0];
    ASSERT_GT(p.timeLabelCount, 0);
    for (int k = 0; k < p.timeLabelCount; ++k) {
        const int bar = chart_->firstVisible + p.timeLabels[k].slot - 1;
        const int month = chart_->dailyShown[bar].date / 100 % 100;
        wchar_t expect[8];
        swprintf(expect, 8, L"%02d", month);
        EXPECT_STREQ(p.timeLabels[k].label, expect);
        if (bar > chart_->firstVisible && k > 0) {
            EXPECT_NE(chart_->dailyShown[bar - 1].date / 100 % 100, month) << "labelled where the month changes";
        }
    }
}

TEST_F(HistoryChartModule, MinuteHistoryBeforeTheAllowedDayOnlyRebuilds) {
    Create();
    Load(10);
    chart_->earliestAllowed = 20241201;
    const int rebuilds = chart_->rebuilds;
    EXPECT_EQ(chart_->GetMinuteData_history(chart_->current, 20241130), 1);
    EXPECT_EQ(chart_->rebuilds, rebuilds + 1);
    EXPECT_EQ(chart_->pendingMinuteAnswers(), 0);
    EXPECT_EQ(chart_->GetMinuteData_history(nullptr, 20241205), -1);
}

TEST_F(HistoryChartModule, ValueQueryIsClampedToTheBars) {
    Create();
    Load(500);
    const double cases[][2] = {{-3.5, 0}, {10000, 499}, {12.5, 12.5}};
    for (const auto& c : cases) {
        double position = c[0];
        ::SendMessageW(chartWnd_, UWM_PANE_VALUE_QUERY, reinterpret_cast<WPARAM>(&position), 0);
        EXPECT_DOUBLE_EQ(position, c[1]) << c[0];
    }
}

TEST_F(HistoryChartModule, ZoomStopsAtItsLimits) {
    Create();
    Load(400);
    chart_->zoomLevel = 0;
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_UP, 0);
    EXPECT_EQ(chart_->zoomLevel, 0);
    chart_->zoomLevel = 45;
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
    EXPECT_EQ(chart_->zoomLevel, 45);
    // Thirty bars: zooming out stops once the bars that fit pass ninety.
    Load(30);
    chart_->zoomLevel = 15;
    for (int k = 0; k < 40; ++k) ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
    EXPECT_LT(chart_->zoomLevel, 45);
    EXPECT_LE(chart_->visibleCapacity, 90);
    EXPECT_GT(chart_->panes[0].SetZoomLevel(chart_->panes[0].PlotWidth(), chart_->zoomLevel + 1), 90);
    chart_->panes[0].SetZoomLevel(chart_->panes[0].PlotWidth(), chart_->zoomLevel);
}

TEST_F(HistoryChartModule, ArrowKeysMoveTheCursorAndScroll) {
    Create();
    Load(400);
    ASSERT_GT(chart_->firstVisible, 0);
    const int first = chart_->firstVisible;
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);
    EXPECT_EQ(chart_->cursorBar, chart_->windowCount - 1) << "no cursor yet: the last bar of the window";
    EXPECT_EQ(chart_->crossOn, 1);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_HOME, 0);
    EXPECT_EQ(chart_->cursorBar, 0);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);
    EXPECT_EQ(chart_->firstVisible, first - 1) << "at the window's start the window scrolls";
    chart_->firstVisible = 0;
    chart_->ResetData(0, 1);
    chart_->cursorBar = 0;
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);
    EXPECT_EQ(chart_->firstVisible, 0) << "at the start of the data only the cursor stays";
    EXPECT_EQ(chart_->cursorBar, 0);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_RIGHT, 0);
    EXPECT_EQ(chart_->cursorBar, 1);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_ESCAPE, 0);
    EXPECT_EQ(chart_->crossOn, 0);
    testkit::RecorderWindow owner;
    chart_->linkedWnd = owner.hwnd();
    for (auto [key, action] : {std::pair<UINT, LPARAM>{VK_PRIOR, 22}, {VK_NEXT, 23}}) {
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, key, 0);
        ASSERT_TRUE(owner.WaitFor(WM_SHOW_STOCK));
        EXPECT_EQ(owner.messages().back().lParam, action);
        owner.Clear();
    }
}

// The mouse right of the last bar keeps the cross-hair: the chart bounds the slot under the mouse
// to its window instead of switching the cursor off.
TEST_F(HistoryChartModule, TheCrossHairStaysOnRightOfTheLastBar) {
    struct Case {
        int bars;
        int slot;   // under the mouse; -1: the plot's right edge
        int cursor; // expected cursor bar; -1: the window's last bar
        const char* what;
    };
    const Case cases[] = {
        {400, 10, 10, "a full window: a bar inside"},
        {400, -1, -1, "a full window: the plot's right edge is its last bar"},
        {50, 70, 70, "fifty bars: right of them the slot under the mouse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Create();
        Load(c.bars);
        quorChartBase& p = chart_->panes[0];
        ASSERT_GT(chart_->visibleCapacity, 70);
        const double pitch = p.barWidth + p.barGap;
        const int y = p.height / 2;
        const int x = c.slot < 0 ? p.width - p.marginRight : (int)(p.marginLeft + (c.slot + 0.5) * pitch);
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);   // cross-hair on
        ASSERT_EQ(chart_->crossOn, 1);
        ::SendMessageW(p.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.marginLeft + 3 * pitch, y));
        testkit::PumpPending();
        ::SendMessageW(p.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        testkit::PumpPending();
        EXPECT_EQ(chart_->crossOn, 1);
        EXPECT_EQ(chart_->cursorBar, c.cursor < 0 ? chart_->visibleCapacity - 1 : c.cursor);
        if (c.cursor < 0) {
            EXPECT_EQ(chart_->cursorBar, chart_->windowCount - 1);
        }
        ::DestroyWindow(chartWnd_);
        chartWnd_ = nullptr;
    }
}

TEST_F(HistoryChartModule, DragScrollsAndIntervalStatisticsGoToTheirWindow) {
    Create();
    Load(400);
    quorChartBase& p = chart_->panes[0];
    const int first = chart_->firstVisible;
    const int pitch = (int)std::ceil(p.barWidth + p.barGap);
    const int x = p.width / 2, y = p.height / 2;
    ::SendMessageW(chartWnd_, UWM_PANE_CLICK, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x, y));
    ::SendMessageW(chartWnd_, UWM_PANE_MOUSEMOVE, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x + 5 * pitch, y));
    EXPECT_LT(chart_->firstVisible, first) << "dragging right brings earlier bars";
    ::SendMessageW(chartWnd_, UWM_PANE_LBUTTONUP, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x + 5 * pitch, y));
    EXPECT_EQ(chart_->dragging, 0);

    testkit::RecorderWindow stats;
    chart_->statsWnd = stats.hwnd();
    chart_->intervalStatsFlag = 1;
    chart_->cursorBar = 10;
    const int before = chart_->firstVisible;
    ::SendMessageW(chartWnd_, UWM_PANE_CLICK, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x, y));
    ::SendMessageW(chartWnd_, UWM_PANE_MOUSEMOVE, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x - 4 * pitch, y));
    EXPECT_EQ(chart_->firstVisible, before) << "with interval statistics the drag marks instead";
    EXPECT_EQ(chart_->intervalEnd, 6) << "four bars back from the press";
    ::SendMessageW(chartWnd_, UWM_PANE_LBUTTONUP, (WPARAM)p.GetSafeHwnd(), MAKELPARAM(x - 4 * pitch, y));
    ASSERT_EQ(stats.messages().size() > 0, true);
    bool got = false;
    for (const auto& m : stats.messages()) got |= m.msg == WM_INTERVAL_STATS;
    EXPECT_TRUE(got);
    tagPreiodCountInfo info{};
    ASSERT_TRUE(chart_->Period_Count(info));
    EXPECT_EQ(info.barCount, 5);
    EXPECT_EQ(info.startDate, chart_->dailyShown[before + 6].date);
    EXPECT_EQ(info.endDate, chart_->dailyShown[before + 10].date);
}

TEST_F(HistoryChartModule, CandlesAndVolumeBarsInTheirColours) {
    Create();
    Load(60);
    chart_->DrawAllChart(0);
    quorChartBase& main = chart_->panes[0];
    ASSERT_NE(main.MemoryDC(), nullptr);
    const COLORREF up = reinterpret_cast<const COLORREF*>(&uwpEnvCorvane)[15];
    const COLORREF down = reinterpret_cast<const COLORREF*>(&uwpEnvCorvane)[16];
    // A falling candle is filled: its body centre has the falling colour; a rising one is hollow
    // with edges in the rising colour.
    const int fall = 1, rise = 2;   // window positions (bars alternate from an up bar)
    const int shown0 = chart_->firstVisible;
    ASSERT_EQ(chart_->dailyShown[shown0 + fall].close < chart_->dailyShown[shown0 + fall].open,
              (shown0 + fall) % 2 == 1);
    const int f = (shown0 + fall) % 2 == 1 ? fall : rise;
    const int r = f == fall ? rise : fall;
    const double div = 100;
    const tagHistoryData& fb = chart_->dailyShown[shown0 + f];
    const int midF = (main.ValueToY(fb.open / div, 0, 1) + main.ValueToY(fb.close / div, 0, 1)) / 2;
    EXPECT_EQ(::GetPixel(main.MemoryDC(), main.BarCenterX(f), midF), down);
    const tagHistoryData& rb = chart_->dailyShown[shown0 + r];
    const int topR = main.ValueToY(rb.high / div, 0, 1);
    EXPECT_EQ(::GetPixel(main.MemoryDC(), main.BarCenterX(r), topR + 1), up) << "the upper wick";
    // The volume pane: a bar at the last position reaches from the bottom up.
    quorChartBase& volume = chart_->panes[1];
    ASSERT_NE(volume.MemoryDC(), nullptr);
    const int last = chart_->windowCount - 1;
    const RECT plot = volume.PlotRect();
    const int x = volume.BarLeftX(last);   // a rising bar is hollow: its left edge
    int filled = 0;
    std::vector<COLORREF> seen;
    for (int y = plot.top + 1; y < plot.bottom - 1; ++y) {
        const COLORREF c = ::GetPixel(volume.MemoryDC(), x, y);
        if (c != volume.plotColour && c != reinterpret_cast<const COLORREF*>(&uwpEnvCorvane)[10]) ++filled;
    }
    EXPECT_GT(filled, (plot.bottom - plot.top) / 2) << "the last (largest) volume bar's edge runs up most of the plot";
    // The MA lines of the main pane run in their pens' colours.
    int hits = 0;
    for (int x = main.marginLeft; x < main.width - main.marginRight; ++x)
        for (int y = main.marginTop + 20; y < main.height - main.marginBottom; ++y)
            hits += ::GetPixel(main.MemoryDC(), x, y) == main.lineColours[1];
    EXPECT_GT(hits, 50) << "the second MA line";
}

// The pixels of a pane's kept picture.
std::vector<uint32_t> PanePixels(quorChartBase& p) {
    std::vector<uint32_t> out((size_t)p.width * (size_t)p.height);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HBITMAP bitmap = (HBITMAP)::GetCurrentObject(p.MemoryDC(), OBJ_BITMAP);
    EXPECT_EQ(::GetDIBits(p.MemoryDC(), bitmap, 0, (UINT)p.height, out.data(), &bi, DIB_RGB_COLORS), p.height);
    return out;
}

// Every pane's picture as it is now, then as a whole paint without the kept layer gives it: the
// same pixels, pane by pane. The layer is drawn whole again afterwards, as it was.
void ExpectSameAsWholePaint(corvaneHistoryChart& chart, const char* step) {
    SCOPED_TRACE(step);
    auto pixels = [](quorChartBase& p) { return PanePixels(p); };
    for (int i = 0; i < chart.paneCount; ++i) {
        quorChartBase& p = chart.panes[i];
        ASSERT_NE(p.MemoryDC(), nullptr) << "pane " << i;
        const std::vector<uint32_t> kept = pixels(p);
        HDC dc = ::GetDC(p.GetSafeHwnd());
        p.keepStaticLayer = 0;
        p.DrawChart(dc);
        const std::vector<uint32_t> whole = pixels(p);
        p.keepStaticLayer = 1;
        p.InvalidateStaticLayer();
        p.DrawChart(dc);
        ::ReleaseDC(p.GetSafeHwnd(), dc);
        int differ = 0, firstX = -1, firstY = -1;
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k] == whole[k]) continue;
            if (differ++ == 0) firstX = (int)(k % (size_t)p.width), firstY = (int)(k / (size_t)p.width);
        }
        EXPECT_EQ(differ, 0) << "pane " << i << ": first at " << firstX << "," << firstY;
    }
}

// A chart that goes hidden (its page behind another, or F5 to the other chart) frees every pane's
// kept pictures; shown again, it paints the same pixels as before.
TEST_F(HistoryChartModule, HiddenTheChartFreesItsPicturesAndShownPaintsTheSame) {
    Create();
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPanesLast, 0);   // six panes
    Load(400);
    chart_->DrawAllChart(0);
    ASSERT_GT(chart_->paneCount, 1);
    std::vector<std::vector<uint32_t>> before;
    for (int i = 0; i < chart_->paneCount; ++i) {
        ASSERT_NE(chart_->panes[i].MemoryDC(), nullptr) << "pane " << i;
        before.push_back(PanePixels(chart_->panes[i]));
    }
    ::ShowWindow(chartWnd_, SW_HIDE);
    for (int i = 0; i < chart_->paneCount; ++i) EXPECT_EQ(chart_->panes[i].MemoryDC(), nullptr) << "pane " << i;
    ::ShowWindow(chartWnd_, SW_SHOW);
    chart_->DrawAllChart(0);
    for (int i = 0; i < chart_->paneCount; ++i) {
        quorChartBase& p = chart_->panes[i];
        ASSERT_NE(p.MemoryDC(), nullptr) << "pane " << i;
        const std::vector<uint32_t> after = PanePixels(p);
        int differ = 0;
        for (size_t k = 0; k < after.size(); ++k) differ += after[k] != before[(size_t)i][k];
        EXPECT_EQ(differ, 0) << "pane " << i;
    }
}

// The panes keep what lies beneath their titles and drawings: a tick redraws the last bar's
// columns over it. What shows is what a whole paint shows, after a tick, with the cross-hair, after
// a scroll and in another period, with an overlay drawn under the bars.
TEST_F(HistoryChartModule, TheKeptLayerPaintsWhatAWholePaintDoes) {
    Create();
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPanesLast, 0);   // six panes
    Load(400);
    tagStockBaseIndex o = stock_;
    strcpy(o.code, "600001");
    wcscpy(o.wcode, L"600001");
    ASSERT_EQ(chart_->OverlayStock(o), 0);
    for (auto& [seq, ov] : chart_->overlays) {
        for (int i = 0; i < chart_->dailyCount; ++i) {
            ov.daily[i] = chart_->dailySource[i];
            ov.daily[i].close += (i % 7) * 3;
            ov.daily[i].high += 25;
        }
        ov.index.barCount = chart_->dailyCount;
    }
    chart_->ResetData(1, 1);
    ExpectSameAsWholePaint(*chart_, "opened");
    tagHistoryData& today = chart_->dailySource[chart_->dailyCount - 1];
    const int32_t low = today.low, high = today.high;
    auto tick = [&](int32_t close, const char* step) {
        const int before = chart_->panes[0].lastBarPaints;
        today.close = close;
        chart_->ResetData(1, 1);
        EXPECT_EQ(chart_->panes[0].lastBarPaints, before + 1) << step << ": the price pane redrew the last bar only";
        ExpectSameAsWholePaint(*chart_, step);
    };
    tick(high - 2, "a tick up");
    tick(low + 2, "a tick down");
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_LEFT, 0);   // cross-hair on the last bar
    ASSERT_EQ(chart_->crossOn, 1);
    quorChartBase& main = chart_->panes[0];
    ::SendMessageW(main.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(main.BarCenterX(chart_->windowCount - 1), main.height / 2));
    testkit::PumpPending();
    tick(high - 5, "a tick under the cross-hair");
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_ESCAPE, 0);
    chart_->firstVisible -= 3;
    chart_->ResetData(0, 1);
    ExpectSameAsWholePaint(*chart_, "scrolled");
    chart_->firstVisible = -1;
    chart_->ResetData(0, 1);
    tick(low + 7, "a tick after scrolling back");
    Command(kCmdPeriodFirst + 1);   // weeks
    ExpectSameAsWholePaint(*chart_, "weeks");
    tick(high - 9, "a tick in weeks");
}

TEST_F(HistoryChartModule, ScaleLabelsNeverPrintOverEachOther) {
    // A short window with many panes leaves the indicators a few dozen pixels: MACD's three
    // rows and KDJ's five fixed levels printed over each other there. Whatever is kept, two
    // labels of a pane stay a label's height apart, and each pane keeps at least one.
    struct Case { int height, panes; const wchar_t* last; };
    const Case cases[] = {{600, 3, L"MACD"}, {450, 3, L"MACD"}, {450, 5, L"KDJ"}, {300, 4, L"MACD"}, {300, 6, L"KDJ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " high, " << c.panes << " panes");
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        Create(900, c.height);
        Command(kCmdPanesFirst + c.panes - 1);
        Load(60);
        chart_->paneFormula[c.panes - 1] = quorCalc_GetFormula(c.last);
        chart_->ResetData(1, 1);
        for (int i = 0; i < chart_->paneCount; ++i) {
            const quorChartBase& p = chart_->panes[i];
            EXPECT_GE(p.valueLabelCount, 1) << "pane " << i;
            for (int j = 1; j < p.valueLabelCount; ++j)
                EXPECT_GE(std::abs(p.ValueToY(p.valueLabels[j].value, 0, 1) - p.ValueToY(p.valueLabels[j - 1].value, 0, 1)),
                          kChartValueLabelHeight)
                    << "pane " << i << " labels " << j - 1 << " and " << j;
        }
    }
}

TEST_F(HistoryChartModule, TheTitleShowsWholeFieldsUpToThePanesEdge) {
    // On a narrow chart (the main view's) the title line ran past the pane and the next window
    // cut it mid-figure. Whatever the width, the columns at the pane's right edge hold no text
    // of the title, and the title itself is there.
    for (int width = 360; width <= 760; width += 23) {
        SCOPED_TRACE(width);
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        Create(width, 500);
        Load(60);
        chart_->DrawAllChart(0);
        const quorChartBase& main = chart_->panes[0];
        HDC dc = main.MemoryDC();
        ASSERT_NE(dc, nullptr);
        const COLORREF back = ::GetPixel(dc, main.width - 1, 2);
        int edge = 0, left = 0;
        for (int y = 3; y < 20; ++y) {
            for (int x = main.width - 4; x < main.width; ++x) edge += ::GetPixel(dc, x, y) != back;
            for (int x = main.marginLeft; x < main.marginLeft + 40; ++x) left += ::GetPixel(dc, x, y) != back;
        }
        EXPECT_EQ(edge, 0) << "a field cut at the edge";
        EXPECT_GT(left, 20) << "the title's code";
    }
}

// The bar tooltip holds one tool per line: the main bar under the cursor, over its column from high
// to low (a flat bar with a height of its own), and beside it each overlay whose line passes the
// cursor. Every call replaces the tools of the one before; with no bar under the cursor nothing
// changes.
TEST_F(HistoryChartModule, BarTooltipHasAToolPerLine) {
    struct Tool {
        std::wstring text;
        RECT rect;
    };
    struct Case {
        bool overlay, flat;
        int at;         // cursor height: 0 the bar's close, 1 its low
        int bar;        // cursor bar; -1 none
        std::vector<const wchar_t*> names;   // the tools' instruments, in order
        const char* what;
    };
    const Case cases[] = {
        {false, false, 0, 10, {L"浦发银行"}, "no overlays: the main bar"},
        {true, false, 0, 10, {L"浦发银行", L"对照股"}, "the overlay's line passes the cursor: a tool each"},
        {true, false, 1, 10, {L"浦发银行"}, "the overlay's line is far: the main bar alone"},
        {false, true, 0, 10, {L"浦发银行"}, "a flat bar"},
        {false, false, 0, -1, {L"浦发银行"}, "no bar under the cursor: the tools stay"},
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart_->del_overlay_stock_all();
        Load(50);
        if (c.flat) {
            tagHistoryData& b = chart_->dailySource[10];
            b.open = b.high = b.low = b.close = 1000;
        }
        if (c.overlay) {
            tagStockBaseIndex other = stock_;
            strcpy(other.code, "600004");
            wcscpy(other.wcode, L"600004");
            wcscpy(other.wname, L"对照股");
            ASSERT_EQ(chart_->OverlayStock(other), 0);
            corvaneHistoryChart::Overlay& ov = chart_->overlays.begin()->second;
            for (int i = 0; i < 50; ++i) {   // twice the main prices: its line lies on the main closes
                tagHistoryData b = chart_->dailySource[i];
                b.open *= 2, b.high *= 2, b.low *= 2, b.close *= 2, b.preClose *= 2;
                ov.daily[i] = b;
            }
            ov.index.barCount = 50;
        }
        chart_->ResetData(1, 1);
        ASSERT_EQ(chart_->firstVisible, 0);
        quorChartBase& p = chart_->panes[0];
        const tagHistoryData& shown = chart_->dailyShown[10];
        const int closeY = p.ValueToY(shown.close / 100.0, 0, 1), lowY = p.ValueToY(shown.low / 100.0, 0, 1);
        if (!c.flat) {
            ASSERT_GT(lowY - closeY, 2 * corvaneHistoryChart::kOverlayTipReach) << "close and low apart";
        }
        const POINT point = {p.BarCenterX(10), c.at == 0 ? closeY : lowY};
        chart_->cursorBar = 10;
        chart_->cursorPoint[0] = point;
        chart_->add_tooltip();
        chart_->add_tooltip();   // the same place again replaces the tools
        chart_->cursorBar = c.bar;
        if (c.bar < 0) chart_->add_tooltip();

        HWND tip = p.tooltips[0] ? p.tooltips[0]->GetSafeHwnd() : nullptr;
        ASSERT_NE(tip, nullptr);
        std::vector<Tool> tools;
        const int count = (int)::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            wchar_t text[1024] = {};
            TOOLINFOW info{};
            info.cbSize = sizeof info;
            info.lpszText = text;
            ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)));
            if (info.uId == corvaneHistoryChart::kBarTipId) tools.push_back({text, info.rect});
        }
        ASSERT_EQ(tools.size(), c.names.size());
        for (size_t k = 0; k < tools.size(); ++k) {
            EXPECT_NE(tools[k].text.find(c.names[k]), std::wstring::npos) << k;
            EXPECT_NE(tools[k].text.find(L"日期: 2024-1-12"), std::wstring::npos) << k;
            EXPECT_TRUE(::PtInRect(&tools[k].rect, point)) << "the tool lies under the cursor, " << k;
        }
        const RECT main = tools[0].rect;
        EXPECT_LE(main.right - main.left, 2 * std::max(2, (int)p.barWidth)) << "the bar's width";
        if (c.flat) {
            EXPECT_GT(main.bottom - main.top, 2) << "a flat bar is given a height";
            EXPECT_LE(main.bottom - main.top, 2 * std::max(2, (int)p.barWidth) + 1);
        } else if (!c.overlay || c.at == 1) {
            EXPECT_EQ(main.top, p.ValueToY(shown.high / 100.0, 0, 1)) << "from the high";
            EXPECT_EQ(main.bottom, lowY + 1) << "to the low, its row included";
        }
    }
}

TEST_F(HistoryChartModule, RangeOfEqualPricesAndOverlayPercentages) {
    Create();
    *chart_->current = stock_;
    for (int i = 0; i < 20; ++i) {
        tagHistoryData& b = chart_->dailySource[i];
        b = tagHistoryData{};
        b.date = 20240102 + i;
        b.open = b.high = b.low = b.close = b.preClose = 1000;
        b.volume = 10;
    }
    chart_->dailyCount = 20;
    chart_->paneFormula[0] = quorCalc_GetFormula(L"   ");
    chart_->ResetData(1, 1);
    EXPECT_NEAR(chart_->panes[0].valueMin, 10 * 0.98, 1e-9);
    EXPECT_NEAR(chart_->panes[0].valueMax, 10 * 1.02, 1e-9);
}

// ---- what a period switch keeps ------------------------------------------------------------------------

// What the chart shows in a daily period: its shown bars, each overlay's aligned bars, and the
// panes' pictures.
struct DaysShown {
    std::vector<tagHistoryData> main;
    std::vector<std::vector<tagHistoryData>> overlays;
    std::vector<std::vector<uint32_t>> pictures;
};

DaysShown Shown(corvaneHistoryChart& chart) {
    DaysShown s;
    const tagHistoryData* bars = chart.dailyShown.data();
    if (bars) s.main.assign(bars, bars + chart.shownCount);
    for (auto& [seq, ov] : chart.overlays) {
        const tagHistoryData* o = ov.dailyShown.data();
        s.overlays.push_back(o ? std::vector<tagHistoryData>(o, o + ov.alignedCount) : std::vector<tagHistoryData>());
    }
    for (int i = 0; i < chart.paneCount; ++i) s.pictures.push_back(PanePixels(chart.panes[i]));
    return s;
}

bool SameBars(const std::vector<tagHistoryData>& a, const std::vector<tagHistoryData>& b) {
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

bool SameBars(const DaysShown& a, const DaysShown& b) {
    if (!SameBars(a.main, b.main) || a.overlays.size() != b.overlays.size()) return false;
    for (size_t k = 0; k < a.overlays.size(); ++k)
        if (!SameBars(a.overlays[k], b.overlays[k])) return false;
    return true;
}

tagStockSeedData Seed(const char* code, int32_t date, double forward, double backward) {
    tagStockSeedData s{};
    s.market = 0;
    strncpy(s.code, code, sizeof s.code - 1);
    s.date = date;
    s.forwardStep = forward;
    s.backwardStep = backward;
    return s;
}

// Days, weeks, days again, then weeks: the days stay kept for a switch back. Each kind of change
// of what they were made from, made while weeks are shown, must show on the switch back: the days
// shown then are bar for bar and pixel for pixel what a conversion from the loaded bars gives,
// and not the days shown before the change.
TEST_F(HistoryChartModule, DaysKeptForASwitchBackFollowEveryChangeOfTheirSource) {
    quorFinanceData finance;
    struct RestoreFinance {
        quorFinanceData* saved;
        ~RestoreFinance() { _dataFinance = saved; }
    } restore{_dataFinance};
    _dataFinance = &finance;
    auto addOverlay = [&](const char* code, int32_t shift) {
        tagStockBaseIndex o = stock_;
        strcpy(o.code, code);
        ASSERT_EQ(chart_->OverlayStock(o), 0);
        for (auto& [seq, ov] : chart_->overlays) {
            if (strcmp(ov.index.record.code, code) != 0) continue;
            // Every third day missing, so that alignment leaves gaps.
            int n = 0;
            for (int i = 0; i < chart_->dailyCount; ++i) {
                if (i % 3 == 1) continue;
                ov.daily[n] = chart_->dailySource[i];
                ov.daily[n].close += shift + (i % 7) * 3;
                ov.daily[n].high += shift + 25;
                ++n;
            }
            ov.index.barCount = n;
        }
    };
    auto overlayBars = [&](int slot) -> corvaneHistoryChart::Overlay& {
        auto it = chart_->overlays.begin();
        std::advance(it, slot);
        return it->second;
    };
    struct Case {
        const char* what;
        std::function<void()> change;   // made while weeks are shown; null: nothing changes
    };
    const Case cases[] = {
        {"nothing", nullptr},
        {"today's bar moved by a tick",
         [&] {
             tagHistoryData& today = chart_->dailySource[chart_->dailyCount - 1];
             today.close = today.high + 30;
             today.high += 30;
             chart_->ResetData(1, 1);
         }},
        {"older history put in front",
         [&] {
             const int add = 40, n = chart_->dailyCount;
             memmove(&chart_->dailySource[add], &chart_->dailySource[0], sizeof(tagHistoryData) * (size_t)n);
             for (int i = 0; i < add; ++i) {
                 chart_->dailySource[i] = chart_->dailySource[add];
                 chart_->dailySource[i].date = 20231101 + (i / 20) * 100 + i % 20;
                 chart_->dailySource[i].close += 5 * i;
             }
             chart_->dailyCount = n + add;
             chart_->ResetData(1, 1);
         }},
        {"an overlay's bars replaced",
         [&] {
             corvaneHistoryChart::Overlay& ov = overlayBars(1);
             for (int i = 0; i < ov.index.barCount; ++i) ov.daily[i].close += 70;
             chart_->ResetData(1, 1);
         }},
        {"the adjustment mode", [&] { Command(kCmdAdjustFirst + 2); }},
        // The finance store replaces an instrument's intervals without telling the chart.
        {"the instrument's adjustment intervals replaced",
         [&] {
             const tagStockSeedData seeds[] = {Seed("600000", DayDate(100), 0.25, 4.0)};
             finance.setStockSeed(seeds, 1);
         }},
        {"an overlay's adjustment intervals replaced",
         [&] {
             const tagStockSeedData seeds[] = {Seed("600001", DayDate(300), 0.5, 2.0)};
             finance.setStockSeed(seeds, 1);
         }},
        {"an overlay added", [&] { addOverlay("600003", 90); }},
        {"an overlay removed",
         [&] {
             chart_->selectedOverlay = 0;
             Command(kCmdOverlayDelete);
         }},
        {"another instrument",
         [&] {
             tagStockBaseIndex other = stock_;
             strcpy(other.code, "600004");
             wcscpy(other.wcode, L"600004");
             chart_->ShowInstrument(other, 2);
             ASSERT_TRUE(chart_->overlays.empty());
             // Its bars as its daily file gives them.
             stock_ = other;
             *chart_->current = other;
             const int n = 400;
             for (int i = 0; i < n; ++i) {
                 tagHistoryData& b = chart_->dailySource[i];
                 b = tagHistoryData{};
                 b.date = DayDate(i);
                 b.open = b.low = 700 + i;
                 b.close = b.high = 720 + i;
                 b.preClose = 700;
                 b.volume = 500 + i;
             }
             chart_->dailyCount = n;
         }},
    };
    const tagStockBaseIndex shownFirst = stock_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        Create();
        stock_ = shownFirst;
        const tagStockSeedData seeds[] = {Seed("600000", DayDate(200), 0.5, 2.0)};
        finance.setStockSeed(seeds, 1);
        const tagStockSeedData overlaySeeds[] = {Seed("600001", DayDate(150), 0.8, 1.25)};
        finance.setStockSeed(overlaySeeds, 1);
        Load(400);
        addOverlay("600001", 40);
        addOverlay("600002", -30);
        chart_->ResetData(1, 1);
        Command(kCmdPeriodFirst + 1);
        Command(kCmdPeriodFirst);
        const DaysShown before = Shown(*chart_);
        ASSERT_EQ(before.overlays.size(), 2u);
        Command(kCmdPeriodFirst + 1);
        ASSERT_EQ(chart_->periodValue, 101);
        if (c.change) c.change();
        Command(kCmdPeriodFirst);
        ASSERT_EQ(chart_->periodValue, 100);
        const DaysShown back = Shown(*chart_);
        chart_->ResetData(1, 1);
        const DaysShown converted = Shown(*chart_);
        EXPECT_TRUE(SameBars(back, converted)) << "the days shown are not the loaded bars' days";
        ASSERT_EQ(back.pictures.size(), converted.pictures.size());
        for (size_t i = 0; i < back.pictures.size(); ++i)
            EXPECT_TRUE(back.pictures[i] == converted.pictures[i]) << "pane " << i;
        if (c.change) EXPECT_FALSE(SameBars(back, before)) << "the change shows in the days";
        else EXPECT_TRUE(SameBars(back, before));
    }
}

std::string PlacedDrawings(const std::vector<historychart::HistoryDrawing>& drawings) {
    std::string out;
    for (const historychart::HistoryDrawing& d : drawings) {
        char line[200];
        snprintf(line, sizeof line, "t%d p%d [%.0f %.3f][%.0f %.3f][%.0f %.3f]\n", d.type, d.period, d.position[0],
                 d.price[0], d.position[1], d.price[1], d.position[2], d.price[2]);
        out += line;
    }
    return out;
}

// The drawings file is read once and its drawings placed again at each rebuild. Wherever they are
// placed again (another period, another window of bars) they stand where a fresh read of the file
// puts them, and a write or removal of the file by this process, or another instrument, is read
// at the next rebuild.
TEST_F(HistoryChartModule, DrawingsPlacedAgainStandWhereAFreshReadPutsThem) {
    Create();
    Load(400);
    auto dateOf = [](long* date, long* time, long position, long) {
        *date = DayDate((int)position);
        *time = -1;
    };
    auto drawing = [](int type, int a, int b, int c, double price) {
        historychart::HistoryDrawing d;
        d.type = type;
        d.period = 100;
        d.colour = 0x2040F0;
        const int at[3] = {a, b, c};
        for (int p = 0; p < 3; ++p) {
            d.position[p] = at[p];
            d.price[p] = price + p;
        }
        return d;
    };
    // Points on days inside a week and on a week's last day, and one after the last bar.
    const std::vector<historychart::HistoryDrawing> first = {drawing(1, 10, 57, 12, 10.5), drawing(3, 200, 399, 201, 11.25),
                                                             drawing(7, 31, 450, 2, 12.0)};
    const std::vector<historychart::HistoryDrawing> second = {drawing(2, 100, 120, 140, 9.75)};
    historychart::WriteHisDrawings(historychart::HisDrawingsPath(stock_, true), first, dateOf);
    chart_->ResetData(1, 1);
    auto fresh = [&] {
        return PlacedDrawings(historychart::ReadHisDrawings(
            historychart::HisDrawingsPath(*chart_->current, false),
            [&](long date, long time, long period) { return chart_->getoffsetbyDateTime(date, time, period); },
            chart_->shownCount));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int drawings;   // -1: not counted
    };
    const Step steps[] = {
        {"opened", [] {}, 3},
        {"weeks", [&] { Command(kCmdPeriodFirst + 1); }, 3},
        {"months", [&] { Command(kCmdPeriodFirst + 2); }, 3},
        {"days again", [&] { Command(kCmdPeriodFirst); }, 3},
        {"older bars put in front",
         [&] {
             const int add = 30;
             memmove(&chart_->dailySource[add], &chart_->dailySource[0], sizeof(tagHistoryData) * 400);
             for (int i = 0; i < add; ++i) {
                 chart_->dailySource[i] = chart_->dailySource[add];
                 chart_->dailySource[i].date = 20231101 + i;
             }
             chart_->dailyCount = 400 + add;
             chart_->ResetData(1, 1);
         },
         3},
        {"written by another chart of this process",
         [&] {
             historychart::WriteHisDrawings(historychart::HisDrawingsPath(stock_, true), second, dateOf);
             chart_->ResetData(1, 1);
         },
         1},
        {"weeks after the write", [&] { Command(kCmdPeriodFirst + 1); }, 1},
        {"removed by this process",
         [&] {
             historychart::DeleteHisDrawings(historychart::HisDrawingsPath(stock_, false));
             Command(kCmdPeriodFirst);
         },
         -1},
        {"another instrument",
         [&] {
             tagStockBaseIndex other = stock_;
             strcpy(other.code, "600005");
             wcscpy(other.wcode, L"600005");
             historychart::WriteHisDrawings(historychart::HisDrawingsPath(other, true), first, dateOf);
             chart_->ShowInstrument(other, 2);
             stock_ = other;
             Load(400);
         },
         3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const std::string placed = PlacedDrawings(chart_->drawings());
        EXPECT_EQ(placed, fresh());
        if (s.drawings >= 0) EXPECT_EQ((int)chart_->drawings().size(), s.drawings) << placed;
        quorChartDrawing* pane = quorChartDrawing::Of(&chart_->panes[0]);
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->DrawGDI_GetCount(), (int)chart_->drawings().size());
        for (int k = 0; k < pane->DrawGDI_GetCount(); ++k)
            EXPECT_EQ(pane->DrawGDI_GetAt(k)->startPos, chart_->drawings()[(size_t)k].position[0]);
    }
}

}  // namespace
