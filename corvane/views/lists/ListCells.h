#pragma once
// How every cell of a quote-list row is worked out from an instrument's record and its latest
// snapshot: one pure function per column set, so the rules can be checked case by case without a
// window. The modules (CQuorBasicList, CQuorBasicMutilList) only copy the cells into their grids
// and decide about flashing.
//
// Every division guards its divisor: a reference price, a previous close, a volume or a contract
// multiplier of 0 gives "-" instead of a quotient (the market sends zeros for instruments that
// have not traded, have no history or are badly described).
#include <windows.h>

#include <string>
#include <vector>

#include "quorrecords.h"

struct ListColours {
    COLORREF normal;
    COLORREF rise;
    COLORREF fall;
    COLORREF volume;
};
// The lists' colours of the window library's environment.
ListColours ListEnvColours();

struct ListCell {
    std::wstring text;
    COLORREF colour = 0;
};

// Column counts of the four sets and of the multi-exchange sections.
enum { kStockColumns = 23, kFuturesColumns = 26, kWatchColumns = 23, kOrderColumns = 8, kMultiColumns = 20 };

// Column groups of the list types.
enum class ListColumnSet { None, Stock, Futures, Watch, Order };
ListColumnSet ColumnSetOf(int listType);
// True for the list types whose rows use the futures rules (4..8 and 15).
bool UsesFuturesRules(int listType);

// Volumes in lots: type 2 by 10; types 0, 1, 3, 4 and above 9 by 100; 5..9 as they are.
int64_t LotScaled(int instrumentType, int64_t volume);
// "Suspended": the snapshot says there is no trading today.
bool IsSuspended(const tagMARKETDATABase& s);

// Stock, index and watch-list rows: kStockColumns cells; 0..2 (number, code, name) stay empty,
// the module fills them.
std::vector<ListCell> StockRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c);

// The index the futures basis is taken against ("399300" of market 1), when the store has it.
struct BasisIndex {
    const tagStockBaseIndex* record = nullptr;
    const tagMARKETDATABase* snapshot = nullptr;
};
// Futures rows: kFuturesColumns cells, 0..2 empty.
std::vector<ListCell> FuturesRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c,
                                      const BasisIndex& index);

// The multi-exchange sections' reference price V.
int64_t MultiReference(const tagStockBaseIndex& r, const tagMARKETDATABase& s);
// Multi-exchange rows: kMultiColumns cells, 0 and 1 (code, name) empty.
std::vector<ListCell> MultiRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c);

// "+1.23" / "-1.23" / "+0.00" of a percentage, coloured by its sign.
ListCell SignedPercent(double value, const ListColours& c);
