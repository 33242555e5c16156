// quorQuoteData: construction, code lists, code maps and look-ups, release of a market.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "quordatacache.h"
#include "quormarkets.h"
#include "unique_handle.h"

namespace {

// A record's code as a terminated text; a code field without a terminator is cut at 14 bytes.
struct RecordCode {
    char text[16];
    size_t length;
    explicit RecordCode(const tagStockBaseIndex& r) {
        length = strnlen(r.code, sizeof r.code - 1);
        memcpy(text, r.code, length);
        text[length] = '\0';
    }
};

// Length of a caller's code that can match a record (1..14 bytes), or 0.
size_t SearchableLength(const char* code) {
    if (!code) return 0;
    size_t n = strnlen(code, sizeof(tagStockBaseIndex::code));
    return n < sizeof(tagStockBaseIndex::code) ? n : 0;
}

bool BinarySearched(int market) { return QuorIsStockMarket(market); }
bool Scanned(int market) { return QuorIsFuturesMarket(market) || market == 13 || market == 14; }

}  // namespace

quorQuoteData::quorQuoteData() {
    memset(m_count, 0, sizeof m_count);
    memset(m_capacity, 0, sizeof m_capacity);
    memset(m_lastMarketVersion, 0, sizeof m_lastMarketVersion);
    memset(m_lastTradeDate, 0, sizeof m_lastTradeDate);
    m_minuteFrom = 0;
    m_minuteTo = 59;
    memset(m_calendarCount, 0, sizeof m_calendarCount);
}

// Every array, list, series, ring, lock and the event have owners of their own.
quorQuoteData::~quorQuoteData() = default;

void quorQuoteData::FreeMarketLocked(int market) {
    for (auto& kind : m_arrays) kind[market] = Array{};
    m_codeList[market].reset();
    if (market < kQuorMinuteMarkets) m_minute[market].reset();
    m_codeMap[market].clear();
    m_count[market] = 0;
    m_capacity[market] = 0;
    m_lastMarketVersion[market] = 0;
    m_lastTradeDate[market] = 0;
}

// ---- code lists ------------------------------------------------------------------------------

int quorQuoteData::SetStockCodeList(int market, const tagStockBaseIndex* records, int count, int capacity) {
    if (!ValidMarket(market) || count < 0 || count > capacity || capacity > kQuorMaxCodeList) return -1;
    if (count > 0 && !records) return -1;
    Block<tagStockBaseIndex> list = Calloc<tagStockBaseIndex>((size_t)capacity, 100);
    if (!list) return -1;
    if (count > 0) memcpy(list.get(), records, (size_t)count * sizeof(tagStockBaseIndex));

    std::map<std::string, int> map;
    for (int i = 0; i < count; ++i) {
        RecordCode code(list[i]);
        if (code.length == 0) continue;
        // The record's own list index names its position when it lies in the list and holds the
        // same code; otherwise the record's place in the array does.
        int pos = list[i].listPos;
        if (pos >= count || strncmp(list[pos].code, code.text, sizeof list[pos].code) != 0) pos = i;
        map[std::string(code.text, code.length)] = pos;
    }

    {
        quor::scoped_lock lock(Lock(market));
        m_codeList[market].swap(list);
        m_count[market] = count;
        m_capacity[market] = capacity;
        m_codeMap[market].swap(map);
    }
    return 1;   // the old list goes with `list`, outside the lock
}

int quorQuoteData::GetStockCodeList(int market, tagStockBaseIndex* out, int outCapacity) {
    if (!ValidMarket(market) || !out) return -1;
    quor::scoped_lock lock(Lock(market));
    if (!m_codeList[market] || m_count[market] > outCapacity) return -1;
    memcpy(out, m_codeList[market].get(), (size_t)m_count[market] * sizeof(tagStockBaseIndex));
    return 1;
}

int quorQuoteData::GetStockCodeList(int market, tagStockBaseIndex* out) {
    return GetStockCodeList(market, out, kQuorMaxCodeList);
}

