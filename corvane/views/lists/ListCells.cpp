/*
 * Turns an instrument record and its quote snapshot into the text and colour of one grid row.
 * There is one builder for each of three layouts (stock, futures and stacked sections), and each
 * returns a vector indexed by column number. The leading columns stay empty for the caller to
 * fill: 0 to 2 for stock and futures rows, 0 and 1 for the stacked ones. Prices stay raw integers
 * until Price formats them with the record, so a computed price has to be scaled back to the
 * record's decimals first. The builders keep no state, and the palette comes in from
 * ListEnvColours.
 */
#include "ListCells.h"

#include <cmath>
#include <cstdio>

#include "quormathbase.h"
#include "uwpEnv.h"

namespace {

constexpr wchar_t kDash[] = L"-";

ListCell Dash(const ListColours& c) { return {kDash, c.normal}; }

COLORREF SignColour(double v, const ListColours& c) { return v > 0 ? c.rise : v < 0 ? c.fall : c.normal; }

// Rise above the reference, fall below it (a price of 0 is "no price", not a fall).
COLORREF PriceColour(int64_t price, int64_t reference, const ListColours& c) {
    // With a reference of 0, any price above 0 counts as a rise.
    if (price > reference) return c.rise;
    if (price < reference && price != 0) return c.fall;
    return c.normal;
}

std::wstring Price(int64_t raw, const tagStockBaseIndex& r) {
    wchar_t out[kQuorFormatChars] = {};
    FormatPrice(out, raw, &r);
    return out;
}

std::wstring Amount(int64_t value) {
    wchar_t out[kQuorFormatChars] = {};
    quorFormatString2(out, value);
    return out;
}

ListCell PriceCell(int64_t raw, int64_t reference, const tagStockBaseIndex& r, const ListColours& c) {
    return {Price(raw, r), PriceColour(raw, reference, c)};
}

// A price difference with "+" before values above 0 (or >= 0 when `plusAtZero`).
ListCell SignedPrice(int64_t diff, const tagStockBaseIndex& r, const ListColours& c, bool plusAtZero) {
    // A difference of 0 gets "+" only with plusAtZero, which the futures rows pass as true and the
    // stock and stacked rows as false.
    const bool plus = plusAtZero ? diff >= 0 : diff > 0;
    return {(plus ? L"+" : L"") + Price(diff, r), SignColour((double)diff, c)};
}

// Change in percent of `reference`; "-" when there is no reference to divide by.
ListCell ChangePercent(int64_t last, int64_t reference, const ListColours& c) {
    if (reference == 0) return Dash(c);
    // A last price of 0 means no trade yet and reads as +0.00 instead of -100.00. Otherwise a last
    // of 1050 over a reference of 1000 gives 50 * 100 / 1000, shown as +5.00.
    const double v = last == 0 ? 0.0 : (double)(last - reference) * 100.0 / (double)reference;
    return SignedPercent(v, c);
}

ListCell Amplitude(int64_t high, int64_t low, int64_t reference, const ListColours& c) {
    // A low of 0 would make the whole high count as the range. With high 1050, low 980 and
    // reference 1000 the result is 70 * 100 / 1000, shown as 7.00.
    if (low == 0 || reference == 0) return Dash(c);
    wchar_t out[64];
    swprintf(out, 64, L"%.2f", (double)(high - low) * 100.0 / (double)reference);
    return {out, c.normal};
}

// The last-trade volume with the trade's direction.
ListCell CurrentVolume(int64_t scaled, bool index, int side, const ListColours& c) {
    ListCell cell{Amount(scaled), c.normal};
    // The test is on the scaled volume, so a trade of 60 that LotScaled turned into 0 shows no
    // arrow either.
    if (scaled == 0 || index) return cell;
    if (side == 0) {
        cell.text += L"↑";
        cell.colour = c.rise;
    } else if (side == 1) {
        cell.text += L"↓";
        cell.colour = c.fall;
    } else {
        cell.text += L"---";
    }
    return cell;
}

// A price of 0 means there is no quote and becomes "-", where PriceCell would format the 0. Asks
// and the futures settlement use this too.
ListCell BidPrice(int64_t price, int64_t reference, const tagStockBaseIndex& r, const ListColours& c) {
    return price == 0 ? Dash(c) : PriceCell(price, reference, r, c);
}

// 8-bit text of a fixed field (no terminator guaranteed) as wide text.
std::wstring AnsiField(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n]) ++n;
    if (!n) return std::wstring();
    wchar_t out[64] = {};
    // With an explicit length the API adds no terminator and returns just the characters written.
    // If the text does not fit into 63 characters the call returns 0, and the result is an empty
    // string.
    const int w = ::MultiByteToWideChar(CP_ACP, 0, field, (int)n, out, 63);
    return std::wstring(out, w > 0 ? (size_t)w : 0);
}

