// Throughput of the minute merge, the period conversion, the formatters and the evaluators.
// Prints: name value unit [reference]. References are measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#pragma push_macro("_UNICODE")
#undef _UNICODE
#include "muParserDLL.h"
#pragma pop_macro("_UNICODE")
#include "merge_snapshot.h"
#include "quormathbase.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Volatile, so the sums below force the measured calls to be carried out.
volatile int64_t g_sink;

// Callers give the second of the day, which is passed on in tenths: 09:00:00 is 32400 and becomes
// 324000.
tagMARKETDATABase Snapshot(int phase, int second, int last, int64_t volume) {
    return MergeSnapshot(phase, second * 10, last, volume);
}

// slots is the length of the day array for that market, and startSecond the second of the day at
// which its simulated day begins.
struct Group { const char* name; int market; int slots; int startSecond; };

// A trading day of snapshots every 3 seconds (28,800 per day), merged into a fresh day array.
void MergeDays() {
    const Group groups[] = {{"stock", 0, 243, 9 * 3600}, {"futures", 3, 228, 9 * 3600},
                            {"night", 6, 559, 20 * 3600}, {"round_the_clock", 8, 1321, 5 * 3600},
                            {"option", 10, 257, 9 * 3600}};
    for (const Group& g : groups) {
        tagStockBaseIndex instrument{};
        instrument.key = (uint64_t)g.market;
        std::vector<tagMARKETDATABase> snaps;
        for (int e = 0; e < 24 * 3600; e += 3) {
            // e counts seconds since the start of the day and sec is the clock time, wrapping at
            // midnight. The night group starts at 72000, so e = 14400 gives second 0.
            const int sec = (g.startSecond + e) % 86400;
            const int hour = sec / 3600;
            // The phase follows the clock: market 6 is in 1 from 20:00 to midnight and in 2
            // afterwards, market 8 is in 3 before 05:00, which its day reaches last. Everything
            // else stays in 2.
            int phase = 2;
            if (g.market == 6) phase = hour >= 20 ? 1 : 2;
            if (g.market == 8) phase = hour < 5 ? 3 : 2;
            // The price moves between 1000 and 1039. The volume is e itself, so it never falls
            // within a day, as a running total should not.
            snaps.push_back(Snapshot(phase, sec, 1000 + e % 40, e));
        }
        std::vector<tagMinuteDataBase> day(g.slots);
        const int rounds = 20;
        const auto start = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            // Each round starts from an empty day, or later rounds would merge into finished bars.
            // Clearing is inside the timing but spreads over 28,800 snapshots.
            std::memset(day.data(), 0, day.size() * sizeof day[0]);
            for (const auto& s : snaps) g_sink += merge_minute_data_from_market(1, false, day.data(), &s, &instrument, 0, 0, nullptr);
        }
        const double ns = Seconds(start) * 1e9 / (rounds * (double)snaps.size());
        std::printf("merge_3s_snapshots_%s %.1f ns/snapshot\n", g.name, ns);
    }
    // The worst gap fill: the close of market 8 into an empty day fills all 1321 slots.
    tagStockBaseIndex instrument{};
    instrument.key = 8;
    std::vector<tagMinuteDataBase> day(1321);
    const tagMARKETDATABase last = Snapshot(3, 4 * 3600 + 30, 1000, 5);
    const int rounds = 2000;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        // The array must be empty again each time; otherwise only the first round would have the
        // whole gap to fill.
        std::memset(day.data(), 0, day.size() * sizeof day[0]);
        g_sink += merge_minute_data_from_market(1, false, day.data(), &last, &instrument, 0, 0, nullptr);
    }
    const double us = Seconds(start) * 1e6 / rounds;
    std::vector<tagMinuteDataBase> copy(1321);
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        // The reference clears the day as well, since the measured loop does so too.
        std::memset(copy.data(), 0, copy.size() * sizeof copy[0]);
        std::memcpy(copy.data(), day.data(), day.size() * sizeof day[0]);
        g_sink += copy[r % 1321].time;
    }
    std::printf("merge_worst_gap_fill_1321_slots %.1f us/call reference memset_memcpy_of_the_day %.1f us\n", us,
                Seconds(start) * 1e6 / rounds);
}