int quorQuoteData::AppendStockCodeList(int market, tagStockBaseIndex* record) {
    if (!ValidMarket(market) || !record) return -1;
    quor::scoped_lock lock(Lock(market));
    int pos = m_count[market];
    if (!m_codeList[market] || pos >= m_capacity[market]) return -1;
    record->listPos = (uint16_t)pos;
    m_codeList[market][pos] = *record;
    m_count[market] = pos + 1;
    RecordCode code(*record);
    if (code.length > 0) m_codeMap[market][std::string(code.text, code.length)] = pos;
    return 1;
}

int quorQuoteData::DeleteStockCodeList(int market, const char* code) {
    size_t length = SearchableLength(code);
    if (!ValidMarket(market) || length == 0) return -1;
    quor::scoped_lock lock(Lock(market));
    auto& map = m_codeMap[market];
    auto it = map.find(std::string(code, length));
    if (it == map.end()) return -1;
    int pos = it->second;
    if (m_codeList[market] && pos >= 0 && pos < m_count[market])
        memset(&m_codeList[market][pos], 0, sizeof(tagStockBaseIndex));
    // Every spelling cached for the position goes, so none points at the zeroed record.
    for (auto e = map.begin(); e != map.end();) {
        if (e->second == pos) e = map.erase(e);
        else ++e;
    }
    return 1;
}

int quorQuoteData::GetStockIndex(int market, const char* code) {
    size_t length = SearchableLength(code);
    if (!ValidMarket(market) || length == 0) return -1;
    quor::scoped_lock lock(Lock(market));
    return (int)FindLocked(market, code, length, false);
}

int quorQuoteData::GetStockNumByIndex(int market) {
    if (!ValidMarket(market)) return 0;
    quor::scoped_lock lock(Lock(market));
    return m_count[market];
}

int quorQuoteData::GetStockAllByIndex(int market) {
    if (!ValidMarket(market)) return 0;
    quor::scoped_lock lock(Lock(market));
    return m_capacity[market];
}

long quorQuoteData::GetStockByIndex(long market, long position, tagStockBaseIndex& out) {
    if (!ValidMarket(market)) return -1;
    quor::scoped_lock lock(Lock((int)market));
    if (!m_codeList[market] || position < 0 || position >= m_count[market]) return -1;
    out = m_codeList[market][position];
    return (long)m_lastTradeDate[market];
}

// The position of a code: the map first, then (when asked) the market's list search, whose hit
// is remembered in the map under the caller's spelling. -1 when absent.
long quorQuoteData::FindLocked(int market, const char* code, size_t length, bool searchList) {
    auto& map = m_codeMap[market];
    std::string key(code, length);
    auto it = map.find(key);
    if (it != map.end()) return it->second < m_count[market] ? it->second : -1;
    const tagStockBaseIndex* list = m_codeList[market].get();
    if (!searchList || !list) return -1;

    long found = -1;
    if (BinarySearched(market)) {
        // The stock lists come from the server in ascending code order.
        long low = 0, high = m_count[market] - 1;
        while (low <= high) {
            long middle = low + (high - low) / 2;
            int c = lstrcmpA(RecordCode(list[middle]).text, key.c_str());
            if (c > 0) high = middle - 1;
            else if (c < 0) low = middle + 1;
            else { found = middle; break; }
        }
    } else if (Scanned(market)) {
        for (long i = 0; i < m_count[market]; ++i) {
            RecordCode rc(list[i]);
            if (rc.length == 0) break;   // the end of the list, or a deleted record
            if (lstrcmpiA(rc.text, key.c_str()) == 0) { found = i; break; }
        }
    }
    if (found >= 0) map[key] = (int)found;
    return found;
}

long quorQuoteData::GetIndexAnsi2(long market, const char* code, tagStockBaseIndex& out) {
    size_t length = SearchableLength(code);
    if (!ValidMarket(market) || length == 0) return -1;
    quor::scoped_lock lock(Lock((int)market));
    long pos = FindLocked((int)market, code, length, false);
    if (pos < 0 || !m_codeList[market]) return -1;
    out = m_codeList[market][pos];
    return 1;
}

long quorQuoteData::GetIndexAnsi(long market, const char* code, tagStockBaseIndex& out) {
    size_t length = SearchableLength(code);
    if (!ValidMarket(market) || length == 0) return -1;
    quor::scoped_lock lock(Lock((int)market));
    long pos = FindLocked((int)market, code, length, true);
    if (pos < 0 || !m_codeList[market]) return -1;
    out = m_codeList[market][pos];
    return 1;
}

