#include "codec_payloads.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "quormarkets.h"
#include "quorzipunit.h"

namespace quotesim {

namespace {

constexpr int32_t kOpeningMinute = 342000 / 600;   // 09:30
constexpr size_t kItemRoom = 600;                  // one packed snapshot or minute bar at most
constexpr size_t kCodeListRoomPerRecord = 120;
constexpr int32_t kCodeListSpare = 100;            // room for symbols the client adds itself

uint8_t TypeOf(const Instrument& in) {
    if (QuorIsStockMarket(in.market)) return in.index ? kTypeIndex : kTypeStock;
    if (QuorIsFuturesMarket(in.market)) return kTypeFutures;
    return kTypePreciousMetal;
}

int32_t MultiplierOf(const Instrument& in) {
    if (QuorIsStockMarket(in.market)) return 1;
    if (QuorIsFuturesMarket(in.market)) return 10;
    return in.market == 7 ? 1000 : 1;
}

// Wide text to the ANSI code page in at most `room` - 1 bytes, never splitting a double-byte
// character; always terminated.
void ToAnsi(const wchar_t* text, char* out, size_t room) {
    char buffer[128] = {};
    int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, (int)sizeof buffer - 1, nullptr, nullptr);
    size_t length = n > 0 ? strlen(buffer) : 0;
    size_t keep = 0;
    while (keep < length) {
        const size_t step = ::IsDBCSLeadByte((BYTE)buffer[keep]) ? 2 : 1;
        if (keep + step > room - 1) break;
        keep += step;
    }
    memcpy(out, buffer, keep);
    out[keep] = '\0';
}

// The wide fields of the record sit at odd offsets: written as bytes.
void PutWide(tagStockBaseIndex& record, size_t offset, const wchar_t* text, size_t units) {
    std::vector<wchar_t> copy(units, L'\0');
    for (size_t i = 0; i + 1 < units && text[i]; ++i) copy[i] = text[i];
    memcpy(reinterpret_cast<uint8_t*>(&record) + offset, copy.data(), units * sizeof(wchar_t));
}

template <class T>
void Append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
void PutAt(std::string& out, size_t at, T value) {
    memcpy(&out[at], &value, sizeof value);
}

void AppendItem(std::string& items, const unsigned char* bytes, int32_t length) {
    if (length > 0) items.append(reinterpret_cast<const char*>(bytes), (size_t)length);
}

// Subscription answers: item count, length of the item area, items.
std::string Batch(uint32_t count, const std::string& items) {
    std::string out;
    Append(out, count);
    Append(out, (uint32_t)items.size());
    return out + items;
}

// Pushes: length of the item area, items.
std::string Push(const std::string& items) {
    std::string out;
    Append(out, (uint32_t)items.size());
    return out + items;
}

int32_t ZipFull(uint32_t listPos, const tagMARKETDATABase& record, const tagStockBaseIndex& instrument,
                unsigned char* out, size_t room) {
    const uint8_t market = (uint8_t)StockMarket(instrument);
    if (QuorIsStockMarket(market)) return zip_snapshot_client_bounded(listPos, &record, &instrument, out, room);
    if (QuorIsFuturesMarket(market)) return zip_future_client_bounded(listPos, &record, &instrument, out, room);
    return zip_commodity_client_bounded(listPos, &record, &instrument, out, room);
}

int32_t ZipIncrement(uint32_t listPos, uint8_t market, const tagMARKETDATABase& before,
                     const tagMARKETDATABase& after, unsigned char* out, size_t room) {
    if (QuorIsStockMarket(market)) return zip_snapshot_incre_bounded(listPos, &before, &after, out, room);
    if (QuorIsFuturesMarket(market)) return zip_future_incre_bounded(listPos, &before, &after, out, room);
    return zip_commodity_incre_bounded(listPos, &before, &after, out, room);
}

int32_t ZipMinute(const tagStockBaseIndex& instrument, const tagMinuteDataBase& bar, unsigned char* out,
                  size_t room) {
    return zip_minutedata_bounded(StockMarket(instrument), StockType(instrument), instrument.listPos, &bar,
                                  MinuteIndexOf(bar), out, room);
}

}  // namespace

