#pragma once
// CFormView: the view base of CHtmlView; remembers the dialog template it was made for.
#include "CScrollView.h"

class MFCSHIM_API CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT nIDTemplate = 0) noexcept;
    ~CFormView() override;
protected:
    UINT m_nIDTemplate;
};
