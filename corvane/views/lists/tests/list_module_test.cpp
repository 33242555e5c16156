// The quote lists as windows against quotesim in this process: pages in code order, visible-row
// subscriptions of at most 100 rows, flashes on ticks, header sorts, hostile pages, the watch
// list's round trip, the multi-exchange sections and the category selector.
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CDlgChartControl.h"
#include "CDlgListControl.h"
#include "CQuorBasicList.h"
#include "CQuorBasicMutilList.h"
#include "List.h"
#include "ListModules.h"
#include "ListsortPage.h"
#include "ModuleFactory.h"
#include "MutilListWnd.h"
#include "SkinHelpers.h"
#include "WorkspaceFrame.h"
#include "codec_payloads.h"
#include "list_test_support.h"
#include "quiet_workspace_frame.h"
#include "quotesim_store.h"
#include "quorLibrary.h"
#include "quorListWnd.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

std::vector<tagSubscribeItem> DrainSubscriptions() {
    std::vector<tagSubscribeItem> items;
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) items.push_back(item);
    return items;
}

std::string CodeOf(const wchar_t* text) {
    std::string s;
    for (; text && *text; ++text) s += (char)*text;
    return s;
}

// A main frame that notes the enlarged pages the views ask for.
class RecordingFrame : public QuietWorkspaceFrame {
public:
    struct Enlarged {
        std::wstring title;
        bool reuse, list;
    };
    std::vector<Enlarged> enlarged;

    int OpenEnlargedPage(const std::wstring& title, bool reuse, bool list) override {
        enlarged.push_back({title, reuse, list});
        return 1001;
    }
};

std::vector<std::wstring> g_prompts;
void RecordPrompt(HWND, const wchar_t* text) { g_prompts.push_back(text); }

// Ticks of one instrument in turn, each changing its snapshot from the one before, and whether
// the row's cells change with it.
struct TickChange {
    const char* name;
    void (*change)(tagMARKETDATABase&);
    bool paints;
};
const TickChange kTickChanges[] = {
    {"last price", [](tagMARKETDATABase& t) { t.last += 7; }, true},
    {"volume only", [](tagMARKETDATABase& t) { t.volume += 12300; }, true},
    {"nothing", [](tagMARKETDATABase&) {}, false},
    {"bid, ask and their volumes", [](tagMARKETDATABase& t) {
         t.bidPrice[0] -= 1;
         t.askPrice[0] += 1;
         t.bidVolume[0] += 500;
         t.askVolume[0] += 700;
     }, true},
    {"a fall below the close", [](tagMARKETDATABase& t) { t.last = t.preClose - 20; t.low = std::min(t.low, t.last); }, true},
    {"suspended", [](tagMARKETDATABase& t) { t.snapshotFlag = 1; }, true},
    {"trading again", [](tagMARKETDATABase& t) { t.snapshotFlag = 0; }, true},
};

class ListLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_dataQuote) _dataQuote = new quorQuoteData();
        if (!_commonData) _commonData = new quorCommonData();
        ViewsWiring wiring;
        wireListModules(wiring);
        InstallViews(wiring);
        registerModuleWindowClasses();
        quorui_InitInstance();   // the grids' direction marks, as the main frame sets them up
        SetListPrompt(&RecordPrompt);
    }

    void SetUp() override {
        g_prompts.clear();
        server_.SetKeepFrames(true);
        ASSERT_TRUE(server_.Start());
        server_.PublishStep(35 * 600 + 300);   // 10:00:30
        liststest::FillStoreFromServer(server_);
        ASSERT_TRUE(commtest::StartCommThread(client_, server_.port(), frame_.hwnd()));
        host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, -3000, -3000, 1300, 700, nullptr,
                                  nullptr, nullptr, nullptr);
        DrainSubscriptions();
    }

    void TearDown() override {
        if (listWnd_) ::DestroyWindow(listWnd_);
        if (host_) ::DestroyWindow(host_);
        commtest::StopCommThread();
        commtest::ReleaseBlocks(frame_);
        server_.Stop();
        DrainSubscriptions();
    }

    CQuorBasicList* MakeList(int listType, int w = 1300, int h = 700) {
        listWnd_ = ::CreateWindowExW(0, L"@QUORBASICLIST", L"basiclist", WS_CHILD | WS_VISIBLE, 0, 0, w, h, host_,
                                     nullptr, nullptr, nullptr);
        auto* list = dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(listWnd_));
        if (!list) return nullptr;
        list->SetUp(listType, 0, 0);
        list->linkedWnd = view_.hwnd();
        return list;
    }
    CQuorBasicMutilList* MakeMulti() {
        listWnd_ = ::CreateWindowExW(0, L"@QUORBASICMUTILLIST", L"basicmutillist", WS_CHILD | WS_VISIBLE, 0, 0, 1300,
                                     700, host_, nullptr, nullptr, nullptr);
        auto* list = dynamic_cast<CQuorBasicMutilList*>(quorModuleWnd::FromHandle(listWnd_));
        if (!list) return nullptr;
        list->SetUp(1, 0, 0);
        list->linkedWnd = view_.hwnd();
        return list;
    }

    // The request bytes of every list page asked for so far.
    std::vector<std::string> PageRequests() {
        std::vector<std::string> out;
        for (const quotesim::Frame& f : server_.Received())
            if (f.header.command == cmd_listsort) out.push_back(f.payload);
        return out;
    }
    // The codes the server puts on a page for this request, in its order.
    std::vector<std::string> ServerOrder(const std::string& request) {
        std::string reply;
        server_.WithMarket([&](const quotesim::MarketModel& m) { reply = quotesim::ListPageReply(m, request); });
        ListsortPage page;
        ParseListsortReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), page);
        std::vector<std::string> codes;
        for (const ListsortEntry& e : page.entries) codes.push_back(e.code);
        return codes;
    }
    static std::vector<std::string> RowCodes(const CQuorBasicList& list) {
        std::vector<std::string> codes;
        for (int p = 0; p < list.rowCount(); ++p) codes.push_back(list.rowRecord(p)->code);
        return codes;
    }
    // Pumps until the list has rows and its first subscription batch went out.
    bool Loaded(CQuorBasicList* list) {
        return testkit::PumpUntil([&] { return list->rowCount() > 0 && !list->subscribedItems().empty(); }, 10000);
    }
    // A tick of an instrument as the fan-out hands it on: a slot of the store's ring.
    void Tick(HWND window, const tagStockBaseIndex& r, const tagMARKETDATABase& s) {
        _dataQuote->SetMarketSnapShotByIndex(StockMarket(r), r.listPos, s);
        const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        const long slot = _dataQuote->cacheMktSnapshot(&item, s);
        ::SendMessageW(window, WM_SOCKET_DATA, cmd_publishmarket, slot);
    }

    commtest::WinSock winsock_;
    testkit::TempHome home_;
    quotesim::Server server_;
    quorSocket client_;
    testkit::RecorderWindow frame_;
    testkit::RecorderWindow view_;
    HWND host_ = nullptr;
    HWND listWnd_ = nullptr;
};

