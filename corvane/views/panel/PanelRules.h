#pragma once
// The quote panel's rules that need no window: which layout a kind of instrument gets, how the
// server's tick history and market-breadth answers are read (bounded: both come off the network),
// and the small texts of the display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"

namespace panel {

inline int KindOf(const tagStockBaseIndex& r) { return (int)((r.key >> 8) & 0xFF); }
inline int MarketOf(const tagStockBaseIndex& r) { return (int)(r.key & 0xFF); }
inline int DecimalsOf(const tagStockBaseIndex& r) { return (int)((r.key >> 16) & 0x7); }

// Layout of a kind: index 0..4 and suffix; false for kinds that keep the layout shown before
// (1, 2, 4, 12 and above).
bool LayoutForKind(int kind, int* index, const wchar_t** suffix);

// The tick history answer (0x20008): +16 u8 trailer flag, +17 i32 L, +21 L bytes of packed
// snapshots, the first full, the others increments on it, each followed by 4 skipped bytes when
// the flag is set. Only the instrument asked for is accepted: the first record's header word must
// name `market` and `position` (a late answer for the instrument shown before fills nothing).
// L is held to the block, every item to its declared length, and decoding stops at the first item
// that does not decode or names another instrument.
struct TickHistory {
    bool forCurrent = false;                  // the answer names the instrument on show
    bool otherInstrument = false;             // a readable answer that names another instrument
    bool damaged = false;                     // the block does not hold what it declares
    std::vector<tagMARKETDATABase> snapshots; // decoded in order (up to the damage, if any)
};
// `lookup(market, position, record)` returns the market's trade date or -1 (unknown instrument).
typedef long (*RecordLookup)(int market, int position, tagStockBaseIndex& record, void* context);
TickHistory DecodeTickHistory(const unsigned char* data, size_t size, int market, int position,
                              RecordLookup lookup, void* context);

// The market breadth answer (0x2000C), 63 bytes: +1 code, +16 i32 (0 no data), +35 i64 bid sum,
// +43 i64 ask sum, +51 advancing, +55 declining, +59 unchanged. False for a short block, no data
// or another code.
struct Breadth {
    int64_t bids = 0, asks = 0;
    int32_t up = 0, down = 0, flat = 0;
};
bool ParseBreadth(const unsigned char* data, size_t size, const char* code, Breadth* out);

// Texts of the breadth fields: the bid/ask difference as "+12.34%" ("-" when both sums are 0),
// and the sign of the difference for its colour.
std::wstring BreadthRatioText(int64_t bids, int64_t asks);

// "%02d:%02d:%02d" of a time in tenths of a second.
std::wstring TickTimeText(int32_t tenths);
// Trade nature 0..7 ("多开" ... "空换"); null for any other byte.
const wchar_t* NatureText(int nature);
// Ceil(volume / 100) of a stock's volume in shares, as lots.
int64_t LotsRoundedUp(int64_t shares);
// Price limit of a stock: reference x 1.05/0.95 for names with "ST", else 1.1/0.9, rounded half up.
int64_t StockLimit(int32_t reference, const char* name, bool up);
// The sign (-1, 0, 1) of value against reference.
inline int Sign(int64_t value, int64_t reference) { return value > reference ? 1 : value < reference ? -1 : 0; }
// "%.2f" with "+" before positives and "%" after.
std::wstring PercentText(double value);

}  // namespace panel
