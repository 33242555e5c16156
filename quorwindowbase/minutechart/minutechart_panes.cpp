// corvaneMinuteChart, the picture: its three panes, the time axis of one to ten days, the lines
// and scales filled from the shown series, the title line, the value boxes and the cross cursor.
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "corvaneMinuteChart.h"
#include "minuteaxis.h"
#include "minutepanes.h"
#include "quorBarHitTest.h"
#include "quorChartBase.h"
#include "quorChartDrawing.h"
#include "quorLibrary.h"
#include "quorcalculation.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "unique_handle.h"

using namespace minutechart;

namespace {

constexpr int kLinesPrice = 3;   // average, price, (unused); overlays follow
constexpr int kLinesVolume = 2;  // volume, open interest
constexpr int kLinesThird = 2;
constexpr int kTitleTop = 5;
constexpr int kTitleGap = 6;

bool HasOpenInterest(int type) { return type >= 5 && type <= 9; }

int32_t Ext32(const tagMinuteDataBase& r, size_t at) {
    int32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + at, 4);
    return v;
}

// The first of `count` values of `to` that differ from `from`'s, bit for bit (the missing-value
// marker is a NaN); `count` when none does.
int FirstDiffering(const double* to, const double* from, int count) {
    int i = 0;
    while (i < count && memcmp(to + i, from + i, sizeof(double)) == 0) ++i;
    return i;
}

// Lays a computed fill into a pane's first `buffers` lines (a line the fill lacks draws
// nothing), with its scale and labels. Writes only from the first value that differs from what
// the line holds, and returns the first bar whose values changed (the pane's capacity when none
// did): a tick changes the last minutes of ten days, and a paint goes on from there.
int CopyFill(const PaneFill& fill, int buffers, quorChartBase& pane) {
    int changed = pane.capacity;
    double missing;
    quorCalc_setinvalid(&missing, 1);
    for (int line = 0; line < buffers && line < kChartLineMax; ++line) {
        double* out = pane.ChartOutputLine[line];
        if (!out) continue;
        const std::vector<double>* in = line < (int)fill.lines.size() ? &fill.lines[(size_t)line] : nullptr;
        const int n = in ? (int)std::min<ptrdiff_t>((ptrdiff_t)in->size(), pane.capacity) : 0;
        const int at = FirstDiffering(out, in ? in->data() : nullptr, n);
        if (at < n) {
            std::copy(in->begin() + at, in->begin() + n, out + at);
            changed = std::min(changed, at);
        }
        for (int i = n; i < pane.capacity; ++i) {
            if (memcmp(out + i, &missing, sizeof missing) == 0) continue;
            out[i] = missing;
            changed = std::min(changed, i);
        }
    }
    pane.valueMax = fill.valueMax;
    pane.valueMin = fill.valueMin;
    pane.baseValue = fill.baseValue;
    pane.valueLabelCount = std::min((int)fill.labels.size(), kChartValueLabelMax);
    pane.evenLabelCount = 0;
    std::copy(fill.labels.begin(), fill.labels.begin() + pane.valueLabelCount, pane.valueLabels);
    return changed;
}

// Whether pane p holds the buffers of `lines` lines over `bars` bars, with the hit points of those
// it draws as lines. AllocBuffers makes them anew and clears every line and hit region on each
// call, which a tick that changes nothing of the layout need not pay for (ten days of minutes
// are most of a megabyte of fresh memory).
bool HoldsBuffers(const quorChartBase& p, int lines, int bars) {
    if (p.capacity < bars || !p.ChartOutputLine[0]) return false;
    for (int r = 0; r < lines && r < kChartLineMax; ++r)
        if ((p.drawTypes[r] == 0 || p.drawTypes[r] == 20) && !p.lineRegions[r].points) return false;
    return true;
}

HFONT TitleFont() { return fontRegular[0] ? fontRegular[0] : (HFONT)::GetStockObject(DEFAULT_GUI_FONT); }

// The title font selected for the life of the object, with transparent text.
class TitleText {
public:
    explicit TitleText(HDC dc) : font_(dc, TitleFont()) { ::SetBkMode(dc, TRANSPARENT); }

private:
    quor::select_guard font_;
};

