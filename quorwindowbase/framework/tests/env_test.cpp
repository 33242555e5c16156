// The exported colour records: their layout (read by field offset across modules) and the price
// colour rule.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

#include "uwpEnv.h"

namespace {

// A field added, dropped or resized before a listed one moves its offset and fails here. The steps
// between offsets fix the space too: fillColors at 44 and candleDownColor at 64 leave 20 bytes,
// room for five 4-byte colours.
TEST(EnvRecords, LayoutIsFixed) {
    struct Field {
        size_t offset;
        size_t expected;
        const char* name;
    };
    const Field fields[] = {
        {offsetof(tagUWPEnvConfig, textColor), 0, "textColor"},
        {offsetof(tagUWPEnvConfig, upColor), 12, "upColor"},
        {offsetof(tagUWPEnvConfig, gridColor), 40, "gridColor"},
        {offsetof(tagUWPEnvConfig, fillColors), 44, "fillColors"},
        {offsetof(tagUWPEnvConfig, candleDownColor), 64, "candleDownColor"},
        {offsetof(tagUWPEnvConfig, lineColors), 68, "lineColors"},
        {offsetof(tagUWPEnvConfig, reserved42), 168, "reserved42"},
        {offsetof(tagUWPEnvConfig, listTextColor), 188, "listTextColor"},
        {offsetof(tagUWPEnvConfig, listUpColor), 196, "listUpColor"},
        {offsetof(tagUWPEnvConfig, reserved51), 204, "reserved51"},
        {offsetof(tagUWPEnvConfig, labelBoxTextColor), 208, "labelBoxTextColor"},
    };
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
    // Catches a field appended after labelBoxTextColor, which moves no offset: 208 + 4 = 212
    // bytes, the 53 words that Word can index.
    EXPECT_EQ(sizeof(tagUWPEnvConfig), 212u);
}

// Read as the main program does: 53 words from the start of the exported record.
COLORREF Word(const tagUWPEnvConfig& record, int index) {
    COLORREF value;
    // index is unchecked and must be 0 to 52; 52 copies bytes 208 to 211.
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + 4 * index, 4);
    return value;
}

TEST(EnvRecords, TheTwoRecordsDifferInSevenFields) {
    std::set<int> differing;
    for (int i = 0; i < 53; ++i) {
        // The set must match exactly, so a listed word that becomes equal fails just as a new
        // difference does. Index times 4 is the offset: 10 is gridColor at 40, 47 is listTextColor
        // at 188.
        if (Word(uwpEnv, i) != Word(uwpEnvCorvane, i)) differing.insert(i);
    }
    EXPECT_EQ(differing, (std::set<int>{10, 15, 16, 47, 48, 49, 51}));
}

TEST(EnvRecords, DefaultsTheChartsAndListsRelyOn) {
    struct Case {
        int index;
        COLORREF corvane;
        COLORREF env;
    };
    // A COLORREF is 0x00BBGGRR, so 0x3333FF is red FF, green 33, blue 33.
    const Case cases[] = {
        {0, 0xC8C8C8, 0xC8C8C8},  {3, 0x3333FF, 0x3333FF},  {4, 0x4AB254, 0x4AB254}, {5, 0xE6E6E6, 0xE6E6E6},
        {10, 0x414141, 0x354258}, {17, 0x00CCFF, 0x00CCFF}, {41, 0xB454C9, 0xB454C9}, {47, 0xEBEBEB, 0xE6E6E6},
        {48, 0x2CCA00, 0x54C03B}, {49, 0x3232FF, 0x3333FF}, {50, 0xE1E102, 0xE1E102}, {52, 0x70CFF9, 0x70CFF9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Word(uwpEnvCorvane, c.index), c.corvane) << "field " << c.index;
        EXPECT_EQ(Word(uwpEnv, c.index), c.env) << "field " << c.index;
    }
}

TEST(PriceColor, HigherLowerEqual) {
    EXPECT_EQ(quorGetPriceColor(10001, 10000), uwpEnv.upColor);
    EXPECT_EQ(quorGetPriceColor(9999, 10000), uwpEnv.downColor);
    EXPECT_EQ(quorGetPriceColor(10000, 10000), uwpEnv.flatColor);
    // Whole 64-bit range, no overflow in the comparison.
    EXPECT_EQ(quorGetPriceColor(INT64_MIN, INT64_MAX), uwpEnv.downColor);
    // A wrapped subtraction would give -1 here and 1 for the pair before, swapping the two
    // colours.
    EXPECT_EQ(quorGetPriceColor(INT64_MAX, INT64_MIN), uwpEnv.upColor);
}

}  // namespace
