// The minute chart against quotesim in this process: a chart window asks for its days through
// the communication library, writes and appends its files, holds early ticks until the day
// arrives, shows more days, keeps overlays, and finds its drawings again after a restart.
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart_testkit.h"
#include "codec_payloads.h"
#include "corvaneMinuteChart.h"
#include "quorcharttitle.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorChartBase.h"
#include "quorLiveBlock.h"
#include "quorcalculation.h"
#include "quorcommondata.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

using charttest::DrainSubscriptions;
using charttest::Subscribed;
using minutechart::InstrumentKey;
using minutechart::RecordCode;

quorModuleWnd* MakeChart(const wchar_t*) { return new corvaneMinuteChart(); }

class MinuteChartLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_dataQuote) _dataQuote = new quorQuoteData();   // one store per process, as the program has
        uwpMyRegister(kMinuteChartClass, MakeChart, 0, 0);
    }

    void SetUp() override {
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        swprintf(__overlayStockConfig__, MAX_PATH, L"%lsoverlay.ini", home_.path().c_str());
        ASSERT_TRUE(server_.Start());
        server_.PublishStep(35 * 600 + 300);   // 10:00:30
        std::vector<long> calendar(quotesim::TradingCalendar().begin(), quotesim::TradingCalendar().end());
        for (int m : {0, 3, 7, 8}) {
            std::vector<tagStockBaseIndex> records;
            for (uint32_t at : server_.universe().Market(m)) records.push_back(quotesim::InstrumentRecord(server_.universe().at(at)));
            _dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 100);
            int32_t date = 0;
            server_.WithMarket([&](const quotesim::MarketModel& model) { date = model.TradeDate(m); });
            std::vector<long> dates = calendar;
            if (dates.empty() || dates.back() < date) dates.push_back(date);
            _dataQuote->AddTradeDate(m, (int)dates.size(), dates.data());
            _dataQuote->SetLastTradeDate(m, (unsigned long)date);
        }
        ASSERT_TRUE(commtest::StartCommThread(client_, server_.port(), frame_.hwnd()));
        host_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, -3000, -3000, 900, 600, nullptr,
                                  nullptr, nullptr, nullptr);
        CreateChart();
        DrainSubscriptions();
    }

    void TearDown() override {
        DestroyChart();
        if (host_) ::DestroyWindow(host_);
        host_ = nullptr;
        commtest::StopCommThread();
        commtest::ReleaseBlocks(frame_);
        server_.Stop();
        DrainSubscriptions();
    }

    void CreateChart() {
        chartWnd_ = ::CreateWindowExW(0, kMinuteChartClass, L"minute", WS_CHILD | WS_VISIBLE, 0, 0, 900, 600,
                                      host_, nullptr, nullptr, nullptr);
        chart_ = static_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(chartWnd_));
        ASSERT_NE(chart_, nullptr);
    }
    void DestroyChart() {
        if (chartWnd_) ::DestroyWindow(chartWnd_);
        chartWnd_ = nullptr;
        chart_ = nullptr;
    }

    tagStockBaseIndex Record(int market, const char* code) {
        tagStockBaseIndex r{};
        EXPECT_EQ(_dataQuote->GetIndexAnsi(market, code, r), 1) << code;
        return r;
    }
    tagMARKETDATABase ServerSnapshot(const tagStockBaseIndex& r) {
        tagMARKETDATABase s{};
        const int at = server_.universe().Find(StockMarket(r), r.code);
        server_.WithMarket([&](const quotesim::MarketModel& m) { s = m.Day((uint32_t)at).snapshot(); });
        return s;
    }
    // A pushed tick as the main frame's fan-out hands it on: a slot of the store's ring.
    tagMARKETDATABase Tick(const tagStockBaseIndex& r) {
        const tagMARKETDATABase s = ServerSnapshot(r);
        const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        const long slot = _dataQuote->cacheMktSnapshot(&item, s);
        ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, slot);
        return s;
    }
    // A tick of `r` whose price is `move` from the previous close (0: at it), put in the store's
    // ring as the fan-out finds it: its slot.
    long RingTick(const tagStockBaseIndex& r, double move) {
        tagMARKETDATABase s = ServerSnapshot(r);
        s.last = (int32_t)std::llround(s.preClose * (1 + move));
        const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        return _dataQuote->cacheMktSnapshot(&item, s);
    }
    // Ticks handed to the chart as one live block, as the fan-out sends a pass's ticks.
    void SendBlock(const std::vector<long>& slots) {
        std::vector<LiveItem> items;
        for (long slot : slots) items.push_back({(uint32_t)cmd_publishmarket, (uint32_t)slot});
        LiveBlock* block = liveBlockNew(nullptr, chartWnd_, WM_SOCKET_DATA, items.data(), (uint32_t)items.size());
        ASSERT_NE(block, nullptr);
        ::SendMessageW(chartWnd_, WM_LIVE_BLOCK, block->count, reinterpret_cast<LPARAM>(block));
    }
    // Counts the paints of the price pane (its after-draw notice to the chart) while `counting`.
    void CountPricePaints() {
        s_pricePane = chart_->pane(0)->m_hWnd;
        s_chartProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(chartWnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    }
    static LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == UWM_PANE_AFTERDRAW && s_counting && reinterpret_cast<HWND>(wParam) == s_pricePane) ++s_pricePaints;
        return ::CallWindowProcW(s_chartProc, hwnd, msg, wParam, lParam);
    }
    static inline HWND s_pricePane = nullptr;
    static inline WNDPROC s_chartProc = nullptr;
    static inline bool s_counting = false;
    static inline int s_pricePaints = 0;
    void Show(const tagStockBaseIndex& r, int mode = 1) {
        ::SendMessageW(chartWnd_, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&r), mode);
    }
    bool Loaded(const tagStockBaseIndex& r) {
        const std::string key = InstrumentKey(r);
        return testkit::PumpUntil([&] { return chart_->outstanding == 0 && chart_->receivedFlag(key) == 1; });
    }
    const tagMinuteDataBase* Today(const tagStockBaseIndex& r) {
        auto it = chart_->dayStore().find(InstrumentKey(r));
        if (it == chart_->dayStore().end()) return nullptr;
        auto day = it->second.find((long)_dataQuote->GetLastTradeDate(StockMarket(r)));
        return day == it->second.end() ? nullptr : day->second.records();
    }
    std::wstring TodayFile(const std::wstring& name) { return home_.path() + L"cache\\minute\\" + name; }
    // Codes of market 0 to overlay: six instruments of its list other than 600000 and 600004.
    std::vector<std::string> OverlayCodes() {
        std::vector<std::string> codes;
        for (uint32_t at : server_.universe().Market(0)) {
            const std::string code = server_.universe().at(at).code;
            if (code != "600000" && code != "600004" && codes.size() < 6) codes.push_back(code);
        }
        return codes;
    }
    static int64_t FileSize(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
        return ((int64_t)a.nFileSizeHigh << 32) | a.nFileSizeLow;
    }
    // The minute-data requests the server received, oldest first.
    std::vector<std::string> MinuteRequests() {
        std::vector<std::string> out;
        for (const quotesim::Frame& f : server_.Received())
            if (f.header.command == cmd_minutedata) out.push_back(f.payload);
        return out;
    }
    static int32_t At32(const std::string& s, size_t at) {
        int32_t v;
        memcpy(&v, &s[at], 4);
        return v;
    }

    // The chart as it stands on the screen: each visible pane's picture at its place. (The panes
    // paint through their own double buffer, so they are drawn straight into the surface.)
    std::unique_ptr<testkit::DibSurface> Picture() {
        RECT client{};
        ::GetClientRect(chartWnd_, &client);
        auto image = std::make_unique<testkit::DibSurface>(client.right, client.bottom);
        for (int i = 0; i < 3; ++i) {
            quorChartBase* p = chart_->pane(i);
            if (!p || !::IsWindowVisible(p->m_hWnd)) continue;
            RECT r{};
            ::GetWindowRect(p->m_hWnd, &r);
            ::MapWindowPoints(nullptr, chartWnd_, reinterpret_cast<POINT*>(&r), 2);
            if (r.top >= client.bottom) continue;
            const int saved = ::SaveDC(image->dc());
            ::SetViewportOrgEx(image->dc(), r.left, r.top, nullptr);
            p->DrawChart(image->dc());
            ::RestoreDC(image->dc(), saved);
        }
        return image;
    }
    // Share of the bars whose line point (x of the bar, y of the value) shows `colour` within a
    // pixel, in the price pane's picture.
    double LineOnPicture(const testkit::DibSurface& image, int line, COLORREF colour) {
        quorChartBase* p = chart_->pane(0);
        int hits = 0, points = 0;
        for (int f = 0; f < p->barCount; ++f) {
            const double v = p->ChartOutputLine[line][f];
            if (quorCalc_invalid(v)) continue;
            const int x = p->LinePointX(f), y = p->ValueToY(v, 0, 0);
            bool hit = false;
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                for (int dy = -1; dy <= 1 && !hit; ++dy) hit = image.Pixel(x + dx, y + dy) == colour;
            hits += hit;
            ++points;
        }
        return points ? (double)hits / points : 0;
    }
    // Keeps the picture in docs/screens when scripts/screens asks for it.
    static void KeepScreenshot(const testkit::DibSurface& image, const wchar_t* name) {
        wchar_t dir[MAX_PATH] = {};
        if (!::GetEnvironmentVariableW(L"CORVANE_SCREENS_DIR", dir, MAX_PATH)) return;
        std::wstring path = dir;
        if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
        EXPECT_TRUE(testkit::SavePng(image, path + name + L".png"));
    }
    // Loads today of an instrument shown or overlaid: its first tick asks for the day.
    void LoadByTick(const tagStockBaseIndex& r) {
        Tick(r);
        ASSERT_TRUE(Loaded(r)) << r.code;
    }

    commtest::WinSock winsock_;
    testkit::TempHome home_;
    quotesim::Server server_;
    quorSocket client_;
    testkit::RecorderWindow frame_;
    HWND host_ = nullptr;
    HWND chartWnd_ = nullptr;
    corvaneMinuteChart* chart_ = nullptr;
};

