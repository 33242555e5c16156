// The right-hand quote panel against quotesim in this process: what it asks the server, what it
// shows for a stock, an index and a spot metal, its tick list with live pushes, and the tick
// subscriptions it holds as the user moves between instruments, hides and closes it.
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CRightFuturesInfoWnd.h"
#include "PanelRules.h"
#include "SkinHelpers.h"
#include "codec_payloads.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorzipunit.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

class PanelLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_dataQuote) _dataQuote = new quorQuoteData();
        if (!_commonData) _commonData = new quorCommonData();
        style_ = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style_, nullptr) << SkinGetLastError();
        SetSkinStyle(style_);
    }
    static void TearDownTestSuite() {
        SetSkinStyle(nullptr);
        ReleaseStyle(style_);
    }

    void SetUp() override {
        hostWnd_.reset(new CWnd);
        ASSERT_TRUE(hostWnd_->CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, -3000, -3000, 300,
                                       760, nullptr, nullptr));
        host_ = hostWnd_->m_hWnd;
        ASSERT_TRUE(server_.Start());
        server_.PublishStep(35 * 600 + 300);   // 10:00:30
        for (int m : {0, 1, 7, 8}) {
            std::vector<tagStockBaseIndex> records;
            std::vector<tagMARKETDATABase> snaps;
            server_.WithMarket([&](const quotesim::MarketModel& model) {
                for (uint32_t at : server_.universe().Market(m)) {
                    records.push_back(quotesim::InstrumentRecord(server_.universe().at(at)));
                    snaps.push_back(model.Day(at).snapshot());
                }
            });
            _dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 10);
            _dataQuote->SetMarketSnapShot(m, snaps.data(), (int)snaps.size(), (int)snaps.size() + 10);
            int32_t date = 0;
            server_.WithMarket([&](const quotesim::MarketModel& model) { date = model.TradeDate(m); });
            _dataQuote->SetLastTradeDate(m, (unsigned long)date);
        }
        ASSERT_TRUE(commtest::StartCommThread(client_, server_.port(), frame_.hwnd()));
        ASSERT_NE(host_, nullptr) << ::GetLastError();
        panel_ = new CRightFuturesInfoWnd;
        ASSERT_TRUE(panel_->CreatePanel(CWnd::FromHandle(host_))) << ::GetLastError() << " host " << host_;
        ::MoveWindow(panel_->m_hWnd, 0, 0, 300, 760, TRUE);
        panel_->SetKeyTarget(keys_.hwnd());
        panelWindow_ = panel_->m_hWnd;
        tagSubscribeItem stale;
        while (quor_popSubscribeHQTickData(stale)) {}
    }

    void TearDown() override {
        if (host_) ::DestroyWindow(host_);   // the panel goes with it
        host_ = nullptr;
        commtest::StopCommThread();
        commtest::ReleaseBlocks(frame_);
        server_.Stop();
    }

    static tagStockBaseIndex Record(int market, const char* code) {
        tagStockBaseIndex r{};
        EXPECT_EQ(_dataQuote->GetIndexAnsi(market, code, r), 1) << code;
        return r;
    }
    tagMARKETDATABase ServerSnapshot(const tagStockBaseIndex& r) {
        tagMARKETDATABase s{};
        const int at = server_.universe().Find(panel::MarketOf(r), r.code);
        server_.WithMarket([&](const quotesim::MarketModel& m) { s = m.Day((uint32_t)at).snapshot(); });
        return s;
    }
    // A tick as the main frame's fan-out hands it on: a slot of the store's ring.
    void Push(const tagStockBaseIndex& r, tagMARKETDATABase s) {
        const tagItemIndex item = ((uint32_t)panel::MarketOf(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        const long slot = _dataQuote->cacheMktSnapshot(&item, s);
        ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_publishmarket, slot);
    }
    // The market moves on by three seconds and the instrument's new state is pushed as a trade.
    void LiveTick(const tagStockBaseIndex& r) {
        server_.PublishStep(30);
        tagMARKETDATABase s = ServerSnapshot(r);
        s.volumeFlag = 1;
        Push(r, s);
    }
    void Show(const tagStockBaseIndex& r, int mode = 1) {
        ::SendMessageW(panel_->m_hWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&r), mode);
    }
    bool HistoryArrives() {
        return testkit::PumpUntil([&] { return panel_->TickHistoryArrived(); }, 8000);
    }
    std::wstring Text(const wchar_t* name) { return ControlText(panel_->m_hWnd, name); }
    std::string Key(const tagStockBaseIndex& r) { return std::to_string(panel::MarketOf(r)) + "_" + r.code; }
    // What the panel's window holds, from the registry's queue (the main frame sends that queue
    // on in the program): subscribing an instrument twice, or letting one go that is not held,
    // shows here as a key that stays or a queue that never empties.
    bool SubscriptionsAre(const std::set<std::string>& keys) {
        testkit::PumpPending();
        tagSubscribeItem item;
        while (quor_popSubscribeHQTickData(item)) {
            if (item.owner != HwndToWire(panelWindow_)) continue;
            char code[16] = {};
            memcpy(code, item.code, 15);
            const std::string key = std::to_string(item.market) + "_" + code;
            if (item.action == 1) ++held_[key];
            else if (item.action == 0) {
                EXPECT_GE(--held_[key], 0) << "released, not held: " << key;
            }
        }
        std::set<std::string> now;
        for (const auto& h : held_)
            if (h.second > 0) now.insert(h.first);
        return now == keys;
    }
    // A tick-history answer as the server frames it, in a block of the memory library.
    static char* HistoryBlock(const tagStockBaseIndex& r, const std::vector<tagMARKETDATABase>& ticks) {
        std::string items;
        unsigned char item[1024];
        for (size_t k = 0; k < ticks.size(); ++k) {
            const int32_t n = k == 0 ? zip_snapshot_client_bounded(r.listPos, &ticks[0], nullptr, item, sizeof item)
                                     : zip_snapshot_incre_bounded(r.listPos, &ticks[k - 1], &ticks[k], item, sizeof item);
            items.append(reinterpret_cast<char*>(item), (size_t)n);
        }
        std::string bytes(21, '\0');
        bytes[0] = (char)panel::MarketOf(r);
        memcpy(&bytes[1], r.code, strlen(r.code));
        const int32_t length = (int32_t)items.size();
        memcpy(&bytes[17], &length, 4);
        bytes += items;
        char* block = quor_memory_malloc((long)bytes.size());
        memcpy(block, bytes.data(), bytes.size());
        return block;
    }

    static HSKINSTYLE style_;
    commtest::WinSock winsock_;
    quotesim::Server server_;
    quorSocket client_;
    testkit::RecorderWindow frame_;
    testkit::RecorderWindow keys_;
    std::unique_ptr<CWnd> hostWnd_;
    HWND host_ = nullptr;
    CRightFuturesInfoWnd* panel_ = nullptr;
    HWND panelWindow_ = nullptr;
    std::map<std::string, int> held_;   // the index on show is also one of the 13: held twice
};
HSKINSTYLE PanelLive::style_ = nullptr;