// A box in a margin with a value at the mouse's height.
void ValueBox(HDC dc, const RECT& box, const wchar_t* text, COLORREF textColour, COLORREF frame) {
    quor::unique_hbrush fill(::CreateSolidBrush(0x202020));
    quor::unique_hpen pen(::CreatePen(PS_SOLID, 1, frame));
    {
        quor::select_guard selFill(dc, fill.get());
        quor::select_guard selPen(dc, pen.get());
        ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    RECT r = box;
    ::SetTextColor(dc, textColour);
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// ---- panes -----------------------------------------------------------------------------------

void corvaneMinuteChart::OnCreate() { CreatePanes(); }

void corvaneMinuteChart::CreatePanes() {
    if (!hwnd || panes_[0]) return;
    const tagUWPEnvConfig& env = Env();
    const int ids[3] = {kPricePaneId, kVolumePaneId, kThirdPaneId};
    const int minutes = MinutesPerDay(market) > 0 ? MinutesPerDay(market) : 253;
    CWnd* parent = CWnd::FromHandle(hwnd);
    for (int i = 0; i < 3; ++i) {
        quorChartBase* p = new quorChartBase();
        const RECT r = {0, 0, 0, 0};
        if (!p->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, r, parent, (UINT)ids[i])) {
            delete p;
            continue;
        }
        panes_[i] = p;
        p->notifyWnd = hwnd;
        p->dataKind = kPaneDataMinute;
        p->slotCount = minutes;
        p->evenGridCount = 7;
        p->marginLeft = p->marginRight = 60;
        p->marginTop = i == 0 ? 30 : 0;
        p->marginBottom = i == 1 ? 14 : 0;
        p->splitSlot = IsStockExchange(market) ? kAuctionSlots : 0;
        p->SetPen(kPenGrid, env.gridColor, 1, PS_SOLID);
        p->SetPen(kPenGridAlt, env.gridColor, 1, PS_SOLID);
    }
    if (quorChartBase* price = panes_[0]) {
        price->paneKind = kPaneKindMinute;
        price->drawingEnabled = 1;
        price->SetPen(kPenUp, env.upColor, 1, PS_SOLID);
        price->SetPen(kPenDown, env.downColor, 1, PS_SOLID);
        price->SetPen(kPenFlat, env.flatColor, 1, PS_SOLID);
        price->SetPen(kPenSpecial, env.flatColor, 1, PS_SOLID);
        for (int k = 0; k < kChartLineMax; ++k) price->SetPen(kPenLineFirst + k, lineColours[k], 1, PS_SOLID);
    }
    if (quorChartBase* volume = panes_[1]) {
        volume->SetPen(kPenLineFirst, env.lineColors[1], 1, PS_SOLID);
        volume->SetPen(kPenLineFirst + 1, env.volumeLineColor, 1, PS_SOLID);
        volume->drawTypes[0] = 7;   // sticks coloured by the bar's direction
        volume->SetTimeAxis(market, env.textColor);
    }
    if (quorChartBase* third = panes_[2]) {
        third->SetPen(kPenLineFirst, env.flowLabelColor, 1, PS_SOLID);
        third->SetPen(kPenLineFirst + 1, env.lineColors[2], 1, PS_SOLID);
        third->drawTypes[0] = 7;
    }
}

void corvaneMinuteChart::DestroyPanes() {
    for (quorChartBase*& p : panes_) {
        if (!p) continue;
        if (p->m_hWnd) p->DestroyWindow();
        delete p;
        p = nullptr;
    }
}

void corvaneMinuteChart::ResetPanes() {
    for (quorChartBase* p : panes_) {
        if (!p) continue;
        p->ResetValueRange();
        p->barCount = 0;
        p->fixedGridCount = 0;
        p->valueLabelCount = 0;
    }
    series_ = PriceSeries();
    seriesResume_ = PriceResume();
    cursorBar = -1;
}

void corvaneMinuteChart::FocusPricePane() {
    // Only a shown pane inside the active window takes the keyboard: a hidden one would swallow
    // the keys the user types, and one under another window would bring its frame to the front.
    HWND pane = panes_[0] ? panes_[0]->m_hWnd : nullptr;
    if (pane && ::IsWindowVisible(pane) && ::GetActiveWindow() == ::GetAncestor(pane, GA_ROOT)) ::SetFocus(pane);
}

int corvaneMinuteChart::PaneIndex(HWND paneWnd) const {
    for (int i = 0; i < 3; ++i)
        if (panes_[i] && panes_[i]->m_hWnd == paneWnd) return i;
    return -1;
}

// ---- time axis and layout ---------------------------------------------------------------------

void corvaneMinuteChart::OnEnvReset() {
    const int n = daysShown;
    if (n <= 0) return;
    totalSlots = TotalSlots(market, n);
    LayOutTimeAxis();
    if (policy_.postSizeOnEnvReset && hwnd) ::PostMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(width, height));
}