TEST_F(ListLive, StockListPagesInCodeOrderOnceAndSubscribesOnlyVisibleRows) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    const std::vector<std::string> requests = PageRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], ListsortRequest(0, 0, 1));
    const std::vector<std::string> codes = RowCodes(*list);
    EXPECT_EQ(codes, ServerOrder(requests[0]));
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_GT(codes.size(), 2000u);

    // What went to the subscription queue: exactly the rows on screen.
    std::vector<tagSubscribeItem> items = DrainSubscriptions();
    const size_t visible = list->visibleItems().size();
    EXPECT_GT(visible, 10u);
    EXPECT_LT(visible, 25u);
    ASSERT_EQ(items.size(), visible);
    for (size_t i = 0; i < visible; ++i) {
        EXPECT_EQ(items[i].action, 1);
        EXPECT_EQ(std::string(items[i].code), codes[i]);
        EXPECT_EQ(items[i].owner, HwndToWire(listWnd_));
    }

    // A list in code order asks once per creation, however long it stays visible.
    for (int i = 0; i < 5; ++i) {
        list->tickCount += kListQueryInterval + 1;
        list->OnTimeCycle();
    }
    testkit::PumpPending();
    ::Sleep(200);
    testkit::PumpPending();
    EXPECT_EQ(PageRequests().size(), 1u);

    // Scrolling a page down subscribes the new rows and gives the old ones back.
    ::SendMessageW(list->gridWindow(), WM_KEY_FORWARD, VK_NEXT, 0);
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return !list->subscribedItems().empty() && list->subscribedItems()[0].code != codes[0];
    }));
    items = DrainSubscriptions();
    std::set<std::string> subscribed, unsubscribed;
    for (const tagSubscribeItem& it : items) (it.action ? subscribed : unsubscribed).insert(it.code);
    EXPECT_EQ(unsubscribed.count(codes[0]), 1u);
    EXPECT_LE(subscribed.size(), (size_t)kMaxVisibleItems);
    testkit::SaveDocsScreenshot(listWnd_, L"quote_list_stock", testkit::ShotArea::kClient);
}

TEST_F(ListLive, FuturesListTakesEachEntrysOwnType) {
    CQuorBasicList* list = MakeList(15);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(RowCodes(*list), ServerOrder(ListsortRequest(15, 0, 1)));
    std::set<int> types;
    for (int p = 0; p < list->rowCount(); ++p) types.insert(StockType(*list->rowRecord(p)));
    EXPECT_GE(types.size(), 2u);
    EXPECT_GE(*types.begin(), 5);
    EXPECT_LE(*types.rbegin(), 9);
    EXPECT_EQ(list->grid()->ColumnCount(), kFuturesColumns);
    testkit::SaveDocsScreenshot(listWnd_, L"quote_list_futures", testkit::ShotArea::kClient);
}

TEST_F(ListLive, HiddenListGivesItsRowsBackAndTakesThemAgainWhenShown) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    DrainSubscriptions();
    const size_t visible = list->visibleItems().size();
    ::ShowWindow(listWnd_, SW_HIDE);
    const tagStockBaseIndex r = *list->rowRecord(0);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    Tick(listWnd_, r, s);
    EXPECT_TRUE(list->hiddenUnsubscribed());
    std::vector<tagSubscribeItem> items = DrainSubscriptions();
    ASSERT_EQ(items.size(), visible);
    for (const tagSubscribeItem& it : items) EXPECT_EQ(it.action, 0);
    // Further ticks while hidden change nothing.
    Tick(listWnd_, r, s);
    EXPECT_TRUE(DrainSubscriptions().empty());
    ::ShowWindow(listWnd_, SW_SHOW);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !list->hiddenUnsubscribed() && !list->subscribedItems().empty(); }));
    testkit::PumpPending();
    items = DrainSubscriptions();
    ASSERT_EQ(items.size(), visible);
    for (const tagSubscribeItem& it : items) EXPECT_EQ(it.action, 1);
}