TEST_F(PanelLive, StockIndexAndMetalShowTheirLayoutsWithLiveTicksCappedAt100) {
    const struct { int market; const char* code; const wchar_t* suffix; const wchar_t* shot; } cases[] = {
        {0, "600000", L"stock", L"quote_panel_stock"},
        {0, "000001", L"exponent", L"quote_panel_index"},
        {8, "XAGUSD", L"corvane", L"quote_panel_metal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const tagStockBaseIndex r = Record(c.market, c.code);
        Show(r);
        EXPECT_STREQ(panel_->LayoutSuffix(), c.suffix);
        EXPECT_EQ(Text((std::wstring(L"static_position_data_wnd_name_") + c.suffix).c_str()), std::wstring(r.wname));
        ASSERT_TRUE(HistoryArrives());
        if (panel::KindOf(r) == 3) {
            // Breadth answered, the index lines follow the pushes of the 13 indices.
            EXPECT_TRUE(testkit::PumpUntil([&] { return Text(L"static_increase_number_num_exponent") != L"-"; }));
            for (const char* code : {"000010", "000016", "000009", "000001", "000012", "000011", "000013"})
                Push(Record(0, code), ServerSnapshot(Record(0, code)));
            for (const char* code : {"399001", "399002", "399003", "399106", "399005", "399006"})
                Push(Record(1, code), ServerSnapshot(Record(1, code)));
            EXPECT_EQ(Text(L"static_position_data_wnd_exponent_index_line_4_1"), std::wstring(Record(0, "000001").wname));
            EXPECT_NE(Text(L"static_position_data_wnd_exponent_index_line_8_2"), L"-");
            EXPECT_EQ(panel_->TickLinesShown(), 0);
        } else {
            EXPECT_GT(panel_->TickLinesShown(), 0);
            for (int k = 0; k < 120; ++k) LiveTick(r);
            EXPECT_EQ(panel_->TickLinesShown(), CRightFuturesInfoWnd::kMaxTickLines);
            // Every line is a tick of its own: no time shows twice in a row.
            SkinPlugin* rows = GetPluginByName(panel_->m_hWnd, (std::wstring(L"listboxex_bottom_info_part_") + c.suffix).c_str());
            ASSERT_NE(rows, nullptr);
            for (int i = 2; i < rows->GetChildCount(); ++i)
                EXPECT_STRNE(rows->GetChildAt(i - 1)->GetChildAt(0)->GetText(), rows->GetChildAt(i)->GetChildAt(0)->GetText()) << i;
            // The newest line is the last one of the list.
            SkinPlugin* list = GetPluginByName(panel_->m_hWnd, (std::wstring(L"listboxex_bottom_info_part_") + c.suffix).c_str());
            ASSERT_NE(list, nullptr);
            SkinPlugin* last = list->GetChildAt(list->GetChildCount() - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(std::wstring(last->GetChildAt(0)->GetText()), panel::TickTimeText(ServerSnapshot(r).time));
        }
        EXPECT_NE(Text((std::wstring(L"static_detail_part_last_price_num_") + c.suffix).c_str()), L"-");
        testkit::PumpPending();
        testkit::SaveDocsScreenshot(host_, c.shot);
    }
}

TEST_F(PanelLive, OneTickSubscriptionFollowsTheInstrumentAndGoesWithHideAndClose) {
    const tagStockBaseIndex a = Record(0, "600000"), b = Record(8, "XAGUSD"), index = Record(0, "000300");
    Show(a);
    EXPECT_TRUE(SubscriptionsAre({Key(a)}));
    Show(b);                      // another instrument: the first one is let go
    EXPECT_TRUE(SubscriptionsAre({Key(b)}));
    Show(b, 2);                   // refresh
    Show(b, 21);                  // the same again
    ::PostMessageW(panel_->m_hWnd, WM_UPDATE_STK_INDEX, 8, 0);   // code list rebuilt
    testkit::PumpPending();
    Show(index);                  // an index brings the 13 main indices
    std::set<std::string> withIndices = {Key(index)};
    for (const char* code : {"000010", "000016", "000009", "000001", "000012", "000011", "000013"}) withIndices.insert(std::string("0_") + code);
    for (const char* code : {"399001", "399002", "399003", "399106", "399005", "399006"}) withIndices.insert(std::string("1_") + code);
    EXPECT_TRUE(SubscriptionsAre(withIndices));
    EXPECT_TRUE(panel_->IndexSetSubscribed());
    Show(a);
    EXPECT_TRUE(SubscriptionsAre({Key(a)}));
    EXPECT_FALSE(panel_->IndexSetSubscribed());

    // Hidden: the first push lets everything go; shown again: subscribed afresh.
    ::ShowWindow(panel_->m_hWnd, SW_HIDE);
    Push(a, ServerSnapshot(a));
    EXPECT_TRUE(panel_->Paused());
    EXPECT_TRUE(SubscriptionsAre({}));
    ::ShowWindow(panel_->m_hWnd, SW_SHOW);
    testkit::PumpPending();
    EXPECT_FALSE(panel_->Paused());
    EXPECT_TRUE(SubscriptionsAre({Key(a)}));

    ::DestroyWindow(host_);
    host_ = nullptr;
    EXPECT_TRUE(SubscriptionsAre({}));
}

TEST_F(PanelLive, LateHistoryOfThePreviousInstrumentFillsNothingAndPendingTicksFollowTheHistory) {
    server_.SetWithholdReplies(true);
    const tagStockBaseIndex a = Record(0, "600000"), b = Record(0, "600004");
    Show(a);
    Show(b);
    // Two ticks of b arrive before its history: shown, and held back for the list.
    tagMARKETDATABase early = ServerSnapshot(b);
    early.volumeFlag = 1;
    early.time = 360000;
    Push(b, early);
    early.time = 360050;
    Push(b, early);
    EXPECT_EQ(panel_->PendingSnapshots(), 2u);
    EXPECT_EQ(panel_->TickLinesShown(), 0);

    // a's history, answered late, names a: dropped.
    tagMARKETDATABase t = ServerSnapshot(a);
    t.time = 350000;
    t.volumeFlag = 1;
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketprev100, (LPARAM)HistoryBlock(a, {t, t}));
    EXPECT_FALSE(panel_->TickHistoryArrived());
    EXPECT_EQ(panel_->TickLinesShown(), 0);
    EXPECT_EQ(panel_->PendingSnapshots(), 2u);

    // b's own history ends at 36:00:25: of the pending ticks only the later one joins.
    std::vector<tagMARKETDATABase> ticks(3, ServerSnapshot(b));
    for (int k = 0; k < 3; ++k) ticks[(size_t)k].time = 360005 + 10 * k, ticks[(size_t)k].volume += k * 100;
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketprev100, (LPARAM)HistoryBlock(b, ticks));
    EXPECT_TRUE(panel_->TickHistoryArrived());
    EXPECT_EQ(panel_->PendingSnapshots(), 0u);
    EXPECT_EQ(panel_->TickLinesShown(), 3 + 1);

    // The next instrument's history starts afresh: its early tick at 10:00:00 is not measured
    // against b's last history time (10:00:25), and an empty answer still lets it in.
    const tagStockBaseIndex c = Record(0, "600006");
    Show(c);
    tagMARKETDATABase first = ServerSnapshot(c);
    first.volumeFlag = 1;
    first.time = 360000;
    Push(c, first);
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketprev100, (LPARAM)HistoryBlock(c, {}));
    EXPECT_TRUE(panel_->TickHistoryArrived());
    EXPECT_EQ(panel_->TickLinesShown(), 1);
}

