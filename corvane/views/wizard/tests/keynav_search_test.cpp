// The keyboard wizard's search over quotesim's whole universe, checked against the universe's own
// instrument fields, and what a chosen result posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeynavSearch.h"
#include "keynav_universe.h"

namespace {

// Checks the search against a second derivation of the same rows, then checks what a chosen row
// turns into. ExpectedRows applies the listing rules to the universe's raw fields, and
// KeynavSearch must give the same rows in the same order. KeynavChoose takes one row and fills the
// caller's item and the two message parameters. The tests share the global quote store, which is
// loaded once for the suite, so a test that replaces a list has to load the universe again before
// it ends.
struct Expected {
    int kind;
    int market;
    std::wstring code;
};

// Widens byte by byte without a code page, which is right for ASCII only.
std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

// The rows the wizard must list, worked out from the universe's fields (not from the store).
std::vector<Expected> ExpectedRows(const std::wstring& text) {
    std::vector<Expected> out;
    // Commands come before all instruments and have no market, hence the -1. An empty text would
    // match every key here, whereas the search itself lists nothing for it.
    for (int i = 0; i < kKeynavCommandCount; ++i)
        if (std::wstring(kKeynavCommands[i].key).find(text) != std::wstring::npos) out.push_back({0, -1, kKeynavCommands[i].key});
    const quotesim::Universe& u = quotesim::SharedUniverse();
    // The order of this list is the order of the rows: market 8 before 7, and the stock markets 0
    // and 1 after 9.
    for (int m : {8, 7, 9, 0, 1, 2, 3, 4, 5, 6}) {
        for (uint32_t at : u.Market(m)) {
            const quotesim::Instrument& in = u.at(at);
            // Markets 2 to 6 list only instruments of contract kind 2, and markets 0 and 1 only
            // stocks and indexes.
            if (m >= 2 && m <= 6 && in.contractKind != 2) continue;
            if (m <= 1 && in.type != quotesim::kTypeStock && in.type != quotesim::kTypeIndex) continue;
            const std::wstring code = Wide(in.code), pinyin = Wide(in.pinyin);
            // The text may stand anywhere in the code or the pinyin, not just at the start: "60"
            // finds a code ending in 60 as well as one beginning with it.
            if (code.find(text) == std::wstring::npos && pinyin.find(text) == std::wstring::npos) continue;
            if (in.type == quotesim::kTypeStock && in.flag23) continue;
            if (in.type == quotesim::kTypeFund) continue;   // no fund carries bit 25
            out.push_back({1, m, code});
        }
    }
    return out;
}

class KeynavSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keynavtest::LoadUniverse(); }
};

TEST_F(KeynavSearchTest, RowsFollowCommandsThenMarketsInOrderOverTheWholeUniverse) {
    for (const wchar_t* typed : {L"000001", L"pa", L"hj", L"AU", L"9", L"0", L"60", L"XAG", L"zz"}) {
        SCOPED_TRACE(typed);
        std::vector<KeynavResult> rows;
        KeynavSearch(KeynavSearchText(typed), rows);
        const std::vector<Expected> expected = ExpectedRows(KeynavSearchText(typed));
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
            EXPECT_EQ(std::wstring(rows[i].code), expected[i].code) << i;
            // Command rows stop here: they have no market to compare and no stock to look up.
            if (rows[i].kind == 1) {
                EXPECT_EQ(rows[i].market, expected[i].market) << i;
                tagStockBaseIndex s = {};
                // A row's number is its instrument's position in the market's list, and -1 is the
                // store's answer for a failed lookup.
                ASSERT_NE(_dataQuote->GetStockByIndex(rows[i].market, rows[i].number, s), -1);
                EXPECT_STREQ(s.wcode, rows[i].code);
                EXPECT_STREQ(s.wname, rows[i].name);
            }
        }
    }
}

TEST_F(KeynavSearchTest, TypedSamplesFindWhatAUserExpects) {
    std::vector<KeynavResult> rows;
    KeynavSearch(KeynavSearchText(L"000001"), rows);
    bool shIndex = false;
    // The market is tested too, because Shenzhen has a stock with the same code as the Shanghai
    // index.
    for (const KeynavResult& r : rows) shIndex |= r.market == 0 && std::wstring(r.code) == L"000001";
    EXPECT_TRUE(shIndex);

    // Lower case finds upper-case pinyin: "hj" (黄金) lists gold by its abbreviation, market 8
    // before market 7; every row matches by code or by pinyin "HJ".
    KeynavSearch(KeynavSearchText(L"hj"), rows);
    ASSERT_FALSE(rows.empty());
    bool gold = false;
    for (const KeynavResult& r : rows) {
        EXPECT_TRUE(wcsstr(r.pinyin, L"HJ") || wcsstr(r.code, L"HJ")) << r.code;
        gold |= r.market == 7 && std::wstring(r.code) == L"AUT+D";
    }
    EXPECT_TRUE(gold);

    // "AU": gold of the international spot market first, then the exchange's AUT+D.
    KeynavSearch(KeynavSearchText(L"AU"), rows);
    ASSERT_GE(rows.size(), 2u);
    int firstSeven = -1, lastEight = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].market == 8) lastEight = (int)i;
        if (rows[i].market == 7 && firstSeven < 0) firstSeven = (int)i;
    }
    ASSERT_GE(firstSeven, 0);
    // The last row of market 8 before the first of market 7 means that the two groups do not mix.
    EXPECT_LT(lastEight, firstSeven);

    KeynavSearch(KeynavSearchText(L"9"), rows);
    ASSERT_GE(rows.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[i].kind, 0) << i;
    EXPECT_EQ(rows[9].kind, 1);

    KeynavSearch(KeynavSearchText(L"0"), rows);
    ASSERT_GE(rows.size(), 4u);
    // The keys containing "0" are the last four of the table, so row 0 is command 9 and row 3 is
    // command 12.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::wstring(rows[i].code), std::wstring(kKeynavCommands[9 + i].key));

    // The vector still holds the rows for "0", so this also shows that a search clears what it was
    // given.
    KeynavSearch(KeynavSearchText(L""), rows);
    EXPECT_TRUE(rows.empty());
}

