#pragma once
// CButton: a push button, check box or radio button. An owner-drawn button draws itself in
// DrawItem, called for the WM_DRAWITEM its parent receives.
#include "CWnd.h"

class MFCSHIM_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() noexcept;
    ~CButton() override;

    virtual BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HBITMAP SetBitmap(HBITMAP hBitmap);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
