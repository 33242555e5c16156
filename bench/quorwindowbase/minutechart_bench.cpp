// The minute chart's two costs a user feels:
//  - tick to picture: a pushed tick handed to the chart (as the main frame's fan-out does) until
//    its panes are repainted, over ten days, with no overlay and with five, p50 and p99, and with
//    five where every tick is a new volume high; beside it a copy of one instrument's shown series
//    (3.27 MB);
//  - a fan-out pass's block of six ticks (the instrument and its five overlays) until the panes
//    show them, drawn once at the block's end, beside the same six ticks handed over one by one,
//    each drawn at once, in turns in the same run;
//  - the price pane's paint at 253 slots (one stock day), 2,420 (ten stock days) and 13,210 (ten
//    days of round-the-clock spot), beside a plain copy of the pane's picture to its window.
// The days come from minute files written in a temporary home folder, so no server is involved.
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corvaneMinuteChart.h"
#include "quorChartBase.h"
#include "quorLiveBlock.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "quorsocketcomm.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDays = 10;
const long kFirstDate = 20261130;

double Micros(Clock::time_point since) { return std::chrono::duration<double, std::micro>(Clock::now() - since).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(p * (double)v.size()))];
}

void PumpPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) {
    }
}

quorModuleWnd* MakeChart(const wchar_t*) { return new corvaneMinuteChart(); }

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
            else ::DeleteFileW((folder + name).c_str());
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

tagStockBaseIndex Instrument(int market, int type, int i) {
    tagStockBaseIndex r{};
    r.key = (uint64_t)market | ((uint64_t)type << 8) | (2ull << 16);
    snprintf(r.code, sizeof r.code, market == 0 ? "60010%d" : "SPOT%d", i);
    for (int k = 0; r.code[k]; ++k) r.wcode[k] = (wchar_t)r.code[k];
    swprintf(r.wname, 21, L"品种%d", i);
    r.listPos = (uint16_t)i;
    return r;
}

std::vector<long> Dates() {
    std::vector<long> d;
    long date = kFirstDate;
    while ((int)d.size() < kDays + 2) {
        d.push_back(date);
        date = date % 100 == 30 ? (date / 100 + 1) * 100 + 1 : date + 1;   // 20261130 -> 20261201
        if (date / 100 % 100 == 13) date = (date / 10000 + 1) * 10000 + 101;
    }
    return d;
}

// One whole trading day of `minutes` slots; the stock exchanges open with the call auction.
void WriteDay(const tagStockBaseIndex& r, long date, long last, int minutes, int seed) {
    std::vector<tagMinuteDataBase> day((size_t)minutes);
    const bool stock = StockMarket(r) <= 1;
    for (int i = 0; i < minutes; ++i) {
        tagMinuteDataBase& m = day[(size_t)i];
        m.state = 2;
        m.tradeDate = (int32_t)date;
        const int minute = stock ? (i < 11 ? 9 * 60 + 15 + i : 9 * 60 + 30 + (i - 10)) : i + 1;
        m.time = minute * 600;
        m.refPrice = 10000 + seed * 100;
        m.close = m.refPrice + (int32_t)((i * 37 + seed * 11) % 400) - 200;
        m.averagePrice = m.close * 10;
        m.volume = 100 + (i * 13) % 900;
        m.amount = m.volume * m.close;
        m.dayVolume = (int64_t)(i + 1) * 500;
    }
    const std::wstring path = minutechart::MinuteFilePath(r, date, last, true);
    minutechart::WriteMinuteFile(path, day.data(), 0, minutes);
}

struct Fixture {
    HWND host = nullptr;
    HWND chartWnd = nullptr;
    corvaneMinuteChart* chart = nullptr;