TEST_F(MinuteChartLive, TodayLoadsWritesItsFileAndAppendsFromWhatItHolds) {
    server_.PublishStep(4 * 36000);   // 14:00:30: 192 minutes complete, 14:00 forming
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    EXPECT_TRUE(MinuteRequests().empty()) << "the day is asked for when the first tick arrives";
    EXPECT_EQ(Subscribed(DrainSubscriptions(), "600000", 1), 1);
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    std::vector<std::string> requests = MinuteRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(At32(requests[0], 20), 0);
    EXPECT_EQ(requests[0][28], 1);
    const int filled = chart_->GetNumByMinData(&stock);
    EXPECT_EQ(filled, 193) << "slots 0..192, the forming 14:00 minute included";
    const std::wstring file = TodayFile(L"SH600000.quote");
    EXPECT_EQ(FileSize(file), 192 * 227) << "the forming minute is not written";
    EXPECT_EQ(chart_->totalSlots, 253);

    // Keep 100 slots, show the instrument again: the chart asks from slot 100 on and appends there.
    std::vector<tagMinuteDataBase> before(Today(stock), Today(stock) + 192);
    {
        quor::unique_file f(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER at;
        at.QuadPart = 100 * 227;
        ASSERT_TRUE(::SetFilePointerEx(f.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(f.get()));
        // Mark slot 99 so that the test sees it was kept, not fetched again.
        at.QuadPart = 99 * 227 + 26;
        const int64_t marker = 777;
        DWORD written = 0;
        ASSERT_TRUE(::SetFilePointerEx(f.get(), at, nullptr, FILE_BEGIN) && ::WriteFile(f.get(), &marker, 8, &written, nullptr));
    }
    Show(stock);
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    requests = MinuteRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(At32(requests[1], 20), 100);
    EXPECT_EQ(requests[1][28], 1);
    EXPECT_EQ(FileSize(file), 192 * 227);
    std::vector<tagMinuteDataBase> back(1440);
    EXPECT_EQ(minutechart::ReadMinuteFile(file, back.data()), 192);
    EXPECT_EQ(back[99].volume, 777);
    EXPECT_EQ(memcmp(&back[100], &before[100], 92 * sizeof(tagMinuteDataBase)), 0);
    EXPECT_EQ(Today(stock)[99].volume, 777);
}

TEST_F(MinuteChartLive, TodayReachesTheQuoteStoreAndMovesWithTicks) {
    server_.PublishStep(4 * 36000);   // 14:00:30
    const tagStockBaseIndex stock = Record(0, "600006");
    _dataQuote->DeleteMinuteDataByIndex(0, stock.listPos);
    Show(stock);
    LoadByTick(stock);
    std::vector<tagMinuteDataBase> store(minutechart::kDaySlots);
    const int filled = chart_->GetNumByMinData(&stock);
    ASSERT_GT(filled, 150);
    ASSERT_EQ(minutechart::TodayFromStore(stock, store.data()), filled);
    EXPECT_EQ(memcmp(store.data(), Today(stock), (size_t)filled * sizeof(tagMinuteDataBase)), 0);
    // The next minute's tick: the store gains it.
    server_.PublishStep(600);
    const tagMARKETDATABase s = Tick(stock);
    ASSERT_EQ(minutechart::TodayFromStore(stock, store.data()), filled + 1);
    EXPECT_EQ(store[(size_t)filled].close, s.last);
    EXPECT_EQ(store[(size_t)filled].dayVolume, s.volume);
}

TEST_F(MinuteChartLive, TicksBeforeTheDayArrivesAreMergedInOrder) {
    const tagStockBaseIndex gold = Record(7, "AUT+D");
    Show(gold);
    Tick(gold);   // asks for the day; its answer waits in the queue while more ticks come
    server_.PublishStep(100);
    Tick(gold);
    server_.PublishStep(100);
    Tick(gold);
    EXPECT_EQ(chart_->pendingTicks(InstrumentKey(gold)), 3u);
    ASSERT_TRUE(Loaded(gold));
    server_.PublishStep(100);
    const tagMARKETDATABase last = Tick(gold);
    EXPECT_EQ(chart_->pendingTicks(InstrumentKey(gold)), 0u);
    const tagMinuteDataBase* day = Today(gold);
    ASSERT_NE(day, nullptr);
    const int n = minutechart::FilledSlots(day, 1440);
    ASSERT_GT(n, 0);
    EXPECT_EQ(day[n - 1].dayVolume, last.volume);
    EXPECT_EQ(day[n - 1].close, last.last);
    int64_t volume = 0;
    for (int i = 0; i < n; ++i) volume += day[i].volume;
    EXPECT_EQ(volume, last.volume) << "no tick folded in twice or backwards";
}

TEST_F(MinuteChartLive, ATickTellsTheTitleBarTheLastPriceAndTheChangeRatio) {
    testkit::RecorderWindow title;
    chart_->titleBarWnd = title.hwnd();
    struct Case { int market; const char* code; };
    for (const Case& c : {Case{0, "600000"}, Case{7, "AUT+D"}}) {
        SCOPED_TRACE(c.code);
        const tagStockBaseIndex r = Record(c.market, c.code);
        Show(r);
        ASSERT_TRUE(title.WaitFor(WM_CHART_TITLE_INFO));   // the change of instrument: no numbers
        delete reinterpret_cast<tagChartTitleInfo*>(title.messages().back().lParam);
        title.Clear();
        server_.PublishStep(600);
        const tagMARKETDATABase s = Tick(r);
        ASSERT_TRUE(title.WaitFor(WM_CHART_TITLE_INFO));
        std::unique_ptr<tagChartTitleInfo> info(reinterpret_cast<tagChartTitleInfo*>(title.messages().back().lParam));
        title.Clear();
        ASSERT_NE(s.preClose, 0);
        ASSERT_NE(s.last, s.preClose) << "the fixture's price moved";
        EXPECT_EQ(info->noQuote, 0);
        EXPECT_EQ(info->direction, s.last > s.preClose ? 1 : -1);
        EXPECT_DOUBLE_EQ(info->change, s.last / std::pow(10.0, StockPriceDecimals(r))) << "the last price";
        EXPECT_DOUBLE_EQ(info->changeRatio, (double)(s.last - s.preClose) / (double)s.preClose);
        ASSERT_TRUE(Loaded(r));
    }

    // A block of ticks tells the title bar once, the last tick's price, whatever ticked after it.
    const tagStockBaseIndex shown = Record(7, "AUT+D"), other = Record(7, "AGT+D");
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(other)), 1);
    LoadByTick(other);
    testkit::PumpPending();
    for (const testkit::RecordedMessage& m : title.messages())
        if (m.msg == WM_CHART_TITLE_INFO) delete reinterpret_cast<tagChartTitleInfo*>(m.lParam);
    title.Clear();
    server_.PublishStep(100);
    SendBlock({RingTick(shown, 0.01), RingTick(other, 0.02), RingTick(shown, 0.03), RingTick(other, 0.04)});
    testkit::PumpPending();
    std::vector<std::unique_ptr<tagChartTitleInfo>> infos;
    for (const testkit::RecordedMessage& m : title.messages())
        if (m.msg == WM_CHART_TITLE_INFO) infos.emplace_back(reinterpret_cast<tagChartTitleInfo*>(m.lParam));
    title.Clear();
    ASSERT_EQ(infos.size(), 1u);
    const tagMARKETDATABase s = ServerSnapshot(shown);
    EXPECT_DOUBLE_EQ(infos[0]->change, std::llround(s.preClose * (1 + 0.03)) / std::pow(10.0, StockPriceDecimals(shown)));
}

