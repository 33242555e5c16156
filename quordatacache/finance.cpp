// The finance store: reference data per security and the price-adjustment intervals.
#include <cmath>
#include <cstring>
#include <vector>

#include "quorfinancedata.h"
#include "unique_handle.h"

// Keeps records per security in maps whose key is a two-letter market prefix followed by the code,
// with one lock over all the maps. Setters build the key with quorFinanceKey, copy the caller's
// records and replace what the key held; input that gives no key is ignored. Getters look up under
// the same lock and hand out pointers to the store's own records, which callers must not free.
// setStockSeed turns steps into a list of dated intervals with cumulative factors, while
// GetRehabilitFactor reads the raw steps that setStockSeed2 keeps by date.
bool quorFinanceKey(int market, const char* code, size_t codeBytes, std::string& key) {
    key.clear();
    const char* prefix = quorMarketPrefixA(market);
    if (!prefix || !code) return false;
    // The bounded scan returns codeBytes when it meets no terminator. With 18 it admits 17
    // characters, and the prefix makes that 19, the longest key; market 0 and 600000 give
    // SH600000.
    size_t n = strnlen(code, codeBytes);
    if (n == 0 || n == codeBytes || 2 + n > 19) return false;   // empty, unterminated or too long
    key.assign(prefix, 2);
    key.append(code, n);
    return true;
}

namespace {

constexpr size_t kFreeCode = 18;   // a caller's code: at most 17 bytes

// A zero or non-finite step counts as 1: the running factors stay as they are and
// StockSeedDataChange never divides by zero.
double Step(double step) { return (step == 0.0 || !std::isfinite(step)) ? 1.0 : step; }

}  // namespace

void quorFinanceData::ListDeleter::operator()(tagFuquanIndex* head) const {
    while (head) {
        // The link must be read before its node is deleted.
        tagFuquanIndex* next = head->next;
        delete head;
        head = next;
    }
}

quorFinanceData::quorFinanceData() = default;

quorFinanceData::~quorFinanceData() = default;   // the lock and every record have owners

void quorFinanceData::setFinanceBase(int count, const tagFinanceDataBase* records) {
    if (!records || count <= 0) return;
    // One lock spans the batch, so a getter sees none of it or all of it.
    quor::scoped_lock lock(m_lock);
    std::string key;
    for (int i = 0; i < count; ++i) {
        // A record that gives no key is skipped and the rest are still stored; for a repeated key
        // the last record wins.
        if (!quorFinanceKey(records[i].market, records[i].code, sizeof records[i].code, key)) continue;
        m_financeBase[key] = std::make_unique<tagFinanceDataBase>(records[i]);
    }
}

// The key comes from the arguments; the market and code inside the record are not compared with
// them.
void quorFinanceData::setFinanceBase(int market, const char* code, const tagFinanceDataBase* record) {
    std::string key;
    if (!record || !quorFinanceKey(market, code, kFreeCode, key)) return;
    quor::scoped_lock lock(m_lock);
    m_financeBase[key] = std::make_unique<tagFinanceDataBase>(*record);
}

const tagFinanceDataBase* quorFinanceData::getFinanceBase(const char* key) {
    if (!key) return nullptr;
    quor::scoped_lock lock(m_lock);
    // Stored keys have at most 19 bytes, so a longer string, cut at 20, matches none of them.
    auto it = m_financeBase.find(std::string(key, strnlen(key, 20)));
    return it == m_financeBase.end() ? nullptr : it->second.get();
}

void quorFinanceData::setMasterCode(int market, const char* code, const tagSecurityMasterCode* record) {
    std::string key;
    if (!record || !quorFinanceKey(market, code, kFreeCode, key)) return;
    quor::scoped_lock lock(m_lock);
    m_masterCode[key] = std::make_unique<tagSecurityMasterCode>(*record);
}

const tagSecurityMasterCode* quorFinanceData::getMasterCode(int market, const char* code) {
    std::string key;
    if (!quorFinanceKey(market, code, kFreeCode, key)) return nullptr;
    quor::scoped_lock lock(m_lock);
    auto it = m_masterCode.find(key);
    return it == m_masterCode.end() ? nullptr : it->second.get();
}

// Makes count + 1 intervals from count seeds, so out needs that many elements. The seeds must come
// in ascending date order, as nothing here sorts them.
void quorFinanceData::StockSeedDataChange(const tagStockSeedData* seeds, tagFuquanIndex* out, int count) {
    if (!out) return;
    if (count <= 0 || !seeds) {
        out[0].next = nullptr;
        return;
    }
    double forward = 1.0;
    // The oldest interval carries the product of all forward steps, and each later one divides its
    // seed's step out again. Steps 0.5 and 0.8 give 0.4, then 0.4 / 0.5 = 0.8, then 0.8 / 0.8 = 1.
    for (int i = 0; i < count; ++i) forward *= Step(seeds[i].forwardStep);
    out[0].next = nullptr;
    out[0].firstDate = 19800101;
    out[0].lastDate = (int32_t)quorQuoteData::getPreNaturalDay(seeds[0].date, 1);
    out[0].forwardFactor = forward;
    out[0].backwardFactor = 1.0;
    for (int i = 1; i <= count; ++i) {
        out[i].next = nullptr;
        out[i].firstDate = seeds[i - 1].date;
        // The last interval has no following seed: testing i against count first keeps seeds[i]
        // within the array.
        out[i].lastDate = i == count ? 20991231 : (int32_t)quorQuoteData::getPreNaturalDay(seeds[i].date, 1);
        out[i].forwardFactor = out[i - 1].forwardFactor / Step(seeds[i - 1].forwardStep);
        // Grows from 1 at the oldest interval: backward steps 2 and 1.25 give 1, 2 and 2.5.
        out[i].backwardFactor = out[i - 1].backwardFactor * Step(seeds[i - 1].backwardStep);
    }
}