    Fixture() {
        host = ::CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 700, nullptr, nullptr,
                                 nullptr, nullptr);
        chartWnd = ::CreateWindowExW(0, kMinuteChartClass, L"minute", WS_CHILD | WS_VISIBLE, 0, 0, 1200, 700, host,
                                     nullptr, nullptr, nullptr);
        chart = static_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(chartWnd));
        ::KillTimer(chartWnd, kModuleTickTimer);
    }
    ~Fixture() {
        ::DestroyWindow(host);
        PumpPending();
    }
    // Shows `current` over `days` days with `overlays` from files.
    void Load(const tagStockBaseIndex& current, const std::vector<tagStockBaseIndex>& overlays, int days) {
        ::SendMessageW(chartWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&current), 1);
        chart->DeleteAllOverlayStock();
        for (const tagStockBaseIndex& o : overlays) chart->OverlayStock(o);
        const int market = StockMarket(current);
        long date = (long)_dataQuote->GetLastTradeDate(market);
        for (int k = 0; k < days; ++k) {
            for (const tagStockBaseIndex& o : overlays) chart->GetMinuteData(&o, date);
            chart->GetMinuteData(chart->current, date);
            long before = date;
            _dataQuote->GetPreTradeDate(market, date, before, 1);
            date = before;
        }
        chart->RefreshChartView(1);
        PumpPending();
    }
};

// Ticks of one minute of today: with `newHigh` each brings that minute's volume to a new high of
// the ten days (the volume scale changes with every tick), else its prices and volume stay
// within the scales, as most ticks do.
void TickToPicture(const tagStockBaseIndex& current, const std::vector<tagStockBaseIndex>& all, int overlays,
                   bool newHigh) {
    Fixture f;
    if (!f.chart) return;
    f.Load(current, std::vector<tagStockBaseIndex>(all.begin() + 1, all.begin() + 1 + overlays), kDays);
    const long last = (long)_dataQuote->GetLastTradeDate(StockMarket(current));
    tagMARKETDATABase s{};
    s.state = 2;
    s.tradeDate = (int32_t)last;
    s.preClose = 10000;
    s.last = 10050;
    s.time = 1321 * 600 - 300;
    // The slot the tick falls in; the day's files give slot k a day volume of (k + 1) * 500.
    const int slot = merge_minute_data_from_market(1, true, nullptr, &s, &current, _dataQuote->GetMinuteTimeFrom(),
                                                   _dataQuote->GetMinuteTimeTo(), nullptr);
    s.volume = newHigh ? 1321 * 500 : slot * 500 + 100;
    const tagItemIndex item = ((uint32_t)StockMarket(current) << 14) | ((uint32_t)current.listPos << 19) | 1;
    std::vector<double> samples;
    for (int i = 0; i < 300; ++i) {
        s.last = 10000 + (i * 7) % 100;
        s.volume += newHigh ? 10 : 1;
        const long slot = _dataQuote->cacheMktSnapshot(&item, s);
        const Clock::time_point start = Clock::now();
        ::SendMessageW(f.chartWnd, WM_SOCKET_DATA, cmd_publishmarket, slot);
        samples.push_back(Micros(start));
        PumpPending();
    }
    // Where a tick's time goes: the shown series of every instrument, and the panes' paint.
    Clock::time_point part = Clock::now();
    for (int i = 0; i < 20; ++i) f.chart->SourceToShowData();
    const double series = Micros(part) / 20;
    part = Clock::now();
    for (int i = 0; i < 20; ++i) f.chart->DrawAllChart();
    const double paint = Micros(part) / 20;
    std::vector<char> from(minutechart::kShownBytes, 1), to(minutechart::kShownBytes);
    std::vector<double> copies;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point start = Clock::now();
        memcpy(to.data(), from.data(), from.size());
        copies.push_back(Micros(start));
        from[(size_t)i] = to[(size_t)i + 1];
    }
    const char* kind = newHigh ? "_volume_high" : "";
    printf("minute_tick_to_picture%s_%d_overlays_%d_days_p50 %.0f us (reference: copy of one shown series %.0f us)\n",
           kind, overlays, kDays, Percentile(samples, 0.5), Percentile(copies, 0.5));
    printf("minute_tick_to_picture%s_%d_overlays_%d_days_p99 %.0f us (bars %d; of a tick: shown series %.0f us, "
           "paint of the panes %.0f us)\n",
           kind, overlays, kDays, Percentile(samples, 0.99), f.chart->barCount, series, paint);
    if (overlays == 5)
        printf("minute_tick_to_picture%s_p99_ms %.3f ms reference copy_of_one_shown_series %.3f ms ratio %.2f (%d overlays, "
               "%d days, p50 %.3f ms)\n",
               kind, Percentile(samples, 0.99) / 1000, Percentile(copies, 0.5) / 1000,
               Percentile(samples, 0.99) / Percentile(copies, 0.5), overlays, kDays, Percentile(samples, 0.5) / 1000);
}

