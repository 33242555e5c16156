/*
 * Turns pushed tick and minute payloads into store records and queue announcements. Both decoders
 * check the command and find the item area, then pass a lambda to Walk, which locates each
 * instrument, calls the lambda and decides whether to go on. A decoded record goes into the store
 * first and into the ring next, and the resulting slot is then announced. Ticks can build on the
 * stored snapshot, whereas minutes are decoded from an empty record.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "PayloadDecoders.h"
#include "ServerReplies.h"

#include <cstring>

#include "quordatacache.h"
#include "quorzipunit.h"

namespace {

using FullDecoder = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*, const tagStockBaseIndex*);
using IncrementDecoder = int32_t (*)(int32_t, const unsigned char*, size_t, tagMARKETDATABase*,
                                     const tagStockBaseIndex*, uint8_t);

// Markets 0 and 1 are stocks, 2 to 6 futures, the rest commodities.
FullDecoder FullFor(int market) {
    if (market <= 1) return &unzip_snapshot_client_bounded;
    if (market <= 6) return &unzip_future_client_bounded;
    return &unzip_commodity_client_bounded;
}
// The market ranges must match those in FullFor, because an increment is applied to a record that
// the full decoder of the same market may have filled.
IncrementDecoder IncrementFor(int market) {
    if (market <= 1) return &unzip_snapshot_incre_bounded;
    if (market <= 6) return &unzip_future_incre_bounded;
    return &unzip_commodity_incre_bounded;
}

// kSkipped loses one item and the walk goes on behind it; kDamaged ends the walk, since the
// positions of the following items can no longer be relied on.
enum class Item { kAnnounced, kSkipped, kDamaged };

// An item whose instrument the store knows: where it is, what it is, and the market's trade date.
struct Located {
    const unsigned char* at;
    size_t length;
    PayloadItem word;
    tagStockBaseIndex stock;
    long tradeDate;
};

// The walk shared by both kinds: `one` decodes an item whose instrument was found; an item of an
// unknown market or position is skipped by its length.
template <class DecodeOne>
DecodeResult Walk(const PayloadItems& area, const DecodeBetween* between, DecodeOne one) {
    DecodeResult result;
    size_t off = 0;
    while (off < area.length) {
        PayloadItem read;
        if (!payloadItemAt(area, off, read)) {   // the item runs past the end of what the server said it sent
            ++result.dropped;
            break;
        }
        // The trade date starts at -1, the value that also stands for an instrument not found. A
        // market out of range therefore takes the same path as an unknown position, without the
        // store being asked.
        Located item = {read.at, read.length, read, {}, -1};
        Item outcome = Item::kSkipped;
        if (item.word.market < kQuorMarketSlots)
            item.tradeDate = _dataQuote->GetStockByIndex(item.word.market, item.word.position, item.stock);
        if (item.tradeDate != -1) outcome = one(item);
        if (outcome == Item::kDamaged) {
            // Items behind the damaged one are not counted. With three items of which the second
            // is damaged, the result is announced 1, dropped 1.
            ++result.dropped;
            break;
        }
        if (outcome == Item::kAnnounced) ++result.announced;
        else ++result.dropped;
        off += item.length;
        // Runs after the counts have been raised, and not for skipped items, so the callback sees
        // the item just announced included.
        if (outcome == Item::kAnnounced && between && between->afterItem) between->afterItem(between->context, result);
    }
    return result;
}

}  // namespace

DecodeResult decodeTickPayload(uint32_t command, const char* payload, size_t size) {
    return decodeTickPayload(command, payload, size, DecodeBetween{nullptr, nullptr});
}

DecodeResult decodeTickPayload(uint32_t command, const char* payload, size_t size, const DecodeBetween& between) {
    const bool full = command == cmd_marketsubscribe;
    PayloadItems area;
    if ((!full && command != cmd_publishmarket) || !_dataQuote || !findPayloadItems(payload, size, full, area)) return {};
    return Walk(area, &between, [full](const Located& item) {
        const PayloadItem& w = item.word;
        const unsigned char* at = item.at;
        const size_t length = item.length;
        tagMARKETDATABase record = {};
        long slot = 0;
        if (full && w.body == 0) {
            // Nothing traded yet: announced with slot 0 so that a subscriber knows it is there.
        } else {
            int32_t used;
            if (full) {
                used = FullFor(w.market)((int32_t)item.tradeDate, at, length, &record, &item.stock);
            } else {
                // An increment needs the previous snapshot as its base. Without one it cannot be
                // applied, and the item is skipped until a full record has been stored.
                if (_dataQuote->GetMarketSnapShotByIndex(w.market, w.position, record) != 1) return Item::kSkipped;
                used = IncrementFor(w.market)((int32_t)item.tradeDate, at, length, &record, &item.stock, 1);
            }
            // A codec failure costs only this item, as its declared length still leads to the
            // next. Both tests stand before the store calls, so a rejected record never replaces a
            // good one.
            if (used < 0) return Item::kSkipped;
            if ((size_t)used != length) return Item::kDamaged;
            _dataQuote->SetMarketSnapShotByIndex(w.market, w.position, record);
            slot = _dataQuote->cacheMktSnapshot(&w.word, record);
        }
        // For an empty full item the record is still all zero, so version 0 and slot 0 are
        // announced.
        quor_updateHQTickVersion(full ? 1 : 0, w.market, const_cast<char*>(item.stock.code), record.version,
                                 (unsigned long)slot);
        return Item::kAnnounced;
    });
}

DecodeResult decodeMinutePayload(uint32_t command, const char* payload, size_t size) {
    return decodeMinutePayload(command, payload, size, DecodeBetween{nullptr, nullptr});
}

DecodeResult decodeMinutePayload(uint32_t command, const char* payload, size_t size, const DecodeBetween& between) {
    const bool full = command == cmd_minutesubscribe;
    PayloadItems area;
    if ((!full && command != cmd_publishminute) || !_dataQuote || !findPayloadItems(payload, size, full, area)) return {};
    return Walk(area, &between, [full](const Located& item) {
        const PayloadItem& w = item.word;
        tagMinuteDataBase record = {};
        int32_t value = 0;
        long slot = 0;
        // Only a full item may come without a body. Full and update otherwise take the same path,
        // with no stored record read first.
        if (!(full && w.body == 0)) {
            const int32_t used = unzip_minutedata_bounded(w.market, StockType(item.stock), &record,
                                                          (int32_t)item.tradeDate, &value, item.at, item.length);
            if (used < 0) return Item::kSkipped;
            if ((size_t)used != item.length) return Item::kDamaged;
            _dataQuote->SetMinuteSnapShotByIndex(w.market, w.position, record);
            slot = _dataQuote->cacheMinSnapshot(&w.word, record);
        }
        // Announces the value the codec returned beside the record, where ticks use the record's
        // own version. It stays 0 for an empty full item.
        quor_updateHQMinuteVersion(full ? 1 : 0, w.market, const_cast<char*>(item.stock.code), value,
                                   (unsigned long)slot);
        return Item::kAnnounced;
    });
}
