#pragma once
// Small worlds for the live session's tests: a market of a few instruments in the quote store,
// packed tick and minute items built with the codec's own writers, and the announcements the
// decoders leave on the communication library's queues.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "quorbytes.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorzipunit.h"
#include "testkit.h"

void ResetQuoteStore();

namespace live {

constexpr int kSpot = 7;          // commodity codec
constexpr int kTradeDate = 20261211;

// Market `market` with `count` instruments "C0", "C1", ... (type byte 10, two decimals), each with
// an empty snapshot and minute snapshot unless told otherwise.
inline void SetUpMarket(int market, int count, bool snapshots = true) {
    std::vector<tagStockBaseIndex> records((size_t)count);
    for (int i = 0; i < count; ++i) {
        tagStockBaseIndex& r = records[(size_t)i];
        memset(&r, 0, sizeof r);
        r.key = (uint64_t)market | (uint64_t)10 << 8 | (uint64_t)2 << 16;
        snprintf(r.code, sizeof r.code, "C%d", i);
        r.preClose = 10000;
        r.listPos = (uint16_t)i;
    }
    _dataQuote->SetStockCodeList(market, records.data(), count, count + 10);
    _dataQuote->SetLastTradeDate(market, kTradeDate);
    std::vector<tagMARKETDATABase> snaps((size_t)count);
    std::vector<tagMinuteDataBase> minutes((size_t)count);
    memset(snaps.data(), 0, snaps.size() * sizeof snaps[0]);
    memset(minutes.data(), 0, minutes.size() * sizeof minutes[0]);
    _dataQuote->SetMarketSnapShot(market, snapshots ? snaps.data() : nullptr, snapshots ? count : 0,
                                  snapshots ? count + 10 : 0);
    _dataQuote->SetMinuteSnapShot(market, minutes.data(), count, count + 10);
}

inline tagMARKETDATABase Snapshot(int market, int32_t last, int32_t volume = 100) {
    tagMARKETDATABase s;
    memset(&s, 0, sizeof s);
    s.market = (uint8_t)market;
    s.time = 340000;
    s.preClose = 10000;
    s.open = 10000;
    s.high = last > 10000 ? last : 10000;
    s.low = last < 10000 ? last : 10000;
    s.last = last;
    s.volume = volume;
    s.amount = (int64_t)volume * last;
    return s;
}

inline std::string FullItem(int market, uint32_t position, int32_t last) {
    unsigned char out[1024];
    const tagMARKETDATABase s = Snapshot(market, last);
    const int32_t n = zip_commodity_client_bounded(position, &s, nullptr, out, sizeof out);
    return std::string(reinterpret_cast<char*>(out), n > 0 ? (size_t)n : 0);
}

inline std::string IncrementItem(int market, uint32_t position, int32_t fromLast, int32_t toLast) {
    unsigned char out[1024];
    const tagMARKETDATABase before = Snapshot(market, fromLast), after = Snapshot(market, toLast, 200);
    const int32_t n = zip_commodity_incre_bounded(position, &before, &after, out, sizeof out);
    return std::string(reinterpret_cast<char*>(out), n > 0 ? (size_t)n : 0);
}

inline std::string EmptyItem(int market, uint32_t position) {
    unsigned char out[4];
    zip_empty_marketdata(market, position, out);
    return std::string(reinterpret_cast<char*>(out), 4);
}

inline std::string MinuteItem(int market, uint32_t position, int32_t minuteIndex, int32_t close) {
    tagMinuteDataBase bar;
    memset(&bar, 0, sizeof bar);
    bar.time = 340000;
    bar.open = bar.high = bar.low = 10000;
    bar.close = close;
    bar.high = close > 10000 ? close : 10000;
    bar.volume = 5;
    bar.refPrice = 10000;
    unsigned char out[1024];
    const int32_t n = zip_minutedata_bounded(market, 10, position, &bar, minuteIndex, out, sizeof out);
    return std::string(reinterpret_cast<char*>(out), n > 0 ? (size_t)n : 0);
}

inline std::string EmptyMinuteItem(int market, uint32_t position) {
    unsigned char out[4];
    zip_empty_minutedata(market, position, out);
    return std::string(reinterpret_cast<char*>(out), 4);
}

// A payload: full answers (0x20002, 0x20015) with a count word first, pushes without; L is the
// items' length unless given.
inline std::string Payload(bool full, const std::string& items, long declared = -1) {
    std::string out;
    if (full) quor::AppendU32(out, 1);
    quor::AppendU32(out, declared < 0 ? (uint32_t)items.size() : (uint32_t)declared);
    return out + items;
}

// A block of the memory library holding the bytes, as the communication thread delivers them.
inline char* Block(const std::string& bytes) {
    char* block = quor_memory_malloc((long)bytes.size());
    if (block && !bytes.empty()) memcpy(block, bytes.data(), bytes.size());
    return block;
}

inline std::vector<tagSubscribeItem> DrainTicks() {
    std::vector<tagSubscribeItem> out;
    tagSubscribeItem item;
    while (quor_popSubscribeHQTickData(item)) out.push_back(item);
    return out;
}

inline std::vector<tagSubscribeItem> DrainMinutes() {
    std::vector<tagSubscribeItem> out;
    tagSubscribeItem item;
    while (quor_popSubscribeHQMinuteData(item)) out.push_back(item);
    return out;
}

// The texts of the store's status messages (WM_STATUS_TEXT with a status-ring slot) that a
// recorder window received, in order.
inline std::vector<std::wstring> StatusTexts(const testkit::RecorderWindow& window) {
    std::vector<std::wstring> out;
    for (const auto& m : window.messages()) {
        if (m.msg != WM_STATUS_TEXT || m.wParam != QUOR_STATUS_COMMON_DATA || !_commonData) continue;
        std::wstring title, text;
        unsigned long id;
        if (_commonData->GetStatusSlot((int)m.lParam, title, text, id)) out.push_back(text);
    }
    return out;
}

}  // namespace live
