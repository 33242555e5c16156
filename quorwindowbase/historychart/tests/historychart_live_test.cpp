// The history chart against quotesim in this process: a chart window loads daily bars from its
// file, asks for exactly what is missing, files the answers without duplicates and adds today's
// bar from the snapshot; minute periods ask for at most eight days at a time and file them;
// overlays keep their order and colours through their file; drawings keep large prices.
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "codec_payloads.h"
#include "corvaneHistoryChart.h"
#include "historydata.h"
#include "historyseries.h"
#include "market.h"
#include "quorChartDrawing.h"
#include "quorLiveBlock.h"
#include "quorcharttitle.h"
#include "quorcommondata.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

using historychart::StockKey;

quorModuleWnd* MakeChart(const wchar_t*) { return new corvaneHistoryChart(); }

class HistoryChartLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!_dataQuote) _dataQuote = new quorQuoteData();   // one store per process, as the program has
        if (!_dataFinance) _dataFinance = new quorFinanceData();
        uwpMyRegister(kHistoryChartClass, MakeChart, 0, 0);
    }

    void SetUp() override {
        wcscpy(__main_home__, home_.path().c_str());
        wcscpy(__user_name__, L"tester");
        swprintf(__overlayStockConfig__, MAX_PATH, L"%lsoverlay.ini", home_.path().c_str());
        swprintf(__iniUserConfig__, MAX_PATH, L"%lsuser.ini", home_.path().c_str());
        server_.SetKeepFrames(true);
        server_.SetDailyPartBars(300);
        ASSERT_TRUE(server_.Start());
        server_.PublishStep(35 * 600 + 300);   // 10:00:30
        std::vector<long> calendar(quotesim::TradingCalendar().begin(), quotesim::TradingCalendar().end());
        for (int m : {0, 1, 7}) {
            std::vector<tagStockBaseIndex> records;
            for (uint32_t at : server_.universe().Market(m))
                records.push_back(quotesim::InstrumentRecord(server_.universe().at(at)));
            _dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 100);
            _dataQuote->SetMarketSnapShot(m, nullptr, (int)records.size(), (int)records.size() + 100);
            // Today's minutes an earlier test's server left in the store are another market's.
            for (const tagStockBaseIndex& r : records) _dataQuote->DeleteMinuteDataByIndex(m, r.listPos);
            int32_t date = 0;
            server_.WithMarket([&](const quotesim::MarketModel& model) { date = model.TradeDate(m); });
            std::vector<long> dates = calendar;
            if (dates.empty() || dates.back() < date) dates.push_back(date);
            _dataQuote->AddTradeDate(m, (int)dates.size(), dates.data());
            _dataQuote->SetLastTradeDate(m, (unsigned long)date);
            quorSetMarketTradeSeconds(m, 36030);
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

    void CreateChart(int w = 900, int h = 600) {
        chartWnd_ = ::CreateWindowExW(0, kHistoryChartClass, L"history", WS_CHILD | WS_VISIBLE, 0, 0, w, h, host_,
                                      nullptr, nullptr, nullptr);
        chart_ = static_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(chartWnd_));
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
    // The first `n` stocks of the Shanghai market, as the store knows them.
    std::vector<tagStockBaseIndex> FirstStocks(size_t n) {
        std::vector<tagStockBaseIndex> stocks;
        for (uint32_t at : server_.universe().Market(0)) {
            const tagStockBaseIndex r = quotesim::InstrumentRecord(server_.universe().at(at));
            if (StockType(r) == 0 && stocks.size() < n) stocks.push_back(Record(0, r.code));
        }
        return stocks;
    }
    // The store holds the server's snapshot, as the live session keeps it.
    tagMARKETDATABase Snapshot(const tagStockBaseIndex& r) {
        tagMARKETDATABase s{};
        const int at = server_.universe().Find(StockMarket(r), r.code);
        server_.WithMarket([&](const quotesim::MarketModel& m) { s = m.Day((uint32_t)at).snapshot(); });
        _dataQuote->SetMarketSnapShotByIndex(StockMarket(r), r.listPos, s);
        return s;
    }
    void Show(const tagStockBaseIndex& r, int action = 2) {
        ::SendMessageW(chartWnd_, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&r), action);
    }
    bool DailyLoaded(const tagStockBaseIndex& r) {
        return testkit::PumpUntil([&] { return chart_->complete(StockKey(r)) == 1; }, 20000);
    }
    bool MinutesLoaded() {
        return testkit::PumpUntil([&] { return chart_->pendingMinuteAnswers() == 0; }, 20000);
    }
    std::vector<std::string> Requests(uint32_t command) {
        std::vector<std::string> out;
        for (const quotesim::Frame& f : server_.Received())
            if (f.header.command == command) out.push_back(f.payload);
        return out;
    }
    static int32_t At32(const std::string& s, size_t at) {
        int32_t v;
        memcpy(&v, &s[at], 4);
        return v;
    }
    std::vector<tagHistoryData> FileBars(const wchar_t* name) {
        const std::string bytes =
            testkit::ReadFileBytes(home_.path() + L"data\\" + name + L"\\daily\\" + name + L".quote");
        std::vector<tagHistoryData> bars(bytes.size() / sizeof(tagHistoryData));
        if (!bars.empty()) memcpy(bars.data(), bytes.data(), bars.size() * sizeof(tagHistoryData));
        return bars;
    }
    static bool Increasing(const std::vector<tagHistoryData>& bars) {
        for (size_t i = 1; i < bars.size(); ++i)
            if (bars[i].date <= bars[i - 1].date) return false;
        return true;
    }
    const std::vector<tagHistoryData>& History(uint8_t market, const char* code) {
        return quotesim::DailyHistory((size_t)quotesim::FindInstrument(market, code));
    }
    std::vector<tagSubscribeItem> DrainSubscriptions() {
        std::vector<tagSubscribeItem> items;
        tagSubscribeItem item;
        while (quor_popSubscribeHQTickData(item)) items.push_back(item);
        return items;
    }
    long LastTradeDate(int market) { return (long)_dataQuote->GetLastTradeDate(market); }
    long PreTradeDate(int market, long date, int n = 1) {
        long out = date;
        _dataQuote->GetPreTradeDate(market, date, out, n);
        return out;
    }

    commtest::WinSock winsock_;
    testkit::TempHome home_;
    quotesim::Server server_;
    quorSocket client_;
    testkit::RecorderWindow frame_;
    HWND host_ = nullptr;
    HWND chartWnd_ = nullptr;
    corvaneHistoryChart* chart_ = nullptr;
};