// These are instrument types, not the list types that UsesFuturesRules tests.
bool FuturesType(int type) { return type >= 5 && type <= 9; }

// The record's previous close and settlement; a code list that came without them (0) leaves the
// snapshot's, which the server always fills.
int64_t RecordClose(const tagStockBaseIndex& r, const tagMARKETDATABase& s) { return r.preClose > 0 ? r.preClose : s.preClose; }
int64_t RecordSettle(const tagStockBaseIndex& r, const tagMARKETDATABase& s) {
    return r.preSettle > 0 ? r.preSettle : s.preSettle;
}
ListCell CloseCell(int64_t close, const tagStockBaseIndex& r, const ListColours& c) {
    return close > 0 ? ListCell{Price(close, r), c.normal} : Dash(c);
}

}  // namespace

// The four values go to the ListColours fields by position, so the order matters. The result is a
// copy: a later change of the environment shows only after another call.
ListColours ListEnvColours() {
    return {uwpEnv.listTextColor, uwpEnv.listUpColor, uwpEnv.listDownColor, uwpEnv.listVolumeColor};
}

// List types without a set of their own give None, among them 9 and 10, whose sections get their
// columns elsewhere.
ListColumnSet ColumnSetOf(int listType) {
    if (listType >= 0 && listType <= 3) return ListColumnSet::Stock;
    if ((listType >= 4 && listType <= 8) || listType == 15) return ListColumnSet::Futures;
    if (listType == 29) return ListColumnSet::Watch;
    if (listType == 30) return ListColumnSet::Order;
    return ListColumnSet::None;
}

// The same test as the Futures case of ColumnSetOf; a list type added to one belongs in the other
// as well.
bool UsesFuturesRules(int listType) { return (listType >= 4 && listType <= 8) || listType == 15; }

// Whole-number division drops the remainder: 12345 becomes 1234 for type 2 and 123 for type 0.
// Types 5 to 9 keep 12345.
int64_t LotScaled(int type, int64_t volume) {
    if (type == 2) return volume / 10;
    if (type == 0 || type == 1 || type == 3 || type == 4 || type > 9) return volume / 100;
    return volume;
}

bool IsSuspended(const tagMARKETDATABase& s) { return s.snapshotFlag == 1; }

// The colour follows the value before rounding, so 0.001 reads +0.00 in the rise colour. Negative
// values bring their own minus sign from the format.
ListCell SignedPercent(double value, const ListColours& c) {
    wchar_t out[64];
    swprintf(out, 64, L"%ls%.2f", value >= 0 ? L"+" : L"", value);
    return {out, SignColour(value, c)};
}

