// The chart pane pictures kept in docs/screens (written when scripts/screens runs the window
// tests; an ordinary run only checks that they can be taken): a price pane with candles and
// moving averages, a volume pane, and an indicator pane with sticks, lines and dots. The panes
// are real windows captured through WM_PRINT, as a chart module's screenshot takes them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "quorChartBase.h"
#include "quorcalculation.h"
#include "testkit.h"
#include "uwpEnv.h"

namespace {

constexpr int kBars = 62;
constexpr int kWidth = 800;

// A deterministic random walk of daily bars around 35.00 (prices in hundredths).
std::vector<tagHistoryData> Walk() {
    std::vector<tagHistoryData> bars(kBars);
    unsigned seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    int close = 3500;
    // Trading days (Monday to Friday) from Thursday 2026-10-01, so the axis reads as real dates.
    int month = 10, day = 1, weekday = 4;
    static const int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < kBars; ++i) {
        tagHistoryData& b = bars[i];
        b.date = 20260000 + month * 100 + day;
        do {
            weekday = weekday % 7 + 1;
            if (++day > kDays[month]) day = 1, ++month;
        } while (weekday > 5);
        b.open = close + next(41) - 20;
        b.close = b.open + next(121) - 60;
        if (i == 20) b.close = b.open;   // an unchanged bar
        b.high = std::max(b.open, b.close) + next(30);
        b.low = std::min(b.open, b.close) - next(30);
        b.volume = 20000 + next(60000);
        close = b.close;
    }
    return bars;
}

void Ma(const double* in, double* out, int n, int window) {
    for (int i = 0; i < n; ++i) {
        if (i + 1 < window) continue;
        double sum = 0;
        for (int k = i + 1 - window; k <= i; ++k) sum += in[k];
        out[i] = sum / window;
    }
}

void Ema(const double* in, double* out, int n, int window) {
    for (int i = 0; i < n; ++i) out[i] = i == 0 ? in[0] : (2 * in[i] + (window - 1) * out[i - 1]) / (window + 1);
}

class PaneScreens : public ::testing::Test {
protected:
    void SetUp() override {
        host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, kWidth, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, host);
        bars = Walk();
    }
    void TearDown() override { ::DestroyWindow(host); }

    // A pane window with the product's colours and the daily layout at zoom level 14.
    void Make(quorChartBase& pane, int height, int kind) {
        ASSERT_TRUE(pane.Create(nullptr, L"", WS_VISIBLE, RECT{0, 0, kWidth, height}, CWnd::FromHandle(host), 9));
        pane.paneKind = kind;
        pane.barLayout = 1;
        pane.titleHeight = 14;   // where a chart module writes the pane's title
        pane.hGridCount = kind == kPaneKindCandles ? 5 : 3;
        pane.SetPen(kPenGrid, uwpEnv.gridColor, 1, PS_SOLID);
        pane.SetPen(kPenGridAlt, uwpEnv.gridColor, 1, PS_SOLID);
        pane.SetPen(kPenUp, uwpEnv.candleUpColor, 1, PS_SOLID);
        pane.SetPen(kPenDown, uwpEnv.candleDownColor, 1, PS_SOLID);
        pane.SetPen(kPenFlat, uwpEnv.flatColor, 1, PS_SOLID);
        for (int k = 0; k < kChartLineMax; ++k) {
            pane.SetPen(kPenLineFirst + k, uwpEnv.lineColors[k], 1, PS_SOLID);
            pane.SetPen(kPenFillFirst + k, uwpEnv.lineColors[k], 1, PS_SOLID);
        }
        pane.mainDaily = bars.data();
        pane.SetZoomLevel(kWidth, 14);
        // Date labels under the first bar of each ten.
        pane.timeLabelCount = 0;
        for (int i = 0; i < kBars; i += 10) {
            tagChartTimeLabel& t = pane.timeLabels[pane.timeLabelCount++];
            t.slot = i + 1;
            t.colour = uwpEnv.textColor;
            swprintf(t.label, 48, L"%02d-%02d", (int)(bars[i].date / 100 % 100), (int)(bars[i].date % 100));
        }
    }
    // Value labels at five even steps of the range, written with `decimals`.
    void Labels(quorChartBase& pane, int decimals, double scale) {
        pane.valueLabelCount = 5;
        for (int k = 0; k < 5; ++k) {
            tagChartValueLabel& l = pane.valueLabels[k];
            l.value = pane.valueMax - (pane.valueMax - pane.valueMin) * k / 4;   // top down
            l.colour = uwpEnv.textColor;
            swprintf(l.left, 32, L"%.*f", decimals, l.value / scale);
            swprintf(l.right, 16, L"%.*f", decimals, l.value / scale);
        }
    }
    bool Shot(quorChartBase& pane, const wchar_t* name) {
        return testkit::SaveDocsScreenshot(pane.m_hWnd, name, testkit::ShotArea::kClient);
    }

    HWND host = nullptr;
    std::vector<tagHistoryData> bars;
};

