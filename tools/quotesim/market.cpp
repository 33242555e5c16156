#include "market.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace quotesim {

namespace {
constexpr int32_t kOpeningTenths = 342000;   // 09:30:00.0
constexpr int32_t kTenthsPerMinute = 600;
constexpr int kBookLevels = 5;

int32_t MinuteLabel(int32_t tenths) { return tenths / kTenthsPerMinute * kTenthsPerMinute + kTenthsPerMinute - 1; }
}  // namespace

const std::vector<Instrument>& Instruments() {
    static const std::vector<Instrument> set = {
        {7, "AUT+D", L"黄金T+D", 2, 61250, 1, false},
        {7, "AGT+D", L"白银T+D", 0, 7650, 1, false},
        {7, "MAUT+D", L"迷你黄金T+D", 2, 61240, 1, false},
        {8, "XAGUSD", L"现货白银", 3, 30125, 1, false},
        {8, "XAUUSD", L"现货黄金", 2, 265030, 1, false},
        {0, "000001", L"上证指数", 2, 338512, 1, true},
        {0, "600000", L"浦发银行", 2, 1012, 1, false},
        {0, "600519", L"贵州茅台", 2, 145000, 1, false},
        {1, "399001", L"深证成指", 2, 1085620, 1, true},
        {1, "000001", L"平安银行", 2, 1150, 1, false},
        {3, "AU2606", L"沪金2606", 2, 61400, 2, false},
        {3, "AG2606", L"沪银2606", 0, 7702, 1, false},
        {2, "IF2606", L"沪深300指数2606", 1, 39502, 2, false},
        {4, "M2609", L"豆粕2609", 0, 2980, 1, false},
    };
    return set;
}

int FindInstrument(uint8_t market, const char* code) {
    const auto& set = Instruments();
    for (size_t i = 0; i < set.size(); ++i)
        if (set[i].market == market && strncmp(set[i].code, code, 15) == 0) return (int)i;
    return -1;
}

std::string InstrumentKey(uint8_t market, const char* code) {
    char text[40];
    snprintf(text, sizeof text, "%d_%.*s", market, 15, code);
    return text;
}

MarketModel::MarketModel(uint32_t seed, int32_t tradeDate)
    : state_(seed ? seed : 1), tradeDate_(tradeDate), time_(kOpeningTenths) {
    for (const Instrument& in : Instruments()) {
        tagMARKETDATABase s = {};
        s.state = 2;
        s.time = time_;
        s.preClose = s.open = s.high = s.low = s.last = in.preClose;
        s.preSettle = in.preClose;
        s.tradeDate = tradeDate;
        s.market = in.market;
        s.tradeSide = 2;
        s.averagePrice = in.preClose * 10;
        s.version = 1;
        snapshots_.push_back(s);
        tagMinuteDataBase m = {};
        m.state = 2;
        m.time = MinuteLabel(time_);
        m.open = m.high = m.low = m.close = m.dayHigh = m.dayLow = in.preClose;
        m.averagePrice = in.preClose * 10;
        m.tradeDate = tradeDate;
        m.refPrice = in.preClose;
        minutes_.push_back(m);
    }
}

uint32_t MarketModel::Next() {   // xorshift32: small, fast and the same everywhere
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void MarketModel::Step(int32_t tenths) {
    const int32_t previousLabel = MinuteLabel(time_);
    time_ += std::max<int32_t>(tenths, 1);
    const bool newMinute = MinuteLabel(time_) != previousLabel;
    const auto& set = Instruments();
    for (size_t i = 0; i < set.size(); ++i) {
        const Instrument& in = set[i];
        tagMARKETDATABase& s = snapshots_[i];
        const uint32_t r = Next();
        // A step of -2..+2 ticks, kept within 10% of the previous close.
        const int32_t limit = std::max<int32_t>(in.preClose / 10, in.tick);
        const int32_t move = (int32_t)(r % 5) - 2;
        s.last = std::clamp(s.last + move * in.tick, in.preClose - limit, in.preClose + limit);
        s.high = std::max(s.high, s.last);
        s.low = std::min(s.low, s.last);
        const int64_t lots = 1 + (int64_t)((r >> 8) % 200);
        s.currentVolume = lots;
        s.volume += lots;
        s.amount += lots * s.last;
        s.tradeSide = (int8_t)(move > 0 ? 0 : move < 0 ? 1 : 2);
        (move > 0 ? s.outerVolume : s.innerVolume) += lots;
        s.averagePrice = (int32_t)(s.amount * 10 / s.volume);
        s.time = time_;
        s.lastPriceFlag = 1;
        s.volumeFlag = 1;
        ++s.version;
        if (!in.index) {
            for (int level = 0; level < kBookLevels; ++level) {
                s.bidPrice[level] = s.last - (level + 1) * in.tick;
                s.askPrice[level] = s.last + (level + 1) * in.tick;
                s.bidVolume[level] = 1 + (int64_t)((r >> (level + 3)) % 500);
                s.askVolume[level] = 1 + (int64_t)((r >> (level + 11)) % 500);
            }
        }

        tagMinuteDataBase& m = minutes_[i];
        if (newMinute) {
            m.time = MinuteLabel(time_);
            m.open = m.high = m.low = s.last;
            m.volume = 0;
            m.amount = 0;
        }
        m.close = s.last;
        m.high = std::max(m.high, s.last);
        m.low = std::min(m.low, s.last);
        m.volume += lots;
        m.amount += lots * s.last;
        m.averagePrice = s.averagePrice;
        m.dayHigh = s.high;
        m.dayLow = s.low;
        m.dayVolume = s.volume;
        m.dayAmount = s.amount;
    }
}

}  // namespace quotesim
