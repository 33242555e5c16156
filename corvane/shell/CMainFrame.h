#pragma once
// corvane's top-level window and the owner of the market-data session. The application creates
// it after a successful login. It attaches the skin window "mainframe", shows one page at a time
// in its page host with the open pages as vertical tabs (PageTabs.h), keeps the bottom index bar
// live (BottomBar.h), runs the live session's threads (LiveSession.h), shows the connection state
// and the time in its status bar, can hide itself in the notification area, and tears the
// session down when it is destroyed.
//
// It is the window that receives every reply naming no window (WM_SOCKET_DATA), the status
// messages (WM_STATUS_TEXT), the re-login reply (WM_RELOGIN_REPLY) and the ticks of its own
// subscriptions (WM_SUBSCRIBE_DATA_MAINFRAME). Everything runs on the UI thread.
//
// Teardown, once and in this order (TearDownSession, at WM_DESTROY while the window still
// exists): the page windows and the main view go; the communication thread is stopped; the
// session's threads are stopped; the frames still queued for the frame are released; the three
// stores are deleted (the common-data store saves the user's settings as it goes); the session's
// login reply is dropped; the window library's shared images are released.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <map>
#include <string>

#include "BottomBar.h"
#include "CFrameWnd.h"
#include "FramePlacement.h"
#include "LiveSession.h"
#include "PageTabs.h"
#include "PageViews.h"
#include "ViewsWiring.h"
#include "WorkspaceFrame.h"
#include "quorguibase.h"

// The main frame's window (null while there is none): status senders and the bottom bar's owner.
extern HWND g_mainFrameWnd;
// Local clock values, refreshed each second by the frame.
extern long g_secondsOfDay;      // seconds since midnight
extern long g_localDate;         // YYYYMMDD
extern long g_localTime;         // HHMMSS
extern long g_localTimeMs;       // HHMMSSmmm: hour x 10,000,000 + minute x 100,000 + second x 1000 + ms
extern long g_minutesOfDay;      // minutes since midnight

// Timers of the frame.
constexpr UINT_PTR kClockTimer = 1;         // 1000 ms: the clock values and text
constexpr UINT_PTR kStartupTimer = 2;       // 5000 ms, killed at its first tick
constexpr UINT_PTR kPaletteTimer = 3;       // 500 ms: the drawing palette's checked tool
// The notification-area icon and its menu.
constexpr UINT kTrayIconId = 128;
constexpr UINT kTrayOpenCommand = 32773;    // "打开主面板"
constexpr UINT kTrayExitCommand = 32774;    // "退出"