// Only the first seed supplies the key, so the whole array must belong to one security.
void quorFinanceData::setStockSeed(const tagStockSeedData* seeds, int count) {
    std::string key;
    if (!seeds || count <= 0 || !quorFinanceKey(seeds[0].market, seeds[0].code, sizeof seeds[0].code, key)) return;
    std::vector<tagFuquanIndex> scratch(count + 1);
    StockSeedDataChange(seeds, scratch.data(), count);
    // Nodes hang under head as soon as they are made, so if a later allocation throws, the list's
    // deleter frees the earlier ones.
    IntervalList head;
    tagFuquanIndex* tail = nullptr;
    for (const tagFuquanIndex& interval : scratch) {
        tagFuquanIndex* node = new tagFuquanIndex(interval);
        node->next = nullptr;
        if (tail) tail->next = node;
        else head.reset(node);
        tail = node;
    }
    quor::scoped_lock lock(m_lock);
    m_fuquanIndex[key] = std::move(head);
}

const tagFuquanIndex* quorFinanceData::getStockSeed(int market, const char* code) {
    std::string key;
    if (!quorFinanceKey(market, code, kFreeCode, key)) return nullptr;
    quor::scoped_lock lock(m_lock);
    auto it = m_fuquanIndex.find(key);
    return it == m_fuquanIndex.end() ? nullptr : it->second.get();
}

namespace {

template <class Record>
void StoreByDate(std::map<std::string, std::map<int, std::unique_ptr<Record>>>& maps, CRITICAL_SECTION* cs,
                 const Record* records, int count) {
    std::string key;
    if (!records || count <= 0 || !quorFinanceKey(records[0].market, records[0].code, sizeof records[0].code, key))
        return;
    std::map<int, std::unique_ptr<Record>> byDate;
    // When a date occurs twice the later record wins.
    for (int i = 0; i < count; ++i) byDate[records[i].date] = std::make_unique<Record>(records[i]);
    quor::scoped_lock lock(cs);
    // Replaces the security's whole set: dates missing from the new batch are gone.
    maps[key] = std::move(byDate);
}

template <class Record>
std::map<int, const Record*> CopyByDate(std::map<std::string, std::map<int, std::unique_ptr<Record>>>& maps,
                                        CRITICAL_SECTION* cs, int market, const char* code) {
    // Only the map is copied; its pointers lead to the store's records. An unknown security gives
    // an empty map.
    std::map<int, const Record*> copy;
    std::string key;
    if (!quorFinanceKey(market, code, kFreeCode, key)) return copy;
    quor::scoped_lock lock(cs);
    auto it = maps.find(key);
    if (it != maps.end())
        for (const auto& e : it->second) copy[e.first] = e.second.get();
    return copy;
}

}  // namespace

void quorFinanceData::setStockSeed2(const tagStockSeedData* seeds, int count) {
    StoreByDate(m_seeds, m_lock.native(), seeds, count);
}

std::map<int, const tagStockSeedData*> quorFinanceData::getStockSeed2(int market, const char* code) {
    return CopyByDate(m_seeds, m_lock.native(), market, code);
}

void quorFinanceData::setDividendData(const tagStockDividendData* records, int count) {
    StoreByDate(m_dividends, m_lock.native(), records, count);
}

std::map<int, const tagStockDividendData*> quorFinanceData::getDividendData(int market, const char* code) {
    return CopyByDate(m_dividends, m_lock.native(), market, code);
}

int quorFinanceData::GetRehabilitFactor(long date, const wchar_t* key, tagRehabilitFactor& out, int forward) {
    if (!key) return 0;
    char ansi[21] = {};
    // Length -1 converts the terminator too, so 20 bytes hold the longest key of 19; a longer text
    // fails and yields 0.
    if (WideCharToMultiByte(CP_ACP, 0, key, -1, ansi, 20, nullptr, nullptr) <= 0) return 0;
    ansi[20] = '\0';
    quor::scoped_lock lock(m_lock);
    auto seeds = m_seeds.find(ansi);
    if (seeds == m_seeds.end()) return 0;
    auto seed = seeds->second.find((int)date);
    if (seed == seeds->second.end()) return 0;
    out.value[0] = forward ? seed->second->forwardStep : seed->second->backwardStep;
    auto dividends = m_dividends.find(ansi);
    // A step without a dividend still returns 1, and value[1] to value[4] stay as the caller left
    // them.
    if (dividends == m_dividends.end()) return 1;
    auto dividend = dividends->second.find((int)date);
    if (dividend == dividends->second.end()) return 1;
    for (int i = 0; i < 4; ++i) out.value[1 + i] = dividend->second->value[i];
    return 1;
}
