#pragma once
// quorFinanceData: per-security reference data keyed by the market's ANSI prefix and the code
// ("SH600000"): finance base records, master codes, price-adjustment seeds with the intervals
// derived from them, and dividend records. One instance per process (_dataFinance). Every
// operation holds the store's one lock while it touches the maps. Records and interval lists are
// owned by the store; pointers handed out stay valid until the same key is set again.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "quordatacache.h"

#pragma pack(push, 1)
// One adjustment event of a security (39 bytes; also a record of the main program's cache file).
struct tagStockSeedData {
    int32_t market;
    char code[15];
    int32_t date;          // YYYYMMDD
    double forwardStep;
    double backwardStep;
};

// One dividend record (55 bytes); the four values are passed on uninterpreted.
struct tagStockDividendData {
    int32_t market;
    char code[15];
    int32_t date;
    double value[4];
};

// One adjustment interval of a security, linked in date order (28 bytes in the 32-bit build).
struct tagFuquanIndex {
    tagFuquanIndex* next;
    int32_t firstDate;
    int32_t lastDate;
    double forwardFactor;
    double backwardFactor;
};

// Stored and returned whole; the store reads only the market id and the code.
struct tagFinanceDataBase {
    int32_t market;
    char code[15];
    uint8_t rest[40];
};

struct tagSecurityMasterCode {
    uint8_t raw[127];
};
#pragma pack(pop)

static_assert(sizeof(tagStockSeedData) == 39 && offsetof(tagStockSeedData, date) == 19 &&
              offsetof(tagStockSeedData, forwardStep) == 23 && offsetof(tagStockSeedData, backwardStep) == 31,
              "seed record");
static_assert(sizeof(tagStockDividendData) == 55 && offsetof(tagStockDividendData, value) == 23, "dividend record");
static_assert(sizeof(tagFinanceDataBase) == 59 && sizeof(tagSecurityMasterCode) == 127, "finance records");
#if defined(__i386__)
static_assert(sizeof(tagFuquanIndex) == 28 && offsetof(tagFuquanIndex, forwardFactor) == 12, "interval node");
#endif

// [0] the seed step of the date, [1]..[4] the date's dividend values.
struct tagRehabilitFactor {
    double value[5];
};

struct tagComponentMemberData;   // index components: accepted and ignored

class QUORDATA_API quorFinanceData {
public:
    quorFinanceData();
    ~quorFinanceData();
    quorFinanceData(const quorFinanceData&) = delete;
    quorFinanceData& operator=(const quorFinanceData&) = delete;

    // Records whose market id lies outside 0..17 or whose code is empty or unterminated within
    // its 15 bytes are skipped.
    void setFinanceBase(int count, const tagFinanceDataBase* records);
    void setFinanceBase(int market, const char* code, const tagFinanceDataBase* record);
    const tagFinanceDataBase* getFinanceBase(const char* key);
    void setMasterCode(int market, const char* code, const tagSecurityMasterCode* record);
    const tagSecurityMasterCode* getMasterCode(int market, const char* code);

    // The seeds of one security, ascending by date, keyed by the first seed: replaces its
    // interval list (count + 1 intervals). Count 0 (or a bad key) changes nothing.
    void setStockSeed(const tagStockSeedData* seeds, int count);
    const tagFuquanIndex* getStockSeed(int market, const char* code);
    // The same seeds kept by date (a later seed of the same date replaces an earlier one).
    void setStockSeed2(const tagStockSeedData* seeds, int count);
    std::map<int, const tagStockSeedData*> getStockSeed2(int market, const char* code);
    void setDividendData(const tagStockDividendData* records, int count);
    std::map<int, const tagStockDividendData*> getDividendData(int market, const char* code);
    void setComponentMember(tagComponentMemberData*, int) {}
    std::map<std::string, double> getComponentMember(const char*) { return {}; }

    // Fills count + 1 intervals tiling 19800101..20991231 from seeds ascending by date. A step
    // that is zero or not finite counts as 1, so every factor stays finite.
    static void StockSeedDataChange(const tagStockSeedData* seeds, tagFuquanIndex* out, int count);

    // The seed step (forward or backward) and the dividend values of a security on a date: 1 when
    // the security has a seed on that date (out[1..4] only when it also has a dividend record
    // then), 0 otherwise.
    int GetRehabilitFactor(long date, const wchar_t* key, tagRehabilitFactor& out, int forward);

private:
    struct ListDeleter {
        void operator()(tagFuquanIndex* head) const;
    };
    using IntervalList = std::unique_ptr<tagFuquanIndex, ListDeleter>;

    quor::critical_section m_lock;
    std::map<std::string, std::unique_ptr<tagFinanceDataBase>> m_financeBase;
    std::map<std::string, std::unique_ptr<tagSecurityMasterCode>> m_masterCode;
    std::map<std::string, IntervalList> m_fuquanIndex;
    std::map<std::string, std::map<int, std::unique_ptr<tagStockSeedData>>> m_seeds;
    std::map<std::string, std::map<std::string, double>> m_components;
    std::map<std::string, std::map<int, std::unique_ptr<tagStockDividendData>>> m_dividends;
};

// The key of a security: its market's ANSI prefix followed by the code (at most 19 bytes).
// False, and an empty key, for a market outside 0..17 or an empty, unterminated (within
// codeBytes) or too long code.
QUORDATA_API bool quorFinanceKey(int market, const char* code, size_t codeBytes, std::string& key);