std::vector<ListCell> StockRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c) {
    std::vector<ListCell> cells(kStockColumns);
    if (IsSuspended(s)) {
        for (int i = 3; i < kStockColumns; ++i) cells[i] = Dash(c);
        return cells;
    }
    const int type = StockType(r);
    const bool index = type == 3;
    // The snapshot's close comes first here and the record's is the fallback, the reverse of
    // RecordClose.
    const int64_t preClose = s.preClose ? s.preClose : r.preClose;
    // Types 5 to 9 colour their prices and take the difference in column 18 against the
    // settlement, while the percentage in column 3 is still measured from the previous close.
    const int64_t reference = FuturesType(type) ? s.preSettle : preClose;
    cells[3] = ChangePercent(s.last, preClose, c);
    cells[4] = PriceCell(s.last, reference, r, c);
    cells[5] = {Amount(LotScaled(type, s.volume)), c.volume};
    cells[6] = CurrentVolume(LotScaled(type, s.currentVolume), index, s.tradeSide, c);
    cells[7] = CloseCell(RecordClose(r, s), r, c);
    cells[8] = PriceCell(s.open, reference, r, c);
    cells[9] = PriceCell(s.high, reference, r, c);
    cells[10] = PriceCell(s.low, reference, r, c);
    cells[11] = type == 11 ? Dash(c) : ListCell{Amount(s.amount), c.volume};
    cells[12] = BidPrice(s.bidPrice[0], reference, r, c);
    cells[13] = BidPrice(s.askPrice[0], reference, r, c);
    cells[14] = {Amount(LotScaled(type, s.bidVolume[0])), c.rise};
    cells[15] = {Amount(LotScaled(type, s.askVolume[0])), c.fall};
    int64_t bids = 0, asks = 0;
    for (int i = 0; i < 5; ++i) {
        bids += s.bidVolume[i];
        asks += s.askVolume[i];
    }
    // The balance of the five bid and ask levels, from -100 to +100: bids of 300 against asks of
    // 100 give 200 * 100 / 400, shown as +50.00. An empty book has nothing to divide by and shows
    // "-".
    cells[16] = bids + asks != 0 ? SignedPercent((double)(bids - asks) * 100.0 / (double)(bids + asks), c) : Dash(c);
    cells[17] = Amplitude(s.high, s.low, preClose, c);
    // Without a last price the difference is held at 0; otherwise the whole reference would show
    // as a loss.
    cells[18] = SignedPrice(s.last == 0 ? 0 : s.last - reference, r, c, false);
    if (s.volume != 0) {
        if (r.multiplier != 0) {
            const double average = (double)s.amount / (double)s.volume / (double)r.multiplier;
            // The average is a real price and goes back to raw units here. An amount of 1050000
            // over a volume of 1000 and a multiplier of 100 is 10.50, which with two decimals is
            // raw 1050. Rounding keeps a value such as 1049.9999 from losing a unit.
            const int64_t raw = (int64_t)std::llround(average * Pow10(StockPriceDecimals(r)));
            cells[19] = PriceCell(raw, reference, r, c);
        } else {
            cells[19] = Dash(c);
        }
    } else {
        // Before the first trade there is no average, so the previous close stands in.
        cells[19] = PriceCell(RecordClose(r, s), reference, r, c);
    }
    cells[20] = {std::to_wstring(s.extra1), c.normal};
    cells[21] = {Amount(LotScaled(type, s.outerVolume)), c.rise};
    cells[22] = {Amount(LotScaled(type, s.innerVolume)), c.fall};
    // This has to come last, because it overwrites cells filled above.
    if (index) {
        for (int i = 12; i <= 16; ++i) cells[i] = Dash(c);
        for (int i = 19; i <= 22; ++i) cells[i] = Dash(c);
    }
    return cells;
}

std::vector<ListCell> FuturesRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c,
                                      const BasisIndex& index) {
    std::vector<ListCell> cells(kFuturesColumns);
    const int type = StockType(r);
    if (IsSuspended(s)) {
        for (int i = 3; i < kFuturesColumns; ++i) cells[i] = Dash(c);
        // The settlement does not depend on trading, so it stays visible while the rest of the row
        // shows dashes.
        cells[15] = {Price(RecordSettle(r, s), r), c.normal};
        return cells;
    }
    const int64_t settle = s.preSettle;
    const int64_t preClose = s.preClose ? s.preClose : r.preClose;
    // A missing settlement shows +0.00 here, where ChangePercent would give "-".
    cells[3] = settle == 0 ? SignedPercent(0, c) : ChangePercent(s.last, settle, c);
    cells[4] = PriceCell(s.last, settle, r, c);
    cells[5] = SignedPrice(s.last == 0 ? 0 : s.last - settle, r, c, true);
    cells[6] = Dash(c);
    // The basis needs a last price on both sides; without one the dash set above stays.
    if (type == 5 && !StockFlag23(r) && s.last != 0 && index.record && index.snapshot &&
        index.snapshot->last != 0) {
        const int d = StockPriceDecimals(r), di = StockPriceDecimals(*index.record);
        // The contract and the index may have different decimals, so both become real prices
        // first. A last of 35200 with one decimal is 3520.0 and an index of 351050 with two is
        // 3510.50; the difference of 9.5 goes back to raw 95 in the contract's decimals.
        const double basis = (double)s.last / Pow10(d) - (double)index.snapshot->last / Pow10(di);
        const int64_t raw = (int64_t)std::llround(basis * Pow10(d));
        cells[6] = SignedPrice(raw, r, c, true);
    }
    // Volumes are shown unscaled in this layout, without the LotScaled step of the stock rows.
    cells[7] = {Amount(s.volume), c.volume};
    cells[8] = CurrentVolume(s.currentVolume, false, s.tradeSide, c);
    const int64_t openInterest = s.openInterest ? s.openInterest : r.preOpenInterest;
    cells[9] = {Amount(openInterest), c.normal};
    // Both figures fall back to the record's value. If the snapshot has neither and the record
    // says 5000, the change is 0 and not -5000.
    const int64_t previousInterest = s.extra2 ? s.extra2 : r.preOpenInterest;
    const int64_t added = openInterest - previousInterest;
    cells[10] = {(added > 0 ? L"+" : L"") + Amount(added), c.normal};
    cells[11] = BidPrice(s.bidPrice[0], settle, r, c);
    cells[12] = BidPrice(s.askPrice[0], settle, r, c);
    cells[13] = {Amount(s.bidVolume[0]), c.rise};
    cells[14] = {Amount(s.askVolume[0]), c.fall};
    cells[15] = {Price(RecordSettle(r, s), r), c.normal};
    cells[16] = BidPrice(s.settle, settle, r, c);   // no settlement before the close
    cells[17] = PriceCell(RecordClose(r, s), RecordSettle(r, s), r, c);
    cells[18] = PriceCell(s.open, settle, r, c);
    cells[19] = PriceCell(s.high, settle, r, c);
    cells[20] = PriceCell(s.low, settle, r, c);
    cells[21] = type == 11 ? Dash(c) : ListCell{Amount(s.amount), c.volume};
    // Measured from the previous close, unlike column 3: with a last of 1050, a settlement of 1000
    // and a close of 1050, column 3 shows +5.00 and this one +0.00.
    cells[22] = ChangePercent(s.last, preClose, c);
    cells[23] = Amplitude(s.high, s.low, preClose, c);
    cells[24] = {Amount(s.outerVolume), c.rise};
    cells[25] = {Amount(s.innerVolume), c.fall};
    return cells;
}