std::vector<size_t> MarketMembers(uint8_t market) {
    const auto& set = Instruments();
    std::vector<size_t> members;
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i].market == market) members.push_back(i);
    // Ascending code order: the stock markets' lists are searched by halving.
    std::sort(members.begin(), members.end(),
              [&](size_t a, size_t b) { return strcmp(set[a].code, set[b].code) < 0; });
    return members;
}

tagStockBaseIndex InstrumentRecord(size_t index) {
    const Instrument& in = Instruments().at(index);
    tagStockBaseIndex r = {};
    r.key = (uint64_t)in.market | (uint64_t)TypeOf(in) << 8 | (uint64_t)(in.decimals & 7) << 16;
    strncpy(r.code, in.code, sizeof r.code - 1);
    ToAnsi(in.name, r.name, sizeof r.name);
    wchar_t wideCode[16] = {};
    for (size_t i = 0; i < 15 && in.code[i]; ++i) wideCode[i] = (wchar_t)(unsigned char)in.code[i];
    PutWide(r, offsetof(tagStockBaseIndex, wcode), wideCode, 15);
    PutWide(r, offsetof(tagStockBaseIndex, wname), in.name, 21);
    r.preClose = in.preClose;
    r.multiplier = MultiplierOf(in);
    // travels with futures; stock readers set it
    if (QuorIsStockMarket(in.market) || QuorIsFuturesMarket(in.market)) r.futuresValue6 = 1;
    if (QuorIsFuturesMarket(in.market)) {
        r.preSettle = in.preClose;
        r.limitUp = in.preClose + in.preClose / 10;
        r.limitDown = in.preClose - in.preClose / 10;
        // The product is the code's leading letters ("AU" of "AU2606").
        for (size_t i = 0; i < sizeof r.productCode - 1 && isalpha((unsigned char)in.code[i]); ++i)
            r.productCode[i] = in.code[i];
    }
    const std::vector<size_t> members = MarketMembers(in.market);
    r.listPos = (uint16_t)(std::find(members.begin(), members.end(), index) - members.begin());
    return r;
}

int32_t CodeListVersion(const MarketModel& market) { return market.tradeDate() * 100; }

int32_t MinuteIndexOf(const tagMinuteDataBase& bar) { return std::max<int32_t>(bar.time / 600 - kOpeningMinute, 0); }

CodecPayloadProvider::CodecPayloadProvider() {
    const auto& set = Instruments();
    for (size_t i = 0; i < set.size(); ++i) {
        records_.push_back(InstrumentRecord(i));
        lastMarket_ = std::max(lastMarket_, set[i].market);
    }
    sent_.assign(set.size(), tagMARKETDATABase{});
    known_.assign(set.size(), false);
}

std::string CodecPayloadProvider::CodeList(const MarketModel& market, uint8_t marketId, int32_t version) {
    (void)version;   // the whole list goes out; the client keeps its copy when the versions agree
    std::string reply(kCodeListHeadSize, '\0');
    if (marketId > lastMarket_ || marketId > kZipMaxMarket) {
        reply[0] = (char)kCodeListEndMarket;
        reply.resize(kCodeListMinReply, '\0');
        return reply;
    }
    std::vector<tagStockBaseIndex> list;
    for (size_t i : MarketMembers(marketId)) list.push_back(records_[i]);
    const int32_t count = (int32_t)list.size();
    std::vector<unsigned char> packed((size_t)count * kCodeListRoomPerRecord + 16);
    const int32_t written = count ? zip_codelist_bounded(list.data(), (int32_t)sizeof(tagStockBaseIndex), count,
                                                         packed.data(), packed.size())
                                  : 0;
    if (written < 0) return {};   // no reply rather than a list the client would misread
    reply[0] = (char)marketId;
    PutAt(reply, 2, CodeListVersion(market));
    PutAt(reply, 6, (uint32_t)std::min<int32_t>(count + kCodeListSpare, kZipMaxCodeListCount));
    PutAt(reply, 10, (uint32_t)count);
    reply.append(reinterpret_cast<const char*>(packed.data()), (size_t)written);
    if (reply.size() < kCodeListMinReply) reply.resize(kCodeListMinReply, '\0');
    return reply;
}