class CMainFrame : public CFrameWnd, public WorkspaceFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- pages ----
    // Opens or selects the page's tab, then shows the page.
    void OpenPageTab(const std::wstring& title, int pageId);
    // Shows the page in the page host (creating its window on first use).
    void SelectPage(int pageId) override;
    // Creates the window of a page: 1 created, 0 failed (nothing kept).
    int CreatePageWindow(SkinPlugin* placeholder, int pageId);
    // The close button of a tab was clicked: the tab and its page go; a neighbouring tab's page
    // is shown when the closed one was.
    void ClosePageTab(SkinPlugin* closeButton);
    // A market-data page: id 1000 when `reuse`, else the next enlarged-page id. Returns the page
    // id, 0 when no id is free.
    int OpenEnlargedPage(const std::wstring& title, bool reuse, bool list) override;
    // Web pages 1 and 2 only: opens or selects the tab and shows `address` there.
    void OpenHtmlPage(const std::wstring& title, int pageId, const std::wstring& address) override;
    // Deletes a web page (below 100) or a market-data page (1000..9999): 1 when found.
    int ClosePage(int pageId) override;
    // Closes every page but the main view's and shows page 100.
    void CloseAllPages();
    // Detached pages (a tab dragged out into a window of its own).
    void AddIndependentWindow(int pageId, HWND window) override { m_detached[pageId] = window; }
    void RemoveIndependentWindow(int pageId) override { m_detached.erase(pageId); }
    // The window keys and drawing-tool commands go to: the active module of the page in front.
    HWND CurrentPageWindow() const;
    int CurrentPageId() const override { return m_currentPage; }
    HWND PageWindow(int pageId) const override;
    HWND FrameWindow() const override { return m_hWnd; }
    HWND DrawPaletteWindow() const override;
    CPageView* MainView() const { return m_mainView; }

    // ---- notification area ----
    // Puts the frame where the user's configuration says it stood when the program was last
    // left (FramePlacement.h), fitted onto a monitor, and gives the command to show it with
    // (SW_SHOWMAXIMIZED or SW_SHOW). Nothing saved: the frame stays where it is.
    int RestorePlacement();
    // What is saved when the frame goes: its normal rectangle and whether it is maximised.
    FramePlacement Placement() const;
    // Out of the maximised state, back to the rectangle the frame had before it.
    void RestoreFromMaximized();

    void HideToTray();
    void ShowFromTray();
    void RemoveTrayIcon();
    bool InTray() const { return m_inTray; }

    const std::wstring& ClockText() const { return m_clockText; }
    // The tab a left press in the tab bar picked as the one a drag would take (null: none).
    SkinPlugin* DragCandidate() const { return m_dragCandidate; }
    LiveSession& Live() { return m_live; }
    BottomBar& Bottom() { return m_bottom; }

    // The session's upgrade notice: shown at once, or, while the keyboard wizard's popup is up,
    // as soon as it has gone.
    void ShowUpgradePrompt(const std::wstring& text);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketData(WPARAM wParam, LPARAM lParam);
    LRESULT OnReloginReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    LRESULT OnMainframeCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnListTitle(WPARAM wParam, LPARAM lParam);
    LRESULT OnSubscribeDataMainframe(WPARAM wParam, LPARAM lParam);
    LRESULT OnLiveBlock(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawToolCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnCloseButton(SkinPlugin*, int, int);
    LRESULT OnMaxRestore(SkinPlugin*, int, int);
    LRESULT OnMinimize(SkinPlugin*, int, int);
    LRESULT OnTitlePageButton(SkinPlugin*, int, int);
    LRESULT OnCloseAll(SkinPlugin*, int, int);
    LRESULT OnCapture(SkinPlugin*, int, int);
    LRESULT OnClearCache(SkinPlugin*, int, int);
    LRESULT OnHelpFile(SkinPlugin*, int, int);
    LRESULT OnOnlineService(SkinPlugin*, int, int);
    LRESULT OnTabChosen(SkinPlugin*, int, int);
    LRESULT OnTabClose(SkinPlugin*, int, int);
    LRESULT OnServiceCenter(SkinPlugin*, int, int);
    LRESULT OnServiceMenuItem(SkinPlugin*, int, int);
    LRESULT OnNoAction(SkinPlugin*, int, int);
    LRESULT OnSearchChanged(SkinPlugin*, int, int);
    LRESULT OnAbout(SkinPlugin*, int, int);
    LRESULT OnHotKeyHelp(SkinPlugin*, int, int);
    LRESULT OnFeedback(SkinPlugin*, int, int);
    static const SkinEventRow<CMainFrame> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    void ShowUser();
    void RefreshClock();
    void SetConnectionState(bool connected);
    void ShowPageInHost(HWND window);
    void TearDownSession();
    void ReleaseQueuedFrames(HWND frame);
    void RestoreSearchHint();
    // A prompt run from a handler of the frame. A close that arrives meanwhile (the tray menu's
    // exit) waits until the prompt has returned, so that no handler returns into a freed frame.
    int RunPrompt(const std::wstring& text, bool confirm);

    HICON m_icon = nullptr;
    std::map<int, CHtmlView*> m_htmlPages;        // 1..99
    std::map<int, CPageView*> m_marketPages;      // 1000..9999
    CPageView* m_mainView = nullptr;              // page 100
    std::map<int, HWND> m_detached;               // page id -> its own window
    int m_nextPageId = kFirstEnlargedPageId;
    int m_currentPage = 0;
    SkinPlugin* m_dragCandidate = nullptr;
    POINT m_dragFrom = {};
    std::wstring m_clockText;
    wchar_t m_statusMessage[256] = {};
    bool m_linkLost = false;   // the communication thread reported a loss and no re-login since
    LiveSession m_live;
    BottomBar m_bottom;
    bool m_inTray = false;
    bool m_tornDown = false;
    // The frame's rectangle the last time it was neither maximised nor minimised, and whether
    // it was maximised before it was minimised (a minimised frame no longer says).
    RECT m_normalRect = {};
    bool m_zoomed = false;
    HWND m_hwndForTeardown = nullptr;
    int m_promptDepth = 0;
    bool m_closeDeferred = false;
    std::wstring m_upgradePending;
};
