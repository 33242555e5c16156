// The minute chart's messages, keys, overlays and menus, for the product's chart and for the
// older class that runs the same module with the older behaviour, on a small synthetic market
// with no server: nothing here needs a day of bars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CDlgMinChart.h"
#include "chart_testkit.h"
#include "corvaneMinuteChart.h"
#include "quorChartBase.h"
#include "quorMinuteChart.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "testkit.h"

namespace {

using charttest::kOlderClass;
using charttest::Subscribed;
using minutechart::InstrumentKey;

// Indexes 0 to 7 give codes 600000 to 600007, enough for a current instrument, five overlays and a
// sixth that is refused.
constexpr int kStocks = 8;
// The last entry is also set as the market's last trade date. The first one is the start of the
// calendar, where asking for more days has to stop.
const long kDates[] = {20261207, 20261208, 20261209, 20261210, 20261211};


// Twelve trade dates of market 8, which trades 1321 minutes a day.
std::vector<long> SpotDates() {
    // Gives 20261201 to 20261212: eleven past days that can come from files, and the last trade
    // date after them.
    std::vector<long> d;
    for (int day = 1; day <= 12; ++day) d.push_back(20261200 + day);
    return d;
}

tagStockBaseIndex Spot() {
    tagStockBaseIndex r{};
    // The low byte is the market, 8, which also leads the series key 8_XAGUSD. The 2 at bit 16 is
    // the number of decimals.
    r.key = 8 | (11ull << 8) | (2ull << 16);
    strcpy(r.code, "XAGUSD");
    wcscpy(r.wcode, L"XAGUSD");
    wcscpy(r.wname, L"白银");
    return r;
}

tagStockBaseIndex Stock(int i) { return charttest::TestStock(i); }

// Runs charts against a market loaded once into the shared quote cache. A test drives its chart
// with sent messages and reads the results from three places: the chart's own fields, the recorder
// windows standing in for its owner and the main frame, and the queue of subscriptions that Drain
// empties.
class MinuteChartMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        charttest::RegisterCharts();
        std::vector<tagStockBaseIndex> records;
        for (int i = 0; i < kStocks; ++i) records.push_back(Stock(i));
        _dataQuote->SetStockCodeList(0, records.data(), kStocks, kStocks + 8);
        _dataQuote->AddTradeDate(0, 5, kDates);
        _dataQuote->SetLastTradeDate(0, 20261211);
        const tagStockBaseIndex spot = Spot();
        _dataQuote->SetStockCodeList(8, &spot, 1, 8);
        const std::vector<long> spotDates = SpotDates();
        _dataQuote->AddTradeDate(8, (int)spotDates.size(), spotDates.data());
        _dataQuote->SetLastTradeDate(8, (unsigned long)spotDates.back());
    }

    void SetUp() override {
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        // Overlays and the watch list are stored in the test's own folder, so what one test writes
        // is not read back by the next. The path has to end in a separator, as the file name
        // follows it directly.
        swprintf(__overlayStockConfig__, MAX_PATH, L"%lsoverlay.ini", home_.path().c_str());
        swprintf(__optionalStockConfig__, MAX_PATH, L"%lswatch.txt", home_.path().c_str());
        _commonData->m_optStock.clear();
        // Placed far off the screen, yet created visible: a child chart counts as visible only
        // while its parent is, and some tests depend on shown against hidden.
        host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, -3000, -3000, 900, 600, nullptr,
                                  nullptr, nullptr, nullptr);
        // Throws away subscriptions queued earlier, so that a test counts its own.
        Drain();
    }
    void TearDown() override {
        // The chart goes before its host. Destroying the host first would destroy the child too
        // and leave chartWnd_ naming a dead window.
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        if (host_) ::DestroyWindow(host_);
        // The key test points this global at cache_, a window that goes away with the fixture, so
        // it is reset for the tests that follow.
        quorMainFrameDataCache(nullptr);
        Drain();
    }

    // Replaces the chart of an earlier call, which lets a loop over cases start each one from
    // fresh fields. Any pointer kept from the earlier chart is dead afterwards. Returns null when
    // no module belongs to the new window.
    corvaneMinuteChart* Create(const wchar_t* cls) {
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        chartWnd_ = ::CreateWindowExW(0, cls, L"minute", WS_CHILD | WS_VISIBLE, 0, 0, 900, 600, host_, nullptr,
                                      nullptr, nullptr);
        chart_ = static_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(chartWnd_));
        if (chart_) {
            // The chart posts its requests to this window, so it is set before an instrument is
            // shown.
            chart_->linkedWnd = owner_.hwnd();
            chart_->titleBarWnd = title_.hwnd();
        }
        return chart_;
    }
    // Sent rather than posted because wParam carries the address of r: a temporary, as in
    // Show(Stock(1)), lives until the send has returned. The pump then handles whatever the chart
    // posted meanwhile.
    void Show(const tagStockBaseIndex& r) {
        ::SendMessageW(chartWnd_, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&r), 1);
        testkit::PumpPending();
    }
    LRESULT Key(UINT key) { return ::SendMessageW(chartWnd_, WM_KEY_FORWARD, key, 0); }
    std::vector<tagSubscribeItem> Drain() { return charttest::DrainSubscriptions(); }
    // The WM_SHOW_STOCK modes the owner received (pumped first).
    std::vector<LPARAM> OwnerModes() {
        testkit::PumpPending();
        std::vector<LPARAM> modes;
        for (const testkit::RecordedMessage& m : owner_.messages())
            if (m.msg == WM_SHOW_STOCK) modes.push_back(m.lParam);
        return modes;
    }

    testkit::TempHome home_;
    testkit::RecorderWindow owner_, title_, cache_;
    HWND host_ = nullptr;
    HWND chartWnd_ = nullptr;
    corvaneMinuteChart* chart_ = nullptr;
};

