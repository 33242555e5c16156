/*
 * Builds the byte payloads of quotesim's answers from the market model, and reads subscription
 * requests. A request is read at fixed offsets, its instrument is looked up in the universe, and
 * the data is packed by the zip_ functions or zlib and put behind a head of fixed size. Heads
 * start zero-filled, so an early return still gives a well-formed answer that carries no data. The
 * minute, tick and serial answers replay the day from its start with a simulator of their own,
 * while lists and single snapshots read the day the model holds. The functions keep no state
 * between calls except the daily-history cache, which has its own lock.
 */
#include "codec_payloads.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "calendar.h"
#include "quormarkets.h"
#include "quorzipunit.h"

namespace quotesim {

namespace {

constexpr size_t kItemRoom = 600;   // one packed snapshot or minute bar at most

// The argument's type sets the width on the wire, which is why callers cast: a size_t passed
// without its cast would add eight bytes in a 64-bit build instead of four.
template <class T>
void Append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Overwrites bytes in place and does not grow the string, so `at` plus the value's size must lie
// within it. Copying bytes also allows the odd offsets that most records have.
template <class T>
void PutAt(std::string& out, size_t at, T value) {
    memcpy(&out[at], &value, sizeof value);
}

// The wide fields of the record sit at odd offsets: written as bytes.
void PutWide(tagStockBaseIndex& record, size_t offset, const std::wstring& text, size_t units) {
    std::vector<wchar_t> copy(units, L'\0');
    // The last unit is kept free, so the text always ends in a zero: a field of 15 units takes 14
    // characters, and longer text is cut.
    for (size_t i = 0; i + 1 < units && i < text.size(); ++i) copy[i] = text[i];
    memcpy(reinterpret_cast<uint8_t*>(&record) + offset, copy.data(), units * sizeof(wchar_t));
}

std::string Zip(const std::string& raw) {
    // The bound is the worst case for this input; compress2 then sets `length` to the bytes really
    // used, and the string is cut to that. A failure gives an empty string.
    uLongf length = compressBound((uLong)raw.size());
    std::string packed(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(raw.data()),
                  (uLong)raw.size(), 9) != Z_OK)
        return {};
    packed.resize(length);
    return packed;
}

// A length of zero or below, a packer's sign that it wrote nothing, becomes an empty string, so
// callers can append the result without testing it.
std::string Item(const unsigned char* bytes, int32_t length) {
    return length > 0 ? std::string(reinterpret_cast<const char*>(bytes), (size_t)length) : std::string();
}

// The family chosen here must match the one in ZipIncrement, because Prev100Reply puts a full item
// and the updates that follow it into one stream.
int32_t ZipFull(const Instrument& in, const tagMARKETDATABase& record, unsigned char* out, size_t room) {
    switch (QuorMarketFamilyOf(in.market)) {
    case QuorMarketFamily::kStock: return zip_snapshot_client_bounded(in.listPos, &record, nullptr, out, room);
    case QuorMarketFamily::kFutures: return zip_future_client_bounded(in.listPos, &record, nullptr, out, room);
    default: return zip_commodity_client_bounded(in.listPos, &record, nullptr, out, room);
    }
}

int32_t ZipIncrement(const Instrument& in, const tagMARKETDATABase& before, const tagMARKETDATABase& after,
                     unsigned char* out, size_t room) {
    switch (QuorMarketFamilyOf(in.market)) {
    case QuorMarketFamily::kStock: return zip_snapshot_incre_bounded(in.listPos, &before, &after, out, room);
    case QuorMarketFamily::kFutures: return zip_future_incre_bounded(in.listPos, &before, &after, out, room);
    default: return zip_commodity_incre_bounded(in.listPos, &before, &after, out, room);
    }
}

// The instrument a request names by market byte and code, or null.
const Instrument* Named(const MarketModel& model, int market, const std::string& code) {
    const int at = model.universe().Find(market, code.c_str());
    return at < 0 ? nullptr : &model.universe().at((size_t)at);
}

// Replays an instrument's day tick by tick up to the market's instant; `each` sees every state.
template <class F>
void ReplayTicks(const MarketModel& model, const Instrument& in, F&& each) {
    // Works on a fresh simulator, so the model's own day is left as it is. Each call costs a
    // replay of the day so far, and before the day's first tick `each` is not called at all.
    DaySimulator day(in, model.TradeDate(in.market));
    while (day.NextTickAt() <= model.now()) {
        // A copy, because Step changes the day's state and `each` needs both sides of the tick.
        const tagMARKETDATABase before = day.snapshot();
        day.Step();
        each(before, day.snapshot());
    }
}

// The slot list of a day answer: complete minutes up to `through` (exclusive) from `from`.
struct DayMinutesAnswer {
    std::string packed;
    int32_t from = 0;
    // Counts the records that were really packed; one the packer refuses is neither in `packed`
    // nor counted.
    int32_t count = 0;
    bool forming = false;
};

// A past day is walked bar by bar with its totals summed here; the current day is replayed tick by
// tick, and the simulator supplies each minute's record complete. Both feed add(), which drops the
// slots before the first one wanted.
DayMinutesAnswer PackDay(const MarketModel& model, const Instrument& in, int32_t date, int32_t fromSlot,
                         bool quietAuction = false) {
    DayMinutesAnswer answer;
    const bool today = date == model.TradeDate(in.market);
    const DayLayout& layout = LayoutOf(in.market);
    // The first slot answered is never before 0. Without the quiet auction minutes it is not
    // before the first traded slot either, so a request from slot 0 then starts at
    // layout.firstTraded.
    answer.from = quietAuction ? std::max(fromSlot, 0) : std::max(fromSlot, layout.firstTraded);
    DayTotals totals;
    unsigned char item[kItemRoom];
    auto add = [&](const tagMinuteDataBase& record, int slot) {
        if (slot < answer.from) return;
        const int32_t n = zip_minutedata_bounded(in.market, in.type, in.listPos, &record, slot, item, sizeof item);
        if (n > 0) answer.packed.append(reinterpret_cast<const char*>(item), (size_t)n), ++answer.count;
    };
    // The stock markets' auction minutes before the 09:25 match trade nothing. The minute chart
    // counts a day's records from slot 0 up to the first empty one, as the live merge fills them,
    // so its answer carries those minutes too: every price at the previous close, no volume.
    auto addQuietMinutes = [&](const DayAnchors& anchors) {
        for (int slot = answer.from; slot < layout.firstTraded; ++slot) {
            const MinuteBar quiet{slot, anchors.preClose, anchors.preClose, anchors.preClose, anchors.preClose, 0, 0, 0};
            add(MinuteRecord(in, anchors, quiet, DayTotals{}), slot);
        }
    };
    if (!today) {
        MinuteWalker walker(in, date);
        if (quietAuction) addQuietMinutes(walker.day());
        MinuteBar bar;
        while (walker.Next(&bar)) {
            // Summed for the skipped slots too, since add() drops a record only after its bar was
            // counted. An answer from slot 100 so carries the same running volume, high and low as
            // an answer for the whole day.
            totals.volume += bar.volume;
            totals.amount += bar.amount;
            totals.high = std::max(totals.high, bar.high);
            // A low of 0 means that no bar was seen yet; taking the minimum with it would keep the
            // day's low at 0.
            totals.low = totals.low ? std::min(totals.low, bar.low) : bar.low;
            add(MinuteRecord(in, walker.day(), bar, totals), bar.slot);
        }
        return answer;
    }
    // Today: the minutes of the live day as the market has them now, the forming one last.
    DaySimulator day(in, date);
    int slot = -1;
    tagMinuteDataBase last{};
    while (day.NextTickAt() <= model.now()) {
        day.Step();
        // Done at the first tick, ahead of any real record, so slots stay in ascending order.
        // Before that tick the answer for the current day is empty.
        if (slot < 0 && quietAuction) addQuietMinutes(Anchors(in, date));
        // A minute's record is complete once a tick falls into another slot, so the previous one
        // is packed at the change. The last one has no successor and is added after the loop.
        if (day.minuteSlot() != slot && slot >= 0) add(last, slot);
        slot = day.minuteSlot();
        last = day.minute();
    }
    if (slot >= 0) {
        auto starts = SlotStarts(in.market, date);
        // One minute is 600 tenths. In a break, or after the close, the last minute has run out
        // and counts as complete, although no later tick has followed it.
        answer.forming = model.now() < (*starts)[(size_t)slot] + 600;
        add(last, slot);
    }
    return answer;
}

}  // namespace

