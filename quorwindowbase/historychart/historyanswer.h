#pragma once
// The history chart's readers of server answers, free of windows and files: the daily-history
// answer (0x20021) and the minute-period answer (0x20030), each read within the bytes it came in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorrecords.h"
#include "quorwindowbase_api.h"

namespace historychart {

// Bars a chart buffer holds: daily, minute, shown and overlay buffers alike.
constexpr int kBarCapacity = 10240;
constexpr int kDaySlots = 1440;

// ---- the daily-history answer (0x20021) ----------------------------------------------------------

constexpr size_t kHistoryAnswerHead = 36;
struct HistoryAnswer {
    int market = -1;
    char code[16] = {};        // always terminated
    int32_t firstDate = 0;     // echoed from the request
    bool more = false;
    int32_t count = 0;         // bars announced; 0 when the answer holds none or they are unusable
    const uint8_t* packed = nullptr;
    size_t length = 0;         // bytes at packed, within the block
};
// False for a block shorter than the head, a market outside 0..29 or a code without a
// terminator in its 15 bytes. A count below 0 or above the buffer capacity, or more bars than
// bytes, is read as an answer without bars.
QUORWB_API bool ParseHistoryAnswer(const char* block, size_t size, HistoryAnswer* out);
// Decodes the answer's bars (at most answer.count) into `out`; returns the bars decoded, 0 when
// the packed bytes cannot be read.
QUORWB_API int DecodeHistoryAnswer(const HistoryAnswer& answer, int type, std::vector<tagHistoryData>* out);

// ---- the minute-period answer (0x20030) -----------------------------------------------------------

constexpr size_t kPeriodAnswerHead = 34;
struct PeriodAnswer {
    int market = -1;
    char code[16] = {};
    int32_t date = 0;
    int32_t fromMinute = 0;
    int32_t count = 0;
    const uint8_t* packed = nullptr;
    size_t length = 0;
};
// False for a block shorter than the head, a market outside 0..29 or an unterminated code. A
// from-minute outside 0..1439 or a count outside 0..1440 is read as an answer without records.
QUORWB_API bool ParsePeriodAnswer(const char* block, size_t size, PeriodAnswer* out);
// Decodes the records into day[from ...] (1440 slots), at most count and never past slot 1439;
// returns the records stored and counts those whose own minute index was not their slot.
QUORWB_API int DecodePeriodAnswer(const PeriodAnswer& answer, int type, tagMinuteDataBase* day, int* mismatches);

}  // namespace historychart