TEST_F(MinuteChartMessages, KeysByClassAndHostMode) {
    enum Host { kList, kMainView, kDialog };
    struct Case {
        const char* what;
        bool older;
        Host host;
        bool cursor;
        UINT key;
        std::vector<LPARAM> ownerModes;   // WM_SHOW_STOCK modes posted to the owner
        int cacheCommands;                // WM_MAINFRAME_COMMAND to the data-cache window
        int cursorAfter;
    };
    // A row gives the state before the key and what is expected after it. With the cursor on, Esc
    // in the product's chart posts nothing and takes cursorOn from 1 to 0; the older chart posts
    // mode 0 and leaves cursorOn at 1.
    const Case cases[] = {
        {"Backspace goes back to the list", false, kList, false, VK_BACK, {0}, 0, 0},
        {"Backspace stays in the main view", false, kMainView, false, VK_BACK, {}, 0, 0},
        {"Backspace stays in the dialog", false, kDialog, false, VK_BACK, {}, 0, 0},
        {"Enter goes to history", false, kList, false, VK_RETURN, {2}, 0, 0},
        {"F5 goes to history", false, kList, false, VK_F5, {2}, 0, 0},
        {"Enter in the main view asks the main frame", false, kMainView, false, VK_RETURN, {}, 1, 0},
        {"Enter in the dialog does nothing", false, kDialog, false, VK_RETURN, {}, 0, 0},
        {"Esc with the cursor only hides it", false, kList, true, VK_ESCAPE, {}, 0, 0},
        {"Esc without the cursor goes back", false, kList, false, VK_ESCAPE, {0}, 0, 0},
        {"Esc in the main view stays", false, kMainView, false, VK_ESCAPE, {}, 0, 0},
        {"PgUp steps to the previous instrument", false, kList, false, VK_PRIOR, {22}, 0, 0},
        {"PgDn steps to the next instrument", false, kList, false, VK_NEXT, {23}, 0, 0},
        {"PgDn in the dialog stays", false, kDialog, false, VK_NEXT, {}, 0, 0},
        {"older: Esc with the cursor goes back at once", true, kList, true, VK_ESCAPE, {0}, 0, 1},
        {"older: no main view, Backspace goes back", true, kMainView, false, VK_BACK, {0}, 0, 0},
        {"older: no main view, Enter goes to history", true, kMainView, false, VK_RETURN, {2}, 0, 0},
        {"older: no dialog mode, PgUp steps", true, kDialog, false, VK_PRIOR, {22}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Create(c.older ? kOlderClass : kMinuteChartClass), nullptr);
        const tagStockBaseIndex stock = Stock(1);
        Show(stock);
        // The host is imitated by setting the chart's mode fields after the instrument is shown.
        // kList leaves both at 0.
        chart_->mainViewMode = c.host == kMainView;
        chart_->dialogMode = c.host == kDialog;
        chart_->cursorOn = c.cursor;
        quorMainFrameDataCache(cache_.hwnd());
        // What was recorded while the instrument was being shown is dropped, so the counts below
        // belong to the key alone.
        owner_.Clear();
        cache_.Clear();
        Key(c.key);
        // OwnerModes pumps the queue, so it has to come before the count on cache_, which does no
        // pumping of its own.
        EXPECT_EQ(OwnerModes(), c.ownerModes);
        EXPECT_EQ(cache_.Count(WM_MAINFRAME_COMMAND), (size_t)c.cacheCommands);
        EXPECT_EQ(chart_->cursorOn, c.cursorAfter);
    }
}