// Ends at the first zero, at the field's width or at the end of the bytes, whichever comes first.
// A request that stops short of the field gives an empty text.
std::string ReadText(const std::string& bytes, size_t at, size_t width) {
    if (at >= bytes.size()) return {};
    const size_t room = std::min(width, bytes.size() - at);
    const char* text = bytes.data() + at;
    return std::string(text, strnlen(text, room));
}

tagStockBaseIndex InstrumentRecord(const Instrument& in) {
    tagStockBaseIndex r = {};
    // Market fills bits 0-7, type bits 8-15, decimals bits 16-18, the flag bit 23 and the contract
    // kind bits 57-58. Market 1, type 3 and 2 decimals, with the rest 0, give 1 + 3 * 256 + 2 *
    // 65536 = 131841.
    r.key = (uint64_t)in.market | (uint64_t)in.type << 8 | (uint64_t)(in.decimals & 7) << 16 |
            (uint64_t)(in.flag23 ? 1 : 0) << 23 | (uint64_t)(in.contractKind & 3) << 57;
    // Takes the full width of the record's field, so the instrument's arrays must be at least as
    // wide as the fields they fill.
    memcpy(r.code, in.code, sizeof r.code);
    memcpy(r.code2, in.code2, sizeof r.code2);
    memcpy(r.name, in.nameAnsi, sizeof r.name);
    memcpy(r.productCode, in.productCode, sizeof r.productCode);
    std::wstring wideCode;
    // Goes through unsigned char so that a byte of 0x80 or more is not sign-extended into a wrong
    // wide character.
    for (const char* c = in.code; *c; ++c) wideCode += (wchar_t)(unsigned char)*c;
    PutWide(r, offsetof(tagStockBaseIndex, wcode), wideCode, 15);
    PutWide(r, offsetof(tagStockBaseIndex, wname), in.name, 21);
    r.listPos = in.listPos;
    r.multiplier = in.multiplier;
    if (QuorIsStockMarket(in.market)) r.futuresValue6 = 1;
    if (QuorIsFuturesMarket(in.market)) r.futuresValue6 = 1;
    return r;
}