TEST_F(MinuteChartLive, TheDayMinuteDialogKeepsOnlyTheInstrumentItShowsToday) {
    // The dialog's chart is told (instrument, date) for each double click on a K-line bar.
    chart_->dialogMode = 1;
    const tagStockBaseIndex first = Record(0, "600000"), second = Record(0, "600004");
    const long today = (long)_dataQuote->GetLastTradeDate(0);
    auto linked = [&](const tagStockBaseIndex& r) {
        const tagStockBaseIndex sent = r;
        ::SendMessageW(chartWnd_, WM_CHART_LINKED_SHOW, reinterpret_cast<WPARAM>(&sent), today);
        testkit::PumpPending();   // the show it posts to itself
        LoadByTick(r);
    };
    linked(first);
    ASSERT_EQ(chart_->dayStore().count(InstrumentKey(first)), 1u);
    DrainSubscriptions();
    linked(second);
    EXPECT_EQ(RecordCode(*chart_->current), "600004");
    EXPECT_EQ(chart_->dayStore().count(InstrumentKey(first)), 0u) << "the first instrument's days are released";
    EXPECT_EQ(chart_->shownSeries().count(InstrumentKey(first)), 0u) << "and its shown series";
    EXPECT_EQ(chart_->dayStore().count(InstrumentKey(second)), 1u);
    const std::vector<tagSubscribeItem> items = DrainSubscriptions();
    EXPECT_EQ(Subscribed(items, "600000", 0), 1) << "its ticks are given back";
    EXPECT_EQ(Subscribed(items, "600004", 0), 0) << "the new one keeps its ticks";
    EXPECT_GT(chart_->barCount, 0);
}

