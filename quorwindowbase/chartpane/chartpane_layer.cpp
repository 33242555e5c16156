// quorChartBase: the static layer. What lies beneath the drawn objects is kept: the picture is
// the layer with the overlay drawn on it, and the pixels the overlay covers are kept aside to be
// put back before the next paint. When a paint's inputs differ from the last paint's in nothing
// but the last bar (a tick), only the columns that bar can reach are drawn again there, by the
// same painting steps clipped to them, so every pixel is the one a whole paint would give.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "chartpane_gdi.h"
#include "quorChartBase.h"
#include "quorShared.h"
#include "quorcalculation.h"
#include "uwpEnv.h"

namespace {

class KeyWriter {
public:
    explicit KeyWriter(std::vector<unsigned char>& key) : key_(key) { key_.clear(); }
    template <class T>
    void Put(const T& v) {
        Bytes(&v, sizeof v);
    }
    // The first `count` records of an array (a null array writes a marker only).
    template <class T>
    void Records(const T* records, int count) {
        Put<int>(records ? count : -1);
        if (records && count > 0) Bytes(records, sizeof(T) * static_cast<size_t>(count));
    }
    // The four prices of each of the first `count` bars (a null array writes a marker only):
    // all that painting reads of a bar record. A record is several times the size of its
    // prices, and the rest of it (volume, amount, dates) moves no pixel of the layer.
    template <class Bar>
    void Prices(const Bar* bars, int count) {
        Put<int>(bars ? count : -1);
        if (!bars || count <= 0) return;
        unsigned char* at = Room(static_cast<size_t>(count) * 4 * sizeof(int32_t));
        for (int i = 0; i < count; ++i, at += 4 * sizeof(int32_t)) {
            const int32_t prices[4] = {bars[i].open, bars[i].high, bars[i].low, bars[i].close};
            std::memcpy(at, prices, sizeof prices);
        }
    }
    void Bytes(const void* p, size_t n) { std::memcpy(Room(n), p, n); }
    // `n` more bytes at the key's end for the caller to write (the key keeps its capacity from
    // paint to paint: once made, a pane's key costs no allocation).
    unsigned char* Room(size_t n) {
        const size_t at = key_.size();
        key_.resize(at + n);
        return key_.data() + at;
    }

private:
    std::vector<unsigned char>& key_;
};

// A line type whose item at one bar may draw far left of that bar, or whose pixels elsewhere
// follow the last value: the layer is then drawn whole whenever the last bar changes.
bool ReachesLeft(int type) { return type == 13 || type == 24; }

}  // namespace