// A tick history that comes damaged counts as answered (the ticks that came meanwhile are listed at
// once) and is asked again a little later; the sound answer then puts the history first and the
// live ticks after it, each once.
TEST_F(PanelLive, ADamagedTickHistoryLetsTheLiveTicksInAndIsAskedAgain) {
    const struct { const char* what; quotesim::Malformed how; const char* code; } cases[] = {
        {"cut to half", quotesim::Malformed::kTruncated, "600000"},
        {"length beyond the block", quotesim::Malformed::kInflatedCount, "600004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_.SetMalformed(cmd_marketprev100, c.how);
        const size_t asked = server_.CountReceived(cmd_marketprev100);
        const tagStockBaseIndex r = Record(0, c.code);
        Show(r);
        LiveTick(r);   // before any answer: shown, held back for the list
        EXPECT_EQ(panel_->PendingSnapshots(), 1u);
        ASSERT_TRUE(HistoryArrives());
        EXPECT_EQ(panel_->PendingSnapshots(), 0u);
        EXPECT_EQ(panel_->TickLinesShown(), 1);

        server_.SetMalformed(cmd_marketprev100, quotesim::Malformed::kNone);
        ASSERT_TRUE(testkit::PumpUntil([&] { return server_.CountReceived(cmd_marketprev100) >= asked + 2; }, 10000));
        ASSERT_TRUE(testkit::PumpUntil([&] { return panel_->TickLinesShown() > 1; }, 8000));
        SkinPlugin* rows = GetPluginByName(panel_->m_hWnd, L"listboxex_bottom_info_part_stock");
        ASSERT_NE(rows, nullptr);
        std::vector<std::wstring> times;
        for (int i = 0; i < rows->GetChildCount(); ++i)
            if (Plugin_IsVisible(rows->GetChildAt(i)) && rows->GetChildAt(i)->GetChildAt(0)->GetText())
                times.push_back(rows->GetChildAt(i)->GetChildAt(0)->GetText());
        ASSERT_EQ((int)times.size(), panel_->TickLinesShown());
        for (size_t i = 1; i < times.size(); ++i) EXPECT_LT(times[i - 1], times[i]) << "line " << i;
        EXPECT_EQ(times.back(), panel::TickTimeText(ServerSnapshot(r).time));
    }
}

// The tick timer asks for the tick history of each instrument shown, then stops until there is
// something to ask again: another instrument, or a damaged answer.
TEST_F(PanelLive, TheTickTimerAsksForEachInstrumentsHistoryAndThenRests) {
    const size_t asked = server_.CountReceived(cmd_marketprev100);
    const struct { const char* code; quotesim::Malformed answer; size_t requests; } cases[] = {
        {"600000", quotesim::Malformed::kNone, 1},
        {"600004", quotesim::Malformed::kNone, 2},
        {"600000", quotesim::Malformed::kTruncated, 4},   // asked, answered damaged, asked again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        server_.SetMalformed(cmd_marketprev100, c.answer);
        Show(Record(0, c.code));
        EXPECT_TRUE(panel_->TickTimerRunning());
        ASSERT_TRUE(testkit::PumpUntil([&] { return panel_->TickHistoryArrived(); }, 10000));
        if (c.answer != quotesim::Malformed::kNone) {
            EXPECT_TRUE(panel_->TickTimerRunning()) << "to ask again";
            server_.SetMalformed(cmd_marketprev100, quotesim::Malformed::kNone);
        }
        ASSERT_TRUE(testkit::PumpUntil(
            [&] { return server_.CountReceived(cmd_marketprev100) >= asked + c.requests && !panel_->TickTimerRunning(); }, 10000));
        // Resting: nothing more is asked.
        EXPECT_FALSE(testkit::PumpUntil([&] { return server_.CountReceived(cmd_marketprev100) > asked + c.requests; }, 300));
        EXPECT_FALSE(panel_->TickTimerRunning());
    }
}

// After the code lists were built anew (a new day: other previous closes) the 13 index lines still
// follow the pushes of their indices.
TEST_F(PanelLive, IndexLinesFollowThePushesAfterTheCodeListsAreBuiltAgain) {
    Show(Record(0, "000001"));
    for (int m : {0, 1}) {
        std::vector<tagStockBaseIndex> records((size_t)_dataQuote->GetStockNumByIndex(m));
        for (size_t pos = 0; pos < records.size(); ++pos) {
            ASSERT_NE(_dataQuote->GetStockByIndex(m, (int)pos, records[pos]), -1);
            records[pos].preClose += 7;
        }
        ASSERT_EQ(_dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 10), 1);
        ::PostMessageW(panel_->m_hWnd, WM_UPDATE_STK_INDEX, (WPARAM)m, 0);
    }
    testkit::PumpPending();
    const struct { int market; const char* code; int line; } indices[] = {
        {0, "000010", 1}, {0, "000001", 4}, {0, "000013", 7}, {1, "399001", 8}, {1, "399006", 13}};
    for (const auto& c : indices) {
        const tagStockBaseIndex r = Record(c.market, c.code);
        Push(r, ServerSnapshot(r));
        // The line shows the store's snapshot of the index.
        tagMARKETDATABase stored{};
        ASSERT_EQ(_dataQuote->GetMarketSnapShotByIndex(c.market, r.listPos, stored), 1) << c.code;
        wchar_t price[kQuorFormatChars] = L"";
        FormatPrice(price, stored.last, &r);
        const std::wstring line = L"static_position_data_wnd_exponent_index_line_" + std::to_wstring(c.line);
        EXPECT_EQ(Text((line + L"_2").c_str()), price) << c.code;
        EXPECT_EQ(Text((line + L"_1").c_str()), std::wstring(r.wname)) << c.code;
    }
}

