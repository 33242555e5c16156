#pragma once
// CCaptureWnd: the full-screen window of a capture. It shows the grey copy of the screen, the
// area the user drags in colour, and under it the cancel, save and finish buttons; it copies
// the area to the clipboard or saves it as a BMP file.
//
// Life: the window lives as long as the program. While a capture is up it covers the whole
// screen above every other window. Enter copies the area and hides the window without ending
// the program; a low-level keyboard hook (installed with the window, removed with it) then lets
// Ctrl+Shift+D start the next capture; a notification-area icon, there while the program runs,
// offers 退出. Every other
// way of finishing (double click, finish, cancel, save, Esc, Ctrl+Alt+Q) destroys the window,
// which ends the program.
#include <memory>

#include "CxSkinButton.h"
#include "ScreenCopies.h"
#include "mfcshim.h"

class CCaptureWnd : public CWnd {
public:
    CCaptureWnd();
    ~CCaptureWnd() override;

    // Registers the window class (once) and creates the hidden window, which takes the first
    // capture as it is created; false when either fails.
    BOOL CreateCaptureWindow(HINSTANCE instance);
    // Shows the capture taken last over the whole screen and gives it the keyboard.
    void ShowCapture();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSave();
    afx_msg void OnCancelCapture();
    afx_msg void OnFinish();
    afx_msg void OnTrayExit();
    afx_msg void OnCaptureStart();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);

    bool TakeCapture();
    // Draws `area` of the client as it looks now: the grey copy, the selection in colour with
    // its outline.
    void Compose(HDC target, const RECT& area);
    // Copies the selection to the clipboard and ends the capture; the window stays.
    void CopyToClipboard();
    // Hides the window and lets go of the copies and the buttons; the program keeps running.
    void EndCapture();
    void MakeButtons();
    void DestroyButtons();
    RECT Selection() const;
    void InvalidateSelection(const RECT& before);
    void ShowTrayIcon(bool show);
    // Runs a modal dialog with the keyboard hook holding back Esc, which would destroy this
    // window under the dialog.
    template <class Fn>
    auto RunModal(Fn fn) -> decltype(fn());

    capture::ScreenCopies copies_;
    quor::unique_hbitmap backBitmap_;   // the off-screen picture a paint is composed in
    quor::unique_hdc backDc_;
    POINT start_{0, 0};
    POINT end_{0, 0};
    bool selecting_ = false;
    bool selected_ = false;
    bool capturing_ = false;
    bool modal_ = false;
    bool trayShown_ = false;
    HHOOK hook_ = nullptr;
    std::unique_ptr<CxSkinButton> cancel_;
    std::unique_ptr<CxSkinButton> save_;
    std::unique_ptr<CxSkinButton> finish_;
};