std::string CodeListReply(const MarketModel& model, int market, int32_t heldVersion, bool incremental) {
    const Universe& u = model.universe();
    std::string reply(kCodeListHeadSize, '\0');
    const auto& members = u.Market(market);
    // A market out of range or without instruments is answered with kNoMoreMarkets in byte 0 and
    // zeros up to the smallest reply size.
    if (market < 0 || market > kZipMaxMarket || members.empty()) {
        reply[0] = (char)kNoMoreMarkets;
        reply.resize(kCodeListMinReply, '\0');
        return reply;
    }
    const int32_t date = model.TradeDate(market), version = model.MarketVersion(market);
    const int32_t count = (int32_t)members.size();
    reply[0] = (char)market;
    reply[1] = incremental ? 1 : 0;
    PutAt(reply, 2, version);
    // Announces room for more instruments than are listed, capped at the largest count the packer
    // knows; the true count follows at 10.
    PutAt(reply, 6, (uint32_t)std::min<int32_t>(count + kCodeListSpare, kZipMaxCodeListCount));
    PutAt(reply, 10, (uint32_t)count);
    PutAt(reply, 14, (uint32_t)date);   // non-zero: the list is valid
    if (heldVersion == version) {       // nothing new: the head alone, the terminal keeps its copy
        reply.resize(kCodeListMinReply, '\0');
        return reply;
    }
    std::vector<tagStockBaseIndex> list;
    list.reserve(members.size());
    for (uint32_t i : members) {
        tagStockBaseIndex r = InstrumentRecord(u.at(i));
        const DaySimulator& day = model.Day(i);
        r.preClose = day.day().preClose;
        r.preSettle = day.day().preSettle;
        r.preOpenInterest = day.day().preOpenInterest;
        if (u.at(i).limit > 0) {
            // Futures take their limits from the previous settlement, the others from the previous
            // close. The upper limit is rounded down and the lower one up to a whole tick, so both
            // stay inside the band: reference 1234, limit 0.1 and tick 5 give 1357.4, cut to 1355,
            // and 1110.6, raised to 1115.
            const double reference = QuorIsFuturesMarket(market) ? r.preSettle : r.preClose;
            r.limitUp = (int32_t)(std::floor(reference * (1 + u.at(i).limit) / u.at(i).tick) * u.at(i).tick);
            r.limitDown = (int32_t)(std::ceil(reference * (1 - u.at(i).limit) / u.at(i).tick) * u.at(i).tick);
        }
        list.push_back(r);
    }
    std::vector<unsigned char> packed((size_t)count * 120 + 16);
    const int32_t written =
        zip_codelist_bounded(list.data(), (int32_t)sizeof(tagStockBaseIndex), count, packed.data(), packed.size());
    // A failed packing returns an empty string, not a head that promises records which do not
    // follow.
    if (written < 0) return {};
    reply.append(reinterpret_cast<const char*>(packed.data()), (size_t)written);
    if (reply.size() < kCodeListMinReply) reply.resize(kCodeListMinReply, '\0');
    return reply;
}

uint32_t SnapshotVersion(const MarketModel& model, int market) {
    // Minutes begun today: the snapshots change with every minute of trading.
    const SessionState s = MarketSession(market, model.now());
    // Month and day stand above the slot count: trade date 20261211 with 35 slots begun gives 1211
    // * 10000 + 35 = 12110035. Both the date roll and each new minute change the number.
    return (uint32_t)model.TradeDate(market) % 10000 * 10000 + (uint32_t)s.slotsStarted;
}

std::string LastMarketReply(const MarketModel& model, int market, uint32_t heldA, uint32_t heldB) {
    const Universe& u = model.universe();
    std::string reply(kLastMarketHeadSize, '\0');
    const auto& members = u.Market(market);
    if (market < 0 || market > kZipMaxMarket || members.empty()) {
        reply[0] = (char)kNoMoreMarkets;
        reply.resize(kLastMarketMinReply, '\0');
        return reply;
    }
    const uint32_t a = (uint32_t)model.MarketVersion(market), b = SnapshotVersion(model, market);
    reply[0] = (char)market;
    PutAt(reply, 1, a);
    PutAt(reply, 5, b);
    PutAt(reply, 9, (uint32_t)members.size());
    PutAt(reply, 13, (uint32_t)std::min<size_t>(members.size() + kCodeListSpare, kZipMaxCodeListCount));
    PutAt(reply, 17, (uint32_t)model.TradeDate(market));
    // Both versions must match for the records to be left out. A terminal with the current code
    // list but last minute's snapshots holds the right `a` and an old `b`, and gets every member
    // again. The head names the full member count in both cases.
    if (heldA != a || heldB != b) {
        unsigned char item[64];
        for (uint32_t i : members) {
            const int32_t n = zip_marketdata_spohlc(item, &model.Day(i).snapshot());
            reply.append(reinterpret_cast<const char*>(item), (size_t)std::max(n, 0));
        }
    }
    if (reply.size() < kLastMarketMinReply) reply.resize(kLastMarketMinReply, '\0');
    return reply;
}