// One tick of each of the six instruments per pass, within the scales: handed over as one live
// block (drawn once at its end), and in turns the same six as plain messages (each drawn at once).
void BlockToPicture(const std::vector<tagStockBaseIndex>& all) {
    Fixture f;
    if (!f.chart || all.size() < 6) return;
    f.Load(all[0], std::vector<tagStockBaseIndex>(all.begin() + 1, all.begin() + 6), kDays);
    struct Ticker {
        tagMARKETDATABase s{};
        tagItemIndex item = 0;
    };
    std::vector<Ticker> tickers(6);
    for (size_t k = 0; k < tickers.size(); ++k) {
        const tagStockBaseIndex& r = all[k];
        tagMARKETDATABase& s = tickers[k].s;
        s.state = 2;
        s.tradeDate = (int32_t)_dataQuote->GetLastTradeDate(StockMarket(r));
        s.preClose = 10000;
        s.last = 10050;
        s.time = 1321 * 600 - 300;
        const int slot = merge_minute_data_from_market(1, true, nullptr, &s, &r, _dataQuote->GetMinuteTimeFrom(),
                                                       _dataQuote->GetMinuteTimeTo(), nullptr);
        s.volume = slot * 500 + 100;
        tickers[k].item = ((uint32_t)StockMarket(r) << 14) | ((uint32_t)r.listPos << 19) | 1;
    }
    auto nextPass = [&](int i) {
        std::vector<LiveItem> items;
        for (size_t k = 0; k < tickers.size(); ++k) {
            tickers[k].s.last = 10000 + (i * 7 + (int)k * 13) % 100;
            tickers[k].s.volume += 1;
            items.push_back({cmd_publishmarket, (uint32_t)_dataQuote->cacheMktSnapshot(&tickers[k].item, tickers[k].s)});
        }
        return items;
    };
    std::vector<double> perItem, perBlock;
    for (int i = 0; i < 200; ++i) {
        std::vector<LiveItem> items = nextPass(2 * i);
        Clock::time_point start = Clock::now();
        for (const LiveItem& item : items) ::SendMessageW(f.chartWnd, WM_SOCKET_DATA, item.command, item.slot);
        perItem.push_back(Micros(start));
        PumpPending();
        items = nextPass(2 * i + 1);
        LiveBlock* block = liveBlockNew(nullptr, f.chartWnd, WM_SOCKET_DATA, items.data(), (uint32_t)items.size());
        if (!block) return;
        start = Clock::now();
        ::SendMessageW(f.chartWnd, WM_LIVE_BLOCK, block->count, reinterpret_cast<LPARAM>(block));
        perBlock.push_back(Micros(start));
        PumpPending();
    }
    const double block50 = Percentile(perBlock, 0.5), item50 = Percentile(perItem, 0.5);
    printf("minute_tick_to_picture_block_of_6_p50_ms %.3f ms reference per_item_drawing_p50 %.3f ms ratio %.2f "
           "(instrument and 5 overlays, %d days; p99 %.3f ms against %.3f ms)\n",
           block50 / 1000, item50 / 1000, block50 / item50, kDays, Percentile(perBlock, 0.99) / 1000,
           Percentile(perItem, 0.99) / 1000);
}

