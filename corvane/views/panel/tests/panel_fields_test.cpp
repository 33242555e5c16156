// The quote panel's texts and styles of one snapshot, by kind of instrument: what each field says
// and in which colour, the arrow beside the last price and a spot metal's quotes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PanelFields.h"

namespace {

// Red marks a rise and green a fall, as is usual on Chinese markets. The cases below expect the
// large styles on the last price and the small ones on the other coloured fields.
const wchar_t* const kRise = L"minute_chart_frame_wnd_right_red_style";
const wchar_t* const kFall = L"minute_chart_frame_wnd_right_green_style";
const wchar_t* const kPlain = L"minute_chart_frame_wnd_right_text_style";
const wchar_t* const kBigRise = L"minute_chart_frame_wnd_right_large_red_style";
const wchar_t* const kBigPlain = L"minute_chart_frame_wnd_right_large_text_style";
const wchar_t* const kKeep = nullptr;   // the control keeps its style

// The key packs the market in the low byte, the kind from bit 8 and the decimals from bit 16, so
// Record(7, 11, 2) gives 0x20B07. The casts widen each part to 64 bits before it is shifted. The
// remaining members stay zero, so a record has no previous close until a test sets one.
tagStockBaseIndex Record(int market, int kind, int decimals) {
    tagStockBaseIndex r{};
    r.key = (uint64_t)market | (uint64_t)kind << 8 | (uint64_t)decimals << 16;
    strcpy(r.name, "ABC");   // no "ST": 10 % limits
    return r;
}

// With two decimals a price of 1050 reads 10.50. The fixed figures lead to the texts expected
// below: high less low is 70, which is 7.00% of a close of 1000; 120000 shares make 1200 lots;
// 1260000 / 120000 is an average of 10.50; a bid of 250 shares shows as 3 lots.
tagMARKETDATABase Stock(int32_t preClose, int32_t last) {
    tagMARKETDATABase s{};
    s.preClose = preClose;
    s.last = last;
    s.open = 1000;
    s.high = 1060;
    s.low = 990;
    s.bidPrice[0] = 1049;
    s.bidVolume[0] = 250;
    s.askPrice[0] = 1051;
    s.askVolume[0] = 100;
    s.volume = 120000;
    s.amount = 1260000;
    return s;
}

// The name keeps its %ls, because the fields are looked up by pattern, before any layout suffix is
// filled in.
struct Want {
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* style;
};

// Fields that a case does not list go unchecked. The arrow's image and visibility are compared
// only when an arrow is expected, so the image may be null otherwise.
struct Case {
    const char* what;
    tagStockBaseIndex r;
    tagMARKETDATABase s;
    std::vector<Want> fields;
    bool arrow;
    const wchar_t* arrowImage;
    bool arrowShown;
    size_t quotes;
};

// Turns a null style into text that can be compared and printed. Building a wstring from a null
// pointer is undefined, and comparing the raw pointers would test addresses instead of names.
std::wstring StyleName(const wchar_t* style) { return style ? style : L"(kept)"; }

TEST(PanelFields, FieldsByKind) {
    tagStockBaseIndex listed = Record(0, 0, 2);
    // This record is paired with a snapshot whose close is 0, so the 11.00 limit and the rise
    // colours can only come from this value.
    listed.preClose = 1000;
    tagMARKETDATABase suspended = Stock(1000, 1050);
    // Last price, book and volume are still filled in, so the dashes expected for them follow from
    // this flag and not from empty data.
    suspended.snapshotFlag = 1;
    tagStockBaseIndex future = Record(2, 5, 0);
    // Subtracted from the tick's open interest: 1200 - 1000 gives the difference of 200.
    future.preOpenInterest = 1000;
    tagMARKETDATABase tick{};
    // Settlement and close differ, so the expected values show which one is the reference. A last
    // price of 4990 is -10 against 5000 but would be -30 against 5020, and an open of 5010 is a
    // rise against the first but a fall against the second.
    tick.preSettle = 5000;
    tick.preClose = 5020;
    tick.last = 4990;
    tick.open = 5010;
    tick.high = 5010;
    tick.low = 4980;
    tick.openInterest = 1200;
    tick.currentVolume = 7;
    tick.tradeSide = 1;
    tagMARKETDATABase metal{};
    metal.preSettle = 40000;
    metal.preClose = 40000;
    metal.last = 40100;
    metal.bidPrice[0] = 40090;
    metal.askPrice[0] = 40110;

    const Case cases[] = {
        {"a rising stock: rise colours, limits and the book in lots", Record(0, 0, 2), Stock(1000, 1050),
         {{L"static_detail_part_last_price_num_%ls", L"10.50", kBigRise},
          {L"static_detail_part_mixed_num_%ls", L"+0.50", kRise},
          {L"static_detail_part_range_num_%ls", L"+5.00%", kRise},
          {L"static_detail_part_amplitude_num_%ls", L"7.00%", kKeep},
          {L"static_detail_part_open_price_num_%ls", L"10.00", kPlain},
          {L"static_detail_part_low_price_num_%ls", L"9.90", kFall},
          {L"static_detail_part_increase_stop_num_%ls", L"11.00", kKeep},
          {L"static_detail_part_decrease_stop_num_%ls", L"9.00", kKeep},
          {L"static_bid_price_1_number_%ls", L"10.49", kRise},
          {L"static_bid_price_1_amount_%ls", L"3", kKeep},
          {L"static_bid_price_2_number_%ls", L"-", kPlain},
          {L"static_bid_price_2_amount_%ls", L"-", kKeep},
          {L"static_detail_part_total_num_%ls", L"1200", kKeep},
          {L"static_detail_part_fold_num_%ls", L"10.50", kRise}},
         true, L"chart_control_increase", true, 0},
        {"a snapshot without a previous close is judged against the list's", listed, Stock(0, 1050),
         {{L"static_detail_part_last_price_num_%ls", L"10.50", kBigRise},
          {L"static_detail_part_increase_stop_num_%ls", L"11.00", kKeep},
          {L"static_bid_price_1_number_%ls", L"10.49", kRise}},
         true, L"chart_control_increase", true, 0},
        {"a suspended stock shows dashes and no arrow", Record(0, 0, 2), suspended,
         {{L"static_detail_part_last_price_num_%ls", L"-", kBigPlain},
          {L"static_detail_part_open_price_num_%ls", L"-", kPlain},
          {L"static_detail_part_mixed_num_%ls", L"-", kPlain},
          {L"static_detail_part_range_num_%ls", L"-", kPlain},
          {L"static_detail_part_amplitude_num_%ls", L"-", kKeep},
          {L"static_detail_part_foreign_num_%ls", L"-", kKeep},
          {L"static_entrust_ratio_num_%ls", L"-", kPlain},
          {L"static_entrust_differ_num_%ls", L"0", kPlain}},
         true, L"chart_control_increase", false, 0},
        {"a future against its previous settlement, open interest and the trade's side", future, tick,
         {{L"static_detail_part_last_price_num_%ls", L"4990", kFall},
          {L"static_detail_part_pre_price_num_%ls", L"5000", kKeep},
          {L"static_detail_part_open_price_num_%ls", L"5010", kRise},
          {L"static_detail_part_mixed_num_%ls", L"-10", kFall},
          {L"static_detail_part_position_num_%ls", L"1200", kKeep},
          {L"static_detail_part_position_diff_num_%ls", L"200", kKeep},
          {L"static_detail_part_hand_now_num_%ls", L"7", kFall},
          {L"static_detail_part_accounts_num_%ls", L"-", kKeep}},
         false, nullptr, false, 0},
        {"a spot metal: bid and ask beside the last price", Record(7, 11, 2), metal,
         {{L"static_detail_part_last_price_num_%ls", L"401.00", kBigRise},
          {L"static_detail_part_pre_price_num_%ls", L"400.00", kPlain}},
         true, L"chart_control_increase", true, 2},
    };
    for (const Case& c : cases) {
        const panel::SnapshotFields view = panel::FieldsOfSnapshot(c.r, c.s);
        // The map points into view.fields, which stays unchanged for as long as the map lives. If
        // a name occurred twice, the later field would be the one checked.
        std::map<std::wstring, const panel::Field*> byName;
        for (const panel::Field& f : view.fields) byName[f.name] = &f;
        for (const Want& w : c.fields) {
            const auto it = byName.find(w.name);
            // A missing field must end the test here, since the next lines dereference the
            // iterator. The names are plain ASCII, so copying them character by character narrows
            // them for the message.
            ASSERT_NE(it, byName.end()) << c.what << ": no field " << std::string(w.name, w.name + wcslen(w.name));
            EXPECT_EQ(it->second->text, w.text) << c.what << ": " << std::string(w.name, w.name + wcslen(w.name));
            EXPECT_EQ(StyleName(it->second->style), StyleName(w.style))
                << c.what << ": " << std::string(w.name, w.name + wcslen(w.name));
        }
        // The last price goes in before its arrow and quotes.
        ASSERT_GT(view.beforeArrow, 0u) << c.what;
        // beforeArrow is a count, so the last field ahead of the arrow sits at beforeArrow - 1.
        // This check and the one before it keep that index inside the vector.
        ASSERT_LE(view.beforeArrow, view.fields.size()) << c.what;
        EXPECT_EQ(view.fields[view.beforeArrow - 1].name, L"static_detail_part_last_price_num_%ls") << c.what;
        EXPECT_EQ(view.arrow, c.arrow) << c.what;
        // The future expects no arrow and carries a null image, from which no wstring may be
        // built.
        if (c.arrow) {
            EXPECT_EQ(std::wstring(view.arrowImage), c.arrowImage) << c.what;
            EXPECT_EQ(view.arrowShown, c.arrowShown) << c.what;
        }
        EXPECT_EQ(view.quotes.size(), c.quotes) << c.what;
    }
}

// Each quote takes its colour from its own price against the settlement of 40000: the bid of 39990
// is green although the last price has risen, and the ask of 40110 is red.
TEST(PanelFields, SpotMetalQuotesFitTheirText) {
    tagMARKETDATABase s{};
    s.preSettle = 40000;
    s.last = 40100;
    s.bidPrice[0] = 39990;
    s.askPrice[0] = 40110;
    const panel::SnapshotFields view = panel::FieldsOfSnapshot(Record(7, 11, 2), s);
    ASSERT_EQ(view.quotes.size(), 2u);
    EXPECT_EQ(std::wstring(view.quotes[0].name), L"static_detail_part_last_price_1");
    EXPECT_EQ(view.quotes[0].text, L"399.90");
    EXPECT_EQ(std::wstring(view.quotes[0].style), L"minute_chart_frame_wnd_right_large_green_style");
    // Six is the length of "399.90", which makes the expected width 78.
    EXPECT_EQ(view.quotes[0].width, 6 * 13);
    EXPECT_EQ(std::wstring(view.quotes[1].name), L"static_detail_part_last_price_2");
    EXPECT_EQ(view.quotes[1].text, L"401.10");
    EXPECT_EQ(std::wstring(view.quotes[1].style), L"minute_chart_frame_wnd_left_large_red_style");
    // No last price: no quotes, the line is not laid out again.
    s.last = 0;
    // Bid and ask are still set here, so the missing last price alone empties the quotes.
    EXPECT_TRUE(panel::FieldsOfSnapshot(Record(7, 11, 2), s).quotes.empty());
}

}  // namespace
