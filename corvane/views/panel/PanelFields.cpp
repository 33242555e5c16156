// The quote panel's texts and styles of one snapshot, by kind of instrument.
#include "PanelFields.h"

#include <cmath>
#include <cwchar>

#include "PanelRules.h"
#include "quormathbase.h"

namespace panel {

namespace {

// Turns one market snapshot plus its instrument record into a list of control name, text and style
// entries, touching no window itself. FieldsOfSnapshot runs a builder whose sections append to one
// shared result in a fixed order, and the instrument's kind decides which fields appear and which
// reference price colours them. DisplaySnapshot then walks that list, writing the fields before
// the arrow, the arrow, the spot-metal quotes and finally the remaining fields. The small
// formatters at the end are also used by the tick list, so both show values alike.
constexpr const wchar_t* kStyles[3][3] = {
    {L"minute_chart_frame_wnd_right_green_style", L"minute_chart_frame_wnd_right_text_style",
     L"minute_chart_frame_wnd_right_red_style"},
    {L"minute_chart_frame_wnd_right_large_green_style", L"minute_chart_frame_wnd_right_large_text_style",
     L"minute_chart_frame_wnd_right_large_red_style"},
    {L"minute_chart_frame_wnd_left_large_green_style", L"minute_chart_frame_wnd_left_large_text_style",
     L"minute_chart_frame_wnd_left_large_red_style"}};

// Prefixes a plus sign to gains only; zero and negative values keep the text they came with.
std::wstring Plus(const std::wstring& text, int64_t v) { return v > 0 ? L"+" + text : text; }

// One snapshot's fields, built section by section in the order the panel sets them.
class FieldsBuilder {
public:
    // Keeps references to both arguments, so they must outlive the builder. The initialisers build
    // on each other: kind decides futuresLike, which together with preClose decides ref.
    FieldsBuilder(const tagStockBaseIndex& r, const tagMARKETDATABase& s)
        : r(r), s(s), kind(KindOf(r)), suspended(s.snapshotFlag == 1), futuresLike(In(kind, 5, 12)),
          // The previous close that prices, limits and the average are judged against: the
          // snapshot's, which is today's; the instrument list's copy may be from the day the list
          // was last fetched (or absent), so it only stands in when the snapshot carries none.
          preClose(s.preClose ? (int32_t)s.preClose : r.preClose),
          ref(futuresLike ? s.preSettle : preClose),
          highRef(In(kind, 5, 8) ? s.preSettle : preClose) {}

    // Good for one call per builder, because the result is moved out of the member. The section
    // order matters: LastPrice records how many fields precede the arrow, so a field added before
    // it shifts that split.
    SnapshotFields Build() {
        NamesAndBook();
        LastPrice();
        DayPrices();
        Trading();
        LimitsAndBreadth();
        return std::move(out);
    }

private:
    // A null style means the control keeps the style it has, since DisplaySnapshot sets a style
    // only when one is given. The name is a format whose %ls the display fills with the layout
    // suffix.
    void add(const std::wstring& text, const wchar_t* style, const wchar_t* name) {
        out.fields.push_back(Field{name, text, style});
    }
    // While the instrument is suspended the price gives way to a neutral dash, so no leftover
    // figure is coloured against the reference.
    void priceField(const wchar_t* name, int64_t value, int64_t against) {
        if (suspended) add(L"-", kTextStyle, name);
        else add(Price(value, r), Style(Sign(value, against)), name);
    }