// tagSecurityMasterCode (127 bytes): i32 market 0, code 10, name 25 (20 bytes), spelling
// abbreviation 45 (21 bytes), instrument type 66 (u8), date text 105 (last trade date of a
// futures contract, empty for the others).
static std::string MasterRecords(const Universe& u, bool stockMarkets) {
    std::string out;
    for (const Instrument& in : u.instruments()) {
        // Markets 0 and 1 make up the first part, all the others the second.
        if ((in.market <= 1) != stockMarkets) continue;
        std::string r(127, '\0');
        PutAt(r, 0, (int32_t)in.market);
        // Code and spelling copy at most one byte less than their fields hold, so a zero always
        // follows them. The name may fill its 20 bytes completely, without a closing zero.
        memcpy(&r[10], in.code, strnlen(in.code, 14));
        memcpy(&r[25], in.nameAnsi, strnlen(in.nameAnsi, 20));
        memcpy(&r[45], in.pinyin, strnlen(in.pinyin, 20));
        r[66] = (char)in.type;
        if (in.expiry) {
            char date[12];
            // Eight digits are copied without the terminator; the zero-filled record supplies it.
            snprintf(date, sizeof date, "%08d", in.expiry);
            memcpy(&r[105], date, 8);
        }
        out += r;
    }
    return out;
}

std::string MasterCodesReply(const Universe& u, uint32_t heldA, uint32_t heldB, uint32_t version) {
    // Each part is judged by its own held version. With heldA current and heldB old, the first
    // length is 0 and only the second part's bytes follow the 16-byte head.
    const std::string part1 = heldA == version ? std::string() : Zip(MasterRecords(u, true));
    const std::string part2 = heldB == version ? std::string() : Zip(MasterRecords(u, false));
    std::string reply;
    Append(reply, version);
    Append(reply, version);
    Append(reply, (uint32_t)part1.size());
    Append(reply, (uint32_t)part2.size());
    return reply + part1 + part2;
}

// tagFinanceDataBase (59 bytes): i32 market 0, code 4, i32 report date 19, f64 total shares 23
// (10,000 shares), f64 float shares 31, f64 earnings per share 39, f64 net assets per share 47,
// i32 listing date 55.
std::string FinanceBaseReply(const Universe& u, uint32_t held, uint32_t version) {
    std::string reply;
    Append(reply, version);
    // The answer is then eight bytes: the version and a length of 0.
    if (held == version) {
        Append(reply, (uint32_t)0);
        return reply;
    }
    std::string records;
    for (const Instrument& in : u.instruments()) {
        if (in.type != kTypeStock) continue;
        // The seed comes from the instrument alone, so its figures do not depend on the other
        // instruments. The draws are taken in a fixed order; a draw added in between would shift
        // the values after it.
        Random r(Mix(in.seed, 31));
        std::string rec(59, '\0');
        PutAt(rec, 0, (int32_t)in.market);
        memcpy(&rec[4], in.code, strnlen(in.code, 14));
        PutAt(rec, 19, (int32_t)20260930);
        // A draw of 0.5 for each figure gives 255000 total shares, 178500 float shares (0.7 of the
        // total), earnings of 0.95 and net assets of 7.
        const double total = std::round(5000 + r.Uniform() * 500000);
        PutAt(rec, 23, total);
        PutAt(rec, 31, std::round(total * (0.4 + 0.6 * r.Uniform())));
        PutAt(rec, 39, std::round((r.Uniform() * 2.5 - 0.3) * 1000) / 1000);
        PutAt(rec, 47, std::round((1 + r.Uniform() * 12) * 1000) / 1000);
        PutAt(rec, 55, TradeDates()[r.Below(400)]);
        records += rec;
    }
    const std::string packed = Zip(records);
    Append(reply, (uint32_t)packed.size());
    return reply + packed;
}

std::string SeedRecords(const Universe& u) {
    std::string out;
    for (const Instrument& in : u.instruments())
        for (const ExRight& e : in.events) {
            std::string r(39, '\0');
            PutAt(r, 0, (int32_t)in.market);
            memcpy(&r[4], in.code, strnlen(in.code, 14));
            PutAt(r, 19, e.date);
            PutAt(r, 23, e.forwardStep);
            // The step and its inverse travel together: a step of 0.8 is written as 0.8 and 1.25.
            // A step must therefore not be 0.
            PutAt(r, 31, 1.0 / e.forwardStep);
            out += r;
        }
    return out;
}

// tagStockDividendData values: cash per share (yuan), bonus shares per share, transferred shares
// per share, ex-right reference price (yuan).
std::string DividendRecords(const Universe& u) {
    std::string out;
    // Walks instruments and events in the same order as SeedRecords and uses the same offsets for
    // market, code and date, so the n-th records of the two describe the same event.
    for (const Instrument& in : u.instruments())
        for (const ExRight& e : in.events) {
            std::string r(55, '\0');
            PutAt(r, 0, (int32_t)in.market);
            memcpy(&r[4], in.code, strnlen(in.code, 14));
            PutAt(r, 19, e.date);
            PutAt(r, 23, e.cash);
            PutAt(r, 31, e.bonus);
            PutAt(r, 39, e.transfer);
            PutAt(r, 47, e.reference);
            out += r;
        }
    return out;
}

// tagComponentMemberData (42 bytes): index code 0 (15 bytes), member code 15 (15 bytes), i32
// member market 30, f64 weight in percent 34.
std::string ComponentRecords(const Universe& u) {
    std::string out;
    for (const Component& c : u.components())
        for (const auto& [member, weight] : c.members) {
            std::string r(42, '\0');
            memcpy(&r[0], c.index.data(), std::min<size_t>(c.index.size(), 14));
            memcpy(&r[15], u.at(member).code, strnlen(u.at(member).code, 14));
            PutAt(r, 30, (int32_t)u.at(member).market);
            PutAt(r, 34, weight);
            out += r;
        }
    return out;
}