TEST_F(MinuteChartLive, ALostAnswerIsAskedForAgainAfterAReLoginOrATimeOut) {
    struct Case { const char* what; const char* code; bool drop; };
    for (const Case& c : {Case{"lost with the connection", "600000", true}, Case{"never sent", "600004", false}}) {
        SCOPED_TRACE(c.what);
        const tagStockBaseIndex stock = Record(0, c.code);
        // The re-login case must not get by on the time-out.
        chart_->answerTimeoutMs = c.drop ? 0x7FFFFFFF : 15000;
        const size_t asked = MinuteRequests().size();
        server_.FailCommand(cmd_minutedata, true);
        Show(stock);
        Tick(stock);
        ASSERT_TRUE(server_.WaitForCommand(cmd_minutedata, asked + 1, 10000));
        testkit::PumpPending();
        ASSERT_EQ(chart_->outstanding, 1);
        server_.FailCommand(cmd_minutedata, false);
        if (c.drop) {
            server_.DropConnections();
            ASSERT_TRUE(frame_.WaitFor(WM_RELOGIN_REPLY, 1, 20000));
            Tick(stock);   // the first tick of the renewed subscription
        } else {
            chart_->answerTimeoutMs = 1;
        }
        ASSERT_TRUE(Loaded(stock)) << "the chart fills without the user doing anything";
        EXPECT_GT(MinuteRequests().size(), asked + 1);
        EXPECT_GT(chart_->barCount, 0);
    }
    for (const auto& m : frame_.messages())
        if (m.msg == WM_RELOGIN_REPLY) {
            char* block = reinterpret_cast<char*>(m.lParam);
            quor_memory_release(block);
        }
}

TEST_F(MinuteChartLive, MalformedAnswersLeaveNoFileAndNoWait) {
    struct Case { const char* what; quotesim::Malformed how; };
    const Case cases[] = {{"cut to half", quotesim::Malformed::kTruncated},
                          {"length 0x7FFFFFFF", quotesim::Malformed::kInflatedCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.SetMalformed(cmd_minutedata, c.how);
        const tagStockBaseIndex stock = Record(0, "600004");
        Show(stock);
        Tick(stock);
        ASSERT_TRUE(Loaded(stock)) << "a damaged answer still answers its request";
        EXPECT_EQ(FileSize(TodayFile(L"SH600004.quote")), -1);
        EXPECT_EQ(chart_->GetNumByMinData(&stock), 0);
        chart_->OnLeaveCurrentWnd();
    }
}

TEST_F(MinuteChartLive, OneThreeAndTenDays) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    EXPECT_EQ(chart_->daysShown, 1);
    EXPECT_EQ(chart_->totalSlots, 253);
    for (int days = 2; days <= 10; ++days) {
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
        ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->daysShown == days && chart_->outstanding == 0; })) << days;
        if (days == 3) {
            EXPECT_EQ(chart_->totalSlots, 726);
        }
    }
    EXPECT_EQ(chart_->totalSlots, 2420);
    const size_t asked = MinuteRequests().size();
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
    testkit::PumpPending();
    EXPECT_EQ(MinuteRequests().size(), asked) << "no eleventh day";
    EXPECT_EQ(chart_->daysShown, 10);
    // A past day comes from the server once, then from its file.
    const std::vector<std::string> requests = MinuteRequests();
    const int32_t oldest = At32(requests.back(), 16);
    wchar_t past[MAX_PATH];
    swprintf(past, MAX_PATH, L"%lsdata\\SH600000\\minute\\%d\\SH600000_%d.quote", home_.path().c_str(), oldest / 100, oldest);
    EXPECT_EQ(FileSize(past), 252 * 227 + 227) << "a whole past day, slots 0..252";
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_UP, 0);
    EXPECT_EQ(chart_->daysShown, 9);
    EXPECT_EQ(chart_->totalSlots, 9 * 242);
}

TEST_F(MinuteChartLive, AtMostFiveOverlaysEachOnce) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    DrainSubscriptions();
    const std::vector<std::string> codes = OverlayCodes();
    std::vector<int> results;
    for (const std::string& code : codes) results.push_back(chart_->OverlayStock(Record(0, code.c_str())));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(chart_->DelOverlayStock(&chart_->overlays[4].record), 0);
    EXPECT_EQ(chart_->OverlayStock(Record(0, codes[0].c_str())), 3);
    EXPECT_EQ(chart_->OverlayStock(Record(0, codes[4].c_str())), 0);
    EXPECT_EQ(minutechart::ReadOverlayKeys(0, __overlayStockConfig__).size(), 5u);

    // Through the title bar's message: a refused overlay subscribes nothing.
    DrainSubscriptions();
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(Record(0, codes[5].c_str()))), 1);
    EXPECT_EQ(Subscribed(DrainSubscriptions(), codes[5].c_str(), 1), 0);

    // The current instrument as an overlay: removing it keeps its day and subscription.
    ::SendMessageW(chartWnd_, WM_OVERLAY_REMOVE, reinterpret_cast<WPARAM>(new tagStockBaseIndex(Record(0, codes[4].c_str()))), 1);
    EXPECT_EQ(chart_->OverlayStock(stock), 0);
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    EXPECT_EQ(chart_->DelOverlayStock(&stock), 0);
    EXPECT_NE(Today(stock), nullptr);
    EXPECT_EQ(Subscribed(DrainSubscriptions(), "600000", 0), 0);
    EXPECT_EQ(chart_->overlays.size(), 4u);
}

