// Server-list lines, page bodies and the choice of the server to try.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ServerList.h"

// Host and port are compared in accepted rows alone; the values in refused rows are not looked at.
// The second row shows how lenient a line may be: the leading line break and opening mark do no
// harm, the blanks round the host are dropped, and " 8080xyz" gives port 8080 because reading
// stops at the first letter.
TEST(ServerList, LinesAreCheckedBeforeTheyAreKept) {
    struct Case {
        const wchar_t* line;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {L"<a,b,127.0.0.1,7709", true, "127.0.0.1", 7709},
        {L"\n<电信,华东, quote.example , 8080xyz", true, "quote.example", 8080},
        {L"a,b,h,1,extra,fields", true, "h", 1},
        {L"a,b,h,65535", true, "h", 65535},
        {L"a,b,127.0.0.1", false, "", 0},                  // three fields
        {L"a,b,h,0", false, "", 0},                        // port 0
        {L"a,b,h,65536", false, "", 0},                    // port too large
        {L"a,b,h,99999999999999999999", false, "", 0},     // does not wrap round
        {L"a,b,h,x80", false, "", 0},                      // no leading digits
        {L"a,b,,80", false, "", 0},                        // no host
        {L"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        ServerAddress out;
        EXPECT_EQ(parseServerLine(c.line, out), c.ok);
        if (c.ok) {
            EXPECT_STREQ(out.host, c.host);
            EXPECT_EQ(out.port, c.port);
        }
    }
    ServerAddress out;
    EXPECT_TRUE(parseServerLine(L"a,b," + std::wstring(63, L'h') + L",1", out));
    EXPECT_FALSE(parseServerLine(L"a,b," + std::wstring(64, L'h') + L",1", out)) << "hosts end at 63 bytes";
    // The limit counts bytes after conversion, not characters: 32 characters at two bytes each
    // make 64, one more than fits.
    EXPECT_FALSE(parseServerLine(L"a,b," + std::wstring(32, L'服') + L",1", out)) << "64 bytes in code page 936";
}

// A piece keeps its opening mark, which parseServerLine accepts, and loses its closing one. Text
// outside the marks, such as the second line here, yields no piece.
TEST(ServerList, BodyIsCutAtEveryOpeningAndClosingMark) {
    EXPECT_EQ(splitServerListBody(L"<a,b,h1,1><c,d,h2,2>\n第二行\n"),
              (std::vector<std::wstring>{L"<a,b,h1,1", L"<c,d,h2,2"}));
    EXPECT_TRUE(splitServerListBody(L"no marks here, a,b,h,1").empty());
    EXPECT_EQ(splitServerListBody(L"<a,b,h,1"), std::vector<std::wstring>{L"<a,b,h,1"}) << "an unclosed last line";
}

TEST(ServerList, BadLinesAreSkippedSoIndexesNameUsableServers) {
    ServerList list;
    for (const std::wstring& line : splitServerListBody(L"<a,b,h0,1><broken><a,b,h1,2><a,b,h2,0>"))
        list.Append(line);
    // Four pieces go in and two stay: "<broken" has too few fields and h2 has port 0. So h1, third
    // in the body, gets index 1, and the valid indexes are 0 and 1.
    ASSERT_EQ(list.Size(), 2);
    ServerAddress s;
    ASSERT_TRUE(list.Get(1, s));
    EXPECT_STREQ(s.host, "h1");
    EXPECT_FALSE(list.Get(2, s));
    EXPECT_FALSE(list.Get(-1, s));
}

TEST(ServerList, RandomPickThenEveryOtherLineInOrder) {
    ServerList empty;
    ServerAddress s;
    EXPECT_EQ(empty.PickRandom(s, 1), -1);
    EXPECT_EQ(empty.PickNext(0, -1, s), -1);

    ServerList one;
    one.Append(L"a,b,only,9");
    for (unsigned seed : {0u, 1u, 12345u}) {
        EXPECT_EQ(one.PickRandom(s, seed), 0);
        EXPECT_STREQ(s.host, "only");
    }
    EXPECT_EQ(one.PickNext(0, 0, s), -1) << "the first pick is not tried twice";

    ServerList three;
    for (const wchar_t* line : {L"a,b,h0,1", L"a,b,h1,2", L"a,b,h2,3"}) three.Append(line);
    std::set<int> picks;
    for (unsigned seed = 0; seed < 50; ++seed) {
        const int first = three.PickRandom(s, seed);
        ASSERT_GE(first, 0);
        ASSERT_LT(first, 3);
        picks.insert(first);
        std::string tried;
        // PickNext takes a position in the list and returns 0 when it filled in a server. With
        // first = 1, positions 0 and 2 give h0 and h2, position 1 is passed over, and tried
        // becomes "h0h2", four characters.
        for (int i = 0; i < 3; ++i)
            if (three.PickNext(i, first, s) == 0) tried += s.host;
        EXPECT_EQ(tried.size(), 4u) << "the two other servers";
        EXPECT_EQ(tried.find("h" + std::to_string(first)), std::string::npos);
    }
    EXPECT_GT(picks.size(), 1u) << "the pick depends on the seed";
}