long quorQuoteData::GetIndexAnsiByType(const char* code, long type, tagStockBaseIndex& out) {
    long result = -1;
    for (int market = 0; market < kQuorMinuteMarkets; ++market) {
        result = GetIndexAnsi2(market, code, out);
        if (result == 1 && type >= 0 && StockType(out) == type) return 1;
    }
    return result;   // the answer of market 16
}

long quorQuoteData::GetIndexForTradingAccount(const char* code, tagStockBaseIndex& out) {
    long result = -1;
    for (int market = 0; market < kQuorMinuteMarkets; ++market) {
        result = GetIndexAnsi2(market, code, out);
        if (result == 1 && StockType(out) != 3) return 1;
    }
    return result;
}

long quorQuoteData::GetIndexForsymbol(const char* code, tagStockBaseIndex& out) {
    for (long type = 0; type <= 8; ++type) {
        long result = GetIndexAnsiByType(code, type, out);
        if (result == -1) continue;
        int found = StockType(out);
        return (found == 1 || found == 2 || found == 4) ? 0 : result;
    }
    return -1;
}

void quorQuoteData::SetLastTradeDate(int market, unsigned long date) {
    if (!ValidMarket(market)) return;
    quor::scoped_lock lock(Lock(market));
    m_lastTradeDate[market] = date;
}

unsigned long quorQuoteData::GetLastTradeDate(int market) {
    if (!ValidMarket(market)) return 0;
    quor::scoped_lock lock(Lock(market));
    return m_lastTradeDate[market];
}

void quorQuoteData::SetLastMarketVersion(int market, unsigned long version) {
    if (!ValidMarket(market)) return;
    quor::scoped_lock lock(Lock(market));
    m_lastMarketVersion[market] = version;
}

unsigned long quorQuoteData::GetLastMarketVersion(int market) {
    if (!ValidMarket(market)) return 0;
    quor::scoped_lock lock(Lock(market));
    return m_lastMarketVersion[market];
}

void quorQuoteData::releaseCache(int market) {
    if (!ValidMarket(market)) return;
    {
        quor::scoped_lock lock(Lock(market));
        FreeMarketLocked(market);
    }
    // Cache files are named by the market's prefix; markets without one have none to delete,
    // and a pattern without a prefix would match every other market's files.
    const wchar_t* prefix = quorMarketPrefixW(market);
    if (!prefix || !__main_home__[0]) return;
    wchar_t pattern[8];
    _snwprintf(pattern, 8, L"%s*.*", prefix);
    pattern[7] = L'\0';
    static const wchar_t* const kFolders[] = {L"cache\\minute", L"cache\\market"};
    for (const wchar_t* sub : kFolders) {
        std::wstring folder = std::wstring(__main_home__, wcsnlen(__main_home__, MAX_PATH)) + sub;
        quorDeleteFiles(folder.c_str(), pattern);
    }
}

// ---- look-ups by name ------------------------------------------------------------------------

int quorGetMarketByName(const wchar_t* name) {
    static const struct { wchar_t prefix[3]; int market; } kNames[] = {
        {L"SH", 0}, {L"SZ", 1}, {L"ZJ", 2}, {L"SQ", 3}, {L"DL", 4},
        {L"ZZ", 5}, {L"SY", 6}, {L"BH", 13}, {L"PA", 14}};
    if (!name || !name[0] || !name[1]) return -1;
    for (const auto& n : kNames)
        if (name[0] == n.prefix[0] && name[1] == n.prefix[1]) return n.market;
    return -1;
}

int quorGetStockByName(const wchar_t* name, tagStockBaseIndex& out) {
    memset(&out, 0, sizeof out);
    if (!name || !name[0] || !name[1] || !_dataQuote) return -1;
    int market = quorGetMarketByName(name);
    if (market < 0) market = 0;
    // The code after the two prefix characters, at most 20 ANSI bytes and always terminated;
    // a longer code cannot be in any list.
    char code[21] = {};
    int bytes = WideCharToMultiByte(CP_ACP, 0, name + 2, -1, code, 20, nullptr, nullptr);
    if (bytes <= 0) return -1;
    code[20] = '\0';
    return (int)_dataQuote->GetIndexAnsi(market, code, out);
}
