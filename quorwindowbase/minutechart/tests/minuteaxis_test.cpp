// The minute chart's time axis and pane layout: slots of one to ten days, the grid and the day
// separators, the labels under several days, and the grid rows by pane height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minuteaxis.h"

using namespace minutechart;

namespace {

TEST(MinuteAxis, SlotsOfOneToTenDays) {
    struct Case { int market, days, slots; };
    const Case cases[] = {
        {0, 1, 253}, {0, 3, 726}, {0, 10, 2420},   // several stock days drop the call auction
        {7, 1, 603}, {7, 5, 3015}, {8, 10, 13210},
        {0, 11, 2420},                              // never more than ten days
        {0, 0, 0}, {17, 1, 0},                      // no days, no day length
    };
    for (const Case& c : cases) EXPECT_EQ(TotalSlots(c.market, c.days), c.slots) << c.market << "/" << c.days;
}

TEST(MinuteAxis, GridAndDaySeparators) {
    struct Case { const char* what; int market, days; int opening, separators; std::vector<int> slots; };
    const Case cases[] = {
        {"a stock's day opens after the call auction", 0, 1, 11, 0, {11, 41, 71, 101, 132, 162, 192, 222}},
        {"three stock days: two separators, the last day's lines from the third on", 0, 3, 484, 2,
         {242, 484, 544, 574, 605, 635, 665, 695}},
        {"five days of gold", 7, 5, 2412, 4, {603, 1206, 1809, 2412, 2712, 2743, 2833, 2894, 2954}},
        {"one day of a market without a row", 12, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MinuteGrid g = BuildMinuteGrid(c.market, c.days, TotalSlots(c.market, c.days));
        EXPECT_EQ(g.openingSlot, c.opening);
        EXPECT_EQ(g.separators, c.separators);
        EXPECT_EQ(g.slots, c.slots);
    }
    // Ten days of market 8 keep at most 20 positions.
    EXPECT_LE(BuildMinuteGrid(8, 10, TotalSlots(8, 10)).slots.size(), 20u);
}

TEST(MinuteAxis, LabelsUnderSeveralDays) {
    const std::vector<TimeLabel> own = {{0, L"09:15"}, {11, L"09:30"}, {71, L"10:30"}, {132, L"11:30"},
                                        {192, L"14:00"}, {252, L"15:00"}};
    const std::vector<long> dates = {20261209, 20261210, 20261211};
    const std::vector<TimeLabel> labels = MultiDayLabels(0, dates, 726, own, 15);
    std::vector<int> slots;
    std::vector<std::wstring> texts;
    for (const TimeLabel& l : labels) {
        slots.push_back(l.slot);
        texts.push_back(l.text);
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 242, 484, 544, 605, 665, 725}));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"2026/12/9", L"2026/12/10", L"2026/12/11", L"10:30", L"11:30",
                                                L"14:00", L"15:00"}));
    // The older chart keeps fewer of the day's own labels; one day keeps them as they are.
    EXPECT_EQ(MultiDayLabels(0, dates, 726, own, 2).size(), 5u);
    EXPECT_EQ(MultiDayLabels(0, {20261211}, 253, own, 15).size(), own.size());
}

TEST(MinuteAxis, GridRowsByPaneHeight) {
    struct Case { int height, price, volume; };
    for (const Case& c : {Case{120, 3, 3}, Case{121, 7, 4}, Case{200, 7, 4}, Case{201, 11, 5}, Case{0, 11, 3}}) {
        EXPECT_EQ(PriceRows(c.height), c.price) << c.height;
        EXPECT_EQ(VolumeRows(c.height), c.volume) << c.height;
    }
    // Price labels: on every grid line while a row is at least a label high (14 pixels).
    struct Every { int valueHeight, rows, every; };
    for (const Every& c : {Every{168, 11, 1}, Every{167, 11, 2}, Every{96, 11, 2}, Every{83, 11, 3}, Every{112, 7, 1},
                           Every{100, 7, 2}, Every{40, 3, 2}, Every{3, 3, 4}, Every{0, 11, 1}}) {
        EXPECT_EQ(PriceLabelEvery(c.valueHeight, c.rows), c.every) << c.valueHeight << " " << c.rows;
    }
    const BarGeometry g = SlotGeometry(781, 253);
    EXPECT_DOUBLE_EQ(g.width, 1.0);
    EXPECT_NEAR(g.width + g.gap, 780.0 / 252, 1e-9);
    const BarGeometry dense = SlotGeometry(781, 13210);
    EXPECT_NEAR(dense.width, 780.0 / 13209 * 2 / 3, 1e-9);
    EXPECT_GT(dense.gap, 0);
}

}  // namespace

namespace {

TEST(MinuteAxis, LabelsThatWouldOverlapAreLeftOut) {
    // Five days of 603 slots on 600 pixels: the last day has 120 pixels for its hours.
    std::vector<TimeLabel> labels = {{0, L"12/7"}, {603, L"12/8"}, {1206, L"12/9"}, {1809, L"12/10"}, {2412, L"12/11"}};
    for (int h = 1; h <= 10; ++h) labels.push_back({2412 + 60 * h, std::to_wstring(h) + L":00"});
    const std::vector<TimeLabel> kept = ThinTimeLabels(labels, 5, 3015, 600, 62);
    std::vector<std::wstring> texts;
    for (const TimeLabel& l : kept) texts.push_back(l.text);
    // 60 slots are 11.9 pixels: one hour in six stays, none within 62 pixels of the date.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"12/7", L"12/8", L"12/9", L"12/10", L"12/11", L"6:00"}));
    // The dates themselves always stay.
    EXPECT_EQ(ThinTimeLabels(labels, 5, 3015, 100, 62).size(), 5u);
}

}  // namespace
