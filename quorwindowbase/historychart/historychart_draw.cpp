// corvaneHistoryChart, drawing: whole-chart paints, cross cursors, pane titles with the values at
// the cursor, and the bar tooltip.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <tuple>

#include "CToolTipControlEx.h"
#include "corvaneHistoryChart.h"
#include "historylabels.h"
#include "quorcalculation.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "unique_handle.h"
#include "uwpEnv.h"

using namespace historychart;

namespace {

// Reads the colour settings as one flat COLORREF array, so k is a position in the layout of
// uwpEnvCorvane. Moving a field in that struct changes the colour behind every fixed number passed
// here, such as 0, 1, 2 and 52. An index outside the struct gives light grey instead of reading
// past its end.
COLORREF EnvField(int k) {
    const COLORREF* f = reinterpret_cast<const COLORREF*>(&uwpEnvCorvane);
    return k >= 0 && k < (int)(sizeof uwpEnvCorvane / sizeof(COLORREF)) ? f[k] : 0xC8C8C8;
}

// Measures with the font currently selected into dc, so that font must already be the one used for
// drawing. The zeroed size makes a failed measurement count as width 0.
int TextWidth(HDC dc, const wchar_t* text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
    return size.cx;
}

// Draws text at x, y and returns the x after it; `width`, when known, is the text's width
// (measuring text costs about as much as drawing it).
int Text(HDC dc, int x, int y, COLORREF colour, const wchar_t* text, int width = -1) {
    ::SetTextColor(dc, colour);
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutW(dc, x, y, text, (int)wcslen(text));
    // Zero is a valid known width, so only a negative one causes a measurement.
    return x + (width >= 0 ? width : TextWidth(dc, text));
}

// Writes a label and its value at x when both fit left of `limit`: a field is shown whole or not
// at all, so that a narrow chart never shows half a figure ("涨幅:-0.9"). Returns the x after the
// value, or `limit` + 1 once something did not fit (every field after it is left out too).
int Field(HDC dc, int x, int limit, COLORREF labelColour, const wchar_t* label, COLORREF valueColour,
          const wchar_t* value) {
    // Once a field has been refused, x is already past the limit. As long as the caller adds no
    // negative gap, each later field stops here too.
    if (x > limit) return limit + 1;
    const int labelWidth = TextWidth(dc, label), valueWidth = TextWidth(dc, value);
    // A field ending exactly on the limit still fits. With limit 398 and x 300, a label and value
    // of 98 pixels together are drawn, while 99 pixels return 399.
    if (x + labelWidth + valueWidth > limit) return limit + 1;
    x = Text(dc, x, 5, labelColour, label, labelWidth);
    return Text(dc, x, 5, valueColour, value, valueWidth);
}

// Each brush is a temporary that lives until its own drawing call has finished, so nothing is left
// to free. The text colour and background mode set here stay changed in dc.
void Box(HDC dc, const RECT& r, COLORREF frame, COLORREF textColour, const wchar_t* text) {
    ::FillRect(dc, &r, quor::unique_hbrush(::CreateSolidBrush(0x000000)).get());
    ::FrameRect(dc, &r, quor::unique_hbrush(::CreateSolidBrush(frame)).get());
    ::SetTextColor(dc, textColour);
    ::SetBkMode(dc, TRANSPARENT);
    // DrawTextW takes a non-const rectangle, so it gets a copy.
    RECT t = r;
    ::DrawTextW(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

// Below zoom level 23 the visible panes are painted at once through a window DC. From 23 on they
// are only invalidated, so painting waits for the paint message and withCursor has no effect.
void corvaneHistoryChart::DrawAllChart(int withCursor) {
    for (int i = 0; i < paneCount; ++i) {
        quorChartBase& p = panes[i];
        if (!p.GetSafeHwnd() || !::IsWindowVisible(p.GetSafeHwnd())) continue;
        paneDrawn[i] = 1;
        if (zoomLevel < 23) {
            {
                // The inner block ends the life of this DC before the cross cursor is drawn, so
                // the cursor goes over a finished chart.
                quor::unique_window_dc dc(p.GetSafeHwnd());
                p.DrawChart(dc.get());
            }
            if (withCursor && crossOn) DrawCorssCursor(i, cursors[i], i == 0, cursorPoint[i]);
        } else {
            ::InvalidateRect(p.GetSafeHwnd(), nullptr, FALSE);
        }
    }
}

// With the cross switched on, each pane's cursor is redrawn. With it off, the memory picture is
// copied over the whole window, which wipes out a cross left there.
void corvaneHistoryChart::DrawAllCorssCursor() {
    for (int i = 0; i < paneCount; ++i) {
        quorChartBase& p = panes[i];
        if (!p.GetSafeHwnd() || !p.MemoryDC()) continue;
        if (crossOn) {
            DrawCorssCursor(i, cursors[i], i == 0, cursorPoint[i]);
        } else {
            quor::unique_window_dc dc(p.GetSafeHwnd());
            ::BitBlt(dc.get(), 0, 0, p.width, p.height, p.MemoryDC(), 0, 0, SRCCOPY);
        }
    }
}

// Refreshes titles and scales without drawing the curves again. Background, grid and text are
// built in the scratch picture, then only the top band, the right axis and the bottom margin are
// copied into the memory picture. The window itself is not touched here.
void corvaneHistoryChart::DrawAllFormulaInfo() {
    for (int i = 0; i < paneCount; ++i) {
        quorChartBase& p = panes[i];
        HDC mem = p.MemoryDC();
        if (!p.GetSafeHwnd() || !mem || p.width <= 0 || p.height <= 0) continue;
        // The pane's kept scratch picture: a new full-size bitmap per mouse move costs more
        // than everything drawn into it.
        HDC scratch = p.ScratchDC(mem);
        if (!scratch) continue;
        ::SelectObject(scratch, ::GetCurrentObject(mem, OBJ_FONT));
        RECT all{0, 0, p.width, p.height};
        ::FillRect(scratch, &all, quor::unique_hbrush(::CreateSolidBrush(p.backColour)).get());
        p.DrawGridAndAxes(scratch);
        DrawFormulaInfo(scratch, i, paneFormula[i], i == 0, cursorPoint[i]);
        // The copied band is at least 20 pixels high, so the title row drawn at y 5 is covered
        // even when both margins are small.
        const int band = p.marginTop + p.marginBottom;
        ::BitBlt(mem, p.marginLeft, 0, p.width - p.marginLeft, std::max(band, 20), scratch, p.marginLeft, 0, SRCCOPY);
        // The strip starts one pixel left of the right margin. With width 800 and margin 60 it
        // begins at 739 and is 61 pixels wide, reaching the pane's last column.
        const int axis = p.width - p.marginRight - 1;
        ::BitBlt(mem, axis, 0, p.marginRight + 1, p.height, scratch, axis, 0, SRCCOPY);
        if (p.marginBottom > 0)
            ::BitBlt(mem, 0, p.height - p.marginBottom, p.width, p.marginBottom, scratch, 0, p.height - p.marginBottom,
                     SRCCOPY);
    }
}

void corvaneHistoryChart::DrawCorssCursor(int pane, ChartCorssCursor& cursor, int mainPane, const POINT& point) {
    if (cursorBar < 0 || !crossOn) return;
    quorChartBase& p = panes[pane];
    const RECT plot = p.PlotRect();
    const int x = p.BarCenterX(cursorBar);
    int y = point.y;
    // When the cursor is moved by keyboard, the main pane's horizontal line follows the close of
    // the bar under the cursor and not the mouse position.
    if (mainPane && keyboardMode && shownCount > 0) {
        // cursorBar counts from the left of the window, so firstVisible turns it into an index
        // into the shown bars. The clamp covers a window wider than the data: 100 + 60 with 150
        // bars gives 149.
        const int bar = std::max(0, std::min(firstVisible + cursorBar, shownCount - 1));
        const double close = minutePeriod ? minuteShown[bar].close : dailyShown[bar].close;
        // Stored prices are divided by the instrument's divisor to reach the axis's units. Two
        // decimals are assumed when no instrument is set.
        y = p.ValueToY(close / PriceDivisor(current ? StockPriceDecimals(*current) : 2), 0, 1);
    }
    POINT h0{plot.left, y}, h1{plot.right, y}, v0{x, plot.top}, v1{x, plot.bottom};
    // The two lines are tested separately, so a point above the plot loses its horizontal line but
    // can keep the vertical one. A line that is left out is passed as a pair of nulls.
    const bool hIn = y >= plot.top && y <= plot.bottom;
    const bool vIn = x >= plot.left && x <= plot.right;
    cursor.Redraw(&p, hIn ? &h0 : nullptr, hIn ? &h1 : nullptr, vIn ? &v0 : nullptr, vIn ? &v1 : nullptr, 1, nullptr);
}

void corvaneHistoryChart::DrawFormulaInfo(HDC dc, int pane, tagQuorCalcFormula* formula, int mainPane,
                                          const POINT& point) {
    // The title methods called below dereference current and index the shown bars without checks
    // of their own, so they depend on this test.
    if (firstVisible < 0 || shownCount <= 0 || !current || !current->code[0]) return;
    quorChartBase& p = panes[pane];
    const RECT plot = p.PlotRect();
    const bool inside = point.x >= plot.left && point.x <= plot.right && point.y >= plot.top && point.y <= plot.bottom;
    wchar_t text[128];
    // Without a cursor the titles describe the last bar of the window: firstVisible 100 and
    // windowCount 50 give bar 149. An index outside the data falls back to the last shown bar.
    int bar = firstVisible + (cursorBar >= 0 ? cursorBar : windowCount - 1);
    if (bar >= shownCount || bar < 0) bar = shownCount - 1;
    if (mainPane) {
        DrawPriceTitle(dc, p, bar, point, inside);
    } else if (inside) {
        // Panes other than the main one show the plain value at the pointer's height, with no
        // price divisor. The main pane's box is drawn in DrawPriceTitle, which formats it as a
        // price.
        const double v = p.YToValue(point.y, p.valueMax, p.valueMin);
        RECT r{p.width - p.marginRight, point.y - 10, p.width, point.y + 10};
        Box(dc, r, EnvField(0), EnvField(52), quorFormatString3(text, v));
    }
    if (formula) DrawFormulaTitle(dc, p, *formula, mainPane, bar);
}

void corvaneHistoryChart::DrawPriceTitle(HDC dc, quorChartBase& p, int bar, const POINT& point, bool inside) {
    const double divisor = PriceDivisor(StockPriceDecimals(*current));
    int x = p.marginLeft;
    // The copies below take the record's whole field, so each buffer must be larger than its
    // field. The zero fill then guarantees a terminator even when a field is completely full.
    wchar_t code[16] = {}, name[22] = {};
    memcpy(code, current->wcode, sizeof current->wcode);
    memcpy(name, current->wname, sizeof current->wname);
    x = Text(dc, x, 5, EnvField(1), code) + 4;
    x = Text(dc, x, 5, EnvField(2), name);
    x = Text(dc, x, 5, EnvField(0), PeriodHeading(periodIndex, fuquan).c_str()) + 8;
    if (inside) {
        const double v = p.YToValue(point.y, p.valueMax, p.valueMin);
        RECT r{p.width - p.marginRight, point.y - 10, p.width, point.y + 10};
        Box(dc, r, EnvField(0), EnvField(52), PriceScaleText(v, divisor, !overlays.empty(), p.baseValue, current).c_str());
    }
    // From the date on, each field is written whole or left out with the rest: the title
    // stops at the pane's right edge instead of running under the next window.
    const int limit = p.width - 2;
    for (const TitleField& f : minutePeriod ? MinuteTitleFields(minuteShown.data(), bar, current)
                                            : DailyTitleFields(dailyShown.data(), bar, current)) {
        // A negative colourField means the field has no fixed colour, and its price is compared
        // with its reference to choose one.
        const COLORREF colour = f.colourField >= 0 ? EnvField(f.colourField) : quorGetPriceColor(f.price, f.reference);
        x = Field(dc, x, limit, EnvField(0), f.label.c_str(), colour, f.value.c_str()) + f.gap;
    }
}

void corvaneHistoryChart::DrawFormulaTitle(HDC dc, quorChartBase& p, const tagQuorCalcFormula& formula, int mainPane,
                                           int bar) {
    int x = p.marginLeft + 1;
    const int y = p.marginTop + 1;
    const FormulaHeading heading = FormulaHeadingOf(formula);
    if (heading.shown) {
        x = Text(dc, x, y, EnvField(0), heading.name.c_str());
        if (!heading.params.empty()) x = Text(dc, x, y, EnvField(0), heading.params.c_str());
        x += 6;
    }
    // The output lines are indexed by position in the window, unlike bar, which indexes all shown
    // bars. With no bars in the pane this becomes -1, and the loop below then reads nothing.
    const int cursor = cursorBar >= 0 && cursorBar < p.barCount ? cursorBar : p.barCount - 1;
    if (p.marginBottom > 10 && cursorBar >= 0) {
        const int cx = p.BarCenterX(cursorBar);
        RECT r{cx, p.height - p.marginBottom, cx + 75, p.height};
        // A date box that would cross the right edge is placed left of the cursor instead. At
        // width 800 and cx 750 the right side would be 825, so the box runs from 670 to 750.
        if (r.right > p.width) r = RECT{cx - 80, p.height - p.marginBottom, cx, p.height};
        Box(dc, r, EnvField(0), EnvField(52),
            (minutePeriod ? CursorDateText(minuteShown[bar]) : CursorDateText(dailyShown[bar])).c_str());
    }
    // Entries stay null for lines without output and when there is no bar to read. At most six
    // lines get a value.
    const double* values[6] = {};
    for (int k = 0; k < formula.lineCount && k < 6 && cursor >= 0; ++k)
        values[k] = p.ChartOutputLine[k] ? &p.ChartOutputLine[k][cursor] : nullptr;
    for (const LineLabel& l : FormulaLineLabels(formula, values))
        x = Text(dc, x, y, EnvField(l.colourField), l.text.c_str()) + 6;
    if (mainPane) {
        int slot = 0;
        wchar_t text[128];
        for (const auto& [seq, ov] : overlays) {
            wchar_t name[22] = {};
            memcpy(name, ov.index.record.wname, sizeof ov.index.record.wname);
            swprintf(text, 128, L"[%ls]", name);
            // A colour set on the pane for this slot wins over the overlay's own, and (COLORREF)-1
            // marks a slot with none set.
            x = Text(dc, x, y, p.GetLineColor(56 + slot) == (COLORREF)-1 ? ov.colour : p.GetLineColor(56 + slot), text) + 4;
            ++slot;
        }
    }
}

// A negative overlay selects the main instrument; otherwise it is the position in the overlays'
// iteration order. An empty result means there is nothing to show, and add_tooltip then adds no
// tool.
std::wstring corvaneHistoryChart::TooltipText(int bar, int overlay) const {
    if (bar < 0 || bar >= shownCount || !current) return {};
    const tagStockBaseIndex* record = current;
    const tagHistoryData* d = nullptr;
    const tagMinuteDataBase* m = nullptr;
    if (overlay < 0) {
        if (minutePeriod) m = &minuteShown[bar];
        else d = &dailyShown[bar];
    } else {
        int slot = 0;
        for (const auto& [seq, ov] : overlays) {
            if (slot++ != overlay) continue;
            record = &ov.index.record;
            // An overlay can have fewer aligned bars than the main instrument, so bar is checked
            // again against its own count.
            if (bar >= ov.alignedCount) return {};
            if (minutePeriod) m = &ov.minuteShown[bar];
            else d = &ov.dailyShown[bar];
        }
        // Neither pointer is set when the overlay number is beyond the last one. After this point
        // exactly one of d and m is set, which the choices below rely on.
        if (!d && !m) return {};
    }
    wchar_t text[512], v[40];
    std::wstring out;
    if (m) {
        // Dates are decimal digits and times are seconds since midnight: 20240315 and 34200 become
        // 2024-3-15 09:30.
        swprintf(text, 512, L" %d-%d-%d %02d:%02d", m->tradeDate / 10000, m->tradeDate / 100 % 100, m->tradeDate % 100,
                 m->time / 3600, m->time / 60 % 60);
    } else {
        swprintf(text, 512, L" 日期: %d-%d-%d", d->date / 10000, d->date / 100 % 100, d->date % 100);
    }
    out = text;
    wchar_t name[22] = {};
    memcpy(name, record->wname, sizeof record->wname);
    out += L" \r\n ";
    out += name;
    const int32_t prices[4] = {m ? m->open : d->open, m ? m->high : d->high, m ? m->low : d->low, m ? m->close : d->close};
    const wchar_t* labels[4] = {L" \r\n 开盘: ", L" \r\n 最高: ", L" \r\n 最低: ", L" \r\n 收盘: "};
    for (int k = 0; k < 4; ++k) {
        out += labels[k];
        v[0] = 0;
        out += FormatPrice(v, prices[k], record);
    }
    out += L" \r\n 总量: ";
    out += quorFormatString2(v, m ? m->volume : d->volume);
    out += L" \r\n 总额: ";
    out += quorFormatString2(v, m ? m->amount : d->amount);
    return out;
}

// Rebuilds the tools for the bar under the cursor: the tip is switched off, the old tools are
// removed, the new ones are added, and it is switched on again. An early return leaves the
// existing tools as they are.
void corvaneHistoryChart::add_tooltip() {
    if (cursorBar < 0 || firstVisible < 0 || shownCount <= 0 || !panes[0].GetSafeHwnd() || !current) return;
    quorChartBase& p = panes[0];
    CToolTipControlEx* tip = p.tooltips[0] ? static_cast<CToolTipControlEx*>(p.tooltips[0]) : nullptr;
    if (!tip || !tip->GetSafeHwnd()) return;
    // One tool per line: every tool the last call added goes.
    tip->DelTools(&p, kBarTipId, tooltipTools_);
    tooltipTools_ = 0;
    tip->Activate(FALSE);
    const int bar = std::max(0, std::min(firstVisible + cursorBar, shownCount - 1));
    tooltipBar_ = bar;
    const POINT at = cursorPoint[0];
    // Half the column's width is kept to at least 2 pixels so that very thin bars can still be
    // hit.
    const int half = std::max(2, (int)p.barWidth);
    const double divisor = PriceDivisor(StockPriceDecimals(*current));
    auto add = [&](const std::wstring& text, double high, double low, bool nearPoint) {
        if (text.empty()) return;
        // A column of the bar's width over the bar from its high to its low; a flat bar (high equal
        // to low) gets a height of its own, or the mouse could never rest on it.
        RECT r{at.x - half, p.ValueToY(high, 0, 1), at.x + half, p.ValueToY(low, 0, 1)};
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        ++r.bottom;   // the low's own row
        // With half at 2 and the price at y 100, the rectangle 100 to 101 grows to 98 to 103.
        if (high == low) {
            r.top -= half;
            r.bottom += half;
        }
        // An overlay is shown for a point near its line: its tool reaches the point.
        if (nearPoint) {
            r.top = std::min<LONG>(r.top, at.y);
            r.bottom = std::max<LONG>(r.bottom, at.y + 1);
        }
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        // The tooltip control subclasses the pane to see its mouse messages, so no relaying is
        // needed here.
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = p.GetSafeHwnd();
        info.uId = kBarTipId;
        info.rect = r;
        info.lpszText = const_cast<wchar_t*>(text.c_str());
        // Only tools that were really added are counted, because the next call passes this number
        // to DelTools.
        if (::SendMessageW(tip->GetSafeHwnd(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) ++tooltipTools_;
    };
    auto prices = [](const auto& b) { return std::tuple<double, double, double>(b.close, b.high, b.low); };
    const auto main = minutePeriod ? prices(minuteShown[bar]) : prices(dailyShown[bar]);
    add(TooltipText(bar, -1), std::get<1>(main) / divisor, std::get<2>(main) / divisor, false);
    // Each overlay whose line passes near the point, its prices scaled onto the main instrument's
    // by the two closes at the window's first bar.
    const double m = minutePeriod ? minuteShown[firstVisible].close : dailyShown[firstVisible].close;
    int slot = 0;
    for (const auto& [seq, ov] : overlays) {
        // The slot advances before any overlay is skipped, so k stays the position TooltipText
        // counts to.
        const int k = slot++;
        if (bar >= ov.alignedCount || m == 0) continue;
        const double first = minutePeriod ? ov.minuteShown[firstVisible].close : ov.dailyShown[firstVisible].close;
        const auto [close, high, low] = minutePeriod ? prices(ov.minuteShown[bar]) : prices(ov.dailyShown[bar]);
        if (first == 0 || close == 0) continue;
        // Brings an overlay's stored price to the main instrument's axis. With first closes of
        // 1000 and 500 and divisor 100 the scale is 0.02, so an overlay close of 550 lands at
        // 11.00, ten percent above the shared start of 10.00.
        const double scale = m / first / divisor;
        // Nearness is measured in pixels from the overlay's scaled close at this bar to the
        // pointer's height.
        if (std::abs(p.ValueToY(close * scale, 0, 1) - at.y) > kOverlayTipReach) continue;
        add(TooltipText(bar, k), high * scale, low * scale, true);
    }
    tip->Activate(TRUE);
}