// Everything the layer's pixels follow from. The last bar's records and line values are left
// out when nothing drawn elsewhere follows them, so that a tick finds the key unchanged.
void quorChartBase::LayerKey(std::vector<unsigned char>& key) const {
    KeyWriter k(key);
    const int bars = std::max(0, std::min(barCount, capacity));
    const int lines = std::max(0, std::min(lineCount, kChartLineMax));
    bool wholeSeries = fillArea != 0 || segmentRecords != nullptr;
    for (int m = 0; m < lines; ++m) {
        wholeSeries = wholeSeries || ReachesLeft(drawTypes[m]) ||
                      (lineRegions[m].lastValueLabel && (drawTypes[m] == 0 || drawTypes[m] == 20));
    }
    const int kept = wholeSeries ? bars : std::max(0, bars - 1);

    k.Put(penGeneration_);
    k.Put(quorwb::g_defaultGuiFont);
    k.Put(barTextFont.get());
    k.Put(uwpEnv.textColor);
    const int scalars[] = {width, height, marginLeft, marginRight, marginTop, marginBottom, titleHeight,
                           static_cast<int>(backColour), static_cast<int>(plotColour), static_cast<int>(splitColour),
                           static_cast<int>(areaColour), fillArea, fillAreaLine, splitSlot, slotCount, fixedGridCount,
                           evenGridCount, hGridCount, useGridSlots, dataKind, overlayCount, paneKind, priceDecimals,
                           barLayout, static_cast<int>(upColour), static_cast<int>(downColour),
                           static_cast<int>(flatColour), barCount, lineCount, capacity, clampTimeLabels, firstBar,
                           zoomLevel, period, overlayBufferCount, kept};
    k.Put(scalars);
    k.Put(gridSlots);
    k.Put(lineColours);
    k.Put(secondColours);
    k.Put(fillColours);
    k.Put(drawTypes);
    const double scale[] = {barWidth, barGap, valueMax, valueMin, baseValue};
    k.Put(scale);
    for (const tagChartLineRegion& r : lineRegions) {
        const int flags[] = {r.shown, r.highlighted, r.lastValueLabel, r.regionEnabled};
        k.Put(flags);
    }
    const int times = std::max(0, std::min(timeLabelCount, kChartTimeLabelMax));
    k.Put(timeLabelCount);
    for (int i = 0; i < times; ++i) {
        k.Put(timeLabels[i].slot);
        k.Put(timeLabels[i].colour);
        k.Put(timeLabels[i].label);
    }
    k.Put(valueLabelCount);
    k.Put(evenLabelCount);
    const int values = std::max(0, std::min(std::max(valueLabelCount, evenLabelCount), kChartValueLabelMax));
    for (int i = 0; i < values; ++i) {
        k.Put(valueLabels[i].value);
        k.Put(valueLabels[i].colour);
        k.Put(valueLabels[i].left);
        k.Put(valueLabels[i].right);
    }

    // The bars are read only by the series of a price pane (candles, bars, close lines) and by
    // lines coloured like the main bars, from the records of the pane's data kind; a pane that
    // draws neither follows them in nothing.
    bool readsBars = paneKind == kPaneKindCandles || paneKind == kPaneKindBars || paneKind == kPaneKindCloseLine;
    for (int m = 0; m < lines; ++m) readsBars = readsBars || drawTypes[m] == 10;
    const bool minute = dataKind == kPaneDataMinute;
    const int overlays = std::max(0, std::min(overlayCount, kChartOverlayMax));
    k.Put(readsBars);
    if (readsBars) {
        if (minute) k.Prices(mainMinute, kept);
        else k.Prices(mainDaily, kept);
        for (int h = 0; h < overlays; ++h) {
            if (minute) k.Prices(PaneBarBuffers[h].shownMinute, kept);
            else k.Prices(PaneBarBuffers[h].shownDaily, kept);
        }
    }
    k.Records(candleRecords, kept);
    k.Records(segmentRecords, kept);
    k.Records(barDirection, std::min(kept, kChartDirectionMax));
    for (int m = 0; m < kChartLineMax; ++m) {
        const double* line = ChartOutputLine[m];
        const int type = drawTypes[m];
        if (!line || (type != 0 && type != 20 && type != 1)) {
            k.Records(line, kept);
            continue;
        }
        // A line or dots follow from where the points fall, not from the last bits of the values:
        // a moving average kept as a running sum moves those of every point with the last value.
        k.Put(kept);
        unsigned char* at = k.Room(static_cast<size_t>(kept) * sizeof(int));
        const chartpane::ValueRows rows(*this);
        for (int i = 0; i < kept; ++i) {
            const double v = line[i];
            const int y = !chartpane::Valid(v) ? INT_MIN : v == 0 ? INT_MIN + 1 : rows(v);
            std::memcpy(at + static_cast<size_t>(i) * sizeof y, &y, sizeof y);
        }
    }
}

// The left edge of what the last bar can change: its own columns, and the line segments that
// come to it from the bar before, widened by the widest pen a renderer uses (5 pixels).
int quorChartBase::LastBarStripLeft() const {
    const int bars = std::max(0, std::min(barCount, capacity));
    const int last = bars - 1;
    int left = std::min(BarLeftX(last), LinePointX(last));
    if (last > 0) left = std::min(left, std::min(BarCenterX(last - 1), LinePointX(last - 1)));
    return std::max(0, left - 6);
}