TEST_F(HistoryChartLive, DailyBarsComeFromTheFileTheMissingOnesFromTheServerTodayFromTheSnapshot) {
    const tagStockBaseIndex stock = Record(0, "600000");
    const tagMARKETDATABase snapshot = Snapshot(stock);
    const std::vector<tagHistoryData>& history = History(0, "600000");
    ASSERT_GT(history.size(), 600u) << "several answer parts";

    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    std::vector<std::string> asked = Requests(cmd_historydata);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(At32(asked[0], 19), 0) << "an empty file asks for everything";
    std::vector<tagHistoryData> file = FileBars(L"SH600000");
    EXPECT_EQ(file.size(), history.size());
    EXPECT_TRUE(Increasing(file));
    EXPECT_LT(file.back().date, LastTradeDate(0)) << "today's unfinished bar is not filed";
    // Days without trade (volume 0) are not shown.
    int traded = 0;
    for (const tagHistoryData& b : history) traded += b.volume != 0;
    ASSERT_EQ(chart_->dailyCount, traded + 1);
    const tagHistoryData& today = chart_->dailySource[chart_->dailyCount - 1];
    EXPECT_EQ(today.date, LastTradeDate(0));
    EXPECT_EQ(today.close, snapshot.last);
    EXPECT_EQ(today.volume, snapshot.volume);
    EXPECT_GT(chart_->shownCount, 0);

    // The file loses its last week: the chart asks from the day after what it holds.
    {
        const std::wstring path = home_.path() + L"data\\SH600000\\daily\\SH600000.quote";
        quor::unique_file f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)(history.size() - 5) * (LONGLONG)sizeof(tagHistoryData);
        ASSERT_TRUE(::SetFilePointerEx(f.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(f.get()));
    }
    const tagStockBaseIndex other = Record(0, "600004");
    Snapshot(other);
    Show(other);
    ASSERT_TRUE(DailyLoaded(other));
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    asked = Requests(cmd_historydata);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(At32(asked[2], 19), history[history.size() - 5].date) << "the first missing trade date";
    file = FileBars(L"SH600000");
    EXPECT_EQ(file.size(), history.size()) << "nothing twice";
    EXPECT_TRUE(Increasing(file));
    EXPECT_EQ(chart_->dailyCount, traded + 1);

    // Up to date: shown again without asking.
    Show(other);
    Show(stock);
    EXPECT_EQ(Requests(cmd_historydata).size(), 3u) << "both files are up to date";
}

TEST_F(HistoryChartLive, AnOverlappingAnswerAddsNoDuplicate) {
    const tagStockBaseIndex stock = Record(1, "000001");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    const size_t filed = FileBars(L"SZ000001").size();
    const int loaded = chart_->dailyCount;
    // The same history once more, as a late answer to an overlapping request would bring it.
    uint8_t request[historychart::kHistoryRequestBytes];
    historychart::BuildHistoryRequest(1, "000001", 0, request);
    quorSocketRequest(chartWnd_, cmd_historydata, request, sizeof request, 0);
    const int rebuilt = chart_->rebuilds;
    ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->rebuilds > rebuilt; }, 20000))
        << Requests(cmd_historydata).size() << " " << chart_->largestFirstDate;
    EXPECT_EQ(FileBars(L"SZ000001").size(), filed);
    EXPECT_EQ(chart_->dailyCount, loaded);
    EXPECT_TRUE(Increasing(std::vector<tagHistoryData>(chart_->dailySource.data(),
                                                       chart_->dailySource.data() + chart_->dailyCount)));
}

TEST_F(HistoryChartLive, MinutePeriodsAskForAtMostEightMissingDaysAndFileThem) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    chart_->ApplyPeriodIndex(11);   // 60 minutes: the bars that fit want more days than are allowed
    Show(stock);
    ASSERT_TRUE(MinutesLoaded());
    const long last = LastTradeDate(0);
    EXPECT_EQ(chart_->earliestAllowed, PreTradeDate(0, last, 6));
    std::vector<std::string> asked = Requests(cmd_period_minutedata);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(At32(asked[0], 48), 6) << "the six days before today";
    EXPECT_EQ(At32(asked[0], 16), PreTradeDate(0, last)) << "newest first";
    EXPECT_GT(chart_->minuteCount, 6 * 200);
    EXPECT_GE(chart_->shownCount, 6 * 4);

    // Reaching further back: fourteen more days, in requests of at most eight.
    chart_->earliestAllowed = (int)PreTradeDate(0, last, 20);
    chart_->GetMinuteData_history(chart_->current, (int)PreTradeDate(0, last, 7));
    ASSERT_TRUE(MinutesLoaded());
    asked = Requests(cmd_period_minutedata);
    ASSERT_EQ(asked.size(), 3u);
    std::set<int32_t> dates;
    size_t total = 0;
    for (const std::string& r : asked) {
        const int32_t n = At32(r, 48);
        EXPECT_LE(n, 8);
        for (int32_t k = 0; k < n; ++k) {
            dates.insert(At32(r, 16 + 4 * (size_t)k));
            if (k > 0) {
                EXPECT_LT(At32(r, 16 + 4 * (size_t)k), At32(r, 16 + 4 * (size_t)(k - 1)));
            }
        }
        total += (size_t)n;
    }
    EXPECT_EQ(total, 20u);
    EXPECT_EQ(dates.size(), total) << "no day asked twice";
    for (int32_t d : dates) {
        wchar_t path[MAX_PATH];
        swprintf(path, MAX_PATH, L"%lsdata\\SH600000\\minute\\%d\\SH600000_%d.quote", home_.path().c_str(), d / 100, d);
        EXPECT_GT(testkit::ReadFileBytes(path).size(), 200 * sizeof(tagMinuteDataBase)) << d;
    }
    const int held = chart_->minuteCount;

    // The next start reads the days from their files.
    DestroyChart();
    CreateChart();
    chart_->ApplyPeriodIndex(11);
    Show(stock);
    ASSERT_TRUE(MinutesLoaded());
    EXPECT_EQ(Requests(cmd_period_minutedata).size(), 3u);
    EXPECT_GT(chart_->minuteCount, 6 * 200) << "the allowed days, all from files";
    EXPECT_LT(chart_->minuteCount, held);
}