void corvaneMinuteChart::LayOutTimeAxis() {
    const int n = daysShown, T = totalSlots;
    if (n <= 0 || T <= 0) return;
    const int lines[3] = {kLinesPrice + (int)overlays.size(), kLinesVolume, kLinesThird};
    for (int i = 0; i < 3; ++i) {
        if (!panes_[i]) continue;
        panes_[i]->AllocBuffers(lines[i], T, 0, 0);
        writtenFrom_[i] = 0;
        panes_[i]->slotCount = T;
        panes_[i]->priceDecimals = current ? StockPriceDecimals(*current) : 2;
    }
    if (quorChartBase* volume = panes_[1]) {
        volume->SetTimeAxis(market, Env().textColor);
        std::vector<TimeLabel> own;
        for (int i = 0; i < volume->timeLabelCount; ++i)
            own.push_back({volume->timeLabels[i].slot, volume->timeLabels[i].label});
        if (n <= 1) {
            // One day: a session's first hours can lie closer than a label is wide (9:15 and
            // 9:30 of the stock markets on a narrow chart); keep the earlier of two that touch.
            const std::vector<TimeLabel> kept = ThinTimeLabels(own, 0, T, volume->PlotWidth(), 40);
            if (kept.size() < own.size()) {
                int k = 0;
                for (int i = 0; i < volume->timeLabelCount && k < (int)kept.size(); ++i)
                    if (volume->timeLabels[i].slot == kept[k].slot) volume->timeLabels[k++] = volume->timeLabels[i];
                volume->timeLabelCount = k;
            }
        } else {
            std::vector<long> dates;
            long d = firstShownDate;
            for (int k = 0; k < n; ++k) {
                dates.push_back(d);
                long next = d;
                if (_dataQuote) _dataQuote->GetNextTradeDate(market, d, next, 1);
                d = next;
            }
            // Labels 60 pixels wide are centred on their slot: keep them apart by that much.
            const std::vector<TimeLabel> labels = ThinTimeLabels(
                MultiDayLabels(market, dates, T, own, policy_.dayTimeLabels), dates.size(), T, volume->PlotWidth(), 62);
            const COLORREF colour = Env().textColor;
            volume->timeLabelCount = 0;
            for (const TimeLabel& l : labels) {
                if (volume->timeLabelCount >= kChartTimeLabelMax) break;
                tagChartTimeLabel& t = volume->timeLabels[volume->timeLabelCount++];
                t = tagChartTimeLabel{};
                t.slot = l.slot;
                t.colour = colour;
                wcsncpy(t.label, l.text.c_str(), 47);
            }
        }
    }
    const MinuteGrid grid = BuildMinuteGrid(market, n, T);
    for (quorChartBase* p : panes_) {
        if (!p) continue;
        const BarGeometry g = SlotGeometry(p->PlotWidth(), T);
        p->barWidth = g.width;
        p->barGap = g.gap;
        p->splitSlot = grid.openingSlot;
        p->fixedGridCount = grid.separators;
        p->useGridSlots = grid.slots.empty() ? 0 : 1;
        memset(p->gridSlots, 0, sizeof p->gridSlots);
        for (size_t k = 0; k < grid.slots.size() && k < (size_t)kChartGridSlotMax; ++k) p->gridSlots[k] = grid.slots[k];
    }
}

void corvaneMinuteChart::OnSize(long w, long h) {
    if (!panes_[0]) return;
    const int margin = w >= 300 ? 60 : 2;
    for (quorChartBase* p : panes_)
        if (p) p->marginLeft = p->marginRight = margin;
    const int volumeBottom = panes_[1] ? panes_[1]->marginBottom : 0;
    // An instrument without volume (type 11) gives the price pane all but the time axis.
    const int P = typeByte == 11 && !policy_.priceTwoThirdsAlways ? (int)h - volumeBottom : (int)(2 * h / 3);
    panes_[0]->hGridCount = PriceRows(P);
    panes_[0]->MoveWindow(0, 0, (int)w, P, TRUE);
    if (panes_[1]) {
        panes_[1]->hGridCount = P == h ? 5 : VolumeRows((int)h - P);
        panes_[1]->MoveWindow(0, P, (int)w, (int)h - P, TRUE);
    }
    if (panes_[2]) {
        panes_[2]->hGridCount = VolumeRows((int)(h / 4));
        // Laid out below the module: the money-flow pane is kept but never seen.
        panes_[2]->MoveWindow(0, (int)h, (int)w, (int)(h / 4), TRUE);
    }
    // Bar geometry and the labels that fit depend on the plot's width; the price scale and its
    // labels on the rows the new height has.
    LayOutTimeAxis();
    FillPanes();
}

void corvaneMinuteChart::OnTimeCycle() {
    CanQuery();
    // Nothing is asked for on a timer, but an answer lost with the connection is asked again.
    if (!hidden) AskAgainIfLost();
}


// ---- filling the panes -------------------------------------------------------------------------

const tagMinuteDataBase* corvaneMinuteChart::ShownCurrent() const {
    if (!current || !current->code[0]) return nullptr;
    auto it = shown_.find(InstrumentKey(*current));
    return it == shown_.end() || it->second.empty() ? nullptr : it->second.records();
}

int corvaneMinuteChart::RefreshChartView(int reloadDrawings) { return Refresh(reloadDrawings, nullptr, 0); }

int corvaneMinuteChart::Refresh(int reloadDrawings, const std::string* ticked, size_t tickedCount) {
    if (outstanding > 0) return 1;
    if (!current || !current->code[0]) return 0;
    if (!InDialog() && receivedFlag(InstrumentKey(*current)) == 0) return 1;
    if (current->listPos == 0xFFFF) return 0;
    if (!ticked) tickedCount = 0;
    RebuildShown(ticked, tickedCount);
    if (reloadDrawings) readPaintConfig();
    if (!ShownCurrent()) return 1;
    const int minutes = MinutesPerDay(market);
    const long last = LastTradeDate(market);
    if (InDialog() && linkedDate != 0 && linkedDate != last) {
        barCount = minutes;
    } else {
        const int filled = GetNumByMinData(current);
        if (daysShown <= 1) barCount = filled;
        else if (IsStockExchange(market))
            barCount = (daysShown - 1) * (minutes - kAuctionSlots) + std::max(filled - kAuctionSlots, 0);
        else barCount = (daysShown - 1) * minutes + filled;
    }
    // Never more bars than the shown series holds.
    barCount = std::max(0, std::min(barCount, SlotsOf(shown_.at(InstrumentKey(*current)))));
    totalSlots = InDialog() || daysShown <= 1 ? minutes : TotalSlots(market, daysShown);
    FillPanes();
    // A tick changes the last minutes: the panes draw only those again when nothing else moved.
    DrawPanes(tickedCount > 0);
    return 0;
}