// A list behind another page still gets page replies and code-list updates, each of which
// makes a subscription batch: while hidden, a batch gives back what the list holds and takes
// nothing, whether or not a tick came first; showing the list takes its rows again.
TEST_F(ListLive, ABatchWhileHiddenTakesNoSubscriptions) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    const tagStockBaseIndex r = *list->rowRecord(0);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    const size_t visible = list->visibleItems().size();
    for (const bool tickFirst : {true, false}) {
        DrainSubscriptions();
        ::ShowWindow(listWnd_, SW_HIDE);
        if (tickFirst) Tick(listWnd_, r, s);   // gives the rows back on the spot
        ::SendMessageW(listWnd_, UWM_SCROLL_END, 0, 0);
        Tick(listWnd_, r, s);
        size_t given = 0, taken = 0;
        for (const tagSubscribeItem& it : DrainSubscriptions()) (it.action ? taken : given)++;
        EXPECT_EQ(taken, 0u) << "tick first: " << tickFirst;
        EXPECT_EQ(given, visible) << "tick first: " << tickFirst;
        EXPECT_TRUE(list->subscribedItems().empty()) << "tick first: " << tickFirst;
        ::ShowWindow(listWnd_, SW_SHOW);
        ASSERT_TRUE(testkit::PumpUntil([&] { return !list->subscribedItems().empty(); }));
        testkit::PumpPending();
        taken = 0;
        for (const tagSubscribeItem& it : DrainSubscriptions()) taken += it.action == 1;
        EXPECT_EQ(taken, visible) << "tick first: " << tickFirst;
    }
}

TEST_F(ListLive, AtMostAHundredRowsAreSubscribed) {
    CQuorBasicList* list = MakeList(0, 1300, 33 * 160);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    EXPECT_EQ(list->visibleItems().size(), (size_t)kMaxVisibleItems);
    EXPECT_EQ(DrainSubscriptions().size(), (size_t)kMaxVisibleItems);
}

TEST_F(ListLive, TickUpdatesItsRowAndFlashesTheChangedPriceOnce) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    const int row = 2;
    const tagStockBaseIndex r = *list->rowRecord(row);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    const std::wstring before = list->grid()->GetItemText(row, 4);
    ASSERT_NE(before, L"-");
    s.last += 7;
    s.volume += 12300;
    Tick(listWnd_, r, s);
    const std::wstring after = list->grid()->GetItemText(row, 4);
    EXPECT_NE(after, before);
    EXPECT_EQ(list->flashCount(), 1u);
    const tagListCell* cell = &list->grid()->RowAt(row)->cells[4];
    EXPECT_EQ(cell->backColor, kListFlashColour);
    // A second change before the reset keeps the one flash.
    s.last += 3;
    Tick(listWnd_, r, s);
    EXPECT_EQ(list->flashCount(), 1u);
    // Other rows stay as they were; a tick of an instrument not on screen changes nothing.
    EXPECT_EQ(list->grid()->RowAt(row + 1)->cells[4].backColor, 0u);
    list->ResetFlashes();
    EXPECT_EQ(list->flashCount(), 0u);
    EXPECT_EQ(list->grid()->RowAt(row)->cells[4].backColor, 0u);
}

// A tick repaints at once only the cells it changed: nothing is left for a WM_PAINT, the list's
// kept picture is then the one a full paint draws, and the row shows the texts and colours its
// cells work out to from the instrument's latest snapshot. Ticks that change one field, several,
// or nothing at all (no paint then); the end of a flash paints its cell back; a tick of an
// instrument off the page paints nothing.
TEST_F(ListLive, TicksRepaintOnlyTheirChangedCellsAtOnce) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    quorListWnd& g = *list->grid();
    const HWND grid = list->gridWindow();
    // The grid's after-draw goes to a recorder for the test: the picture it is drawn into.
    testkit::RecorderWindow drawn(false);
    testkit::DibSurface picture(g.clientWidth, g.clientHeight);
    int draws = 0;
    drawn.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, bool* handled) -> LRESULT {
        if (msg != UWM_PANE_AFTERDRAW) return 0;
        *handled = true;
        ::BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), reinterpret_cast<HDC>(lParam), 0, 0, SRCCOPY);
        ++draws;
        return 0;
    };
    ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const HWND owner = g.notifyWnd;
    g.notifyWnd = drawn.hwnd();
    auto pixels = [&] {
        ::GdiFlush();
        return std::vector<DWORD>(picture.bits(), picture.bits() + picture.width() * picture.height());
    };
    auto fullPaint = [&] {
        ::SendMessageW(grid, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(testkit::DibSurface(1, 1).dc()), PRF_CLIENT);
        return pixels();
    };
    fullPaint();

    const int row = 2;
    const tagStockBaseIndex r = *list->rowRecord(row);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    ASSERT_NE(s.bidPrice[0], 0);
    for (const TickChange& tick : kTickChanges) {
        SCOPED_TRACE(tick.name);
        tick.change(s);
        draws = 0;
        Tick(listWnd_, r, s);
        EXPECT_EQ(draws, tick.paints ? 1 : 0);
        EXPECT_FALSE(::GetUpdateRect(grid, nullptr, FALSE)) << "nothing left for a paint";
        const std::vector<DWORD> atOnce = pixels();
        EXPECT_TRUE(atOnce == fullPaint());
        const std::vector<ListCell> cells = StockRowCells(r, s, ListEnvColours());
        for (int c = 3; c < kStockColumns; ++c) {
            const tagListCell& cell = g.RowAt(row)->cells[c];
            EXPECT_EQ(cell.text, cells[c].text) << "column " << c;
            EXPECT_EQ(cell.textColor, cells[c].colour) << "column " << c;
        }
    }
    // The flash of that row ends: its cell is painted back at once.
    ASSERT_EQ(list->flashCount(), 1u);
    draws = 0;
    list->ResetFlashes();
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(::GetUpdateRect(grid, nullptr, FALSE));
    EXPECT_TRUE(pixels() == fullPaint());

    // An instrument far below the page: its tick is not for this list's screen.
    const int below = g.rowsPerPage + 20;
    ASSERT_LT(below, list->rowCount());
    const tagStockBaseIndex off = *list->rowRecord(below);
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(off), off.listPos, s), 1);
    s.last += 5;
    draws = 0;
    Tick(listWnd_, off, s);
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(::GetUpdateRect(grid, nullptr, FALSE));
    g.notifyWnd = owner;
}

