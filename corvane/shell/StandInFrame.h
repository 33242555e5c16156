#pragma once
// The window the application opens after a successful login until the real main frame exists:
// a plain dark frame that shows who is logged in, to which server, what reference data the
// login loaded and the state of the connection. It does what the main frame must do for the
// session to run and to end cleanly: it carries the single-instance window property, receives
// the frames and status messages addressed to the main frame (and releases their blocks), and on
// destruction stops the communication thread and deletes the three stores.
#include "CFrameWnd.h"

#include <string>

class CStandInFrame : public CFrameWnd {
public:
    CStandInFrame();
    ~CStandInFrame() override;

    // The lines the frame shows (for tests).
    std::wstring ShownText() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnSocketData(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_connection = L"连接正常";
};