// A terminal without a trading calendar (none installed) takes the trade dates from the daily bars
// it has loaded: switching from days to five minutes asks for the days before today that fill the
// window, newest first.
TEST_F(HistoryChartLive, WithoutACalendarTheDailyBarsGiveTheMinuteDays) {
    _dataQuote->AddTradeDate(0, 0, nullptr);
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst + 8, 0);   // 五分钟
    ASSERT_TRUE(MinutesLoaded());
    const std::vector<std::string> asked = Requests(cmd_period_minutedata);
    ASSERT_EQ(asked.size(), 1u) << "no minute days asked for";
    const long last = LastTradeDate(0);
    const int32_t days = At32(asked[0], 48);
    ASSERT_GE(days, 1);
    int32_t expected = (int32_t)last;
    for (int32_t k = 0; k < days; ++k) {
        expected = quotesim::PreviousTradeDate(expected);
        EXPECT_EQ(At32(asked[0], 16 + 4 * (size_t)k), expected) << k;
    }
    EXPECT_GE(chart_->shownCount, chart_->visibleCapacity) << "the five-minute bars fill the window";
}

TEST_F(HistoryChartLive, EveryPeriodShowsBars) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    for (int index = 0; index < historychart::kPeriodCount; ++index) {
        if (!historychart::ValidPeriodIndex(index)) continue;
        chart_->ApplyPeriodIndex(index);
        if (chart_->minutePeriod) {
            chart_->GetMinuteData_history(chart_->current, (int)LastTradeDate(0));
            ASSERT_TRUE(MinutesLoaded());
        }
        chart_->ResetData(1, 1);
        EXPECT_GT(chart_->shownCount, 0) << "period " << historychart::PeriodValue(index);
    }
}

TEST_F(HistoryChartLive, OverlaysKeepTheirOrderColoursAndFile) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    std::vector<tagStockBaseIndex> others;
    for (uint32_t at : server_.universe().Market(0)) {
        const tagStockBaseIndex r = quotesim::InstrumentRecord(server_.universe().at(at));
        if (strcmp(r.code, "600000") != 0 && others.size() < 6) others.push_back(Record(0, r.code));
    }
    // Sequence numbers pass 10, so an order by key text would put "10_" before "9_".
    for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(chart_->OverlayStock(others[0]), 0);
        chart_->del_overlay_stock_one(&others[0]);
    }
    std::vector<int> results;
    for (const tagStockBaseIndex& r : others) {
        results.push_back(chart_->OverlayStock(r));
        if (results.size() == 4) results.push_back(chart_->OverlayStock(others[2]));
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 3, 0, 2}));
    std::vector<tagStockBaseIndex> order;
    chart_->GetOverlayStock(order);
    ASSERT_EQ(order.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_STREQ(order[k].code, others[k].code) << k;

    // Removing the second moves the third's colour up; the freed colour waits at the end.
    std::vector<COLORREF> before;
    for (auto& [seq, ov] : chart_->overlays) before.push_back(ov.colour);
    EXPECT_EQ(before[0], historychart::OverlayColour(0));
    EXPECT_EQ(before[2], historychart::OverlayColour(2));
    chart_->del_overlay_stock_one(&others[1]);
    std::vector<COLORREF> after;
    for (auto& [seq, ov] : chart_->overlays) after.push_back(ov.colour);
    EXPECT_EQ(after, (std::vector<COLORREF>{before[0], before[2], before[3], before[4]}));
    EXPECT_EQ(chart_->OverlayStock(others[5]), 0);
    EXPECT_EQ(chart_->overlays.rbegin()->second.colour, historychart::OverlayColour(1));
    chart_->WriteOverlayStock();

    // The overlays load with the instrument and line up with its bars.
    for (auto& [seq, ov] : chart_->overlays) Snapshot(ov.index.record);
    Show(stock);
    for (auto& [seq, ov] : chart_->overlays) ASSERT_TRUE(DailyLoaded(ov.index.record)) << ov.key;
    chart_->ResetData(1, 1);
    for (auto& [seq, ov] : chart_->overlays) {
        EXPECT_EQ(ov.alignedCount, chart_->shownCount) << ov.key;
        EXPECT_EQ(ov.dailyShown[chart_->shownCount - 1].date, chart_->dailyShown[chart_->shownCount - 1].date);
    }

    // A new chart reads the same list in the same order.
    const std::vector<std::string> keys = historychart::ReadHisOverlayKeys(0, __overlayStockConfig__);
    DestroyChart();
    CreateChart();
    Show(stock);
    std::vector<tagStockBaseIndex> again;
    chart_->GetOverlayStock(again);
    ASSERT_EQ(again.size(), keys.size());
    for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(StockKey(again[k]), keys[k]);
    EXPECT_STREQ(again[0].code, others[0].code);
    EXPECT_STREQ(again.back().code, others[5].code);
}

// Overlays are written when the user changes them. A chart that changed none (another page's
// K-line of another stock) leaves the file alone when it closes after the one the user added an
// overlay in, so the overlay is still there at the next start.
TEST_F(HistoryChartLive, AChartThatChangedNoOverlaysLeavesTheirFileAlone) {
    const std::vector<tagStockBaseIndex> stocks = FirstStocks(3);
    ASSERT_EQ(stocks.size(), 3u);
    HWND other = ::CreateWindowExW(0, kHistoryChartClass, L"history", WS_CHILD | WS_VISIBLE, 0, 0, 900, 600, host_,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SendMessageW(other, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stocks[1]), 2);
    Snapshot(stocks[0]);
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(stocks[2])), 1);
    const std::vector<std::string> keys = historychart::ReadHisOverlayKeys(0, __overlayStockConfig__);
    ASSERT_EQ(keys, std::vector<std::string>{StockKey(stocks[2])});
    DestroyChart();
    ::DestroyWindow(other);
    EXPECT_EQ(historychart::ReadHisOverlayKeys(0, __overlayStockConfig__), keys) << "the overlay was lost";
}

