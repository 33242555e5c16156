#pragma once
// CWnd: a C++ object bound to a window handle.
//
// Binding: a window created through Create/CreateEx is bound (and subclassed) while it is being
// created, before WM_NCCREATE, so the object's message map sees every message; a window made
// elsewhere is bound with SubclassWindow (messages go through the object) or Attach (the object
// only names the window). Bound objects are "permanent": the process-wide handle map finds them
// with FromHandlePermanent. FromHandle also finds them, and for any other window returns a
// temporary object that lives until the thread's next idle time (or DeleteTempMap).
//
// Messages: AfxWndProc -> WindowProc (virtual) -> OnWndMsg, which routes WM_COMMAND to
// OnCommand, WM_NOTIFY to OnNotify, lets owner-drawn controls draw, measure, compare and delete
// their items themselves (OnChildNotify, reflection as WM_REFLECT_BASE + message) and looks everything else up in the message map chain; what no entry handles goes to
// DefWindowProc (the window's original procedure). Handlers that want the default behaviour
// call the base handler (CWnd::OnSize ...) or Default().
//
// Teardown: after WM_NCDESTROY the window procedure is restored, the handle leaves the map,
// m_hWnd becomes null and PostNcDestroy runs last (frames and views delete themselves there).
// If the application's main window goes, the thread's message loop is told to quit.
#include "CCmdTarget.h"
#include "CDC.h"
#include "CRect.h"
#include "CString.h"

// <windowsx.h> names a macro after the member function below.
#undef SubclassWindow

class CDataExchange;
struct CCreateContext;
class CFrameWnd;

class MFCSHIM_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() noexcept;
    ~CWnd() override;   // destroys a window that is still bound to this object
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // Z-order places for SetWindowPos (&CWnd::wndTopMost ...).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Creation. A null class name means the default class ("MfcShimWnd": CS_DBLCLKS, arrow
    // cursor, no background). Create makes a child window (WS_CHILD is added).
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Binding of windows made elsewhere. All fail when the handle is null, already bound to an
    // object, or this object already has a window.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    static CWnd* FromHandle(HWND hWnd);            // permanent or temporary; null for null
    static CWnd* FromHandlePermanent(HWND hWnd);   // null unless bound to an object
    static void DeleteTempMap();                    // frees this thread's temporary objects

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }
    operator HWND() const noexcept { return m_hWnd; }

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A control's chance to handle an owner-draw message (WM_DRAWITEM, WM_MEASUREITEM,
    // WM_COMPAREITEM, WM_DELETEITEM) its parent received about it, before the parent's own map.
    // The default reflects it: ReflectChildNotify.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Looks the owner-draw message up in this control's own map as WM_REFLECT_BASE + message
    // (ON_WM_DRAWITEM_REFLECT ...); TRUE when an entry took it, and *pResult is its result.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    // Sends the message being handled now to the default procedure.
    LRESULT Default();
    // Offers a message to PreTranslateMessage of every bound window from pMsg->hwnd up to (and
    // including) hWndStop, or up to the first window of another thread; TRUE when one of them
    // took it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // Dialog data exchange (see CDataExchange.h).
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Common wrappers.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    void SetDlgItemText(int nID, LPCWSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetWindowText(LPCWSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    BOOL IsChild(const CWnd* pWnd) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // The window's device context for the client area (GetDC) or the whole window with its frame
    // (GetWindowDC), as a temporary CDC of this thread (freed at idle time, like FromHandle's
    // windows); the DC itself goes back with ReleaseDC. Null when no DC could be had.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    // The desktop window (a temporary object): the parent of popups that live on the desktop.
    static CWnd* GetDesktopWindow();

protected:
    // Default handlers, reached through the message-map entries of derived classes; each does
    // the window's default processing of the message being handled.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseLeave();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);

    WNDPROC m_pfnSuper = nullptr;   // the window's own procedure while subclassed

    DECLARE_MESSAGE_MAP()

private:
    explicit CWnd(HWND hWndPlace) noexcept;   // the z-order places
    // The bound control an owner-draw message is about; null for menus and other messages.
    CWnd* OwnerDrawnChild(UINT message, LPARAM lParam) const;
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct CWndInternals;
    bool temporary_ = false;
};

// The window procedure of every bound window.
MFCSHIM_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Offers a message to the thread's application object (or, without one, to the bound windows
// from its target upwards) before it is dispatched.
MFCSHIM_API BOOL AfxPreTranslateMessage(MSG* pMsg);
// Gets, pre-translates and dispatches one message; FALSE on WM_QUIT (which is left for the
// caller to re-post; it is copied to pQuit when given).
MFCSHIM_API BOOL AfxPumpMessage(MSG* pQuit = nullptr);
// Registers the comctl32 classes dialogs and controls use (tree view, tooltips) once.
MFCSHIM_API void AfxInitCommonControls();

// Name of the default window class and of the frame and view class.
#define AFX_WND_CLASS L"MfcShimWnd"
#define AFX_FRAME_CLASS L"MfcShimFrameOrView"
