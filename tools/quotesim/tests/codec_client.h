/*
 * Builds a decoded mirror of instruments, snapshots and minute bars that a test can compare with
 * the server's own records. Order matters: TakeCodeList comes first, because tick and minute items
 * are decoded against the instrument record, then full snapshots, then the increments that build
 * on them. TakeTicks and TakeMinutes share Walk, which cuts an item area into items and hands each
 * to a decoding callback. Failures come back as assertion results naming the spot, and whatever
 * was decoded before the failure stays in the maps.
 */
#pragma once
// A small terminal-side reader for the tests: takes code-list replies, subscription answers and
// pushes apart with quorzipunit's bounded readers, the way the terminal reads them, and keeps
// what it decoded by market and list position.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quormarkets.h"
#include "quorrecords.h"
#include "quorzipunit.h"

namespace codecclient {

// Does no bounds check, so callers test the size first. The copy is needed because fields sit at
// unaligned offsets such as 2.
inline uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    memcpy(&v, bytes.data() + at, 4);
    return v;
}

using Key = std::pair<int, int>;   // market, list position

// Filled as soon as the reply is long enough, so it can be inspected even when the list itself is
// then rejected.
struct CodeListHead {
    uint8_t market;
    uint32_t version, capacity, count;
};

class Client {
public:
    // Reads one code-list reply; the records replace the market's list.
    ::testing::AssertionResult TakeCodeList(const std::string& reply, CodeListHead* head) {
        // The packed list starts at offset 18, and even an empty list has one byte there, hence 19
        // as the least size.
        if (reply.size() < 19) return ::testing::AssertionFailure() << "reply of " << reply.size() << " bytes";
        head->market = (uint8_t)reply[0];
        head->version = U32(reply, 2);
        head->capacity = U32(reply, 6);
        head->count = U32(reply, 10);
        // This market value is accepted on the head alone: nothing is decoded and instruments
        // stays as it was.
        if (head->market == 0xF4) return ::testing::AssertionSuccess();
        // Comes before count sizes the vector and is narrowed to int32_t, so an absurd count fails
        // here and not in the allocation.
        if (head->count > head->capacity || head->capacity > 8191)
            return ::testing::AssertionFailure() << "count " << head->count << " capacity " << head->capacity;
        std::vector<tagStockBaseIndex> records(head->count, tagStockBaseIndex{});
        if (!head->count)
            return reply.size() == 19 ? ::testing::AssertionSuccess()
                                      : ::testing::AssertionFailure() << "empty list in " << reply.size() << " bytes";
        const int32_t used = unzip_codelist_bounded(head->market, records.data(), (int32_t)sizeof(tagStockBaseIndex),
                                                    (int32_t)head->count,
                                                    reinterpret_cast<const unsigned char*>(reply.data()) + 18,
                                                    reply.size() - 18);
        if (used < 0) return ::testing::AssertionFailure() << "the packed list does not decode";
        // The list must end exactly where the reply does: in a reply of 118 bytes the decoder has
        // to use 100.
        if (18 + (size_t)used != reply.size())
            return ::testing::AssertionFailure() << "list of " << used << " bytes in a reply of " << reply.size();
        // Keyed by the record's own listPos, not by its place in the reply. A position sent again
        // is overwritten; one this reply does not name keeps its earlier entry.
        for (const tagStockBaseIndex& r : records) instruments[{head->market, r.listPos}] = r;
        return ::testing::AssertionSuccess();
    }

    // Null when the position is unknown. The pointer leads into the map, so a later code list can
    // change the record behind it.
    const tagStockBaseIndex* Find(int market, int listPos) const {
        auto it = instruments.find({market, listPos});
        return it == instruments.end() ? nullptr : &it->second;
    }

    // Walks an item area of `length` bytes at `at`: every item must decode and fill its length.
    // `full` reads snapshots (0x20002), otherwise increments (0x20003). Returns the keys decoded.
    ::testing::AssertionResult TakeTicks(const std::string& payload, size_t at, bool full, std::vector<Key>* keys) {
        return Walk(payload, at, [&](uint32_t header, const unsigned char* item, size_t avail) {
            const int market = (int)HeaderMarket(header), pos = (int)HeaderListPos(header);
            const tagStockBaseIndex* instrument = Find(market, pos);
            if (!instrument) return false;
            const Key key{market, pos};
            tagMARKETDATABase record = full ? tagMARKETDATABase{} : snapshots[key];
            if (!full && !snapshots.count(key)) return false;   // an increment needs a snapshot
            int32_t n;
            // The market picks the decoder family, with commodity taking whatever is neither stock
            // nor futures; full then picks the snapshot or the increment variant.
            if (QuorIsStockMarket(market)) {
                n = full ? unzip_snapshot_client_bounded(kDate, item, avail, &record, instrument)
                         : unzip_snapshot_incre_bounded(kDate, item, avail, &record, instrument, 1);
            } else if (QuorIsFuturesMarket(market)) {
                n = full ? unzip_future_client_bounded(kDate, item, avail, &record, instrument)
                         : unzip_future_incre_bounded(kDate, item, avail, &record, instrument, 1);
            } else {
                n = full ? unzip_commodity_client_bounded(kDate, item, avail, &record, instrument)
                         : unzip_commodity_incre_bounded(kDate, item, avail, &record, instrument, 1);
            }
            // The decoder must use up exactly the length the item states. Walk has already found
            // that length positive, so a negative decoder result fails here too.
            if (n != zip_item_length(item, avail)) return false;
            // Decoding worked on a copy, written back only now, so a failed item cannot leave a
            // half-updated snapshot.
            snapshots[key] = record;
            keys->push_back(key);
            return true;
        });
    }