std::string CodecPayloadProvider::TickSnapshots(const MarketModel& market,
                                                const std::vector<tagSubscribeItem>& items) {
    std::string packed;
    uint32_t count = 0;
    unsigned char item[kItemRoom];
    for (const tagSubscribeItem& s : items) {
        if (s.action != kSubscribeActionAdd) continue;
        char code[sizeof s.code + 1] = {};
        memcpy(code, s.code, sizeof s.code);
        const int index = FindInstrument(s.market, code);
        if (index < 0) continue;   // not in any code list: the client could not place it
        const tagStockBaseIndex& instrument = records_[(size_t)index];
        const tagMARKETDATABase& now = market.Snapshot((size_t)index);
        int32_t n = ZipFull(instrument.listPos, now, instrument, item, sizeof item);
        if (n < 0) n = zip_empty_marketdata(s.market, instrument.listPos, item);
        AppendItem(packed, item, n);
        ++count;
        sent_[(size_t)index] = now;
        known_[(size_t)index] = true;
    }
    return count ? Batch(count, packed) : std::string();
}

std::string CodecPayloadProvider::MinuteBars(const MarketModel& market, const std::vector<tagSubscribeItem>& items) {
    std::string packed;
    uint32_t count = 0;
    unsigned char item[kItemRoom];
    for (const tagSubscribeItem& s : items) {
        if (s.action != kSubscribeActionAdd) continue;
        char code[sizeof s.code + 1] = {};
        memcpy(code, s.code, sizeof s.code);
        const int index = FindInstrument(s.market, code);
        if (index < 0) continue;
        const tagStockBaseIndex& instrument = records_[(size_t)index];
        int32_t n = ZipMinute(instrument, market.Minute((size_t)index), item, sizeof item);
        if (n < 0) n = zip_empty_minutedata(s.market, instrument.listPos, item);
        AppendItem(packed, item, n);
        ++count;
    }
    return count ? Batch(count, packed) : std::string();
}

std::string CodecPayloadProvider::TickIncrement(const MarketModel& market, const std::vector<size_t>& instruments) {
    std::string packed;
    unsigned char item[kItemRoom];
    for (size_t index : instruments) {
        if (index >= records_.size()) continue;
        const tagStockBaseIndex& instrument = records_[index];
        const tagMARKETDATABase& now = market.Snapshot(index);
        tagMARKETDATABase before = sent_[index];
        if (!known_[index]) {   // nothing sent yet: the update carries every field
            before = tagMARKETDATABase{};
            before.market = now.market;
        }
        const int32_t n = ZipIncrement(instrument.listPos, (uint8_t)StockMarket(instrument), before, now, item,
                                       sizeof item);
        if (n < 0) continue;   // an increment has no empty form: this one is left out
        AppendItem(packed, item, n);
        sent_[index] = now;
        known_[index] = true;
    }
    return packed.empty() ? std::string() : Push(packed);
}

std::string CodecPayloadProvider::MinuteIncrement(const MarketModel& market,
                                                  const std::vector<size_t>& instruments) {
    std::string packed;
    unsigned char item[kItemRoom];
    for (size_t index : instruments) {
        if (index >= records_.size()) continue;
        const int32_t n = ZipMinute(records_[index], market.Minute(index), item, sizeof item);
        if (n > 0) AppendItem(packed, item, n);
    }
    return packed.empty() ? std::string() : Push(packed);
}

std::string CodecPayloadProvider::DailyBars(size_t instrument, const std::vector<tagHistoryData>& bars) {
    if (instrument >= records_.size() || bars.empty()) return {};
    // Twice the records' size is ample: a packed bar is shorter than its record.
    std::string packed(bars.size() * 2 * sizeof(tagHistoryData), '\0');
    int32_t n = zip_hisdata_bounded(StockType(records_[instrument]), bars.data(), (int32_t)bars.size(),
                                    reinterpret_cast<unsigned char*>(&packed[0]), packed.size());
    packed.resize(n > 0 ? (size_t)n : 0);
    return packed;
}

}  // namespace quotesim
