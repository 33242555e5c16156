// The quote panel's picture of one snapshot: name lines, order book, the detail fields of the
// instrument's kind, and the tick list lines.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "CRightFuturesInfoWnd.h"
#include "PanelRules.h"
#include "quormathbase.h"
#include "unique_handle.h"

using panel::KindOf;
using panel::Sign;

namespace {

constexpr const wchar_t* kStyles[3][3] = {
    {L"minute_chart_frame_wnd_right_green_style", L"minute_chart_frame_wnd_right_text_style",
     L"minute_chart_frame_wnd_right_red_style"},
    {L"minute_chart_frame_wnd_right_large_green_style", L"minute_chart_frame_wnd_right_large_text_style",
     L"minute_chart_frame_wnd_right_large_red_style"},
    {L"minute_chart_frame_wnd_left_large_green_style", L"minute_chart_frame_wnd_left_large_text_style",
     L"minute_chart_frame_wnd_left_large_red_style"}};
const wchar_t* Style(int sign, int size = 0) { return kStyles[size][sign < 0 ? 0 : sign > 0 ? 2 : 1]; }
const wchar_t* const kTextStyle = kStyles[0][1];
const wchar_t* SideStyle(int side) { return side == 0 ? kStyles[0][2] : side == 1 ? kStyles[0][0] : kTextStyle; }

std::wstring Price(int64_t raw, const tagStockBaseIndex& r) {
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
    wchar_t text[32];
    swprintf(text, 32, L"%lld", (long long)v);
    return text;
}
std::wstring Plus(const std::wstring& text, int64_t v) { return v > 0 ? L"+" + text : text; }

bool In(int kind, int low, int high) { return kind >= low && kind <= high; }

// The tick list as the screen shows it: the list, its bar, the newest line and the bar's range.
struct TickListView {
    RECT list = {}, bar = {}, newest = {};
    bool hasNewest = false;
    int low = 0, high = 0, page = 0, pos = 0;
};

TickListView ViewOf(SkinPlugin* list, SkinPlugin* bar, SkinPlugin* newest) {
    TickListView v;
    v.list = list->GetRect();
    if (bar) {
        v.bar = bar->GetRect();
        bar->GetScrollRange(&v.low, &v.high, &v.page);
        v.pos = bar->GetScrollPos();
    }
    if (newest) {
        v.newest = newest->GetRect();
        v.hasNewest = true;
    }
    return v;
}

// Adds r to the region of what is to be painted again.
void Owe(HRGN repaint, const RECT& r) {
    if (::IsRectEmpty(&r)) return;
    quor::unique_hrgn part(::CreateRectRgnIndirect(&r));
    if (part) ::CombineRgn(repaint, repaint, part.get(), RGN_OR);
}

// After a line went in at the end of the tick list: what the screen shows of the list moves up as
// far as the line before it moved (one line once the list is full) by a copy on the screen, and
// only the strip that opens at the bottom, the new line, the list's top edge (rows passing it draw
// over the border) and a bar whose thumb moved are added to `repaint` (with what the copy could
// not take from the screen). False when that cannot stand for a repaint of the list: it moved or
// changed size, a paint is still owed inside it, its newest line went, or it moved farther than
// it shows.
bool ScrollTickList(HWND hwnd, const TickListView& before, const TickListView& after, const RECT& fresh,
                    HRGN repaint) {
    const RECT& list = after.list;
    const int height = list.bottom - list.top;
    if (height <= 2 || !before.hasNewest || !after.hasNewest || !::EqualRect(&before.list, &list) ||
        !::EqualRect(&before.bar, &after.bar))
        return false;
    quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
    if (!owed) return false;
    const int region = ::GetUpdateRgn(hwnd, owed.get(), FALSE);
    if (region == ERROR) return false;
    if (region != NULLREGION && (::RectInRegion(owed.get(), &list) || ::RectInRegion(owed.get(), &after.bar)))
        return false;
    const int shift = before.newest.top - after.newest.top;
    if (shift < 0 || shift >= height - 2) return false;
    if (shift > 0) {
        // The border's top and bottom lines stay; what rows draw over them is painted again.
        RECT inner = {list.left, list.top + 1, list.right, list.bottom - 1};
        // What the copy left open or could not take from the screen comes back in `owed`.
        ::SetRectRgn(owed.get(), 0, 0, 0, 0);
        ::ScrollWindowEx(hwnd, 0, -shift, &inner, &inner, owed.get(), nullptr, 0);
        ::CombineRgn(repaint, repaint, owed.get(), RGN_OR);
        Owe(repaint, {list.left, list.top, list.right, list.top + 1});
        Owe(repaint, {list.left, list.bottom - 1 - shift, list.right, list.bottom});
    }
    RECT line;
    if (::IntersectRect(&line, &fresh, &list)) Owe(repaint, line);
    if (before.low != after.low || before.high != after.high || before.page != after.page || before.pos != after.pos)
        Owe(repaint, after.bar);
    return true;
}

}  // namespace

