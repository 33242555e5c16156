/*
 * Picks the panel's layout, decodes two binary server answers and formats the small texts and
 * numbers shown. The functions keep no state between calls. Tick history goes through a header
 * check, an instrument check and a record lookup before its items are unpacked into one running
 * snapshot, copied out after each item. Both answer readers check the block's size before touching
 * its fields.
 */
#include "PanelRules.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "quorbytes.h"
#include "quorzipunit.h"

namespace panel {

// Either output pointer may be null, and both outputs stay untouched on false. Kind 7 falls in the
// 5..9 row and gives index 2 with "futures"; kind 10 shares that suffix but has index 3.
bool LayoutForKind(int kind, int* index, const wchar_t** suffix) {
    struct Row { int low, high, index; const wchar_t* suffix; };
    static const Row kRows[] = {
        {0, 0, 0, L"stock"}, {3, 3, 1, L"exponent"}, {5, 9, 2, L"futures"}, {10, 10, 3, L"futures"},
        {11, 11, 4, L"corvane"}};
    for (const Row& r : kRows) {
        if (kind >= r.low && kind <= r.high) {
            if (index) *index = r.index;
            if (suffix) *suffix = r.suffix;
            return true;
        }
    }
    return false;
}

namespace {

using quor::ReadU32;

int32_t DecodeFull(int market, int32_t date, const unsigned char* p, size_t n, tagMARKETDATABase* out,
                   const tagStockBaseIndex* r) {
    if (market == 0 || market == 1) return unzip_snapshot_client_bounded(date, p, n, out, r);
    if (market >= 2 && market <= 6) return unzip_future_client_bounded(date, p, n, out, r);
    return unzip_commodity_client_bounded(date, p, n, out, r);
}

// Must split the markets exactly as DecodeFull does, since it updates in place the snapshot that
// function filled.
int32_t DecodeIncrement(int market, int32_t date, const unsigned char* p, size_t n, tagMARKETDATABase* io,
                        const tagStockBaseIndex* r) {
    if (market == 0 || market == 1) return unzip_snapshot_incre_bounded(date, p, n, io, r, 1);
    if (market >= 2 && market <= 6) return unzip_future_incre_bounded(date, p, n, io, r, 1);
    return unzip_commodity_incre_bounded(date, p, n, io, r, 1);
}

}  // namespace

TickHistory DecodeTickHistory(const unsigned char* data, size_t size, int market, int position,
                              RecordLookup lookup, void* context) {
    TickHistory result;
    if (!data || size == 0) return result;   // no data
    if (size < 21) {
        result.damaged = true;
        return result;
    }
    const bool trailers = data[16] != 0;
    int32_t length;
    memcpy(&length, data + 17, 4);
    if (length <= 0) return result;   // no ticks
    // Bytes 0..20 are the header, so size - 21 cannot wrap after the check above. A length of 1 to
    // 3 is refused because the header word read next needs 4 bytes.
    if ((size_t)length > size - 21 || length < 4) {
        result.damaged = true;
        return result;
    }
    const unsigned char* p = data + 21;
    const unsigned char* end = p + length;
    const uint32_t head = ReadU32(p);
    // Bits 14..18 hold the market and bits 19..31 the position: 314589184 gives market 1, position
    // 600.
    const int itemMarket = (int)((head >> 14) & 0x1F), itemPosition = (int)(head >> 19);
    if (itemMarket != market || itemPosition != position) {
        result.otherInstrument = true;
        return result;
    }
    result.forCurrent = true;
    tagStockBaseIndex record{};
    const long date = lookup ? lookup(itemMarket, itemPosition, record, context) : -1;
    // An unknown instrument leaves forCurrent set with no snapshots, and is not counted as damage.
    if (date == -1) return result;

    tagMARKETDATABase snap{};
    bool first = true;
    while (end - p >= 4) {
        const int32_t itemLength = zip_item_length(p, (size_t)(end - p));
        // The minimum of 4 also guarantees that p advances, so a zero length cannot loop forever.
        if (itemLength < 4 || itemLength > end - p) {
            result.damaged = true;
            break;
        }
        const uint32_t word = ReadU32(p);
        // A history names one instrument: an item for another one ends it.
        if ((int)((word >> 14) & 0x1F) != market || (int)(word >> 19) != position) break;
        int32_t used;
        if (first) {
            memset(&snap, 0, sizeof snap);
            used = DecodeFull(market, (int32_t)date, p, (size_t)itemLength, &snap, &record);
        } else {
            used = DecodeIncrement(market, (int32_t)date, p, (size_t)itemLength, &snap, &record);
        }
        if (used < 0) {
            result.damaged = true;
            break;
        }
        // Stores a copy, because the next increment overwrites snap. Items decoded before damage
        // is met stay in the result.
        result.snapshots.push_back(snap);
        // Steps by the declared length; the decoder's return value only signals failure.
        p += itemLength;
        if (!first && trailers) {
            if (end - p < 4) {
                result.damaged = true;
                break;
            }
            p += 4;
        }
        first = false;
    }
    return result;
}

bool ParseBreadth(const unsigned char* data, size_t size, const char* code, Breadth* out) {
    // 63 is the end of the last field, 59 + 4. On any false return *out is unchanged.
    if (!data || size < 63 || !code || !out) return false;
    int32_t present;
    memcpy(&present, data + 16, 4);
    if (!present) return false;
    // Compares at most bytes 1..15, stopping at a terminator, so it never runs into the field at
    // 16.
    if (strncmp(reinterpret_cast<const char*>(data + 1), code, 15) != 0) return false;
    memcpy(&out->bids, data + 35, 8);
    memcpy(&out->asks, data + 43, 8);
    memcpy(&out->up, data + 51, 4);
    memcpy(&out->down, data + 55, 4);
    memcpy(&out->flat, data + 59, 4);
    return true;
}

std::wstring PercentText(double value) {
    wchar_t text[64];
    // The plus depends on the value before rounding, so 0.001 gives "+0.00%"; negatives bring
    // their own minus.
    swprintf(text, 64, value > 0 ? L"+%.2f%%" : L"%.2f%%", value);
    return text;
}

std::wstring BreadthRatioText(int64_t bids, int64_t asks) {
    const int64_t sum = bids + asks;
    if (sum == 0) return L"-";
    // Converted to double before dividing, or the fraction would be cut to 0: 300 and 100 give
    // "+50.00%".
    return PercentText((double)(bids - asks) / (double)sum * 100.0);
}

std::wstring TickTimeText(int32_t tenths) {
    // Negative times show as 00:00:00, and tenths are dropped: 342015 gives 09:30:01.
    const int32_t s = tenths < 0 ? 0 : tenths / 10;
    wchar_t text[32];
    swprintf(text, 32, L"%02d:%02d:%02d", (int)(s / 3600 % 100), (int)(s / 60 % 60), (int)(s % 60));
    return text;
}

const wchar_t* NatureText(int nature) {
    static const wchar_t* const kTexts[8] = {L"多开", L"空开", L"双开", L"多换", L"空平", L"多平", L"双平", L"空换"};
    return nature >= 0 && nature < 8 ? kTexts[nature] : nullptr;
}

int64_t LotsRoundedUp(int64_t shares) {
    if (shares <= 0) return 0;
    // Adding 99 lifts any partial lot to the next one: 100 gives 1, 101 gives 2.
    return (shares + 99) / 100;
}

int64_t StockLimit(int32_t reference, const char* name, bool up) {
    const bool special = name && strstr(name, "ST") != nullptr;
    const double factor = up ? (special ? 1.05 : 1.1) : (special ? 0.95 : 0.9);
    // Reference 1234 gives 1357 up and 1111 down, or 1296 up with "ST" anywhere in the name.
    return (int64_t)std::floor(reference * factor + 0.5);
}

}  // namespace panel
