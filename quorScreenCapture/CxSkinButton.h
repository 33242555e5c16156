#pragma once
// CxSkinButton: an owner-drawn button that draws itself from bitmaps, one for each state
// (normal, pressed, mouse over it, disabled), with its text centred on top and a tooltip.
// Created with BS_AUTOCHECKBOX or BS_AUTORADIOBUTTON it keeps a checked state and acts as a
// check box or radio button while still drawing itself.
//
// The button is drawn by its parent's WM_DRAWITEM, which the framework hands to DrawItem.
#include "mfcshim.h"

#include "quormessages.h"
#include "unique_handle.h"

class CxSkinButton : public CButton {
public:
    CxSkinButton();
    ~CxSkinButton() override;

    // Loads the normal, pressed and hover bitmaps from the program's resources (the normal one
    // also serves when disabled); any of them may be 0. The bitmaps are drawn at their own size.
    void SetSkin(UINT normal, UINT down, UINT over);
    // Resizes the button to its normal bitmap, keeping its place.
    void SizeToNormalBitmap();
    // The tooltip shown while the mouse rests on the button; made on first use.
    void SetToolTipText(LPCWSTR text);
    virtual void SetEnabled(BOOL enable);

    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    bool hovering() const { return hovering_; }
    bool pressed() const { return pressed_; }
    CToolTipCtrl* tooltip() { return tooltipMade_ ? &tooltip_ : nullptr; }

protected:
    void PreSubclassWindow() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRadioInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    enum CheckMode { kPushButton = 0, kCheckBox = 2, kRadio = 4 };
    // Records the check mode the style asks for and makes the style owner-drawn.
    DWORD TakeStyle(DWORD style);
    void RelayToTooltip(UINT message, CPoint point);
    bool CursorOverMe() const;
    void DrawBitmap(HDC dc, HBITMAP bitmap, const RECT& rc) const;
    void UncheckGroupPeers();

    bool checked_ = false;
    int checkMode_ = kPushButton;
    bool hovering_ = false;
    bool pressed_ = false;
    CToolTipCtrl tooltip_;
    bool tooltipMade_ = false;
    quor::unique_hbitmap normal_;
    quor::unique_hbitmap down_;
    quor::unique_hbitmap disabled_;
    quor::unique_hbitmap over_;
    int focusMargin_ = 0;
    COLORREF textColour_;
};
