// The older minute chart's context menu: a right click on a pane runs GetRightMenu as the
// library's popup menu, and the choice comes back to the chart as a command. The product's chart
// shows none. The popup takes the activation and the mouse: this program runs alone.
#include <gtest/gtest.h>

#include <cstring>

#include "chart_testkit.h"
#include "corvaneMinuteChart.h"
#include "quorChartBase.h"
#include "quorMinuteChart.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "testkit.h"
#include "timer_script.h"

namespace {

using charttest::kOlderClass;

// Index 1 makes code 600001 of market 0, which is where the watch list key 0_600001_0 looked up
// after the menu choice comes from.
tagStockBaseIndex Stock() { return charttest::TestStock(1, L"包钢股份"); }

// The instrument and its calendar are loaded once for the suite into the shared quote cache, while
// each test gets its own folder, watch list and host window. A chart made by Create is a child of
// the host, so destroying the host in TearDown takes the chart with it.
class MinuteChartMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        charttest::RegisterCharts();
        const tagStockBaseIndex stock = Stock();
        _dataQuote->SetStockCodeList(0, &stock, 1, 8);
        const long dates[] = {20261210, 20261211};
        _dataQuote->AddTradeDate(0, 2, dates);
        _dataQuote->SetLastTradeDate(0, 20261211);
    }
    void SetUp() override {
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        // The folder and the file name are joined with nothing between them, so path() has to end
        // in a separator.
        swprintf(__optionalStockConfig__, MAX_PATH, L"%lswatch.txt", home_.path().c_str());
        // The watch list is global: an entry left by another test would make the lookup at the end
        // succeed without the menu.
        _commonData->m_optStock.clear();
        host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    void TearDown() override {
        if (host_) ::DestroyWindow(host_);
        testkit::PumpPending();
    }
    corvaneMinuteChart* Create(const wchar_t* cls) {
        HWND wnd = ::CreateWindowExW(0, cls, L"minute", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, host_, nullptr, nullptr,
                                     nullptr);
        // The cast is unchecked, so cls must name a window class whose module is a
        // corvaneMinuteChart.
        auto* chart = static_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(wnd));
        if (chart) {
            const tagStockBaseIndex stock = Stock();
            ::SendMessageW(wnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stock), 1);
            testkit::PumpPending();
        }
        return chart;
    }
    // Sends the chart what a pane reports on a right press: its own window in wParam and the point
    // in lParam. For the older class the send returns once the menu has closed, so whatever drives
    // the menu has to be set up before this call.
    void RightClick(corvaneMinuteChart* chart) {
        ::SendMessageW(chart->hwnd, UWM_PANE_RBUTTONDOWN, reinterpret_cast<WPARAM>(chart->pane(0)->m_hWnd),
                       MAKELPARAM(200, 100));
    }

    testkit::TempHome home_;
    HWND host_ = nullptr;
};

TEST_F(MinuteChartMenu, OlderChartChoosesFromItsContextMenu) {
    corvaneMinuteChart* chart = Create(kOlderClass);
    ASSERT_NE(chart, nullptr);
    HWND shown = nullptr;
    RECT at{};
    // Built before the click because its steps run from timers while the menu holds the thread in
    // its own message loop.
    testkit::TimerScript script(std::vector<testkit::TimerScript::Step>{
        [&] {
            // The position is read while the menu is up. After RightClick the window is gone, and
            // the handle serves just to tell that it was found.
            shown = ::FindWindowW(L"@QuorMenu", nullptr);
            if (shown) ::GetWindowRect(shown, &at);
        },
        [&] { ::PostMessageW(shown, WM_KEYDOWN, VK_UP, 0); },       // from nothing: the last item
        [&] { ::PostMessageW(shown, WM_KEYDOWN, VK_RETURN, 0); }});
    RightClick(chart);
    ASSERT_NE(shown, nullptr) << "the menu came up";
    // At the click point on the screen (kept inside the work area).
    POINT click = {200, 100};
    ::ClientToScreen(chart->pane(0)->m_hWnd, &click);
    EXPECT_EQ(at.left, click.x);
    EXPECT_EQ(at.top, click.y);
    // Lets a posted menu command reach the chart before the watch list is searched.
    testkit::PumpPending();
    EXPECT_EQ(_commonData->SearchOptStock("0_600001_0"), 1) << "加入自选股 reached the chart";
}

TEST_F(MinuteChartMenu, ProductChartShowsNoMenu) {
    corvaneMinuteChart* chart = Create(kMinuteChartClass);
    ASSERT_NE(chart, nullptr);
    bool menuSeen = false;
    testkit::TimerScript script([&] { menuSeen = ::FindWindowW(L"@QuorMenu", nullptr) != nullptr; });
    RightClick(chart);
    // Waits until the probe has run. Without this wait menuSeen would still hold its initial false
    // and the test would pass having looked at nothing.
    testkit::PumpUntil([&] { return script.started() == 1; });
    EXPECT_FALSE(menuSeen);
}

}  // namespace
