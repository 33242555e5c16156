#pragma once
// CScrollView: a view base with a scrolled content size (kept for derived classes; this layer
// does no scrolling of its own).
#include "CSize.h"
#include "CView.h"

class MFCSHIM_API CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() noexcept;
    ~CScrollView() override;
    void SetScrollSizes(int nMapMode, SIZE sizeTotal);
    CSize GetTotalSize() const { return m_totalLog; }
protected:
    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
};
