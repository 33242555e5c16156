/*
 * Pumps messages within a time bound, records what a window receives, finds dialogs and child
 * windows, and manages throwaway folders. A wait on a recorder goes from WaitFor through PumpUntil
 * to PumpPending, whose dispatch calls Proc; Proc appends to the list that Count reads, so the
 * wait must run on the thread that made the window. The window searches hand a small struct
 * through the enumeration's LPARAM and read the result from it. HideWatch's hook has no such
 * parameter, so it finds its object through a per-thread pointer.
 */
#include "testkit.h"

#include <algorithm>

namespace testkit {

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
    for (;;) {
        PumpPending();
        if (done()) return true;
        ULONGLONG now = ::GetTickCount64();
        // The last look catches a condition that another thread met since the check above. Past
        // this line `now` is below `deadline`, so the unsigned subtraction cannot wrap.
        if (now >= deadline) return done();
        // Wake on the next message, or at least every 10 ms for conditions set by other threads.
        DWORD wait = (DWORD)std::min<ULONGLONG>(deadline - now, 10);
        ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void PumpPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// ---- RecorderWindow --------------------------------------------------------------------------

namespace {
const wchar_t kRecorderClass[] = L"testkit_recorder";

void RegisterRecorderClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kRecorderClass;
    wc.style = CS_DBLCLKS;
    ::RegisterClassExW(&wc);
    registered = true;
}
}  // namespace

RecorderWindow::RecorderWindow(bool messageOnly) {
    RegisterRecorderClass(&RecorderWindow::Proc);
    // The `this` passed last reaches Proc in WM_NCCREATE, while this call is still running, so
    // creation messages are recorded too.
    hwnd_ = ::CreateWindowExW(0, kRecorderClass, L"recorder", messageOnly ? 0 : WS_OVERLAPPEDWINDOW,
                              0, 0, 200, 100, messageOnly ? HWND_MESSAGE : nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
}

RecorderWindow::~RecorderWindow() {
    // With the pointer cleared, WM_DESTROY and what follows go straight to DefWindowProc and no
    // longer reach onMessage, whose captures may already be gone.
    if (hwnd_) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);   // stop recording before teardown
        quor::DestroyWindowSafe(&hwnd_);
    }
}

LRESULT CALLBACK RecorderWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecorderWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null before WM_NCCREATE and once the destructor has cleared it; such messages get only the
    // default handling.
    if (self) {
        self->messages_.push_back({msg, wParam, lParam});
        if (self->onMessage) {
            bool handled = false;
            LRESULT r = self->onMessage(msg, wParam, lParam, &handled);
            if (handled) return r;
        }
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

size_t RecorderWindow::Count(UINT msg) const {
    size_t n = 0;
    for (const auto& m : messages_) n += (m.msg == msg);
    return n;
}

bool RecorderWindow::WaitFor(UINT msg, size_t count, DWORD timeout_ms) {
    // The total includes messages recorded before the call: with one already there, a count of 2
    // waits for just one more. Clear() starts again from zero.
    return PumpUntil([&] { return Count(msg) >= count; }, timeout_ms);
}

// ---- Dialogs ---------------------------------------------------------------------------------

namespace {
bool ClassIs(HWND hwnd, const wchar_t* name) {
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    return _wcsicmp(cls, name) == 0;
}

struct DialogSearch {
    HWND except;
    HWND found;
};

// A named CALLBACK function, not a lambda: the 32-bit build needs the stdcall convention.
BOOL CALLBACK MatchDialog(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    // TRUE moves on to the next window, FALSE below ends the search. #32770 is the system's dialog
    // class, which message boxes use too.
    if (hwnd == search->except || !::IsWindowVisible(hwnd) || !ClassIs(hwnd, L"#32770")) return TRUE;
    search->found = hwnd;
    return FALSE;
}
}  // namespace

HWND FindThreadDialog(DWORD threadId, HWND except) {
    DialogSearch search = {except, nullptr};
    ::EnumThreadWindows(threadId, MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring DialogStaticTexts(HWND dialog) {
    std::wstring texts;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!ClassIs(child, L"Static")) continue;
        wchar_t text[512] = {};
        ::GetWindowTextW(child, text, 512);
        if (!text[0]) continue;
        if (!texts.empty()) texts += L'\n';
        texts += text;
    }
    return texts;
}

namespace {
struct ClassSearch {
    const wchar_t* className;
    HWND found;
};

// A named callback: a lambda does not convert to the 32-bit build's __stdcall pointer.
BOOL CALLBACK MatchClass(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<ClassSearch*>(lParam);
    if (!ClassIs(hwnd, search->className)) return TRUE;
    search->found = hwnd;
    return FALSE;
}
}  // namespace

// EnumChildWindows goes down into grandchildren by itself, so the callback needs no recursion.
HWND FindDescendant(HWND parent, const wchar_t* className) {
    ClassSearch search = {className, nullptr};
    ::EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// ---- TempHome --------------------------------------------------------------------------------

TempHome::TempHome() {
    wchar_t temp[MAX_PATH];
    DWORD n = ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns the needed size when the buffer is too small, so both results mean
    // there is no usable path, and the current folder serves instead.
    if (n == 0 || n >= MAX_PATH) wcscpy(temp, L".\\");
    static LONG counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[MAX_PATH];
        _snwprintf(name, MAX_PATH, L"%scorvane_test_%lu_%ld\\", temp, ::GetCurrentProcessId(),
                   ::InterlockedIncrement(&counter));
        name[MAX_PATH - 1] = 0;
        // Creation fails when the name exists, for example left by an earlier process with the
        // same id; the next counter value is then tried. path_ is set only on success.
        if (::CreateDirectoryW(name, nullptr)) {
            path_ = name;
            return;
        }
    }
}

TempHome::~TempHome() {
    // An empty path means that no folder was made. RemoveTree would then search for "*" and delete
    // the contents of the current folder, so this check must stay.
    if (!path_.empty()) RemoveTree(path_);
}

bool RemoveTree(const std::wstring& folder) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW fd;
    quor::unique_find find(::FindFirstFileW((base + L"*").c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = base + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(full.c_str());
            }
        } while (::FindNextFileW(find.get(), &fd));
    }
    // An open search handle keeps the folder in use, so it is closed before the removal. The
    // single deletions need no checks of their own: RemoveDirectoryW fails on a folder that still
    // holds anything.
    find.reset();
    return ::RemoveDirectoryW(base.c_str()) != 0;
}

std::string ReadFileBytes(const std::wstring& path) {
    quor::unique_file f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    std::string out;
    if (!f) return out;
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    return out;
}

namespace {
thread_local HideWatch* g_hideWatch = nullptr;
}

HideWatch::HideWatch(HWND window, HWND other) : window_(window), other_(other) {
    g_hideWatch = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, &HideWatch::Hook, nullptr, ::GetCurrentThreadId());
}

HideWatch::~HideWatch() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    g_hideWatch = nullptr;
}

// WM_WINDOWPOSCHANGED comes once the window is off screen, before anything else can run.
LRESULT CALLBACK HideWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    HideWatch* w = g_hideWatch;
    // The message is checked before its lParam is read as a WINDOWPOS, since other messages carry
    // something else there. The hook runs ahead of the window's own procedure, so `other_` is
    // looked at before that handler can hide it. Once hidden_ is set, later hides change nothing.
    if (code == HC_ACTION && w && call && call->message == WM_WINDOWPOSCHANGED && call->hwnd == w->window_ &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) && !w->hidden_) {
        w->hidden_ = true;
        w->otherShown_ = ::IsWindowVisible(w->other_) != FALSE;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace testkit