void CRightFuturesInfoWnd::DisplaySnapshot(const tagMARKETDATABase& s, int f1, int f2) {
    const tagStockBaseIndex& r = m_current;
    const int kind = KindOf(r);
    const wchar_t* sfx = m_suffix;
    const bool suspended = s.snapshotFlag == 1;
    const bool futuresLike = In(kind, 5, 12);
    // The previous close that prices, limits and the average are judged against: the
    // snapshot's, which is today's; the instrument list's copy may be from the day the list was
    // last fetched (or absent), so it only stands in when the snapshot carries none.
    const int32_t preClose = s.preClose ? (int32_t)s.preClose : r.preClose;
    const int64_t ref = futuresLike ? s.preSettle : preClose;
    const int64_t highRef = In(kind, 5, 8) ? s.preSettle : preClose;
    // The controls whose text, style or image this snapshot changed: on a live tick only they are
    // painted again. `relaid` when something moved the layout: the whole panel is then.
    std::vector<SkinPlugin*> changed;
    bool relaid = false;
    auto put = [&](const std::wstring& text, const wchar_t* style, const wchar_t* fmt, auto... args) {
        if (SkinPlugin* c = Control(fmt, args...)) {
            bool differs = false;
            if (wcscmp(c->GetText(), text.c_str()) != 0) {
                c->SetText(text.c_str());
                differs = true;
            }
            if (style && wcscmp(c->GetStyleName(), style) != 0) {
                c->SetStyle(style);
                differs = true;
            }
            if (differs) changed.push_back(c);
        }
    };
    auto priceField = [&](const wchar_t* name, int64_t value, int64_t against) {
        if (suspended) put(L"-", kTextStyle, name, sfx);
        else put(Price(value, r), Style(Sign(value, against)), name, sfx);
    };

    put(r.wname, nullptr, L"static_position_data_wnd_name_%ls", sfx);
    put(r.wcode, nullptr, L"static_position_data_wnd_spell_%ls", sfx);

    if (kind == 0) {
        for (int level = 1; level <= 5; ++level) {
            const struct { const wchar_t* side; int32_t price; int64_t volume; } sides[2] = {
                {L"bid", s.bidPrice[level - 1], s.bidVolume[level - 1]},
                {L"ask", s.askPrice[level - 1], s.askVolume[level - 1]}};
            for (const auto& side : sides) {
                wchar_t name[64];
                swprintf(name, 64, L"static_%ls_price_%d_number_%%ls", side.side, level);
                if (side.price) put(Price(side.price, r), Style(Sign(side.price, preClose)), name, sfx);
                else put(L"-", kTextStyle, name, sfx);
                swprintf(name, 64, L"static_%ls_price_%d_amount_%%ls", side.side, level);
                put(side.volume ? Integer(panel::LotsRoundedUp(side.volume)) : L"-", nullptr, name, sfx);
            }
        }
    }

    // Last price, with the arrow of the kinds that show one.
    const bool bigLast = kind == 0 || kind == 3 || kind == 11;
    if (suspended) {
        put(L"-", bigLast ? Style(0, 1) : kTextStyle, L"static_detail_part_last_price_num_%ls", sfx);
    } else {
        const int sign = s.last ? Sign(s.last, ref) : 0;
        put(Price(s.last, r), Style(sign, bigLast ? 1 : 0), L"static_detail_part_last_price_num_%ls", sfx);
    }
    if (bigLast) {
        if (SkinPlugin* icon = Control(L"static_detail_part_last_price_icon_%ls", sfx)) {
            const int sign = Sign(s.last, ref);
            icon->SetImage(sign > 0 ? L"chart_control_increase" : sign < 0 ? L"chart_control_lose" : L"chart_control_equal");
            changed.push_back(icon);
            const BOOL shown = s.last != 0 && !suspended;
            if (!icon->IsShown() != !shown) {
                icon->SetVisible(shown);
                relaid = true;
            }
        }
    }
    if (kind == 11 && s.last != 0) {
        const struct { const wchar_t* name; int32_t price; int size; } quotes[2] = {
            {L"static_detail_part_last_price_1", s.bidPrice[0], 1}, {L"static_detail_part_last_price_2", s.askPrice[0], 2}};
        for (const auto& q : quotes) {
            if (SkinPlugin* c = Control(L"%ls", q.name)) {
                const std::wstring text = Price(q.price, r);
                c->SetText(text.c_str());
                c->SetStyle(Style(Sign(q.price, s.preSettle), q.size));
                c->SetWidth((int)text.size() * 13);
            }
        }
        relaid = true;
        if (SkinPlugin* line = Control(L"layout_detail_part_last_price")) {
            line->Relayout();
            Plugin_Redraw(line, 0);
        }
    }

    if (kind == 0 || kind == 3 || kind == 11)
        put(Price(s.preClose, r), kind == 11 ? Style(Sign(s.preClose, s.preSettle)) : nullptr,
            L"static_detail_part_pre_price_num_%ls", sfx);
    else if (In(kind, 5, 10))
        put(Price(s.preSettle, r), nullptr, L"static_detail_part_pre_price_num_%ls", sfx);

    priceField(L"static_detail_part_open_price_num_%ls", s.open, ref);
    priceField(L"static_detail_part_high_price_num_%ls", s.high, highRef);
    priceField(L"static_detail_part_low_price_num_%ls", s.low, ref);

    const int64_t base = futuresLike ? s.preSettle : s.preClose;
    if (suspended) {
        put(L"-", kTextStyle, L"static_detail_part_mixed_num_%ls", sfx);
        put(L"-", kTextStyle, L"static_detail_part_range_num_%ls", sfx);
    } else {
        const int64_t change = s.last ? s.last - base : 0;
        put(s.last ? Plus(Price(change, r), change) : Price(0, r), Style(Sign(change, 0)),
            L"static_detail_part_mixed_num_%ls", sfx);
        if (!s.last) put(L"0.00%", kTextStyle, L"static_detail_part_range_num_%ls", sfx);
        else if (!base) put(L"-", kTextStyle, L"static_detail_part_range_num_%ls", sfx);
        else put(panel::PercentText((double)change * 100.0 / (double)base), Style(Sign(change, 0)),
                 L"static_detail_part_range_num_%ls", sfx);
    }

    if (kind == 0 || kind == 3 || kind == 11) {
        if (suspended) {
            put(L"-", nullptr, L"static_detail_part_amplitude_num_%ls", sfx);
        } else {
            wchar_t text[64];
            swprintf(text, 64, L"%.2f%%", s.preClose ? (double)(s.high - s.low) * 100.0 / (double)s.preClose : 0.0);
            put(text, nullptr, L"static_detail_part_amplitude_num_%ls", sfx);
        }
    }

    if (kind == 0 || kind == 11) {
        static const double kPowers[8] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7};
        const double scale = kPowers[panel::DecimalsOf(r)];
        if (!s.last) {
            put(L"-", kTextStyle, L"static_detail_part_fold_num_%ls", sfx);
        } else if (!s.volume) {
            put(preClose ? Price(preClose, r) : L"-", kTextStyle, L"static_detail_part_fold_num_%ls", sfx);
        } else {
            const double average = (double)s.amount / (double)s.volume / (double)(r.multiplier ? r.multiplier : 1);
            const double reference = preClose / scale;
            put(Price((int64_t)std::floor(average * scale + 0.5), r),
                Style(average > reference ? 1 : average < reference ? -1 : 0), L"static_detail_part_fold_num_%ls", sfx);
        }
    }

    if (kind == 0 || kind == 3 || In(kind, 5, 10))
        put(Units(kind == 0 || kind == 3 ? s.volume / 100 : s.volume), nullptr, L"static_detail_part_total_num_%ls", sfx);
    if (kind == 0 || kind == 3) put(Units(s.amount), nullptr, L"static_detail_part_money_num_%ls", sfx);

    if (In(kind, 5, 10)) {
        put(Units(s.currentVolume), SideStyle(s.tradeSide), L"static_detail_part_hand_now_num_%ls", sfx);
        put(kind == 10 ? L"-" : Units(s.openInterest), nullptr, L"static_detail_part_position_num_%ls", sfx);
        put(s.settle ? Price(s.settle, r) : L"-", nullptr, L"static_detail_part_accounts_num_%ls", sfx);
        put(Price(s.bidPrice[0], r), Style(Sign(s.bidPrice[0], s.preSettle), 1), L"static_amount_nuy_part_number_1_%ls", sfx);
        put(Price(s.askPrice[0], r), Style(Sign(s.askPrice[0], s.preSettle), 1), L"static_amount_sell_part_number_1_%ls", sfx);
        put(Units(s.bidVolume[0]), nullptr, L"static_amount_buy_part_number_2_%ls", sfx);
        put(Units(s.askVolume[0]), nullptr, L"static_amount_sell_part_number_2_%ls", sfx);
        put(kind == 10 ? L"-" : Units((int64_t)s.openInterest - r.preOpenInterest), nullptr,
            L"static_detail_part_position_diff_num_%ls", sfx);
    }

    if (kind == 0 || In(kind, 5, 10)) {
        for (int up = 1; up >= 0; --up) {
            const wchar_t* name = up ? L"static_detail_part_increase_stop_num_%ls" : L"static_detail_part_decrease_stop_num_%ls";
            if (kind == 10) put(L"-", nullptr, name, sfx);
            else if (kind == 0) put(Price(panel::StockLimit(preClose, r.name, up != 0), r), nullptr, name, sfx);
            else put(Price(up ? r.limitUp : r.limitDown, r), nullptr, name, sfx);
        }
        const bool lots = kind == 0 || kind == 10;
        put(suspended ? L"-" : Units(lots ? s.outerVolume / 100 : s.outerVolume), nullptr,
            L"static_detail_part_foreign_num_%ls", sfx);
        put(suspended ? L"-" : Units(lots ? s.innerVolume / 100 : s.innerVolume), nullptr,
            L"static_detail_part_disk_num_%ls", sfx);
    }

    if (kind == 0) {
        int64_t bids = 0, asks = 0;
        for (int i = 0; i < 5; ++i) bids += s.bidVolume[i], asks += s.askVolume[i];
        if (suspended || bids + asks == 0) put(L"-", kTextStyle, L"static_entrust_ratio_num_%ls", sfx);
        else put(panel::BreadthRatioText(bids, asks), Style(Sign(bids, asks)), L"static_entrust_ratio_num_%ls", sfx);
        const int64_t differ = suspended ? 0 : (bids - asks) / 100;
        put(Integer(differ), Style(Sign(differ, 0)), L"static_entrust_differ_num_%ls", sfx);
    }

    SkinPlugin* layout = Control(L"layout_position_data_wnd_%ls", sfx);
    // One line per tick: a spot-metal tick that carries both a trade and a new price is still
    // one tick.
    const bool lined = !suspended && f1 == 1 && f2 == 1 && (s.volumeFlag || (s.lastPriceFlag && kind == 11));
    // A live tick whose line scrolled the list in (or that lists none) paints only the fields it
    // changed; anything else (an instrument shown, a list that must be drawn again, a layout
    // that moved) paints the whole panel.
    // What is to be painted again goes into one region, invalidated at once.
    quor::unique_hrgn repaint(::CreateRectRgn(0, 0, 0, 0));
    const bool scrolled = lined && repaint && AddTickLineScrolled(s, kind, repaint.get());
    if (!layout || !repaint || f1 != 1 || relaid || (lined && !scrolled)) {
        if (lined && !scrolled && !repaint) AddTickLine(s, kind);
        Plugin_Redraw(layout, 0);
        return;
    }
    for (SkinPlugin* c : changed) Owe(repaint.get(), c->GetRect());
    ::InvalidateRgn(m_hWnd, repaint.get(), FALSE);
}