std::vector<std::string> Chunks(const std::string& records, size_t recordSize, size_t chunkRecords, uint32_t held,
                                uint32_t version) {
    std::vector<std::string> chunks;
    // A chunk holds whole records, limited by the caller's number and by kChunkRecordBytes, but at
    // least one. `recordSize` must not be 0.
    const size_t per = std::max<size_t>(1, std::min(chunkRecords, kChunkRecordBytes / recordSize)) * recordSize;
    size_t at = 0;
    // Runs at least once, so a holder of the current version, or an empty list, still gets one
    // chunk. 250 records at 100 per chunk go out as 100, 100 and 50, with the more-follows byte at
    // 1, 1 and 0.
    do {
        const size_t n = held == version ? 0 : std::min(per, records.size() - at);
        const std::string packed = n ? Zip(records.substr(at, n)) : std::string();
        at += n;
        std::string chunk;
        Append(chunk, version);
        chunk += (char)(held != version && at < records.size() ? 1 : 0);
        Append(chunk, (uint32_t)packed.size());
        chunks.push_back(chunk + packed);
    } while (held != version && at < records.size());
    return chunks;
}

// List types and the instrument type byte each lists (-1: none).
static int ListedType(int listType) {
    static const int types[] = {0, 3, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12};
    return listType >= 0 && listType < (int)(sizeof types / sizeof types[0]) ? types[listType] : -1;
}

// Sort keys of the list columns: 1 code, 2 change %, 3 last, 4 volume, 5 last-trade volume,
// 6 previous close, 7 open, 8 amount, 9 previous settlement, 12 amplitude; 0 the list's own
// order (codes ascending). Direction 1 puts the largest first.
static double SortValue(const MarketModel& model, uint32_t i, int key) {
    const tagMARKETDATABase& s = model.Day(i).snapshot();
    // Stands in for a previous close of 0 so that the percentages never divide by zero.
    const double reference = s.preClose ? s.preClose : 1;
    switch (key) {
    // An instrument without a trade has last 0 and sorts as unchanged, not as a fall of 100 %. A
    // last of 1050 on a previous close of 1000 gives 5.
    case 2: return s.last ? (s.last - s.preClose) * 100.0 / reference : 0;
    case 3: return s.last;
    case 4: return (double)s.volume;
    case 5: return (double)s.currentVolume;
    case 6: return s.preClose;
    case 7: return s.open;
    case 8: return (double)s.amount;
    case 9: return s.preSettle;
    case 12: return s.low ? (s.high - s.low) * 100.0 / reference : 0;
    default: return 0;
    }
}

std::string ListPageReply(const MarketModel& model, const std::string& request) {
    const Universe& u = model.universe();
    const int listType = request.empty() ? -1 : (uint8_t)request[0];
    const int key = request.size() > 1 ? (uint8_t)request[1] : 0;
    const bool descending = request.size() > 2 && request[2] != 0;
    const uint32_t first = ReadU32(request, 3), wanted = ReadU32(request, 7);
    const int type = ListedType(listType);
    // List type 15 is every futures contract (types 5-9), each entry naming its own type.
    const bool allFutures = listType == 15;
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < u.instruments().size() && (type >= 0 || allFutures); ++i) {
        const Instrument& in = u.at(i);
        if (allFutures) {
            if (in.type >= 5 && in.type <= 9 && strlen(in.code) <= 14) rows.push_back(i);
            continue;
        }
        // The six-character entries cannot carry a longer code: such instruments stay off pages.
        if (in.type == type && (listType <= 3 || strlen(in.code) <= 6)) rows.push_back(i);
    }
    auto byCode = [&](uint32_t a, uint32_t b) {
        const int c = strcmp(u.at(a).code, u.at(b).code);
        return c != 0 ? c < 0 : u.at(a).market < u.at(b).market;
    };
    if (key <= 1) {
        std::sort(rows.begin(), rows.end(), byCode);
        // Only the code column can be turned round; key 0 keeps the ascending order even when the
        // request asks for descending.
        if (key == 1 && descending) std::reverse(rows.begin(), rows.end());
    } else {
        std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            const double va = SortValue(model, a, key), vb = SortValue(model, b, key);
            if (va != vb) return descending ? va > vb : va < vb;
            // Equal values fall back to ascending code in both directions, so rows do not change
            // places between one page and the next while the values stand still.
            return byCode(a, b);
        });
    }
    // The start is clamped first, so the subtraction after it cannot wrap. With 200 rows, first
    // 190 and wanted 20, ten entries are sent and the total still says 200; a start past the end
    // gives an empty page.
    const size_t from = std::min<size_t>(first, rows.size());
    const size_t n = std::min<size_t>(wanted, rows.size() - from);
    std::string reply(11, '\0');
    reply[0] = (char)listType;
    reply[1] = (char)key;
    reply[2] = descending ? 1 : 0;
    PutAt(reply, 3, (uint32_t)n);
    PutAt(reply, 7, (uint32_t)rows.size());
    for (size_t r = from; r < from + n; ++r) {
        const Instrument& in = u.at(rows[r]);
        if (listType <= 3) {
            // The number drops leading zeros: "000001" is sent as 1.
            Append(reply, (int32_t)atoi(in.code));
        } else if (allFutures) {
            std::string entry(20, '\0');
            PutAt(entry, 1, (uint32_t)in.type);
            memcpy(&entry[5], in.code, std::min<size_t>(14, strlen(in.code)));
            reply += entry;
        } else {
            // A six-character code fills the entry completely and has no closing zero.
            std::string code(6, '\0');
            memcpy(&code[0], in.code, std::min<size_t>(6, strlen(in.code)));
            reply += code;
        }
    }
    return reply;
}

