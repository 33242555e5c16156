// Number and price texts with the Chinese units 万 and 亿. Every function writes at most
// kQuorFormatChars characters (terminator included) into the caller's buffer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "quormathbase.h"

namespace {

// A double whose eight bytes are all 0xF4 marks a missing value in indicator series.
bool IsInvalidMarker(double x) {
    unsigned char bytes[sizeof x];
    std::memcpy(bytes, &x, sizeof x);
    for (unsigned char b : bytes)
        if (b != 0xF4) return false;
    return true;
}

bool Printable(double x) { return std::isfinite(x) && !IsInvalidMarker(x); }

wchar_t* WriteDash(wchar_t* out) {
    out[0] = L'-';
    out[1] = 0;
    return out;
}

// Formats into a scratch buffer big enough for any finite double, then copies the text when it
// fits the caller's 32 characters with the sign; otherwise "-".
wchar_t* WriteNumber(wchar_t* out, bool negative, const wchar_t* format, double value) {
    wchar_t scratch[400];
    const int n = std::swprintf(scratch, 400, format, value);
    const int need = n + (negative ? 1 : 0) + 1;
    if (n < 0 || need > kQuorFormatChars) return WriteDash(out);
    wchar_t* at = out;
    if (negative) *at++ = L'-';
    std::wmemcpy(at, scratch, n + 1);
    return out;
}

struct Row {
    const wchar_t* format;
    double divisor;
};

Row RowOf3(double x) {
    if (x < 0.001) return {L"%.04f", 1};
    if (x < 0.1) return {L"%.03f", 1};
    if (x < 10000) return {L"%.02f", 1};
    if (x < 10000000) return {L"%.02f万", 10000};
    return {L"%.04f亿", 100000000};
}

}  // namespace

wchar_t* quorFormatString2(wchar_t* out, int64_t value) {
    if (!out) return out;
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the most negative value needs no negation of itself.
    const uint64_t v = negative ? 0 - (uint64_t)value : (uint64_t)value;
    if (v <= 9999) {
        wchar_t* at = out;
        if (negative) *at++ = L'-';
        std::swprintf(at, 8, L"%d", (int)v);
        return out;
    }
    if (v <= 9999999) return WriteNumber(out, negative, L"%.02f万", (double)v / 10000);
    return WriteNumber(out, negative, L"%.02f亿", (double)v / 100000000);
}

wchar_t* quorFormatString3(wchar_t* out, double value) {
    if (!out) return out;
    if (!Printable(value)) return WriteDash(out);
    const bool negative = value < 0;
    const double x = negative ? -value : value;
    const Row row = RowOf3(x);
    return WriteNumber(out, negative, row.format, x / row.divisor);
}

wchar_t* quorFormatString4(wchar_t* out, double value, double reference) {
    if (!out) return out;
    if (!Printable(value) || !Printable(reference)) return WriteDash(out);
    const bool negative = value < 0;
    const double x = negative ? -value : value;
    const Row row = RowOf3(reference);   // the reference as given, sign and all
    return WriteNumber(out, negative, row.format, x / row.divisor);
}

wchar_t* FormatPrice(wchar_t* out, int64_t rawPrice, const tagStockBaseIndex* instrument) {
    if (!out || !instrument) return out;
    static const wchar_t* const kFormats[6] = {nullptr, L"%.01f", L"%.02f", L"%.03f", L"%.04f", L"%.05f"};
    static const double kScale[6] = {1, 10, 100, 1000, 10000, 100000};
    const int decimals = StockPriceDecimals(*instrument);
    if (decimals == 0) {
        std::swprintf(out, kQuorFormatChars, L"%lld", (long long)rawPrice);
        return out;
    }
    if (decimals > 5) return out;
    const bool negative = rawPrice < 0;
    const uint64_t magnitude = negative ? 0 - (uint64_t)rawPrice : (uint64_t)rawPrice;
    return WriteNumber(out, negative, kFormats[decimals], (double)magnitude / kScale[decimals]);
}
