// The history chart's costs that a user feels, at its capacity of 10,240 bars:
//  - ResetData with conversion (adjustment, period, five overlays aligned, indicators of six
//    panes over every bar, the panes filled and painted) and without (a scroll or zoom step),
//    against copying the six instruments' bars and one MA over all bars in the same run;
//  - a period switch (day to week and back);
//  - a tick (today's bar moved: rebuilt and painted over the kept static layers), against the
//    same tick with every layer drawn anew;
//  - painting the whole chart at 1920 x 1080 (every layer drawn anew), against a plain blit of
//    the same area, and the same paint again over the kept layers.
// Needs a display (scripts/bench starts Xvfb when DISPLAY is not set).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "corvaneHistoryChart.h"
#include "quorcalculation.h"
#include "quordatacache.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kWidth = 1920, kHeight = 1080;

double Millis(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double Time(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        f();
        t.push_back(Millis(start));
    }
    return Median(t);
}

quorModuleWnd* MakeChart(const wchar_t*) { return new corvaneHistoryChart(); }

void Fill(tagHistoryData* bars, int n, int level) {
    int32_t price = level;
    for (int i = 0; i < n; ++i) {
        tagHistoryData& b = bars[i];
        b = tagHistoryData{};
        const int day = i % 250;
        b.date = (1985 + i / 250) * 10000 + (1 + day / 21) * 100 + 1 + day % 21;
        price += (int)((i * 7919) % 41) - 20;
        price = std::max(100, price);
        b.open = price;
        b.close = price + ((i * 31) % 9) - 4;
        b.high = std::max(b.open, b.close) + 15;
        b.low = std::min(b.open, b.close) - 15;
        b.preClose = price;
        b.volume = 100000 + (i * 13) % 5000;
        b.amount = b.volume * price;
    }
}

}  // namespace

