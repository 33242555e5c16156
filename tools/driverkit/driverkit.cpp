/*
 * Finds the windows of a running program, reads their captions and places, posts mouse and key
 * messages to them and compares their pixels on the screen. The searches hand a small struct
 * through the LPARAM of a Win32 enumeration to a callback, which writes its result back into that
 * struct. Input is posted, not sent, so a caller has to wait for its effect, for example by
 * polling Look or Settled. SkinMirror lays out the same skin on a window of this process, so that
 * PluginRect can read where a control lies.
 */
#include "driverkit.h"

#include <algorithm>
#include <cwchar>

#include "testkit.h"

namespace driverkit {

namespace {

// A null title, property or windowClass is a condition FindProc skips; hwnd stays null until a
// window passes the others.
struct Found {
    const wchar_t* title;
    const wchar_t* property;
    const wchar_t* windowClass;
    HWND hwnd;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM param) {
    auto* f = reinterpret_cast<Found*>(param);
    if (!IsWindowVisible(hwnd)) return TRUE;
    // The property has to hold exactly the value 1; a window without it yields null and is passed
    // over.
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
    // FALSE ends the enumeration, so the first match is kept and later ones are not looked at.
    return FALSE;
}

}  // namespace

// ---- the terminal's windows --------------------------------------------------------------------

std::wstring Title(HWND hwnd) {
    // A caption longer than 127 characters comes back cut to that length.
    wchar_t text[128] = {};
    ::GetWindowTextW(hwnd, text, 128);
    return text;
}

// The enumeration callbacks are named functions: a lambda does not convert to the stdcall
// pointer the 32-bit API takes.
namespace {

struct TopLevelSearch {
    DWORD pid;
    const std::function<bool(HWND)>* match;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param) {
    auto* s = reinterpret_cast<TopLevelSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    // A pid of 0 accepts windows of any process. The caller's predicate runs last, so it sees only
    // visible windows of the wanted process.
    if ((s->pid && owner != s->pid) || !::IsWindowVisible(hwnd) || !(*s->match)(hwnd)) return TRUE;
    s->found = hwnd;
    return FALSE;
}

struct ClassSearch {
    DWORD pid;
    const wchar_t* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOfClass(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<ClassSearch*>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    if (owner == s->pid && ::IsWindowVisible(w) && wcscmp(name, s->cls) == 0) s->found.push_back(w);
    return TRUE;
}

struct ChildSearch {
    const std::function<bool(HWND)>* match;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<ChildSearch*>(p);
    if (!(*s->match)(w)) return TRUE;
    s->found = w;
    return FALSE;
}

}  // namespace

// The search holds a pointer to match, which is enough because EnumWindows returns only after its
// last callback. A predicate that returns false throughout visits every candidate and gives null,
// which lets a caller collect windows.
HWND FindTopLevel(DWORD pid, const std::function<bool(HWND)>& match) {
    TopLevelSearch search = {pid, &match, nullptr};
    ::EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Unlike in FindTopLevel, a pid of 0 is no wildcard here: the owner must equal it.
std::vector<HWND> TopLevels(DWORD pid, const wchar_t* cls) {
    ClassSearch search = {pid, cls, {}};
    ::EnumWindows(&CollectOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopLevel(const wchar_t* title, const wchar_t* property, DWORD deadline, const wchar_t* windowClass) {
    // The deadline is a GetTickCount value. The signed difference stays right when the counter
    // wraps: at 0xFFFFFFF0 with a deadline of 0x10, 32 ms are left. A deadline already reached
    // returns null without one search.
    while ((LONG)(deadline - GetTickCount()) > 0) {
        Found f = {title, property, windowClass, nullptr};
        EnumWindows(&FindProc, reinterpret_cast<LPARAM>(&f));
        if (f.hwnd) return f.hwnd;
        // Pauses up to 100 ms between searches; a newly arrived message ends the pause early but
        // stays in the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    return nullptr;
}

HWND Descendant(HWND parent, const std::function<bool(HWND)>& match) {
    // EnumChildWindows treats a null parent as the desktop, so without this check the search would
    // run over unrelated windows. It also descends into nested children.
    if (!parent) return nullptr;
    ChildSearch search = {&match, nullptr};
    ::EnumChildWindows(parent, &MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Descendant(HWND parent, int id, const wchar_t* name) {
    return Descendant(parent, [&](HWND w) {
        wchar_t text[64] = {};
        ::GetWindowTextW(w, text, 64);
        return ::GetDlgCtrlID(w) == id && wcscmp(text, name) == 0;
    });
}

HWND PageView(HWND frame, int id) {
    // Visibility is not tested, so a hidden page is found too.
    return Descendant(frame, [id](HWND w) { return ::GetDlgCtrlID(w) == id && Title(w) == kPageViewName; });
}

HWND ShownChild(HWND parent, const wchar_t* name) {
    // Looks at direct children only. The null check matters because FindWindowExW would otherwise
    // search the desktop's children.
    for (HWND w = parent ? ::FindWindowExW(parent, nullptr, nullptr, name) : nullptr; w;
         w = ::FindWindowExW(parent, w, nullptr, name))
        if (::IsWindowVisible(w)) return w;
    return nullptr;
}

std::vector<HWND> Panes(HWND chart) {
    std::vector<HWND> panes;
    for (HWND w = chart ? ::GetWindow(chart, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        RECT r;
        // A child 20 pixels high is left out, one of 21 is taken. The sort below puts the topmost
        // pane first, whatever the z-order.
        if (::IsWindowVisible(w) && ::GetWindowRect(w, &r) && r.bottom - r.top > 20) panes.push_back(w);
    }
    std::sort(panes.begin(), panes.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        ::GetWindowRect(a, &ra);
        ::GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return panes;
}

HWND Focus(HWND window, HWND fallback) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set. The focus belongs to the thread that owns the
    // window, and the fallback is returned when that thread has none.
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    return ::GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : fallback;
}

// ---- places ------------------------------------------------------------------------------------

RECT WindowRect(HWND hwnd) {
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    return r;
}

SIZE ClientSize(HWND hwnd) {
    RECT r = {};
    ::GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

// ---- mouse and keys ----------------------------------------------------------------------------

void Click(HWND hwnd, POINT at) {
    const LPARAM where = At(at);
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, where);
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, where);
}

// The lParam of the key-up sets bits 30 and 31, key was down and key is being released, above a
// repeat count of 1.
void Key(HWND hwnd, UINT key) {
    ::PostMessageW(hwnd, WM_KEYDOWN, key, 1);
    ::PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

void Pump(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    for (LONG left; (left = (LONG)(until - GetTickCount())) > 0;) {
        // Waits at most 50 ms at a time and never past the end: without messages, 120 ms passes as
        // about 50, 50 and 20.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)std::min<LONG>(left, 50), QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
}

void WaitUntilIdle(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process) {
        WaitForInputIdle(process, 5000);
        CloseHandle(process);
    }
    // Repaints even when the process could not be opened and the wait was skipped.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

// ---- the skin ----------------------------------------------------------------------------------

SkinMirror::SkinMirror(const std::wstring& home, const wchar_t* layout, SIZE size,
                       const std::vector<const wchar_t*>& shown, const std::vector<const wchar_t*>& hidden,
                       MirrorSize sizing) {
    const std::wstring folder = home.empty() || home.back() == L'\\' ? home : home + L"\\";
    style_ = LoadStyleW((folder + L"fskin\\config.xml").c_str());
    if (!style_) return;
    // The probe is created far off the screen and without WS_VISIBLE, so it never covers what the
    // screen shots read.
    probe_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, -4000, -4000, size.cx, size.cy, nullptr,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    attached_ = probe_ && WindowManager_Attach(style_, probe_, layout);
    if (!attached_) return;
    // Visibility is set before the resize below, so that the layout it triggers takes it into
    // account.
    for (const wchar_t* name : shown) Plugin_SetVisible(GetPluginByName(probe_, name), 1);
    for (const wchar_t* name : hidden) Plugin_SetVisible(GetPluginByName(probe_, name), 0);
    if (sizing == MirrorSize::kAsAttached) return;
    // Laid out at the real window's size: a size change is what makes the skin lay out.
    ::SetWindowPos(probe_, nullptr, 0, 0, size.cx + 1, size.cy + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(probe_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SkinMirror::~SkinMirror() {
    // The window goes before the style it was attached with. Both checks are needed because the
    // constructor may return early.
    if (probe_) ::DestroyWindow(probe_);
    if (style_) ReleaseStyle(style_);
}

bool PluginRect(SkinPlugin* c, RECT* out) {
    // An empty rectangle counts as failure, yet out may have been written by then.
    return c && Plugin_GetRect(c, out) && out->right > out->left && out->bottom > out->top;
}

// ---- the screen --------------------------------------------------------------------------------

std::unique_ptr<testkit::DibSurface> ShootScreenRect(const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return nullptr;
    auto shot = std::make_unique<testkit::DibSurface>(r.right - r.left, r.bottom - r.top);
    // Copies from the screen's own DC, so a window lying over the target is in the picture.
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(shot->dc(), 0, 0, shot->width(), shot->height(), screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::GdiFlush();
    return shot;
}

std::unique_ptr<testkit::DibSurface> ShootScreen(HWND hwnd) {
    RECT r;
    return ::GetWindowRect(hwnd, &r) ? ShootScreenRect(r) : nullptr;
}

std::vector<COLORREF> Look(HWND hwnd, RECT r) {
    POINT origin = {r.left, r.top};
    ::ClientToScreen(hwnd, &origin);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Pixels run row by row from the top left: in an area 3 wide and 2 high, the pixel at x 1, y 1
    // has index 4. An empty area gives an empty list.
    std::vector<COLORREF> pixels;
    const auto shot = ShootScreenRect(RECT{origin.x, origin.y, origin.x + w, origin.y + h});
    if (!shot) return pixels;
    pixels.reserve((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(shot->Pixel(x, y));
    return pixels;
}

std::vector<COLORREF> LookAll(HWND hwnd) {
    RECT r = {};
    ::GetClientRect(hwnd, &r);
    return Look(hwnd, r);
}

bool Plain(const std::vector<COLORREF>& pixels) {
    // An empty list counts as plain, and front() is not reached for it.
    for (COLORREF c : pixels)
        if (c != pixels.front()) return false;
    return true;
}

std::vector<COLORREF> Settled(HWND hwnd, RECT r) {
    std::vector<COLORREF> last = Look(hwnd, r);
    DWORD since = ::GetTickCount();
    const DWORD start = since;
    testkit::PumpUntil([&] {
        std::vector<COLORREF> now = Look(hwnd, r);
        if (now != last) {
            last = std::move(now);
            since = ::GetTickCount();
        }
        // Ends once the area has been unchanged for over 700 ms, or after 5 seconds for one that
        // keeps changing. With a last change at 1200 ms, it returns soon after 1900 ms.
        return ::GetTickCount() - since > 700 || ::GetTickCount() - start > 5000;
    });
    return last;
}

}  // namespace driverkit
