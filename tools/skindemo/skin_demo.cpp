// A small program that shows the demonstration skin: tabs, a quote list fed by a timer (rows
// cloned from the template, prices in red, green or grey), edits, a check box, a progress bar,
// a menu and a hosted window. With "--screenshot file.png" it draws the window once into a
// bitmap, saves it as PNG and exits.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "quorguibase.h"
#include "screenshot.h"
#include "unique_com.h"
#include "unique_handle.h"

namespace {

const wchar_t kClass[] = L"corvane_skin_demo";
const UINT_PTR kTickTimer = 1;
const int kMaxRows = 12;

HSKINSTYLE g_style = nullptr;

// Ticks move `price`, while `previous` keeps its starting value, so a row's colour shows the
// change against the table's fixed reference, not against the last tick. The first tick takes
// AUT+D from 412.50 to 412.49, and its row is still demo_up because 410.10 is lower.
struct Quote {
    const wchar_t* code;
    const wchar_t* name;
    double price;
    double previous;
};
Quote g_quotes[] = {
    {L"AUT+D", L"黄金延期", 412.50, 410.10}, {L"AGT+D", L"白银延期", 5123, 5140}, {L"XAGUSD", L"现货白银", 23.18, 23.18},
    {L"600000", L"浦发银行", 7.32, 7.30},    {L"000001", L"平安银行", 11.05, 11.12},
};
// The fixed seed gives the same price steps in each run, so the rows filled in during WM_CREATE do
// not vary between pictures.
unsigned g_seed = 12345;
int g_tick = 0;

unsigned NextRandom() {
    g_seed = g_seed * 1103515245u + 12345u;
    // The upper bits are taken because the low bits of such a generator repeat in short cycles.
    // The first call gives 21468, and 21468 % 3 - 1 makes AddTick's first step -1.
    return (g_seed >> 16) & 0x7FFF;
}

const wchar_t* PriceStyle(double price, double previous) {
    if (price > previous) return L"demo_up";
    if (price < previous) return L"demo_down";
    return L"demo_flat";
}

// One tick: the newest quote goes on top of the list as a clone of the row template; the list
// keeps at most kMaxRows cloned rows.
void AddTick(HWND hwnd) {
    SkinPlugin* list = GetPluginByName(hwnd, L"list_demo_quotes");
    SkinPlugin* templ = GetPluginByName(hwnd, L"layout_demo_quote_template_");
    if (!list || !templ) return;
    Quote& q = g_quotes[g_tick++ % (sizeof g_quotes / sizeof g_quotes[0])];
    int step = (int)(NextRandom() % 3) - 1;
    q.price += step * (q.price > 1000 ? 1.0 : 0.01);
    SkinPlugin* row = Plugin_Clone(templ, list, templ);
    if (!row) return;
    wchar_t price[32];
    _snwprintf(price, 32, q.price > 1000 ? L"%.0f" : L"%.2f", q.price);
    // _snwprintf writes no terminator when the text fills the buffer.
    price[31] = 0;
    row->GetChildAt(0)->SetText(q.code);
    row->GetChildAt(1)->SetText(q.name);
    row->GetChildAt(2)->SetText(price);
    row->GetChildAt(2)->SetStyle(PriceStyle(q.price, q.previous));
    Plugin_SetVisible(row, 1);
    // Rows after the template: the first kMaxRows clones stay, older ones go.
    int clones = 0;
    // The scan starts behind the template at index 0. After a deletion `i` stays, because the next
    // child moves into the freed index. Only matching names raise the count, so other children are
    // neither counted nor deleted; a 13th clone makes it 13 > 12 and goes.
    for (int i = 1; i < list->GetChildCount();) {
        SkinPlugin* child = list->GetChildAt(i);
        if (MatchString(L"layout_demo_quote_template_*", child->GetName()) && ++clones > kMaxRows) {
            Plugin_Delete(child);
            continue;
        }
        ++i;
    }
    SkinPlugin* progress = GetPluginByName(hwnd, L"progress_demo_load");
    // g_tick was raised above, so the first tick shows 7. The remainder keeps the value within 0
    // to 100: tick 14 gives 98, tick 15 gives 105 % 101 = 4.
    if (progress) progress->SetCheck((g_tick * 7) % 101);
    SkinPlugin* scroll = GetPluginByName(hwnd, L"scroll_demo_quotes");
    if (scroll) scroll->SetScrollPos((g_tick * 3) % 71);
    Plugin_Redraw(list, 0);
    Plugin_Redraw(progress, 0);
    Plugin_Redraw(scroll, 0);
}

void SetStatus(HWND hwnd, const wchar_t* text) {
    SkinPlugin* status = GetPluginByName(hwnd, L"static_demo_status");
    if (!status) return;
    status->SetText(text);
    Plugin_Redraw(status, 0);
}

LRESULT OnSkinNotify(HWND hwnd, SkinPlugin* control, const SkinNotifyInfo& info) {
    const wchar_t* name = control->GetName();
    switch (info.event) {
    case SKIN_EVENT_CLICK:
        if (MatchString(L"btn_demo_menu", name)) {
            RECT r = control->GetRect();
            POINT at = {r.right - 142, r.bottom};   // the menu (140 wide) ends under the button's right edge
            ::ClientToScreen(hwnd, &at);
            Plugin_TrackPopupMenu(hwnd, g_style, L"demo_menu_wnd", L"menu_demo", at.x, at.y, 0);
        } else if (MatchString(L"btn_demo_ok", name)) {
            SkinPlugin* code = GetPluginByName(hwnd, L"edit_demo_code");
            std::wstring text = L"代码：";
            text += code ? code->GetText() : L"";
            SetStatus(hwnd, text.c_str());
        }
        return 0;
    case SKIN_EVENT_CHECK:
        SetStatus(hwnd, info.param1 ? L"声音提示：开" : L"声音提示：关");
        return 0;
    case SKIN_EVENT_RADIO:
        if (info.param1) SetStatus(hwnd, control->GetText());
        return 0;
    case SKIN_EVENT_LIST_SELCHANGE:
    case SKIN_EVENT_LIST_ACTIVATE: {
        SkinPlugin* row = control->GetSel();
        // Child 1 is the name cell that AddTick fills; a missing selection or a row with fewer
        // cells leaves the status as it was.
        if (row && row->GetChildCount() > 1) SetStatus(hwnd, row->GetChildAt(1)->GetText());
        return 0;
    }
    // Adds the first three quotes as entries when the popup is shown. `after` moves on to the
    // newest clone, so the entries keep the table's order, whereas AddTick inserts behind the
    // template each time and gets the newest first. Remeasure has to follow the loop so that the
    // new entries count.
    case SKIN_EVENT_POPUP_SHOW: {
        HWND popup = control->GetMenuWindow();
        SkinPlugin* templ = GetPluginByName(popup, L"menuitem_demo_stock_template_");
        SkinPlugin* list = GetPluginByName(popup, L"list_demo_menu_stocks");
        SkinPlugin* after = templ;
        for (int i = 0; i < 3 && templ && list; ++i) {
            SkinPlugin* item = Plugin_Clone(templ, list, after);
            if (!item) break;
            item->SetText(g_quotes[i].name);
            item->SetUserData(i);
            Plugin_SetVisible(item, 1);
            after = item;
        }
        control->Remeasure();
        return 0;
    }
    case SKIN_EVENT_MENU_CHOSEN:
        SetStatus(hwnd, control->GetText());
        return 0;
    default:
        return 0;
    }
}

// The program's own window in the skin's hwndobj slot: a plain text panel.
void PaintHosted(HWND hwnd, HDC dc) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    ::SetBkColor(dc, RGB(16, 16, 16));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetTextColor(dc, RGB(128, 128, 128));
    // The old font goes back because the DC may belong to the sender, as in WM_PRINTCLIENT.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::DrawTextW(dc, L"程序自己的窗口（hwndobj）", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
}