// The market is tested before the type, so markets 7 to 9 use the snapshot's settlement, or its
// close when that is 0, whatever the type. Elsewhere types 5 to 8 use the settlement and the
// others the record's close.
int64_t MultiReference(const tagStockBaseIndex& r, const tagMARKETDATABase& s) {
    const int market = StockMarket(r), type = StockType(r);
    if (market >= 7 && market <= 9) return s.preSettle ? s.preSettle : s.preClose;
    return type >= 5 && type <= 8 ? s.preSettle : r.preClose;
}

std::vector<ListCell> MultiRowCells(const tagStockBaseIndex& r, const tagMARKETDATABase& s, const ListColours& c) {
    std::vector<ListCell> cells(kMultiColumns);
    if (IsSuspended(s)) {
        for (int i = 2; i < kMultiColumns; ++i) cells[i] = Dash(c);
        return cells;
    }
    const int type = StockType(r);
    const bool settled = type >= 5 && type <= 12;
    const bool index = type == 3;
    const int64_t v = MultiReference(r, s);
    // Two references are in use: v is the base of the percentage and the amplitude, colourRef that
    // of the price colours. They can differ, for example for type 10 outside markets 7 to 9, where
    // v is the record's close and colourRef the settlement.
    const int64_t colourRef = settled ? s.preSettle : v;
    cells[2] = PriceCell(s.last, colourRef, r, c);
    cells[3] = ChangePercent(s.last, v, c);
    cells[4] = SignedPrice(s.last == 0 ? 0 : s.last - (settled ? s.preSettle : v), r, c, false);
    cells[5] = Amplitude(s.high, s.low, v, c);
    // The last trade's volume as traded, like the total beside it: scaled to hundreds, a metal
    // contract's few lots a trade all read 0.
    cells[6] = CurrentVolume(s.currentVolume, index, s.tradeSide, c);
    cells[7] = {Amount(s.volume), c.volume};
    cells[8] = PriceCell(s.open, colourRef, r, c);
    cells[9] = PriceCell(s.high, colourRef, r, c);
    cells[10] = PriceCell(s.low, colourRef, r, c);
    const int64_t close = RecordClose(r, s);
    cells[11] = {close < 1 ? std::wstring(kDash) : Price(close, r), c.normal};
    cells[12] = {Price(RecordSettle(r, s), r), c.normal};
    cells[13] = {AnsiField(r.code2, sizeof r.code2), c.normal};
    cells[14] = {AnsiField(r.productCode, sizeof r.productCode), c.normal};
    cells[15] = index ? Dash(c) : BidPrice(s.bidPrice[0], colourRef, r, c);
    cells[17] = index ? Dash(c) : BidPrice(s.askPrice[0], colourRef, r, c);
    // Type 11 rows keep their bid and ask prices but show "-" for the volumes beside them; an
    // index shows "-" in all four columns.
    const bool noVolumes = index || type == 11;
    cells[16] = noVolumes ? Dash(c) : ListCell{Amount(LotScaled(type, s.bidVolume[0])), c.rise};
    cells[18] = noVolumes ? Dash(c) : ListCell{Amount(LotScaled(type, s.askVolume[0])), c.fall};
    cells[19] = type == 11 ? Dash(c) : ListCell{Amount(s.amount), c.volume};
    return cells;
}