    // The name lines and a stock's five levels of bids and asks.
    void NamesAndBook() {
        add(r.wname, nullptr, L"static_position_data_wnd_name_%ls");
        add(r.wcode, nullptr, L"static_position_data_wnd_spell_%ls");

        if (kind == 0) {
            for (int level = 1; level <= 5; ++level) {
                const struct { const wchar_t* side; int32_t price; int64_t volume; } sides[2] = {
                    {L"bid", s.bidPrice[level - 1], s.bidVolume[level - 1]},
                    {L"ask", s.askPrice[level - 1], s.askVolume[level - 1]}};
                for (const auto& side : sides) {
                    wchar_t name[64];
                    // The doubled percent survives this formatting as %ls, leaving the suffix for
                    // the display to fill in: bid level 1 becomes static_bid_price_1_number_%ls.
                    swprintf(name, 64, L"static_%ls_price_%d_number_%%ls", side.side, level);
                    // A zero price marks an empty level and shows a dash; comparing it with the
                    // previous close would colour it as a fall.
                    if (side.price) add(Price(side.price, r), Style(Sign(side.price, preClose)), name);
                    else add(L"-", kTextStyle, name);
                    swprintf(name, 64, L"static_%ls_price_%d_amount_%%ls", side.side, level);
                    add(side.volume ? Integer(LotsRoundedUp(side.volume)) : L"-", nullptr, name);
                }
            }
        }
    }

    void LastPrice() {
        // Last price, with the arrow of the kinds that show one.
        const bool bigLast = kind == 0 || kind == 3 || kind == 11;
        if (suspended) {
            add(L"-", bigLast ? Style(0, 1) : kTextStyle, L"static_detail_part_last_price_num_%ls");
        } else {
            // With no last price yet the sign is forced to neutral, as zero would otherwise count
            // as below the reference.
            const int sign = s.last ? Sign(s.last, ref) : 0;
            add(Price(s.last, r), Style(sign, bigLast ? 1 : 0), L"static_detail_part_last_price_num_%ls");
        }
        // Marks where the display interrupts the fields to set the arrow and quotes. For a stock
        // this is 23: two name lines, five levels times two sides times two fields, and the last
        // price; for other kinds it is 3.
        out.beforeArrow = out.fields.size();
        if (bigLast) {
            // The sign is not guarded against a zero last price here because arrowShown hides the
            // icon in that case.
            const int sign = Sign(s.last, ref);
            out.arrow = true;
            out.arrowImage = sign > 0 ? L"chart_control_increase" : sign < 0 ? L"chart_control_lose" : L"chart_control_equal";
            out.arrowShown = s.last != 0 && !suspended;
        }
        // Quotes bypass the ordinary fields because they also carry a width, and the display lays
        // out their row again after setting them. Without a last price the list stays empty and
        // that step is skipped.
        if (kind == 11 && s.last != 0) {
            const struct { const wchar_t* name; int32_t price; int size; } quotes[2] = {
                {L"static_detail_part_last_price_1", s.bidPrice[0], 1}, {L"static_detail_part_last_price_2", s.askPrice[0], 2}};
            for (const auto& q : quotes) {
                const std::wstring text = Price(q.price, r);
                // The width allows 13 pixels for each character, so a seven-character price gets
                // 91. These names carry no suffix and are looked up as they stand.
                out.quotes.push_back({q.name, text, Style(Sign(q.price, s.preSettle), q.size), (int)text.size() * 13});
            }
        }
    }

