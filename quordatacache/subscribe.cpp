// Tick subscriptions of instruments, handed to the subscription registry.
#include "quorsocketcomm.h"

#include <cstring>
#include <cwchar>

#include "quordatacache.h"
#include "quormessages.h"

int quorQuerySubscribeHQTick(const tagStockBaseIndex* record, int action, HWND window) {
    if (!record) return 0;
    tagSubscribeItem item;
    // The zero fill ends the copied code with a NUL, since at most one byte less than the field is
    // copied, and leaves version at 0 when no snapshot is found.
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
    // _snwprintf writes no terminator when the text fills all 96 places, so the last one is set by
    // hand before the line is output.
    line[95] = L'\0';
    OutputDebugStringW(line);
    return 1;
}
