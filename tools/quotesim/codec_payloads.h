#pragma once
// The payload provider of quotesim built on the market-data codec: code lists, full snapshots,
// minute bars and the incremental pushes, each packed with quorzipunit's own writers in the reply
// layouts the terminal reads.
//
// Reply layouts (all integers little-endian):
// - code list (cmd_codelist): +0 u8 market id (0xF4: no market with this id or above), +1 zero,
//   +2 u32 version, +6 u32 capacity (room for instruments, count <= capacity <= 8191),
//   +10 u32 count, +14 four zero bytes, +18 the packed records; never shorter than 19 bytes.
// - full snapshots (cmd_marketsubscribe) and minute bars (cmd_minutesubscribe):
//   +0 u32 item count, +4 u32 length L of the item area, +8 the items.
// - pushed ticks (cmd_publishmarket) and minute updates (cmd_publishminute):
//   +0 u32 L, +4 the items.
// An item is a header word (market id, position in the market's code list, body length) and its
// packed body; the items of a batch follow one another with nothing between them.
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"
#include "quotesim.h"

namespace quotesim {

constexpr uint8_t kCodeListEndMarket = 0xF4;
constexpr size_t kCodeListHeadSize = 18;   // the packed records start here
constexpr size_t kCodeListMinReply = 19;
constexpr size_t kBatchHeadSize = 8;       // subscription answers: count, L
constexpr size_t kPushHeadSize = 4;        // pushes: L

// Instrument type bytes of the key word.
enum : uint8_t { kTypeStock = 0, kTypeIndex = 3, kTypeFutures = 5, kTypePreciousMetal = 10 };

// The code-list record of instrument `index` of Instruments(): key word (market, type byte,
// price decimals), code, name in the ANSI code page (at most 20 bytes), wide code and name,
// reference values and its position in its market's list (lists are in ascending code order).
tagStockBaseIndex InstrumentRecord(size_t index);
// Positions in Instruments() of the members of one market, in list order.
std::vector<size_t> MarketMembers(uint8_t market);
// The version every code list carries: the model's trade date x 100, as the keep-alive reports it.
int32_t CodeListVersion(const MarketModel& market);
// Minute slot of a bar: minutes since the model's opening (09:30), 0 for the first bar.
int32_t MinuteIndexOf(const tagMinuteDataBase& bar);

// Not thread-safe by itself: the server calls it only with the market model locked.
class CodecPayloadProvider : public PayloadProvider {
public:
    CodecPayloadProvider();

    std::string CodeList(const MarketModel& market, uint8_t marketId, int32_t version) override;
    std::string TickSnapshots(const MarketModel& market, const std::vector<tagSubscribeItem>& items) override;
    std::string MinuteBars(const MarketModel& market, const std::vector<tagSubscribeItem>& items) override;
    // Each increment takes a client from the state last sent for the instrument (its full
    // snapshot or the previous increment) to the model's current state.
    std::string TickIncrement(const MarketModel& market, const std::vector<size_t>& instruments) override;
    std::string MinuteIncrement(const MarketModel& market, const std::vector<size_t>& instruments) override;
    // Daily bars packed by the instrument's type byte, as the terminal unpacks them.
    std::string DailyBars(size_t instrument, const std::vector<tagHistoryData>& bars) override;

private:
    std::vector<tagStockBaseIndex> records_;   // by position in Instruments()
    std::vector<tagMARKETDATABase> sent_;      // the snapshot clients hold, by position
    std::vector<bool> known_;                  // a snapshot or increment went out
    uint8_t lastMarket_ = 0;                   // highest market id with instruments
};

}  // namespace quotesim
