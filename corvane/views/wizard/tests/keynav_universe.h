#pragma once
// quotesim's whole universe loaded into the quote store's code lists and the finance store's
// master codes, as the login's reference downloads leave them.
#include <cstring>
#include <vector>

#include "codec_payloads.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "universe.h"

namespace keynavtest {

inline void LoadUniverse(const quotesim::Universe& u = quotesim::SharedUniverse()) {
    if (!_dataQuote) _dataQuote = new quorQuoteData();
    if (!_dataFinance) _dataFinance = new quorFinanceData();
    for (int m = 0; m < quotesim::kServedMarkets; ++m) {
        std::vector<tagStockBaseIndex> records;
        for (uint32_t at : u.Market(m)) records.push_back(quotesim::InstrumentRecord(u.at(at)));
        _dataQuote->SetStockCodeList(m, records.data(), (int)records.size(), (int)records.size() + 16);
    }
    for (const quotesim::Instrument& in : u.instruments()) {
        tagSecurityMasterCode master = {};
        int32_t market = in.market;
        memcpy(master.raw, &market, 4);
        memcpy(master.raw + 10, in.code, strnlen(in.code, 14));
        memcpy(master.raw + 25, in.nameAnsi, strnlen(in.nameAnsi, 20));
        memcpy(master.raw + 45, in.pinyin, strnlen(in.pinyin, 20));
        master.raw[66] = in.type;
        _dataFinance->setMasterCode(in.market, in.code, &master);
    }
}

}  // namespace keynavtest
