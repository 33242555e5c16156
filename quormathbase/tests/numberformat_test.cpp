/*
 * Checks the text that the number and price formatters write into a fixed wide-character buffer.
 * Each case formats into a fresh Buffer, then compares the returned pointer, the text and the
 * canary behind it. Prefilled characters also reveal calls that write nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "quormathbase.h"

namespace {

// A 32-character buffer followed by a canary; every call must leave the canary alone.
struct Buffer {
    wchar_t text[kQuorFormatChars];
    wchar_t canary[8];
    Buffer() {
        // The '#' fill distinguishes an untouched buffer from one that received an empty string.
        std::wmemset(text, L'#', kQuorFormatChars);
        std::wmemset(canary, L'C', 8);
    }
    bool CanaryIntact() const {
        for (wchar_t c : canary)
            if (c != L'C') return false;
        return true;
    }
};

// Eight bytes of 0xF4 form a huge negative but finite double, so a NaN or infinity test alone does
// not catch it.
double InvalidValue() {
    double v;
    std::memset(&v, 0xF4, sizeof v);
    return v;
}

// Units change by magnitude: -123456 / 10000 rounds to -12.35, and from 10000000 on the larger
// unit is used, giving 0.10. INT64_MIN matters because its magnitude does not fit in int64_t.
TEST(NumberFormat, Integers) {
    const struct { int64_t value; const wchar_t* text; } cases[] = {
        {0, L"0"}, {9999, L"9999"}, {10000, L"1.00万"}, {-123456, L"-12.35万"}, {9999999, L"1000.00万"},
        {10000000, L"0.10亿"}, {50000000, L"0.50亿"}, {-1, L"-1"},
        {INT64_MAX, L"92233720368.55亿"}, {INT64_MIN, L"-92233720368.55亿"},
    };
    for (const auto& c : cases) {
        Buffer b;
        EXPECT_EQ(quorFormatString2(b.text, c.value), b.text);
        EXPECT_EQ(std::wstring(b.text), c.text) << c.value;
        EXPECT_TRUE(b.CanaryIntact()) << c.value;
    }
}

// Small values get more decimals: four for 0.0005, three for 0.05, two for 1.5.
TEST(NumberFormat, Doubles) {
    const struct { double value; const wchar_t* text; } cases[] = {
        {0.0005, L"0.0005"}, {0.05, L"0.050"}, {12345.6, L"1.23万"}, {123456789, L"1.2346亿"},
        {0, L"0.0000"}, {1.5, L"1.50"}, {-0.05, L"-0.050"}, {-123456789, L"-1.2346亿"},
        {9999.99, L"9999.99"}, {1e15, L"10000000.0000亿"},
        // Too long for 32 characters, and values that are not numbers: "-".
        {1e300, L"-"}, {-1e300, L"-"}, {std::numeric_limits<double>::infinity(), L"-"},
        {std::nan(""), L"-"}, {InvalidValue(), L"-"},
    };
    for (const auto& c : cases) {
        Buffer b;
        EXPECT_EQ(quorFormatString3(b.text, c.value), b.text);
        EXPECT_EQ(std::wstring(b.text), c.text) << c.value;
        EXPECT_TRUE(b.CanaryIntact()) << c.value;
    }
}

// The reference alone picks unit and decimals. 5 beside 20000 becomes 5 / 10000, shown as 0.00,
// and 12.5 beside 0.05 gets three decimals.
TEST(NumberFormat, ValueInTheReferencesUnit) {
    const struct { double value, reference; const wchar_t* text; } cases[] = {
        {5.0, 20000.0, L"0.00万"}, {15000.0, 20000.0, L"1.50万"}, {-15000.0, 20000.0, L"-1.50万"},
        {5.0, 2e8, L"0.0000亿"}, {12.5, 0.05, L"12.500"}, {12.5, -5.0, L"12.5000"},
        {1e300, 1.0, L"-"}, {1.0, InvalidValue(), L"-"}, {InvalidValue(), 1.0, L"-"},
    };
    for (const auto& c : cases) {
        Buffer b;
        EXPECT_EQ(quorFormatString4(b.text, c.value, c.reference), b.text);
        EXPECT_EQ(std::wstring(b.text), c.text) << c.value << " " << c.reference;
        EXPECT_TRUE(b.CanaryIntact());
    }
}

// The raw integer is shifted by the instrument's decimals: 12345 with 2 gives 123.45. -5 with 1
// must keep its sign although its whole part is 0.
TEST(NumberFormat, PriceWithTheInstrumentsDecimals) {
    tagStockBaseIndex instrument{};
    const struct { int decimals; int64_t raw; const wchar_t* text; } cases[] = {
        {2, 12345, L"123.45"}, {0, 12345, L"12345"}, {1, -5, L"-0.5"}, {3, 1, L"0.001"},
        {5, 123456789, L"1234.56789"}, {4, 0, L"0.0000"}, {0, INT64_MIN, L"-9223372036854775808"},
        {5, 900000000000000LL, L"9000000000.00000"},
    };
    for (const auto& c : cases) {
        // Decimals sit at bit 16 of the key; the 3 below them is the market.
        instrument.key = (uint64_t)c.decimals << 16 | 3;
        Buffer b;
        EXPECT_EQ(FormatPrice(b.text, c.raw, &instrument), b.text);
        EXPECT_EQ(std::wstring(b.text), c.text) << c.raw;
        EXPECT_TRUE(b.CanaryIntact());
    }
    // Nothing is written for a null record or 6 and 7 decimals.
    for (int decimals : {6, 7}) {
        instrument.key = (uint64_t)decimals << 16;
        Buffer b;
        EXPECT_EQ(FormatPrice(b.text, 12345, &instrument), b.text);
        EXPECT_EQ(b.text[0], L'#');
    }
    Buffer b;
    EXPECT_EQ(FormatPrice(b.text, 12345, nullptr), b.text);
    EXPECT_EQ(b.text[0], L'#');
}

}  // namespace