TEST_F(MinuteChartMessages, NothingToPointAtIsNeverIndexed) {
    ASSERT_NE(Create(kMinuteChartClass), nullptr);
    Show(Stock(1));
    // No bars yet: Home and End leave the cursor off instead of putting it at bar -1.
    for (UINT key : {VK_HOME, VK_END, VK_LEFT, VK_RIGHT}) {
        // None of the four keys may move the cursor off -1, the value that means no bar. Each key
        // starts from the state the one before left.
        Key(key);
        EXPECT_EQ(chart_->cursorBar, -1) << key;
    }
    // A drawing point asked for with no bars stays at 0, not at bar -1.
    double position = 40;
    ::SendMessageW(chartWnd_, UWM_PANE_VALUE_QUERY, reinterpret_cast<WPARAM>(&position), 0);
    // The query answers through the pointer, and 40 was the value put in, so a handler that left
    // it alone would fail here.
    EXPECT_EQ(position, 0);
    // Nor is a slot turned into a date and time.
    long date = -1, seconds = -1;
    // Both variables start at -1 to show that the call writes zeros when there are no bars, and
    // does not just return early with them untouched.
    chart_->getDateTimebyoffset(&date, &seconds, 5);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(seconds, 0);

    // Hover indexes: lines 0..2 are the chart's own, and overlay lines past the last overlay
    // are no overlays; removing "the hovered overlay" then removes nothing.
    ASSERT_EQ(chart_->OverlayStock(Stock(2)), 0);
    struct Hover { LPARAM line; int hovered; };
    for (const Hover& h : {Hover{0, -1}, Hover{2, -1}, Hover{3, 0}, Hover{4, -1}, Hover{-1, -1}, Hover{40, -1}}) {
        ::SendMessageW(chartWnd_, UWM_LINE_HOVER, 0, h.line);
        EXPECT_EQ(chart_->hoveredOverlay, h.hovered) << h.line;
        if (h.hovered < 0) {
            ::SendMessageW(chartWnd_, WM_COMMAND, QUOR_CHART_CMD_OVERLAY_REMOVE, 0);
            EXPECT_EQ(chart_->overlays.size(), 1u) << h.line;
        }
    }
    ::SendMessageW(chartWnd_, UWM_LINE_HOVER, 0, 3);
    ::SendMessageW(chartWnd_, WM_COMMAND, QUOR_CHART_CMD_OVERLAY_REMOVE, 0);
    EXPECT_TRUE(chart_->overlays.empty());
}

TEST_F(MinuteChartMessages, MoreDaysStopAtTheStartOfTheCalendar) {
    ASSERT_NE(Create(kMinuteChartClass), nullptr);
    Show(Stock(1));
    // The first date of the calendar has no day before it: Down asks for nothing.
    chart_->firstShownDate = (int)kDates[0];
    Drain();
    // Taken after the instrument is shown, so an equal value after the key means that no new
    // request was made.
    const int outstanding = chart_->outstanding;
    Key(VK_DOWN);
    EXPECT_EQ(chart_->daysShown, 1);
    EXPECT_EQ(chart_->outstanding, outstanding);
    EXPECT_EQ(chart_->firstShownDate, (int)kDates[0]);
    // Up with one day shown does nothing either.
    Key(VK_UP);
    EXPECT_EQ(chart_->daysShown, 1);
}