// The overlays aligned slot by slot to the shown series (span slots, the first `bars` with data),
// one pointer each into `aligned` (null for one without data yet).
void corvaneMinuteChart::AlignOverlays(const tagMinuteDataBase* shown, int span, int bars,
                                       std::vector<const tagMinuteDataBase*>& aligned, int* changedFrom,
                                       int* keepFrom) {
    aligned_.resize(overlays.size());
    NeighbourDate neighbour;
    if (policy_.alignAcrossDates && _dataQuote) {
        const int m = market;
        neighbour = [m](long date, int n) {
            long out = date;
            if (n < 0) _dataQuote->GetPreTradeDate(m, date, out, 1);
            else _dataQuote->GetNextTradeDate(m, date, out, 1);
            return out;
        };
    }
    alignState_.resize(overlays.size());
    const auto tailOf = [this](const std::string& key) {
        auto t = shownTail_.find(key);
        return t == shownTail_.end() ? 0 : t->second.start;
    };
    const int currentFrom = tailOf(InstrumentKey(*current));
    // The current's series changes from its last day on, each overlay's from where its walk went
    // on; the next walks go on from where this one left their places.
    *changedFrom = *keepFrom = currentFrom;
    for (size_t k = 0; k < overlays.size(); ++k) {
        const std::string key = InstrumentKey(overlays[k].record);
        auto it = shown_.find(key);
        AlignState& state = alignState_[k];
        if (it == shown_.end() || it->second.empty()) {
            state = AlignState{};
            aligned.push_back(nullptr);   // no data yet: drawn as nothing
            continue;
        }
        std::vector<tagMinuteDataBase>& into = aligned_[k];
        if (into.size() != (size_t)span) into.resize((size_t)span);   // the alignment clears what it uses
        const int count = std::min(span, SlotsOf(it->second));
        if (count < span) {
            memset(into.data() + count, 0, (size_t)(span - count) * sizeof(tagMinuteDataBase));
            state = AlignState{};
        }
        // Since the last whole rebuild only the last days changed: the walk goes on from where
        // the last one reached them.
        const int overlayFrom = tailOf(key);
        if (state.key != key || state.builds != shownBuilds_ || state.count != count ||
            state.resume.currentFrom != currentFrom || state.resume.overlayFrom != overlayFrom)
            state = AlignState{key, shownBuilds_, count, AlignResume{currentFrom, overlayFrom}};
        *changedFrom = std::min(*changedFrom,
                                AlignOverlaySeriesFrom(shown, it->second.records(), count, into.data(), neighbour,
                                                       state.resume));
        *keepFrom = std::min(*keepFrom, state.resume.held ? state.resume.i : 0);
        // A stock set against a futures or spot contract: its call auction is no price yet.
        if (typeByte >= 5 && typeByte <= 12 && IsStockExchange(StockMarket(overlays[k].record)))
            for (int f = 0; f < bars && f < span; ++f)
                if (into[(size_t)f].time < 34259) into[(size_t)f].close = 0;
        aligned.push_back(into.data());
    }
}

void corvaneMinuteChart::FillPanes() {
    const tagMinuteDataBase* shown = ShownCurrent();
    if (!shown || !panes_[0]) return;
    // The series are built for the days shown when they were last built: the alignment and the
    // lines stay within what they hold.
    const int span = std::min(ShownSlots(), SlotsOf(shown_.at(InstrumentKey(*current))));
    const int A = std::min(barCount, span);
    PriceSeriesInput in;
    in.current = shown;
    in.bars = A;
    in.market = market;
    in.type = typeByte;
    in.priceRows = panes_[0]->hGridCount;
    in.leastRange = policy_.leastPriceRange;
    int changedFrom = 0, keepFrom = 0;
    AlignOverlays(shown, span, A, in.overlays, &changedFrom, &keepFrom);
    // A rewrite of any series from its first day leaves nothing of the last build to go on from.
    if (seriesRewrites_ != shownRewrites_) changedFrom = 0;
    seriesRewrites_ = shownRewrites_;
    BuildPriceSeriesFrom(in, changedFrom, keepFrom, series_, seriesResume_);
    reference_ = (int)series_.reference;

    const int T = std::max(totalSlots, 1);
    const int priceLines = kLinesPrice + (int)overlays.size();
    quorChartBase& price = *panes_[0];
    // Without its buffers a pane keeps the picture it had.
    if (!HoldsBuffers(price, priceLines, std::max(T, A))) {
        writtenFrom_[0] = 0;
        if (!price.AllocBuffers(priceLines, std::max(T, A), 0, 0)) return;
    }
    const tagUWPEnvConfig& env = Env();
    FillPricePane(series_, A, priceLines, price.hGridCount, price.ValueHeight(), current,
                  PriceLabelColours{env.upColor, env.downColor, env.flatColor}, fill_);
    price.slotCount = T;
    price.lineCount = priceLines;
    price.barCount = A;
    price.mainMinute = const_cast<tagMinuteDataBase*>(shown);
    price.priceDecimals = StockPriceDecimals(*current);
    for (int line = 0; line < priceLines; ++line) {
        price.drawTypes[line] = 0;
        // Only an overlay's line is picked with the mouse (to remove it); the others need no
        // hit test.
        price.SetLineRegionEnabled(line, line >= kLinesPrice ? 1 : 0, false);
    }
    price.overlayCount = 0;
    writtenFrom_[0] = std::min(writtenFrom_[0], CopyFill(fill_, priceLines, price));

    // Volume and the money-flow pane: volume sticks by direction, open interest of futures
    // mapped onto the volume scale.
    const bool futures = market >= 2 && market <= 6;
    for (int which = 1; which <= 2; ++which) {
        quorChartBase* p = panes_[which];
        if (!p) continue;
        const int buffers = which == 1 ? kLinesVolume : kLinesThird;
        if (!HoldsBuffers(*p, buffers, std::max(T, A))) {
            writtenFrom_[which] = 0;
            if (!p->AllocBuffers(buffers, std::max(T, A), 0, 0)) continue;
        }
        FillVolumePane(series_, A, p->hGridCount, which == 1 && futures, which == 1 && HasOpenInterest(typeByte),
                       which == 1 ? env.textColor : env.flowLabelColor, fill_);
        p->slotCount = T;
        p->lineCount = which == 1 && futures ? 2 : 1;
        p->barCount = A;
        for (int line = 0; line < buffers; ++line) p->SetLineRegionEnabled(line, 0, false);
        int changed = CopyFill(fill_, buffers, *p);
        for (int f = 0; f < A && f < kChartDirectionMax; ++f) {
            if (p->barDirection[f] == series_.direction[(size_t)f]) continue;
            p->barDirection[f] = series_.direction[(size_t)f];
            changed = std::min(changed, f);
        }
        writtenFrom_[which] = std::min(writtenFrom_[which], changed);
    }
}

