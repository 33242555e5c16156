#include "driver.h"

#include <algorithm>
#include <cwchar>

#include "quorguibase.h"
#include "testkit.h"

namespace {

struct Found {
    const wchar_t* title;
    const wchar_t* property;
    const wchar_t* windowClass;
    HWND hwnd;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM param) {
    auto* f = reinterpret_cast<Found*>(param);
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (f->property && GetPropW(hwnd, f->property) != reinterpret_cast<HANDLE>(1)) return TRUE;
    if (f->windowClass) {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (wcscmp(name, f->windowClass) != 0) return TRUE;
    }
    if (f->title) {
        wchar_t text[128] = {};
        GetWindowTextW(hwnd, text, 128);
        if (wcscmp(text, f->title) != 0) return TRUE;
    }
    f->hwnd = hwnd;
    return FALSE;
}


struct ChildSearch {
    int id;
    const wchar_t* name;
    HWND found;
};
BOOL CALLBACK ChildProc(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<ChildSearch*>(param);
    wchar_t text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    if (GetDlgCtrlID(hwnd) != s->id || wcscmp(text, s->name) != 0) return TRUE;
    s->found = hwnd;
    return FALSE;
}

}  // namespace

void WaitUntilIdle(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process) {
        WaitForInputIdle(process, 5000);
        CloseHandle(process);
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

std::unique_ptr<testkit::DibSurface> ShootScreen(HWND hwnd) {
    RECT r;
    return GetWindowRect(hwnd, &r) ? ShootScreenRect(r) : nullptr;
}

std::unique_ptr<testkit::DibSurface> ShootScreenRect(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return nullptr;
    auto shot = std::make_unique<testkit::DibSurface>(r.right - r.left, r.bottom - r.top);
    HDC screen = GetDC(nullptr);
    BitBlt(shot->dc(), 0, 0, shot->width(), shot->height(), screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return shot;
}

bool SaveWindow(HWND hwnd, const std::wstring& path) {
    auto shot = ShootScreen(hwnd);
    const bool ok = shot && testkit::SavePng(*shot, path);
    wprintf(L"shelldriver: %ls %ls\n", ok ? L"saved" : L"could not save", path.c_str());
    return ok;
}

bool ControlRect(const std::wstring& home, const wchar_t* layout, const wchar_t* control, RECT& out, int width,
                 int height) {
    HSKINSTYLE style = LoadStyleW((home + L"fskin\\config.xml").c_str());
    if (!style) return false;
    HWND probe = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    bool ok = probe && WindowManager_Attach(style, probe, layout);
    SkinPlugin* c = ok ? GetPluginByName(probe, control) : nullptr;
    ok = c && Plugin_GetRect(c, &out);
    if (probe) DestroyWindow(probe);
    ReleaseStyle(style);
    return ok;
}

void Click(HWND hwnd, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, where);
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, where);
}

HWND Descendant(HWND parent, int id, const wchar_t* name) {
    ChildSearch s = {id, name, nullptr};
    if (parent) EnumChildWindows(parent, &ChildProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}
HWND ShownChild(HWND parent, const wchar_t* name) {
    for (HWND w = FindWindowExW(parent, nullptr, nullptr, name); w; w = FindWindowExW(parent, w, nullptr, name))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

void Key(HWND hwnd, UINT key) {
    PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

HWND WaitForTopLevel(const wchar_t* title, const wchar_t* property, DWORD deadline, const wchar_t* windowClass) {
    while ((LONG)(deadline - GetTickCount()) > 0) {
        Found f = {title, property, windowClass, nullptr};
        EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd) return f.hwnd;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    return nullptr;
}

void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    for (LONG left; (left = (LONG)(until - GetTickCount())) > 0;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)std::min<LONG>(left, 50), QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
}