TEST_F(MinuteChartLive, ADrawingAtALargePriceSurvivesARestart) {
    const tagStockBaseIndex first = Record(0, "600004"), stock = Record(0, "600000");
    Show(first);
    Tick(first);
    ASSERT_TRUE(Loaded(first));
    Show(stock);   // change of instrument
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    for (const std::string& code : OverlayCodes()) {
        ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(Record(0, code.c_str()))), 1);
    }
    ASSERT_EQ(chart_->overlays.size(), 5u);
    minutechart::MinuteDrawing line;
    line.type = 1;
    line.colour = 0x00FFFF;
    line.position[0] = 20;
    line.price[0] = 4294967.296;   // thousandths beyond 32 bits
    line.position[1] = 40;
    line.price[1] = 12.5;
    chart_->AddDrawing(line);   // as the drawing tools place it on the price pane
    ::SendMessageW(chartWnd_, UWM_DRAW_CHANGED, 0, 0);
    // A segment drawn with the mouse: the palette's tool armed, two clicks on the price pane.
    if (!_commonData) _commonData = new quorCommonData();
    _commonData->m_bDrawArmed = 1;
    _commonData->m_bDrawErase = 0;
    _commonData->m_nDrawType = 1;
    _commonData->m_crDrawColor = 0xFF00FF;
    quorChartBase* price = chart_->pane(0);
    const POINT a = {price->LinePointX(30), 150}, b = {price->LinePointX(90), 220};
    auto click = [&](POINT p) {
        ::SendMessageW(price->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        ::SendMessageW(price->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(price->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    click(a);
    click(b);
    testkit::PumpPending();
    const std::vector<minutechart::MinuteDrawing> drawn = chart_->Drawings();
    ASSERT_EQ(drawn.size(), 2u) << "the segment was placed";
    EXPECT_EQ(drawn[1].colour, 0xFF00FFu);
    EXPECT_GT(drawn[1].price[0], drawn[1].price[1]) << "the first click was higher on the pane";

    DestroyChart();   // the program ends and starts again
    CreateChart();
    Show(stock);
    EXPECT_EQ(chart_->overlays.size(), 5u) << "overlays come back from their file";
    Tick(stock);
    ASSERT_TRUE(Loaded(stock));
    const std::vector<minutechart::MinuteDrawing> back = chart_->Drawings();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].type, 1);
    EXPECT_DOUBLE_EQ(back[0].position[0], 20);
    EXPECT_DOUBLE_EQ(back[0].price[0], 4294967.296);
    EXPECT_DOUBLE_EQ(back[0].price[1], 12.5);
    // The drawn segment comes back on the same minutes and, to the thousandth, the same prices.
    for (int k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(back[1].position[k], drawn[1].position[k]) << k;
        EXPECT_NEAR(back[1].price[k], drawn[1].price[k], 0.001) << k;
    }
    EXPECT_EQ(back[1].colour, 0xFF00FFu);
}

TEST_F(MinuteChartLive, PicturesOfADayAndOfFiveDaysWithOverlays) {
    server_.PublishStep(4 * 36000);   // 14:00:30
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    LoadByTick(stock);
    chart_->RefreshChartView(1);
    ASSERT_GT(chart_->barCount, 150);
    auto day = Picture();
    ASSERT_TRUE(day && day->bits());
    KeepScreenshot(*day, L"minute_chart_stock_1day");
    // The price pane: the price line (drawn over the average) passes through every minute's
    // price on the scale around the previous close; the scale holds every price.
    quorChartBase* price = chart_->pane(0);
    EXPECT_GT(LineOnPicture(*day, 1, chart_->lineColours[1]), 0.98);
    EXPECT_EQ(price->baseValue, Today(stock)[0].refPrice);
    for (int f = 0; f < price->barCount; ++f) {
        const double v = price->ChartOutputLine[1][f];
        if (quorCalc_invalid(v)) continue;
        EXPECT_LE(v, price->valueMax) << f;
        EXPECT_GE(v, price->valueMin) << f;
    }
    EXPECT_DOUBLE_EQ(price->valueMax - price->baseValue, price->baseValue - price->valueMin) << "centred on the close";
    // Left of the opening minute the call auction keeps its own background; nothing is drawn
    // past the last minute.
    const int opening = price->LinePointX(11), lastX = price->LinePointX(price->barCount - 1);
    const int plotTop = price->marginTop + 5, plotBottom = price->height - price->marginBottom - 5;
    EXPECT_EQ(day->Pixel(price->marginLeft + 3, plotTop + 40), price->splitColour);
    int drawnAfter = 0;
    for (int x = lastX + 2; x < price->width - price->marginRight; ++x)
        for (int y = plotTop; y < plotBottom; ++y) {
            const COLORREF c = day->Pixel(x, y);
            drawnAfter += c == chart_->lineColours[0] || c == chart_->lineColours[1];
        }
    EXPECT_EQ(drawnAfter, 0);
    EXPECT_LT(opening, lastX);

    const tagStockBaseIndex gold = Record(7, "AUT+D");
    Show(gold);
    chart_->DeleteAllOverlayStock();
    for (const char* code : {"AGT+D", "MAUT+D"})
        ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(Record(7, code))), 1);
    ASSERT_EQ(chart_->overlays.size(), 2u);
    LoadByTick(gold);
    for (const char* code : {"AGT+D", "MAUT+D"}) LoadByTick(Record(7, code));
    for (int days = 2; days <= 5; ++days) {
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
        ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->daysShown == days && chart_->outstanding == 0; })) << days;
    }
    chart_->RefreshChartView(1);
    auto five = Picture();
    ASSERT_TRUE(five && five->bits());
    KeepScreenshot(*five, L"minute_chart_gold_5days_overlays");
    EXPECT_EQ(chart_->totalSlots, 5 * 603);
    // Both overlays are drawn in their own colours, rescaled onto the gold's scale (drawn after
    // the gold's own lines, so each shows wherever it runs).
    EXPECT_GT(LineOnPicture(*five, 3, chart_->lineColours[3]), 0.9);
    EXPECT_GT(LineOnPicture(*five, 4, chart_->lineColours[4]), 0.9);
    EXPECT_NE(chart_->lineColours[3], chart_->lineColours[4]);
}