// "删除叠加线" removes the overlay whose line the user clicked: from the overlays, the price pane
// and the overlay file. With no line clicked it removes nothing.
TEST_F(HistoryChartLive, DeleteOverlayLineRemovesTheClickedOverlay) {
    const std::vector<tagStockBaseIndex> stocks = FirstStocks(3);
    ASSERT_EQ(stocks.size(), 3u);
    Snapshot(stocks[0]);
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    for (size_t k = 1; k < 3; ++k) {
        Snapshot(stocks[k]);
        ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(stocks[k])), 1);
        ASSERT_TRUE(DailyLoaded(stocks[k]));
    }
    chart_->ResetData(1, 1);
    quorChartBase& p = chart_->panes[0];
    ASSERT_EQ(chart_->overlays.size(), 2u);
    ASSERT_EQ(p.overlayCount, 2);
    const std::vector<std::string> both = {StockKey(stocks[1]), StockKey(stocks[2])};
    ASSERT_EQ(historychart::ReadHisOverlayKeys(0, __overlayStockConfig__), both);

    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdOverlayDelete, 0);
    EXPECT_EQ(chart_->overlays.size(), 2u) << "no line clicked";
    EXPECT_EQ(historychart::ReadHisOverlayKeys(0, __overlayStockConfig__), both);

    // A point on the first overlay's line (slot 0) and on no other line.
    testkit::DibSurface picture(p.width, p.height);
    p.DrawChart(picture.dc());
    auto on = [&](int region, POINT pt) { return p.lineRegions[region].shown && p.LineRegionContains(region, pt); };
    POINT at = {-1, -1};
    const RECT plot = p.PlotRect();
    for (int y = plot.top; y < plot.bottom && at.x < 0; ++y) {
        for (int x = plot.left; x < plot.right && at.x < 0; ++x) {
            const POINT pt = {x, y};
            if (!on(kChartLineMax, pt)) continue;
            bool other = false;
            for (int r = 0; r < kChartLineMax + kChartOverlayMax && !other; ++r) other = r != kChartLineMax && on(r, pt);
            if (!other) at = pt;
        }
    }
    ASSERT_GE(at.x, 0) << "the first overlay's line is somewhere in the plot";
    ::SendMessageW(p.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(p.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    testkit::PumpPending();
    ASSERT_EQ(p.lineRegions[kChartLineMax].highlighted, 1);

    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdOverlayDelete, 0);
    ASSERT_EQ(chart_->overlays.size(), 1u);
    EXPECT_STREQ(chart_->overlays.begin()->second.index.record.code, stocks[2].code);
    EXPECT_EQ(p.overlayCount, 1);
    EXPECT_EQ(p.lineRegions[kChartLineMax].highlighted, 0) << "the overlay that moved up is not chosen";
    EXPECT_EQ(historychart::ReadHisOverlayKeys(0, __overlayStockConfig__), std::vector<std::string>{StockKey(stocks[2])});
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdOverlayDelete, 0);
    EXPECT_EQ(chart_->overlays.size(), 1u) << "nothing is chosen after a removal";
}

// Showing an instrument: only a visible chart acts. It tells the title bar of every record it is
// given, the record and action as they came (the instrument already shown and an action that loads
// nothing included), and takes the keyboard into its price pane unless it is the main view's chart.
TEST_F(HistoryChartLive, ShowingAnInstrumentTellsTheTitleBarAndFocusesThePricePane) {
    const std::vector<tagStockBaseIndex> stocks = FirstStocks(2);
    ASSERT_EQ(stocks.size(), 2u);
    for (const tagStockBaseIndex& r : stocks) Snapshot(r);
    testkit::RecorderWindow title;
    chart_->titleBarWnd = title.hwnd();
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    struct Case {
        int stock, action;
        bool hidden;
        int mainView;
        bool acts, focus;
        int shownAfter;
        const char* what;
    };
    const Case cases[] = {
        {0, 21, false, 0, true, true, 0, "the instrument already shown, from a list"},
        {1, 256, false, 0, true, true, 0, "an action that loads nothing"},
        {1, 21, false, 1, true, false, 1, "the main view's chart leaves the keyboard where it is"},
        {0, 2, true, 0, false, false, 1, "a hidden chart does nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart_->mainViewFlag = c.mainView;
        if (c.hidden) ::ShowWindow(chartWnd_, SW_HIDE);
        ::SetFocus(host_);
        testkit::PumpPending();
        title.Clear();
        Show(stocks[c.stock], c.action);
        testkit::PumpPending();
        std::vector<testkit::RecordedMessage> told;
        for (const testkit::RecordedMessage& m : title.messages())
            if (m.msg == WM_SHOW_STOCK) told.push_back(m);
        if (c.acts) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].wParam, reinterpret_cast<WPARAM>(&stocks[c.stock]));
            EXPECT_EQ(told[0].lParam, c.action);
        } else {
            EXPECT_TRUE(told.empty());
        }
        EXPECT_EQ(::GetFocus() == chart_->panes[0].GetSafeHwnd(), c.focus);
        EXPECT_STREQ(chart_->current->code, stocks[c.shownAfter].code);
    }
}