TEST_F(MinuteChartMessages, OlderChartTakesOverlayListsAndRefusesWithoutSubscribing) {
    ASSERT_NE(Create(kOlderClass), nullptr);
    const tagStockBaseIndex current = Stock(0);
    Show(current);
    Drain();
    owner_.Clear();
    std::vector<tagStockBaseIndex> records;
    // Record 0 is passed over without a refusal, 1, 2 and 3 are added, the second 1 is refused
    // with code 3, 4 and 5 bring the count to five, and 6 is refused with code 2.
    for (int i : {0, 1, 2, 3, 1, 4, 5, 6}) records.push_back(Stock(i));   // itself, a duplicate, a sixth
    std::vector<tagStockBaseIndex*> list;
    // Addresses are taken once records is complete, because a vector that grows may move its
    // elements and leave earlier pointers dangling. The message carries this pointer array in
    // wParam and its length in lParam.
    for (tagStockBaseIndex& r : records) list.push_back(&r);
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(list.data()), (LPARAM)list.size());
    ASSERT_EQ(chart_->overlays.size(), 5u);
    std::vector<LPARAM> refusals;
    testkit::PumpPending();
    for (const testkit::RecordedMessage& m : owner_.messages())
        if (m.msg == WM_OVERLAY_PICK) refusals.push_back((LPARAM)m.wParam);
    EXPECT_EQ(refusals, (std::vector<LPARAM>{3, 2})) << "the duplicate, then the sixth";
    const std::vector<tagSubscribeItem> items = Drain();
    // The last argument picks the kind of item counted: 1 for subscriptions, 0 for the
    // cancellations checked after the removal.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Subscribed(items, Stock(i).code, 1), 1) << i;
    EXPECT_EQ(Subscribed(items, "600000", 1), 0) << "the current instrument is no overlay";
    EXPECT_EQ(Subscribed(items, "600006", 1), 0) << "refused: not subscribed";

    // Removing by list: unsubscribed, each remaining overlay keeps its colour as the pens move
    // down, the file rewritten.
    const COLORREF fourth = chart_->lineColours[3 + 3], first = chart_->lineColours[3];
    tagStockBaseIndex* gone[] = {&records[2], &records[3]};   // 600002, 600003
    ::SendMessageW(chartWnd_, WM_OVERLAY_REMOVE, reinterpret_cast<WPARAM>(gone), 2);
    ASSERT_EQ(chart_->overlays.size(), 3u);
    EXPECT_EQ(chart_->lineColours[3 + 0], first);
    // 600004 was overlay 3 with colour slot 6. With 600002 and 600003 gone it is overlay 1 and
    // uses slot 4, so its colour has to have moved from 6 to 4.
    EXPECT_EQ(chart_->lineColours[3 + 1], fourth);
    const std::vector<tagSubscribeItem> after = Drain();
    EXPECT_EQ(Subscribed(after, "600002", 0), 1);
    EXPECT_EQ(Subscribed(after, "600003", 0), 1);
    // Reads the file back to check what was stored as well as what is in memory. The keys keep the
    // order of the remaining overlays.
    const std::vector<std::string> stored = minutechart::ReadOverlayKeys(0, __overlayStockConfig__);
    EXPECT_EQ(stored, (std::vector<std::string>{"0_600001", "0_600004", "0_600005"}));
}

TEST_F(MinuteChartMessages, CodeListUpdateReshowsByClass) {
    struct Case { const char* what; const wchar_t* cls; LPARAM mode; };
    for (const Case& c : {Case{"product: mode 3", kMinuteChartClass, 3}, Case{"older: mode 2", kOlderClass, 2}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Create(c.cls), nullptr);
        Show(Stock(1));
        // Catch what the chart posts to itself before it is handled.
        MSG m{};
        ::SendMessageW(chartWnd_, WM_UPDATE_STK_INDEX, 0, 0);
        // The re-show is posted by the chart to itself, so it is still in the queue here. Taking
        // it out lets its mode be read and keeps it from being handled.
        ASSERT_TRUE(::PeekMessageW(&m, chartWnd_, WM_SHOW_STOCK, WM_SHOW_STOCK, PM_REMOVE));
        EXPECT_EQ(m.lParam, c.mode);
        // The posted message is handled later, so it must carry a record that is still alive then:
        // the chart's own current one, not a local copy.
        EXPECT_EQ(reinterpret_cast<tagStockBaseIndex*>(m.wParam), chart_->current);
    }
}