int main() {
    _dataQuote = new quorQuoteData();
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    swprintf(__main_home__, MAX_PATH, L"%lscorvane_hist_bench\\", temp);
    swprintf(__iniUserConfig__, MAX_PATH, L"%lsuser.ini", __main_home__);
    ::CreateDirectoryW(__main_home__, nullptr);
    wcscpy(__user_name__, L"bench");
    uwpMyRegister(kHistoryChartClass, MakeChart, 0, 0);
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND wnd = ::CreateWindowExW(0, kHistoryChartClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, host, nullptr,
                                 nullptr, nullptr);
    auto* chart = static_cast<corvaneHistoryChart*>(quorModuleWnd::FromHandle(wnd));
    if (!chart) {
        printf("history chart: no window\n");
        return 1;
    }
    chart->saveFlag = 0;
    ::SendMessageW(wnd, WM_COMMAND, kCmdPanesLast, 0);   // six panes
    const int n = historychart::kBarCapacity;
    tagStockBaseIndex stock{};
    stock.key = (uint64_t)2 << 16;
    strcpy(stock.code, "600000");
    wcscpy(stock.wcode, L"600000");
    wcscpy(stock.wname, L"基准");
    *chart->current = stock;
    Fill(chart->dailySource.data(), n, 2000);
    chart->dailyCount = n;
    for (int k = 0; k < 5; ++k) {
        tagStockBaseIndex o = stock;
        snprintf(o.code, sizeof o.code, "60000%d", k + 1);
        chart->OverlayStock(o);
    }
    int level = 1500;
    for (auto& [seq, ov] : chart->overlays) {
        Fill(ov.daily.data(), n, level += 300);
        ov.index.barCount = n;
    }
    chart->firstVisible = -1;

    // The data work of a rebuild apart from painting: the chart paints only visible panes.
    ::ShowWindow(host, SW_HIDE);
    const double convertData = Time(15, [&] { chart->ResetData(1, 0); });
    const double windowData = Time(15, [&] { chart->ResetData(0, 0); });
    const double weekData = Time(9, [&] {
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst + 1, 0);
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst, 0);
    });
    ::ShowWindow(host, SW_SHOWNA);
    const double convert = Time(15, [&] { chart->ResetData(1, 0); });
    const double window = Time(15, [&] { chart->ResetData(0, 0); });
    std::vector<tagHistoryData> copy((size_t)n * 6);
    std::vector<double> ma((size_t)n);
    const double reference = Time(15, [&] {
        memcpy(copy.data(), chart->dailySource.data(), sizeof(tagHistoryData) * (size_t)n);
        for (auto& [seq, ov] : chart->overlays)
            memcpy(copy.data() + (size_t)n * (size_t)(1 + seq % 5), ov.daily.data(), sizeof(tagHistoryData) * (size_t)n);
        for (int i = 0; i < n; ++i) ma[(size_t)i] = copy[(size_t)i].close;
        quorCalc_MA(ma.data(), n, 20);
    });
    printf("history ResetData convert, 10240 bars, 6 panes, 5 overlays: %.3f ms (goal < 8; copy + one MA %.3f ms)\n",
           convert, reference);
    printf("history ResetData window only (scroll, zoom): %.3f ms\n", window);
    printf("history ResetData without painting: convert %.3f ms, window only %.3f ms, period day->week->day %.3f ms\n",
           convertData, windowData, weekData);

    const double week = Time(9, [&] {
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst + 1, 0);
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst, 0);
    });
    // The same pair right after a change of the bars (a tick, an answer): nothing converted before
    // can be shown again, and both switches convert.
    std::vector<double> afterChange;
    for (int i = 0; i < 9; ++i) {
        chart->ResetData(1, 0);
        const Clock::time_point start = Clock::now();
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst + 1, 0);
        ::SendMessageW(wnd, WM_COMMAND, kCmdPeriodFirst, 0);
        afterChange.push_back(Millis(start));
    }
    const double weekAfterChange = Median(afterChange);
    printf("history period switch day->week->day: %.3f ms per pair (convert alone %.3f ms); right after a change of "
           "the bars %.3f ms\n",
           week, convert, weekAfterChange);
    printf("kline_resetdata_ms %.3f ms reference copy_and_one_MA %.3f ms ratio %.2f\n", convert, reference,
           convert / reference);
    printf("kline_period_pair_ms %.3f ms reference two_copies_and_MAs %.3f ms ratio %.2f\n", week, 2 * reference,
           week / (2 * reference));
    printf("kline_period_pair_after_change_ms %.3f ms reference two_copies_and_MAs %.3f ms ratio %.2f\n",
           weekAfterChange, 2 * reference, weekAfterChange / (2 * reference));

    chart->ResetData(1, 0);
    auto lastBarPaints = [&] {
        int n2 = 0;
        for (int i = 0; i < chart->paneCount; ++i) n2 += chart->panes[i].lastBarPaints;
        return n2;
    };
    auto dropLayers = [&] {
        for (int i = 0; i < chart->paneCount; ++i) chart->panes[i].InvalidateStaticLayer();
    };
    // A tick: today's bar moves within its range and the chart is rebuilt and painted, over the
    // kept static layers, against the same tick with every layer drawn anew.
    tagHistoryData& today = chart->dailySource[n - 1];
    const int32_t todayClose = today.close;
    int tickStep = 0;
    auto tick = [&] {
        today.close = todayClose + (++tickStep % 2 ? 1 : -1);
        chart->ResetData(1, 1);
    };
    const int layered0 = lastBarPaints();
    const double tickLayered = Time(15, tick);
    const int layeredTicks = lastBarPaints() - layered0;
    const double tickWhole = Time(15, [&] {
        dropLayers();
        tick();
    });
    today.close = todayClose;
    chart->ResetData(1, 1);
    printf("history tick (today's bar moved, rebuilt and painted): %.3f ms over the kept layers (%d of %d pane paints "
           "redrew the last bar only), %.3f ms with every layer drawn anew\n",
           tickLayered, layeredTicks, 15 * chart->paneCount, tickWhole);
    printf("kline_tick_ms %.3f ms reference same_tick_whole_repaint %.3f ms ratio %.2f\n", tickLayered, tickWhole,
           tickLayered / tickWhole);

    const double paint = Time(15, [&] {
        dropLayers();
        chart->DrawAllChart(0);
    });
    const double repaint = Time(15, [&] { chart->DrawAllChart(0); });
    HDC dc = ::GetDC(wnd);
    // The panes' own painting of the same picture, without the chart's titles and cursors.
    for (int i = 0; i < chart->paneCount; ++i) chart->panes[i].notifyWnd = nullptr;
    const double panesOnly = Time(15, [&] {
        dropLayers();
        for (int i = 0; i < chart->paneCount; ++i) chart->panes[i].DrawChart(dc);
    });
    for (int i = 0; i < chart->paneCount; ++i) chart->panes[i].notifyWnd = wnd;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const double blit = Time(15, [&] {
        ::BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
    });
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(wnd, dc);
    printf("history paint whole chart 1920x1080, 6 panes: %.3f ms (the panes' own painting %.3f ms; plain blit of the "
           "area %.3f ms)\n",
           paint, panesOnly, blit);
    printf("history paint whole chart again with nothing changed (over the kept layers): %.3f ms\n", repaint);
    printf("kline_paint_ms %.3f ms reference plain_blit_of_the_area %.3f ms ratio %.2f\n", paint, blit, paint / blit);
    printf("kline_repaint_kept_layers_ms %.3f ms reference plain_blit_of_the_area %.3f ms ratio %.2f\n", repaint, blit,
           repaint / blit);
    ::DestroyWindow(wnd);
    ::DestroyWindow(host);
    return 0;
}