TEST_F(PanelLive, ModesKindsAndKeys) {
    const tagStockBaseIndex stock = Record(0, "600000"), spot = Record(7, "AUT+D");
    Show(stock);
    EXPECT_EQ(panel_->LayoutIndex(), 0);
    Show(spot);
    EXPECT_EQ(panel_->LayoutIndex(), 3);
    EXPECT_STREQ(panel_->LayoutSuffix(), L"futures");
    // Kinds 1, 2, 4 and 12 and above keep what was shown.
    for (int kind : {1, 2, 4, 12, 14}) {
        tagStockBaseIndex other = stock;
        other.key = (other.key & ~0xFF00ull) | (uint64_t)kind << 8;
        Show(other);
        EXPECT_EQ(panel_->LayoutIndex(), 3) << kind;
    }
    Show(spot);
    ASSERT_TRUE(HistoryArrives());
    Show(spot, 21);   // the same instrument again: nothing asked, history kept as present
    EXPECT_TRUE(panel_->TickHistoryArrived());

    const struct { WPARAM key; LPARAM mode; } keys[] = {
        {VK_BACK, 0}, {VK_ESCAPE, 0}, {VK_RETURN, 2}, {VK_F5, 2}, {VK_PRIOR, 22}, {VK_NEXT, 23}};
    for (const auto& k : keys) {
        keys_.Clear();
        MSG msg = {panel_->m_hWnd, WM_KEYDOWN, k.key, 0, 0, {}};
        panel_->PreTranslateMessage(&msg);
        ASSERT_TRUE(keys_.WaitFor(WM_SHOW_STOCK)) << k.key;
        EXPECT_EQ(keys_.messages().back().lParam, k.mode) << k.key;
    }
}