LRESULT CALLBACK HostedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        PaintHosted(hwnd, dc);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    // The screenshot code sends WM_PRINT with PRF_CLIENT, which DefWindowProcW turns into this
    // message with the DC in wParam. Without this case the panel's content would be missing from
    // the picture.
    case WM_PRINTCLIENT:
        PaintHosted(hwnd, (HDC)wParam);
        return 0;
    case WM_ERASEBKGND:
        // PaintHosted fills the whole client area itself, so a separate erase would only cause
        // flicker.
        return 1;
    default:
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        // Returning -1 cancels the creation: CreateWindowExW in wWinMain then gives null and the
        // program ends with 1. The lookups by name below depend on the attach.
        if (!WindowManager_Attach(g_style, hwnd, L"demo_wnd")) return -1;
        HWND hosted = ::CreateWindowExW(0, L"corvane_skin_demo_hosted", L"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr,
                                        nullptr, nullptr);
        if (SkinPlugin* slot = GetPluginByName(hwnd, L"hwndobj_demo_host")) slot->PutWindow(hosted);
        // Fills the list before the window is first shown: eight ticks go once through the five
        // quotes and then add the first three again.
        for (int i = 0; i < 8; ++i) AddTick(hwnd);
        ::SetTimer(hwnd, kTickTimer, 500, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kTickTimer) AddTick(hwnd);
        return 0;
    case WM_SKIN_NOTIFY:
        return OnSkinNotify(hwnd, reinterpret_cast<SkinPlugin*>(wParam), *reinterpret_cast<SkinNotifyInfo*>(lParam));
    case WM_DESTROY:
        ::KillTimer(hwnd, kTickTimer);
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A timer callback takes no data of its own, so path, window and result pass between wWinMain and
// ScreenshotTimer through these globals.
const wchar_t* g_shotPath = nullptr;
HWND g_shotWindow = nullptr;
// Stays 2 if the callback never runs, so a skin without the menu button ends with a failing exit
// code.
int g_shotResult = 2;