// ---- painting ---------------------------------------------------------------------------------

bool corvaneMinuteChart::PaneSeen(int which) const {
    quorChartBase* p = panes_[which];
    if (!p || !p->m_hWnd || !::IsWindowVisible(p->m_hWnd)) return false;
    // The money-flow pane lies below the module's client area: painting it would show nothing.
    RECT r{};
    ::GetWindowRect(p->m_hWnd, &r);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r.top < height || height <= 0;
}

void corvaneMinuteChart::DrawAllChart() { DrawPanes(false); }

void corvaneMinuteChart::DrawPanes(bool changedOnly) {
    for (int i = 0; i < 3; ++i) {
        quorChartBase* p = panes_[i];
        if (!PaneSeen(i)) continue;
        quor::unique_window_dc dc(p->m_hWnd);
        if (!dc.get()) continue;
        const int from = changedOnly ? ChangedFrom(i) : -1;
        painted_[i].unchanged = std::max(from, 0);
        if (from >= 0) p->DrawChartFrom(dc.get(), from);
        else p->DrawChart(dc.get());
        painted_[i].unchanged = 0;
        if (cursorOn && cursorBar >= 0) DrawCorssCursor(p, i, i == 0, cursorPoints_[i]);
    }
}

namespace {

template <class T>
void Put(std::vector<char>& key, const T& value) {
    const char* bytes = reinterpret_cast<const char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof value);
}

}  // namespace

std::vector<char> corvaneMinuteChart::PaintedKey(int which) const {
    std::vector<char> key;
    const quorChartBase* p = which >= 0 && which < 3 ? panes_[which] : nullptr;
    if (!p) return key;
    key.reserve(4096);
    for (int v : {p->width, p->height, p->marginLeft, p->marginRight, p->marginTop, p->marginBottom, p->titleHeight,
                  p->slotCount, p->splitSlot, p->fixedGridCount, p->evenGridCount, p->hGridCount, p->useGridSlots,
                  p->lineCount, p->overlayCount, p->barLayout, p->priceDecimals, p->paneKind, p->dataKind,
                  p->capacity, p->showTitle, p->fillArea, p->timeLabelCount, p->valueLabelCount, p->evenLabelCount})
        Put(key, v);
    for (double v : {p->valueMax, p->valueMin, p->baseValue, p->barWidth, p->barGap}) Put(key, v);
    for (COLORREF c : {p->backColour, p->plotColour, p->splitColour, p->upColour, p->downColour, p->flatColour})
        Put(key, c);
    Put(key, p->gridSlots);
    Put(key, p->lineColours);
    Put(key, p->secondColours);
    Put(key, p->mainMinute);
    const int lines = std::max(0, std::min(p->lineCount, kChartLineMax));
    for (int m = 0; m < lines; ++m) {
        Put(key, p->drawTypes[m]);
        Put(key, p->ChartOutputLine[m]);
    }
    for (const tagChartLineRegion& r : p->lineRegions) {
        Put(key, r.shown);
        Put(key, r.regionEnabled);
        Put(key, r.highlighted);
        Put(key, r.lastValueLabel);
    }
    for (int k = 0; k < std::max(0, std::min(p->timeLabelCount, kChartTimeLabelMax)); ++k) Put(key, p->timeLabels[k]);
    for (int k = 0; k < std::max(0, std::min(std::max(p->valueLabelCount, p->evenLabelCount), kChartValueLabelMax));
         ++k) {
        const tagChartValueLabel& l = p->valueLabels[k];
        Put(key, l.value);
        Put(key, l.colour);
        Put(key, l.left);
        Put(key, l.right);
    }
    // The volume pane's time box under the cross cursor reaches into the plot's last row.
    if (which == 1) Put(key, cursorOn && cursorBar >= 0 && cursorBar < barCount ? cursorBar : -1);
    // Drawn objects lie over the bars anywhere: a pane that has them is painted whole.
    const quorChartDrawing* tools = quorChartDrawing::Of(p);
    Put(key, tools ? tools->DrawGDI_GetCount() : 0);
    return key;
}