    // The previous close or settlement, the day's open, high and low, the change, the amplitude
    // and the average price.
    void DayPrices() {
        if (kind == 0 || kind == 3 || kind == 11)
            add(Price(s.preClose, r), kind == 11 ? Style(Sign(s.preClose, s.preSettle)) : nullptr,
                L"static_detail_part_pre_price_num_%ls");
        else if (In(kind, 5, 10))
            add(Price(s.preSettle, r), nullptr, L"static_detail_part_pre_price_num_%ls");

        priceField(L"static_detail_part_open_price_num_%ls", s.open, ref);
        priceField(L"static_detail_part_high_price_num_%ls", s.high, highRef);
        priceField(L"static_detail_part_low_price_num_%ls", s.low, ref);

        // Futures-like kinds measure the change from the previous settlement, the others from the
        // snapshot's previous close.
        const int64_t base = futuresLike ? s.preSettle : s.preClose;
        if (suspended) {
            add(L"-", kTextStyle, L"static_detail_part_mixed_num_%ls");
            add(L"-", kTextStyle, L"static_detail_part_range_num_%ls");
        } else {
            // No last price counts as no change; subtracting the base from zero would show a fall
            // of the whole price.
            const int64_t change = s.last ? s.last - base : 0;
            add(s.last ? Plus(Price(change, r), change) : Price(0, r), Style(Sign(change, 0)),
                L"static_detail_part_mixed_num_%ls");
            if (!s.last) add(L"0.00%", kTextStyle, L"static_detail_part_range_num_%ls");
            else if (!base) add(L"-", kTextStyle, L"static_detail_part_range_num_%ls");
            else add(PercentText((double)change * 100.0 / (double)base), Style(Sign(change, 0)),
                     L"static_detail_part_range_num_%ls");
        }

        if (kind == 0 || kind == 3 || kind == 11) {
            if (suspended) {
                add(L"-", nullptr, L"static_detail_part_amplitude_num_%ls");
            } else {
                wchar_t text[64];
                // The day's range relative to the previous close: high 1050, low 1000 and close
                // 1000 give 5.00%. A zero close yields 0.00% instead of a division by zero.
                swprintf(text, 64, L"%.2f%%", s.preClose ? (double)(s.high - s.low) * 100.0 / (double)s.preClose : 0.0);
                add(text, nullptr, L"static_detail_part_amplitude_num_%ls");
            }
        }

        if (kind == 0 || kind == 11) {
            static const double kPowers[8] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
            // Raw prices are integers with DecimalsOf implied decimals, and scale converts between
            // them and real prices. The table has eight entries, so the decimals must lie between
            // 0 and 7.
            const double scale = kPowers[DecimalsOf(r)];
            if (!s.last) {
                add(L"-", kTextStyle, L"static_detail_part_fold_num_%ls");
            } else if (!s.volume) {
                // Before anything has traded there is no average, so the previous close stands in,
                // uncoloured.
                add(preClose ? Price(preClose, r) : L"-", kTextStyle, L"static_detail_part_fold_num_%ls");
            } else {
                // Amount over volume over multiplier is a real price, a zero multiplier counting
                // as 1. An amount of 1,050,000 over a volume of 100,000 gives 10.5; with two
                // decimals it is scaled to 1050 and rounded to the nearest raw unit before
                // formatting. The colour compares unrounded values, so a reference of 10.40 makes
                // it red.
                const double average = (double)s.amount / (double)s.volume / (double)(r.multiplier ? r.multiplier : 1);
                const double reference = preClose / scale;
                add(Price((int64_t)std::floor(average * scale + 0.5), r),
                    Style(average > reference ? 1 : average < reference ? -1 : 0), L"static_detail_part_fold_num_%ls");
            }
        }
    }

    // Volume and amount; a future's trade, open interest, settlement and first level of quotes.
    void Trading() {
        if (kind == 0 || kind == 3 || In(kind, 5, 10))
            add(Units(kind == 0 || kind == 3 ? s.volume / 100 : s.volume), nullptr, L"static_detail_part_total_num_%ls");
        if (kind == 0 || kind == 3) add(Units(s.amount), nullptr, L"static_detail_part_money_num_%ls");

        if (In(kind, 5, 10)) {
            add(Units(s.currentVolume), SideStyle(s.tradeSide), L"static_detail_part_hand_now_num_%ls");
            add(kind == 10 ? L"-" : Units(s.openInterest), nullptr, L"static_detail_part_position_num_%ls");
            add(s.settle ? Price(s.settle, r) : L"-", nullptr, L"static_detail_part_accounts_num_%ls");
            add(Price(s.bidPrice[0], r), Style(Sign(s.bidPrice[0], s.preSettle), 1), L"static_amount_nuy_part_number_1_%ls");
            add(Price(s.askPrice[0], r), Style(Sign(s.askPrice[0], s.preSettle), 1), L"static_amount_sell_part_number_1_%ls");
            add(Units(s.bidVolume[0]), nullptr, L"static_amount_buy_part_number_2_%ls");
            add(Units(s.askVolume[0]), nullptr, L"static_amount_sell_part_number_2_%ls");
            // The earlier open interest comes from the instrument record, not the snapshot.
            // Widening first keeps the subtraction in 64 bits.
            add(kind == 10 ? L"-" : Units((int64_t)s.openInterest - r.preOpenInterest), nullptr,
                L"static_detail_part_position_diff_num_%ls");
        }
    }

