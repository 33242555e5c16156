#pragma once
// The colour picker of the drawing palette: a grid of 80 colours (skin window "color_select_wnd",
// buttons "btn_color_0" .. "btn_color_79"). A click stores the colour as the drawing colour of the
// common data and paints the anchor button's style with it, then closes the picker. Used as a
// stack object: set position, owner, anchor and current colour, then CreatePicker, which returns
// when the picker has closed.
#include "CNoActivePopupWnd.h"

class CColorSelectWnd : public CNoActivePopupWnd {
public:
    enum { kColours = 80, kPickerId = 2001 };
    static const COLORREF kColourTable[kColours];

    CColorSelectWnd() = default;
    void SetCurrentColor(COLORREF colour) { m_current = colour; }
    COLORREF CurrentColor() const { return m_current; }
    // The table index of a colour, or -1.
    static int IndexOf(COLORREF colour);

    // Topmost tool window, child of the desktop, 10 x 10 until the skin sizes it; runs the popup
    // loop before returning.
    BOOL CreatePicker();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    static const SkinEventRow<CColorSelectWnd> kSkinEvents[];
    LRESULT OnColour(SkinPlugin* button, int param1, int param2);
    COLORREF m_current = 0xFFFF00;
};