// The drawing tool chosen in the palette is shared by every chart: only a shown chart given
// another instrument drops it. The chart showing its own instrument again after a new code list,
// or a hidden chart given one, leaves it armed, and a hidden chart's pane never takes the keyboard.
TEST_F(MinuteChartMessages, OnlyAShownChartGivenAnotherInstrumentDropsTheDrawingTool) {
    struct Case {
        const char* what;
        bool hidden, codeList;
        bool toolKept;
    };
    // Dropping the tool takes both conditions, a visible chart and a different instrument, and
    // just the last row has both.
    const Case cases[] = {
        {"shown, a new code list", false, true, true},
        {"hidden, another instrument", true, false, true},
        {"hidden, a new code list", true, true, true},
        {"shown, another instrument", false, false, false},
    };
    if (!_commonData) _commonData = new quorCommonData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Create(kMinuteChartClass), nullptr);
        Show(Stock(1));
        HWND pane = chart_->pane(0)->m_hWnd;
        if (c.hidden) ::ShowWindow(chartWnd_, SW_HIDE);
        ::SetFocus(host_);
        // Armed after the first Show and after the hiding, so the step under test alone decides
        // whether the tool survives.
        _commonData->m_bDrawArmed = 1;
        _commonData->m_nDrawType = 1;
        if (c.codeList) ::SendMessageW(chartWnd_, WM_UPDATE_STK_INDEX, 0, 0);
        else Show(Stock(2));
        // A new code list works through a message the chart posts to itself. The tool's state can
        // be judged once that has been handled.
        testkit::PumpPending();
        EXPECT_EQ(_commonData->m_bDrawArmed == 1, c.toolKept);
        if (c.hidden) EXPECT_NE(::GetFocus(), pane) << "the hidden pane took the keyboard";
    }
    // The drawing state is shared by the whole program, so it is disarmed for the tests that
    // follow.
    _commonData->m_bDrawArmed = 0;
}

TEST_F(MinuteChartMessages, OlderChartReshowsOnItsOwnMessageOnly) {
    struct Case { const char* what; const wchar_t* cls; UINT message; bool reshows; };
    const Case cases[] = {
        {"older: 0x9D04 re-shows a hidden chart", kOlderClass, UWM_MINUTE_RESHOW, true},
        {"product: 0x9D04 is nothing", kMinuteChartClass, UWM_MINUTE_RESHOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Create(c.cls), nullptr);
        Show(Stock(1));
        // Marks the chart hidden through its field, leaving the window itself as it was.
        chart_->hidden = 1;
        ::SendMessageW(chartWnd_, c.message, 0, 0);
        MSG m{};
        // Looks for WM_SHOW_STOCK alone, so other waiting messages cannot pass for a re-show.
        // Removing it keeps it out of the next case.
        const bool posted = ::PeekMessageW(&m, chartWnd_, WM_SHOW_STOCK, WM_SHOW_STOCK, PM_REMOVE);
        EXPECT_EQ(posted, c.reshows);
        if (posted) {
            EXPECT_EQ(m.lParam, 2);
        }
    }
}