TEST_F(PanelLive, BreadthAnswersForAnotherIndexOrCutShortChangeNothing) {
    server_.SetWithholdReplies(true);
    const tagStockBaseIndex index = Record(0, "000001");
    Show(index);
    auto answer = [](const char* code, size_t size) {
        std::string bytes(63, '\0');
        memcpy(&bytes[1], code, strlen(code));
        const int32_t one = 1, up = 7;
        const int64_t bids = 600000, asks = 200000;
        memcpy(&bytes[16], &one, 4);
        memcpy(&bytes[35], &bids, 8);
        memcpy(&bytes[43], &asks, 8);
        memcpy(&bytes[51], &up, 4);
        char* block = quor_memory_malloc((long)size);
        memcpy(block, bytes.data(), size);
        return (LPARAM)block;
    };
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketbreadth, answer("399001", 63));
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketbreadth, answer("000001", 40));
    EXPECT_EQ(Text(L"static_increase_number_num_exponent"), L"-");
    ::SendMessageW(panel_->m_hWnd, WM_SOCKET_DATA, cmd_marketbreadth, answer("000001", 63));
    EXPECT_EQ(Text(L"static_increase_number_num_exponent"), L"7");
    EXPECT_EQ(Text(L"static_entrust_differ_num_exponent"), L"+50.00%");
    EXPECT_EQ(Text(L"static_entrust_ratio_num_exponent"), L"4000");
    EXPECT_EQ(Text(L"static_entrust_buy_volume_num_exponent"), L"6000");
}

}  // namespace