uint64_t corvaneMinuteChart::BarDigest(const quorChartBase& p, int bar) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    };
    const int lines = std::max(0, std::min(p.lineCount, kChartLineMax));
    for (int m = 0; m < lines; ++m) {
        uint64_t bits = 0;
        if (p.ChartOutputLine[m]) memcpy(&bits, &p.ChartOutputLine[m][bar], sizeof bits);
        mix(bits);
    }
    mix((uint64_t)(int64_t)(bar < kChartDirectionMax ? p.barDirection[bar] : 0));
    return h;
}

void corvaneMinuteChart::RememberPaint(int which) {
    const quorChartBase* p = which >= 0 && which < 3 ? panes_[which] : nullptr;
    if (!p) return;
    PaintedPane& painted = painted_[which];
    painted.key = PaintedKey(which);
    const int bars = std::max(0, std::min(p->barCount, p->capacity));
    // A tick's paint: the bars before the first changed one digest as they did (ChangedFrom
    // just compared them); over ten days that is nearly all of them.
    const int kept = std::min({painted.unchanged, bars, (int)painted.bars.size()});
    painted.bars.resize((size_t)bars);
    for (int i = kept; i < bars; ++i) painted.bars[(size_t)i] = BarDigest(*p, i);
    writtenFrom_[which] = INT_MAX;
}

int corvaneMinuteChart::ChangedFrom(int which) const {
    const quorChartBase* p = which >= 0 && which < 3 ? panes_[which] : nullptr;
    if (!p || !p->MemoryDC()) return -1;
    const PaintedPane& painted = painted_[which];
    const int bars = std::max(0, std::min(p->barCount, p->capacity));
    // Fewer bars than painted, or anything but the bars' values changed: a whole paint.
    if (painted.key.empty() || bars < (int)painted.bars.size() || PaintedKey(which) != painted.key ||
        (quorChartDrawing::Of(p) && quorChartDrawing::Of(p)->DrawGDI_GetCount() > 0))
        return -1;
    // The bars before the first the fills since that paint wrote hold what it drew.
    int from = std::min(writtenFrom_[which], (int)painted.bars.size());
    while (from < (int)painted.bars.size() && painted.bars[(size_t)from] == BarDigest(*p, from)) ++from;
    return from;
}

int corvaneMinuteChart::ShownSlot() const {
    if (barCount <= 0) return -1;
    const int slot = cursorOn && cursorBar >= 0 ? cursorBar : barCount - 1;
    return std::min(slot, barCount - 1);
}

std::vector<corvaneMinuteChart::TitleItem> corvaneMinuteChart::PriceTitleItems() const {
    std::vector<TitleItem> items;
    const tagUWPEnvConfig& env = Env();
    if (!current || !current->code[0]) return items;
    if (!InMainView()) items.push_back({std::wstring(current->wname, wcsnlen(current->wname, 20)), env.flatColor});
    const tagMinuteDataBase* shown = ShownCurrent();
    const int slot = ShownSlot();
    if (!shown || slot < 0) return items;
    const tagMinuteDataBase& r = shown[slot];
    wchar_t text[96], number[kQuorFormatChars];
    const int hhmm = r.time / 60;
    swprintf(text, 96, L"%d-%d-%d %02d:%02d", r.tradeDate / 10000, r.tradeDate / 100 % 100, r.tradeDate % 100,
             hhmm / 60 % 24, hhmm % 60);
    items.push_back({text, env.textColor});
    // Coloured against the previous close of the minute's own day.
    const COLORREF priceColour = quorGetPriceColor(r.close, r.refPrice ? r.refPrice : reference_);
    FormatPrice(number, r.close, current);
    items.push_back({std::wstring(L"最新:") + number, priceColour});
    // An index has no traded average of its own; a minute that carries none (a spot contract's)
    // shows a dash, not an average of 0.00 beside a price of hundreds.
    if (typeByte != 3) {
        if (r.averagePrice > 0) FormatPrice(number, r.averagePrice / 10, current);
        else wcscpy(number, L"-");
        items.push_back({std::wstring(L"均价:") + number, r.averagePrice > 0 ? priceColour : env.textColor});
    }
    items.push_back({std::wstring(L"成交量:") + quorFormatString2(number, r.volume), env.volumeColor});
    items.push_back({std::wstring(L"成交额:") + quorFormatString2(number, r.amount), env.amountColor});
    if (HasOpenInterest(typeByte))
        items.push_back({std::wstring(L"持仓量:") + quorFormatString2(number, Ext32(r, 86)), env.amountColor});
    for (size_t k = 0; k < overlays.size(); ++k) {
        const tagStockBaseIndex& o = overlays[k].record;
        swprintf(text, 96, L"[%ls]", std::wstring(o.wname, wcsnlen(o.wname, 20)).c_str());
        items.push_back({text, lineColours[3 + k]});
    }
    // The value of each straight line and channel at the shown minute, in the instrument's units.
    quorChartDrawing* tools = panes_[0] ? quorChartDrawing::Of(panes_[0]) : nullptr;
    const double divisor = panes_[0] ? panes_[0]->PriceDivisor() : 1;
    const double x = panes_[0] ? BarX(*panes_[0], slot) : 0;
    for (int i = 0; tools && i < tools->DrawGDI_GetCount(); ++i) {
        const tagDrawGDI* o = tools->DrawGDI_GetAt(i);
        if (!o) continue;
        if (o->type >= kDrawSegment && o->type <= kDrawRay) {
            double value = 0;
            tools->GetDrawLinePrice(x, o, &value);
            if (value > 0) {
                swprintf(text, 96, L"[%.2f]", value / divisor);
                items.push_back({text, o->colour ? o->colour : 0x00FFFF});
            }
        } else if (o->type == kDrawChannel) {
            double high = 0, low = 0;
            tools->GetChannelPrices(x, o, &high, &low);
            swprintf(text, 96, L"[high:%.2f  low:%.2f]", high / divisor, low / divisor);
            items.push_back({text, o->colour ? o->colour : 0x00FFFF});
        }
    }
    return items;
}

