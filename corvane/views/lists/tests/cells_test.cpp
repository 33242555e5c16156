// The cell rules of the quote lists, case by case: one line per rule, starting from a plain
// instrument and snapshot that each case changes a little.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ListCells.h"
#include "ListColumns.h"

namespace {

// The four values differ from one another, so a cell painted in the wrong colour cannot pass the
// comparison by chance.
const ListColours kColours = {0x111111, 0x222222, 0x333333, 0x444444};
enum Colour { N, R, F, V };
// Turns the short letter of a table row into the colour of the palette handed to the cell
// functions; whatever is not N, R or F falls through to the volume colour.
COLORREF Of(Colour c) { return c == N ? kColours.normal : c == R ? kColours.rise : c == F ? kColours.fall : kColours.volume; }

// Packs the key the way the cell rules read it: market in the low byte, type in bits 8 to 15,
// decimals from bit 16. Record(5, 5, 1, ...) gives 0x10505. The decimals used here, 0 to 2, leave
// bit 23 clear, which one futures case sets on its own.
tagStockBaseIndex Record(int market, int type, int decimals, const char* code) {
    tagStockBaseIndex r{};
    r.key = (uint64_t)market | ((uint64_t)type << 8) | ((uint64_t)decimals << 16);
    strcpy(r.code, code);
    // Copies up to the terminator but not the terminator itself; the zero after the last character
    // comes from r{}. Widening char by char is enough because the codes are plain ASCII.
    for (int i = 0; code[i]; ++i) r.wcode[i] = (wchar_t)code[i];
    // The average price needs a multiplier other than 0. With 1 it is simply amount over volume,
    // and a case that sets 0 gets a dash.
    r.multiplier = 1;
    return r;
}

// 600000 at 10.00 yesterday, trading at 10.00 with some volume.
struct Stock {
    // Two decimals mean that prices are whole hundredths: 1000 reads as 10.00.
    tagStockBaseIndex r = Record(0, 0, 2, "600000");
    tagMARKETDATABase s{};
    Stock() {
        r.preClose = 1000;
        s.preClose = 1000;
        // Every price sits on the previous close, so a fresh Stock has neutral price colours and a
        // change of +0.00. A coloured price in a case therefore comes from that case's own change.
        s.open = s.high = s.low = s.last = 1000;
        // Volume and amount are chosen to average 1000000 / 100000 = 10.00, the previous close.
        // Changing the amount alone to 1050000 moves the average to 10.50 and makes it red.
        s.volume = 100000;
        s.amount = 1000000;
    }
};

struct CellCase {
    const char* what;
    // Applied to a fresh Stock before its row is worked out; an empty body tests the starting
    // state itself.
    std::function<void(Stock&)> change;
    // Zero-based index into the row's cells, so moving a column in the stock set means renumbering
    // these cases.
    int column;
    const wchar_t* text;
    Colour colour;
};

TEST(StockCells, EachRuleOnItsOwnCase) {
    // Worked examples: the order ratio is (300 - 100) / (300 + 100) = +50.00 over all price
    // levels, and the amplitude is (1100 - 950) / 1000 = 15.00. Cases that change the type clear
    // the byte with ~0xFF00 first, since or-ing alone would mix old and new type bits.
    // Previous-close cases that expect a dash clear both record and snapshot, because either one
    // can stand in for the other.
    const CellCase cases[] = {
        {"shares shown in lots", [](Stock& x) { x.s.volume = 123456; }, 5, L"1234", V},
        {"type 2 in tens", [](Stock& x) { x.r.key = (x.r.key & ~0xFF00ull) | (2ull << 8); x.s.volume = 123456; }, 5, L"1.23万", V},
        {"limit up +10 %", [](Stock& x) { x.s.last = 1100; }, 3, L"+10.00", R},
        {"limit down -10 %", [](Stock& x) { x.s.last = 900; }, 3, L"-10.00", F},
        {"limit up +5 % (special treatment)", [](Stock& x) { x.s.last = 1050; }, 3, L"+5.00", R},
        {"limit down -5 %", [](Stock& x) { x.s.last = 950; }, 3, L"-5.00", F},
        {"no trade yet: change 0", [](Stock& x) { x.s.last = 0; }, 3, L"+0.00", N},
        {"no previous close anywhere: no change", [](Stock& x) { x.s.preClose = 0; x.r.preClose = 0; }, 3, L"-", N},
        {"previous close of the record when the snapshot has none", [](Stock& x) { x.s.preClose = 0; x.s.last = 1100; }, 3, L"+10.00", R},
        {"last above the close is red", [](Stock& x) { x.s.last = 1001; }, 4, L"10.01", R},
        {"last price 0 is not a fall", [](Stock& x) { x.s.last = 0; }, 4, L"0.00", N},
        {"change in price", [](Stock& x) { x.s.last = 1100; }, 18, L"+1.00", R},
        {"negative change in price", [](Stock& x) { x.s.last = 950; }, 18, L"-0.50", F},
        {"order ratio", [](Stock& x) { x.s.bidVolume[0] = 200; x.s.bidVolume[4] = 100; x.s.askVolume[2] = 100; }, 16, L"+50.00", R},
        {"order ratio of sellers", [](Stock& x) { x.s.askVolume[0] = 300; x.s.bidVolume[1] = 100; }, 16, L"-50.00", F},
        {"no orders: no ratio", [](Stock&) {}, 16, L"-", N},
        {"average price", [](Stock& x) { x.s.amount = 1050000; }, 19, L"10.50", R},
        {"average price below the close", [](Stock& x) { x.s.amount = 990000; }, 19, L"9.90", F},
        {"no volume: previous close as average", [](Stock& x) { x.s.volume = 0; }, 19, L"10.00", N},
        {"multiplier 0: no average", [](Stock& x) { x.r.multiplier = 0; }, 19, L"-", N},
        {"amplitude", [](Stock& x) { x.s.high = 1100; x.s.low = 950; }, 17, L"15.00", N},
        {"no low: no amplitude", [](Stock& x) { x.s.low = 0; }, 17, L"-", N},
        {"last trade bought", [](Stock& x) { x.s.currentVolume = 1200; x.s.tradeSide = 0; }, 6, L"12↑", R},
        {"last trade sold", [](Stock& x) { x.s.currentVolume = 1200; x.s.tradeSide = 1; }, 6, L"12↓", F},
        {"last trade neither", [](Stock& x) { x.s.currentVolume = 1200; x.s.tradeSide = 2; }, 6, L"12---", N},
        {"no last trade: no mark", [](Stock& x) { x.s.currentVolume = 0; }, 6, L"0", N},
        {"bid 0 is no bid", [](Stock&) {}, 12, L"-", N},
        {"ask above the close", [](Stock& x) { x.s.askPrice[0] = 1002; }, 13, L"10.02", R},
        {"bid volume in lots, red", [](Stock& x) { x.s.bidVolume[0] = 5000; }, 14, L"50", R},
        {"outer volume in lots, red", [](Stock& x) { x.s.outerVolume = 7000; }, 21, L"70", R},
        {"inner volume in lots, green", [](Stock& x) { x.s.innerVolume = 7000; }, 22, L"70", F},
        {"trade count", [](Stock& x) { x.s.extra1 = 321; }, 20, L"321", N},
        {"amount", [](Stock& x) { x.s.amount = 123456789; }, 11, L"1.23亿", V},
        {"no amount for type 11", [](Stock& x) { x.r.key = (x.r.key & ~0xFF00ull) | (11ull << 8); }, 11, L"-", N},
        {"previous close of the record", [](Stock& x) { x.r.preClose = 990; }, 7, L"9.90", N},
        {"record without a close: the snapshot's", [](Stock& x) { x.r.preClose = 0; }, 7, L"10.00", N},
        {"no close anywhere: dash", [](Stock& x) { x.r.preClose = 0; x.s.preClose = 0; }, 7, L"-", N},
        {"suspended: dashes", [](Stock& x) { x.s.snapshotFlag = 1; x.s.last = 1100; }, 4, L"-", N},
        {"suspended: dashes to the end", [](Stock& x) { x.s.snapshotFlag = 1; }, 22, L"-", N},
    };
    for (const CellCase& c : cases) {
        // A new Stock for each case keeps one case's change from leaking into the next.
        Stock x;
        c.change(x);
        const std::vector<ListCell> cells = StockRowCells(x.r, x.s, kColours);
        // Has to be an ASSERT: with a shorter row the indexing below would run past the end. The
        // EXPECTs after it let the remaining cases run and name the failing one.
        ASSERT_EQ(cells.size(), (size_t)kStockColumns);
        EXPECT_EQ(cells[c.column].text, c.text) << c.what;
        EXPECT_EQ(cells[c.column].colour, Of(c.colour)) << c.what;
    }
}

TEST(StockCells, IndexRowsShowNoBookNoAverageNoMarks) {
    Stock x;
    // Swaps only the type byte, 0x20000 becoming 0x20300, so market and decimals stay as they
    // were.
    x.r.key = (x.r.key & ~0xFF00ull) | (3ull << 8);
    // Real bid and ask prices are set so that the dashes in columns 12 and 13 can only come from
    // the type, not from the rule that a price of 0 shows a dash.
    x.s.bidPrice[0] = 1000;
    x.s.askPrice[0] = 1001;
    x.s.currentVolume = 1200;
    // On a stock, side 0 would add an up arrow and the rise colour; here the plain "12" in the
    // normal colour is expected.
    x.s.tradeSide = 0;
    const std::vector<ListCell> cells = StockRowCells(x.r, x.s, kColours);
    for (int c : {12, 13, 14, 15, 16, 19, 20, 21, 22}) EXPECT_EQ(cells[c].text, L"-") << c;
    EXPECT_EQ(cells[6].text, L"12");
    EXPECT_EQ(cells[6].colour, kColours.normal);
    EXPECT_EQ(cells[5].text, L"1000");   // index volumes are in lots too
}

// A stock-index future of 4000.0 against the "399300" index at 3950.12.
struct Future {
    // One decimal here and two on the index: 40000 is 4000.0 while 395012 is 3950.12. The basis
    // must bring both to one scale before subtracting, 4000.0 - 3950.12 = 49.88, shown as +49.9.
    tagStockBaseIndex r = Record(5, 5, 1, "IF2612");
    tagMARKETDATABase s{};
    tagStockBaseIndex ir = Record(1, 3, 2, "399300");
    tagMARKETDATABase is{};
    bool withIndex = true;
    Future() {
        r.preClose = 39500;
        // Settlement and close differ on purpose, so the result tells which one was used: 1000 /
        // 39000 is +2.56 against settlement, 500 / 39500 is +1.27 against the close.
        r.preSettle = 39000;
        s.preClose = 39500;
        s.preSettle = 39000;
        s.open = s.high = s.low = s.last = 40000;
        is.last = 395012;
    }
    // The result points into this object, so it must not outlive the Future. A default BasisIndex
    // stands for an index that was not found.
    BasisIndex Index() const { return withIndex ? BasisIndex{&ir, &is} : BasisIndex{}; }
};

struct FutureCase {
    const char* what;
    std::function<void(Future&)> change;
    int column;
    const wchar_t* text;
    Colour colour;
};

TEST(FuturesCells, EachRuleOnItsOwnCase) {
    // The case without a settlement clears only the snapshot's value and still expects +0.00, so
    // column 3 must not fall back to the record's 39000. Open interest does fall back to the
    // record, and its increase is 5000 - 4500 = +500.
    const FutureCase cases[] = {
        {"basis against 399300", [](Future&) {}, 6, L"+49.9", R},
        {"negative basis", [](Future& x) { x.s.last = 39000; }, 6, L"-50.1", F},
        {"type 6 has no basis", [](Future& x) { x.r.key = (x.r.key & ~0xFF00ull) | (6ull << 8); }, 6, L"-", N},
        {"flag 23 set: no basis", [](Future& x) { x.r.key |= 1ull << 23; }, 6, L"-", N},
        {"no trade: no basis", [](Future& x) { x.s.last = 0; }, 6, L"-", N},
        {"no 399300 in the store: no basis", [](Future& x) { x.withIndex = false; }, 6, L"-", N},
        {"index without a price: no basis", [](Future& x) { x.is.last = 0; }, 6, L"-", N},
        {"change against settlement", [](Future&) {}, 3, L"+2.56", R},
        {"no settlement: change 0", [](Future& x) { x.s.preSettle = 0; }, 3, L"+0.00", N},
        {"difference to settlement", [](Future&) {}, 5, L"+100.0", R},
        {"unchanged shows +0", [](Future& x) { x.s.last = 39000; }, 5, L"+0.0", N},
        {"change against close", [](Future&) {}, 22, L"+1.27", R},
        {"no previous close: no change", [](Future& x) { x.s.preClose = 0; x.r.preClose = 0; }, 22, L"-", N},
        {"no previous close: no amplitude", [](Future& x) { x.s.preClose = 0; x.r.preClose = 0; }, 23, L"-", N},
        {"volume not scaled", [](Future& x) { x.s.volume = 123456; }, 7, L"12.35万", V},
        {"open interest of the snapshot", [](Future& x) { x.s.openInterest = 5000; }, 9, L"5000", N},
        {"open interest of the record when none", [](Future& x) { x.r.preOpenInterest = 4000; }, 9, L"4000", N},
        {"open interest added", [](Future& x) { x.s.openInterest = 5000; x.s.extra2 = 4500; }, 10, L"+500", N},
        {"previous close above settlement is red", [](Future&) {}, 17, L"3950.0", R},
        {"no settlement yet", [](Future&) {}, 16, L"-", N},
        {"settlement", [](Future& x) { x.s.settle = 39900; }, 16, L"3990.0", R},
        {"suspended keeps the settlement", [](Future& x) { x.s.snapshotFlag = 1; }, 15, L"3900.0", N},
        {"suspended: dashes", [](Future& x) { x.s.snapshotFlag = 1; }, 4, L"-", N},
    };
    for (const FutureCase& c : cases) {
        Future x;
        c.change(x);
        // Index() is called after the change has run, otherwise a case that clears withIndex would
        // still be given the index.
        const std::vector<ListCell> cells = FuturesRowCells(x.r, x.s, kColours, x.Index());
        ASSERT_EQ(cells.size(), (size_t)kFuturesColumns);
        EXPECT_EQ(cells[c.column].text, c.text) << c.what;
        EXPECT_EQ(cells[c.column].colour, Of(c.colour)) << c.what;
    }
}

// A Tianjin spot contract (market 8, type 11) at 400.00 over a settlement of 395.00.
struct Spot {
    tagStockBaseIndex r = Record(8, 11, 2, "AG0001");
    tagMARKETDATABase s{};
    Spot() {
        r.preClose = 39000;
        // Again the two references differ: 500 / 39500 gives +1.27 against the settlement, and
        // 1000 / 39000 gives +2.56 once the case removes it and the close takes over.
        r.preSettle = 39500;
        strcpy(r.code2, "KG");
        strcpy(r.productCode, "CNY");
        s.preClose = 39000;
        s.preSettle = 39500;
        s.open = s.high = s.low = s.last = 40000;
        // Must follow the chained assignment above, which would overwrite it. It opens the range
        // for the amplitude: (40000 - 39000) / 39500 = 2.53.
        s.low = 39000;
    }
};

struct SpotCase {
    const char* what;
    std::function<void(Spot&)> change;
    int column;
    const wchar_t* text;
    Colour colour;
};

TEST(MultiCells, EachRuleOnItsOwnCase) {
    // The cases where V is 0 clear the snapshot only; the record keeps both of its values, which
    // shows that V does not look there for this market. The Shanghai case replaces the whole
    // record, and its 7 stays 7, so last trades are not turned into lots here.
    const SpotCase cases[] = {
        {"change against the settlement (V of markets 7-9)", [](Spot&) {}, 3, L"+1.27", R},
        {"V falls back to the previous close", [](Spot& x) { x.s.preSettle = 0; }, 3, L"+2.56", R},
        {"V 0: no change", [](Spot& x) { x.s.preSettle = 0; x.s.preClose = 0; }, 3, L"-", N},
        {"V 0: no amplitude", [](Spot& x) { x.s.preSettle = 0; x.s.preClose = 0; }, 5, L"-", N},
        {"amplitude", [](Spot&) {}, 5, L"2.53", N},
        {"difference to settlement", [](Spot&) {}, 4, L"+5.00", R},
        {"quotation unit", [](Spot&) {}, 13, L"KG", N},
        {"currency", [](Spot&) {}, 14, L"CNY", N},
        {"last trade as traded, with its side", [](Spot& x) { x.s.currentVolume = 32; x.s.tradeSide = 0; }, 6, L"32↑", R},
        {"last trade of a Shanghai contract",
         [](Spot& x) { x.r = Record(7, 10, 2, "AUTD"); x.s.currentVolume = 7; x.s.tradeSide = 1; }, 6, L"7↓", F},
        {"no bid volume for type 11", [](Spot& x) { x.s.bidVolume[0] = 5; }, 16, L"-", N},
        {"no amount for type 11", [](Spot& x) { x.s.amount = 5; }, 19, L"-", N},
        {"previous close below 1", [](Spot& x) { x.r.preClose = 0; x.s.preClose = 0; }, 11, L"-", N},
        {"record without a close: the snapshot's", [](Spot& x) { x.r.preClose = 0; }, 11, L"390.00", N},
        {"record without a settlement: the snapshot's", [](Spot& x) { x.r.preSettle = 0; }, 12, L"395.00", N},
        {"suspended", [](Spot& x) { x.s.snapshotFlag = 1; }, 2, L"-", N},
    };
    for (const SpotCase& c : cases) {
        Spot x;
        c.change(x);
        const std::vector<ListCell> cells = MultiRowCells(x.r, x.s, kColours);
        ASSERT_EQ(cells.size(), (size_t)kMultiColumns);
        EXPECT_EQ(cells[c.column].text, c.text) << c.what;
        EXPECT_EQ(cells[c.column].colour, Of(c.colour)) << c.what;
    }
}

TEST(MultiCells, ReferenceByMarketAndType) {
    Spot x;
    EXPECT_EQ(MultiReference(x.r, x.s), 39500);
    tagStockBaseIndex shanghai = Record(7, 10, 2, "AUTD");
    // A decoy: the record's close of 1 must lose to the snapshot's 777 for market 7.
    shanghai.preClose = 1;
    tagMARKETDATABase s{};
    s.preSettle = 0;
    s.preClose = 777;
    EXPECT_EQ(MultiReference(shanghai, s), 777);
    tagStockBaseIndex future = Record(3, 6, 0, "CU2612");
    future.preClose = 5;
    // The same snapshot goes on with a settlement of 9 and its close of 777. The future must take
    // 9, while the stock below must ignore both and take the close of its record, 5.
    s.preSettle = 9;
    EXPECT_EQ(MultiReference(future, s), 9);
    tagStockBaseIndex stock = Record(0, 0, 2, "600000");
    stock.preClose = 5;
    EXPECT_EQ(MultiReference(stock, s), 5);
}

TEST(ListColumns, SetsByListType) {
    const struct {
        int listType;
        int count;
        // Column 6 serves as the probe that tells the sets apart. List types 0 and 1 share count
        // and title there and differ only in the trend flag.
        const wchar_t* title6;
        int trend6;
    } cases[] = {
        {0, kStockColumns, L"现手 ", 1}, {1, kStockColumns, L"现手 ", 0}, {3, kStockColumns, L"现手 ", 1},
        {4, kFuturesColumns, L"基差", 0}, {15, kFuturesColumns, L"基差", 0}, {29, kWatchColumns, L"现手", 1},
        {30, kOrderColumns, L"开平(仓)", 0}, {12, 0, nullptr, 0}, {31, 0, nullptr, 0}, {-1, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        const ListColumnSpec* specs = nullptr;
        ASSERT_EQ(ListColumnSpecs(c.listType, &specs), c.count) << c.listType;
        // A list type without columns has nothing to look at, and specs may still be null, so it
        // must not be indexed.
        if (!c.count) continue;
        EXPECT_STREQ(specs[6].title, c.title6) << c.listType;
        EXPECT_EQ(specs[6].trend, c.trend6) << c.listType;
    }
    // The stock set sorts on the server exactly where a sort id exists; the futures set never.
    const ListColumnSpec* specs = nullptr;
    ListColumnSpecs(0, &specs);
    // Ties the two fields together: sortable has to be 1 where the sort id is 0 or higher and 0
    // where it is negative.
    for (int col = 0; col < kStockColumns; ++col) EXPECT_EQ(specs[col].sortable, specs[col].sortId >= 0) << col;
    ListColumnSpecs(4, &specs);
    for (int col = 0; col < kFuturesColumns; ++col) EXPECT_EQ(specs[col].sortable, 0) << col;
    ListColumnSpecs(29, &specs);
    // The watch list's columns need a sort of their own next to the sortable flag; columns outside
    // this list are not checked.
    for (int col : {0, 1, 3, 4, 5, 6, 7, 8, 11, 17}) EXPECT_TRUE(specs[col].sortable && specs[col].sort) << col;
    for (int col = 0; col < kWatchColumns; ++col) EXPECT_EQ(specs[col].direction, 0);
}

TEST(LotScaling, ByInstrumentType) {
    const struct {
        int type;
        int64_t volume, lots;
    } cases[] = {{0, 123456, 1234}, {1, 123456, 1234}, {2, 123456, 12345}, {3, 123456, 1234}, {4, 123456, 1234},
                 {5, 123456, 123456}, {9, 123456, 123456}, {10, 123456, 1234}, {12, 123456, 1234}};
    // The division drops the remainder: 123456 / 100 gives 1234, not 1235. Type 2 divides by 10,
    // types 5 and 9 keep the volume as it is, and the other types listed divide by 100.
    for (const auto& c : cases) EXPECT_EQ(LotScaled(c.type, c.volume), c.lots) << c.type;
}

}  // namespace
