#pragma once
// Which data family a market id belongs to. The family decides the extra fields of code-list
// records, snapshots and minute bars, the session clock and the instrument's list type, so every
// module asks this one function instead of comparing market ids itself.

enum class QuorMarketFamily {
    kStock,      // 0 SH, 1 SZ: stocks, funds and indices
    kFutures,    // 2-6: financial and commodity futures exchanges (6 trades at night)
    kCommodity,  // 7-9: precious-metal spot (exchange, international, other)
    kOption,     // 10-12: options
    kOther,      // 13-29 and anything out of range: no family-specific fields
};

constexpr QuorMarketFamily QuorMarketFamilyOf(int market) {
    return market < 0    ? QuorMarketFamily::kOther
           : market <= 1  ? QuorMarketFamily::kStock
           : market <= 6  ? QuorMarketFamily::kFutures
           : market <= 9  ? QuorMarketFamily::kCommodity
           : market <= 12 ? QuorMarketFamily::kOption
                          : QuorMarketFamily::kOther;
}

constexpr bool QuorIsStockMarket(int market) { return QuorMarketFamilyOf(market) == QuorMarketFamily::kStock; }
constexpr bool QuorIsFuturesMarket(int market) { return QuorMarketFamilyOf(market) == QuorMarketFamily::kFutures; }
constexpr bool QuorIsCommodityMarket(int market) {
    return QuorMarketFamilyOf(market) == QuorMarketFamily::kCommodity;
}
constexpr bool QuorIsOptionMarket(int market) { return QuorMarketFamilyOf(market) == QuorMarketFamily::kOption; }

// The sizes of the market-data store, which readers of its files and answers check against too.
enum {
    kQuorMarketSlots = 30,       // market ids 0..29
    kQuorNamedMarkets = 18,      // ids 0..17 have a prefix and a name
    kQuorMinuteMarkets = 17,     // ids 0..16 have a maximum-minute-bars entry
    kQuorMaxCodeList = 8191,     // largest code-list capacity: positions fit the 13-bit locators
    // The snapshot rings: powers of two, so that a write number maps onto its slot by its low bits
    // and a slot is reused only every so many writes. A window reads the copy its block brings,
    // made when the fan-out takes the item, which the live worker lets it do before half a ring
    // more has been written, however large a payload (a reader further behind than a ring is
    // refused, never handed a later write).
    kQuorMarketRingSlots = 65536,
    kQuorMinuteRingSlots = 16384,
    kQuorMinuteSeriesPerMarket = 6000,
    kQuorCalendarDates = 9000,
};