TEST_F(ListLive, TickAfterRowsMovedFindsNoStrangerRow) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    // A page that puts other instruments where the visible table still has the old ones; the tick
    // of an old instrument arrives before the grid has painted the new rows.
    const tagStockBaseIndex moved = *list->rowRecord(2);
    std::string reply(11, '\0');
    const uint32_t n = 3;
    memcpy(&reply[3], &n, 4);
    for (int p : {10, 11, 12}) {
        const int32_t code = atoi(list->rowRecord(p)->code);
        reply.append((const char*)&code, 4);
    }
    list->OnPageReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
    ASSERT_EQ(list->rowCount(), 3);
    const std::wstring stranger = list->grid()->GetItemText(2, 4);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(moved), moved.listPos, s), 1);
    s.last += 11;
    Tick(listWnd_, moved, s);
    EXPECT_EQ(list->grid()->GetItemText(2, 4), stranger);
    EXPECT_EQ(list->flashCount(), 0u);
}

TEST_F(ListLive, HeaderClickSortsOnTheServerAndReordersRows) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    // Click the title of "现价 " (server sort id 3).
    quorListWnd* grid = list->grid();
    const tagListColumn* col = grid->Column(0, 4);
    ASSERT_NE(col, nullptr);
    const int x = (col->left + col->right) / 2, y = grid->titleHeight / 2;
    ::SendMessageW(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ASSERT_TRUE(testkit::PumpUntil([&] { return PageRequests().size() == 2; }));
    const std::string request = PageRequests()[1];
    EXPECT_EQ((uint8_t)request[1], 3);
    ASSERT_TRUE(testkit::PumpUntil([&] { return RowCodes(*list) == ServerOrder(request); }, 10000));
    // A list sorted by price asks again every 300 ticks while visible.
    list->tickCount += kListQueryInterval + 1;
    list->OnTimeCycle();
    EXPECT_TRUE(testkit::PumpUntil([&] { return PageRequests().size() == 3; }));
}

