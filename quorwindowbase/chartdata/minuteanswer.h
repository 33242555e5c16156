#pragma once
// The minute chart's readers of server answers, free of windows and files: the minute-data answer
// (0x20007) and the chunked tick history (0x20031), each read within the bytes it came in.
#include <cstddef>
#include <cstdint>

#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace minutechart {

constexpr int kDaySlots = 1440;   // minutes of a calendar day
constexpr size_t kMinuteAnswerHead = 34;

// ---- the minute-data answer (0x20007) ---------------------------------------------------------------

// The head of an answer, read within the block's size.
struct MinuteAnswer {
    int market = -1;
    char code[16] = {};          // always terminated
    int32_t date = 0;            // 0: the market's last trade date
    int32_t fromMinute = 0;      // slot of the first record, 0..1439
    bool forming = false;        // the last record is the minute still forming
    const uint8_t* packed = nullptr;
    uint32_t length = 0;         // bytes at packed, within the block
    bool damaged = false;        // the records were unusable and are left out (length 0)
};
// False for a block too short for its head, a market outside 0..29 or a code without a
// terminator in its 15 bytes: nothing says whose answer it is. An answer whose records run past
// the block or whose from-minute lies outside 0..1439 is read as an answer without records
// (damaged), so that it still counts as the answer to its request.
QUORWB_API bool ParseMinuteAnswer(const char* block, size_t size, MinuteAnswer* out);

// Decodes the packed records one after another into day[from], day[from + 1], ...; stops at slot
// 1439, at the end of the bytes, or at the first record that cannot be read. Returns the number
// of records stored; *mismatches counts records whose own minute index was not their slot.
QUORWB_API int DecodeMinuteRecords(int market, int type, int32_t date, const MinuteAnswer& answer,
                                   tagMinuteDataBase* day, int* mismatches);

// ---- chunked tick history (0x20031) -------------------------------------------------------------

// One chunk as it arrives, read within the block's size.
struct SerialChunk {
    int market = -1;
    char code[16] = {};
    tagMARKETDATABase base = {};
    bool trailers = false;       // every record is followed by 4 more bytes
    bool more = false;           // further chunks follow
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};
constexpr size_t kSerialChunkHead = 722;
// False for a block shorter than its head or than the chunk length it announces, or a code that
// is not terminated within its 15 bytes.
QUORWB_API bool ParseSerialChunk(const char* block, size_t size, SerialChunk* out);

// Replays gathered tick records on `snapshot` (the base snapshot of the series) and hands every
// resulting snapshot to `each` in order. Records are walked by their header's length; a record
// that cannot be applied ends the replay. Returns the snapshots handed on.
template <class Each>
int ReplaySerial(const uint8_t* bytes, size_t length, bool trailers, int32_t tradeDate,
                 const tagStockBaseIndex& record, tagMARKETDATABase* snapshot, Each&& each);
QUORWB_API int ApplySerialRecord(const uint8_t* item, size_t itemLength, int32_t tradeDate,
                                 const tagStockBaseIndex& record, tagMARKETDATABase* snapshot);
QUORWB_API int32_t SerialItemLength(const uint8_t* at, size_t avail);

template <class Each>
int ReplaySerial(const uint8_t* bytes, size_t length, bool trailers, int32_t tradeDate,
                 const tagStockBaseIndex& record, tagMARKETDATABase* snapshot, Each&& each) {
    int done = 0;
    size_t at = 0;
    while (at < length) {
        const int32_t n = SerialItemLength(bytes + at, length - at);
        if (n <= 0) break;
        if (!ApplySerialRecord(bytes + at, (size_t)n, tradeDate, record, snapshot)) break;
        at += (size_t)n;
        if (trailers) {
            if (length - at < 4) break;
            at += 4;
        }
        each(*snapshot);
        ++done;
    }
    return done;
}

}  // namespace minutechart
