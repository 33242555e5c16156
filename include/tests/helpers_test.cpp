// The small helpers every layer shares: little-endian fields, byte text widening, the instrument
// identity and the price scale.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorbytes.h"
#include "quorrecords.h"

namespace {

// Offset 3 straddles the two halves: bytes 04 FF FF FF read as 0xFFFFFF04. The offset of -1
// matters because adding 4 to it wraps round to 3, which a plain end-of-read comparison would
// accept.
TEST(SharedHelpers, ReadU32IsLittleEndianAndBounded) {
    const std::string bytes("\x01\x02\x03\x04\xFF\xFF\xFF\xFF", 8);
    struct Case { size_t at; uint32_t want; } cases[] = {
        {0, 0x04030201u}, {4, 0xFFFFFFFFu}, {3, 0xFFFFFF04u},
        {5, 0}, {8, 0}, {9, 0}, {static_cast<size_t>(-1), 0},   // fewer than four bytes there
    };
    for (const Case& c : cases) EXPECT_EQ(quor::ReadU32(bytes, c.at), c.want) << "at " << c.at;
    // This overload gets no size, so the caller must guarantee four readable bytes.
    EXPECT_EQ(quor::ReadU32(bytes.data() + 1), 0xFF040302u);
}

TEST(SharedHelpers, PutU32WritesLittleEndianOnlyWhereThereIsRoom) {
    // An offset beyond the end (2, 3) is tried too, since size minus offset would wrap to a huge
    // unsigned number there.
    struct Case { size_t size, at; const char* want; } cases[] = {
        {6, 1, "\x00\x78\x56\x34\x12\x00"},
        {4, 0, "\x78\x56\x34\x12"},
        {4, 1, "\x00\x00\x00\x00"},   // no room: nothing written
        {2, 3, "\x00\x00"},
    };
    for (const Case& c : cases) {
        std::string out(c.size, '\0');
        quor::PutU32(out, c.at, 0x12345678u);
        EXPECT_EQ(out, std::string(c.want, c.size)) << c.size << " " << c.at;
    }
    // The fifth byte is a guard that shows the raw overload writes exactly four.
    unsigned char raw[5] = {0, 0, 0, 0, 0xEE};
    quor::PutU32(raw, 0xA1B2C3D4u);
    EXPECT_EQ(raw[0], 0xD4);
    EXPECT_EQ(raw[3], 0xA1);
    EXPECT_EQ(raw[4], 0xEE);
}

TEST(SharedHelpers, AppendU32AddsFourLittleEndianBytesAtTheEnd) {
    // Sizes are explicit because a zero byte would otherwise end the text early.
    struct Case { const char* before; size_t size; uint32_t v; const char* want; size_t wantSize; } cases[] = {
        {"", 0, 0x12345678u, "\x78\x56\x34\x12", 4},
        {"ab", 2, 1u, "ab\x01\x00\x00\x00", 6},
        {"\x00", 1, 0xFFFFFFFFu, "\x00\xFF\xFF\xFF\xFF", 5},
    };
    for (const Case& c : cases) {
        std::string out(c.before, c.size);
        quor::AppendU32(out, c.v);
        EXPECT_EQ(out, std::string(c.want, c.wantSize)) << c.size << " " << c.v;
    }
}

TEST(SharedHelpers, WidenKeepsEveryByteAsItsOwnCharacter) {
    EXPECT_EQ(quor::Widen(std::string("SH600000")), L"SH600000");
    // C4 E3 would be one character in code page 936; here each byte becomes its own, and the
    // embedded zero does not stop the copy.
    EXPECT_EQ(quor::Widen(std::string("\xC4\xE3\x00z", 4)), std::wstring(L"\x00C4\x00E3\x0000z", 4));
    EXPECT_EQ(quor::Widen("abc", 0), L"");
}

TEST(SharedHelpers, SameInstrumentIsMarketAndCode) {
    tagStockBaseIndex a = {}, b = {};
    a.key = 1;                       // market 1
    std::strcpy(a.code, "600000");
    b = a;
    // 5 << 8 fills only the type bits, so the low byte still says market 1.
    b.key = 1 | (5ull << 8);         // another type: still the same instrument
    b.listPos = 9;
    EXPECT_TRUE(SameInstrument(a, b));
    b.key = 0;
    EXPECT_FALSE(SameInstrument(a, b));
    b = a;
    std::strcpy(b.code, "600001");
    EXPECT_FALSE(SameInstrument(a, b));
}

TEST(SharedHelpers, Pow10ScalesByTheDecimals) {
    // 7 is the most the three-bit field of StockPriceDecimals can hold. Exact comparison works
    // because these powers of ten have exact double values.
    struct Case { int decimals; double want; } cases[] = {{-1, 1}, {0, 1}, {1, 10}, {3, 1000}, {7, 1e7}, {8, 1e8}};
    for (const Case& c : cases) EXPECT_EQ(Pow10(c.decimals), c.want) << c.decimals;
}

}  // namespace