std::string MinuteDataReply(const MarketModel& model, const std::string& request) {
    const int market = request.empty() ? -1 : (uint8_t)request[0];
    const std::string code = ReadText(request, 1, 15);
    int32_t date = (int32_t)ReadU32(request, 16);
    const int32_t held = (int32_t)ReadU32(request, 20);
    const bool incremental = request.size() > 28 && request[28] != 0;
    std::string reply(34, '\0');
    if (!request.empty()) reply[0] = request[0];
    memcpy(&reply[1], code.data(), std::min<size_t>(code.size(), 14));
    const Instrument* in = Named(model, market, code);
    // Date 0 asks for the current trade date; the head answers with the date that was really used.
    if (in && date == 0) date = model.TradeDate(market);
    PutAt(reply, 16, date);
    if (!in || !IsTradeDate(date) || date > model.TradeDate(market)) return reply;   // no records
    // An incremental request names in `held` the first slot it wants, with a negative one taken as
    // 0. Any other request is answered from slot 0.
    const DayMinutesAnswer day = PackDay(model, *in, date, incremental ? std::max(held, 0) : 0, true);
    PutAt(reply, 20, day.from);
    reply[28] = day.forming ? 1 : 0;
    PutAt(reply, 30, (uint32_t)day.packed.size());
    return reply + day.packed;
}

std::vector<std::string> PeriodMinuteReplies(const MarketModel& model, const std::string& request) {
    const int market = request.empty() ? -1 : (uint8_t)request[0];
    const std::string code = ReadText(request, 1, 15);
    // Eight dates of four bytes fill offsets 16 to 47, right up to the count at 48, so a larger
    // count is cut to 8.
    const int32_t n = std::clamp((int32_t)ReadU32(request, 48), 0, 8);
    const Instrument* in = Named(model, market, code);
    std::vector<std::string> replies;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t date = (int32_t)ReadU32(request, 16 + 4 * (size_t)k);
        std::string reply(34, '\0');
        reply[0] = (char)market;
        memcpy(&reply[1], code.data(), std::min<size_t>(code.size(), 14));
        PutAt(reply, 16, date);
        if (in && IsTradeDate(date) && date <= model.TradeDate(market)) {
            // From slot 0, as the minute-data answer: both charts keep their days in the same
            // files, and a day must read the same whichever chart fetched it.
            const DayMinutesAnswer day = PackDay(model, *in, date, 0, true);
            PutAt(reply, 20, day.from);
            // This field is a number of records here, while MinuteDataReply puts a length in bytes
            // at the same offset.
            PutAt(reply, 30, day.count);
            reply += day.packed;
        }
        // Sent for a date without data too, as a bare head, so the replies match the requested
        // dates one to one and in order.
        replies.push_back(reply);
    }
    return replies;
}

std::string Prev100Reply(const MarketModel& model, const std::string& request) {
    // Echoes the market byte and code of the request; the length of the items goes in at 17 below.
    std::string reply = request.substr(0, std::min<size_t>(16, request.size()));
    reply.resize(21, '\0');
    const int market = request.empty() ? -1 : (uint8_t)request[0];
    const Instrument* in = Named(model, market, ReadText(request, 1, 15));
    if (!in) return reply;
    // The last 100 states of the day: the first as a full snapshot, the others as updates.
    std::vector<std::pair<tagMARKETDATABase, tagMARKETDATABase>> last;
    ReplayTicks(model, *in, [&](const tagMARKETDATABase& before, const tagMARKETDATABase& after) {
        // Both sides of each tick are kept, so an update can be packed without looking at its
        // neighbour. The first pair's `before` goes unused, because that state is sent in full.
        last.emplace_back(before, after);
        if (last.size() > 100) last.erase(last.begin());
    });
    std::string packed;
    unsigned char item[kItemRoom];
    for (size_t k = 0; k < last.size(); ++k) {
        const int32_t n = k == 0 ? ZipFull(*in, last[k].second, item, sizeof item)
                                 : ZipIncrement(*in, last[k].first, last[k].second, item, sizeof item);
        packed += Item(item, n);
    }
    PutAt(reply, 17, (int32_t)packed.size());
    return reply + packed;
}

std::string BreadthReply(const MarketModel& model, const std::string& request) {
    const Universe& u = model.universe();
    const std::string code = ReadText(request, 1, 15);
    std::string reply(63, '\0');
    memcpy(&reply[1], code.data(), std::min<size_t>(code.size(), 14));
    const int index = u.FindIndex(code.c_str());
    if (index < 0) return reply;   // +16 stays 0: no data
    std::vector<uint32_t> members;
    // An index with a component list is measured over its members, one without it over all stocks
    // of its own market.
    if (const Component* c = u.ComponentsOf(u.at((size_t)index).market, code.c_str())) {
        for (const auto& m : c->members) members.push_back(m.first);
    } else {
        for (uint32_t i : u.Market(u.at((size_t)index).market))
            if (u.at(i).type == kTypeStock) members.push_back(i);
    }
    int64_t bids = 0, asks = 0;
    int32_t up = 0, down = 0, flat = 0;
    for (uint32_t i : members) {
        const tagMARKETDATABase& s = model.Day(i).snapshot();
        for (int level = 0; level < 5; ++level) bids += s.bidVolume[level], asks += s.askVolume[level];
        // An instrument that has not traded counts as flat, so up, down and flat together always
        // equal the number of members.
        if (!s.last || s.last == s.preClose) ++flat;
        else if (s.last > s.preClose) ++up;
        else ++down;
    }
    PutAt(reply, 16, (int32_t)1);
    PutAt(reply, 35, bids);
    PutAt(reply, 43, asks);
    PutAt(reply, 51, up);
    PutAt(reply, 55, down);
    PutAt(reply, 59, flat);
    return reply;
}