TEST_F(MinuteChartMessages, RightMenuFollowsHoverSelectionAndWatchList) {
    ASSERT_NE(Create(kMinuteChartClass), nullptr);
    const tagStockBaseIndex stock = Stock(3);
    Show(stock);
    ASSERT_EQ(chart_->OverlayStock(Stock(4)), 0);
    struct Case { const char* what; int hovered, selected; bool watched; std::vector<UINT> ids; };
    // The remove item appears for a hovered overlay and the delete item for a selected drawing,
    // both ahead of the fixed items. The watched row stands last because its add command changes
    // the shared watch list and is undone after the loop.
    const Case cases[] = {
        {"plain", -1, -1, false, {0xFFFFFFFF, QUOR_CHART_CMD_DRAWING_DELETE_ALL, QUOR_CHART_CMD_WATCH_ADD}},
        {"an overlay line hovered", 0, -1, false,
         {0xFFFFFFFF, QUOR_CHART_CMD_OVERLAY_REMOVE, QUOR_CHART_CMD_DRAWING_DELETE_ALL, QUOR_CHART_CMD_WATCH_ADD}},
        {"a drawing selected, in the watch list", -1, 0, true,
         {0xFFFFFFFF, QUOR_CHART_CMD_DRAWING_DELETE, QUOR_CHART_CMD_DRAWING_DELETE_ALL, QUOR_CHART_CMD_WATCH_REMOVE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hover and selection are set as fields, so the menu is tested without any mouse input or
        // real drawing.
        chart_->hoveredOverlay = c.hovered;
        chart_->selectedDrawing = c.selected;
        if (c.watched) ::SendMessageW(chartWnd_, WM_COMMAND, QUOR_CHART_CMD_WATCH_ADD, 0);
        EXPECT_EQ(_commonData->SearchOptStock("0_600003_0"), c.watched ? 1 : 0);
        int flags = 0;
        // The menu handle is left to the caller, who destroys it at the end of the pass; that also
        // destroys the submenu.
        HMENU menu = chart_->GetRightMenu(nullptr, flags);
        ASSERT_NE(menu, nullptr);
        std::vector<UINT> ids;
        // GetMenuItemID returns -1 for an item that opens a submenu, which is the 0xFFFFFFFF at
        // the head of each expected list.
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ids.push_back(::GetMenuItemID(menu, i));
        EXPECT_EQ(ids, c.ids);
        HMENU sub = ::GetSubMenu(menu, 0);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(::GetMenuItemID(sub, 0), QUOR_CHART_CMD_OVERLAY_PICK);
        EXPECT_EQ(::GetMenuItemID(sub, 1), QUOR_CHART_CMD_OVERLAY_REMOVE_ALL);
        wchar_t text[32] = {};
        ::GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
        EXPECT_STREQ(text, L"叠加品种");
        ::DestroyMenu(menu);
    }
    ::SendMessageW(chartWnd_, WM_COMMAND, QUOR_CHART_CMD_WATCH_REMOVE, 0);
    EXPECT_EQ(_commonData->SearchOptStock("0_600003_0"), 0);
    // The overlay picker is asked for with the instrument's type byte.
    owner_.Clear();
    ::SendMessageW(chartWnd_, WM_COMMAND, QUOR_CHART_CMD_OVERLAY_PICK, 0);
    ASSERT_TRUE(owner_.WaitFor(WM_OVERLAY_PICK));
    EXPECT_EQ(owner_.messages().back().wParam, 5u);
    EXPECT_EQ(owner_.messages().back().lParam, 0);
}

TEST_F(MinuteChartMessages, DialogHostsAChartInDialogMode) {
    CDlgMinChart dialog;
    ASSERT_TRUE(dialog.Create(6173, nullptr));
    wchar_t caption[32] = {};
    ::GetWindowTextW(dialog.m_hWnd, caption, 32);
    EXPECT_STREQ(caption, L"万科（000002）");
    // The size is given in dialog units. MapDialogRect turns them into pixels with the dialog's
    // own font, so the check does not depend on the display settings.
    RECT units = {0, 0, 533, 266};
    ::MapDialogRect(dialog.m_hWnd, &units);
    RECT client = {};
    ::GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    const LONG style = ::GetWindowLongW(dialog.m_hWnd, GWL_STYLE);
    EXPECT_TRUE((style & WS_THICKFRAME) && (style & WS_MAXIMIZEBOX) && (style & WS_MINIMIZEBOX));
    ASSERT_NE(dialog.chartWnd(), nullptr);
    ASSERT_NE(dialog.chart(), nullptr);
    EXPECT_EQ(dialog.chart()->dialogMode, 1);
    EXPECT_TRUE(::GetWindowLongW(dialog.chartWnd(), GWL_STYLE) & WS_VISIBLE);
    ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, 700, 420, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(dialog.m_hWnd, &client);
    RECT chart = {};
    ::GetWindowRect(dialog.chartWnd(), &chart);
    // 700 by 420 is the outer size, frame and caption included, so the chart is compared with the
    // client area measured after the resize.
    EXPECT_EQ(chart.right - chart.left, client.right);
    EXPECT_EQ(chart.bottom - chart.top, client.bottom);
    dialog.DestroyWindow();
}

TEST_F(MinuteChartMessages, ShownSeriesStopsAtItsLastSlot) {
    ASSERT_NE(Create(kMinuteChartClass), nullptr);
    const tagStockBaseIndex spot = Spot();
    Show(spot);
    // Eleven whole past days of 1321 minutes: 14,531 records for a series of 14,400 slots.
    const std::vector<long> dates = SpotDates();
    // A buffer of 1440 records of which each day fills and writes the first 1321.
    std::vector<tagMinuteDataBase> day(1440);
    for (size_t d = 0; d < 11; ++d) {
        for (int i = 0; i < 1321; ++i) {
            day[(size_t)i] = tagMinuteDataBase{};
            day[(size_t)i].tradeDate = (int32_t)dates[d];
            // The file counts a minute as 600 where the shown series counts 60: the 1190th minute
            // is written as 714000 and is expected below as 71400.
            day[(size_t)i].time = (i + 1) * 600;
            day[(size_t)i].close = 1800 + i % 7;
            day[(size_t)i].refPrice = 1800;
        }
        const std::wstring path = minutechart::MinuteFilePath(spot, dates[d], dates.back(), true);
        ASSERT_TRUE(minutechart::WriteMinuteFile(path, day.data(), 0, 1321));
        // Asks for one day at a time. The file written just before answers it, so no request is
        // left waiting for a server.
        chart_->GetMinuteData(chart_->current, dates[d]);
    }
    EXPECT_EQ(chart_->outstanding, 0) << "past days come from their files";
    // Ten days shown, from the first of the eleven held.
    chart_->firstShownDate = (int)dates[0];
    chart_->daysShown = 10;
    chart_->SourceToShowData();
    // Series are kept by market and code joined with an underscore, without the trailing part that
    // watch list keys have.
    auto it = chart_->shownSeries().find("8_XAGUSD");
    ASSERT_NE(it, chart_->shownSeries().end());
    const tagMinuteDataBase* shown = it->second.records();
    // size() counts bytes here, hence the multiplication by the record size.
    ASSERT_EQ(it->second.size(), (size_t)14400 * sizeof(tagMinuteDataBase));
    // Ten days fill 13,210 slots; the eleventh fills the rest and is cut there.
    EXPECT_EQ(shown[14399].tradeDate, (int32_t)dates[10]);
    // Ten days take 10 * 1321 = 13210 slots, which leaves 1190 for the eleventh. Slot 14399 is
    // therefore that day's 1190th minute, and its remaining 131 minutes are cut off.
    EXPECT_EQ(shown[14399].time, (14400 - 13210) * 60);
}

TEST_F(MinuteChartMessages, PanesLaidOutByHeightAndType) {
    struct Case { const char* what; const wchar_t* cls; bool spot; int width, height; int price, priceRows, volumeRows, margin; };
    // Two thirds are rounded down: 600 gives 400, 282 gives 188, and 181 gives 120 as 180 does.
    // Without a volume pane 600 - 586 = 14 pixels stay for the time axis. The 299 wide chart has
    // margins of 2 where the 900 wide ones have 60.
    const Case cases[] = {
        {"a stock: two thirds", kMinuteChartClass, false, 900, 600, 400, 11, 4, 60},
        {"a short chart", kMinuteChartClass, false, 900, 180, 120, 3, 3, 60},
        {"181 high", kMinuteChartClass, false, 299, 181, 120, 3, 3, 2},
        {"282 high", kMinuteChartClass, false, 900, 282, 188, 7, 3, 60},
        {"no volume: the price pane takes all but the time axis", kMinuteChartClass, true, 900, 600, 586, 11, 3, 60},
        {"older: always two thirds", kOlderClass, true, 900, 600, 400, 11, 4, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Create(c.cls), nullptr);
        Show(c.spot ? Spot() : Stock(1));
        ::MoveWindow(chartWnd_, 0, 0, c.width, c.height, FALSE);
        testkit::PumpPending();
        quorChartBase* price = chart_->pane(0);
        quorChartBase* volume = chart_->pane(1);
        ASSERT_TRUE(price && volume && chart_->pane(2));
        RECT r{};
        ::GetWindowRect(price->m_hWnd, &r);
        EXPECT_EQ(r.bottom - r.top, c.price);
        EXPECT_EQ(price->hGridCount, c.priceRows);
        EXPECT_EQ(volume->hGridCount, c.volumeRows);
        EXPECT_EQ(price->marginLeft, c.margin);
        EXPECT_EQ(volume->marginRight, c.margin);
        // The third pane lies below the module: kept, never seen.
        ::GetWindowRect(chart_->pane(2)->m_hWnd, &r);
        ::MapWindowPoints(nullptr, chartWnd_, reinterpret_cast<POINT*>(&r), 2);
        // In the chart's own coordinates a top equal to its height is the first row below the
        // visible area.
        EXPECT_EQ(r.top, c.height);
    }
}

}  // namespace