TEST_F(KeynavSearchTest, ChoicesPostTheCommandTable) {
    tagStockBaseIndex item = {};
    struct Case { int command; WPARAM w; LPARAM l; const wchar_t* code; };
    // Commands 0 and 8 post 1 with their own number, 9 to 11 post 2 with a pointer to the item,
    // and 12 posts 3 with 0. The -1 is never compared: where a code is given, the test expects the
    // item's address instead.
    const Case cases[] = {{0, 1, 0, nullptr}, {8, 1, 8, nullptr}, {9, 2, -1, L"XAGUSD"}, {10, 2, -1, L"AUT+D"},
                          {11, 2, -1, L"000001"}, {12, 3, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        KeynavResult r = {};
        r.kind = 0;
        r.number = c.command;
        WPARAM w = 0;
        LPARAM l = 0;
        ASSERT_TRUE(KeynavChoose(r, item, w, l));
        EXPECT_EQ(w, c.w);
        if (c.code) {
            EXPECT_EQ(l, reinterpret_cast<LPARAM>(&item));
            EXPECT_STREQ(item.wcode, c.code);
        } else {
            EXPECT_EQ(l, c.l);
        }
    }
    KeynavResult beyond = {};
    // One past the last command, with kind 0 from the zeroed struct: the choice must be refused.
    beyond.number = kKeynavCommandCount;
    WPARAM w = 0;
    LPARAM l = 0;
    EXPECT_FALSE(KeynavChoose(beyond, item, w, l));
}

// A list reloaded between the search and the choice may hold another instrument at the row's
// position: the choice must post the instrument the row shows, or nothing when it is gone.
TEST_F(KeynavSearchTest, ChoiceAfterAReloadPostsTheShownInstrumentOrNothing) {
    std::vector<KeynavResult> rows;
    KeynavSearch(KeynavSearchText(L"000001"), rows);
    const KeynavResult* shIndex = nullptr;
    for (const KeynavResult& r : rows)
        if (r.market == 0 && std::wstring(r.code) == L"000001") shIndex = &r;
    ASSERT_NE(shIndex, nullptr);
    const KeynavResult chosen = *shIndex;

    const int count = _dataQuote->GetStockNumByIndex(0);
    std::vector<tagStockBaseIndex> list((size_t)count);
    ASSERT_EQ(_dataQuote->GetStockCodeList(0, list.data(), count), 1);
    // Reversing moves position p to count - 1 - p, so the row's saved number now normally points
    // at another instrument. The listPos fields are renumbered below to agree with the new order.
    std::vector<tagStockBaseIndex> reversed(list.rbegin(), list.rend());
    for (size_t i = 0; i < reversed.size(); ++i) reversed[i].listPos = (uint16_t)i;
    ASSERT_EQ(_dataQuote->SetStockCodeList(0, reversed.data(), count, count + 16), 1);

    tagStockBaseIndex item = {};
    WPARAM w = 0;
    LPARAM l = 0;
    ASSERT_TRUE(KeynavChoose(chosen, item, w, l));
    EXPECT_EQ(w, 2u);
    EXPECT_STREQ(item.wcode, L"000001");
    EXPECT_EQ(StockMarket(item), 0);

    // Built from the original list with the index left out, so its old position now holds the
    // instrument that followed it, if there was one.
    std::vector<tagStockBaseIndex> without;
    for (const tagStockBaseIndex& s : list)
        if (strcmp(s.code, "000001") != 0) without.push_back(s);
    for (size_t i = 0; i < without.size(); ++i) without[i].listPos = (uint16_t)i;
    ASSERT_EQ(_dataQuote->SetStockCodeList(0, without.data(), (int)without.size(), count + 16), 1);
    EXPECT_FALSE(KeynavChoose(chosen, item, w, l));

    // An emptied market is the last case: there is nothing at any position, and the choice must
    // fail again.
    _dataQuote->SetStockCodeList(0, nullptr, 0, 0);
    EXPECT_FALSE(KeynavChoose(chosen, item, w, l));
    // Puts back the lists of the whole suite, as SetUpTestSuite will not run again for the next
    // test.
    keynavtest::LoadUniverse();
}

}  // namespace
