#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "codec_test_util.h"
#include "quorzipunit.h"

using namespace codectest;

namespace {

struct IntCase {
    int64_t value;
    const char* hex;   // expected bytes, or null: only the length is checked
    int length;
};

const IntCase kIntCases[] = {
    {0, "00", 1},
    {63, "FC", 1},
    {-5, "15", 1},
    {64, "02 02", 2},
    {100, "92 02", 2},
    {-100, "93 02", 2},
    {-63, "FD", 1},
    {-64, "03 02", 2},
    {8191, "FE FE", 2},
    {8192, "02 01 02", 3},
    {(1 << 20) - 1, nullptr, 3},
    {1 << 20, nullptr, 4},
    {(1 << 27) - 1, nullptr, 4},
    {1 << 27, nullptr, 5},
    {(1LL << 34) - 1, nullptr, 5},
    {1LL << 34, nullptr, 6},
    {INT32_MAX, nullptr, 5},
    {INT32_MIN, nullptr, 5},
    {INT64_MAX, nullptr, 10},
    {-INT64_MAX, nullptr, 10},
    {INT64_MIN, nullptr, 10},
};

TEST(Packing, IntegersPackShortestAndReadBack) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.value);
        uint8_t buf[16];
        memset(buf, 0xFF, sizeof buf);   // whole bytes are written: the old content never shows
        int n = zip_int2buffer(c.value, buf);
        ASSERT_EQ(n, c.length);
        EXPECT_EQ(buf[n], 0xFF) << "nothing written past the value";
        if (c.hex) {
            EXPECT_EQ(ToHex(buf, n), ToHex(Hex(c.hex)));
        }

        Bytes exact = Exact(buf, n);
        int64_t v64 = 0;
        EXPECT_EQ(zip_buffer2bigint_bounded(&v64, exact.data(), exact.size()), n);
        EXPECT_EQ(v64, c.value);
        EXPECT_EQ(zip_buffer2bigint(&v64, buf), n);
        if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
            int32_t v32 = 0;
            EXPECT_EQ(zip_buffer2long_bounded(&v32, exact.data(), exact.size()), n);
            EXPECT_EQ(v32, c.value);
        }
        // Every shorter input ends inside the integer.
        for (int cut = 0; cut < n; ++cut) {
            Bytes part = Exact(buf, cut);
            EXPECT_EQ(zip_buffer2bigint_bounded(&v64, part.data(), part.size()), -1) << cut;
        }
        EXPECT_EQ(zip_int2buffer_bounded(c.value, buf, n - 1), -1) << "too little room";
    }
}

TEST(Packing, ReadersCapTheirLength) {
    int32_t v32 = 7;
    int64_t v64 = 7;
    // Five bytes: the 32-bit reader adds the groups modulo 2^32 (2^34 - 1 reads as 2^32 - 1 = -1).
    uint8_t five[10];
    ASSERT_EQ(zip_int2buffer((1LL << 34) - 1, five), 5);
    EXPECT_EQ(zip_buffer2long_bounded(&v32, five, 5), 5);
    EXPECT_EQ(v32, -1);
    // Six bytes never come from a 32-bit field: refused instead of wrapping silently.
    Bytes six = Hex("02 FF FF FF FF 02");
    v32 = 7;
    EXPECT_EQ(zip_buffer2long_bounded(&v32, six.data(), six.size()), -1);
    EXPECT_EQ(v32, 7) << "nothing written on failure";
    EXPECT_EQ(zip_buffer2bigint_bounded(&v64, six.data(), six.size()), 6);
    // Eleven bytes exceed any 64-bit value.
    Bytes eleven = Hex("03 FF FF FF FF FF FF FF FF FF 02");
    v64 = 7;
    EXPECT_EQ(zip_buffer2bigint_bounded(&v64, eleven.data(), eleven.size()), -1);
    EXPECT_EQ(v64, 7);
    EXPECT_EQ(zip_buffer2bigint_bounded(&v64, eleven.data(), 0), -1);
}

struct SymbolCase {
    int32_t prevIn;
    const char* symbol;
    const char* hex;
    int32_t prevOut;
    const char* readBack;
};