    // Price limits, the outer and inner volume, and a stock's bid/ask balance.
    void LimitsAndBreadth() {
        if (kind == 0 || In(kind, 5, 10)) {
            for (int up = 1; up >= 0; --up) {
                const wchar_t* name = up ? L"static_detail_part_increase_stop_num_%ls" : L"static_detail_part_decrease_stop_num_%ls";
                if (kind == 10) add(L"-", nullptr, name);
                else if (kind == 0) add(Price(StockLimit(preClose, r.name, up != 0), r), nullptr, name);
                else add(Price(up ? r.limitUp : r.limitDown, r), nullptr, name);
            }
            const bool lots = kind == 0 || kind == 10;
            add(suspended ? L"-" : Units(lots ? s.outerVolume / 100 : s.outerVolume), nullptr,
                L"static_detail_part_foreign_num_%ls");
            add(suspended ? L"-" : Units(lots ? s.innerVolume / 100 : s.innerVolume), nullptr,
                L"static_detail_part_disk_num_%ls");
        }

        if (kind == 0) {
            int64_t bids = 0, asks = 0;
            for (int i = 0; i < 5; ++i) bids += s.bidVolume[i], asks += s.askVolume[i];
            // With all five levels empty on both sides there is no balance to express, so the
            // ratio becomes a dash.
            if (suspended || bids + asks == 0) add(L"-", kTextStyle, L"static_entrust_ratio_num_%ls");
            else add(BreadthRatioText(bids, asks), Style(Sign(bids, asks)), L"static_entrust_ratio_num_%ls");
            // The difference is cut toward zero before its sign is taken: bids of 1250 against
            // asks of 1000 give 2, while a gap under 100 shows 0 in the neutral style.
            const int64_t differ = suspended ? 0 : (bids - asks) / 100;
            add(Integer(differ), Style(Sign(differ, 0)), L"static_entrust_differ_num_%ls");
        }
    }

    const tagStockBaseIndex& r;
    const tagMARKETDATABase& s;
    // Members are initialised in the order declared here, so kind, futuresLike and preClose must
    // stay ahead of the references derived from them.
    const int kind;
    const bool suspended;
    const bool futuresLike;
    const int32_t preClose;
    const int64_t ref;
    const int64_t highRef;
    SnapshotFields out;
};

}  // namespace

// The size picks the table row and must be 0, 1 or 2: normal, right large, left large. Any
// negative sign picks green, zero the plain text style and any positive sign red.
const wchar_t* Style(int sign, int size) { return kStyles[size][sign < 0 ? 0 : sign > 0 ? 2 : 1]; }
// Also serves as the mark of a neutral value, distinct from null, which leaves the control's style
// alone.
const wchar_t* const kTextStyle = kStyles[0][1];
// Side 0 is red and side 1 green, matching the icons of the tick list; other values fall back to
// the neutral style.
const wchar_t* SideStyle(int side) { return side == 0 ? kStyles[0][2] : side == 1 ? kStyles[0][0] : kTextStyle; }

std::wstring Price(int64_t raw, const tagStockBaseIndex& r) {
    // The dash set beforehand is what the caller gets if the formatter writes nothing.
    wchar_t text[kQuorFormatChars] = L"-";
    FormatPrice(text, raw, &r);
    return text;
}
std::wstring Units(int64_t v) {
    wchar_t text[kQuorFormatChars] = L"-";
    quorFormatString2(text, v);
    return text;
}
std::wstring Integer(int64_t v) {
    // The longest 64-bit value takes 20 characters with its minus sign, so 32 leave room for the
    // terminator.
    wchar_t text[32];
    swprintf(text, 32, L"%lld", (long long)v);
    return text;
}

SnapshotFields FieldsOfSnapshot(const tagStockBaseIndex& r, const tagMARKETDATABase& s) {
    // The temporary builder lasts until the end of this statement, so its references to the
    // arguments hold throughout Build.
    return FieldsBuilder(r, s).Build();
}

}  // namespace panel