TEST_F(PaneScreens, PricePaneWithCandles) {
    quorChartBase pane;
    Make(pane, 360, kPaneKindCandles);
    pane.drawTypes[0] = pane.drawTypes[1] = pane.drawTypes[2] = 0;
    ASSERT_EQ(1, pane.AllocBuffers(3, kBars, 0, 0));
    std::vector<double> close(kBars);
    for (int i = 0; i < kBars; ++i) close[i] = bars[i].close / 100.0;
    Ma(close.data(), pane.ChartOutputLine[0], kBars, 5);
    Ma(close.data(), pane.ChartOutputLine[1], kBars, 10);
    Ma(close.data(), pane.ChartOutputLine[2], kBars, 20);
    pane.ResetValueRange();
    pane.lineCount = 3;
    for (int m = 0; m < 3; ++m) pane.MergeLineRange(m, kBars, 1, 0, 1);
    for (const tagHistoryData& b : bars) {
        pane.valueMax = std::max(pane.valueMax, b.high / 100.0);
        pane.valueMin = std::min(pane.valueMin, b.low / 100.0);
    }
    Labels(pane, 2, 1);
    pane.lineRegions[1].highlighted = 1;   // the picture shows a highlighted line too
    ASSERT_TRUE(Shot(pane, L"chartpane_price"));
}

TEST_F(PaneScreens, VolumePane) {
    quorChartBase pane;
    Make(pane, 160, kPaneKindPlain);
    pane.drawTypes[0] = 10;
    pane.drawTypes[1] = 0;
    pane.priceDecimals = 0;
    ASSERT_EQ(1, pane.AllocBuffers(2, kBars, 0, 0));
    for (int i = 0; i < kBars; ++i) pane.ChartOutputLine[0][i] = static_cast<double>(bars[i].volume);
    Ma(pane.ChartOutputLine[0], pane.ChartOutputLine[1], kBars, 5);
    pane.ResetValueRange();
    pane.lineCount = 2;
    pane.MergeLineRange(0, kBars, 1, 0, 1);
    pane.MergeLineRange(1, kBars, 1, 0, 1);
    pane.valueMin = 0;
    pane.lineRegions[1].lastValueLabel = 1;
    pane.evenLabelCount = 3;
    swprintf(pane.valueLabels[0].left, 32, L"%.0f", pane.valueMax);
    swprintf(pane.valueLabels[2].left, 32, L"0");
    for (int k = 0; k < 3; ++k) pane.valueLabels[k].colour = uwpEnv.volumeColor;
    ASSERT_TRUE(Shot(pane, L"chartpane_volume"));
}

TEST_F(PaneScreens, IndicatorPaneWithSeveralDrawTypes) {
    quorChartBase pane;
    Make(pane, 200, kPaneKindPlain);
    // MACD: histogram sticks (2), DIF and DEA lines (0), dots where DIF crosses DEA (1).
    pane.drawTypes[0] = 2;
    pane.drawTypes[1] = 0;
    pane.drawTypes[2] = 0;
    pane.drawTypes[3] = 1;
    ASSERT_EQ(1, pane.AllocBuffers(4, kBars, 0, 0));
    std::vector<double> close(kBars), fast(kBars), slow(kBars);
    for (int i = 0; i < kBars; ++i) close[i] = bars[i].close / 100.0;
    Ema(close.data(), fast.data(), kBars, 12);
    Ema(close.data(), slow.data(), kBars, 26);
    double* dif = pane.ChartOutputLine[1];
    double* dea = pane.ChartOutputLine[2];
    for (int i = 0; i < kBars; ++i) dif[i] = fast[i] - slow[i];
    Ema(dif, dea, kBars, 9);
    for (int i = 0; i < kBars; ++i) {
        pane.ChartOutputLine[0][i] = 2 * (dif[i] - dea[i]);
        const bool cross = i > 0 && (dif[i] - dea[i]) * (dif[i - 1] - dea[i - 1]) < 0;
        pane.ChartOutputLine[3][i] = cross ? dif[i] : 0;
    }
    pane.ResetValueRange();
    pane.lineCount = 4;
    for (int m = 0; m < 3; ++m) pane.MergeLineRange(m, kBars, 1, 0, 1);
    const double reach = std::max(std::fabs(pane.valueMax), std::fabs(pane.valueMin));
    pane.valueMax = reach;
    pane.valueMin = -reach;   // symmetric about the base: the middle grid line is solid
    Labels(pane, 3, 1);
    ASSERT_TRUE(Shot(pane, L"chartpane_indicator"));
}

}  // namespace