long corvaneMinuteChart::DrawPrice(HDC dc) {
    quorChartBase* p = panes_[0];
    if (!p || !dc) return 0;
    const TitleText titleFont(dc);
    int x = p->marginLeft;
    for (const TitleItem& item : PriceTitleItems()) {
        ::SetTextColor(dc, item.colour);
        ::TextOutW(dc, x, kTitleTop, item.text.c_str(), (int)item.text.size());
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, item.text.c_str(), (int)item.text.size(), &size);
        x += size.cx + kTitleGap;
    }
    DrawValueBoxes(*p, dc, 0);
    return 1;
}

long corvaneMinuteChart::DrawVolumn(HDC dc) {
    quorChartBase* p = panes_[1];
    if (!p || !dc) return 0;
    const TitleText titleFont(dc);
    DrawValueBoxes(*p, dc, 1);
    // The time under the cross cursor, in the bottom margin.
    const tagMinuteDataBase* shown = ShownCurrent();
    if (cursorOn && cursorBar >= 0 && shown && cursorBar < barCount) {
        const int x = BarX(*p, cursorBar);
        const RECT box = {x - 20, p->height - p->marginBottom, x + 20, p->height};
        wchar_t text[16];
        const int hhmm = shown[cursorBar].time / 60;
        swprintf(text, 16, L"%02d:%02d", hhmm / 60 % 24, hhmm % 60);
        ValueBox(dc, box, text, Env().labelBoxTextColor, Env().textColor);
    }
    return 1;
}

long corvaneMinuteChart::DrawMoneyFlow(HDC dc) {
    quorChartBase* p = panes_[2];
    if (!p || !dc) return 0;
    const TitleText titleFont(dc);
    DrawValueBoxes(*p, dc, 2);
    return 1;
}

bool corvaneMinuteChart::ValueBoxesAtMouse(int which, ValueBoxTexts* out) const {
    if (mousePane_ != which || which < 0 || which > 2 || !panes_[which] || !out) return false;
    const quorChartBase& p = *panes_[which];
    const RECT plot = p.PlotRect();
    const POINT m = mouse_;
    if (m.x < plot.left || m.x >= plot.right || m.y < plot.top + p.titleHeight || m.y >= plot.bottom) return false;
    const double value = p.YToValue(m.y, p.valueMax, p.valueMin);
    wchar_t a[kQuorFormatChars] = L"-", b[kQuorFormatChars] = L"-";
    *out = ValueBoxTexts{};
    if (which == 0) {
        FormatPrice(a, (int64_t)std::llround(value), current);
        const double middle = (p.valueMax + p.valueMin) / 2;
        if (middle != 0) swprintf(b, kQuorFormatChars, L"%.02f%%", (value - middle) * 100 / middle);
    } else if (which == 1 && HasOpenInterest(typeByte)) {
        // Two scales share the futures volume pane: the boxes say which one each margin reads.
        const double top = p.valueMax > 0 ? p.valueMax : 1;
        swprintf(a, kQuorFormatChars, L"%d", (int)value);
        swprintf(b, kQuorFormatChars, L"%d",
                 (int)(series_.openInterestMin + value / top * (series_.openInterestMax - series_.openInterestMin)));
        out->caption[0] = L"成交量";
        out->caption[1] = L"持仓量";
    } else {
        quorFormatString3(a, value);
        quorFormatString3(b, value);
    }
    out->value[0] = a;
    out->value[1] = b;
    return true;
}

void corvaneMinuteChart::DrawValueBoxes(quorChartBase& p, HDC dc, int which) {
    ValueBoxTexts texts;
    if (!ValueBoxesAtMouse(which, &texts)) return;
    const COLORREF textColour = Env().labelBoxTextColor, frame = Env().textColor;
    const int y = mouse_.y;
    const RECT boxes[2] = {{0, y - 10, p.marginLeft, y + 10}, {p.width - p.marginRight, y - 10, p.width, y + 10}};
    for (int k = 0; k < 2; ++k) {
        ValueBox(dc, boxes[k], texts.value[k].c_str(), textColour, frame);
        if (texts.caption[k].empty()) continue;
        // The caption sits on the value box, or under it where the pane's top leaves no room.
        RECT caption = boxes[k];
        const int shift = y - 30 >= 0 ? -20 : 20;
        caption.top += shift;
        caption.bottom += shift;
        ValueBox(dc, caption, texts.caption[k].c_str(), textColour, frame);
    }
}