namespace {

// The display of one snapshot, field by field, on instruments of our own making.
class PanelDisplay : public PanelLive {
protected:
    void ShowMade(int kind, const char* name8, int32_t preClose) {
        made_ = {};
        made_.key = 0 | (uint64_t)kind << 8 | 2ull << 16;
        strcpy(made_.code, "T0001");
        strcpy(made_.name, name8);
        wcscpy(made_.wname, L"测试");
        made_.preClose = preClose;
        made_.limitUp = 11000;
        made_.limitDown = 9000;
        made_.multiplier = 10;
        made_.listPos = 7999;   // not in the store: the show reads an empty snapshot
        Show(made_);
    }
    std::wstring Style(const wchar_t* name) {
        SkinPlugin* c = GetPluginByName(panel_->m_hWnd, name);
        return c ? c->GetStyleName() : L"?";
    }
    // A made stock shown with the panel on screen and painted whole; the panel's client rectangle.
    RECT ShowMadeOnScreen() {
        ::SetWindowPos(host_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowMade(0, "PFYH", 1005);
        ::RedrawWindow(panel_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client = {};
        ::GetClientRect(panel_->m_hWnd, &client);
        return client;
    }
    // The panel's client area as the screen shows it, read through `into` (its size).
    std::vector<DWORD> Capture(testkit::DibSurface& into) {
        HDC dc = ::GetDC(panel_->m_hWnd);
        ::BitBlt(into.dc(), 0, 0, into.width(), into.height(), dc, 0, 0, SRCCOPY);
        ::ReleaseDC(panel_->m_hWnd, dc);
        ::GdiFlush();
        return std::vector<DWORD>(into.bits(), into.bits() + into.width() * into.height());
    }
    tagStockBaseIndex made_{};
};

TEST_F(PanelDisplay, StockLimitsOrderBookAndSuspension) {
    const struct { const char* name; const wchar_t* up; const wchar_t* down; } limits[] = {
        {"PFYH", L"11.06", L"9.05"},   // 1005 x 1.1 = 1105.5 and x 0.9 = 904.5, both rounded up
        {"*STXY", L"10.55", L"9.55"},  // 1005 x 1.05 = 1055.25, x 0.95 = 954.75
    };
    for (const auto& c : limits) {
        ShowMade(0, c.name, 1005);
        EXPECT_EQ(Text(L"static_detail_part_increase_stop_num_stock"), c.up) << c.name;
        EXPECT_EQ(Text(L"static_detail_part_decrease_stop_num_stock"), c.down) << c.name;
    }
    tagMARKETDATABase s{};
    s.time = 342000;
    s.preClose = s.open = s.high = s.low = 1005;
    s.last = 1010;
    s.bidPrice[0] = 1009;
    s.bidVolume[0] = 101;        // shares: 2 lots, rounded up
    s.askPrice[0] = 0;           // no offer
    s.askVolume[0] = 0;
    s.volume = 5000000000LL;     // beyond 32 bits
    s.amount = 5000000000LL * 10;
    s.volumeFlag = 1;
    s.currentVolume = 250;
    s.tradeSide = 0;
    panel_->DisplaySnapshot(s, 1, 1);
    EXPECT_EQ(Text(L"static_bid_price_1_amount_stock"), L"2");
    EXPECT_EQ(Text(L"static_ask_price_1_number_stock"), L"-");
    EXPECT_EQ(Style(L"static_ask_price_1_number_stock"), L"minute_chart_frame_wnd_right_text_style");
    EXPECT_EQ(Text(L"static_bid_price_1_number_stock"), L"10.09");
    EXPECT_EQ(Style(L"static_bid_price_1_number_stock"), L"minute_chart_frame_wnd_right_red_style");
    EXPECT_EQ(Text(L"static_detail_part_mixed_num_stock"), L"+0.05");
    EXPECT_EQ(Text(L"static_detail_part_range_num_stock"), L"+0.50%");
    EXPECT_EQ(Text(L"static_entrust_differ_num_stock"), L"1");
    EXPECT_EQ(Text(L"static_detail_part_total_num_stock"), L"0.50亿");   // 50,000,000 lots
    EXPECT_EQ(panel_->TickLinesShown(), 1);

    // Suspended: dashes in the price fields, no tick line.
    s.snapshotFlag = 1;
    panel_->DisplaySnapshot(s, 1, 1);
    for (const wchar_t* name : {L"static_detail_part_last_price_num_stock", L"static_detail_part_open_price_num_stock",
                                L"static_detail_part_high_price_num_stock", L"static_detail_part_mixed_num_stock",
                                L"static_detail_part_range_num_stock", L"static_detail_part_amplitude_num_stock",
                                L"static_entrust_ratio_num_stock"})
        EXPECT_EQ(Text(name), L"-") << name;
    EXPECT_EQ(panel_->TickLinesShown(), 1);
}

// A live tick's line moves what the screen shows of the tick list up by a copy and paints again
// only the new line (no older line is painted again once the list is full) and the fields the
// tick changed, and the panel then shows what a full repaint shows: while the list fills, when it
// first scrolls, and full.
TEST_F(PanelDisplay, TickLineScrollsTheListAndShowsWhatAFullRepaintShows) {
    const RECT client = ShowMadeOnScreen();
    testkit::DibSurface shown(client.right, client.bottom), full(client.right, client.bottom);
    auto capture = [&](testkit::DibSurface& into) { return Capture(into); };
    SkinPlugin* list = GetPluginByName(panel_->m_hWnd, L"listboxex_bottom_info_part_stock");
    ASSERT_NE(list, nullptr);
    // Fields a tick leaves as they are: not painted again either.
    const wchar_t* const unchanged[] = {L"static_position_data_wnd_name_stock",
                                        L"static_detail_part_increase_stop_num_stock",
                                        L"static_detail_part_pre_price_num_stock"};
    int checked = 0, scrolledAlone = 0;
    for (int k = 0; k < 150; ++k) {
        tagMARKETDATABase s{};
        s.time = 342000 + 20 * k;
        s.preClose = 1005;
        s.last = 1000 + (k * 7) % 13;
        s.volumeFlag = k % 10 == 5 ? 0 : 1;   // now and then a tick without a trade: no line
        s.tradeSide = (int8_t)(k % 3);
        s.currentVolume = 100 + 37 * (k % 50);
        const bool wasFull = panel_->TickLinesShown() == CRightFuturesInfoWnd::kMaxTickLines;
        panel_->DisplaySnapshot(s, 1, 1);
        if (wasFull) {
            // The list was full: the older lines are moved on screen, never painted again.
            const RECT r = list->GetRect();
            quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
            ::GetUpdateRgn(panel_->m_hWnd, owed.get(), FALSE);
            EXPECT_FALSE(::PtInRegion(owed.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2)) << "tick " << k;
            for (const wchar_t* name : unchanged) {
                SkinPlugin* field = GetPluginByName(panel_->m_hWnd, name);
                ASSERT_NE(field, nullptr);
                const RECT f = field->GetRect();
                EXPECT_FALSE(::RectInRegion(owed.get(), &f)) << "tick " << k;
            }
            ++scrolledAlone;
        }
        ::UpdateWindow(panel_->m_hWnd);
        if (k % 9 != 0 && k != 149) continue;
        SCOPED_TRACE("tick " + std::to_string(k));
        const std::vector<DWORD> afterTick = capture(shown);
        ::RedrawWindow(panel_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(afterTick == capture(full));
        ++checked;
    }
    EXPECT_EQ(panel_->TickLinesShown(), CRightFuturesInfoWnd::kMaxTickLines);
    EXPECT_GT(scrolledAlone, 20);
    EXPECT_GT(checked, 10);
}

// A live tick is on screen when the panel has taken it: the list moved and the new line and
// changed fields painted at once, nothing left owed to a later WM_PAINT, the picture the one a
// full repaint gives. A paint owed inside the list is not copied along the screen: that tick is
// left to a paint, which shows the same picture.
TEST_F(PanelDisplay, ALiveTickIsPaintedBeforeThePanelReturns) {
    const RECT client = ShowMadeOnScreen();
    testkit::DibSurface surface(client.right, client.bottom);
    auto capture = [&] { return Capture(surface); };
    auto tick = [&](int k) {
        tagMARKETDATABase s{};
        s.time = 342000 + 20 * k;
        s.preClose = 1005;
        s.last = 1000 + (k * 5) % 11;
        s.volumeFlag = 1;
        s.tradeSide = (int8_t)(k % 3);
        s.currentVolume = 100 + 41 * (k % 30);
        panel_->DisplaySnapshot(s, 1, 1);
    };
    for (int k = 0; k < CRightFuturesInfoWnd::kMaxTickLines + 5; ++k) tick(k);
    ::UpdateWindow(panel_->m_hWnd);
    SkinPlugin* list = GetPluginByName(panel_->m_hWnd, L"listboxex_bottom_info_part_stock");
    ASSERT_NE(list, nullptr);
    const RECT view = list->GetRect();
    const struct { const char* what; bool owedInList; } cases[] = {{"nothing owed", false}, {"a paint owed in the list", true}};
    int k = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < 3; ++n, ++k) {
            if (c.owedInList) {
                const RECT r = {view.left + 20, (view.top + view.bottom) / 2, view.left + 40, (view.top + view.bottom) / 2 + 3};
                ::InvalidateRect(panel_->m_hWnd, &r, FALSE);
            }
            tick(k);
            quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
            const int kind = ::GetUpdateRgn(panel_->m_hWnd, owed.get(), FALSE);
            if (c.owedInList) EXPECT_NE(kind, NULLREGION) << "tick " << k;
            else EXPECT_EQ(kind, NULLREGION) << "tick " << k;
            ::UpdateWindow(panel_->m_hWnd);
            const std::vector<DWORD> afterTick = capture();
            ::RedrawWindow(panel_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(afterTick == capture()) << "tick " << k;
        }
    }
}

TEST_F(PanelDisplay, PricesLimitsAndAverageAreJudgedAgainstTheSnapshotsPreviousClose) {
    // The instrument list's previous close can be missing or from an earlier day (the list is
    // kept between sessions); the snapshot's is today's and wins. With 10.05 as the close an
    // open of 10.00 is a fall (green), a bid of 10.09 a rise (red), the limits 11.06 and 9.05.
    const struct { const char* what; int32_t listPreClose; } cases[] = {
        {"list without a close", 0}, {"list from an earlier day", 900}, {"list agreeing", 1005}};
    const std::wstring red = L"minute_chart_frame_wnd_right_red_style", green = L"minute_chart_frame_wnd_right_green_style";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowMade(0, "PFYH", c.listPreClose);
        tagMARKETDATABase s{};
        s.time = 342000;
        s.preClose = 1005;
        s.open = 1000;
        s.high = 1012;
        s.low = 990;
        s.last = 1010;
        s.bidPrice[0] = 1009;
        s.bidVolume[0] = 100;
        s.askPrice[0] = 1002;
        s.askVolume[0] = 100;
        s.volume = 1000;
        s.amount = 1000 * 99;   // an average of 9.90 a share (multiplier 10)
        panel_->DisplaySnapshot(s, 1, 1);
        EXPECT_EQ(Text(L"static_detail_part_increase_stop_num_stock"), L"11.06");
        EXPECT_EQ(Text(L"static_detail_part_decrease_stop_num_stock"), L"9.05");
        EXPECT_EQ(Style(L"static_detail_part_open_price_num_stock"), green);
        EXPECT_EQ(Style(L"static_detail_part_high_price_num_stock"), red);
        EXPECT_EQ(Style(L"static_detail_part_low_price_num_stock"), green);
        EXPECT_EQ(Style(L"static_bid_price_1_number_stock"), red);
        EXPECT_EQ(Style(L"static_ask_price_1_number_stock"), green);
        EXPECT_EQ(Text(L"static_detail_part_fold_num_stock"), L"9.90");
        EXPECT_EQ(Style(L"static_detail_part_fold_num_stock"), green);
    }
}

TEST_F(PanelDisplay, FuturesTickLinesNameTheTradeNatureOnlyWhenItIsOne) {
    ShowMade(7, "CU2701", 10000);
    EXPECT_STREQ(panel_->LayoutSuffix(), L"futures");
    const struct { uint8_t nature; const wchar_t* text; const wchar_t* style; } cases[] = {
        {0, L"多开", L"minute_chart_frame_wnd_right_green_style"},
        {7, L"空换", L"minute_chart_frame_wnd_right_green_style"},
        {8, L"—", L"position_data_wnd_exponent_text_style_gray"},
        {255, L"—", L"position_data_wnd_exponent_text_style_gray"},
    };
    for (const auto& c : cases) {
        tagMARKETDATABase s{};
        s.time = 342000;
        s.preSettle = 10000;
        s.last = 10020;
        s.volumeFlag = 1;
        s.tradeSide = 1;
        s.tradeNature = c.nature;
        s.currentVolume = 12;
        s.openInterestChange = -4;
        panel_->AddTickLine(s, 7);
        SkinPlugin* list = GetPluginByName(panel_->m_hWnd, L"listboxex_bottom_info_part_futures");
        SkinPlugin* line = list->GetChildAt(list->GetChildCount() - 1);
        EXPECT_STREQ(line->GetChildAt(4)->GetText(), c.text) << (int)c.nature;
        EXPECT_STREQ(line->GetChildAt(4)->GetStyleName(), c.style) << (int)c.nature;
        EXPECT_STREQ(line->GetChildAt(2)->GetText(), L"12");
        EXPECT_STREQ(line->GetChildAt(3)->GetText(), L"-4");
    }
}

}  // namespace
