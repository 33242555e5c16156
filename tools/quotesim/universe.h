#pragma once
// The simulated market universe: every instrument quotesim serves, generated from a seed. Stock
// names are made up from a small character table of our own (with the pinyin initials the
// keyboard wizard searches), futures are products times contract months, precious metals and
// indices come from fixed tables. The same seed always gives the same universe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quotesim {

constexpr uint32_t kDefaultSeed = 20261211;
constexpr int kServedMarkets = 10;        // market ids 0-9 have instruments; 10 and up answer "no market"
constexpr int kMaxPerMarket = 6000;       // the terminal's store holds no more per market

// Instrument type bytes of the key word.
enum : uint8_t {
    kTypeStock = 0,
    kTypeFund = 1,
    kTypeBond = 2,
    kTypeIndex = 3,
    kTypeIndexFutures = 5,   // market 2; types 5-9 follow the futures markets 2-6
    kTypeSpotExchange = 10,  // market 7
    kTypeSpotInternational = 11,   // market 8
    kTypeSpotRegional = 12,  // market 9
};

// One ex-right event of a stock: cash per share (yuan), bonus and transferred shares per share,
// and the forward step the terminal multiplies earlier prices by (ex-right reference price
// divided by the close of the day before).
struct ExRight {
    int32_t date;
    double cash;
    double bonus;
    double transfer;
    double forwardStep;
    double reference;   // ex-right reference price in yuan
};

struct Instrument {
    uint8_t market;
    uint8_t type;
    uint8_t decimals;
    uint8_t contractKind;   // futures: 2 (a contract month the keyboard wizard lists)
    bool flag23;            // key-word bit 23 (bond futures: no basis against the index)
    bool st;                // "ST" stock: 5 % price limit
    char code[15];
    char code2[15];
    char productCode[10];
    std::wstring name;
    char nameAnsi[21];      // the name in code page 936, at most 20 bytes
    char pinyin[21];        // initials of the name's syllables
    int32_t tick;           // smallest price step in price units
    int32_t multiplier;     // units per lot (stocks: 1)
    int32_t expiry;         // futures: last trade date YYYYMMDD, else 0
    uint16_t listPos;       // position in its market's code list
    uint32_t seed;          // per-instrument random stream
    double level;           // price in price units around which the walk moves
    double swing;           // scale of the daily moves (1.0 for an ordinary stock)
    double limit;           // daily price limit as a fraction of the reference, 0 = none
    int64_t minuteVolume;   // typical volume of one minute (shares or lots)
    int32_t openInterest;   // futures: typical open interest
    std::vector<ExRight> events;   // stocks: ascending by date
};

// Index components: members of one index with their weights in percent.
struct Component {
    std::string index;
    int indexMarket;
    std::vector<std::pair<uint32_t, double>> members;   // instrument positions, weights
};

class Universe {
public:
    explicit Universe(uint32_t seed = kDefaultSeed);
    Universe(const Universe&) = delete;
    Universe& operator=(const Universe&) = delete;

    uint32_t seed() const { return seed_; }
    const std::vector<Instrument>& instruments() const { return all_; }
    const Instrument& at(size_t i) const { return all_[i]; }
    // Positions in instruments() of one market's members, in code-list order (ascending codes).
    const std::vector<uint32_t>& Market(int market) const;
    // Position of market/code in instruments(), or -1.
    int Find(int market, const char* code) const;
    // An index (type 3) of market 0 or 1 with this code, or -1.
    int FindIndex(const char* code) const;
    const std::vector<Component>& components() const { return components_; }
    const Component* ComponentsOf(int indexMarket, const char* code) const;

private:
    void AddStocks();
    void AddIndicesFundsBonds();
    void AddFutures();
    void AddPreciousMetals();
    void AddEvents();
    void AddComponents();
    void Finish();

    uint32_t seed_;
    std::vector<Instrument> all_;
    std::vector<std::vector<uint32_t>> markets_;
    std::vector<std::pair<std::string, int>> sortedKeys_;   // "market|code" -> position
    std::vector<Component> components_;
};

// The universe of a seed, built once per process and shared (tests share it too).
const Universe& SharedUniverse(uint32_t seed = kDefaultSeed);

// "%d_%s" of market and code, as the subscription keys are written.
std::string InstrumentKey(int market, const char* code);

// Deterministic random numbers: a 64-bit mix of its inputs and a small generator seeded by it.
uint64_t Mix(uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0);
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return (double)(Next() >> 11) * (1.0 / 9007199254740992.0); }   // [0, 1)
    double Symmetric() { return Uniform() * 2.0 - 1.0; }                                // [-1, 1)
    uint32_t Below(uint32_t n) { return n ? (uint32_t)(Next() % n) : 0; }

private:
    uint64_t state_;
};

}  // namespace quotesim