// The whole history of an instrument up to a date, kept for the few instruments asked last: a
// chart asks again as the user pages, and building it walks every minute of every day.
static std::vector<tagHistoryData> HistoryThrough(const Instrument& in, int32_t through) {
    struct Entry { const Instrument* in; int32_t through; uint64_t used; std::vector<tagHistoryData> bars; };
    static std::mutex lock;
    static std::vector<Entry> cache;
    static uint64_t clock = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (Entry& e : cache)
            if (e.in == &in && e.through == through) {
                // Marks the entry as the latest used; the one with the smallest mark makes room
                // when 32 are held.
                e.used = ++clock;
                return e.bars;
            }
    }
    // Built outside the lock, so a long walk does not hold up callers whose history is already
    // kept. Two threads that miss together both build the bars and both store them; a lookup then
    // takes the first.
    std::vector<tagHistoryData> bars = DailyBars(in, 0, through);
    std::lock_guard<std::mutex> guard(lock);
    if (cache.size() >= 32)
        cache.erase(std::min_element(cache.begin(), cache.end(),
                                     [](const Entry& a, const Entry& b) { return a.used < b.used; }));
    cache.push_back(Entry{&in, through, ++clock, bars});
    return bars;
}

std::vector<std::string> DailyHistoryReplies(const MarketModel& model, const std::string& request, int partBars,
                                             bool fromInclusive,
                                             const DailyPacker& packer) {
    std::vector<std::string> replies;
    // A request too short to echo its 27 bytes gets no reply at all, whereas an unknown instrument
    // gets a bare head.
    if (request.size() < 27) return replies;
    const int32_t market = (int32_t)ReadU32(request, 0), from = (int32_t)ReadU32(request, 19);
    const Instrument* in = market >= 0 && market < 256 ? Named(model, market, ReadText(request, 4, 15)) : nullptr;
    std::vector<tagHistoryData> bars;
    if (in) {
        // Ends at the trade date before the market's current one, so the running day is not part
        // of the daily history.
        const std::vector<tagHistoryData> all = HistoryThrough(*in, PreviousTradeDate(model.TradeDate(in->market)));
        // The chart (0x20021) names the first date it wants; the store (0x20036) the last date it has.
        auto first = fromInclusive
                         ? std::lower_bound(all.begin(), all.end(), from,
                                            [](const tagHistoryData& bar, int32_t date) { return bar.date < date; })
                         : std::upper_bound(all.begin(), all.end(), from,
                                            [](int32_t date, const tagHistoryData& bar) { return date < bar.date; });
        bars.assign(first, all.end());
    }
    const size_t per = (size_t)(partBars > 0 ? partBars : 500);
    size_t sent = 0;
    // 1200 bars in parts of 500 go out as 500, 500 and 200, with byte 27 at 1, 1 and 0. Without
    // bars the loop still sends one head.
    do {
        const size_t n = std::min(per, bars.size() - sent);
        std::string packed;
        if (n) {
            const std::vector<tagHistoryData> part(bars.begin() + (ptrdiff_t)sent, bars.begin() + (ptrdiff_t)(sent + n));
            // Bars exist only when the instrument was found, so `in` is not null here. A packer
            // that returns nothing leaves the part to zip_hisdata_bounded.
            if (packer) packed = packer(*in, part);
            if (packed.empty()) {
                packed.assign(n * 2 * sizeof(tagHistoryData), '\0');
                const int32_t used = zip_hisdata_bounded(in->type, part.data(), (int32_t)n,
                                                         reinterpret_cast<unsigned char*>(&packed[0]), packed.size());
                packed.resize(used > 0 ? (size_t)used : 0);
            }
        }
        sent += n;
        std::string reply = request.substr(0, 27) + std::string(9, '\0');
        reply[27] = sent < bars.size() ? 1 : 0;
        // A part that could not be packed reports 0 bars, so the count agrees with the missing
        // data.
        PutAt(reply, 28, (int32_t)(packed.empty() ? 0 : n));
        PutAt(reply, 32, (uint32_t)1);
        replies.push_back(reply + packed);
    } while (sent < bars.size());
    return replies;
}

