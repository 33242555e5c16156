#include "workspace.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "driver.h"
#include "quorguibase.h"
#include "quormessages.h"

namespace {

using driverkit::kGridId;
using driverkit::PageView;

constexpr int kMainPage = 100;
constexpr DWORD kLoadMs = 3000;   // a list page or a chart's day to arrive from the server

// One enlarged page, opened with Enter on the main view's stock list: its category (0: the
// stock list it opened on), then the list, or its second row's minute chart, or that chart's
// K-line (F5). A K-line step with category -1 is F5 on the previous step's page, which then
// holds both charts of its instrument, one in front at a time (the tab bar has room for five
// pages besides the main view).
enum class Shows { List, Minute, KLine };
struct PageStep {
    int category;
    Shows shows;
    const wchar_t* what;
};
const PageStep kPageSteps[] = {
    {0, Shows::KLine, L"stock K-line"},
    {4, Shows::List, L"futures list"},
    {4, Shows::Minute, L"futures minute chart"},
    {-1, Shows::KLine, L"futures K-line"},
    {1, Shows::List, L"precious-metals list"},
    {1, Shows::Minute, L"precious-metal minute chart"},
};

std::set<int> PageIds(HWND frame) {
    std::set<int> ids;
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id >= 1000 && id <= 9999) ids.insert(id);
    }
    return ids;
}

HWND ShownList(HWND view) {
    HWND list = ShownChild(view, L"basiclist");
    return list ? list : ShownChild(view, L"basicmutillist");
}

void Settled(HWND frame, DWORD ms) {
    Pump(ms);
    WaitUntilIdle(frame);
}

// Polls `done` for up to `ms` (the terminal works on posted input at its own pace).
template <class Done>
bool Until(Done done, DWORD ms = 5000) {
    const DWORD until = GetTickCount() + ms;
    while (!done()) {
        if ((LONG)(GetTickCount() - until) >= 0) return false;
        Pump(20);
    }
    return true;
}

// Category radios of a view's category bar (skin window "left_list_control_wnd").
const wchar_t* RadioOf(int category) {
    switch (category) {
    case 1: return L"radio_mainframe_index_page_precious_metal";
    case 4: return L"radio_mainframe_index_page_futures";
    case 5: return L"radio_mainframe_index_page_stock";
    default: return nullptr;
    }
}

// The list of a category, chosen with a click on its radio in the view's category bar. A skin
// that shows the bar without that radio leaves the message the radio would post to the view
// (WM_MARKET_CATEGORY) as the way; the console says so. True once the view shows the other list.
bool ChooseCategory(HWND frame, HWND view, const std::wstring& home, int category) {
    const HWND before = ShownList(view);
    auto changed = [&] { return ShownList(view) && ShownList(view) != before; };
    HWND bar = FindWindowExW(view, nullptr, nullptr, L"listcontrol");
    RECT client = {}, at = {};
    bool done = false;
    if (bar && IsWindowVisible(bar) && GetClientRect(bar, &client) &&
        ControlRect(home, L"left_list_control_wnd", RadioOf(category), at, client.right, client.bottom) &&
        at.right > at.left) {
        Click(bar, POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
        done = Until(changed, 2000);
    }
    if (!done) {
        wprintf(L"workspace: no radio of category %d to click: its message posted\n", category);
        PostMessageW(view, WM_MARKET_CATEGORY, (WPARAM)category, 0);
        done = Until(changed);
    }
    Settled(frame, kLoadMs);
    return done;
}

// The second row of the list in front: a click on it (and Enter when `open`).
void SecondRow(HWND grid, bool open) {
    Click(grid, POINT{60, 33 + 33 + 16});
    Pump(300);
    if (open) Key(grid, VK_RETURN);
}

// F5 as the user presses it on the chart in front of the page (it has the keyboard focus): the
// minute chart and the K-line trade places. Where the chart's own window does not take the key,
// it goes the way the views hand keys on (WM_KEY_FORWARD).
bool F5(HWND view) {
    HWND minute = ShownChild(view, L"minute"), history = ShownChild(view, L"history");
    HWND chart = minute ? minute : history;
    if (!chart) return false;
    auto turned = [&] { return !IsWindowVisible(chart); };
    Key(chart, VK_F5);
    if (Until(turned, 1500)) return true;
    PostMessageW(chart, WM_KEY_FORWARD, VK_F5, 0);
    return Until(turned);
}

// Says on the console how a step went and, when `shots` names a folder, keeps what the frame
// shows after it (workspace_<n>.png).
void Report(HWND frame, const std::wstring& shots, const std::wstring& what, bool done) {
    static int step = 0;
    wprintf(L"workspace: open %ls: %ls\n", what.c_str(), done ? L"done" : L"FAILED");
    fflush(stdout);
    if (!shots.empty()) SaveWindow(frame, shots + L"workspace_" + std::to_wstring(++step) + L".png");
}

// Where the tab of each open page lies: the tab bar of the frame's skin laid out on a window of
// the frame's size with one copy of the tab template per page, the newest first, as the frame
// lays its tabs out. Null rectangles for tabs the bar has no room for.
std::vector<RECT> TabRects(HWND frame, const std::wstring& home, size_t pages) {
    std::vector<RECT> rects;
    RECT client;
    GetClientRect(frame, &client);
    const driverkit::SkinMirror mirror(home, L"mainframe", SIZE{client.right, client.bottom}, {}, {},
                                       driverkit::MirrorSize::kAsAttached);
    if (mirror.hwnd()) {
        SkinPlugin* bar = mirror.Plugin(L"layout_mainframe_left_tabbtns");
        SkinPlugin* fixed = mirror.Plugin(L"radio_mainframe_left_tabbtns_index");
        SkinPlugin* templ = mirror.Plugin(L"radio_mainframe_left_tabbtns_template_");
        std::vector<SkinPlugin*> tabs;
        for (size_t i = 0; bar && fixed && templ && i < pages; ++i)
            if (SkinPlugin* tab = Plugin_Clone(templ, bar, fixed)) tabs.push_back(tab);
        for (SkinPlugin* tab : tabs) tab->SetVisible(TRUE);
        if (bar) bar->Relayout();
        RECT barRect = {};
        if (bar) Plugin_GetRect(bar, &barRect);
        for (size_t i = tabs.size(); i-- > 0;) {   // the last clone is the newest page's tab
            RECT r = {};
            Plugin_GetRect(tabs[i], &r);
            if (r.bottom > barRect.bottom || r.bottom <= r.top) r = RECT{};
            rects.push_back(r);
        }
    }
    return rects;
}

}  // namespace