// A tick rebuilds only the shown series of the instrument that ticked; whatever happened in
// between (ticks of the others, more days shown, an overlay's days dropped and loaded again),
// every shown series stays what a whole rebuild from the days held gives.
TEST_F(MinuteChartLive, ATickLeavesEveryShownSeriesAsAWholeRebuildWould) {
    const tagStockBaseIndex gold = Record(7, "AUT+D"), silver = Record(7, "AGT+D");
    Show(gold);
    chart_->DeleteAllOverlayStock();
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(silver)), 1);
    ASSERT_EQ(chart_->overlays.size(), 1u);
    LoadByTick(gold);
    LoadByTick(silver);
    auto shownNow = [&] {
        std::map<std::string, std::vector<tagMinuteDataBase>> copy;
        for (const auto& [key, block] : chart_->shownSeries())
            copy[key].assign(block.records(), block.records() + block.size() / sizeof(tagMinuteDataBase));
        return copy;
    };
    auto lastShown = [&](const tagStockBaseIndex& r) {
        const tagMinuteDataBase* s = chart_->shownSeries().at(InstrumentKey(r)).records();
        int n = 0;
        const size_t slots = chart_->shownSeries().at(InstrumentKey(r)).size() / sizeof(tagMinuteDataBase);
        while (n < (int)slots && s[n].tradeDate != 0) ++n;
        return n > 0 ? s[n - 1] : tagMinuteDataBase{};
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        const tagStockBaseIndex* ticked;
    };
    // Each shown series holds the slots of the days shown, no more.
    auto expectSlots = [&](int days) {
        for (const auto& [key, block] : chart_->shownSeries())
            EXPECT_EQ(block.size(), (size_t)days * minutechart::kDaySlots * sizeof(tagMinuteDataBase)) << key;
    };
    expectSlots(1);
    tagMARKETDATABase s{};
    const std::vector<Step> steps = {
        {"gold ticks", [&] { server_.PublishStep(100); s = Tick(gold); }, &gold},
        {"silver ticks", [&] { server_.PublishStep(100); s = Tick(silver); }, &silver},
        {"two days", [&] {
             ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
             ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->daysShown == 2 && chart_->outstanding == 0; }));
             expectSlots(2);
         }, nullptr},
        {"silver ticks over two days", [&] { server_.PublishStep(700); s = Tick(silver); }, &silver},
        // Days that change with no refresh after them: the next tick must not leave them out.
        {"silver dropped, its day before read back from its file", [&] {
             chart_->ReleaseMinData(&silver);
             const long last = (long)_dataQuote->GetLastTradeDate(7);
             long before = last;
             _dataQuote->GetPreTradeDate(7, last, before, 1);
             chart_->GetMinuteData(&silver, before);
             ASSERT_EQ(chart_->outstanding, 0) << "read from the file, nothing asked";
         }, nullptr},
        {"gold ticks again", [&] { server_.PublishStep(100); s = Tick(gold); }, &gold},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        if (!step.ticked) continue;
        const tagMinuteDataBase last = lastShown(*step.ticked);
        EXPECT_EQ(last.close, s.last);
        EXPECT_EQ(last.dayVolume, s.volume);
        const auto afterTick = shownNow();
        chart_->SourceToShowData();   // the whole rebuild
        const auto whole = shownNow();
        ASSERT_EQ(afterTick.size(), whole.size());
        for (const auto& [key, series] : whole)
            EXPECT_EQ(0, memcmp(series.data(), afterTick.at(key).data(), series.size() * sizeof(tagMinuteDataBase)))
                << key;
    }
}

// A tick rebuilds from the minutes it changed and paints each pane only from there, over the
// picture the last paint left, and copies only what it painted again to the pane's window;
// whatever the tick, the picture and the window show what a whole rebuild and paint give,
// pixel for pixel. A marker put into the untouched part of the price pane's picture shows which
// ticks were painted in part.
TEST_F(MinuteChartLive, ATickPaintsThePicturesAWholePaintWould) {
    // On the screen, so that what the panes' windows show can be read back.
    ::SetWindowPos(host_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    server_.PublishStep(4 * 36000);   // 14:00:30
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    chart_->DeleteAllOverlayStock();
    const std::vector<std::string> codes = OverlayCodes();
    ASSERT_GE(codes.size(), 2u);
    const tagStockBaseIndex other = Record(0, codes[0].c_str());
    for (const std::string& code : {codes[0], codes[1]})
        ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(Record(0, code.c_str()))), 1);
    ASSERT_EQ(chart_->overlays.size(), 2u);
    LoadByTick(stock);
    for (const std::string& code : {codes[0], codes[1]}) LoadByTick(Record(0, code.c_str()));
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_DOWN, 0);
    ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->daysShown == 2 && chart_->outstanding == 0; }));
    chart_->RefreshChartView(1);
    quorChartBase* price = chart_->pane(0);
    ASSERT_GT(price->barCount, 300);

    // A tick of `r` whose price is `move` from the previous close (0: at it, inside every scale).
    auto tick = [&](const tagStockBaseIndex& r, double move) {
        tagMARKETDATABase s = ServerSnapshot(r);
        s.last = (int32_t)std::llround(s.preClose * (1 + move));
        const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        const long slot = _dataQuote->cacheMktSnapshot(&item, s);
        s_counting = true;
        ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, slot);
        s_counting = false;
    };
    auto copy = [](quorChartBase* p) {
        auto image = std::make_unique<testkit::DibSurface>(p->width, p->height);
        ::BitBlt(image->dc(), 0, 0, p->width, p->height, p->MemoryDC(), 0, 0, SRCCOPY);
        ::GdiFlush();
        return image;
    };
    auto onWindow = [](quorChartBase* p) {
        auto image = std::make_unique<testkit::DibSurface>(p->width, p->height);
        HDC window = ::GetDC(p->m_hWnd);
        ::BitBlt(image->dc(), 0, 0, p->width, p->height, window, 0, 0, SRCCOPY);
        ::ReleaseDC(p->m_hWnd, window);
        ::GdiFlush();
        return image;
    };
    auto differing = [](const testkit::DibSurface& a, const testkit::DibSurface& b, int width, int height) {
        int differ = 0, firstX = -1, firstY = -1;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (a.bits()[py * width + px] != b.bits()[py * width + px] && differ++ == 0) {
                    firstX = px;
                    firstY = py;
                }
        return std::to_string(differ) + (differ ? " first at " + std::to_string(firstX) + "," + std::to_string(firstY) : "");
    };
    // Ticks handed over as one block: (instrument, move) in order.
    auto block = [&](std::vector<std::pair<const tagStockBaseIndex*, double>> ticks) {
        std::vector<long> slots;
        for (const auto& t : ticks) slots.push_back(RingTick(*t.first, t.second));
        s_counting = true;
        SendBlock(slots);
        s_counting = false;
    };
    const tagStockBaseIndex second = Record(0, codes[1].c_str());
    CountPricePaints();
    struct Step {
        const char* what;
        std::function<void()> run;
        bool inPart;   // the price pane keeps the left of its plot
        int paints;    // of the price pane, while ticks were handed over
    };
    const int y = price->marginTop + price->ValueHeight() / 3;
    const std::vector<Step> steps = {
        {"a tick in the same minute", [&] { server_.PublishStep(50); tick(stock, 0); }, true, 1},
        {"three ticks in the same minute", [&] { for (int k = 0; k < 3; ++k) { server_.PublishStep(20); tick(stock, 0); } }, true, 3},
        {"a new minute", [&] { server_.PublishStep(600); tick(stock, 0); }, true, 1},
        {"an overlay ticks", [&] { server_.PublishStep(50); tick(other, 0); }, true, 1},
        // Ticks that move a bar already drawn, within the scales.
        {"the price moves within the minute", [&] { server_.PublishStep(50); tick(stock, 0.001); }, true, 1},
        {"an overlay's price moves within the minute", [&] { server_.PublishStep(50); tick(other, 0.001); }, true, 1},
        // A fan-out pass's block: every tick merged, the panes painted once from the earliest
        // bar any instrument changed.
        {"a block: the instrument and both overlays", [&] {
             server_.PublishStep(50);
             block({{&stock, 0.0005}, {&other, 0.0005}, {&second, 0}});
         }, true, 1},
        {"a block in a new minute: overlays first, the instrument thrice", [&] {
             server_.PublishStep(600);
             block({{&second, 0.001}, {&other, 0}, {&stock, 0}, {&stock, 0.001}, {&stock, 0.0005}});
         }, true, 1},
        {"a block of overlays alone", [&] {
             server_.PublishStep(50);
             block({{&other, 0.002}, {&second, 0.002}, {&other, 0.001}});
         }, true, 1},
        {"a tick under the cross cursor", [&] {
             ::SendMessageW(chartWnd_, UWM_PANE_MOUSEMOVE, reinterpret_cast<WPARAM>(price->m_hWnd),
                            MAKELPARAM(price->LinePointX(price->barCount - 40), y));
             ::SendMessageW(chartWnd_, UWM_PANE_CLICK, reinterpret_cast<WPARAM>(price->m_hWnd), 0);
             ASSERT_EQ(chart_->cursorOn, 1);
             server_.PublishStep(50);
             tick(stock, 0);
         }, true, 1},
        {"a new minute under the cross cursor", [&] { server_.PublishStep(600); tick(stock, 0); }, true, 1},
        {"a block under the cross cursor", [&] {
             server_.PublishStep(50);
             block({{&other, 0.001}, {&stock, 0.001}, {&second, 0}});
         }, true, 1},
        {"a new high: the scale changes", [&] { server_.PublishStep(50); tick(stock, 0.08); }, false, 1},
        {"a block with a new high of the instrument between overlays", [&] {
             server_.PublishStep(50);
             block({{&other, 0}, {&stock, 0.09}, {&second, 0.001}});
         }, false, 1},
    };
    const int markX = price->marginLeft + 2, markY = price->marginTop + price->titleHeight + 2;
    const COLORREF mark = RGB(1, 2, 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int bars = price->barCount;
        ASSERT_NE(price->MemoryDC(), nullptr);
        const COLORREF under = ::GetPixel(price->MemoryDC(), markX, markY);
        ::SetPixel(price->MemoryDC(), markX, markY, mark);
        s_pricePaints = 0;
        step.run();
        EXPECT_EQ(s_pricePaints, step.paints);
        ASSERT_GE(price->barCount, bars);
        EXPECT_EQ(::GetPixel(price->MemoryDC(), markX, markY) == mark, step.inPart);
        ::SetPixel(price->MemoryDC(), markX, markY, under);
        std::vector<std::unique_ptr<testkit::DibSurface>> afterTick, windowAfterTick;
        for (int i = 0; i < 2; ++i) {
            afterTick.push_back(copy(chart_->pane(i)));
            windowAfterTick.push_back(onWindow(chart_->pane(i)));
        }
        // The cross cursor copies the whole picture to the window, marker and all: that pixel is
        // the test's own.
        windowAfterTick[0]->bits()[markY * price->width + markX] = afterTick[0]->bits()[markY * price->width + markX];
        chart_->RefreshChartView(0);   // series, alignments and lines built anew, painted whole
        for (int i = 0; i < 2; ++i) {
            quorChartBase* p = chart_->pane(i);
            EXPECT_EQ("0", differing(*copy(p), *afterTick[i], p->width, p->height)) << "picture of pane " << i;
            EXPECT_EQ("0", differing(*onWindow(p), *windowAfterTick[i], p->width, p->height)) << "window of pane " << i;
        }
    }
}