// The pixels of `r` (within the picture) between the picture and `under`, one way or the other.
void quorChartBase::KeepUnder(const RECT& r) {
    uint32_t* bits = layer_.Pixels();
    const RECT all{0, 0, width, height};
    if (!bits || !::IntersectRect(&underRect_, &r, &all)) {
        underRect_ = RECT{};
        return;
    }
    const int w = underRect_.right - underRect_.left;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(underRect_.bottom - underRect_.top);
    // A large keep (a drawing across the pane) is not held on to once the overlay shrinks again.
    if (under_.capacity() / 2 > n) std::vector<uint32_t>(n).swap(under_);
    else under_.resize(n);
    ::GdiFlush();
    uint32_t* to = under_.data();
    for (int y = underRect_.top; y < underRect_.bottom; ++y, to += w)
        std::memcpy(to, bits + static_cast<ptrdiff_t>(y) * width + underRect_.left, sizeof(uint32_t) * w);
}

void quorChartBase::PutBackUnder() {
    uint32_t* bits = layer_.Pixels();
    if (!bits || ::IsRectEmpty(&underRect_)) return;
    const int w = underRect_.right - underRect_.left;
    ::GdiFlush();
    const uint32_t* from = under_.data();
    for (int y = underRect_.top; y < underRect_.bottom; ++y, from += w)
        std::memcpy(bits + static_cast<ptrdiff_t>(y) * width + underRect_.left, from, sizeof(uint32_t) * w);
}

void quorChartBase::DrawLayered(HDC target) {
    // The layer is the picture: the pane's other picture is not needed.
    picture_.Drop();
    // What was drawn over the layer since the last paint began its overlay: the overlay itself
    // and whatever a module drew there since (the picture keeps count).
    RECT since{};
    HDC before = layer_.dc();
    const UINT sinceFlags = before ? ::GetBoundsRect(before, &since, 0) : 0;
    // Every paint leaves the picture counting (some systems do not report it as enabled).
    const bool sinceKnown = before && sinceFlags != 0 && (sinceFlags & DCB_DISABLE) == 0;
    bool made = false;
    HDC dc = layer_.Get(target, width, height, &made);
    if (!dc || !layer_.Pixels()) {
        // Nothing to paint into: the pane shows nothing rather than a stale or partial picture.
        DropMemoryDC();
        return;
    }
    LayerKey(nextLayerKey_);
    // The strip is worked out only for panes whose bars sit side by side: spread lines move
    // every point with the slot count, which the key holds, but their columns are not the bars'.
    const int bars = std::max(0, std::min(barCount, capacity));
    bool lastOnly = layerValid_ && !made && barLayout && bars > 0 && nextLayerKey_ == layerKey_;
    layerKey_.swap(nextLayerKey_);
    // The layer shows again once what lies over it is taken off: only when all of that lies
    // within the pixels kept before it was drawn. Otherwise the layer is drawn whole.
    RECT over{};
    const bool overKnown = sinceKnown && !made;
    if (overKnown && (sinceFlags & DCB_SET)) {
        const RECT all{0, 0, width, height};
        if (!::IntersectRect(&over, &since, &all)) over = RECT{};
    }
    if (lastOnly) {
        RECT both{};
        lastOnly = overKnown && (::IsRectEmpty(&over) || (::UnionRect(&both, &over, &underRect_) &&
                                                          ::EqualRect(&both, &underRect_)));
        if (lastOnly) PutBackUnder();
    }

    if (quorwb::g_defaultGuiFont) ::SelectObject(dc, quorwb::g_defaultGuiFont);
    ::SetBkMode(dc, TRANSPARENT);
    if (lastOnly) {
        ::IntersectClipRect(dc, LastBarStripLeft(), 0, width, height);
        ++lastBarPaints;
    }
    PaintBeneath(dc);
    layerValid_ = 1;
    ::SelectClipRgn(dc, nullptr);

    // The overlay goes on the layer itself, in the state the layer's steps left the DC in. What
    // it covers is kept first: the rows the last overlay (and what was drawn since) took, or
    // nothing when that is not known (a fresh layer): a copy of the whole picture would cost
    // as much as drawing it again. An overlay that reaches beyond what was kept leaves the
    // layer to be drawn whole next time.
    RECT keep{};
    if (overKnown) keep = ::IsRectEmpty(&over) ? RECT{} : RECT{0, over.top - 2, width, over.bottom + 2};
    KeepUnder(keep);
    ::SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ENABLE);
    PaintOver(dc);
    ::BitBlt(target, blitX, blitY, width, height, dc, 0, 0, SRCCOPY);
}
