#pragma once
// The simulated market: a fixed instrument set and a deterministic seeded random walk over it,
// producing the shared snapshot and minute-bar records. The same seed gives the same sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"

namespace quotesim {

struct Instrument {
    uint8_t market;          // market id (0 SH, 1 SZ, 2 ZJ, 3 SQ, 4 DL, 7 SG, 8 TG, ...)
    const char* code;
    const wchar_t* name;
    int decimals;            // price decimals
    int32_t preClose;        // in units of 10^-decimals
    int32_t tick;            // smallest price step, same units
    bool index;              // an index: no order book
};

// The fixed instrument set: precious-metal spot contracts, a few SH/SZ stocks and indices, futures.
const std::vector<Instrument>& Instruments();
// Position of market/code in Instruments(), or -1.
int FindInstrument(uint8_t market, const char* code);
// "%d_%s" of market and code, as the subscription keys are written.
std::string InstrumentKey(uint8_t market, const char* code);

// The daily history that the server answers command 0x20036 from: a trading calendar of weekdays
// without the fixed closing days (1 January, 1-3 May, 1-7 October) from the first trading day of
// kHistoryFirstYear to kHistoryLastDate, the day before the model's default trade date, and for
// every instrument one daily bar per calendar date, a seeded random walk. Deterministic.
constexpr int kHistoryFirstYear = 2019;
constexpr int32_t kHistoryLastDate = 20261210;
const std::vector<int32_t>& TradingCalendar();
// The bars of Instruments()[instrument], oldest first; empty for an unknown instrument.
const std::vector<tagHistoryData>& DailyHistory(size_t instrument);

class MarketModel {
public:
    explicit MarketModel(uint32_t seed = 20261211, int32_t tradeDate = 20261211);

    // Moves the clock on by `tenths` tenths of a second and every instrument by a random step.
    void Step(int32_t tenths = 30);

    size_t size() const { return snapshots_.size(); }
    const tagMARKETDATABase& Snapshot(size_t index) const { return snapshots_[index]; }
    // The bar of the current minute so far (its time is the minute's last tenth).
    const tagMinuteDataBase& Minute(size_t index) const { return minutes_[index]; }
    int32_t time() const { return time_; }
    int32_t tradeDate() const { return tradeDate_; }

private:
    uint32_t Next();
    uint32_t state_;
    int32_t tradeDate_;
    int32_t time_;
    std::vector<tagMARKETDATABase> snapshots_;
    std::vector<tagMinuteDataBase> minutes_;
};

}  // namespace quotesim
