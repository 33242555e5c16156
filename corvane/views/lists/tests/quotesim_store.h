#pragma once
// Fills the process's quote store with quotesim's universe as the login's downloads would: every
// market's code list and its snapshots at the server's current instant. Shared by the list tests
// and the list benchmark.
#include <vector>

#include "quordatacache.h"
#include "quotesim.h"

namespace liststest {

inline void FillStoreFromServer(quotesim::Server& server) {
    for (int m = 0; m < 30; ++m) {
        const std::vector<uint32_t>& at = server.universe().Market(m);
        if (at.empty()) continue;
        std::vector<tagStockBaseIndex> records;
        std::vector<tagMARKETDATABase> snaps;
        server.WithMarket([&](const quotesim::MarketModel& model) {
            for (uint32_t i : at) {
                records.push_back(quotesim::InstrumentRecord(server.universe().at(i)));
                snaps.push_back(model.Day(i).snapshot());
            }
        });
        _dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 10);
        _dataQuote->SetMarketSnapShot(m, snaps.data(), (int)snaps.size(), (int)snaps.size() + 10);
    }
}

}  // namespace liststest
