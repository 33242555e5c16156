/*
 * Checks that a subscribe query queues an item filled from the instrument record and the matching
 * snapshot, and that odd input still yields a well-formed item. The store pointer and the item
 * queue outlive the test, so it swaps in its own store, drains the queue before and after, and
 * puts the pointer back last.
 */
#include "quorsocketcomm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quordatacache.h"
#include "store_testing.h"

namespace {

TEST(Subscription, ItemCarriesTheSnapshotVersionAndABoundedCode) {
    auto store = storetest::StoreWith(7, {"AUT+D", "AGT+D"}, 4);
    store->SetMarketSnapShot(7, nullptr, 0, 4);
    tagMARKETDATABase s{};
    s.version = 77;
    store->SetMarketSnapShotByIndex(7, 1, s);
    quorQuoteData* saved = _dataQuote;
    _dataQuote = store.get();
    tagSubscribeItem drained;
    while (quor_popSubscribeHQTickData(drained)) {}

    // List position 1 is the index that was given version 77, so the item must report 77.
    tagStockBaseIndex record = storetest::Record(7, "AGT+D", 0, 1);
    record.customFlag = 1;
    HWND owner = (HWND)(LONG_PTR)0x1A2B;
    EXPECT_EQ(quorQuerySubscribeHQTick(&record, 1, owner), 1);
    tagSubscribeItem item;
    ASSERT_TRUE(quor_popSubscribeHQTickData(item));
    EXPECT_EQ(item.market, 7);
    EXPECT_EQ(item.action, 1);
    EXPECT_STREQ(item.code, "AGT+D");
    EXPECT_EQ(item.version, 77);
    EXPECT_EQ(item.custom, 1);
    EXPECT_EQ(item.owner, 0x1A2Bu);

    // A code without a terminator and a position without a snapshot: the item is still whole.
    tagStockBaseIndex odd = storetest::Record(7, "x", 0, 3000);
    // Filling the whole field leaves no terminator; the item must stop at 14 characters.
    memset(odd.code, 'Q', sizeof odd.code);
    EXPECT_EQ(quorQuerySubscribeHQTick(&odd, 1, (HWND)(LONG_PTR)0x1A2C), 1);
    ASSERT_TRUE(quor_popSubscribeHQTickData(item));
    EXPECT_EQ(std::string(item.code), std::string(14, 'Q'));
    EXPECT_EQ(item.version, 0) << "no snapshot, no version";
    EXPECT_EQ(quorQuerySubscribeHQTick(nullptr, 1, owner), 0);
    quorQuerySubscribeHQTick(&record, 0, owner);   // leave the registry as found
    while (quor_popSubscribeHQTickData(drained)) {}
    _dataQuote = saved;
}

}  // namespace
