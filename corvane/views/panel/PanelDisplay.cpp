// The quote panel's picture of one snapshot: name lines, order book, the detail fields of the
// instrument's kind, and the tick list lines.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "CRightFuturesInfoWnd.h"
#include "PanelFields.h"
#include "PanelRules.h"
#include "quormathbase.h"
#include "unique_handle.h"

using panel::In;
using panel::Integer;
using panel::KindOf;
using panel::kTextStyle;
using panel::Price;
using panel::SideStyle;
using panel::Sign;
using panel::Style;

namespace {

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

// After a line went in at the end of the tick list: what the screen shows of the list is to move
// up as far as the line before it moved (one line once the list is full), inside `moved` (the list
// less its border's top and bottom lines, which stay), by `dy` (0: nothing moves); only the strip
// that opens at the bottom, the new line, the list's top edge (rows passing it draw over the
// border) and a bar whose thumb moved are added to `repaint`. False when that cannot stand for a
// repaint of the list: it moved or changed size, its newest line went, or it moved farther than
// it shows.
bool PlanTickListScroll(const TickListView& before, const TickListView& after, const RECT& fresh, HRGN repaint,
                        RECT* moved, int* dy) {
    const RECT& list = after.list;
    const int height = list.bottom - list.top;
    if (height <= 2 || !before.hasNewest || !after.hasNewest || !::EqualRect(&before.list, &list) ||
        !::EqualRect(&before.bar, &after.bar))
        return false;
    const int shift = before.newest.top - after.newest.top;
    if (shift < 0 || shift >= height - 2) return false;
    *moved = {list.left, list.top + 1, list.right, list.bottom - 1};
    *dy = -shift;
    if (shift > 0) {
        Owe(repaint, {list.left, list.top, list.right, list.top + 1});
        Owe(repaint, {list.left, list.bottom - 1 - shift, list.right, list.bottom});
    }
    RECT line;
    if (::IntersectRect(&line, &fresh, &list)) Owe(repaint, line);
    if (before.low != after.low || before.high != after.high || before.page != after.page || before.pos != after.pos)
        Owe(repaint, after.bar);
    return true;
}

// When the window cannot be painted at once: the list's picture moves on screen with the paint
// it owes (ScrollWindowEx), and what the copy could not take from the screen joins `repaint`,
// which is then invalidated. False when a paint is still owed inside the list: the caller
// repaints all of it.
bool MoveAndInvalidate(HWND hwnd, const RECT& moved, int dy, HRGN repaint) {
    quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
    if (!owed) return false;
    if (dy != 0) {
        const int region = ::GetUpdateRgn(hwnd, owed.get(), FALSE);
        if (region == ERROR || (region != NULLREGION && ::RectInRegion(owed.get(), &moved))) return false;
        ::SetRectRgn(owed.get(), 0, 0, 0, 0);
        ::ScrollWindowEx(hwnd, 0, dy, &moved, &moved, owed.get(), nullptr, 0);
        ::CombineRgn(repaint, repaint, owed.get(), RGN_OR);
    }
    ::InvalidateRgn(hwnd, repaint, FALSE);
    return true;
}

}  // namespace

void CRightFuturesInfoWnd::DisplaySnapshot(const tagMARKETDATABase& s, int f1, int f2) {
    const int kind = KindOf(m_current);
    const wchar_t* sfx = m_suffix;
    const bool suspended = s.snapshotFlag == 1;
    const panel::SnapshotFields view = panel::FieldsOfSnapshot(m_current, s);
    // The controls whose text, style or image this snapshot changed: on a live tick only they are
    // painted again. `relaid` when something moved the layout: the whole panel is then.
    std::vector<SkinPlugin*> changed;
    bool relaid = false;
    auto put = [&](const panel::Field& f) {
        if (SkinPlugin* c = Control(f.name.c_str(), sfx)) {
            bool differs = false;
            if (wcscmp(c->GetText(), f.text.c_str()) != 0) {
                c->SetText(f.text.c_str());
                differs = true;
            }
            if (f.style && wcscmp(c->GetStyleName(), f.style) != 0) {
                c->SetStyle(f.style);
                differs = true;
            }
            if (differs) changed.push_back(c);
        }
    };

    for (size_t k = 0; k < view.beforeArrow && k < view.fields.size(); ++k) put(view.fields[k]);
    if (view.arrow) {
        if (SkinPlugin* icon = Control(L"static_detail_part_last_price_icon_%ls", sfx)) {
            icon->SetImage(view.arrowImage);
            changed.push_back(icon);
            const BOOL shown = view.arrowShown;
            if (!icon->IsShown() != !shown) {
                icon->SetVisible(shown);
                relaid = true;
            }
        }
    }
    if (!view.quotes.empty()) {
        for (const panel::SideQuote& q : view.quotes) {
            if (SkinPlugin* c = Control(L"%ls", q.name)) {
                c->SetText(q.text.c_str());
                c->SetStyle(q.style);
                c->SetWidth(q.width);
            }
        }
        relaid = true;
        if (SkinPlugin* line = Control(L"layout_detail_part_last_price")) {
            line->Relayout();
            Plugin_Redraw(line, 0);
        }
    }
    for (size_t k = view.beforeArrow; k < view.fields.size(); ++k) put(view.fields[k]);

    SkinPlugin* layout = Control(L"layout_position_data_wnd_%ls", sfx);
    // One line per tick: a spot-metal tick that carries both a trade and a new price is still
    // one tick.
    const bool lined = !suspended && f1 == 1 && f2 == 1 && (s.volumeFlag || (s.lastPriceFlag && kind == 11));
    // A live tick whose line scrolled the list in (or that lists none) paints only the fields it
    // changed; anything else (an instrument shown, a list that must be drawn again, a layout
    // that moved) paints the whole panel.
    // What is to be painted again goes into one region, invalidated at once.
    quor::unique_hrgn repaint(::CreateRectRgn(0, 0, 0, 0));
    RECT moved = {};
    int dy = 0;
    const bool scrolled = lined && repaint && AddTickLineScrolled(s, kind, repaint.get(), &moved, &dy);
    if (!layout || !repaint || f1 != 1 || relaid || (lined && !scrolled)) {
        if (lined && !scrolled && !repaint) AddTickLine(s, kind);
        Plugin_Redraw(layout, 0);
        return;
    }
    for (SkinPlugin* c : changed) Owe(repaint.get(), c->GetRect());
    // Painted in the tick itself: a WM_PAINT would cost the window system's update-region round
    // trips again for the same few rectangles.
    if (Plugin_PaintNow(layout, repaint.get(), dy ? &moved : nullptr, dy)) return;
    if (!MoveAndInvalidate(m_hWnd, moved, dy, repaint.get())) Plugin_Redraw(layout, 0);
}

bool CRightFuturesInfoWnd::AddTickLineScrolled(const tagMARKETDATABase& s, int kind, HRGN repaint, RECT* moved,
                                               int* dy) {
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
    return PlanTickListScroll(before, ViewOf(list, bar, newest), line->GetRect(), repaint, moved, dy);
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
