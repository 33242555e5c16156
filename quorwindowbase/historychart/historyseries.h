#pragma once
// Between the loaded bars and the panes of the history chart: the date search, price adjustment
// by the instrument's adjustment intervals, conversion to the chosen period, the alignment of an
// overlay's bars to the main instrument's bars, and the statistics of a marked interval. Pure
// functions over caller buffers; the chart (corvaneHistoryChart) calls them with its state.
#include <cstdint>

#include "historydata.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"

struct tagFuquanIndex;

// The statistics of a marked interval, handed to the statistics window with WM_INTERVAL_STATS.
struct tagPreiodCountInfo {
    int32_t minuteFlag;      // 1 in minute periods
    int32_t startDate;       // YYYYMMDD of the first bar
    int32_t endDate;
    int32_t startTime;       // seconds of the day (0 in daily periods)
    int32_t endTime;
    int32_t barCount;        // last - first + 1
    double previousClose;    // close of the bar before the first (the first's own at bar 0)
    double endClose;
    double highest;
    double lowest;           // a low of 0 is passed over
    double averagePrice;     // amount / volume x 10^decimals; 0 without volume
    double change;           // end close - previous close
    double changeRatio;      // change / previous close; 0 when either is 0
    double amplitude;        // (highest - lowest) / lowest; 0 when equal or lowest is 0
    int64_t volume;
    int64_t amount;
    int32_t decimals;
};

namespace historychart {

// Position of a date in a date-ordered array of daily (minute = 0) or minute bars. count < 1
// gives 0. A date after the last bar gives the last index, before the first bar 0; an equal
// date its index; otherwise the nearer earlier bar with nearestHigh set, else the nearer later.
QUORWB_API long GetIndexFromDate_min(long count, long date, const void* bars, int nearestHigh, int minute);

// 10^decimals for 0..7.
QUORWB_API double PriceDivisor(int decimals);
// A price times a factor, cut toward zero and held within the 32-bit range.
QUORWB_API int32_t AdjustPrice(int32_t price, double factor);

// Adjustment modes.
enum { kAdjustNone = 0, kAdjustForward = 1, kAdjustBackward = 2 };
// Multiplies the prices of the bars of every interval by its factor (forward or backward by
// mode); bars outside every interval and mode 0 stay as loaded.
QUORWB_API void AdjustDaily(tagHistoryData* bars, int count, const tagFuquanIndex* intervals, int mode);
QUORWB_API void AdjustMinute(tagMinuteDataBase* bars, int count, const tagFuquanIndex* intervals, int mode);

// Adjusted, period-converted bars: out receives at most `capacity` bars; returns the count.
// Daily periods 100..104 (day, week, month, quarter, year); minute periods 1..240 with the
// market's sessions (bar times in seconds).
QUORWB_API int ShowDaily(const tagHistoryData* in, int count, int period, const tagFuquanIndex* intervals, int mode,
                         tagHistoryData* out, int capacity);
// True when ShowDaily would give the bars as they are (the day period, nothing to adjust by):
// a caller may then use them without the copy.
QUORWB_API bool ShowDailyAsIs(int period, const tagFuquanIndex* intervals, int mode);
QUORWB_API int ShowMinute(int market, const tagMinuteDataBase* in, int count, int period,
                          const tagFuquanIndex* intervals, int mode, tagMinuteDataBase* out, int capacity);

// Advances i (main) and j (overlay) to the next pair of bars that match; returns max(i, j).
QUORWB_API long getNextpos(const tagHistoryData* main, const tagHistoryData* overlay, long& i, long& j, int mainCount,
                           int overlayCount, int flag);
QUORWB_API long getNextpos(const tagMinuteDataBase* main, const tagMinuteDataBase* overlay, long& i, long& j,
                           int mainCount, int overlayCount, int flag);
// Whether a minute bar of an overlay stands for the same minute as a main bar: same date and
// time, or the same time in the evening or after-midnight part (session byte 1 or 3) on the
// neighbouring date, where two markets may date one night differently.
QUORWB_API bool SameMinute(const tagMinuteDataBase& main, const tagMinuteDataBase& overlay);
// The overlay's bars placed at the positions of the main bars of the same date (minute: same
// minute): out[k] matches main[k], empty bars where the overlay has none. Returns mainCount (0
// when the main's first bar is empty).
QUORWB_API int AlignDaily(const tagHistoryData* main, int mainCount, const tagHistoryData* overlay, int overlayCount,
                          tagHistoryData* out);
QUORWB_API int AlignMinute(const tagMinuteDataBase* main, int mainCount, const tagMinuteDataBase* overlay,
                           int overlayCount, tagMinuteDataBase* out);

// Statistics of the bars first..last (inclusive, positions in `bars`); false when they are
// equal, one is negative, or no bar lies in range.
QUORWB_API bool CountDaily(const tagHistoryData* bars, int count, int first, int last, int decimals,
                           tagPreiodCountInfo* info);
QUORWB_API bool CountMinute(const tagMinuteDataBase* bars, int count, int first, int last, int decimals,
                            tagPreiodCountInfo* info);

}  // namespace historychart
