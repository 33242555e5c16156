#pragma once
// The workspace a user keeps open through a trading day, for the soak and the whole-program
// benchmark: three quote lists (the A-share list, a futures list, the precious-metals list)
// and five charts (minute chart and K-line of a stock and of a futures contract, minute chart of
// a precious metal), on the main view and on enlarged pages opened from it, all through posted
// clicks and keys. A page not in front gives its live subscriptions back, as the user's hidden
// pages do; ShowPage brings one to the front with a click on its tab.
#include <windows.h>

#include <string>
#include <vector>

struct WorkspaceWindow {
    std::wstring what;   // "A-share list", "futures K-line", ...
    HWND window;         // the module window that subscribes (a list or a chart)
    int page;            // the page it lives on (100: the main view)
};

struct Workspace {
    std::vector<WorkspaceWindow> windows;  // the three lists and five charts, those that opened
};

// Opens the lists and charts on the main frame, saying on the console what each step did (and
// keeping a picture of the frame after each in `shots`, a folder, unless it is empty).
Workspace OpenWorkspace(HWND frame, const std::wstring& home, const std::wstring& shots = L"");
// Brings `page` to the front: the main view's fixed tab or the page's tab in the tab bar.
bool ShowPage(HWND frame, const std::wstring& home, int page);
// Brings the window's page to the front and, on a page that shows one chart at a time, the
// window's chart (F5). False when the window is not shown after all.
bool ShowWorkspaceWindow(HWND frame, const std::wstring& home, const WorkspaceWindow& window);
// The page in front: the page window that is shown (0: none of them).
int PageInFront(HWND frame);