TEST_F(ListLive, HostilePagesFillOnlyWhatTheyHoldAndUnknownCodesAreSkipped) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    const std::string first = list->rowRecord(0)->code, second = list->rowRecord(1)->code;
    std::string reply(11, '\0');
    const uint32_t n = 0x7FFFFFFF;
    memcpy(&reply[3], &n, 4);
    for (int32_t code : {atoi(second.c_str()), 999998, atoi(first.c_str())}) reply.append((const char*)&code, 4);
    reply += "\x01\x02";   // a torn entry
    char* block = quor_memory_malloc((long)reply.size());
    memcpy(block, reply.data(), reply.size());
    ::SendMessageW(listWnd_, WM_SOCKET_DATA, cmd_listsort, reinterpret_cast<LPARAM>(block));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(std::string(list->rowRecord(0)->code), second);
    EXPECT_EQ(std::string(list->rowRecord(1)->code), first);
    EXPECT_EQ(CodeOf(list->grid()->GetItemText(1, 0)), "3");   // the entry's number, unknown ones counted
    // An empty page changes nothing.
    std::string empty(11, '\0');
    block = quor_memory_malloc((long)empty.size());
    memcpy(block, empty.data(), empty.size());
    ::SendMessageW(listWnd_, WM_SOCKET_DATA, cmd_listsort, reinterpret_cast<LPARAM>(block));
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(ListLive, ShowStockCarriesACopyThatOutlivesTheRows) {
    CQuorBasicList* list = MakeList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Loaded(list));
    list->grid()->currentRow = 1;
    const std::string code = list->rowRecord(1)->code;
    ::SendMessageW(listWnd_, UWM_PANE_CLICK, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    ::SendMessageW(listWnd_, UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    ASSERT_TRUE(view_.WaitFor(WM_SHOW_STOCK, 2));
    std::vector<std::pair<const tagStockBaseIndex*, LPARAM>> shown;
    for (const auto& m : view_.messages())
        if (m.msg == WM_SHOW_STOCK) shown.push_back({reinterpret_cast<const tagStockBaseIndex*>(m.wParam), m.lParam});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, 4);
    EXPECT_EQ(shown[1].second, 1);
    // The rows go (a page of one other instrument replaces them); the posted records stay.
    std::string reply(11, '\0');
    const uint32_t one = 1;
    memcpy(&reply[3], &one, 4);
    const int32_t other = atoi(list->rowRecord(5)->code);
    reply.append((const char*)&other, 4);
    char* block = quor_memory_malloc((long)reply.size());
    memcpy(block, reply.data(), reply.size());
    ::SendMessageW(listWnd_, WM_SOCKET_DATA, cmd_listsort, reinterpret_cast<LPARAM>(block));
    ASSERT_EQ(list->rowCount(), 1);
    for (const auto& s : shown) EXPECT_EQ(std::string(s.first->code), code);
    // No row selected: nothing is posted.
    view_.Clear();
    list->grid()->currentRow = 7;
    ::SendMessageW(listWnd_, UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    testkit::PumpPending();
    EXPECT_EQ(view_.Count(WM_SHOW_STOCK), 0u);
    // In the main view a double click asks the running frame for an enlarged page that follows
    // the list instead, whatever window the list sits in (no frame: nothing at all); the relay
    // goes to the view unchanged.
    list->grid()->currentRow = 0;
    list->enlargeMode = 1;
    ::SendMessageW(listWnd_, UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    RecordingFrame frame;
    SetMainWorkspaceFrame(&frame);
    ::SendMessageW(listWnd_, UWM_PANE_DBLCLK, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    SetMainWorkspaceFrame(nullptr);
    ASSERT_EQ(frame.enlarged.size(), 1u);
    EXPECT_EQ(frame.enlarged[0].title, L"放大窗口");
    EXPECT_FALSE(frame.enlarged[0].reuse);
    EXPECT_TRUE(frame.enlarged[0].list);
    ::SendMessageW(listWnd_, WM_LIST_RELAY, 0, 0);
    ASSERT_TRUE(view_.WaitFor(WM_LIST_RELAY));
    EXPECT_EQ(view_.Count(WM_SHOW_STOCK), 0u);
}

TEST_F(ListLive, WatchListLoadsDeletesAndKeepsARowWhoseDeletionFailed) {
    wcscpy(__optionalStockConfig__, home_.File(L"optional.ini").c_str());
    _commonData->m_optStock.clear();
    tagStockBaseIndex a{}, b{};
    const std::vector<uint32_t>& sh = server_.universe().Market(0);
    ASSERT_GE(sh.size(), 2u);
    ASSERT_EQ(_dataQuote->GetIndexAnsi(0, server_.universe().at(sh[0]).code, a), 1);
    ASSERT_EQ(_dataQuote->GetIndexAnsi(0, server_.universe().at(sh[1]).code, b), 1);
    char key[64];
    for (const tagStockBaseIndex* r : {&a, &b}) {
        snprintf(key, sizeof key, "%d_%s_%d", StockMarket(*r), r->code, StockType(*r));
        ASSERT_EQ(_commonData->AddOptStock(key), 0);
    }
    ASSERT_EQ(_commonData->AddOptStock("0_NOSUCH_0"), 0);   // not in the code list: a placeholder row
    CQuorBasicList* list = MakeList(29);
    ASSERT_NE(list, nullptr);
    ::SendMessageW(listWnd_, WM_SHOW_STOCK, 0, 0);
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(std::string(list->rowRecord(2)->code), "NOSUCH");
    EXPECT_EQ(list->rowRecord(2)->listPos, 0xFFFF);
    testkit::PumpUntil([&] { return !list->subscribedItems().empty(); });
    for (const tagSubscribeItem& it : DrainSubscriptions()) EXPECT_STRNE(it.code, "NOSUCH");

    // Deleting the last row moves the selection to the new last row.
    list->grid()->currentRow = 2;
    ::SendMessageW(listWnd_, UWM_LIST_KEY, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->selectedRow(), 1);
    EXPECT_EQ(_commonData->m_optStock.size(), 2u);

    // A watch list that cannot be written keeps the row and says so.
    wcscpy(__optionalStockConfig__, home_.File(L"no\\such\\folder\\optional.ini").c_str());
    list->grid()->currentRow = 0;
    ::SendMessageW(listWnd_, UWM_LIST_KEY, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(_commonData->m_optStock.size(), 2u);
    ASSERT_EQ(g_prompts.size(), 1u);
    _commonData->m_optStock.clear();
}

// Delete twice on the first, a middle and the last row: the second Delete takes the row that
// moved into the selected place (or the new last row), the file says so after each, and the
// selected row stays on the page.
TEST_F(ListLive, DeletingWatchRowsKeepsTheSelectionInPlaceAndOnThePage) {
    struct Case {
        const char* name;
        int row;                      // selected for the first Delete
        int removed[2];               // entries gone after the first and the second Delete
        int selected[2];              // the selection after each
    };
    const Case cases[] = {
        {"first", 0, {0, 1}, {0, 0}},
        {"middle", 5, {5, 6}, {5, 5}},
        {"last", 11, {11, 10}, {10, 9}},
    };
    const std::vector<uint32_t>& sh = server_.universe().Market(0);
    ASSERT_GE(sh.size(), 12u);
    std::vector<std::string> keys;
    for (size_t i = 0; i < 12; ++i) {
        tagStockBaseIndex r{};
        ASSERT_EQ(_dataQuote->GetIndexAnsi(0, server_.universe().at(sh[i]).code, r), 1);
        char key[64];
        snprintf(key, sizeof key, "%d_%s_%d", StockMarket(r), r.code, StockType(r));
        keys.push_back(key);
    }
    const std::wstring file = home_.File(L"optional.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wcscpy(__optionalStockConfig__, file.c_str());
        _commonData->m_optStock.assign(keys.begin(), keys.end());
        ASSERT_EQ(_commonData->UpdateOptStock(), 0);
        if (listWnd_) ::DestroyWindow(listWnd_);
        CQuorBasicList* list = MakeList(29, 1300, 200);   // a page of a few rows
        ASSERT_NE(list, nullptr);
        ::SendMessageW(listWnd_, WM_SHOW_STOCK, 0, 0);
        ASSERT_EQ(list->rowCount(), 12);
        quorListWnd* grid = list->grid();
        grid->SetCurIndex(c.row);   // selected and scrolled into view
        ::InvalidateRect(list->gridWindow(), nullptr, FALSE);
        ::UpdateWindow(list->gridWindow());
        ASSERT_LT(grid->rowsPerPage, 12) << "the list must not fit its page";
        std::vector<std::string> left = keys;
        for (int step = 0; step < 2; ++step) {
            ::SendMessageW(listWnd_, UWM_LIST_KEY, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
            left.erase(std::find(left.begin(), left.end(), keys[(size_t)c.removed[step]]));
            std::string expected;
            for (const std::string& k : left) expected += k + "\r\n";
            EXPECT_EQ(testkit::ReadFileBytes(file), expected) << "after Delete " << step + 1;
            EXPECT_EQ(list->rowCount(), 12 - step - 1);
            EXPECT_EQ(list->selectedRow(), c.selected[step]) << "after Delete " << step + 1;
            ::UpdateWindow(list->gridWindow());
            EXPECT_GE(list->selectedRow(), grid->_rowOffset) << "after Delete " << step + 1;
            EXPECT_LT(list->selectedRow(), grid->_rowOffset + grid->rowsPerPage) << "after Delete " << step + 1;
        }
    }
    _commonData->m_optStock.clear();
}

// A chart bar beside the watch list shows the instrument of a middle row and says 删除自选; a
// Delete of that row in the list puts it to 添加自选 at once, before anyone clicks it.
TEST_F(ListLive, DeletingAWatchRowPutsTheChartBarsButtonRight) {
    struct StyleScope {
        HSKINSTYLE style = LoadStyleW(L"fskin\\config.xml");
        StyleScope() { SetSkinStyle(style); }
        ~StyleScope() {
            SetSkinStyle(nullptr);
            if (style) ReleaseStyle(style);
        }
    } skin;
    ASSERT_NE(skin.style, nullptr) << "fskin";
    wcscpy(__optionalStockConfig__, home_.File(L"optional.ini").c_str());
    _commonData->m_optStock.clear();
    const std::vector<uint32_t>& sh = server_.universe().Market(0);
    ASSERT_GE(sh.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        tagStockBaseIndex r{};
        ASSERT_EQ(_dataQuote->GetIndexAnsi(0, server_.universe().at(sh[i]).code, r), 1);
        char key[64];
        snprintf(key, sizeof key, "%d_%s_%d", StockMarket(r), r.code, StockType(r));
        ASSERT_EQ(_commonData->AddOptStock(key), 0);
    }
    CQuorBasicList* list = MakeList(29, 1300, 500);
    ASSERT_NE(list, nullptr);
    ::SendMessageW(listWnd_, WM_SHOW_STOCK, 0, 0);
    ASSERT_EQ(list->rowCount(), 3);
    auto* bar = new CDlgChartControl(1);
    ASSERT_TRUE(bar->CreateBar(CWnd::FromHandle(host_)));
    ::MoveWindow(bar->m_hWnd, 0, 500, 900, 37, TRUE);
    const tagStockBaseIndex middle = *list->rowRecord(1);
    ::SendMessageW(bar->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&middle), 1);
    auto watchText = [&] { return ControlText(bar->m_hWnd, L"btn_mainframe_index_page_middle_part_add_custom_stock"); };
    EXPECT_EQ(watchText(), kWatchRemoveText);

    list->grid()->currentRow = 1;
    ::SendMessageW(listWnd_, UWM_LIST_KEY, reinterpret_cast<WPARAM>(list->gridWindow()), 0);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(testkit::PumpUntil([&] { return watchText() == kWatchAddText; })) << "the bar follows the list";
    bar->DestroyWindow();
    _commonData->m_optStock.clear();
}

TEST_F(ListLive, PreciousMetalsFillTheirSectionsAndStartTheViewOnTheFirst) {
    CQuorBasicMutilList* multi = MakeMulti();
    ASSERT_NE(multi, nullptr);
    ASSERT_TRUE(testkit::PumpUntil([&] { return multi->section(0)->_numRow > 0 && multi->section(1)->_numRow > 0; }, 10000));
    ASSERT_TRUE(view_.WaitFor(WM_SHOW_STOCK));
    auto shown = std::find_if(view_.messages().begin(), view_.messages().end(),
                              [](const testkit::RecordedMessage& x) { return x.msg == WM_SHOW_STOCK; });
    ASSERT_NE(shown, view_.messages().end());
    const auto& m = *shown;
    EXPECT_EQ(m.lParam, 256);
    EXPECT_STREQ(reinterpret_cast<const tagStockBaseIndex*>(m.wParam)->code, multi->rowRecord(0, 0)->code);
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < multi->section(s)->_numRow; ++p)
            EXPECT_EQ(StockType(*multi->rowRecord(s, p)), s == 0 ? 11 : 10);
    // The quotation unit and currency come from the record's 8-bit texts.
    for (int s = 0; s < 2; ++s) {
        for (int p = 0; p < multi->section(s)->_numRow; ++p) {
            const std::string code = multi->rowRecord(s, p)->code;
            const bool dollars = code.find("USD") != std::string::npos;
            const bool silver = code.find("AG") != std::string::npos || code.find("Ag") != std::string::npos;
            EXPECT_STREQ(multi->section(s)->GetItemText(p, 13), dollars ? L"美元/盎司" : silver ? L"元/千克" : L"元/克")
                << code;
            EXPECT_STREQ(multi->section(s)->GetItemText(p, 14), dollars ? L"美元" : L"人民币") << code;
        }
    }
    // Both sections were asked for in code order; the first page of type 10 ended that.
    std::set<int> types;
    for (const std::string& r : PageRequests()) types.insert((uint8_t)r[0]);
    EXPECT_EQ(types, (std::set<int>{9, 10}));
    EXPECT_FALSE(multi->firstPagePending());
    ASSERT_TRUE(testkit::PumpUntil([&] { return !multi->subscribedItems().empty(); }));
    EXPECT_LE(multi->subscribedItems().size(), (size_t)kMaxVisibleItems);
    // A tick flashes the latest price of its row.
    const tagStockBaseIndex r = *multi->rowRecord(0, 0);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    s.last += 5;
    Tick(listWnd_, r, s);
    EXPECT_EQ(multi->flashCount(), 1u);
    // An empty page of type 9 leaves both sections as they are.
    const int before0 = multi->section(0)->_numRow, before1 = multi->section(1)->_numRow;
    std::string empty(11, '\0');
    empty[0] = 9;
    char* block = quor_memory_malloc((long)empty.size());
    memcpy(block, empty.data(), empty.size());
    ::SendMessageW(listWnd_, WM_SOCKET_DATA, cmd_listsort, reinterpret_cast<LPARAM>(block));
    EXPECT_EQ(multi->section(0)->_numRow, before0);
    EXPECT_EQ(multi->section(1)->_numRow, before1);
    multi->ResetFlashes();
    testkit::PumpPending();
    testkit::SaveDocsScreenshot(listWnd_, L"quote_list_precious_metals", testkit::ShotArea::kClient);
}

// A tick of the precious-metals list repaints at once exactly the cells it changed: the kept
// picture, filled beforehand with a colour no list paints, gets those cells' boxes and nothing
// else, each pixel as a fresh full paint draws it; nothing is left for a WM_PAINT; and the row
// shows the texts and colours its cells work out to from the latest snapshot. A tick that changes
// nothing paints nothing.
TEST_F(ListLive, PreciousMetalsTicksRepaintExactlyTheirChangedCellsAtOnce) {
    CQuorBasicMutilList* multi = MakeMulti();
    ASSERT_NE(multi, nullptr);
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return multi->section(0)->_numRow > 1 && multi->section(1)->_numRow > 1 && !multi->subscribedItems().empty();
    }, 10000));
    MutilListWnd& w = *multi->multi();
    testkit::PumpPending();
    ::RedrawWindow(w.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(w.picture().valid());
    const int width = w.clientWidth, height = w.clientHeight;
    // Inside the border, clear of the bars.
    const RECT visible = {1, 1, w.verticalBarShown ? width - w.vertBar.buttonSize : width - 1,
                          w.horizontalBarShown ? height - w.horzBar.buttonSize : height - 1};

    const int section = 1, row = 1;   // a row of the second section
    List& list = *multi->section(section);
    ASSERT_GT(list.RowAt(row)->bottom, list.RowAt(row)->top);
    const tagStockBaseIndex r = *multi->rowRecord(section, row);
    tagMARKETDATABase s{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r), r.listPos, s), 1);
    for (const TickChange& tick : kTickChanges) {
        SCOPED_TRACE(tick.name);
        tick.change(s);
        const std::vector<tagListCell> before = list.RowAt(row)->cells;
        listtest::FillUntouched(w.picture().dc(), width, height);
        Tick(listWnd_, r, s);
        EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, nullptr, FALSE)) << "nothing left for a paint";
        const tagListDIndex& drawn = *list.RowAt(row);
        std::vector<RECT> changed;
        for (int c = 0; c < list.columnCount; ++c) {
            const tagListCell& now = drawn.cells[c];
            if (now.text == before[c].text && now.textColor == before[c].textColor && now.backColor == before[c].backColor)
                continue;
            const tagListColumn* rec = list.Column(list.sortKeyHeaderRow[c], c);   // the row the cells line up with
            ASSERT_NE(rec, nullptr);
            changed.push_back(RECT{rec->left, drawn.top, rec->right, drawn.bottom});
        }
        EXPECT_EQ(!changed.empty(), tick.paints);
        const std::vector<DWORD> atOnce = listtest::PixelsOf(w.picture().dc(), width, height);
        listtest::ExpectOnlyBoxesRepainted(atOnce, listtest::FullPaint(w.m_hWnd, width, height), width, height, changed,
                                           visible);
        const std::vector<ListCell> cells = MultiRowCells(r, s, ListEnvColours());
        for (int c = 2; c < kMultiColumns; ++c) {
            EXPECT_EQ(drawn.cells[c].text, cells[c].text) << "column " << c;
            EXPECT_EQ(drawn.cells[c].textColor, cells[c].colour) << "column " << c;
        }
    }
    EXPECT_EQ(multi->flashCount(), 1u);

    // A flash in the other section too; then the flashes end: exactly the two flashed price cells
    // are painted back at once, as a full paint draws them, and nothing is left for a WM_PAINT.
    List& other = *multi->section(0);
    ASSERT_GT(other.RowAt(0)->bottom, other.RowAt(0)->top);
    const tagStockBaseIndex r0 = *multi->rowRecord(0, 0);
    tagMARKETDATABase s0{};
    ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(StockMarket(r0), r0.listPos, s0), 1);
    s0.last += 9;
    Tick(listWnd_, r0, s0);
    ASSERT_EQ(multi->flashCount(), 2u);
    ASSERT_EQ(other.RowAt(0)->cells[2].backColor, kListFlashColour);
    ASSERT_EQ(list.RowAt(row)->cells[2].backColor, kListFlashColour);
    EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, nullptr, FALSE));
    listtest::FillUntouched(w.picture().dc(), width, height);
    multi->ResetFlashes();
    EXPECT_EQ(multi->flashCount(), 0u);
    EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, nullptr, FALSE)) << "nothing left for a paint";
    std::vector<RECT> flashed;
    for (const auto& [l, p] : {std::pair<List*, int>{&other, 0}, {&list, row}}) {
        const tagListDIndex& drawn = *l->RowAt(p);
        EXPECT_EQ(drawn.cells[2].backColor, 0u);
        const tagListColumn* rec = l->Column(l->sortKeyHeaderRow[2], 2);
        ASSERT_NE(rec, nullptr);
        flashed.push_back(RECT{rec->left, drawn.top, rec->right, drawn.bottom});
    }
    const std::vector<DWORD> flashEnd = listtest::PixelsOf(w.picture().dc(), width, height);
    listtest::ExpectOnlyBoxesRepainted(flashEnd, listtest::FullPaint(w.m_hWnd, width, height), width, height, flashed,
                                       visible);
    // With no flash left, the time cycle's end of flashes paints nothing.
    listtest::FillUntouched(w.picture().dc(), width, height);
    multi->ResetFlashes();
    EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, nullptr, FALSE));
    const std::vector<DWORD> noFlash = listtest::PixelsOf(w.picture().dc(), width, height);
    listtest::ExpectOnlyBoxesRepainted(noFlash, listtest::FullPaint(w.m_hWnd, width, height), width, height, {}, visible);
}