bool CRightFuturesInfoWnd::AddTickLineScrolled(const tagMARKETDATABase& s, int kind, HRGN repaint) {
    SkinPlugin* list = Control(L"listboxex_bottom_info_part_%ls", m_suffix);
    SkinPlugin* bar = Control(L"scroll_%ls_bottom_info_part", m_suffix);
    if (!list || m_tickLines.empty() || !m_hWnd || !IsWindowVisible()) {
        AddTickLine(s, kind);
        return false;
    }
    const int newestKey = m_tickLines.rbegin()->first;
    SkinPlugin* newest = m_tickLines.rbegin()->second;
    const TickListView before = ViewOf(list, bar, newest);
    const int count = m_tickLineCount;
    AddTickLine(s, kind);
    // A line went in, and the one that was newest is still listed.
    const auto kept = m_tickLines.find(newestKey);
    if (m_tickLineCount != count + 1 || kept == m_tickLines.end() || kept->second != newest) return false;
    SkinPlugin* line = m_tickLines.rbegin()->second;
    return ScrollTickList(m_hWnd, before, ViewOf(list, bar, newest), line->GetRect(), repaint);
}

void CRightFuturesInfoWnd::AddTickLine(const tagMARKETDATABase& s, int kind) {
    if (kind == 3 || (!s.volumeFlag && !s.lastPriceFlag)) return;
    const tagStockBaseIndex& r = m_current;
    SkinPlugin* templ = Control(L"layout_position_data_wnd_fund_data_realtime_info_line_%ls_", m_suffix);
    SkinPlugin* list = Control(L"listboxex_bottom_info_part_%ls", m_suffix);
    if (!templ || !list) return;
    // New lines go to the end of the list, whatever has been deleted from its top.
    const int children = list->GetChildCount();
    SkinPlugin* line = Plugin_Clone(templ, list, children > 0 ? list->GetChildAt(children - 1) : nullptr);
    if (!line) return;
    line->SetVisible(TRUE);
    m_tickLines[m_tickLineCount] = line;
    const auto oldest = m_tickLines.find(m_tickLineCount - kMaxTickLines);
    if (oldest != m_tickLines.end()) {
        Plugin_Delete(oldest->second);
        m_tickLines.erase(oldest);
    }
    // Anything older than the window of 100 lines (after a clear) is gone too.
    while (m_tickLines.size() > (size_t)kMaxTickLines) {
        Plugin_Delete(m_tickLines.begin()->second);
        m_tickLines.erase(m_tickLines.begin());
    }

    SkinPlugin* columns[5] = {};
    for (int i = 0; i < 5; ++i) columns[i] = line->GetChildAt(i);
    auto set = [](SkinPlugin* c, const std::wstring& text, const wchar_t* style) {
        if (!c) return;
        c->SetText(text.c_str());
        if (style) c->SetStyle(style);
    };
    auto image = [](SkinPlugin* column, const wchar_t* name) {
        if (SkinPlugin* icon = column ? column->GetChildAt(0) : nullptr) icon->SetImage(name);
    };
    set(columns[0], panel::TickTimeText(s.time), nullptr);
    const int64_t base = In(kind, 5, 12) ? s.preSettle : s.preClose;
    set(columns[1], Price(s.last, r), Style(Sign(s.last, base)));

    if (kind == 0) {
        if (s.volumeFlag) {
            set(columns[2], Integer(panel::LotsRoundedUp(s.currentVolume)), SideStyle(s.tradeSide));
            image(columns[2], s.tradeSide == 0 ? L"position_wnd_red_icon"
                              : s.tradeSide == 1 ? L"position_wnd_green_icon" : L"position_wnd_white_icon");
        } else {
            set(columns[2], L"0", kTextStyle);
            image(columns[2], L"position_wnd_white_icon");
        }
    } else if (kind == 11) {
        if (s.lastPriceFlag) {
            const int64_t change = (int64_t)s.last - s.openInterest;
            const int sign = Sign(change, 0);
            set(columns[2], Price(change, r), Style(sign));
            image(columns[2], sign > 0 ? L"position_wnd_red_icon" : sign < 0 ? L"position_wnd_green_icon"
                                                                              : L"position_wnd_white_icon");
        } else {
            set(columns[2], L"0", kTextStyle);
            image(columns[2], nullptr);
        }
    } else if (In(kind, 5, 10)) {
        if (s.volumeFlag) {
            set(columns[2], Integer(s.currentVolume), SideStyle(s.tradeSide));
            set(columns[3], Integer(s.openInterestChange), nullptr);
            const wchar_t* nature = panel::NatureText(s.tradeNature);
            set(columns[4], nature ? nature : L"—", nature ? SideStyle(s.tradeSide) : L"position_data_wnd_exponent_text_style_gray");
        } else {
            set(columns[2], L"0", kTextStyle);
            set(columns[3], L"0", nullptr);
            set(columns[4], L"—", L"position_data_wnd_exponent_text_style_gray");
        }
    }
    ++m_tickLineCount;
    if (SkinPlugin* bar = Control(L"scroll_%ls_bottom_info_part", m_suffix)) {
        int low = 0, high = 0, page = 0;
        bar->GetScrollRange(&low, &high, &page);
        bar->SetScrollPos(high);
    }
}
