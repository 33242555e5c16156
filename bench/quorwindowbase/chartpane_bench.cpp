// A chart pane's full repaint at 1920 x 1080 (DrawChart: fresh memory DC, background, grid,
// lines with their hit regions, the copy to the target), against the plain GDI work of the same
// picture measured in the same run: filling the area and one Polyline per line over the same
// points, into a memory DC of the same size. A 60 Hz frame is 16,667 us.
//  - a price pane in even layout at 253, 2,420 and 13,210 slots with 8 regioned lines;
//  - 25 lines x 10,000 bars in bar layout at zoom levels 0 (wide bars, most of them beyond the
//    right edge) and 45 (all bars within a few pixels).
// A third figure shows what making and copying the double buffer alone costs, which the pane
// pays on every paint. Runs on one thread; needs no window.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "quorChartBase.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kWidth = 1920, kHeight = 1080;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double MicrosPerRun(int runs, F&& f) {
    f();   // warm-up
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return Median(times);
}

// A 32-bit DIB section in its own memory DC: the paint target.
struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Target() {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = kWidth;
        bi.bmiHeader.biHeight = -kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = ::SelectObject(dc, bitmap);
    }
    ~Target() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
};

// Fills line m with a smooth wave of bars values.
void Fill(quorChartBase& pane, int lines, int bars) {
    for (int m = 0; m < lines; ++m)
        for (int i = 0; i < bars; ++i) pane.ChartOutputLine[m][i] = 100 + m * 3 + 20 * std::sin(i * 0.01 + m);
    pane.barCount = bars;
    pane.valueMin = 60;
    pane.valueMax = 200;
}

void SetUpPane(quorChartBase& pane) {
    pane.width = kWidth;
    pane.height = kHeight;
    pane.clientRect = RECT{0, 0, kWidth, kHeight};
    for (int m = 0; m < kChartLineMax; ++m) pane.SetPen(kPenLineFirst + m, 0x00CCFF + m * 0x0A0000, 1, PS_SOLID);
}

// The same picture's bare GDI work: background and one Polyline per line of the same points,
// into a memory DC of the same size, copied to the target.
class Reference {
public:
    Reference(quorChartBase& pane, Target& target, int lines) : target_(target) {
        pts_.resize(lines);
        for (int m = 0; m < lines; ++m)
            for (int i = 0; i < pane.barCount; ++i)
                pts_[m].push_back(POINT{pane.LinePointX(i), pane.ValueToY(pane.ChartOutputLine[m][i], 0, 1)});
        pen_ = ::CreatePen(PS_SOLID, 1, 0x00CCFF);
        memory_ = ::CreateCompatibleDC(target.dc);
        bitmap_ = ::CreateCompatibleBitmap(target.dc, kWidth, kHeight);
        oldBitmap_ = ::SelectObject(memory_, bitmap_);
        oldPen_ = ::SelectObject(memory_, pen_);
    }
    ~Reference() {
        ::SelectObject(memory_, oldPen_);
        ::SelectObject(memory_, oldBitmap_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(memory_);
        ::DeleteObject(pen_);
    }
    void Paint() {
        RECT all{0, 0, kWidth, kHeight};
        ::FillRect(memory_, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        for (const auto& line : pts_) ::Polyline(memory_, line.data(), static_cast<int>(line.size()));
        ::BitBlt(target_.dc, 0, 0, kWidth, kHeight, memory_, 0, 0, SRCCOPY);
        ::GdiFlush();
    }

private:
    Target& target_;
    std::vector<std::vector<POINT>> pts_;
    HPEN pen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr, oldPen_ = nullptr;
};

// The worst pane's ratio over the run (chartpane_paint_ratio).
struct Worst {
    const char* name = "";
    double draw = 0, ref = 1;
} g_worst;
char g_worstName[96];

// Prints the pane's repaint beside the plain GDI reference of the same points. The two take
// turns, paint for paint, so that both meet the same load on a shared machine.
void Report(const char* name, quorChartBase& pane, Target& target, int lines, int runs) {
    Reference reference(pane, target, lines);
    pane.DrawChart(target.dc);   // warm-up: both pictures exist
    reference.Paint();
    std::vector<double> draws, refs;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        pane.DrawChart(target.dc);
        ::GdiFlush();
        draws.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        reference.Paint();
        refs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const double draw = Median(draws), ref = Median(refs);
    std::printf("%s %.0f us/paint reference plain_polylines %.0f us ratio %.2f frame_16ms_share %.2f\n", name, draw,
                ref, draw / ref, draw / 16667);
    if (draw / ref > g_worst.draw / g_worst.ref) {
        std::snprintf(g_worstName, sizeof g_worstName, "%s", name);
        g_worst = Worst{g_worstName, draw, ref};
    }
}

// What making the double buffer costs by itself (the pane makes it anew on every paint).
void BufferCost() {
    Target target;
    const double us = MicrosPerRun(60, [&]() {
        HDC memory = ::CreateCompatibleDC(target.dc);
        HBITMAP bitmap = ::CreateCompatibleBitmap(target.dc, kWidth, kHeight);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(target.dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ::GdiFlush();
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    });
    std::printf("chartpane_buffer_made_and_copied_1920x1080 %.0f us\n", us);
}

void PricePane(int slots) {
    Target target;
    quorChartBase pane;
    SetUpPane(pane);
    pane.paneKind = kPaneKindMinute;
    pane.barLayout = 0;
    pane.evenGridCount = 7;
    if (!pane.AllocBuffers(8, slots, 0, 0)) return;
    Fill(pane, 8, slots);
    pane.lineRegions[0].lastValueLabel = 1;
    char name[96];
    std::snprintf(name, sizeof name, "chartpane_price_pane_1920x1080_%d_slots_8_regioned_lines", slots);
    Report(name, pane, target, 8, slots > 5000 ? 30 : 60);
}

void ManyLines(int level) {
    Target target;
    quorChartBase pane;
    SetUpPane(pane);
    pane.paneKind = kPaneKindCandles;
    pane.barLayout = 1;
    pane.SetZoomLevel(kWidth, level);
    if (!pane.AllocBuffers(25, 10000, 0, 0)) return;
    Fill(pane, 25, 10000);
    char name[96];
    std::snprintf(name, sizeof name, "chartpane_25_lines_x_10000_bars_zoom_%d_1920x1080", level);
    Report(name, pane, target, 25, 20);
}

}  // namespace

int main() {
    BufferCost();
    for (int slots : {253, 2420, 13210}) PricePane(slots);
    ManyLines(0);
    ManyLines(45);
    // Every pane's paint against plain polylines of the same points, the worst of them.
    std::printf("chartpane_paint_ratio %.2f x reference plain_polylines %.0f us ratio %.2f (worst: %s, %.0f us/paint)\n",
                g_worst.draw / g_worst.ref, g_worst.ref, g_worst.draw / g_worst.ref, g_worst.name, g_worst.draw);
    return 0;
}
