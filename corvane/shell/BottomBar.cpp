#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "BottomBar.h"

#include <cstdio>
#include <cstring>

#include "SkinHelpers.h"
#include "quordatacache.h"

namespace {

struct BottomInstrument {
    int market;
    const char* code;
};
// The four columns, then the instrument subscribed with them that no column shows.
const BottomInstrument kColumnInstruments[BottomBar::kColumns] = {
    {8, "XAGUSD"}, {7, "AUT+D"}, {7, "AGT+D"}, {0, "000001"}};
const BottomInstrument kHiddenInstrument = {1, "399300"};

const double kPriceScale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

const wchar_t* StyleFor(int direction) {
    return direction > 0   ? L"minute_chart_frame_wnd_mid_red_style"
           : direction < 0 ? L"minute_chart_frame_wnd_mid_green_style"
                           : L"minute_chart_frame_wnd_center_text_style";
}

std::wstring Format(const wchar_t* format, double value) {
    wchar_t text[64];
    swprintf(text, 64, format, value);
    return text;
}

std::wstring ControlName(const wchar_t* kind, int column, int part) {
    wchar_t name[64];
    swprintf(name, 64, L"%ls_bottom_col_%d_%d", kind, column + 1, part);
    return name;
}

tagSubscribeItem SubscribeItem(const BottomInstrument& instrument, HWND owner) {
    tagSubscribeItem item = {};
    item.market = (uint8_t)instrument.market;
    item.action = 1;
    strncpy(item.code, instrument.code, sizeof item.code - 1);
    item.owner = HwndToWire(owner);
    return item;
}

}  // namespace

BottomCellText FormatBottomCell(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot) {
    BottomCellText out;
    out.name = std::wstring(record.wname, wcsnlen(record.wname, 21));
    const double d = kPriceScale[StockPriceDecimals(record)];
    const int64_t last = snapshot.last, preClose = snapshot.preClose;
    const int64_t change = last != 0 ? last - preClose : 0;
    out.change = (change >= 1 ? L"+" : L"") + Format(L"%.2f", change / d);
    out.price = Format(L"%.2f", (last != 0 ? last : preClose) / d);
    // Without a previous close there is nothing to take a percentage of.
    const double p = last != 0 && preClose != 0 ? (double)(last - preClose) * 100.0 / (double)preClose : 0.0;
    out.percent = (p >= 0 ? L"+" : L"") + Format(L"%.2f", p) + L"%";
    out.direction = change > 0 ? 1 : change < 0 ? -1 : 0;
    return out;
}

void BottomBar::Init(HWND frame) {
    m_frame = frame;
    FindControls();
    for (int i = 0; i < kColumns; ++i) {
        m_entries[i].market = kColumnInstruments[i].market;
        strncpy(m_entries[i].code, kColumnInstruments[i].code, sizeof m_entries[i].code - 1);
        m_entries[i].position = -1;
    }
    RefreshPositions();
    tagSubscribeItem items[kColumns + 1];
    for (int i = 0; i < kColumns; ++i) items[i] = SubscribeItem(kColumnInstruments[i], frame);
    items[kColumns] = SubscribeItem(kHiddenInstrument, frame);
    quor_subscribeHQTick(items, kColumns + 1);
}

void BottomBar::FindControls() {
    for (int i = 0; i < kColumns; ++i) {
        Controls& c = m_controls[i];
        c.name = GetPluginByName(m_frame, ControlName(L"static", i, 1).c_str());
        c.price = GetPluginByName(m_frame, ControlName(L"static", i, 2).c_str());
        c.percent = GetPluginByName(m_frame, ControlName(L"static", i, 3).c_str());
        c.change = GetPluginByName(m_frame, ControlName(L"button", i, 4).c_str());
    }
    m_bar = GetPluginByName(m_frame, L"layout_right_view_bottom");
}

void BottomBar::RefreshPositions() {
    for (Shown& shown : m_shown) shown.valid = false;   // every column is shown anew
    for (Entry& e : m_entries) {
        const int position = _dataQuote ? _dataQuote->GetStockIndex(e.market, e.code) : -1;
        e.position = position >= 0 ? position : -1;
    }
    Refresh();
}

