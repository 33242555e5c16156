// corvaneHistoryChart, panes: settings, layout, pens, the panes' series, value and time labels,
// painting, cross cursors, titles and the bar tooltip.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "CToolTipControlEx.h"
#include "ParamDlg_5.h"
#include "corvaneHistoryChart.h"
#include "historybuild.h"
#include "historylabels.h"
#include "quorChartDrawing.h"
#include "quorDraw.h"
#include "quorIni.h"
#include "quorcalculation.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormessages.h"
#include "uwpEnv.h"

using namespace historychart;

namespace {

const wchar_t* const kDefaultFormula[kMaxPanes] = {L"MA", L"VOL", L"MACD", L"KDJ", L"BIAS", L"RSI"};
const int kLayouts[kMaxPanes][kMaxPanes] = {
    {100}, {70, 100}, {60, 80, 100}, {50, 70, 85, 100}, {40, 55, 70, 85, 100}, {35, 50, 64, 78, 90, 100}};
constexpr int kTitleRow = 26;

// Field k of the colour record, counted as 32-bit fields.
COLORREF EnvField(int k) {
    const COLORREF* f = reinterpret_cast<const COLORREF*>(&uwpEnvCorvane);
    return k >= 0 && k < (int)(sizeof uwpEnvCorvane / sizeof(COLORREF)) ? f[k] : 0xC8C8C8;
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------------------

void corvaneHistoryChart::SaveInt(const wchar_t* key, long value) {
    if (saveFlag && section[0]) quorWriteInt(section, key, value, __iniUserConfig__[0] ? __iniUserConfig__ : nullptr);
}

void corvaneHistoryChart::SaveFormula(int pane) {
    if (!saveFlag || !section[0] || pane < 0 || pane >= kMaxPanes || !paneFormula[pane]) return;
    wchar_t key[16];
    swprintf(key, 16, L"formula%d", pane);
    // The blank formula is stored empty, as it is read back.
    const wchar_t* name = paneFormula[pane]->name[0] == L' ' ? L"" : paneFormula[pane]->name;
    quorWriteString(section, key, name, __iniUserConfig__[0] ? __iniUserConfig__ : nullptr);
}

namespace {

// The user's parameter values of the indicators (the formula-parameter file, one section per
// formula, keys p1..p5), read into the shared indicator table; values outside a parameter's range
// are left as they are.
void LoadFormulaParams() {
    const wchar_t* file = __formulaParamConfig__;
    if (!file[0]) return;
    long count = 0;
    tagQuorCalcFormula* table = quorCalc_GetFormulaCount(count);
    for (long f = 0; table && f < count; ++f) {
        tagQuorCalcFormula& formula = table[f];
        if (formula.name[0] == L' ') continue;
        for (int i = 0; i < std::min<int>(formula.paramCount, ParamDlg_5::kParams); ++i) {
            wchar_t key[8];
            swprintf(key, 8, L"p%d", i + 1);
            tagQuorCalcParam& p = formula.params[i];
            p.value = (int32_t)quorReadInt(formula.name, key, p.value, p.min, p.max, file);
        }
    }
}

void SaveFormulaParams(const tagQuorCalcFormula& formula) {
    const wchar_t* file = __formulaParamConfig__;
    if (!file[0]) return;
    // One replacement of the file for all the values: a kill leaves the old ones or the new.
    std::vector<quorIniChange> changes;
    for (int i = 0; i < std::min<int>(formula.paramCount, ParamDlg_5::kParams); ++i) {
        wchar_t key[8];
        swprintf(key, 8, L"p%d", i + 1);
        changes.push_back({formula.name, key, std::to_wstring((long)formula.params[i].value)});
    }
    quorWriteIniChanges(changes, file);
}

}  // namespace

void corvaneHistoryChart::EditFormulaParams() {
    const int pane = selectedPane > 0 && selectedPane < paneCount ? selectedPane : paneCount - 1;
    tagQuorCalcFormula* formula = pane > 0 ? paneFormula[pane] : nullptr;
    if (!formula || formula->paramCount <= 0) return;
    ParamDlg_5 dialog(CWnd::FromHandle(::GetAncestor(hwnd, GA_ROOT)));
    dialog.SetFormula(formula->paramCount, formula);
    if (dialog.DoModal() != IDOK) return;
    dialog.WriteParams(formula);
    if (saveFlag) SaveFormulaParams(*formula);
    ResetData(1, 1);
}

void corvaneHistoryChart::InitHistoryChart(int number, int save, int single, int income) {
    windowNumber = number;
    saveFlag = save;
    singlePane = single;
    incomeFlag = income;
    swprintf(section, 16, L"history%d", number);
    const wchar_t* file = __iniUserConfig__[0] ? __iniUserConfig__ : nullptr;
    if (save) LoadFormulaParams();
    paneCount = single ? 1 : (int)quorReadInt(section, L"numchart", 3, 1, 6, file);
    // The style codes the commands write are what is read back.
    mainStyle = (int)quorReadInt(section, L"maintype", 201, 201, 204, file);
    ApplyPeriodIndex((int)quorReadInt(section, L"period", 0, 0, kPeriodCount - 1, file));
    fuquan = (int)quorReadInt(section, L"fuquan", 1, 0, 2, file);
    // The income pane takes the last place; six panes stay six.
    if (income && paneCount < kMaxPanes) ++paneCount;
    for (int i = 0; i < kMaxPanes; ++i) {
        tagQuorCalcFormula* f = nullptr;
        if (income && i + 1 == paneCount) {
            f = quorCalc_GetFormula(L"INCOME");
        } else {
            wchar_t key[16], name[33] = {};
            swprintf(key, 16, L"formula%d", i);
            quorReadString(section, key, kDefaultFormula[i], name, 33, file);
            if (i == 0 && !name[0]) wcscpy(name, L"   ");
            f = quorCalc_GetFormula(name);
        }
        paneFormula[i] = f ? f : quorCalc_GetFormula(kDefaultFormula[i]);
    }
    int bounds[kMaxPanes] = {};
    bool valid = true;
    for (int i = 0; i < paneCount; ++i) {
        wchar_t key[16];
        swprintf(key, 16, L"position%d", i);
        bounds[i] = (int)quorReadInt(section, key, 0, file);
        if (bounds[i] < 1 || bounds[i] > 100 || (i > 0 && bounds[i] <= bounds[i - 1])) valid = false;
    }
    for (int i = 0; i < kMaxPanes; ++i) paneBounds[i] = valid ? bounds[i] : kLayouts[paneCount - 1][i];

    if (!hwnd) return;
    CWnd* parent = CWnd::FromHandle(hwnd);
    for (int i = 0; i < kMaxPanes; ++i) {
        quorChartBase& p = panes[i];
        if (!p.GetSafeHwnd()) {
            const RECT r{1, 25, std::max(2, width - 2), std::max(26, height - 52)};
            p.Create(nullptr, L"", i < paneCount ? WS_VISIBLE : 0, r, parent, 0x2000 + i);
        }
        p.notifyWnd = hwnd;
        // The palette's tools draw on the prices (kept in the stock's drawings file), not on the
        // indicators.
        p.drawingEnabled = i == 0 ? 1 : 0;
        p.barLayout = 1;   // bars side by side at the zoom's width and gap
        p.keepStaticLayer = 1;   // a tick redraws the last bar over what the other bars drew
        p.marginLeft = 2;
        p.marginRight = 60;
        p.marginTop = i == 0 ? 30 : 0;
        p.marginBottom = i == paneCount - 1 ? 16 : 0;
        // An indicator pane's title row keeps its lines below it.
        p.titleHeight = i == 0 ? 0 : 16;
        p.AllocBuffers(6, 256, 0, 0);
        p.dataKind = minutePeriod ? kPaneDataMinute : kPaneDataDaily;
        p.period = periodValue;
    }
    panes[0].paneKind = mainStyle == 204 ? 201 : mainStyle;
    panes[0].InitFirstToolTip();
    panes[0].InitSecondToolTip();
    OnEnvReset();
}

void corvaneHistoryChart::OnCreate() {
    InitHistoryChart(2, 1, 0, 0);
    OnSize(width, height);
}

void corvaneHistoryChart::OnEnvReset() {
    crossPen_.reset(::CreatePen(PS_SOLID, 1, EnvField(0)));
    for (int i = 0; i < kMaxPanes; ++i) {
        quorChartBase& p = panes[i];
        p.SetPen(0, EnvField(10), 1, PS_SOLID);
        p.SetPen(4, EnvField(10), 1, PS_SOLID);
        p.SetPen(1, EnvField(15), 1, PS_SOLID);
        p.SetPen(2, EnvField(16), 1, PS_SOLID);
        p.SetPen(3, EnvField(5), 1, PS_SOLID);
        p.SetPen(5, EnvField(5), 1, PS_SOLID);
        for (int k = 6; k <= 10; ++k) p.SetPen(k, EnvField(32 + k - 6), 1, PS_SOLID);
        p.SetPen(11, EnvField(31), 1, PS_SOLID);
        for (int k = 31; k <= 34; ++k) p.SetPen(k, EnvField(11 + k - 31), 1, PS_SOLID);
        p.upColour = EnvField(15);
        p.downColour = EnvField(16);
        p.flatColour = EnvField(5);
        if (i == 0)
            for (int k = 0; k < kMaxOverlays; ++k) p.SetPen(56 + k, slotColours_[k], 1, PS_SOLID);
        cursors[i].SetPen(crossPen_.get());
    }
}

// ---- layout -----------------------------------------------------------------------------------------------

int corvaneHistoryChart::VisibleCapacityOf(int pane) {
    quorChartBase& p = panes[pane];
    const int plot = std::max(1, p.width - p.marginLeft - p.marginRight);
    return std::max(1, p.SetZoomLevel(plot, zoomLevel));
}

void corvaneHistoryChart::LayoutPanes(int w, int h) {
    if (paneCount < 1 || !panes[0].GetSafeHwnd()) return;
    for (int i = 1; i < kMaxPanes; ++i)
        if (panes[i].GetSafeHwnd()) panes[i].ShowWindow(i < paneCount ? SW_SHOWNA : SW_HIDE);
    int y = 0;
    for (int i = 0; i < paneCount; ++i) {
        const int bottom = kTitleRow + (h - kTitleRow) * paneBounds[i] / 100;
        panes[i].MoveWindow(0, y, std::max(1, w), std::max(1, bottom - y), FALSE);
        panes[i].width = std::max(1, w);
        panes[i].height = std::max(1, bottom - y);
        y = bottom;
        panes[i].marginTop = i == 0 ? 30 : 0;
        panes[i].marginBottom = i == paneCount - 1 ? 16 : 0;
    }
    for (int i = 0; i < paneCount; ++i) visibleCapacity = VisibleCapacityOf(i);
}

void corvaneHistoryChart::OnSize(long w, long h) {
    if (w <= 0 || h <= 0) {
        RECT r{};
        if (hwnd) ::GetClientRect(hwnd, &r);
        w = r.right;
        h = r.bottom;
    }
    // A window that showed the newest bar stays on the newest bars at the new width: kept at its
    // old first bar it would end short of today (narrower) or leave the right part empty (wider).
    const bool atNewest = firstVisible >= 0 && shownCount > 0 && firstVisible + windowCount >= shownCount;
    LayoutPanes((int)w, (int)h);
    if (windowNumber != -1) {
        if (atNewest) firstVisible = -1;
        ResetData(0, 1);
    }
}

// ---- the panes' series --------------------------------------------------------------------------------------

void corvaneHistoryChart::PaintPanes(int repaint) {
    if (repaint) ++repaints;
    if (!panes[0].GetSafeHwnd() || paneCount < 1) return;
    BuildPanes();
    DrawAllChart(repaint);
}

namespace {

// Leaves out, top to bottom, every label closer than a label's height to the one kept before
// it: on a short indicator pane the fixed rows (MACD's three, KDJ's 0/20/50/80/100) would
// otherwise print over each other. Evenly spaced labels stay evenly spaced (every second one
// goes). Labels outside the scale are not drawn and keep nothing apart.
void DropCrowdedValueLabels(quorChartBase& p) {
    const int count = std::max(0, std::min(p.valueLabelCount, kChartValueLabelMax));
    const double lo = std::min(p.valueMin, p.valueMax), hi = std::max(p.valueMin, p.valueMax);
    int kept = 0, lastY = 0;
    for (int j = 0; j < count; ++j) {
        const tagChartValueLabel l = p.valueLabels[j];
        if (l.value < lo || l.value > hi) continue;
        const int y = p.ValueToY(l.value, 0, 1);
        if (kept > 0 && std::abs(y - lastY) < kChartValueLabelHeight) continue;
        p.valueLabels[kept++] = l;
        lastY = y;
    }
    p.valueLabelCount = kept;
}

}  // namespace

void corvaneHistoryChart::MakeValueLabels(int pane, tagQuorCalcFormula* formula, double divisor, int overlays) {
    MakeScaleLabels(pane, formula, divisor, overlays);
    DropCrowdedValueLabels(panes[pane]);
}

void corvaneHistoryChart::MakeScaleLabels(int pane, tagQuorCalcFormula* formula, double divisor, int overlays) {
    quorChartBase& p = panes[pane];
    const ValueScale scale = ScaleLabels(formula ? formula->kind : 0, pane == 0, p.height, p.valueMin, p.valueMax,
                                         p.baseValue, overlays != 0, divisor, current);
    p.valueMin = scale.min;
    p.valueMax = scale.max;
    const COLORREF colour = EnvField(0);
    int count = 0;
    for (const ScaleLabel& l : scale.labels) {
        if (count >= kChartValueLabelMax) break;
        p.valueLabels[count].value = l.value;
        p.valueLabels[count].colour = colour;
        // The chart's axis is on the right.
        p.valueLabels[count].left[0] = 0;
        wcsncpy(p.valueLabels[count].right, l.text.c_str(), 15);
        p.valueLabels[count].right[15] = 0;
        ++count;
    }
    p.valueLabelCount = count;
}

void corvaneHistoryChart::MakeTimeLabels(int pane, const std::vector<HistoryTimeLabel>& labels) {
    quorChartBase& p = panes[pane];
    const COLORREF colour = EnvField(0);
    int count = 0;
    for (const HistoryTimeLabel& l : labels) {
        if (count >= kChartTimeLabelMax) break;
        p.timeLabels[count].slot = l.slot;
        p.timeLabels[count].colour = colour;
        wcsncpy(p.timeLabels[count].label, l.text.c_str(), 47);
        p.timeLabels[count].label[47] = 0;
        ++count;
    }
    p.timeLabelCount = count;
}

// Overlays over the main pane, rescaled onto the main instrument's close at the window's start.
void corvaneHistoryChart::FillOverlays(int first, int n, double divisor, double& overlayHigh, double& overlayLow) {
    quorChartBase& p = panes[0];
    p.baseValue = 0;
    int slot = 0;
    const double m = minutePeriod ? minuteShown[first].close : dailyShown[first].close;
    for (auto& [seq, ov] : overlays) {
        if (slot >= kChartOverlayMax) break;
        tagPaneBarBuffers& buf = p.PaneBarBuffers[slot];
        // Slot colours move up when an overlay before them goes.
        if (p.GetLineColor(kPenSecondFirst + slot) != ov.colour) p.SetPen(kPenSecondFirst + slot, ov.colour, 1, PS_SOLID);
        const OverlayPlacement placed =
            minutePeriod
                ? PlaceOverlay(ov.minuteShown.data(), ov.alignedCount, first, n, m, buf.sourceMinute, buf.shownMinute)
                : PlaceOverlay(ov.dailyShown.data(), ov.alignedCount, first, n, m, buf.sourceDaily, buf.shownDaily);
        if (placed.state == OverlayPlacement::kNoBase) continue;
        if (placed.state == OverlayPlacement::kPlaced) {
            p.baseValue = m / divisor;
            overlayHigh = std::max(overlayHigh, placed.high);
            overlayLow = std::min(overlayLow, placed.low);
        }
        ++slot;
    }
}

// The value range of a pane filled with its window: its lines', and on the price pane the bars'
// and the overlays' too.
void corvaneHistoryChart::ScalePane(int i, int first, int n, double divisor, int nOverlays, double overlayHigh,
                                    double overlayLow) {
    quorChartBase& p = panes[i];
    tagQuorCalcFormula* f = paneFormula[i];
    const int lines = f ? f->lineCount : 0;
    // The pane's reset also clears its bar and line counts and its base value.
    const double base = p.baseValue;
    p.ResetValueRange();
    p.barCount = n;
    p.lineCount = lines;
    p.baseValue = base;
    for (int k = 0; k < lines; ++k)
        if (p.ChartOutputLine[k]) p.MergeLineRange(k, n, 1, 0, 0);
    if (i == 0) {
        p.ResetValueRange();
        p.barCount = n;
        p.lineCount = lines;
        p.baseValue = base;
        std::vector<const double*> lineValues;
        for (int k = 0; k < lines; ++k) lineValues.push_back(outputs[k].data());
        const RawRange raw = minutePeriod ? WindowRange(minuteShown.data(), first, n, lineValues, divisor)
                                          : WindowRange(dailyShown.data(), first, n, lineValues, divisor);
        const double k0 = n > 0 ? (minutePeriod ? minuteShown[first].close : dailyShown[first].close) : 0;
        const PriceScale scale = PricePaneScale(raw, k0, nOverlays > 0, overlayHigh, overlayLow, divisor);
        const double top = scale.top, bottom = scale.bottom;
        if (f && (f->name[0] == L' ' || lstrcmpW(f->name, L"MFMA") == 0)) {
            p.valueMax = top;
            p.valueMin = bottom;
        } else {
            for (int k = 0; k < lines; ++k)
                if (p.ChartOutputLine[k]) p.MergeLineRange(k, n, 1, 0, 0);
            p.valueMax = std::max(p.valueMax, top);
            p.valueMin = std::min(p.valueMin, bottom);
            if (p.valueMin > p.valueMax) p.valueMin = bottom;
        }
    }
    if (p.valueMax == p.valueMin) {
        p.valueMax = p.valueMax == 0 ? 1 : p.valueMax * 1.02;
        p.valueMin = p.valueMin * 0.98;
    }
}

void corvaneHistoryChart::BuildPanes() {
    const double divisor = current ? PriceDivisor(StockPriceDecimals(*current)) : 1;
    const int decimals = current ? StockPriceDecimals(*current) : 2;
    const int n = windowCount;
    const int first = firstVisible;
    // Drawings come back from the file unless one is being placed, or a change of them is still
    // on its way to the file: read now, the file would take back the object just finished, moved
    // or erased, and the change would then write that back.
    // Their bar positions change only with the shown bars, so a scroll or zoom keeps them.
    quorChartDrawing* drawing = quorChartDrawing::Of(&panes[0]);
    if (drawingsStale_ && current && current->code[0] && drawing && !panes[0].placing && !drawing->m_bDrawing &&
        !drawing->m_bThirdPoint && drawing->ChangesPosted() == drawingChangesWritten_) {
        readPaintConfig();
        drawingsStale_ = 0;
    }
    for (auto& o : outputs)
        if ((int)o.size() < std::max(1, shownCount)) o.assign((size_t)std::max(1, shownCount), 0.0);
    const int nOverlays = (int)std::min<size_t>(overlays.size(), kChartOverlayMax);
    double overlayHigh = 0, overlayLow = 100000;
    // Every pane shows the same window, so the same time labels: made once.
    const std::vector<HistoryTimeLabel> timeLabels =
        n <= 0         ? std::vector<HistoryTimeLabel>()
        : minutePeriod ? MinuteTimeLabels(periodValue, zoomLevel, minuteShown.data(), first, n)
                       : DailyTimeLabels(periodValue, zoomLevel, dailyShown.data(), first, n);
    for (int i = 0; i < paneCount; ++i) {
        quorChartBase& p = panes[i];
        tagQuorCalcFormula* f = paneFormula[i];
        const int lines = f ? f->lineCount : 0;
        for (int k = 0; k < lines && k < 6; ++k) p.drawTypes[k] = LineDrawType(f->lines[k].style);
        // The close-line style draws the close in the line after the formula's, and each
        // overlay's close in the lines after that.
        const int lineCount = std::min(kChartLineMax, lines + (i == 0 ? 1 + nOverlays : 0));
        p.dataKind = minutePeriod ? kPaneDataMinute : kPaneDataDaily;
        p.period = periodValue;
        p.AllocBuffers(lineCount, std::max(1, n), i == 0 ? nOverlays : 0, i == 0 ? nOverlays : 0);
        p.overlayCount = i == 0 ? nOverlays : 0;
        p.lineCount = lines;
        if (i == 0)
            for (int k = 0; k < kChartRegionCount && k < lines; ++k) p.lineRegions[k].shown = mainIndicatorFlag;
        VisibleCapacityOf(i);
        p.priceDecimals = decimals;
        const bool income = f && lstrcmpW(f->name, L"INCOME") == 0;
        if (n > 0 && f && !income) {
            double* outs[10];
            for (int k = 0; k < 10; ++k) outs[k] = outputs[k].data();
            if (minutePeriod)
                quorCalc_CalcFormula_minute(f, shownCount, minuteShown.data(), outs, decimals, StockType(*current), nullptr);
            else
                quorCalc_CalcFormula(f, shownCount, dailyShown.data(), outs, decimals, StockType(*current), nullptr);
        }
        p.mainDaily = n > 0 ? dailyShown.data() + first : nullptr;
        p.mainMinute = n > 0 ? minuteShown.data() + first : nullptr;
        if (minutePeriod) p.mainDaily = nullptr;
        else p.mainMinute = nullptr;
        if (i == 0 && n > 0) FillOverlays(first, n, divisor, overlayHigh, overlayLow);
        // The window of every output line.
        for (int k = lines - 1; k >= 0; --k) {
            if (!p.ChartOutputLine[k]) continue;
            for (int j = 0; j < n; ++j) p.ChartOutputLine[k][j] = outputs[k][(size_t)(first + j)];
        }
        if (n > 0) MakeTimeLabels(i, timeLabels);
        else p.timeLabelCount = 0;
        ScalePane(i, first, n, divisor, nOverlays, overlayHigh, overlayLow);
        MakeValueLabels(i, f, divisor, i == 0 ? nOverlays : 0);
        p.firstBar = first;
        p.RecalcDrawPositions();
        paneDrawn[i] = 1;
    }
}
