/*
 * Records the mapping mode and total content size for derived views, touching no scroll bars.
 */
#include "CScrollView.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

CScrollView::CScrollView() noexcept = default;
CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal) {
    m_nMapMode = nMapMode;
    m_totalLog = CSize(sizeTotal);
}