LRESULT BottomBar::OnSubscribeData(WPARAM, LPARAM slot) {
    const int column = ColumnOfSlot(slot);
    if (column >= 0) ShowColumn(column);
    RedrawChanged();
    return 0;
}

// A column shows its instrument's snapshot as the store holds it now, not the tick that brought
// it: the ticks of a block show each column they touch once.
void BottomBar::OnSubscribeSlots(const LPARAM* slots, size_t count) {
    if (!slots) return;
    bool touched[kColumns] = {};
    for (size_t i = 0; i < count; ++i) {
        const int column = ColumnOfSlot(slots[i]);
        if (column >= 0) touched[column] = true;
    }
    for (int column = 0; column < kColumns; ++column)
        if (touched[column]) ShowColumn(column);
    RedrawChanged();
}

int BottomBar::ColumnOfSlot(LPARAM slot) const {
    tagItemIndex2 locator = 0;
    // A slot the ring does not hold matches no column.
    if (!_dataQuote || !_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return -1;
    const int market = ItemIndex2Market(locator), position = ItemIndex2Position(locator);
    for (int i = 0; i < kColumns; ++i)
        if (m_entries[i].market == market && m_entries[i].position == position) return i;
    return -1;
}

void BottomBar::Refresh(int market, int position) {
    ShowColumns(market, position);
    m_changedCount = 0;
    Redraw();
}

bool BottomBar::ShowColumns(int market, int position) {
    bool changed = false;
    for (int i = 0; i < kColumns; ++i) {
        if (market != -1 && (m_entries[i].market != market || m_entries[i].position != position)) continue;
        changed |= ShowColumn(i);
        if (market != -1) break;
    }
    return changed;
}

// The bar is painted with the frame's next paint, once the frame's queue holds nothing else: a
// tick never waits behind the bar's paint, and ticks that come together are painted once.
void BottomBar::Redraw() { Plugin_Redraw(m_bar, 0); }

// Only the controls a tick changed are painted again: the bar's columns have fixed widths and a
// control draws its text within itself, so nothing else of the bar looks different.
void BottomBar::RedrawChanged() {
    for (size_t i = 0; i < m_changedCount; ++i) Plugin_Redraw(m_changed[i], 0);
    m_changedCount = 0;
}

void BottomBar::MarkChanged(SkinPlugin* control) {
    if (!control) return;
    for (size_t i = 0; i < m_changedCount; ++i)
        if (m_changed[i] == control) return;
    if (m_changedCount < kControls) m_changed[m_changedCount++] = control;
}

bool BottomBar::ShowColumn(int column) {
    const Entry& e = m_entries[column];
    tagStockBaseIndex record = {};
    tagMARKETDATABase snapshot = {};
    if (e.position < 0 || !_dataQuote || _dataQuote->GetStockByIndex(e.market, e.position, record) == -1) return false;
    _dataQuote->GetMarketSnapShotByIndex(e.market, e.position, snapshot);
    const BottomCellText text = FormatBottomCell(record, snapshot);
    // Most ticks leave the four texts as they are (a volume moved), and most that move a price
    // leave the name and the colour: only what differs from what the column shows is set.
    Shown& shown = m_shown[column];
    const Controls& c = m_controls[column];
    const bool all = !shown.valid;
    bool changed = false;
    auto put = [&](SkinPlugin* control, const std::wstring& now, const std::wstring& was) {
        if (!all && now == was) return;
        if (control) control->SetText(now.c_str());
        MarkChanged(control);
        changed = true;
    };
    put(c.name, text.name, shown.text.name);
    put(c.price, text.price, shown.text.price);
    put(c.percent, text.percent, shown.text.percent);
    put(c.change, text.change, shown.text.change);
    if (all || text.direction != shown.text.direction) {
        for (SkinPlugin* control : {c.price, c.percent, c.change}) {
            if (control) control->SetStyle(StyleFor(text.direction));
            MarkChanged(control);
        }
        changed = true;
    }
    shown = {text, true};
    return changed;
}