const SymbolCase kSymbolCases[] = {
    {0, "000001", "02", 1, "000001"},            // mode 2, 6 digits, F = 0
    {10000, "10001", "04", 10001, "10001"},      // mode 4, 5 digits
    {1000, "1031", "F3", 1031, "1031"},          // mode 3, 4 digits, delta 31: F = 30
    {600000, "600031", "F2", 600031, "600031"},  // mode 2, the longest short delta
    {600000, "600032", "31 80", 600032, "600032"},   // delta 32: mode 1
    {600000, "600000", "31 00", 600000, "600000"},   // delta 0: mode 1
    {5, "000002", "31 0D", 2, "000002"},         // negative delta: mode 1, L = 6
    {100, "123", "19 5C", 123, "123"},           // 3 digits always take mode 1
    {0, "1234567", "39 1E B5 2D 02", 1234567, "1234567"},   // 7 digits: mode 1
    {0, "IF8888", "30 49 46 38 38 38 38", 0, "IF8888"},  // letters: text, previous kept
    {42, "1234567890", "50 31 32 33 34 35 36 37 38 39 30", 42, "1234567890"},  // 10 digits: text
    {7, "", "01 1D", 0, "0"},                    // empty: numeric, reads back as "0"
};

TEST(Packing, SymbolsTakeTheirModeAndReadBack) {
    for (const SymbolCase& c : kSymbolCases) {
        SCOPED_TRACE(c.symbol);
        uint8_t buf[40];
        memset(buf, 0xEE, sizeof buf);
        int32_t prev = c.prevIn;
        int n = zip_symbol2buffer(buf, c.symbol, &prev);
        EXPECT_EQ(ToHex(buf, n), ToHex(Hex(c.hex)));
        EXPECT_EQ(prev, c.prevOut);

        Bytes exact = Exact(buf, n);
        char text[16];
        memset(text, 'x', sizeof text);
        prev = c.prevIn;
        EXPECT_EQ(zip_buffer2symbol_bounded(exact.data(), exact.size(), text, sizeof text, &prev), n);
        EXPECT_STREQ(text, c.readBack);
        EXPECT_EQ(prev, c.prevOut);
        for (int cut = 0; cut < n; ++cut) {
            Bytes part = Exact(buf, cut);
            int32_t p = c.prevIn;
            EXPECT_EQ(zip_buffer2symbol_bounded(part.data(), part.size(), text, sizeof text, &p), -1);
            EXPECT_EQ(p, c.prevIn);
        }
    }
}

TEST(Packing, SymbolEdgeModes) {
    char out[16] = "keep";
    int32_t prev = 77;
    for (uint8_t head : {0x05, 0x2E, 0xFF}) {   // modes 5, 6, 7: one byte, no effect
        EXPECT_EQ(zip_buffer2symbol_bounded(&head, 1, out, sizeof out, &prev), 1);
        EXPECT_STREQ(out, "keep");
        EXPECT_EQ(prev, 77);
    }
    Bytes tenDigits = Hex("51 0C");   // mode 1, L = 10: the value counts, the text is empty
    EXPECT_EQ(zip_buffer2symbol_bounded(tenDigits.data(), tenDigits.size(), out, sizeof out, &prev), 2);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(prev, 80);
    // Printing stays in range: a 10-digit value (L = 9) does not fit a 10-byte field.
    Bytes huge = Hex("49 02 FF FF FF 0E");   // mode 1, L = 9, delta 0x77FFFFC0
    char small[10];
    prev = 80;
    int n = zip_buffer2symbol_bounded(huge.data(), huge.size(), small, sizeof small, &prev);
    ASSERT_GT(n, 0);
    EXPECT_EQ(strlen(small), 9u) << "cut to the field size minus one";
    // A text longer than 31 bytes cannot be expressed.
    uint8_t buf[64];
    prev = 0;
    EXPECT_EQ(zip_symbol2buffer_bounded(buf, sizeof buf, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", &prev), -1);
}

TEST(Packing, Rounding) {
    struct { double x; int32_t expected; } cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.4, 0}, {-0.4, 0}, {0.000001, 0}, {1e-5, 0}, {-1e-5, 0},
        {2.4999, 2}, {-2.4999, -2}, {1234.5, 1235}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {NAN, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(zip_double2long(c.x), c.expected) << c.x;
        EXPECT_EQ(zip_float2long((float)c.x), c.expected) << c.x;
    }
    // The float bound is the float nearest to 1e-5, which lies just above it.
    EXPECT_EQ(zip_float2long(1e-5f), 0);
    EXPECT_EQ(zip_float2long(std::nextafter(1e-5f, 1.0f)), 0);
}

}  // namespace
