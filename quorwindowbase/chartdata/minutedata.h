#pragma once
// The minute chart's data layer, free of windows: one-day buffers of 1440 minute records, the
// minute files of a day, the minute-data request and the bounded reading of its answer, and the
// chunked tick history (0x20031) gathered and replayed into a day. The chart module
// (corvaneMinuteChart) owns the state and calls these; tests call them directly.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "minuteanswer.h"
#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace minutechart {

constexpr size_t kDayBytes = (size_t)kDaySlots * sizeof(tagMinuteDataBase);   // 326,880
constexpr int kMaxDays = 10;                                             // days a chart shows at most
constexpr int kShownSlots = kMaxDays * kDaySlots;                        // 14,400
constexpr size_t kShownBytes = (size_t)kShownSlots * sizeof(tagMinuteDataBase);
constexpr size_t kSerialBufferBytes = 0x400000;                          // 4 MiB of chunked ticks
// Stock exchanges (markets 0 and 1) open their day with this many call-auction minutes.
constexpr int kAuctionSlots = 11;
constexpr int kMinuteRequestBytes = 30;

// Minutes of a trading day (the slots a day fills) of a market; 0 for markets without a table
// entry (17 and above), which the chart does not load.
QUORWB_API int MinutesPerDay(int market);
inline bool IsStockExchange(int market) { return market == 0 || market == 1; }

// A block of the memory library, released when the owner goes. Move-only.
class QUORWB_API MinuteBlock {
public:
    MinuteBlock() = default;
    // A zero-filled block of `bytes`; empty() when it cannot be had.
    explicit MinuteBlock(size_t bytes);
    ~MinuteBlock();
    MinuteBlock(MinuteBlock&& other) noexcept;
    MinuteBlock& operator=(MinuteBlock&& other) noexcept;
    MinuteBlock(const MinuteBlock&) = delete;
    MinuteBlock& operator=(const MinuteBlock&) = delete;

    bool empty() const { return data_ == nullptr; }
    size_t size() const { return size_; }
    char* data() const { return data_; }
    tagMinuteDataBase* records() const { return reinterpret_cast<tagMinuteDataBase*>(data_); }
    void Zero();

private:
    void Release();
    char* data_ = nullptr;
    size_t size_ = 0;
};

// "market_code", the key of every per-instrument map of the chart (market 0, code 600000 give
// "0_600000").
QUORWB_API std::string InstrumentKey(const tagStockBaseIndex& record);
QUORWB_API std::string InstrumentKey(int market, const char* code);
// The market id before the first "_" of a key; -1 when there is none.
QUORWB_API int KeyMarket(const std::string& key);
// The code of a record as a terminated string (the record's field need not be terminated).
QUORWB_API std::string RecordCode(const tagStockBaseIndex& record);

// ---- minute files --------------------------------------------------------------------------------

// The file of one instrument's day: today's (the market's last trade date) in cache\minute, any
// other day under data\<prefix><code>\minute\<yyyymm>\. Empty when the market has no prefix or
// the code cannot be part of a file name. With createFolder the dated folder (or cache\minute)
// is made when missing.
QUORWB_API std::wstring MinuteFilePath(const tagStockBaseIndex& record, long date, long lastTradeDate,
                                       bool createFolder);
// Reads a day file into `day` (1440 records, zeroed first); returns the whole records the file
// holds (n = size / 227), 0 when it is missing or empty. A short read leaves the rest zero.
QUORWB_API int ReadMinuteFile(const std::wstring& path, tagMinuteDataBase* day);
// Writes records [from, from + count) of `day` at their places in the file, creating it: true when
// all of them were written.
QUORWB_API bool WriteMinuteFile(const std::wstring& path, const tagMinuteDataBase* day, int from, int count);

// ---- the minute-data request and answer (0x20007) ---------------------------------------------------

// The 30-byte request: market, code, date, held slots, 0, incremental flag, 0.
QUORWB_API void BuildMinuteRequest(const tagStockBaseIndex& record, long date, int held, bool incremental,
                                   uint8_t out[kMinuteRequestBytes]);

