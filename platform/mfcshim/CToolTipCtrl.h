#pragma once
// CToolTipCtrl: the tooltip control. Tools are (window, id) pairs; text is copied by the control.
#include "CWnd.h"

#include <commctrl.h>

class MFCSHIM_API CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() noexcept;
    ~CToolTipCtrl() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool for the whole window (lpRectTool null) or a rectangle of it.
    BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const;
    void Activate(BOOL bActivate);
    // TTDT_INITIAL, TTDT_AUTOPOP or TTDT_RESHOW.
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    int SetMaxTipWidth(int iWidth);
    int GetMaxTipWidth() const;
    void RelayEvent(LPMSG lpMsg);
    // Colours of the tip's background and text (the control's own, not a theme's).
    void SetTipBkColor(COLORREF clr);
    void SetTipTextColor(COLORREF clr);
    // Hides the tip that is shown now, if any.
    void Pop();
    CString GetText(CWnd* pWnd, UINT_PTR nIDTool = 0) const;
};
