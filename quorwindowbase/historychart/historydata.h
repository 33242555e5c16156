#pragma once
// The history chart's data layer, free of windows: the period table, the daily files and the
// daily-history exchange (0x20021), today's bar from a snapshot, the minute day files and the
// minute-period exchange (0x20030), and the buffers of bars. The chart module
// (corvaneHistoryChart) owns the state and calls these; tests call them directly.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chartfiles.h"
#include "historyanswer.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace historychart {

constexpr int kMaxPanes = 6;
using chartdata::kMaxOverlays;

// ---- periods ---------------------------------------------------------------------------------------

// Period values by period index (0..15). 0 marks the two places that the menu fills with
// separators: no period.
constexpr int kPeriodCount = 16;
QUORWB_API int PeriodValue(int index);
// True for an index whose entry names a period.
inline bool ValidPeriodIndex(int index) { return PeriodValue(index) != 0; }
// 100..104 are daily bars and longer; every other period (1..240 minutes, the two-, three- and
// four-hour bars included) is built from minute bars.
inline bool IsMinutePeriod(int value) { return value > 0 && (value < 100 || value > 104); }
// Minutes per bar of a period value: the value itself for minute periods, else 1.
inline int MinutesPerBar(int value) { return IsMinutePeriod(value) ? value : 1; }

// ---- a block of the memory library ----------------------------------------------------------------

// A zero-filled block of `count` records of T, released when the owner goes. Move-only.
// The block is reserved at its full count but its pages stay untouched (and out of the working
// set) until a record on them is written, so a chart holding a few hundred bars costs a few
// hundred bars of memory whatever the count.
template <class T>
class Bars {
public:
    Bars() = default;
    explicit Bars(int count);
    ~Bars();
    Bars(Bars&& other) noexcept : data_(other.data_), capacity_(other.capacity_) {
        other.data_ = nullptr;
        other.capacity_ = 0;
    }
    Bars& operator=(Bars&& other) noexcept;
    Bars(const Bars&) = delete;
    Bars& operator=(const Bars&) = delete;

    T* data() const { return data_; }
    T& operator[](int i) const { return data_[i]; }
    int capacity() const { return capacity_; }
    bool empty() const { return data_ == nullptr; }
    // Every record zero again, and no longer resident; false when the block is gone (no memory
    // to have its pages again: the buffer is then empty).
    bool Zero();

private:
    T* data_ = nullptr;
    int capacity_ = 0;
};

// ---- keys ----------------------------------------------------------------------------------------

// "market_code" of an instrument (the completeness marks and the answers' key).
QUORWB_API std::string StockKey(const tagStockBaseIndex& record);
QUORWB_API std::string StockKey(int market, const char* code);
// The code of a record as a terminated string.
QUORWB_API std::string CodeOf(const tagStockBaseIndex& record);

// ---- daily files ---------------------------------------------------------------------------------

// <home>data\<prefix><code>\daily\<prefix><code>.quote; empty when the market has no prefix or
// the code cannot be part of a file name. With createFolder the folder is made when missing.
QUORWB_API std::wstring DailyFilePath(const tagStockBaseIndex& record, bool createFolder);

// What a daily file gave.
struct DailyLoad {
    bool opened = false;
    int records = 0;           // whole records in the file
    int32_t lastDate = 0;      // date of the newest stored record before the last trade date; 0 none
    int kept = 0;              // bars written to `out`
};
// Reads a daily file into out[0..capacity) oldest first, keeping the newest bars when there are
// more. Left out: records whose status byte is not 0, records dated the last trade date (today's
// bar comes from the snapshot), records of zero volume (except for type 11), and records whose
// date does not follow the one before (a damaged or twice-written file).
QUORWB_API DailyLoad ReadDailyFile(const std::wstring& path, int type, int32_t lastTradeDate, tagHistoryData* out,
                                   int capacity);
// Appends to the file, in order, the bars dated after its newest record and before the last
// trade date, so overlapping answers add no duplicate and today's unfinished bar never reaches
// the file. A torn record at the end is written over. Returns the bars written, -1 when the
// file cannot be opened.
QUORWB_API int AppendDailyFile(const std::wstring& path, const tagHistoryData* bars, int count,
                               int32_t lastTradeDate);

// Bars of an answer that go into the chart's buffer: status 0, not dated the last trade date,
// volume not 0 (except type 11), dated after the buffer's last bar.
QUORWB_API bool UsableDailyBar(const tagHistoryData& bar, int type, int32_t lastTradeDate, int32_t after);

// Appends `add` bars to a buffer of `*count` bars, keeping the newest `capacity` of them.
template <class T>
void AppendKeepNewest(T* buffer, int* count, int capacity, const T* add, int addCount);

