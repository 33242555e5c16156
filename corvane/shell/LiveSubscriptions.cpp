/*
 * Turns a window's request for an instrument into a tagSubscribeItem for the tick or minute
 * subscription queue, and turns the ring slot number a window is later sent back into a record.
 * Both reads, and the version lookup of a tick subscription, go through the shared store
 * _dataQuote and cope with its absence. Requests with a bad market or an empty code are dropped
 * without a report to the caller.
 */
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "LiveSubscriptions.h"

#include <cstring>

#include "quordatacache.h"

namespace {

tagSubscribeItem ItemFor(HWND owner, int market, const char* code, uint8_t action) {
    tagSubscribeItem item = {};
    item.market = (uint8_t)market;
    item.action = action;
    // At most sizeof item.code - 1 bytes are copied, so a longer code is cut and the last byte
    // stays zero.
    if (code) memcpy(item.code, code, strnlen(code, sizeof item.code - 1));   // zero fill terminates
    item.owner = HwndToWire(owner);
    return item;
}

// Must run before ItemFor, which narrows the market to eight bits: -1 would become 255 there.
bool Valid(int market, const char* code) { return market >= 0 && market < kQuorMarketSlots && code && code[0]; }

}  // namespace

void liveSubscribeTick(HWND owner, int market, const char* code, bool serial, bool noImmediate) {
    if (!Valid(market, code)) return;
    tagSubscribeItem item = ItemFor(owner, market, code, kSubscribeActionAdd);
    item.custom = noImmediate ? 1 : 0;
    item.kind = serial ? 1 : 0;
    // The server is told the version held, so that a serial request can continue from it.
    tagStockBaseIndex stock;
    tagMARKETDATABase snapshot;
    // The && order matters: stock.listPos is read only after the lookup has succeeded. If either
    // step fails, the version stays 0 and the subscription is still sent.
    if (_dataQuote && _dataQuote->GetIndexAnsi(market, item.code, stock) == 1 &&
        _dataQuote->GetMarketSnapShotByIndex(market, stock.listPos, snapshot) == 1)
        item.version = snapshot.version;
    quor_subscribeHQTick(item);
}

void liveUnsubscribeTick(HWND owner, int market, const char* code) {
    if (!Valid(market, code)) return;
    tagSubscribeItem item = ItemFor(owner, market, code, kSubscribeActionRemove);
    quor_subscribeHQTick(item);
}

// Unlike the tick request, this one carries no held version: item.version stays 0.
void liveSubscribeMinute(HWND owner, int market, const char* code, bool serial, bool noImmediate) {
    if (!Valid(market, code)) return;
    tagSubscribeItem item = ItemFor(owner, market, code, kSubscribeActionAdd);
    item.custom = noImmediate ? 1 : 0;
    item.kind = serial ? 1 : 0;
    quor_subscribeHQMinute(item);
}

void liveUnsubscribeMinute(HWND owner, int market, const char* code) {
    if (!Valid(market, code)) return;
    tagSubscribeItem item = ItemFor(owner, market, code, kSubscribeActionRemove);
    quor_subscribeHQMinute(item);
}

bool readTickSlot(LPARAM slot, tagMARKETDATABase& out, int* market, int* position) {
    tagItemIndex2 locator;
    // Slot 0 (no data yet) and negative values are refused before the cast to unsigned long, which
    // would make a negative one a large index.
    if (slot <= 0 || !_dataQuote || !_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator) ||
        !_dataQuote->getMktSnapshotFromCache(locator, out))
        return false;
    if (market) *market = ItemIndex2Market(locator);
    if (position) *position = ItemIndex2Position(locator);
    return true;
}

bool readMinuteSlot(LPARAM slot, tagMinuteDataBase& out, int* market, int* position) {
    tagItemIndex2 locator;
    if (slot <= 0 || !_dataQuote || !_dataQuote->getMinItemPointerByIndex((unsigned long)slot, &locator) ||
        !_dataQuote->getMinSnapshotFromCache(locator, out))
        return false;
    // Reached only on success, so after a false return the caller's market and position are
    // unchanged.
    if (market) *market = ItemIndex2Market(locator);
    if (position) *position = ItemIndex2Position(locator);
    return true;
}
