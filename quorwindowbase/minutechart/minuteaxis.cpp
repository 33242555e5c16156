// Time axis and layout of the minute chart.
#include "minuteaxis.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "minutedata.h"
#include "quorChartBase.h"

namespace minutechart {

namespace {

// Vertical grid positions of one trading day, per market id 0..8, 0-terminated.
const int kGridRows[9][20] = {
    {11, 41, 71, 101, 132, 162, 192, 222},
    {11, 41, 71, 101, 132, 162, 192, 222},
    {15, 45, 75, 105, 136, 166, 196, 226, 256},
    {30, 60, 75, 106, 137, 167, 197},
    {30, 60, 75, 106, 137, 167, 197},
    {30, 60, 75, 106, 137, 167, 197},
    {60, 120, 180, 240, 300, 331, 407, 468, 528},
    {60, 120, 180, 240, 300, 331, 421, 482, 542},
    {120, 240, 360, 480, 600, 720, 840, 960, 1080, 1200},
};

}  // namespace

// A non-positive day count or a market without minutes gives 0, and days beyond kMaxDays are
// clipped before the product. One day keeps its call auction: were a stock exchange's day 252
// slots, 11 of them auction, one day would take 252 and two days 482.
int TotalSlots(int market, int days) {
    const int minutes = MinutesPerDay(market);
    if (days <= 0 || minutes <= 0) return 0;
    days = std::min(days, kMaxDays);
    if (days == 1) return minutes;
    return IsStockExchange(market) ? (minutes - kAuctionSlots) * days : minutes * days;
}

// `totalSlots` has to come from TotalSlots for the same market and days, because the width of a
// day is recovered here by division.
MinuteGrid BuildMinuteGrid(int market, int days, int totalSlots) {
    MinuteGrid g;
    const int* row = market >= 0 && market < 9 ? kGridRows[market] : nullptr;
    if (days <= 1) {
        g.openingSlot = IsStockExchange(market) ? kAuctionSlots : 0;
        for (int i = 0; row && i < 20 && row[i]; ++i) g.slots.push_back(row[i]);
        return g;
    }
    const int perDay = totalSlots / days;
    g.openingSlot = perDay * (days - 1);
    g.separators = days - 1;
    // openingSlot is a multiple of days - 1, so this division is exact: 3 days in 723 slots give
    // 241 a day and separators at 241 and 482, the last one being the opening itself.
    for (int k = 0; k < days - 1; ++k) g.slots.push_back(g.openingSlot / (days - 1) * (k + 1));
    // The last day keeps the market's own lines from entry days - 1 on, moved onto it; the
    // stock exchanges' row counts from the opening, not from the call auction.
    const int shift = g.openingSlot - (IsStockExchange(market) && row ? row[0] : 0);
    // In that example a stock exchange row of 11, 41, 71 is shifted by 482 - 11 = 471, and copying
    // starts at entry 2: 71 + 471 = 542, sixty slots into the last day.
    for (int i = days - 1; row && i < 20 && row[i] && g.slots.size() < 20; ++i) g.slots.push_back(row[i] + shift);
    return g;
}

std::vector<TimeLabel> MultiDayLabels(int market, const std::vector<long>& dates, int totalSlots,
                                      const std::vector<TimeLabel>& dayLabels, int keep) {
    std::vector<TimeLabel> out;
    const int n = (int)dates.size();
    if (n <= 1) return dayLabels;
    const int perDay = totalSlots / n;
    for (int k = 0; k < n; ++k) {
        wchar_t text[32];
        swprintf(text, 32, L"%d/%d/%d", (int)(dates[k] / 10000), (int)(dates[k] / 100 % 100), (int)(dates[k] % 100));
        out.push_back({perDay * k, text});
    }
    const size_t skip = IsStockExchange(market) ? 2 : 1;
    // Day labels count from the call auction, which a multi-day axis leaves out, hence the smaller
    // shift.
    const int shift = perDay * (n - 1) - (IsStockExchange(market) ? kAuctionSlots : 0);
    for (size_t i = skip; i < dayLabels.size() && (int)(i - skip) < keep && !dayLabels[i].text.empty(); ++i)
        out.push_back({dayLabels[i].slot + shift, dayLabels[i].text});
    return out;
}

std::vector<TimeLabel> ThinTimeLabels(const std::vector<TimeLabel>& labels, size_t keepFirst, int slots,
                                      int plotWidth, int minGap) {
    if (slots <= 0 || plotWidth <= 0) return labels;
    std::vector<TimeLabel> kept;
    std::vector<double> centres;
    for (size_t i = 0; i < labels.size(); ++i) {
        const double x = (double)plotWidth * labels[i].slot / slots;
        bool clear = true;
        // Distance is measured to kept labels alone: with centres 0, 5 and 20 and a gap of 10, the
        // second goes and the third stays.
        for (double c : centres) clear = clear && std::fabs(c - x) >= minGap;
        if (i >= keepFirst && !clear) continue;
        kept.push_back(labels[i]);
        centres.push_back(x);
    }
    return kept;
}

// Height 0 takes the tallest layout here, while VolumeRows gives it the smallest.
int PriceRows(int height) {
    if (height > 200 || height == 0) return 11;
    return height > 120 ? 7 : 3;
}

int PriceLabelEvery(int valueHeight, int rows) {
    if (valueHeight <= 0 || rows < 0) return 1;
    const int gap = valueHeight / (rows + 1);   // the grid lines' spacing, rounded down
    if (gap <= 0) return rows + 1;
    return std::min(rows + 1, (kChartValueLabelHeight + gap - 1) / gap);
}

int VolumeRows(int height) {
    if (height > 200) return 5;
    return height > 120 ? 4 : 3;
}

BarGeometry SlotGeometry(int plotWidth, int slots) {
    if (slots <= 1 || plotWidth <= 1) return {1.0, 0.0};
    const double step = (double)(plotWidth - 1) / (slots - 1);
    // 481 pixels for 241 slots make a step of 2, so width 1 and gap 1; a step of 0.5 splits into a
    // third and a sixth.
    const double width = std::min(step * 2 / 3, 1.0);
    return {width, step - width};
}

}  // namespace minutechart