// ---- the daily-history exchange (0x20021) -----------------------------------------------------------

constexpr int kHistoryRequestBytes = 27;
QUORWB_API void BuildHistoryRequest(int market, const char* code, int32_t firstDate,
                                    uint8_t out[kHistoryRequestBytes]);

// ---- today's bar ---------------------------------------------------------------------------------

// Today's bar of an instrument from its snapshot; false when there is none yet (before the
// market's first trading second, a snapshot whose status byte is 1, no volume yet except for
// type 11). A snapshot never written (its first 227 bytes zero) gives a flat bar at the
// record's reference price. `firstSeconds` is the market's first trading second.
QUORWB_API bool TodayBar(const tagMARKETDATABase& snapshot, const tagStockBaseIndex& record, int firstSeconds,
                         int32_t lastTradeDate, tagHistoryData* out);

// ---- minute days ------------------------------------------------------------------------------------

// Minutes of a trading day of a market; markets without a table entry count 240, so an estimate
// of held minutes always grows.
QUORWB_API int DayMinutes(int market);
// <home>data\<prefix><code>\minute\<yyyymm>\<prefix><code>_<date>.quote; empty for a market
// without a prefix or a code that cannot be part of a file name. With createFolder the month
// folder is made when missing.
QUORWB_API std::wstring MinuteDayPath(const tagStockBaseIndex& record, long date, bool createFolder);
// Reads a day file's whole records (at most 1440); empty when it is missing.
QUORWB_API std::vector<tagMinuteDataBase> ReadMinuteDay(const std::wstring& path, bool* exists);
// Writes records at their slots (byte offset slot x 227), creating the file: true when written.
QUORWB_API bool WriteMinuteDay(const std::wstring& path, const tagMinuteDataBase* day, int from, int count);
// The usable minutes of one day, in place: times from tenths to seconds; empty slots (date or
// time 0) left out; the stock markets' (0 and 1) minutes before 09:25:00 left out; leading
// records with status 1 left out up to the first of status 0; leading minutes without an open
// price set flat at their reference price.
QUORWB_API void PrepareMinuteDay(int market, std::vector<tagMinuteDataBase>* day);

// ---- the minute-period exchange (0x20030) -----------------------------------------------------------

constexpr int kPeriodRequestBytes = 54;
constexpr int kMaxRequestDates = 8;
// Dates newest first; at most eight are taken.
QUORWB_API void BuildPeriodMinuteRequest(int market, const char* code, const std::vector<int32_t>& dates,
                                         uint8_t out[kPeriodRequestBytes]);
// ---- implementation of the templates -----------------------------------------------------------------

QUORWB_API void* BarsAllocate(size_t bytes);
QUORWB_API void BarsRelease(void* block);
// Gives a block of BarsAllocate fresh zero pages in place (its written pages go back to the
// system); false when the pages could not be had again, and the block must then be released.
QUORWB_API bool BarsRenew(void* block, size_t bytes);

template <class T>
Bars<T>::Bars(int count) {
    if (count <= 0) return;
    data_ = static_cast<T*>(BarsAllocate((size_t)count * sizeof(T)));
    capacity_ = data_ ? count : 0;
}
template <class T>
Bars<T>::~Bars() {
    BarsRelease(data_);
}
template <class T>
Bars<T>& Bars<T>::operator=(Bars&& other) noexcept {
    if (this != &other) {
        BarsRelease(data_);
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.capacity_ = 0;
    }
    return *this;
}
template <class T>
bool Bars<T>::Zero() {
    if (!data_) return false;
    if (BarsRenew(data_, (size_t)capacity_ * sizeof(T))) return true;
    BarsRelease(data_);
    data_ = nullptr;
    capacity_ = 0;
    return false;
}

template <class T>
void AppendKeepNewest(T* buffer, int* count, int capacity, const T* add, int addCount) {
    if (!buffer || !count || capacity <= 0 || !add || addCount <= 0) return;
    int have = std::max(0, std::min(*count, capacity));
    if (addCount >= capacity) {
        memcpy(static_cast<void*>(buffer), add + (addCount - capacity), (size_t)capacity * sizeof(T));
        *count = capacity;
        return;
    }
    const int drop = std::max(0, have + addCount - capacity);
    if (drop > 0) {
        memmove(static_cast<void*>(buffer), buffer + drop, (size_t)(have - drop) * sizeof(T));
        have -= drop;
    }
    memcpy(static_cast<void*>(buffer + have), add, (size_t)addCount * sizeof(T));
    *count = have + addCount;
}

}  // namespace historychart
