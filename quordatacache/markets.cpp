// The market vocabulary, the shared path buffers and the server clock: plain exported data.
#include "quordatacache.h"

extern "C" {

// Defines the exported tables indexed by market number, the shared path buffers, the store
// pointers and the clock values, with small functions to read prefixes and set times. The prefix
// tables are single strings of three-character cells, two letters and a terminator, so a pointer
// into the middle is itself a complete string. Clock values are written with InterlockedExchange,
// and a market's trade section is worked out from the time stored beside it.
extern QUORDATA_API const wchar_t _quorMarketPrefixW[kQuorNamedMarkets * 3] =
    L"SH\0SZ\0ZJ\0SQ\0DL\0ZZ\0SY\0SG\0TG\0GG\0HO\0JO\0ZO\0BH\0PA\0WX\0DF\0YM";
// Must keep the order of the wide table. A prefix starting with a digit from 0 to 7 would merge
// with the preceding \0 into one octal escape.
extern QUORDATA_API const char _quorMarketPrefixA[kQuorNamedMarkets * 3] =
    "SH\0SZ\0ZJ\0SQ\0DL\0ZZ\0SY\0SG\0TG\0GG\0HO\0JO\0ZO\0BH\0PA\0WX\0DF\0YM";

// Same order as the prefixes: one index serves all three tables.
extern QUORDATA_API const wchar_t* const _quorMarketName[kQuorNamedMarkets] = {
    L"上海", L"深圳", L"中金", L"上期", L"大连", L"郑州", L"上夜", L"上贵", L"天贵",
    L"广贵", L"上期权", L"中期权", L"郑期权", L"渤海", L"平安", L"无锡", L"东方", L"易贸"};

// Slots 0 and 1 are stock, 2 to 6 futures, and the rest commodity.
extern QUORDATA_API const int _quorMarketCodecKind[kQuorMarketSlots] = {
    kQuorCodecStock,     kQuorCodecStock,     kQuorCodecFutures,   kQuorCodecFutures,   kQuorCodecFutures,
    kQuorCodecFutures,   kQuorCodecFutures,   kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity,
    kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity,
    kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity,
    kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity,
    kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity, kQuorCodecCommodity};

extern QUORDATA_API const int _quorMaxMinuteBars[kQuorMinuteMarkets] = {
    253, 253, 272, 228, 228, 228, 559, 603, 1321, 1321, 257, 272, 228, 783, 783, 783, 783};

// Static storage starts zeroed, so each path is an empty string until it is filled.
QUORDATA_API wchar_t __main_home__[MAX_PATH];
QUORDATA_API wchar_t __user_name__[MAX_PATH];
QUORDATA_API wchar_t __iniSysConfig__[MAX_PATH];
QUORDATA_API wchar_t __iniHtmlConfig__[MAX_PATH];
QUORDATA_API wchar_t __optionalStockConfig__[MAX_PATH];
QUORDATA_API wchar_t __overlayStockConfig__[MAX_PATH];
QUORDATA_API wchar_t __formulaParamConfig__[MAX_PATH];
QUORDATA_API wchar_t __iniUserConfig__[MAX_PATH];
QUORDATA_API wchar_t __customCodeConfig__[MAX_PATH];
QUORDATA_API wchar_t __statusStockConfig__[MAX_PATH];

QUORDATA_API volatile LONG _quorServerDate;
QUORDATA_API volatile LONG _quorServerTime;
QUORDATA_API volatile LONG _quorMarketTradeTime[kQuorMarketSlots];
QUORDATA_API volatile LONG _quorMarketTMSection[kQuorMarketSlots];

QUORDATA_API quorQuoteData* _dataQuote;
QUORDATA_API quorCommonData* _commonData;
QUORDATA_API quorFinanceData* _dataFinance;
QUORDATA_API enAppType __quor_app_type__;

const wchar_t* quorMarketPrefixW(int market) {
    // Market 2 gives offset 6, the cell "ZJ"; a number outside the table gives null, which callers
    // must test.
    return market >= 0 && market < kQuorNamedMarkets ? _quorMarketPrefixW + 3 * market : nullptr;
}

const char* quorMarketPrefixA(int market) {
    return market >= 0 && market < kQuorNamedMarkets ? _quorMarketPrefixA + 3 * market : nullptr;
}

int quorTradeSectionOf(int market, long himmss) {
    // Has to come first: for market 8 a time of 0 would otherwise fall under 50000 and give 3.
    if (himmss == 0) return 0;
    // The limit is exclusive: market 6 gives 1 at 210000 but 2 at exactly 170000.
    if ((market == 6 || market == 7) && himmss > 170000) return 1;
    if (market == 8 && himmss < 50000) return 3;
    return 2;
}

void quorSetServerClock(long yyyymmdd, long himmss) {
    InterlockedExchange(&_quorServerDate, yyyymmdd);
    InterlockedExchange(&_quorServerTime, himmss);
}

void quorSetMarketTradeSeconds(int market, long seconds) {
    if (market < 0 || market >= kQuorMarketSlots) return;
    // Seconds outside one day become 0, which also makes the section 0.
    if (seconds < 0 || seconds >= 86400) seconds = 0;
    // Turns seconds since midnight into decimal hhmmss: 34215 is 9 h, 30 min and 15 s, so 93015.
    long himmss = seconds / 3600 * 10000 + seconds % 3600 / 60 * 100 + seconds % 60;
    InterlockedExchange(&_quorMarketTradeTime[market], himmss);
    InterlockedExchange(&_quorMarketTMSection[market], quorTradeSectionOf(market, himmss));
}

}  // extern "C"
