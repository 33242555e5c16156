// The three process-wide stores, created once for the whole test program (the quote store is
// large), as the login worker creates them once per process.
#include <gtest/gtest.h>

#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorfinancedata.h"

namespace {
class StoresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!_dataQuote) _dataQuote = new quorQuoteData;
        if (!_dataFinance) _dataFinance = new quorFinanceData;
    }
};
::testing::Environment* const g_stores = ::testing::AddGlobalTestEnvironment(new StoresEnvironment);
}  // namespace

// Empties every market of the quote store.
void ResetQuoteStore() {
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        _dataQuote->SetStockCodeList(m, nullptr, 0, 0);
        _dataQuote->SetMarketSnapShot(m, nullptr, 0, 0);
        _dataQuote->SetLastTradeDate(m, 0);
    }
}