// Filled slots of a day: the first slot below `minutes` whose time is 0, or `minutes`.
QUORWB_API int FilledSlots(const tagMinuteDataBase* day, int minutes);

// ---- today's minutes in the quote store ---------------------------------------------------------------

// The store keeps, per instrument, the minutes of its market's last trade date at their slots; the
// K-line builds its minute periods' today from them. The minute side keeps them there: whatever
// holds a fresher today (an answer, a merged tick) puts it in.
//
// Today's leading filled slots of the instrument from the store into `day` (1440 slots, zeroed
// first); returns how many, 0 when the store holds none of today.
QUORWB_API int TodayFromStore(const tagStockBaseIndex& record, tagMinuteDataBase* day);
// Puts the filled slots of today's day buffer `day` (1440 slots) into the store, replacing what it
// held of the instrument. False when there is nothing to put or the store refuses it.
QUORWB_API bool PutTodayInStore(const tagStockBaseIndex& record, const tagMinuteDataBase* day);
// Folds a pushed snapshot into the store's today of the instrument. False, and nothing changed,
// when the store holds none of today: a lone tick would stand for the whole day.
QUORWB_API bool MergeTickIntoStore(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot);

// ---- chunked tick history (0x20031) -------------------------------------------------------------

// Gathers the chunks of one instrument's tick history. A chunk that does not fit, a chunk of
// another instrument, or an unreadable chunk breaks the chain: the updates after a gap would
// apply to the wrong snapshot, so such a series is dropped whole.
class QUORWB_API SerialGatherer {
public:
    enum Result { kPending, kComplete, kDropped };
    // Takes one chunk (its head is parsed here); kComplete when the last chunk of an unbroken
    // series arrived (series() then holds it until Reset), kDropped when the series ended broken.
    Result Add(const char* block, size_t size);
    const SerialChunk& first() const { return first_; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(buffer_.data()); }
    size_t fill() const { return fill_; }
    void Reset();

private:
    MinuteBlock buffer_;
    size_t fill_ = 0;
    bool started_ = false;
    bool broken_ = false;
    SerialChunk first_;
};

// ---- the title record -----------------------------------------------------------------------------

struct TitleNumbers {
    int direction;
    double lastPrice;   // in price units
    double change;
    double changeRatio;
};
// Direction, last price and change in price units, and change ratio of a last price against a
// previous close; a previous close of 0 gives ratio 0.
QUORWB_API TitleNumbers TitleFromPrices(int64_t last, int64_t previousClose, int decimals);
// What the record's fourth field carries: the minute chart reports its last price there, the
// history chart the change.
enum class TitleValue { kChange, kLastPrice };
// Posts WM_CHART_TITLE_INFO (wParam 1) with a new title record of the instrument to the title bar:
// with a snapshot its direction, `value` and change ratio, without one the no-quote flag. The
// title bar frees the record; one that cannot be posted is freed here. Nothing without a title bar.
QUORWB_API void PostTitleRecord(HWND titleBar, const tagStockBaseIndex& record, const tagMARKETDATABase* snapshot,
                                TitleValue value = TitleValue::kChange);

// The title a chart's ticks inside a live block give: the title bar shows only the last of them,
// so the chart holds it and posts it once, at the block's end.
class HeldTitle {
public:
    void Hold(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot) {
        record_ = record;
        snapshot_ = snapshot;
        held_ = true;
    }
    // A title posted meanwhile is newer than the one held.
    void Drop() { held_ = false; }
    // Takes the held title out; false when none is held.
    bool Take(tagStockBaseIndex* record, tagMARKETDATABase* snapshot) {
        if (!held_) return false;
        held_ = false;
        *record = record_;
        *snapshot = snapshot_;
        return true;
    }

private:
    bool held_ = false;
    tagStockBaseIndex record_{};
    tagMARKETDATABase snapshot_{};
};

}  // namespace minutechart
