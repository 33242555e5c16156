// The list-page reply as the network may deliver it: counts larger than the payload, codes
// without terminators, list types nobody asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ListsortPage.h"

namespace {

std::string Head(int listType, uint32_t n) {
    std::string s(11, '\0');
    s[0] = (char)listType;
    memcpy(&s[3], &n, 4);
    return s;
}
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

ListsortPage Parse(const std::string& bytes, bool* ok = nullptr) {
    ListsortPage page;
    const bool r = ParseListsortReply(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page);
    if (ok) *ok = r;
    return page;
}

TEST(ListsortRequest, ElevenBytesLittleEndian) {
    const std::string r = ListsortRequest(0, 3, 1);
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r, std::string("\x00\x03\x01\x00\x00\x00\x00\x10\x27\x00\x00", 11));
}

TEST(ListsortReply, EntriesByListType) {
    bool ok = false;
    ListsortPage p = Parse(Head(0, 2) + U32(600000) + U32(1), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_STREQ(p.entries[0].code, "600000");
    EXPECT_STREQ(p.entries[1].code, "000001");
    EXPECT_EQ(p.entries[0].instrumentType, 0);

    p = Parse(Head(1, 1) + U32(300));
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].instrumentType, 3);

    p = Parse(Head(10, 2) + "AG0001" + "AU0001");
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_STREQ(p.entries[1].code, "AU0001");   // six characters, terminated by the parser
    EXPECT_EQ(p.entries[1].instrumentType, 11);

    std::string e15(20, '\0');
    memcpy(&e15[1], "\x06\x00\x00\x00", 4);
    memcpy(&e15[5], "CU2612", 6);
    p = Parse(Head(15, 1) + e15);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_STREQ(p.entries[0].code, "CU2612");
    EXPECT_EQ(p.entries[0].instrumentType, 6);
}

TEST(ListsortReply, HostileReplies) {
    bool ok = true;
    // A count far beyond the payload: only the entries really there.
    ListsortPage p = Parse(Head(0, 0x7FFFFFFF) + U32(600000) + "\x01\x02", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.announced, 0x7FFFFFFFu);
    EXPECT_EQ(p.entries.size(), 1u);
    // A list-type-15 code of fifteen characters with no terminator stays within its entry.
    std::string e15(20, 'X');
    memcpy(&e15[1], "\x05\x00\x00\x00", 4);
    p = Parse(Head(15, 1) + e15 + "TAIL");
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(strlen(p.entries[0].code), 15u);
    // Negative and seven-digit code numbers are no codes.
    p = Parse(Head(0, 3) + U32((uint32_t)-5) + U32(1000000) + U32(2));
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_STREQ(p.entries[0].code, "000002");
    // A short head, and a list type whose replies are dropped.
    Parse(std::string("\x00\x00\x00", 3), &ok);
    EXPECT_FALSE(ok);
    Parse(Head(12, 1) + "AUTD00", &ok);
    EXPECT_FALSE(ok);
    Parse(Head(29, 1) + "600000", &ok);
    EXPECT_FALSE(ok);
}

TEST(ListsortReply, InstrumentTypesOfListTypes) {
    const int expected[12] = {0, 3, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int t = 0; t < 12; ++t) EXPECT_EQ(InstrumentTypeOfList(t), expected[t]) << t;
    EXPECT_EQ(InstrumentTypeOfList(15, 7), 7);
    for (int t : {12, 13, 14, 16, 29, 30, 255}) EXPECT_EQ(InstrumentTypeOfList(t), -1) << t;
}

}  // namespace