void PricePanePaint(const tagStockBaseIndex& current, int days) {
    Fixture f;
    if (!f.chart) return;
    f.Load(current, {}, days);
    quorChartBase* pane = f.chart->pane(0);
    if (!pane || !pane->m_hWnd) return;
    HDC window = ::GetDC(pane->m_hWnd);
    const int kPaints = 100;
    pane->DrawChart(window);   // warm-up
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kPaints; ++i) pane->DrawChart(window);
    const double paint = Micros(start) / kPaints;
    HDC picture = pane->MemoryDC();
    start = Clock::now();
    for (int i = 0; i < kPaints; ++i) ::BitBlt(window, 0, 0, pane->width, pane->height, picture, 0, 0, SRCCOPY);
    ::GdiFlush();
    const double blit = Micros(start) / kPaints;
    ::ReleaseDC(pane->m_hWnd, window);
    printf("minute_price_pane_paint_%d_slots %.0f us (bars %d, %dx%d; reference: copy of the picture %.0f us)\n",
           f.chart->totalSlots, paint, pane->barCount, pane->width, pane->height, blit);
}

// What the chart keeps per instrument for the days it shows: its shown series, beside the day
// files' records of those days.
void ShownMemory(const tagStockBaseIndex& current, int days) {
    Fixture f;
    if (!f.chart) return;
    f.Load(current, {}, days);
    size_t bytes = 0;
    for (const auto& shown : f.chart->shownSeries()) bytes += shown.second.size();
    const size_t instruments = std::max<size_t>(1, f.chart->shownSeries().size());
    const double mb = (double)bytes / instruments / (1 << 20), dayMb = (double)days * minutechart::kDayBytes / (1 << 20);
    printf("minute_shown_mb_per_instrument_%d_days %.3f MB reference days_held %.3f MB ratio %.2f\n", days, mb, dayMb,
           mb / dayMb);
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    swprintf(__main_home__, MAX_PATH, L"%lscorvane_minute_bench_%lu\\", temp, ::GetCurrentProcessId());
    ::CreateDirectoryW(__main_home__, nullptr);
    wcscpy(__user_name__, L"bench");
    swprintf(__overlayStockConfig__, MAX_PATH, L"%lsoverlay.ini", __main_home__);
    _dataQuote = new quorQuoteData();
    uwpMyRegister(kMinuteChartClass, MakeChart, 0, 0);

    const std::vector<long> dates = Dates();
    std::vector<tagStockBaseIndex> spot, stocks;
    for (int i = 0; i < 6; ++i) spot.push_back(Instrument(8, 11, i));
    for (int i = 0; i < 1; ++i) stocks.push_back(Instrument(0, 0, i));
    struct Market { int id; std::vector<tagStockBaseIndex>* records; };
    for (const Market& m : {Market{8, &spot}, Market{0, &stocks}}) {
        _dataQuote->SetStockCodeList(m.id, m.records->data(), (int)m.records->size(), (int)m.records->size() + 8);
        _dataQuote->AddTradeDate(m.id, (int)dates.size(), dates.data());
        _dataQuote->SetLastTradeDate(m.id, (unsigned long)dates.back());
        const int minutes = minutechart::MinutesPerDay(m.id);
        int seed = 0;
        for (const tagStockBaseIndex& r : *m.records) {
            ++seed;
            for (size_t d = dates.size() - kDays; d < dates.size(); ++d) WriteDay(r, dates[d], dates.back(), minutes, seed);
        }
    }

    TickToPicture(spot[0], spot, 0, false);
    TickToPicture(spot[0], spot, 5, false);
    TickToPicture(spot[0], spot, 5, true);
    BlockToPicture(spot);
    ShownMemory(stocks[0], 1);
    ShownMemory(spot[0], kDays);
    PricePanePaint(stocks[0], 1);
    PricePanePaint(stocks[0], kDays);
    PricePanePaint(spot[0], kDays);

    RemoveTree(__main_home__);
    return 0;
}