class CategorySelector : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        style_ = LoadStyleW(L"fskin\\config.xml");
        SetSkinStyle(style_);
    }
    static void TearDownTestSuite() { SetSkinStyle(nullptr); }
    static HSKINSTYLE style_;
};
HSKINSTYLE CategorySelector::style_ = nullptr;

TEST_F(CategorySelector, CheckedRadiosPostTheirCategoryAndListTypesMarkTheirRadio) {
    ASSERT_NE(style_, nullptr) << "fskin";
    testkit::RecorderWindow view(false);
    CDlgListControl control;
    ASSERT_TRUE(control.CreateControl(CWnd::FromHandle(view.hwnd()), 1000, RECT{0, 0, 70, 400}));
    control.m_notifyWnd = view.hwnd();
    const struct {
        const wchar_t* radio;
        WPARAM category;
    } cases[] = {{L"radio_mainframe_index_page_product", 2}, {L"radio_mainframe_index_page_exchange", 3},
                 {L"radio_mainframe_index_page_futures", 4}, {L"radio_mainframe_index_page_stock", 5},
                 {L"radio_mainframe_index_page_index", 6},   {L"radio_mainframe_index_page_optional", 7},
                 {L"radio_mainframe_index_page_precious_metal", 1}};
    for (const auto& c : cases) {
        view.Clear();
        ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(control.m_hWnd, c.radio)));
        ASSERT_TRUE(view.WaitFor(WM_MARKET_CATEGORY)) << CodeOf(c.radio);
        EXPECT_EQ(view.messages().back().wParam, c.category);
    }
    // Unchecking posts nothing.
    view.Clear();
    SkinTest_FireEvent(SkinTest_FindControl(control.m_hWnd, L"radio_mainframe_index_page_stock"), SKIN_EVENT_RADIO, 0, 0);
    testkit::PumpPending();
    EXPECT_EQ(view.Count(WM_MARKET_CATEGORY), 0u);

    const struct {
        unsigned listType;
        const wchar_t* checked;
    } marks[] = {{0, L"radio_mainframe_index_page_stock"}, {1, L"radio_mainframe_index_page_index"},
                 {4, L"radio_mainframe_index_page_futures"}, {29, L"radio_mainframe_index_page_optional"},
                 {12, L"radio_mainframe_index_page_precious_metal"}, {13, L"radio_mainframe_index_page_precious_metal"},
                 {14, L"radio_mainframe_index_page_precious_metal"}};
    for (const auto& m : marks) {
        control.MarkListType(m.listType);
        EXPECT_EQ(ControlCheck(control.m_hWnd, m.checked), 1) << m.listType;
    }
    control.DestroyWindow();
}