    ::testing::AssertionResult TakeMinutes(const std::string& payload, size_t at, std::vector<Key>* keys) {
        return Walk(payload, at, [&](uint32_t header, const unsigned char* item, size_t avail) {
            const int market = (int)HeaderMarket(header), pos = (int)HeaderListPos(header);
            const tagStockBaseIndex* instrument = Find(market, pos);
            if (!instrument) return false;
            // Starts from zero rather than from the bar kept before: unlike a tick increment, a
            // minute item does not build on an earlier one.
            tagMinuteDataBase bar = {};
            int32_t index = -1;
            const int32_t n =
                unzip_minutedata_bounded(market, StockType(*instrument), &bar, kDate, &index, item, avail);
            if (n != zip_item_length(item, avail)) return false;
            minutes[{market, pos}] = bar;
            minuteIndexes[{market, pos}] = index;
            keys->push_back({market, pos});
            return true;
        });
    }

    // Handed to each tick and minute decoder. It is fixed, so payloads of a market that has moved
    // to another trading day are still decoded under this date.
    static constexpr int32_t kDate = 20261211;
    std::map<Key, tagStockBaseIndex> instruments;
    std::map<Key, tagMARKETDATABase> snapshots;
    std::map<Key, tagMinuteDataBase> minutes;
    // Written together with minutes, under the same keys: the index the decoder reported for that
    // bar.
    std::map<Key, int32_t> minuteIndexes;

private:
    // `at`: offset of the u32 length L of the item area, which follows it.
    template <class F>
    ::testing::AssertionResult Walk(const std::string& payload, size_t at, F&& take) {
        if (payload.size() < at + 4) return ::testing::AssertionFailure() << "no item-area length";
        const size_t length = U32(payload, at);
        // The area has to end with the payload: at offset 4, a length of 30 requires 4 + 4 + 30 =
        // 38 bytes. Missing and trailing bytes both fail.
        if (at + 4 + length != payload.size())
            return ::testing::AssertionFailure() << "item area of " << length << " in " << payload.size() << " bytes";
        const unsigned char* items = reinterpret_cast<const unsigned char*>(payload.data()) + at + 4;
        size_t offset = 0;
        while (offset < length) {
            const int32_t n = zip_item_length(items + offset, length - offset);
            // Rejecting zero as well guarantees that offset advances and the loop ends.
            if (n <= 0) return ::testing::AssertionFailure() << "item at " << offset << " overruns the area";
            uint32_t header;
            memcpy(&header, items + offset, 4);
            // The callback gets the item's own length as its limit, not the rest of the area, so a
            // decoder cannot run on into the next item.
            if (!take(header, items + offset, (size_t)n))
                return ::testing::AssertionFailure() << "item at " << offset << " (market " << HeaderMarket(header)
                                                     << ", position " << HeaderListPos(header) << ") does not decode";
            offset += (size_t)n;
        }
        return ::testing::AssertionSuccess();
    }
};

// The fields a full snapshot and its increments carry (the reader derives the rest).
inline ::testing::AssertionResult SameSnapshot(const tagMARKETDATABase& got, const tagMARKETDATABase& want,
                                               bool book) {
// Returns from the enclosing function at the first difference. The field is printed as written, so
// an array element appears as bidPrice[i], without its index value.
#define CHECK_FIELD(f)                                                                            \
    if (got.f != want.f) return ::testing::AssertionFailure() << #f << ": " << got.f << " instead of " << want.f;
    CHECK_FIELD(time) CHECK_FIELD(preClose) CHECK_FIELD(open) CHECK_FIELD(high) CHECK_FIELD(low)
    CHECK_FIELD(last) CHECK_FIELD(volume) CHECK_FIELD(amount) CHECK_FIELD(tradeDate)
    CHECK_FIELD(market)
    if (book) {
        // Five price levels a side, compared only when the caller asks for the book.
        for (int i = 0; i < 5; ++i) {
            CHECK_FIELD(bidPrice[i]) CHECK_FIELD(askPrice[i]) CHECK_FIELD(bidVolume[i]) CHECK_FIELD(askVolume[i])
        }
    }
    return ::testing::AssertionSuccess();
}

// averagePrice counts only when average is set; the other fields are compared in each case, and
// the first mismatch is the one reported.
inline ::testing::AssertionResult SameMinute(const tagMinuteDataBase& got, const tagMinuteDataBase& want,
                                             bool average) {
    CHECK_FIELD(time) CHECK_FIELD(open) CHECK_FIELD(high) CHECK_FIELD(low) CHECK_FIELD(close)
    CHECK_FIELD(volume) CHECK_FIELD(amount) CHECK_FIELD(dayVolume) CHECK_FIELD(dayAmount)
    CHECK_FIELD(refPrice) CHECK_FIELD(tradeDate)
    if (average) CHECK_FIELD(averagePrice)
    return ::testing::AssertionSuccess();
#undef CHECK_FIELD
}

}  // namespace codecclient