// A new code list makes the chart show its own instrument again. That is no step of the user's:
// the keyboard stays where the user put it and the drawing tool chosen in the palette (shared by
// every chart) stays armed. Another instrument the user chose still takes both.
TEST_F(HistoryChartLive, ACodeListUpdateLeavesTheKeyboardAndTheDrawingToolAlone) {
    const std::vector<tagStockBaseIndex> stocks = FirstStocks(2);
    ASSERT_EQ(stocks.size(), 2u);
    for (const tagStockBaseIndex& r : stocks) Snapshot(r);
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    if (!_commonData) _commonData = new quorCommonData();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool toolKept, keyboardKept;
    };
    const Case cases[] = {
        {"a new code list", [&] { ::SendMessageW(chartWnd_, WM_UPDATE_STK_INDEX, 0, 0); }, true, true},
        {"another instrument", [&] { Show(stocks[1], 21); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart_->mainViewFlag = 0;
        ::SetFocus(host_);
        testkit::PumpPending();
        ASSERT_EQ(::GetFocus(), host_);
        _commonData->m_bDrawArmed = 1;
        _commonData->m_nDrawType = 1;
        c.act();
        testkit::PumpPending();
        EXPECT_EQ(_commonData->m_bDrawArmed == 1, c.toolKept);
        EXPECT_EQ(::GetFocus() == host_, c.keyboardKept);
    }
    _commonData->m_bDrawArmed = 0;
}

// A stock whose daily file (and overlay) are kept from an earlier run opens at its newest bars: the
// rebuilds before its bars are read leave the window waiting for them instead of pinning it to
// the oldest bar.
TEST_F(HistoryChartLive, AKeptStockWithAnOverlayOpensAtItsNewestBars) {
    const std::vector<tagStockBaseIndex> stocks = FirstStocks(2);
    ASSERT_EQ(stocks.size(), 2u);
    for (const tagStockBaseIndex& r : stocks) Snapshot(r);
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(stocks[1])), 1);
    testkit::PumpUntil([&] { return chart_->complete(StockKey(stocks[1])) == 1; }, 20000);
    ASSERT_GT(chart_->shownCount, chart_->visibleCapacity);
    EXPECT_EQ(chart_->firstVisible, chart_->shownCount - chart_->visibleCapacity);
    DestroyChart();
    CreateChart();
    Show(stocks[0]);
    ASSERT_TRUE(DailyLoaded(stocks[0]));
    testkit::PumpUntil([&] { return chart_->complete(StockKey(stocks[1])) == 1; }, 20000);
    testkit::PumpPending();
    EXPECT_EQ(chart_->firstVisible, chart_->shownCount - chart_->visibleCapacity) << chart_->shownCount;
}

TEST_F(HistoryChartLive, DrawingsKeepPricesAboveTenThousand) {
    const tagStockBaseIndex gold = Record(7, "AUT+D");
    Snapshot(gold);
    Show(gold);
    ASSERT_TRUE(DailyLoaded(gold));
    ASSERT_GT(chart_->shownCount, 10);
    tagDrawGDI line;
    line.type = kDrawSegment;
    line.period = 100;
    line.colour = 0x00FFFF;
    line.startPos = 3;
    line.startPrice = 12345.678;
    line.endPos = chart_->shownCount - 2;
    line.endPrice = 98765.432;
    quorChartDrawing::Of(&chart_->panes[0])->DrawGDI_Add(line);
    ::SendMessageW(chartWnd_, UWM_DRAW_CHANGED, 0, 0);   // the pane tells the chart it changed
    const int32_t firstDate = chart_->dailyShown[3].date;

    DestroyChart();
    CreateChart();
    Show(gold);
    ASSERT_TRUE(DailyLoaded(gold));
    ASSERT_EQ(chart_->drawings().size(), 1u) << "read again with the bars";
    const quorChartDrawing* pane = quorChartDrawing::Of(&chart_->panes[0]);
    ASSERT_EQ(pane->DrawGDI_GetCount(), 1);
    EXPECT_DOUBLE_EQ(pane->DrawGDI_GetAt(0)->startPrice, 12345.678);
    EXPECT_DOUBLE_EQ(chart_->drawings()[0].price[0], 12345.678);
    EXPECT_DOUBLE_EQ(chart_->drawings()[0].price[1], 98765.432);
    EXPECT_EQ(chart_->dailyShown[(int)chart_->drawings()[0].position[0]].date, firstDate);
}

// The pane posts its change and the chart writes the file when the message comes; a tick handled
// in between rebuilds the panes, which read the drawings from the file again. That read must wait
// for the change: it took back the line just finished, and the change then wrote the file without
// it. Two lines drawn with the mouse and an erase, each followed at once by a tick.
TEST_F(HistoryChartLive, ADrawingChangedJustBeforeATickIsKept) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    if (!_commonData) _commonData = new quorCommonData();
    quorChartBase* price = &chart_->panes[0];
    quorChartDrawing* tools = quorChartDrawing::Of(price);
    ASSERT_NE(tools, nullptr);
    auto click = [&](POINT p) {
        ::SendMessageW(price->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        ::SendMessageW(price->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(price->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    auto tickThenPump = [&] {
        chart_->ResetData(1, 1);   // what a tick queued before the posted change does
        testkit::PumpPending();
    };
    RECT r;
    ::GetClientRect(price->m_hWnd, &r);
    const POINT a = {r.right / 4, r.bottom / 2}, b = {r.right / 2, r.bottom / 3};
    const POINT c = {r.right / 4, r.bottom * 3 / 4}, d = {r.right * 3 / 5, r.bottom * 3 / 4};
    const std::wstring file = historychart::HisDrawingsPath(stock, false);
    auto stored = [&] { return (int)::GetPrivateProfileIntW(L"Count", L"count", -1, file.c_str()); };

    // Two segments drawn with the mouse.
    for (const auto& [from, to] : {std::pair<POINT, POINT>{a, b}, std::pair<POINT, POINT>{c, d}}) {
        _commonData->m_bDrawArmed = 1;
        _commonData->m_bDrawErase = 0;
        _commonData->m_nDrawType = kDrawSegment;
        click(from);
        ::SendMessageW(price->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(to.x, to.y));
        click(to);
        tickThenPump();
    }
    EXPECT_EQ(tools->DrawGDI_GetCount(), 2) << "a finished line was taken back";
    EXPECT_EQ(stored(), 2);
    // The first erased.
    _commonData->m_bDrawArmed = 1;
    _commonData->m_bDrawErase = 1;
    click(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    tickThenPump();
    EXPECT_EQ(tools->DrawGDI_GetCount(), 1) << "the erased line came back";
    EXPECT_EQ(stored(), 1);
    _commonData->m_bDrawArmed = _commonData->m_bDrawErase = 0;
}

TEST_F(HistoryChartLive, LivePushesUpdateTodaysBarAndTheTitle) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    testkit::RecorderWindow title;
    chart_->titleBarWnd = title.hwnd();
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    const int count = chart_->dailyCount;
    server_.PublishStep(600 * 30);   // half an hour later
    const tagMARKETDATABase later = Snapshot(stock);
    // The fan-out hands the chart a slot of the store's tick ring.
    const tagItemIndex item = ((uint32_t)StockMarket(stock) << 14) | ((uint32_t)stock.listPos << 19) | 1;
    const long slot = _dataQuote->cacheMktSnapshot(&item, later);
    title.Clear();
    ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, slot);
    EXPECT_EQ(chart_->dailyCount, count) << "today's bar is replaced, not added";
    EXPECT_EQ(chart_->dailySource[count - 1].close, later.last);
    EXPECT_EQ(chart_->dailySource[count - 1].volume, later.volume);
    ASSERT_TRUE(title.WaitFor(WM_CHART_TITLE_INFO));
    auto* info = reinterpret_cast<tagChartTitleInfo*>(title.messages().back().lParam);
    EXPECT_EQ(info->noQuote, 0);
    EXPECT_EQ(info->direction, later.last > later.preClose ? 1 : later.last < later.preClose ? -1 : 0);
    delete info;
    // A hidden chart stops listening until it shows an instrument again.
    ::ShowWindow(chartWnd_, SW_HIDE);
    ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, slot);
    EXPECT_EQ(chart_->dailyCount, 0) << "it left the instrument";
    ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, slot);
    EXPECT_EQ(chart_->dailyCount, 0) << "pushes are ignored until it is shown again";
    ::ShowWindow(chartWnd_, SW_SHOW);   // shown again: the instrument comes back
    ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->dailyCount == count; }));
}