// ---- cross cursor ------------------------------------------------------------------------------

int corvaneMinuteChart::BarX(const quorChartBase& p, int bar) const {
    return p.marginLeft + (int)(bar * (p.barWidth + p.barGap));
}


void corvaneMinuteChart::DrawCorssCursor(quorChartBase* p, int which, bool label, POINT& point) {
    if (!p || cursorBar < 0 || !cursorOn || !p->m_hWnd || which < 0 || which > 2) return;
    if (!cursorPen_) cursorPen_.reset(::CreatePen(PS_SOLID, 1, Env().textColor));
    ChartCorssCursor& cursor = cursors_[which];
    cursor.SetPen(cursorPen_.get());
    const RECT plot = p->PlotRect();
    const int x = BarX(*p, cursorBar);
    const POINT vStart = {x, plot.top + p->titleHeight}, vEnd = {x, plot.bottom};
    int y = point.y;
    // The price pane's cursor rests on the price of the cursor's minute, marked with a dot.
    const bool atPrice = label && which == 0 && policy_.cursorAtSlotPrice && cursorBar < (int)series_.price.size() &&
                         series_.price[(size_t)cursorBar] > 0;
    if (atPrice) y = p->ValueToY(series_.price[(size_t)cursorBar], 0, 1);
    const bool across = y >= plot.top + p->titleHeight && y < plot.bottom;
    const POINT hStart = {plot.left, y}, hEnd = {plot.right, y}, dot = {x, y};
    cursor.Redraw(p, across ? &hStart : nullptr, across ? &hEnd : nullptr, &vStart, &vEnd, 1, atPrice ? &dot : nullptr);
}

void corvaneMinuteChart::DrawAllCorssCursor() {
    for (int i = 0; i < 3; ++i) {
        quorChartBase* p = panes_[i];
        if (!p || !p->m_hWnd) continue;
        if (cursorOn && cursorBar >= 0) {
            DrawCorssCursor(p, i, i == 0, cursorPoints_[i]);
        } else if (HDC picture = p->MemoryDC()) {
            quor::unique_window_dc dc(p->m_hWnd);
            if (dc.get()) ::BitBlt(dc.get(), 0, 0, p->width, p->height, picture, 0, 0, SRCCOPY);
        }
    }
}

void corvaneMinuteChart::DrawFormulaInfo(quorChartBase* p) {
    const int which = PaneIndex(p ? p->m_hWnd : nullptr);
    if (which < 0 || !PaneSeen(which)) return;
    HDC picture = p->MemoryDC();
    if (!picture || p->width <= 0 || p->height <= 0) {
        // No picture yet: a whole paint draws the texts with it.
        quor::unique_window_dc dc(p->m_hWnd);
        if (dc.get()) p->DrawChart(dc.get());
        return;
    }
    // The texts sit in the margins and the title strip: they are drawn again on a scratch
    // picture and only those four strips are copied onto the pane's picture, so following
    // the mouse costs no paint of the lines (ten days of minutes are tens of thousands).
    // The pane keeps the scratch picture: a new one per mouse move would cost more than
    // everything drawn into it.
    HDC scratch = p->ScratchDC(picture);
    if (!scratch) return;
    quor::unique_hbrush back(::CreateSolidBrush(p->backColour));
    const RECT all = {0, 0, p->width, p->height};
    ::FillRect(scratch, &all, back.get());
    p->DrawGridAndAxes(scratch);
    switch (which) {
    case 0: DrawPrice(scratch); break;
    case 1: DrawVolumn(scratch); break;
    default: DrawMoneyFlow(scratch); break;
    }
    const int top = p->marginTop + p->titleHeight, bottom = p->height - p->marginBottom;
    const RECT strips[4] = {{0, 0, p->width, top},
                            {0, bottom + 1, p->width, p->height},
                            {0, top, p->marginLeft, bottom + 1},
                            {p->width - p->marginRight, top, p->width, bottom + 1}};
    for (const RECT& r : strips)
        if (r.right > r.left && r.bottom > r.top)
            ::BitBlt(picture, r.left, r.top, r.right - r.left, r.bottom - r.top, scratch, r.left, r.top, SRCCOPY);
}

void corvaneMinuteChart::DrawAllFormulaInfo() {
    for (quorChartBase* p : panes_) DrawFormulaInfo(p);
}

void corvaneMinuteChart::OnPaneMouseMove(HWND paneWnd, LPARAM lParam) {
    const int which = PaneIndex(paneWnd);
    if (which < 0) return;
    quorChartBase& p = *panes_[which];
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    mouse_ = at;
    mousePane_ = which;
    p.lastPoint = at;
    int bar = -1, repaint = 0;
    // An unchanged point asks for nothing new.
    if (GetBarIndexByPoint(&p, nullptr, &hitPoint_, &bar, 0, &repaint, 0) == -1) return;
    cursorBar = bar;
    for (int i = 0; i < 3; ++i) cursorPoints_[i] = {at.x, i == which ? at.y : -1};
    // The value boxes follow the mouse's height too, so the titles are drawn on every move.
    DrawAllFormulaInfo();
    DrawAllCorssCursor();
    if (cursorBar < 0 && cursorOn) {
        cursorOn = 0;
        DrawAllChart();
    }
}