// 10,240 one-minute bars of market 8 (a little under eight days) converted to 3-minute bars.
void ConvertBars() {
    std::vector<tagMinuteDataBase> bars(10240);
    for (int i = 0; i < 10240; ++i) {
        // A day has 1,320 bars starting at minute 360, 06:00. Bar 1080 wraps to 00:00 and bar 1319
        // falls on 03:59. The time stored is the last second of the minute.
        const int minute = (360 + i % 1320) % 1440;
        bars[i].time = minute * 60 + 59;
        // The trade date changes every 1,320 bars and not at midnight, so bars after 00:00 keep
        // the date of the evening before them. 10,240 bars reach 20240308.
        bars[i].tradeDate = 20240301 + i / 1320;
        bars[i].open = bars[i].close = bars[i].high = bars[i].low = 1000 + i % 17;
        bars[i].volume = 1;
    }
    // As long as the input: more than 3-minute bars need, but the memcpy reference fills it
    // completely.
    std::vector<tagMinuteDataBase> out(bars.size());
    const int rounds = 200;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        // Both are passed by address, so they are set afresh to give every round the same start.
        int count = 0;
        uint8_t anchor = 1;
        g_sink += convert_minute_frequency(8, 3, bars.data(), (int)bars.size(), out.data(), &count, &anchor, false);
    }
    const double us = Seconds(start) * 1e6 / rounds;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        std::memcpy(out.data(), bars.data(), bars.size() * sizeof bars[0]);
        g_sink += out[r].time;
    }
    std::printf("convert_10240_bars_group8_N3 %.1f us/call reference memcpy_of_the_bars %.1f us\n", us,
                Seconds(start) * 1e6 / rounds);
}

void Format() {
    const int calls = 1000000;
    wchar_t text[kQuorFormatChars];
    tagStockBaseIndex instrument{};
    instrument.key = 2ull << 16;
    auto start = Clock::now();
    // The cast comes before the multiplication because the product reaches about 7.9 billion,
    // beyond 32 bits.
    for (int i = 0; i < calls; ++i) g_sink += quorFormatString2(text, (int64_t)i * 7919)[0];
    const double f2 = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < calls; ++i) g_sink += quorFormatString3(text, i * 12.345)[0];
    const double f3 = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < calls; ++i) g_sink += FormatPrice(text, i, &instrument)[0];
    const double fp = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        // The reference formats the same values as the quorFormatString3 loop; its one figure is
        // printed beside all three formatters.
        std::swprintf(text, kQuorFormatChars, L"%.02f", i * 12.345);
        g_sink += text[0];
    }
    const double ref = Seconds(start);
    std::printf("quorFormatString2_1M_calls %.1f ms reference swprintf_%%.02f %.1f ms\n", f2 * 1e3, ref * 1e3);
    std::printf("quorFormatString3_1M_calls %.1f ms reference swprintf_%%.02f %.1f ms\n", f3 * 1e3, ref * 1e3);
    std::printf("FormatPrice_1M_calls %.1f ms reference swprintf_%%.02f %.1f ms\n", fp * 1e3, ref * 1e3);
}

// One loop for all evaluators, so the figures differ only by the callable passed in. The
// expression works out as 15.5 * 4 - 6 = 56.
template <class Evaluate>
double EvaluationsPerSecond(Evaluate evaluate) {
    const int n = 100000;
    double v = 0;
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) g_sink += evaluate(L"(12.5+3)*4-18/3", &v);
    return n / Seconds(start);
}

void Evaluate() {
    quorMathExpressionParser simple;
    ParserSimple shiftReduce;
    // The parsers and the handle are made once, outside the timing, and reused for all 100,000
    // evaluations. The handle is released only after its last use.
    muParserHandle_t handle = mupCreate(muBASETYPE_FLOAT);
    const double a = EvaluationsPerSecond([&](const wchar_t* t, double* v) { return quorParserExpressionSimple(&simple, t, v); });
    const double b = EvaluationsPerSecond([&](const wchar_t* t, double* v) { return muParserSimple(&shiftReduce, t, v); });
    const double c = EvaluationsPerSecond([&](const wchar_t* t, double* v) { return quorParserExpression(handle, t, v); });
    mupRelease(handle);
    std::printf("quorParserExpressionSimple_100k %.0f evaluations/s\n", a);
    std::printf("muParserSimple_100k %.0f evaluations/s\n", b);
    std::printf("quorParserExpression_muparser_100k %.0f evaluations/s\n", c);
}

}  // namespace

int main() {
    MergeDays();
    ConvertBars();
    Format();
    Evaluate();
    return 0;
}