// A fan-out pass's block of ticks (the instrument twice, an overlay between) is merged whole and
// the chart rebuilt and painted once at its end, with the title of the last tick alone; the bars
// are those a rebuild gives, today's of each instrument as its last tick left it. In days and in
// five minutes.
TEST_F(HistoryChartLive, ABlockOfTicksIsRebuiltAndPaintedOnce) {
    const tagStockBaseIndex stock = Record(0, "600000");
    tagStockBaseIndex other{};
    for (const tagStockBaseIndex& r : FirstStocks(3))
        if (strcmp(r.code, stock.code) != 0) other = r;
    ASSERT_TRUE(other.code[0]);
    Snapshot(stock);
    Snapshot(other);
    testkit::RecorderWindow title;
    chart_->titleBarWnd = title.hwnd();
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    ASSERT_EQ(chart_->OverlayStock(other), 0);
    chart_->WriteOverlayStock();
    Show(stock);   // loads the overlay with the instrument
    ASSERT_TRUE(DailyLoaded(stock));
    ASSERT_TRUE(DailyLoaded(other));
    auto cache = [](const tagStockBaseIndex& r, const tagMARKETDATABase& s) {
        const tagItemIndex item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
        return (uint32_t)_dataQuote->cacheMktSnapshot(&item, s);
    };
    auto titles = [&] {
        testkit::PumpPending();
        std::vector<std::unique_ptr<tagChartTitleInfo>> infos;
        for (const testkit::RecordedMessage& m : title.messages())
            if (m.msg == WM_CHART_TITLE_INFO) infos.emplace_back(reinterpret_cast<tagChartTitleInfo*>(m.lParam));
        title.Clear();
        return infos;
    };
    struct Case {
        const char* what;
        int period;   // command offset from kCmdPeriodFirst
    };
    for (const Case& c : {Case{"days", 0}, Case{"five minutes", 8}}) {
        SCOPED_TRACE(c.what);
        ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst + c.period, 0);
        ASSERT_TRUE(testkit::PumpUntil(
            [&] { return chart_->pendingMinuteAnswers() == 0 && chart_->pendingTodayAnswers() == 0; }, 20000));
        server_.PublishStep(600 * 10);
        const tagMARKETDATABase last = Snapshot(stock), overlay = Snapshot(other);
        tagMARKETDATABase earlier = last;
        earlier.last -= 1;
        earlier.volume -= 100;
        ASSERT_NE(earlier.last, earlier.preClose);
        titles();
        const int rebuilds = chart_->rebuilds, repaints = chart_->repaints;
        const std::vector<LiveItem> items = {
            {(uint32_t)cmd_publishmarket, cache(stock, earlier)},
            {(uint32_t)cmd_publishmarket, cache(other, overlay)},
            {(uint32_t)cmd_publishmarket, cache(stock, last)}};
        LiveBlock* block = liveBlockNew(nullptr, chartWnd_, WM_SOCKET_DATA, items.data(), (uint32_t)items.size());
        ASSERT_NE(block, nullptr);
        ::SendMessageW(chartWnd_, WM_LIVE_BLOCK, block->count, reinterpret_cast<LPARAM>(block));
        EXPECT_EQ(chart_->rebuilds, rebuilds + 1);
        EXPECT_EQ(chart_->repaints, repaints + 1);
        ASSERT_GT(chart_->dailyCount, 0);
        EXPECT_EQ(chart_->dailySource[chart_->dailyCount - 1].close, last.last);
        EXPECT_EQ(chart_->dailySource[chart_->dailyCount - 1].volume, last.volume);
        ASSERT_EQ(chart_->overlays.size(), 1u);
        const auto& ov = chart_->overlays.begin()->second;
        ASSERT_GT(ov.index.barCount, 0);
        EXPECT_EQ(ov.daily[ov.index.barCount - 1].close, overlay.last);
        const std::vector<std::unique_ptr<tagChartTitleInfo>> infos = titles();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_DOUBLE_EQ(infos[0]->changeRatio, (double)(last.last - last.preClose) / (double)last.preClose);

        // What a rebuild now gives is what the block left.
        const int shown = chart_->shownCount;
        ASSERT_GT(shown, 0);
        std::vector<tagHistoryData> daily(chart_->dailyShown.data(), chart_->dailyShown.data() + shown);
        std::vector<tagMinuteDataBase> minute(chart_->minuteShown.data(), chart_->minuteShown.data() + shown);
        const int first = chart_->firstVisible, window = chart_->windowCount;
        chart_->ResetData(1, 1);
        ASSERT_EQ(chart_->shownCount, shown);
        EXPECT_EQ(chart_->firstVisible, first);
        EXPECT_EQ(chart_->windowCount, window);
        if (c.period == 0) {
            EXPECT_EQ(0, memcmp(daily.data(), chart_->dailyShown.data(), daily.size() * sizeof daily[0]));
            EXPECT_EQ(daily.back().close, last.last);
        } else {
            EXPECT_EQ(0, memcmp(minute.data(), chart_->minuteShown.data(), minute.size() * sizeof minute[0]));
            EXPECT_EQ(minute.back().close, last.last);
        }
    }
}