// The views lay the strip over the top of a list page, 32 pixels high: at the main view's quarter
// width and at a market tab's full width every category must stand whole inside it and answer a
// mouse click where it shows.
TEST_F(CategorySelector, EveryCategoryShowsAndTakesAClickInTheStripTheViewsLayOut) {
    ASSERT_NE(style_, nullptr) << "fskin";
    const struct {
        const wchar_t* radio;
        WPARAM category;
    } radios[] = {{L"radio_mainframe_index_page_precious_metal", 1}, {L"radio_mainframe_index_page_product", 2},
                  {L"radio_mainframe_index_page_exchange", 3},       {L"radio_mainframe_index_page_futures", 4},
                  {L"radio_mainframe_index_page_stock", 5},          {L"radio_mainframe_index_page_index", 6},
                  {L"radio_mainframe_index_page_optional", 7}};
    for (const int width : {310, 1000}) {
        SCOPED_TRACE(width);
        testkit::RecorderWindow view(false);
        CDlgListControl control;
        ASSERT_TRUE(control.CreateControl(CWnd::FromHandle(view.hwnd()), 1000, RECT{0, 0, width, 32}));
        control.m_notifyWnd = view.hwnd();
        control.ShowWindow(SW_SHOWNA);
        RECT previous = {};
        for (const auto& r : radios) {
            SCOPED_TRACE(CodeOf(r.radio));
            RECT box = {};
            ASSERT_TRUE(Plugin_GetRect(GetPluginByName(control.m_hWnd, r.radio), &box));
            EXPECT_GE(box.left, 0);
            EXPECT_GE(box.top, 0);
            EXPECT_LE(box.right, width);
            EXPECT_LE(box.bottom, 32);
            EXPECT_GE(box.bottom - box.top, 20) << "too low to read or hit";
            EXPECT_GE(box.right - box.left, 36) << "too narrow for its name";
            EXPECT_GE(box.left, previous.right) << "overlaps the category before it";
            previous = box;
            view.Clear();
            const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            ::SendMessageW(control.m_hWnd, WM_MOUSEMOVE, 0, at);
            ::SendMessageW(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessageW(control.m_hWnd, WM_LBUTTONUP, 0, at);
            if (r.category != 1) {   // the first one is checked already
                ASSERT_TRUE(view.WaitFor(WM_MARKET_CATEGORY));
                EXPECT_EQ(view.messages().back().wParam, r.category);
            }
        }
        control.DestroyWindow();
    }
}

}  // namespace