int PageInFront(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (((id >= 1 && id <= 100) || (id >= 1000 && id <= 9999)) && IsWindowVisible(child)) return id;
    }
    return 0;
}

bool ShowPage(HWND frame, const std::wstring& home, int page) {
    RECT at = {};
    if (page == kMainPage) {
        RECT client;
        GetClientRect(frame, &client);
        if (!ControlRect(home, L"mainframe", L"radio_mainframe_left_tabbtns_index", at, client.right, client.bottom))
            return false;
    } else {
        // Tabs of every page the frame holds, web pages included, the newest first.
        std::set<int> open = PageIds(frame);
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            if (id >= 1 && id < 100) open.insert(id);
        }
        // Web pages were opened before the market pages, and market pages in id order: the
        // newest is the highest market page id.
        std::vector<int> newestFirst(open.rbegin(), open.rend());
        std::stable_partition(newestFirst.begin(), newestFirst.end(), [](int id) { return id >= 1000; });
        const auto found = std::find(newestFirst.begin(), newestFirst.end(), page);
        if (found == newestFirst.end()) return false;
        const std::vector<RECT> tabs = TabRects(frame, home, newestFirst.size());
        const size_t index = (size_t)(found - newestFirst.begin());
        if (index >= tabs.size() || tabs[index].bottom <= tabs[index].top) return false;
        at = tabs[index];
    }
    Click(frame, POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    return Until([&] { return PageInFront(frame) == page; });
}

bool ShowWorkspaceWindow(HWND frame, const std::wstring& home, const WorkspaceWindow& window) {
    if (PageInFront(frame) != window.page && !ShowPage(frame, home, window.page)) return false;
    if (IsWindowVisible(window.window)) return true;
    // The other chart of its page is in front: F5 goes between the minute chart and the K-line.
    F5(GetParent(window.window));
    return Until([&] { return IsWindowVisible(window.window) != FALSE; });
}

Workspace OpenWorkspace(HWND frame, const std::wstring& home, const std::wstring& shots) {
    Workspace ws;
    HWND main = PageView(frame, kMainPage);
    if (!main) {
        Report(frame, shots, L"main view", false);
        return ws;
    }
    // The main view in front: the stock list, its second row's minute chart beside it.
    if (PageInFront(frame) != kMainPage && !ShowPage(frame, home, kMainPage)) Report(frame, shots, L"main view in front", false);
    ChooseCategory(frame, main, home, 5);
    HWND mainList = ShownList(main);
    HWND mainGrid = mainList ? GetDlgItem(mainList, kGridId) : nullptr;
    Report(frame, shots, L"A-share list", mainGrid != nullptr);
    if (!mainGrid) return ws;
    ws.windows.push_back({L"A-share list", mainList, kMainPage});
    SecondRow(mainGrid, false);
    Settled(frame, kLoadMs);
    HWND mainMinute = ShownChild(main, L"minute");
    Report(frame, shots, L"stock minute chart", mainMinute != nullptr);
    if (mainMinute) ws.windows.push_back({L"stock minute chart", mainMinute, kMainPage});

    HWND view = nullptr;
    int page = 0;
    for (const PageStep& step : kPageSteps) {
        if (step.category < 0) {
            HWND window = nullptr;
            if (view && PageInFront(frame) == page && F5(view)) {
                Settled(frame, kLoadMs);
                window = ShownChild(view, L"history");
            }
            Report(frame, shots, step.what, window != nullptr);
            if (window) ws.windows.push_back({step.what, window, page});
            continue;
        }
        // Enter on the main view's list opens an enlarged page on that list.
        if (PageInFront(frame) != kMainPage) ShowPage(frame, home, kMainPage);
        const std::set<int> before = PageIds(frame);
        Key(mainGrid, VK_RETURN);
        Settled(frame, kLoadMs);
        page = 0;
        for (int id : PageIds(frame))
            if (!before.count(id)) page = id;
        view = page ? PageView(frame, page) : nullptr;
        if (!view) {
            Report(frame, shots, step.what, false);
            continue;
        }
        if (step.category && !ChooseCategory(frame, view, home, step.category)) {
            Report(frame, shots, step.what, false);
            continue;
        }
        HWND list = ShownList(view);
        HWND grid = list ? GetDlgItem(list, kGridId) : nullptr;
        HWND window = nullptr;
        if (step.shows == Shows::List) {
            window = list;
        } else if (grid) {
            SecondRow(grid, true);   // the list -> the minute chart
            Settled(frame, kLoadMs);
            window = ShownChild(view, L"minute");
            if (window && step.shows == Shows::KLine) {
                F5(view);   // the minute chart -> the K-line
                Settled(frame, kLoadMs);
                window = ShownChild(view, L"history");
            }
        }
        Report(frame, shots, step.what, window != nullptr);
        if (window) ws.windows.push_back({step.what, window, page});
    }
    ShowPage(frame, home, kMainPage);
    return ws;
}
