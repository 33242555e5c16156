// Folding live snapshots into the day array of minute bars. The bars are addressed through the
// offsets of tagMinuteDataBase's fields because the compact layouts share only its head and a
// group tail with it.
#include <cstring>

#include "quormarkets.h"
#include "quormathbase.h"
#include "quorzipunit.h"
#include "sessions.h"

using namespace quormath;

namespace {

// Offsets of the minute record's fields; the compact layouts of layout 0 keep the same head and
// the same group tail, so one set serves both.
#define MINUTE(field) (int)offsetof(tagMinuteDataBase, field)
#define FUTURES(field) (int)(offsetof(tagMinuteDataBase, ext) + offsetof(tagMinuteFuturesExt, field))
#define COMMODITY(field) (int)(offsetof(tagMinuteDataBase, ext) + offsetof(tagMinuteCommodityExt, field))
#define OPTION(field) (int)(offsetof(tagMinuteDataBase, ext) + offsetof(tagMinuteOptionExt, field))
#define SNAP(field) (int)offsetof(tagMARKETDATABase, field)
enum : int {
    kPhase = MINUTE(state), kTime = MINUTE(time), kFlag = MINUTE(snapshotFlag), kOpen = MINUTE(open),
    kHigh = MINUTE(high), kLow = MINUTE(low), kClose = MINUTE(close), kAverage = MINUTE(averagePrice),
    kVolume = MINUTE(volume), kAmount = MINUTE(amount), kDayHigh = MINUTE(dayHigh), kDayLow = MINUTE(dayLow),
    kDayVolume = MINUTE(dayVolume), kDayAmount = MINUTE(dayAmount), kTradeDate = MINUTE(tradeDate),
    kPreClose = MINUTE(refPrice), kTail = MINUTE(ext),
    // Futures tail (markets 2-6).
    kFutPreSettle = FUTURES(preSettle), kFutSettle = FUTURES(settle), kFutPreOpenInterest = FUTURES(preOpenInterest),
    kFutOpenInterest = FUTURES(openInterest), kFutRelatedFlag = FUTURES(relatedFlag),
    kFutCode1 = FUTURES(relatedCode1), kFutCode2 = FUTURES(relatedCode2), kFutRelatedValue = FUTURES(relatedValue),
    kFutEnd = kTail + (int)sizeof(tagMinuteFuturesExt),
    // Commodity tail (markets 7-9).
    kComPreSettle = COMMODITY(preSettle), kComSettle = COMMODITY(settle), kComValue3 = COMMODITY(value3),
    kComEnd = COMMODITY(unused),
    // Option tail (markets 10-12).
    kOptPrice = OPTION(price), kOptValue1 = OPTION(value1), kOptValue2 = OPTION(value2),
    kOptValue64 = OPTION(value64), kOptValue4 = OPTION(value4), kOptText = OPTION(text), kOptEnd = OPTION(unused),
};
// Snapshot fields the merge reads.
enum : int {
    kSnapPhase = SNAP(state), kSnapTime = SNAP(time), kSnapPreClose = SNAP(preClose), kSnapHigh = SNAP(high),
    kSnapLow = SNAP(low), kSnapLast = SNAP(last), kSnapVolume = SNAP(volume), kSnapAmount = SNAP(amount),
    kSnapPreSettle = SNAP(preSettle), kSnapExtra2 = SNAP(extra2), kSnapOpenInterest = SNAP(openInterest),
    kSnapRelatedFlag = SNAP(relatedFlag), kSnapCode1 = SNAP(relatedCode1), kSnapCode2 = SNAP(relatedCode2),
    kSnapRelatedValue = SNAP(relatedValue), kSnapTradeDate = SNAP(tradeDate), kSnapFlag = SNAP(snapshotFlag),
    kSnapAverage = SNAP(averagePrice),
    // An option snapshot keeps its own values in the futures fields' place (see quorzipunit.h).
    kSnapOptionValue1 = kZipOptionValue1Offset, kSnapOptionValue2 = kZipOptionValue2Offset,
    kSnapOptionText = kZipOptionRawOffset,
};
#undef MINUTE
#undef FUTURES
#undef COMMODITY
#undef OPTION
#undef SNAP
// The runs copied in one piece: previous settlement, settlement, extra value 2 and open interest of
// the snapshot lie one after another, as do the four values at the head of each tail; the
// compact layouts end where their tail does.
static_assert(kSnapExtra2 == kSnapPreSettle + 8 && kSnapOpenInterest == kSnapPreSettle + 12 &&
              kFutOpenInterest == kFutPreSettle + 12 && kComValue3 == kComPreSettle + 8 &&
              kOptValue64 == kOptPrice + 12 && kOptValue4 == kOptPrice + 20,
              "fields copied as one run");
static_assert(kFutEnd == 127 && kComEnd == 86 && kOptEnd == 110, "the compact layouts' sizes");

enum class Group { kStock, kFutures, kCommodity, kOption };

// The merge's bar layout by family. Markets 13 and above are refused before this is asked; every
// market above 9 takes the option layout.
Group GroupOf(int market) {
    switch (QuorMarketFamilyOf(market)) {
    case QuorMarketFamily::kStock: return Group::kStock;
    case QuorMarketFamily::kFutures: return Group::kFutures;
    case QuorMarketFamily::kCommodity: return Group::kCommodity;
    default: return Group::kOption;
    }
}

int CompactSize(Group g) {
    switch (g) {
    case Group::kStock: return 74;
    case Group::kFutures: return 127;
    case Group::kCommodity: return 86;
    case Group::kOption: return 110;
    }
    return 74;
}

int32_t Get32(const uint8_t* p, int off) { int32_t v; std::memcpy(&v, p + off, 4); return v; }
int64_t Get64(const uint8_t* p, int off) { int64_t v; std::memcpy(&v, p + off, 8); return v; }
void Put32(uint8_t* p, int off, int32_t v) { std::memcpy(p + off, &v, 4); }
void Put64(uint8_t* p, int off, int64_t v) { std::memcpy(p + off, &v, 8); }
void Copy32(uint8_t* to, int toOff, const uint8_t* from, int fromOff) { std::memcpy(to + toOff, from + fromOff, 4); }

// Copies a text of at most `width` bytes that need not be terminated into a field of `width`
// bytes, clearing the rest of the field.
void CopyText(uint8_t* to, int toOff, const uint8_t* from, int fromOff, int width) {
    const char* src = reinterpret_cast<const char*>(from + fromOff);
    size_t n = 0;
    while (n < (size_t)width && src[n] != 0) ++n;
    std::memcpy(to + toOff, src, n);
    std::memset(to + toOff + n, 0, width - n);
}

// Futures tail from the related-code flag on: the three bytes, both codes and the related value.
void CopyFuturesTailFrom90(uint8_t* bar, const uint8_t* snap) {
    std::memcpy(bar + kFutRelatedFlag, snap + kSnapRelatedFlag, 3);   // the flag and futures bytes 2-3
    CopyText(bar, kFutCode1, snap, kSnapCode1, 15);
    CopyText(bar, kFutCode2, snap, kSnapCode2, 15);
    Copy32(bar, kFutRelatedValue, snap, kSnapRelatedValue);
}

struct Pick {
    int k;            // slot
    bool outside;     // not folded in
    bool sessionEnd;  // the slot is complete
};

// Slot, "outside trading" and session end of a snapshot at minute m (0..1439) and second s.
Pick PickSlot(int market, bool auction, int phase, int nightEnd, int m, int s, int roll) {
    if (market == 9) return {0, false, false};
    const TradingDay& day = DayOf(market, auction);
    int t = m;
    if (market == 6 || market == 7) {
        if (phase == 1) {
            if (m < 1260) return {0, true, false};
        } else if (phase == 2) {
            t = m + 1440;
        } else {
            return {0, false, false};
        }
    } else if (market == 8) {
        if (phase == 2) {
            if (m < 360) return {0, true, false};
        } else if (phase == 3) {
            t = m + 1440;
        } else {
            return {0, false, false};
        }
    }
    const Location at = Locate(day, t);
    const int last = day.slots - 1;
    switch (at.place) {
    case Place::kBefore:
        return {0, true, false};
    case Place::kIn: {
        const Segment& seg = day.seg[at.seg];
        Pick p{SlotIn(seg, t, s, roll), false, t == seg.end};
        if ((market == 0 || market == 1) && at.seg == 0) p.sessionEnd = false;    // the opening auction
        if ((market == 0 || market == 1) && at.seg == day.count - 1 && t == seg.end) p.sessionEnd = false;
        if (market == 8 && t == seg.end) p.sessionEnd = false;
        if (market == 6 && at.seg == 0) {
            // The night session ends at 01:00 or 02:30 by the instrument's night-end code.
            p.sessionEnd = (nightEnd == 1 && t == 1440 + 60) || (nightEnd == 0 && t == seg.end);
        }
        return p;
    }
    case Place::kBreak: {
        const Segment& next = day.seg[at.seg + 1];
        const bool night = next.start >= 1440 && day.seg[at.seg].start < 1440;   // between night and day
        if (night) return {next.breakAhead ? next.base : LastSlotOf(day.seg[at.seg]), true, false};
        return {LastSlotOf(day.seg[at.seg]), true, true};
    }
    case Place::kAfter:
        // Markets 0/1: late closing snapshots up to 15:02 still belong to the 15:00 bar.
        if ((market == 0 || market == 1) && t <= 902) return {last, false, market == 0 && t > 900};
        return {last, true, true};
    }
    return {0, true, false};
}

struct Layout {
    uint8_t* bars;
    int size;
    uint8_t* At(int slot) const { return bars + (size_t)slot * size; }
};

// Opens slot 0 of the day from the snapshot: every price at the reference, nothing traded.
void OpenFirstSlot(uint8_t* bar, int market, bool auction, Group group, const uint8_t* snap,
                   const tagStockBaseIndex& instrument) {
    int label;
    if (QuorIsStockMarket(market)) label = auction ? MinuteLabel(555) : MinuteLabel(565);
    else label = MinuteLabel(kSessionTable[market][0]);
    bar[kPhase] = (market == 6 || market == 7) ? 1 : 2;
    Put32(bar, kTime, label);
    bar[kFlag] = snap[kSnapFlag];
    Copy32(bar, kTradeDate, snap, kSnapTradeDate);
    Copy32(bar, kPreClose, snap, kSnapPreClose);
    int32_t price = Get32(snap, kSnapPreClose);
    int32_t average = price * 10;
    if (group == Group::kFutures || group == Group::kOption) {
        price = instrument.preSettle;
        average = price * 10;
    } else if (group == Group::kCommodity) {
        const int32_t settle = Get32(snap, kSnapPreSettle);
        if (settle >= 1) price = settle;
        average = market == 8 ? 0 : price * 10;
    }
    for (int off : {kOpen, kHigh, kLow, kClose, kDayHigh, kDayLow}) Put32(bar, off, price);
    Put32(bar, kAverage, average);
    for (int off : {kVolume, kAmount, kDayVolume, kDayAmount}) Put64(bar, off, 0);
    switch (group) {
    case Group::kStock:
        break;
    case Group::kFutures:
        Put32(bar, kFutPreSettle, instrument.preSettle);
        Put32(bar, kFutSettle, 0);
        Put32(bar, kFutPreOpenInterest, instrument.preOpenInterest);
        Put32(bar, kFutOpenInterest, instrument.preOpenInterest);
        CopyFuturesTailFrom90(bar, snap);
        break;
    case Group::kCommodity:
        Copy32(bar, kComPreSettle, snap, kSnapPreSettle);
        Put32(bar, kComSettle, 0);
        Copy32(bar, kComValue3, snap, kSnapExtra2);
        break;
    case Group::kOption:
        Put32(bar, kOptPrice, instrument.preSettle);
        Put32(bar, kOptValue1, 0);
        Copy32(bar, kOptValue2, snap, kSnapOptionValue1);
        Copy32(bar, kOptValue64, snap, kSnapOptionValue2);          // the low half of the 64-bit value
        Copy32(bar, kOptValue64 + 4, snap, kSnapOptionValue2 + 4);  // and its high half
        Put32(bar, kOptValue4, 0);
        CopyText(bar, kOptText, snap, kSnapOptionText, 12);
        break;
    }
}

// Slot i copies slot i-1 carried forward: no trade, every price at the previous close.
void CarryForward(uint8_t* bar, const uint8_t* prev, int market, Group group, int label) {
    bar[kFlag] = prev[kFlag];
    for (int off : {kTradeDate, kPreClose, kAverage, kDayHigh, kDayLow}) Copy32(bar, off, prev, off);
    for (int off : {kDayVolume, kDayAmount}) Put64(bar, off, Get64(prev, off));
    const int32_t close = Get32(prev, kClose);
    for (int off : {kOpen, kHigh, kLow, kClose}) Put32(bar, off, close);
    Put64(bar, kVolume, 0);
    Put64(bar, kAmount, 0);
    switch (group) {
    case Group::kStock: break;
    case Group::kFutures: std::memcpy(bar + kTail, prev + kTail, kFutEnd - kTail); break;
    case Group::kCommodity: std::memcpy(bar + kTail, prev + kTail, kComEnd - kTail); break;
    case Group::kOption: std::memcpy(bar + kTail, prev + kTail, kOptEnd - kTail); break;
    }
    Put32(bar, kTime, label);
    if (market == 6 || market == 7) bar[kPhase] = label < 612599 ? 2 : 1;
    else if (market == 8) bar[kPhase] = label > 180599 ? 2 : 3;
    else if (market != 9) bar[kPhase] = 2;
}

// Folds the snapshot into slot K; prev is slot K-1 or null.
void Fold(uint8_t* bar, const uint8_t* prev, Group group, const uint8_t* snap, int label) {
    const int32_t last = Get32(snap, kSnapLast);        // 0: no trade price yet
    const int32_t snapHigh = Get32(snap, kSnapHigh);
    const int32_t snapLow = Get32(snap, kSnapLow);
    bar[kPhase] = snap[kSnapPhase];
    bar[kFlag] = snap[kSnapFlag];
    if (Get32(bar, kTradeDate) == 0) Copy32(bar, kTradeDate, snap, kSnapTradeDate);
    if (Get32(bar, kTime) == 0) Put32(bar, kTime, label);

    // A bar without any price yet takes the carried one, so that a snapshot without a last
    // price never makes a bar at 0.
    int32_t price = last;
    if (price == 0) {
        price = Get32(bar, kClose);
        if (price == 0) price = prev ? Get32(prev, kClose) : Get32(snap, kSnapPreClose);
    }
    if (Get32(bar, kOpen) == 0) Put32(bar, kOpen, price);

    const int32_t high = Get32(bar, kHigh);
    const int32_t dayHigh = Get32(bar, kDayHigh);
    if (high == 0) {
        Put32(bar, kHigh, (prev && snapHigh != 0 && Get32(prev, kDayHigh) < snapHigh) ? snapHigh : price);
    } else if (dayHigh != 0 && dayHigh < snapHigh) {
        Put32(bar, kHigh, snapHigh);
    } else if (last != 0 && last > high) {
        Put32(bar, kHigh, last);
    }
    const int32_t low = Get32(bar, kLow);
    const int32_t dayLow = Get32(bar, kDayLow);
    if (low == 0) {
        Put32(bar, kLow, (prev && snapLow != 0 && snapLow < Get32(prev, kDayLow)) ? snapLow : price);
    } else if (snapLow != 0 && dayLow != 0 && dayLow > snapLow) {
        Put32(bar, kLow, snapLow);
    } else if (last != 0 && last < low) {
        Put32(bar, kLow, last);
    }

    Copy32(bar, kPreClose, snap, kSnapPreClose);
    Put32(bar, kClose, price);
    Copy32(bar, kAverage, snap, kSnapAverage);
    if (snapHigh > dayHigh) Put32(bar, kDayHigh, snapHigh);
    if (snapLow != 0 && (dayLow == 0 || dayLow > snapLow)) Put32(bar, kDayLow, snapLow);
    const int64_t dayVolume = Get64(snap, kSnapVolume), dayAmount = Get64(snap, kSnapAmount);
    Put64(bar, kDayVolume, dayVolume);
    Put64(bar, kDayAmount, dayAmount);

    switch (group) {
    case Group::kStock:
        break;
    case Group::kFutures:
        // Previous settlement, settlement, extra value 2 (the previous open interest) and open interest.
        std::memcpy(bar + kFutPreSettle, snap + kSnapPreSettle, kFutRelatedFlag - kFutPreSettle);
        CopyFuturesTailFrom90(bar, snap);
        break;
    case Group::kOption:
        // The six values from the previous settlement on, the option's own ones included.
        std::memcpy(bar + kOptPrice, snap + kSnapPreSettle, kOptText - kOptPrice);
        CopyText(bar, kOptText, snap, kSnapOptionText, 12);
        break;
    case Group::kCommodity:
        std::memcpy(bar + kComPreSettle, snap + kSnapPreSettle, kComEnd - kComPreSettle);
        break;
    }

    // A cumulative value that falls (a corrected or restarted feed) gives no negative trade.
    int64_t volume = dayVolume, amount = dayAmount;
    if (prev) {
        volume = dayVolume - Get64(prev, kDayVolume);
        amount = dayAmount - Get64(prev, kDayAmount);
    }
    Put64(bar, kVolume, volume > 0 ? volume : 0);
    Put64(bar, kAmount, amount > 0 ? amount : 0);
}

}  // namespace

