// quorChartBase: painting.
#include "quorChartBase.h"

#include "quormessages.h"

void quorChartBase::DrawChart(HDC target) {
    if (!target || width <= 0 || height <= 0) return;
    DropMemoryDC();
    memDC_.reset(::CreateCompatibleDC(target));
    memBitmap_.reset(::CreateCompatibleBitmap(target, width, height));
    if (!memDC_ || !memBitmap_) {
        DropMemoryDC();
        return;
    }
    memOldBitmap_ = ::SelectObject(memDC_.get(), memBitmap_.get());
    HDC dc = memDC_.get();
    PaintBackground(dc);
    SendNotify(UWM_PANE_BEFOREDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc));
    DrawGridAndAxes(dc);
    if (drawing_) drawing_->Paint(*this, dc);
    SendNotify(UWM_PANE_AFTERDRAW, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(dc));
    ::BitBlt(target, blitX, blitY, width, height, dc, 0, 0, SRCCOPY);
}

void quorChartBase::PaintBackground(HDC dc) {
    RECT all{0, 0, width, height};
    quor::unique_hbrush brush(::CreateSolidBrush(backColour));
    ::FillRect(dc, &all, brush.get());
}

void quorChartBase::DrawGridAndAxes(HDC) {}
void quorChartBase::RebuildCloseLines() {}
void quorChartBase::PaintSeries(HDC) {}
void quorChartBase::PaintLines(HDC) {}
void quorChartBase::PaintSignals(HDC) {}
void quorChartBase::PaintDragBox(HDC) {}
