#pragma once
// The floating palette of chart drawing tools ("画线工具"). It draws nothing itself: a tool button
// arms the tool in the drawing state of the common data (armed, tool, delete-current), which the
// chart panes read at the user's next click into a chart, and marks the pressed button; the mark
// goes back to the pointer button once a chart has finished (armed back to 0, CheckToolButton
// with no button from the main frame's 500 ms timer). The colour button opens the colour picker.
// Made once, hidden, by the main frame (modeless dialog 318, no parent); the object deletes
// itself with its window.
#include "CDialog.h"
#include "ViewsWiring.h"
#include "quorguibase.h"

// The palette as the main frame's (ViewsWiring.h): made hidden at the frame's creation with the
// frame as its target, its mark checked on the frame's 500 ms tick.
void wireDrawPalette(ViewsWiring& wiring);

class CDrawLinePopupDlg : public CDialog {
public:
    enum { IDD = 318 };
    CDrawLinePopupDlg();

    BOOL CreatePalette();
    // The window that receives WM_DRAW_TOOL_COMMAND (0, 0) for "删除所有画线" (the main frame).
    void SetTarget(HWND target) { m_target = target; }
    // The palette's screen rectangle used while it is dragged (the main frame fills it after
    // creation).
    void SetWindowRect(const RECT& rect) { m_windowRect = rect; }

    // Marks `button` (the tool just chosen); with null, moves the mark back to the pointer button
    // once no tool is armed.
    void CheckToolButton(SkinPlugin* button);
    SkinPlugin* CheckedButton() const { return m_checked; }
    // The tool a palette button writes (1..20; tool 8 has no button), 0 for others.
    static int ToolOfButton(const wchar_t* name);

    // Where the colour picker goes: above the palette's client rectangle `client` (screen
    // coordinates), or below it when there is no room above the screen's top.
    static POINT PickerPosition(const RECT& client);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMove(int x, int y);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    static const SkinEventRow<CDrawLinePopupDlg> kSkinEvents[];
    LRESULT OnDeleteAll(SkinPlugin* button, int, int);
    LRESULT OnTool(SkinPlugin* button, int, int);
    LRESULT OnDeleteCurrent(SkinPlugin* button, int, int);
    LRESULT OnColour(SkinPlugin* button, int, int);
    LRESULT OnClose(SkinPlugin* button, int, int);
    LRESULT OnBackDown(SkinPlugin* button, int, int);
    LRESULT OnBackUp(SkinPlugin* button, int, int);

    SkinPlugin* m_checked = nullptr;
    HWND m_target = nullptr;
    POINT m_press = {};
    POINT m_last = {};
    int m_dragging = 0;
    RECT m_windowRect = {};
};