int merge_minute_data_from_market(int layout, bool withAuction, void* bars, const tagMARKETDATABase* snapshot,
                                  const tagStockBaseIndex* instrument, int rollSeconds, int,
                                  uint8_t* sessionEnd) {
    if (sessionEnd) *sessionEnd = 0;
    if (!snapshot || !instrument) return -1;
    const uint8_t* snap = reinterpret_cast<const uint8_t*>(snapshot);
    const int tenths = Get32(snap, kSnapTime);
    if (tenths < 0 || tenths / 36000 > 23) return -1;
    const int market = StockMarket(*instrument);
    if (QuorMarketFamilyOf(market) == QuorMarketFamily::kOther) return -1;   // no session table
    const bool auction = withAuction && QuorIsStockMarket(market);
    const int minute = tenths / 600, second = (tenths / 10) % 60;

    Pick pick = PickSlot(market, auction, snap[kSnapPhase], StockNightEndCode(*instrument), minute, second,
                         rollSeconds);
    const int slots = market == 9 ? 1 : DayOf(market, auction).slots;
    if (pick.k > slots - 1) pick.k = slots - 1;
    if (pick.k < 0) pick.k = 0;
    if (sessionEnd) *sessionEnd = pick.sessionEnd ? 1 : 0;
    if ((layout != 0 && layout != 1) || !bars) return pick.k;

    const Group group = GroupOf(market);
    const Layout days{static_cast<uint8_t*>(bars), layout == 1 ? (int)sizeof(tagMinuteDataBase) : CompactSize(group)};
    const TradingDay& day = DayOf(market, auction);
    auto labelOf = [&](int slot) {
        return market == 9 ? MinuteLabel(minute) : MinuteLabel(MinuteOfSlot(day, slot));
    };
    const int k = pick.k;

    int gap = 0;
    while (k - 1 - gap >= 0 && Get32(days.At(k - 1 - gap), kTime) == 0) ++gap;
    for (int i = k - gap; i <= k; ++i) {
        uint8_t* bar = days.At(i);
        if (i == k && !(pick.sessionEnd && pick.outside && Get32(bar, kTime) == 0)) break;
        if (i == 0) OpenFirstSlot(bar, market, auction, group, snap, *instrument);
        else CarryForward(bar, days.At(i - 1), market, group, labelOf(i));
    }
    if (pick.outside) return k;
    Fold(days.At(k), k > 0 ? days.At(k - 1) : nullptr, group, snap, labelOf(k));
    return k;
}
