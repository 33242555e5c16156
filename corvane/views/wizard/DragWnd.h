#pragma once
// Dragging a page tab of the main frame's tab bar. While a tab is dragged a layered window
// (CDragWnd) follows the mouse: over the tab bar it shows only the tab and slides along the bar
// (a drop there re-orders the tabs); elsewhere it shows a small window around the tab (a drop
// there detaches the page into a top-level window of its own, CIndependentWnd, which hosts the
// page until it is closed or returned to the tab bar).
//
// The main frame owns the tabs, the page windows and the map of detached pages; both windows
// reach it through TabDragHost. The frame starts a drag by filling CDragWnd (grab offset, bar
// rectangle, SetTab), showing it topmost and giving it the mouse capture.
#include <windows.h>

#include <string>

#include "CWnd.h"
#include "quorguibase.h"

// What the drag windows ask of the main frame.
class TabDragHost {
public:
    virtual ~TabDragHost() = default;
    // A drop over the tab bar at a screen point: the dragged tab moves there.
    virtual void DropDraggedTab(POINT screen) = 0;
    // The window of the page being dragged (null: none).
    virtual HWND GetDraggedPageWindow() = 0;
    virtual void AddIndependentWindow(int pageId, HWND window) = 0;
    virtual void RemoveIndependentWindow(int pageId) = 0;
    // The dragged page left the tab bar for a window of its own: its tab goes, its page stays.
    virtual void DetachDraggedTab() = 0;
    virtual int ClosePage(int pageId) = 0;
    // A detached page comes back: its tab again, with the caption it had, and its window.
    virtual void RestorePage(int pageId, HWND pageWindow, const std::wstring& caption) = 0;
    // The window page windows are children of while they are in the tab bar's host.
    virtual HWND PageHostWindow() = 0;
};

constexpr int kDetachedWidth = 1225;
constexpr int kDetachedHeight = 657;

class CDragWnd : public CWnd {
public:
    // Creates the hidden layered window, owned by `owner` (the main frame: it goes with it);
    // `host` outlives it.
    BOOL CreateDragWnd(TabDragHost* host, HWND owner);

    // Where the cursor held the tab when the drag began, in the tab's coordinates.
    void SetGrab(int x, int y) {
        m_grabX = x;
        m_grabY = y;
    }
    // The tab bar's rectangle on the screen.
    void SetTabBarRect(const RECT& r) { m_tabBar = r; }
    // The dragged tab: its page id, caption and checked state go to the tab copy.
    void SetTab(int pageId, const std::wstring& caption, bool checked);

    bool TabMode() const { return m_tabMode != 0; }
    // How many times the look changed (each change repaints once).
    int LookChanges() const { return m_lookChanges; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

private:
    void ShowTabLook();
    void ShowWindowLook();
    void Detach();

    TabDragHost* m_host = nullptr;
    int m_grabX = 0, m_grabY = 0;
    RECT m_tabBar = {};
    int m_tabMode = 1;
    int m_lookChanges = 0;
    bool m_dropping = false;
};

class CIndependentWnd : public CWnd {
public:
    explicit CIndependentWnd(TabDragHost* host) : m_host(host) {}

    void SetCaption(const std::wstring& text);
    void SetPageId(int pageId);
    int PageId() const;
    void HostPage(HWND page);
    HWND HostedPage() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    LRESULT OnReturnButton(SkinPlugin*, int, int);
    LRESULT OnMaxRestore(SkinPlugin*, int, int);
    // However the window ends (its buttons, the system's close, the frame's exit), the frame
    // hears of it before the page goes.
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    // Once created, the window owns this object: it is deleted with the window.
    void PostNcDestroy() override {
        if (m_ownsSelf) delete this;
    }
    static const SkinEventRow<CIndependentWnd> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    friend class CDragWnd;
    void FitPage();
    // The page closes with this window: the frame forgets the window and closes the page.
    void ClosePageWithWindow();
    TabDragHost* m_host;
    // Clear while a page is hosted and the frame has not yet been told what becomes of it
    // (closed or given back).
    bool m_pageSettled = true;
    bool m_ownsSelf = false;
};