TEST_F(MinuteChartLive, PriceLabelsEvenlySpacedOnTheGridLines) {
    // Early in the day the prices lie close to the previous close, where a scale of fractional
    // rows printed its rounded labels in close pairs. Each label must sit on a grid line, carry
    // its exact price, and keep the same distance (at least a label's height) to the next.
    server_.PublishStep(600);
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    LoadByTick(stock);
    // Heights giving the price pane 11, 7 and 3 grid rows.
    for (const int height : {600, 330, 282, 180}) {
        SCOPED_TRACE(height);
        ::MoveWindow(chartWnd_, 0, 0, 900, height, FALSE);
        chart_->RefreshChartView(0);
        quorChartBase* p = chart_->pane(0);
        const int rows = p->hGridCount;
        const double R = p->baseValue;
        ASSERT_GT(R, 0);
        const double row = (p->valueMax - p->valueMin) / (rows + 1);
        EXPECT_EQ(row, std::floor(row)) << "a row is a whole number of price units";
        ASSERT_GE(p->valueLabelCount, 3);
        std::vector<int> ys;
        for (int k = 0; k < p->valueLabelCount; ++k) {
            const tagChartValueLabel& l = p->valueLabels[k];
            // On a grid line: the same pixel the pane draws that line at.
            const double line = (p->valueMax - l.value) / row;
            EXPECT_EQ(line, std::floor(line)) << k;
            const int gridY = p->marginTop + p->titleHeight + (p->height - p->marginTop - p->marginBottom - p->titleHeight) *
                                                                  (int)line / (rows + 1);
            ys.push_back(p->ValueToY(l.value, 0, 0));
            EXPECT_NEAR(ys.back(), gridY, 1) << k;
            EXPECT_EQ(l.value == R, wcscmp(l.right, L"0.00%") == 0) << k;
            if (k > 0) {
                EXPECT_NE(wcscmp(l.left, p->valueLabels[k - 1].left), 0) << "labels " << k - 1 << " and " << k;
            }
        }
        for (size_t k = 2; k < ys.size(); ++k) EXPECT_NEAR(ys[k] - ys[k - 1], ys[1] - ys[0], 1) << k;
        EXPECT_GE(ys[1] - ys[0], kChartValueLabelHeight);
    }
}