std::vector<std::string> MarketSerialReplies(const MarketModel& model, const std::string& request, size_t chunkBytes) {
    std::string head = request.substr(0, std::min<size_t>(224, request.size()));
    head.resize(224, '\0');
    const int market = request.empty() ? -1 : (uint8_t)request[0];
    const Instrument* in = Named(model, market, ReadText(request, 1, 15));
    // Versions are asked for from 1 on; 0 or a negative number means the whole day.
    const int32_t from = std::max<int32_t>(1, (int32_t)ReadU32(request, 16));
    tagMARKETDATABase base{};
    std::string data;
    unsigned char item[kItemRoom];
    if (in) {
        // Version 0 is the empty record a terminal holds for a market it has just set up again.
        tagMARKETDATABase empty{};
        empty.market = in->market;
        ReplayTicks(model, *in, [&](const tagMARKETDATABase& before, const tagMARKETDATABase& after) {
            const tagMARKETDATABase& from0 = after.version == 1 ? empty : before;
            // The base is the state just before the first version sent, and the updates build on
            // it in order. From 5 means the state that tick 5 started from, then updates 5, 6 and
            // so on. When `from` is past the last tick, the base stays zeroed and no items follow.
            if (after.version == from) base = from0;
            if (after.version >= from) data += Item(item, ZipIncrement(*in, from0, after, item, sizeof item));
        });
    }
    std::vector<std::string> replies;
    // Raised to the room of one item at least, however small a chunk the caller asks for.
    const size_t per = std::max<size_t>(chunkBytes, kItemRoom);
    size_t at = 0;
    do {
        // Whole items per chunk: walk item lengths up to the chunk size.
        size_t end = at;
        while (end < data.size()) {
            const int32_t n = zip_item_length(reinterpret_cast<const unsigned char*>(data.data()) + end, data.size() - end);
            // The first item of a chunk is taken whatever its size. With a limit of 600 and items
            // of 250 bytes, two fit and the third, which would make 750, starts the next chunk.
            if (n <= 0 || (end > at && end + (size_t)n - at > per)) break;
            end += (size_t)n;
        }
        std::string reply = head;
        reply.append(reinterpret_cast<const char*>(&base), sizeof base);
        reply += '\0';                                   // no 4-byte trailer after the records
        reply += (char)(end < data.size() ? 1 : 0);      // more chunks follow
        Append(reply, (uint32_t)(end - at));
        reply += data.substr(at, end - at);
        replies.push_back(reply);
        at = end;
    } while (at < data.size());
    return replies;
}

std::string MinuteSerialReply(const MarketModel& model, const std::string& request) {
    std::string reply = request.substr(0, std::min<size_t>(226, request.size()));
    reply.resize(226, '\0');
    const int market = request.empty() ? -1 : (uint8_t)request[0];
    const Instrument* in = Named(model, market, ReadText(request, 1, 15));
    std::string packed;
    // The request counts minutes from 1 and slots count from 0, so 31 starts at slot 30. The quiet
    // auction minutes are left out here: the answer starts no earlier than the first traded slot.
    if (in) packed = PackDay(model, *in, model.TradeDate(market), std::max<int32_t>(0, (int32_t)ReadU32(request, 16) - 1)).packed;
    reply += '\0';
    Append(reply, (uint32_t)packed.size());
    return reply + packed;
}

std::string FullSnapshotItem(const MarketModel& model, uint32_t instrument) {
    const Instrument& in = model.universe().at(instrument);
    unsigned char item[kItemRoom];
    int32_t n = ZipFull(in, model.Day(instrument).snapshot(), item, sizeof item);
    // A snapshot that cannot be packed is replaced by an empty record for the same list position,
    // so the instrument still has an item in the answer.
    if (n < 0) n = zip_empty_marketdata(in.market, in.listPos, item);
    return Item(item, n);
}

// The update is relative to `before`, so the caller has to keep the state it sent last and pass
// exactly that. Unlike the full snapshot there is no substitute: a failed packing gives an empty
// string.
std::string IncrementItem(const MarketModel& model, uint32_t instrument, const tagMARKETDATABase& before) {
    unsigned char item[kItemRoom];
    return Item(item, ZipIncrement(model.universe().at(instrument), before, model.Day(instrument).snapshot(), item,
                                   sizeof item));
}

std::string MinuteItem(const Instrument& in, const tagMinuteDataBase& bar, int slot) {
    unsigned char item[kItemRoom];
    // A negative slot means that there is no minute yet; it takes the same way as a failed packing
    // and yields the empty minute record.
    int32_t n = slot >= 0 ? zip_minutedata_bounded(in.market, in.type, in.listPos, &bar, slot, item, sizeof item) : -1;
    if (n < 0) n = zip_empty_minutedata(in.market, in.listPos, item);
    return Item(item, n);
}

// The caller's count goes out as given, followed by the byte length of the items. PushPayload
// writes the same form without the count.
std::string SubscriptionAnswer(uint32_t count, const std::string& items) {
    std::string out;
    Append(out, count);
    Append(out, (uint32_t)items.size());
    return out + items;
}

std::string PushPayload(const std::string& items) {
    std::string out;
    Append(out, (uint32_t)items.size());
    return out + items;
}

std::vector<tagSubscribeItem> ReadSubscribeItems(const std::string& payload, size_t countAt, size_t itemsAt) {
    std::vector<tagSubscribeItem> items;
    const int32_t count = (int32_t)ReadU32(payload, countAt);
    // The offset test comes before the subtraction below, which would wrap for a payload shorter
    // than its head.
    if (count <= 0 || itemsAt > payload.size()) return items;
    const size_t room = payload.size() - itemsAt;
    // Whole items, plus one final item short of at most one byte (the minute form's length).
    const size_t usable = std::min<size_t>((size_t)count, (room + 1) / sizeof(tagSubscribeItem));
    for (size_t i = 0; i < usable; ++i) {
        tagSubscribeItem item = {};
        const size_t from = itemsAt + i * sizeof item;
        // Copies what is there; a missing last byte keeps the zero from the item's initialisation.
        memcpy(&item, payload.data() + from, std::min(sizeof item, payload.size() - from));
        items.push_back(item);
    }
    return items;
}

}  // namespace quotesim