// Takes one picture: the timer would repeat, so it is killed first by the id the system chose for
// it. With no popup open the window is captured alone.
void CALLBACK ScreenshotTimer(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND popup = SkinTest_ActivePopup();
    if (popup) {
        if (SkinPlugin* item = GetPluginByName(popup, L"menuitem_demo_stock_template_1")) {
            RECT r = item->GetRect();   // the pointer rests on the second watch-list entry
            ::SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
    }
    g_shotResult = testkit::SaveScreenshot(g_shotWindow, g_shotPath, testkit::ShotArea::kClient, popup) ? 0 : 2;
    // Posted rather than sent, so the menu's loop handles the key after this callback has
    // returned.
    if (popup) ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The argument array of CommandLineToArgvW, freed with LocalFree.
struct ArgvTraits {
    using pointer = LPWSTR*;
    static pointer invalid() { return nullptr; }
    static void close(pointer p) { ::LocalFree(p); }
};

// Gives the folder with its trailing backslash: C:\demo\a.exe becomes C:\demo\. On failure or a
// truncated path it is empty, and the skin path is then relative to the current directory.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"";
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
    quor::com_apartment com;   // the skin reads its files and pictures through COM
    int argc = 0;
    quor::unique_handle<ArgvTraits> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc));
    const wchar_t* screenshot = nullptr;
    // The path points into the block `argv` owns, so `argv` has to outlive the capture.
    if (argv && argc >= 3 && wcscmp(argv.get()[1], L"--screenshot") == 0) screenshot = argv.get()[2];

    g_style = LoadStyleW((ProgramFolder() + L"demo_skin\\config.xml").c_str());
    if (!g_style) {
        ::MessageBoxW(nullptr, SkinGetLastError(), L"皮肤加载失败", MB_OK | MB_ICONERROR);
        return 1;
    }
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    ::RegisterClassExW(&wc);
    wc.style = 0;
    wc.lpfnWndProc = HostedProc;
    wc.lpszClassName = L"corvane_skin_demo_hosted";
    ::RegisterClassExW(&wc);
    // WM_CREATE runs inside this call, so the style and both window classes have to be ready
    // before it.
    HWND hwnd = ::CreateWindowExW(0, kClass, L"corvane 皮肤演示", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  640, 420, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    int rc = 0;
    if (screenshot) {
        // Choose the third tab, select a row and check the box so the picture shows those states.
        if (SkinPlugin* tab = GetPluginByName(hwnd, L"radio_demo_tab_3")) SkinTest_Click(tab);
        // Child 0 is the template. After the eight starting ticks the rows below it are quotes 2,
        // 1, 0 of the table, so child 3 is AUT+D.
        if (SkinPlugin* list = GetPluginByName(hwnd, L"list_demo_quotes")) list->SetSel(list->GetChildAt(3));
        if (SkinPlugin* check = GetPluginByName(hwnd, L"chk_demo_sound")) check->SetCheck(1);
        ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(hwnd);
        // With the menu open: a timer inside the menu's loop takes the picture, then closes it.
        g_shotPath = screenshot;
        g_shotWindow = hwnd;
        ::SetTimer(nullptr, 0, 50, &ScreenshotTimer);
        if (SkinPlugin* menuButton = GetPluginByName(hwnd, L"btn_demo_menu")) SkinTest_Click(menuButton);
        // Read only now: the click returns once the menu has closed, and by then the callback has
        // stored its result.
        rc = g_shotResult;
        std::fwprintf(stdout, rc == 0 ? L"saved\n" : L"cannot save the picture\n");
        ::DestroyWindow(hwnd);
    } else {
        ::ShowWindow(hwnd, show);
        MSG msg;
        // Comparing with > 0 ends the loop on the error value -1 as well as on WM_QUIT's 0.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Released last, since the window is attached to this style until it is destroyed.
    ReleaseStyle(g_style);
    return rc;
}