TEST_F(MinuteChartLive, AMinuteWithoutAnAverageShowsADashInTheTitle) {
    // A spot contract's minutes carry no traded average: the title said "均价:0.00" beside a
    // price of hundreds. A stock's minute keeps its average.
    server_.PublishStep(4 * 36000);
    struct Case { int market; const char* code; bool average; };
    for (const Case& c : {Case{8, "AU100G", false}, Case{0, "600000", true}}) {
        SCOPED_TRACE(c.code);
        const tagStockBaseIndex r = Record(c.market, c.code);
        Show(r);
        LoadByTick(r);
        ASSERT_GT(chart_->barCount, 0);
        const tagMinuteDataBase& last = chart_->shownSeries().at(InstrumentKey(r)).records()[chart_->barCount - 1];
        ASSERT_EQ(last.averagePrice > 0, c.average) << "the fixture's minutes";
        const auto items = chart_->PriceTitleItems();
        ASSERT_GE(items.size(), 4u);
        EXPECT_EQ(items[3].text.rfind(L"均价:", 0), 0u);
        EXPECT_EQ(items[3].text == L"均价:-", !c.average);
    }
}

TEST_F(MinuteChartLive, FuturesVolumeBoxesNameTheirScales) {
    // A futures volume pane reads volume on the left and open interest on the right: each box
    // carries its caption above it. Other instruments' boxes show one scale and no caption.
    server_.PublishStep(4 * 36000);
    struct Case { int market; const char* code; const wchar_t* left; const wchar_t* right; };
    for (const Case& c : {Case{3, "CU2606", L"成交量", L"持仓量"}, Case{0, "600000", L"", L""}}) {
        SCOPED_TRACE(c.code);
        const tagStockBaseIndex r = Record(c.market, c.code);
        Show(r);
        LoadByTick(r);
        ASSERT_GT(chart_->barCount, 0);
        quorChartBase* volume = chart_->pane(1);
        ASSERT_NE(volume, nullptr);
        const RECT plot = volume->PlotRect();
        const int y = (plot.top + volume->titleHeight + plot.bottom) / 2;
        ::SendMessageW(chartWnd_, UWM_PANE_MOUSEMOVE, reinterpret_cast<WPARAM>(volume->m_hWnd),
                       MAKELPARAM(volume->LinePointX(chart_->barCount / 2), y));
        corvaneMinuteChart::ValueBoxTexts texts;
        ASSERT_TRUE(chart_->ValueBoxesAtMouse(1, &texts));
        EXPECT_EQ(texts.caption[0], c.left);
        EXPECT_EQ(texts.caption[1], c.right);
        EXPECT_FALSE(texts.value[0].empty());
        // The caption boxes are drawn over the value boxes in both margins of the pane's picture.
        ASSERT_NE(volume->MemoryDC(), nullptr);
        const bool captioned = c.left[0] != 0;
        EXPECT_EQ(::GetPixel(volume->MemoryDC(), 3, y), 0x202020u);
        EXPECT_EQ(::GetPixel(volume->MemoryDC(), 3, y - 20) == 0x202020u, captioned);
        EXPECT_EQ(::GetPixel(volume->MemoryDC(), volume->width - 3, y - 20) == 0x202020u, captioned);
    }
}

TEST_F(MinuteChartLive, CursorFollowsTheMouseAndTheKeys) {
    server_.PublishStep(4 * 36000);   // 14:00:30
    const tagStockBaseIndex stock = Record(0, "600000");
    Show(stock);
    LoadByTick(stock);
    ASSERT_EQ(chart_->barCount, 193);
    quorChartBase* price = chart_->pane(0);
    const int y = price->height / 2;
    auto move = [&](int x) { ::SendMessageW(chartWnd_, UWM_PANE_MOUSEMOVE, reinterpret_cast<WPARAM>(price->m_hWnd), MAKELPARAM(x, y)); };
    move(price->LinePointX(50));
    EXPECT_EQ(chart_->cursorBar, 50);
    // The price at the mouse's height shows in a box in the left margin of the pane's picture.
    ASSERT_NE(price->MemoryDC(), nullptr);
    EXPECT_EQ(::GetPixel(price->MemoryDC(), 3, y), 0x202020u);
    ::SendMessageW(chartWnd_, UWM_PANE_CLICK, reinterpret_cast<WPARAM>(price->m_hWnd), MAKELPARAM(price->LinePointX(50), y));
    EXPECT_EQ(chart_->cursorOn, 1);
    // The title describes the cursor's minute: name, then its date and time.
    const tagMinuteDataBase& minute = chart_->shownSeries().at(InstrumentKey(stock)).records()[50];
    std::vector<corvaneMinuteChart::TitleItem> title = chart_->PriceTitleItems();
    ASSERT_GE(title.size(), 5u);
    EXPECT_EQ(title[0].text, std::wstring(stock.wname));
    wchar_t when[32];
    swprintf(when, 32, L"%d-%d-%d %02d:%02d", minute.tradeDate / 10000, minute.tradeDate / 100 % 100,
             minute.tradeDate % 100, minute.time / 3600, minute.time / 60 % 60);
    EXPECT_EQ(title[1].text, when);
    EXPECT_EQ(title[2].text.rfind(L"最新:", 0), 0u);
    EXPECT_EQ(title[3].text.rfind(L"均价:", 0), 0u);
    EXPECT_NE(title[3].text, L"均价:-") << "a stock's minute has its average";

    struct Step { UINT key; int bar; };
    for (const Step& k : {Step{VK_LEFT, 49}, Step{VK_RIGHT, 50}, Step{VK_HOME, 0}, Step{VK_LEFT, 0}, Step{VK_END, 192}}) {
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, k.key, 0);
        EXPECT_EQ(chart_->cursorBar, k.bar) << k.key;
    }
    // Drawing points are kept on the day's bars, after the call auction.
    for (const std::pair<double, double>& q : {std::pair<double, double>{3, 11}, {-4, 11}, {500, 192}, {60.5, 60.5}}) {
        double position = q.first;
        ::SendMessageW(chartWnd_, UWM_PANE_VALUE_QUERY, reinterpret_cast<WPARAM>(&position), 0);
        EXPECT_EQ(position, q.second) << q.first;
    }
    // Leaving the bars ends the cursor.
    move(price->marginLeft - 20);
    EXPECT_EQ(chart_->cursorBar, -1);
    EXPECT_EQ(chart_->cursorOn, 0);
    EXPECT_EQ(::GetPixel(price->MemoryDC(), 3, y), price->backColour) << "no box outside the plot";
    move(price->LinePointX(10));
    ::SendMessageW(chartWnd_, UWM_PANE_CLICK, 0, 0);
    ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_ESCAPE, 0);
    EXPECT_EQ(chart_->cursorOn, 0) << "Esc hides the cursor first";
    EXPECT_NE(Today(stock), nullptr) << "and the chart stays, its day kept";
}

}  // namespace
