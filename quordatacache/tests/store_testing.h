#pragma once
// Fixtures shared by the store's tests: instrument records, a store per test, guarded outputs.
#include <cstring>
#include <memory>
#include <string>

#include "quordatacache.h"

namespace storetest {

inline tagStockBaseIndex Record(int market, const char* code, int type = 0, int listPos = 0) {
    tagStockBaseIndex r{};
    r.key = (uint64_t)(market & 0xFF) | ((uint64_t)(type & 0xFF) << 8);
    memcpy(r.code, code, strnlen(code, sizeof r.code - 1));
    for (size_t i = 0; i < sizeof r.wcode / sizeof r.wcode[0] - 1 && code[i]; ++i) r.wcode[i] = (wchar_t)code[i];
    r.listPos = (uint16_t)listPos;
    return r;
}

// A record followed by guard bytes that no failed call may touch.
template <class T>
struct Guarded {
    T value;
    unsigned char guard[32];
    Guarded() { Fill(0xAB); }
    void Fill(unsigned char b) { memset(this, b, sizeof *this); }
    bool Untouched(unsigned char b = 0xAB) const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(this);
        for (size_t i = 0; i < sizeof *this; ++i)
            if (p[i] != b) return false;
        return true;
    }
    bool GuardIntact(unsigned char b = 0xAB) const {
        for (unsigned char g : guard)
            if (g != b) return false;
        return true;
    }
};

// A store loaded with a list of codes in the given market (positions in list order).
inline std::unique_ptr<quorQuoteData> StoreWith(int market, std::initializer_list<const char*> codes,
                                                int capacity = 64, int type = 0) {
    auto store = std::make_unique<quorQuoteData>();
    std::unique_ptr<tagStockBaseIndex[]> list(new tagStockBaseIndex[codes.size() + 1]);
    int i = 0;
    for (const char* c : codes) {
        list[i] = Record(market, c, type, i);
        ++i;
    }
    store->SetStockCodeList(market, list.get(), i, capacity);
    return store;
}

}  // namespace storetest