// Days, then five minutes while the ticks come, then days again: today's bar is as the last tick
// left it, not as it was when the minutes were chosen.
TEST_F(HistoryChartLive, TodaysBarFollowsTheTicksShownInAMinutePeriod) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    const int count = chart_->dailyCount;
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst + 8, 0);   // 五分钟
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return chart_->pendingMinuteAnswers() == 0 && chart_->pendingTodayAnswers() == 0; }, 20000));
    server_.PublishStep(600 * 30);   // half an hour later
    const tagMARKETDATABase later = Snapshot(stock);
    const tagItemIndex item = ((uint32_t)StockMarket(stock) << 14) | ((uint32_t)stock.listPos << 19) | 1;
    ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, _dataQuote->cacheMktSnapshot(&item, later));
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst + 0, 0);   // 日线
    ASSERT_EQ(chart_->dailyCount, count);
    ASSERT_EQ(chart_->shownCount, count);
    const tagHistoryData& today = chart_->dailyShown[count - 1];
    EXPECT_EQ(today.date, (int32_t)LastTradeDate(0));
    EXPECT_EQ(today.close, later.last);
    EXPECT_EQ(today.high, later.high);
    EXPECT_EQ(today.volume, later.volume);
}

// Today's minutes of an instrument as quotesim's market has them now (the forming one last),
// prepared as the chart prepares a day.
std::vector<tagMinuteDataBase> ServerToday(quotesim::Server& server, const tagStockBaseIndex& r) {
    std::vector<tagMinuteDataBase> day;
    const quotesim::Instrument& in = server.universe().at((uint32_t)server.universe().Find(StockMarket(r), r.code));
    server.WithMarket([&](const quotesim::MarketModel& m) {
        quotesim::DaySimulator sim(in, m.TradeDate(in.market));
        int slot = -1;
        tagMinuteDataBase minute{};
        while (sim.NextTickAt() <= m.now()) {
            sim.Step();
            if (sim.minuteSlot() != slot && slot >= 0) day.push_back(minute);
            slot = sim.minuteSlot();
            minute = sim.minute();
        }
        if (slot >= 0) day.push_back(minute);
    });
    historychart::PrepareMinuteDay(StockMarket(r), &day);
    return day;
}

TEST_F(HistoryChartLive, FiveMinuteBarsEndWithTodayAndMoveWithPushes) {
    server_.PublishStep(4 * 36000);   // 14:00:30
    const tagStockBaseIndex stock = Record(0, "600000");
    const long today = LastTradeDate(0);
    Snapshot(stock);
    DestroyChart();
    CreateChart(1000, 640);
    chart_->ApplyPeriodIndex(8);   // five minutes
    Show(stock);
    ASSERT_TRUE(testkit::PumpUntil(
        [&] { return chart_->pendingMinuteAnswers() == 0 && chart_->pendingTodayAnswers() == 0; }, 20000));
    auto todayBars = [&] {
        std::vector<tagMinuteDataBase> bars;
        for (int i = 0; i < chart_->shownCount; ++i)
            if (chart_->minuteShown[i].tradeDate == (int32_t)today) bars.push_back(chart_->minuteShown[i]);
        return bars;
    };
    auto dayVolume = [](const std::vector<tagMinuteDataBase>& bars) {
        int64_t v = 0;
        for (const tagMinuteDataBase& b : bars) v += b.volume;
        return v;
    };

    // The bars of today are those of the server's own minutes, and they are the last ones.
    const std::vector<tagMinuteDataBase> minutes = ServerToday(server_, stock);
    ASSERT_GT(minutes.size(), 150u);
    std::vector<tagMinuteDataBase> expected((size_t)historychart::kBarCapacity);
    expected.resize((size_t)historychart::ShowMinute(0, minutes.data(), (int)minutes.size(), 5, nullptr, 0,
                                                     expected.data(), historychart::kBarCapacity));
    std::vector<tagMinuteDataBase> shown = todayBars();
    ASSERT_EQ(shown.size(), expected.size());
    ASSERT_GT(shown.size(), 30u);
    EXPECT_EQ(chart_->minuteShown[chart_->shownCount - 1].tradeDate, (int32_t)today) << "today's bars come last";
    EXPECT_LT(chart_->minuteShown[0].tradeDate, (int32_t)today) << "after the days before";
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].time, expected[i].time);
        EXPECT_EQ(shown[i].open, expected[i].open);
        EXPECT_EQ(shown[i].high, expected[i].high);
        EXPECT_EQ(shown[i].low, expected[i].low);
        EXPECT_EQ(shown[i].close, expected[i].close);
        EXPECT_EQ(shown[i].volume, expected[i].volume);
    }
    EXPECT_TRUE(testkit::SaveDocsScreenshot(chartWnd_, L"history_5min_today", testkit::ShotArea::kClient));

    // Pushes: ten seconds on the last bar changes; five minutes on a bar is added. The day's bars
    // always hold the day's volume, and the last one the last price.
    struct Step { int tenths; int added; };
    for (const Step& step : {Step{100, 0}, Step{3000, 1}}) {
        SCOPED_TRACE(step.tenths);
        const size_t before = todayBars().size();
        server_.PublishStep(step.tenths);
        const tagMARKETDATABase later = Snapshot(stock);
        const tagItemIndex item = ((uint32_t)StockMarket(stock) << 14) | ((uint32_t)stock.listPos << 19) | 1;
        ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, _dataQuote->cacheMktSnapshot(&item, later));
        shown = todayBars();
        ASSERT_EQ(shown.size(), before + (size_t)step.added);
        EXPECT_EQ(shown.back().close, later.last);
        EXPECT_EQ(dayVolume(shown), later.volume);
    }
}

