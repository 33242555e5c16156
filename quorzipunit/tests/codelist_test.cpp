/*
 * Checks the code list writer and reader against each other and pins a few bytes of the packed
 * form. Records are built by Key and Instrument, packed by Pack, unpacked into a buffer between
 * guard bytes and compared by ExpectSame, which knows which fields return for which market. The
 * second test looks at packed bytes directly, because a round trip alone would not notice a format
 * change made on both sides.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec_test_util.h"
#include "quorzipunit.h"

using namespace codectest;

namespace {

// The length -1 converts up to and including the terminator. The wide-name checks need an active
// code page that can represent these characters.
std::string Ansi(const wchar_t* w) {
    char buf[64] = {};
    WideCharToMultiByte(CP_ACP, 0, w, -1, buf, sizeof buf, nullptr, nullptr);
    return buf;
}

// Market, type and decimals take one byte each from the bottom, the kind starts at bit 57. Key(3,
// 3, 2, 2) is 0x0400000000020303. The casts are needed because a shift by 57 exceeds an int.
uint64_t Key(int market, int type, int decimals, int kind = 0) {
    return (uint64_t)market | (uint64_t)type << 8 | (uint64_t)decimals << 16 | (uint64_t)kind << 57;
}

// The memset also supplies the terminator of name, since memcpy copies the characters alone.
tagStockBaseIndex Instrument(uint64_t key, const char* code, const std::string& name, uint16_t pos) {
    tagStockBaseIndex r;
    memset(&r, 0, sizeof r);
    r.key = key;
    strcpy(r.code, code);
    memcpy(r.name, name.data(), name.size());
    r.preClose = 1234 + pos;
    r.listPos = pos;
    return r;
}

// EXPECT is used because ASSERT cannot return from a function with a result; a failed pack yields
// an empty vector instead of a negative resize.
std::vector<uint8_t> Pack(const std::vector<tagStockBaseIndex>& list) {
    std::vector<uint8_t> out(list.size() * 120 + 16, 0xEE);   // writers need no zero fill
    int n = zip_codelist_bounded(list.data(), sizeof(tagStockBaseIndex), (int)list.size(), out.data(), out.size());
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? n : 0);
    return out;
}

// What the reader adds to a record: wide copies, and 1/1 for markets 0 and 1.
void ExpectSame(const tagStockBaseIndex& in, const tagStockBaseIndex& out, int market) {
    EXPECT_EQ(out.key, in.key);
    EXPECT_STREQ(out.code, in.code);
    EXPECT_STREQ(out.name, in.name);
    EXPECT_EQ(out.preClose, in.preClose);
    EXPECT_EQ(out.listPos, in.listPos);
    EXPECT_EQ(out.customFlag, 0);
    if (market <= 1) {
        // The round trip feeds 300 and 6 here, so the ones must come from the reader.
        EXPECT_EQ(out.multiplier, 1);
        EXPECT_EQ(out.futuresValue6, 1);
    } else if (market <= 9) {
        EXPECT_EQ(out.multiplier, in.multiplier);
        EXPECT_STREQ(out.code2, in.code2);
        EXPECT_STREQ(out.productCode, in.productCode);
    }
    if (market >= 2 && market <= 6) {
        EXPECT_EQ(out.preSettle, in.preSettle);
        EXPECT_EQ(out.preOpenInterest, in.preOpenInterest);
        EXPECT_EQ(out.limitUp, in.limitUp);
        EXPECT_EQ(out.limitDown, in.limitDown);
        EXPECT_EQ(out.futuresValue6, in.futuresValue6);
    }
    if (market >= 10) {
        // The input holds 300; the 0 is the fill of the Guarded output.
        EXPECT_EQ(out.multiplier, 0) << "futures fields of other markets stay as the caller filled them";
    }
}

// The markets cover each branch of ExpectSame: 0 and 1, 2 to 6, 7 to 9, and 10 upwards.
TEST(CodeList, RoundTripPerMarketFamily) {
    const std::string name = Ansi(L"浦发银行");
    for (int market : {0, 1, 3, 6, 8, 12}) {
        SCOPED_TRACE(market);
        std::vector<tagStockBaseIndex> list;
        list.push_back(Instrument(Key(market, 0, 2), "600000", name, 0));
        list.push_back(Instrument(Key(market, 0, 2), "600004", "", 1));          // same key: carried once
        list.push_back(Instrument(Key(market, 3, 2, 2), "IF2406", "ABC", 2));    // letters, contract kind 2
        list.push_back(Instrument(Key(market, 5, 0, 0), "000001", name, 3));     // code below the previous
        for (auto& r : list) {
            r.preSettle = 5000 + r.listPos;
            r.preOpenInterest = -7;
            r.limitUp = 5500;
            r.limitDown = 4500;
            r.multiplier = 300;
            r.futuresValue6 = 6;
            strcpy(r.productCode, market >= 7 ? "AU" : "IF");
        }
        strcpy(list[2].code2, "IF2406A");
        // In these markets a second code must return even for a record of contract kind 0.
        if (market >= 7 && market <= 9) strcpy(list[0].code2, "XYZ");

        std::vector<uint8_t> packed = Pack(list);
        Guarded<tagStockBaseIndex> out(list.size());
        int n = unzip_codelist_bounded(market, out.get(), sizeof(tagStockBaseIndex), (int)list.size(),
                                       packed.data(), packed.size());
        // Stops before the comparison if the reader did not use exactly the packed bytes.
        ASSERT_EQ(n, (int)packed.size());
        EXPECT_TRUE(out.GuardsIntact());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSame(list[i], out[i], market);
        }
        EXPECT_STREQ(out[0].wname, L"浦发银行");
        EXPECT_STREQ(out[0].wcode, L"600000");
        EXPECT_STREQ(out[1].wname, L"");
        if (market >= 2 && market <= 6) {
            EXPECT_STREQ(out[0].code2, "") << "contract kind 0 sends no second code";
        }
    }
}

TEST(CodeList, KeyWordTravelsOnlyWhenItChanges) {
    // Market 0, whole key 0: no key word. Then a new key, then the same key again.
    std::vector<tagStockBaseIndex> list = {Instrument(0, "000001", "", 0), Instrument(Key(0, 3, 2), "000002", "", 1),
                                           Instrument(Key(0, 3, 2), "000003", "", 2)};
    std::vector<uint8_t> packed = Pack(list);
    // flag, symbol, previous close (2 bytes), position (1 byte)
    EXPECT_EQ(ToHex(packed.data(), 2), "00 02") << "first record without key word, code by short delta";
    // The first record takes 1 + 1 + 2 + 1 = 5 bytes, so index 5 is the flag of the second.
    EXPECT_EQ(packed[5] & 1, 1) << "second record carries its key";
    // A first record of market 3 whose other bits are 0 carries the key value 0 as one byte 00.
    std::vector<tagStockBaseIndex> futures = {Instrument(Key(3, 0, 0), "AU", "", 0)};
    futures[0].multiplier = 1;
    std::vector<uint8_t> f = Pack(futures);
    EXPECT_EQ(ToHex(f.data(), 4), "01 10 41 55") << "flag with key bit, text symbol AU";
    // The shift drops the market byte, which the reader receives as an argument instead.
    EXPECT_EQ(f[4], 0x00) << "key word 3 >> 8 = 0";
}

}  // namespace
