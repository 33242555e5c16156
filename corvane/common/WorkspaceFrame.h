#pragma once
// What the workspace views ask of the main frame: open a page, enlarge, the drawing palette, and
// the page host's pages as the tab drag moves them. The shell's main frame implements it and makes itself the
// running frame while its window exists; the views reach it through MainWorkspaceFrame() and
// never see the frame's class.
#include <windows.h>

#include <string>

class WorkspaceFrame {
public:
    // The frame's top-level window.
    virtual HWND FrameWindow() const = 0;

    // A market-data page ("放大窗口"): page 1000 when `reuse`, else the next enlarged-page id; it
    // follows the main view (`list`: its list, else its chart). The page id, 0 when none is free.
    virtual int OpenEnlargedPage(const std::wstring& title, bool reuse, bool list) = 0;
    // Web pages 1 and 2: opens or selects the tab and shows `address` there.
    virtual void OpenHtmlPage(const std::wstring& title, int pageId, const std::wstring& address) = 0;

    // The drawing-tool palette the frame made at its start (hidden until a chart's 画线 shows it),
    // null when there is none.
    virtual HWND DrawPaletteWindow() const = 0;

    // ---- pages, for the tab drag and the detached pages ----
    virtual HWND PageWindow(int pageId) const = 0;
    virtual int CurrentPageId() const = 0;
    virtual void SelectPage(int pageId) = 0;
    // Deletes a page: 1 when found.
    virtual int ClosePage(int pageId) = 0;
    // A page dragged out into a window of its own, and back.
    virtual void AddIndependentWindow(int pageId, HWND window) = 0;
    virtual void RemoveIndependentWindow(int pageId) = 0;

protected:
    ~WorkspaceFrame() = default;
};

// The running main frame, null while there is none.
WorkspaceFrame* MainWorkspaceFrame();
// The frame names itself as its window is made and clears itself as it goes (null).
void SetMainWorkspaceFrame(WorkspaceFrame* frame);

// 1 while typing anywhere in the frame starts the code search; a view that handles a key itself
// (a web page, the chart title bar) clears it for that key, and the frame re-arms it as it sees
// the key.
extern int g_keyboardWizardArmed;

// Section "setting" of the system configuration, read when the frame is constructed and changed
// by the close prompt.
extern int bremind;   // 1: ask before closing (default)
extern int bTray;     // 1: closing hides the window in the notification area (default 0)