TEST_F(HistoryChartLive, TodayLostWithTheConnectionIsAskedForAgainAfterTheReLogin) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    server_.FailCommand(cmd_minutedata, true);
    chart_->ApplyPeriodIndex(8);   // five minutes
    Show(stock);
    ASSERT_TRUE(server_.WaitForCommand(cmd_minutedata, 1, 10000));
    testkit::PumpPending();
    ASSERT_EQ(chart_->pendingTodayAnswers(), 1);
    server_.FailCommand(cmd_minutedata, false);
    server_.DropConnections();   // the answer goes with the connection
    ASSERT_TRUE(frame_.WaitFor(WM_RELOGIN_REPLY, 1, 20000));
    // The first tick of the renewed subscription.
    const tagMARKETDATABase later = Snapshot(stock);
    const tagItemIndex item = ((uint32_t)StockMarket(stock) << 14) | ((uint32_t)stock.listPos << 19) | 1;
    ::SendMessageW(chartWnd_, WM_SOCKET_DATA, cmd_publishmarket, _dataQuote->cacheMktSnapshot(&item, later));
    ASSERT_TRUE(testkit::PumpUntil([&] { return chart_->pendingTodayAnswers() == 0; }, 20000));
    EXPECT_EQ(Requests(cmd_minutedata).size(), 2u);
    ASSERT_GT(chart_->shownCount, 0);
    EXPECT_EQ(chart_->minuteShown[chart_->shownCount - 1].tradeDate, (int32_t)LastTradeDate(0));
    for (const auto& m : frame_.messages())
        if (m.msg == WM_RELOGIN_REPLY) {
            char* block = reinterpret_cast<char*>(m.lParam);
            quor_memory_release(block);
        }
}

// A window that shows the newest bars goes on showing them, filled, when the chart is made
// narrower or wider after the bars were laid out (a page that shows its side panel late): End then
// still reaches today's bar instead of the last bar of the old window.
TEST_F(HistoryChartLive, AResizedWindowKeepsShowingTheNewestBars) {
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    const struct { const char* what; int width; } cases[] = {{"narrower", 700}, {"wider", 1100}};
    for (const auto& c : cases) {
        ::MoveWindow(chartWnd_, 0, 0, 900, 600, TRUE);
        Show(stock);
        ASSERT_TRUE(DailyLoaded(stock)) << c.what;
        chart_->ResetData(1, 1);
        ASSERT_EQ(chart_->firstVisible + chart_->windowCount, chart_->shownCount) << c.what;
        ::MoveWindow(chartWnd_, 0, 0, c.width, 600, TRUE);
        EXPECT_EQ(chart_->windowCount, std::min(chart_->visibleCapacity, chart_->shownCount)) << c.what;
        EXPECT_EQ(chart_->firstVisible + chart_->windowCount, chart_->shownCount) << c.what;
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_END, 0);
        ASSERT_GT(chart_->shownCount, 0);
        EXPECT_EQ(chart_->firstVisible + chart_->cursorBar, chart_->shownCount - 1) << c.what << ": End misses today";
        ::SendMessageW(chartWnd_, WM_KEY_FORWARD, VK_ESCAPE, 0);
    }
}

// A stock of the simulated universe with an ex-right event within the last months.
const quotesim::Instrument* StockWithRecentEvent(const quotesim::Universe& u, int32_t after) {
    for (uint32_t at : u.Market(0)) {
        const quotesim::Instrument& in = u.at(at);
        if (in.type != 0) continue;
        for (const quotesim::ExRight& e : in.events)
            if (e.date > after && e.date < after + 300) return &in;
    }
    return nullptr;
}

TEST_F(HistoryChartLive, Screenshots) {
    DestroyChart();
    CreateChart(1000, 640);
    const tagStockBaseIndex stock = Record(0, "600000");
    Snapshot(stock);
    Show(stock);
    ASSERT_TRUE(DailyLoaded(stock));
    chart_->ResetData(0, 1);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(chartWnd_, L"history_daily", testkit::ShotArea::kClient));

    // 前复权 across a dividend: the seeds the store serves, as the session would set them.
    const quotesim::Instrument* in = StockWithRecentEvent(server_.universe(), 20260801);
    ASSERT_NE(in, nullptr);
    std::vector<tagStockSeedData> seeds;
    for (const quotesim::ExRight& e : in->events) {
        tagStockSeedData s{};
        s.market = in->market;
        memcpy(s.code, in->code, sizeof s.code);
        s.date = e.date;
        s.forwardStep = e.forwardStep;
        s.backwardStep = e.forwardStep > 0 ? 1 / e.forwardStep : 1;
        seeds.push_back(s);
    }
    _dataFinance->setStockSeed(seeds.data(), (int)seeds.size());
    const tagStockBaseIndex split = Record(in->market, in->code);
    Snapshot(split);
    Show(split);
    ASSERT_TRUE(DailyLoaded(split));
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdAdjustFirst, 0);   // unadjusted first: the drop shows
    const int32_t rawClose = chart_->dailyShown[0].close;
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdAdjustFirst + 1, 0);
    EXPECT_LT(chart_->dailyShown[0].close, rawClose) << "earlier prices scaled down by the later events";
    EXPECT_TRUE(testkit::SaveDocsScreenshot(chartWnd_, L"history_forward_adjusted", testkit::ShotArea::kClient));

    // Five-minute bars.
    Show(stock);
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst + 8, 0);
    ASSERT_TRUE(MinutesLoaded());
    EXPECT_GT(chart_->shownCount, 40);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(chartWnd_, L"history_5min", testkit::ShotArea::kClient));

    // Two overlays over the daily chart.
    ::SendMessageW(chartWnd_, WM_COMMAND, kCmdPeriodFirst, 0);
    for (const char* code : {"600004", "600006"}) {
        const tagStockBaseIndex o = Record(0, code);
        Snapshot(o);
        ::SendMessageW(chartWnd_, WM_OVERLAY_ADD, reinterpret_cast<WPARAM>(new tagStockBaseIndex(o)), 1);
        ASSERT_TRUE(DailyLoaded(o));
    }
    chart_->ResetData(1, 1);
    ASSERT_EQ(chart_->overlays.size(), 2u);
    EXPECT_EQ(chart_->panes[0].overlayCount, 2);
    EXPECT_NE(chart_->panes[0].valueLabels[0].right[0], 0);
    EXPECT_NE(wcschr(chart_->panes[0].valueLabels[0].right, L'%'), nullptr) << "percent labels with overlays";
    EXPECT_TRUE(testkit::SaveDocsScreenshot(chartWnd_, L"history_overlays", testkit::ShotArea::kClient));
}

}  // namespace
