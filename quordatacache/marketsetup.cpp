// Setting a market up from the server's code-list reply, and tick subscriptions of instruments.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "quordatacache.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "quorzipunit.h"

int quorQuoteData::mallocCache(int market, int count, int capacity, const char* packed, size_t avail) {
    if (!ValidMarket(market) || count < 0 || count > capacity || capacity > kQuorMaxCodeList) return -1;
    if (count > 0 && !packed) return -1;
    auto* scratch = static_cast<tagStockBaseIndex*>(calloc(1, (size_t)count * sizeof(tagStockBaseIndex) + 100));
    if (!scratch) return -1;
    if (count > 0 &&
        unzip_codelist_bounded(market, scratch, (int32_t)sizeof(tagStockBaseIndex), count,
                               reinterpret_cast<const unsigned char*>(packed), avail) < 0) {
        free(scratch);
        return -1;
    }
    int result = SetStockCodeList(market, scratch, count, capacity);
    free(scratch);
    if (result != 1) return -1;
    SetMarketSnapShot(market, nullptr, 0, capacity);
    SetMinuteSnapShot(market, nullptr, 0, capacity);
    SetMarketMoneyflow(market, nullptr, 0, capacity);
    SetMinuteMoneyflow(market, nullptr, 0, capacity);
    return 1;
}

int quorQuoteData::mallocCache(int market, int count, int capacity, char* packed) {
    // Callers that cannot say how long the packed list is; the decoder still stops at count.
    return mallocCache(market, count, capacity, packed, SIZE_MAX / 2);
}

int quorQuerySubscribeHQTick(const tagStockBaseIndex* record, int action, HWND window) {
    if (!record) return 0;
    tagSubscribeItem item;
    memset(&item, 0, sizeof item);
    item.market = (uint8_t)StockMarket(*record);
    item.action = (uint8_t)action;
    memcpy(item.code, record->code, strnlen(record->code, sizeof item.code - 1));   // always terminated
    tagMARKETDATABase snapshot;
    if (_dataQuote && _dataQuote->GetMarketSnapShotByIndex(item.market, record->listPos, snapshot) == 1)
        item.version = snapshot.version;   // otherwise 0: no version known yet
    item.custom = record->customFlag;
    item.owner = HwndToWire(window);
    quor_subscribeHQTick(item);

    wchar_t line[96];
    wchar_t code[16] = {};
    wmemcpy(code, record->wcode, wcsnlen(record->wcode, 15));
    _snwprintf(line, 96, L"SubscribeItem: [marketID=%d],[symbol=%s],[flag=%d]!!\n ", item.market, code, action);
    line[95] = L'\0';
    OutputDebugStringW(line);
    return 1;
}
