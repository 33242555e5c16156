#pragma once
// The answers quotesim sends, built from the universe and the live market with the codec's own
// writers, in the layouts the terminal's readers expect. tools/quotesim/PROTOCOL.md describes
// each one; the functions here are its implementation and take the request bytes as they came.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "market.h"
#include "quorbytes.h"
#include "quorrecords.h"
#include "quorwire.h"
#include "universe.h"

namespace quotesim {

constexpr uint8_t kNoMoreMarkets = 0xF4;     // first byte of a code list or snapshot head past the last market
constexpr size_t kCodeListHeadSize = 18;     // the packed records start here
constexpr size_t kCodeListMinReply = 19;
constexpr size_t kLastMarketHeadSize = 21;
constexpr size_t kLastMarketMinReply = 22;
constexpr int32_t kCodeListSpare = 100;      // room for symbols the terminal adds itself
constexpr size_t kChunkRecordBytes = 1000000;   // a reference-data chunk inflates to at most 1 MiB

// The code-list record of an instrument, as the terminal's code-list reader fills it.
tagStockBaseIndex InstrumentRecord(const Instrument& in);

// ---- start-up downloads --------------------------------------------------------------------------
// Code list of one market: the whole list, the head alone when `heldVersion` is the served one,
// or a head marked "no further market". `incremental` marks the list as incremental (flag 1).
std::string CodeListReply(const MarketModel& model, int market, int32_t heldVersion, bool incremental);
// Last snapshots of one market in the short form; the head alone when both versions are held.
std::string LastMarketReply(const MarketModel& model, int market, uint32_t heldA, uint32_t heldB);
uint32_t SnapshotVersion(const MarketModel& model, int market);
// Master codes (part 1: markets 0 and 1, part 2: the others), finance base: whole cache-file
// images, with empty parts the terminal already holds.
std::string MasterCodesReply(const Universe& u, uint32_t heldA, uint32_t heldB, uint32_t version);
std::string FinanceBaseReply(const Universe& u, uint32_t held, uint32_t version);
// The records of the chunked kinds, whole: seeds (39 bytes), dividends (55), components (42).
std::string SeedRecords(const Universe& u);
std::string DividendRecords(const Universe& u);
std::string ComponentRecords(const Universe& u);
// Chunks {version, more, length, zlib} of whole records, at most `chunkRecords` a chunk; one
// empty chunk when `held` is the served version.
std::vector<std::string> Chunks(const std::string& records, size_t recordSize, size_t chunkRecords, uint32_t held,
                                uint32_t version);

// ---- lists, charts and the quote panel -------------------------------------------------------------
std::string ListPageReply(const MarketModel& model, const std::string& request);
std::string MinuteDataReply(const MarketModel& model, const std::string& request);
std::vector<std::string> PeriodMinuteReplies(const MarketModel& model, const std::string& request);
std::string Prev100Reply(const MarketModel& model, const std::string& request);
std::string BreadthReply(const MarketModel& model, const std::string& request);
// Daily history parts (0x20021 and 0x20036): the 27 request bytes, more flag, count, 1, bars.
// `packer`, when set and not answering empty, packs a part's bars instead of the codec.
using DailyPacker = std::function<std::string(const Instrument&, const std::vector<tagHistoryData>&)>;
std::vector<std::string> DailyHistoryReplies(const MarketModel& model, const std::string& request, int partBars,
                                             bool fromInclusive,
                                             const DailyPacker& packer = nullptr);
// Serial answers: ticks (0x20031) or minutes (0x20032) from the version asked for on.
std::vector<std::string> MarketSerialReplies(const MarketModel& model, const std::string& request, size_t chunkBytes);
std::string MinuteSerialReply(const MarketModel& model, const std::string& request);

// ---- subscriptions and pushes ------------------------------------------------------------------------
// Items (header word and packed body) of one instrument.
std::string FullSnapshotItem(const MarketModel& model, uint32_t instrument);
std::string IncrementItem(const MarketModel& model, uint32_t instrument, const tagMARKETDATABase& before);
std::string MinuteItem(const Instrument& in, const tagMinuteDataBase& bar, int slot);
// Subscription answers: count, length of the item area, items. Pushes: length, items.
std::string SubscriptionAnswer(uint32_t count, const std::string& items);
std::string PushPayload(const std::string& items);
// Items of a subscription batch: `count` at `countAt`, items from `itemsAt`, the last possibly one
// byte short (the minute form's declared length); counts are cut to the bytes that came.
std::vector<tagSubscribeItem> ReadSubscribeItems(const std::string& payload, size_t countAt, size_t itemsAt);

// Bounded little-endian reads of request fields; 0 / empty past the end.
using quor::ReadU32;
std::string ReadText(const std::string& bytes, size_t at, size_t width);

}  // namespace quotesim
