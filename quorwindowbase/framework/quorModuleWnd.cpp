#include "quorModuleWnd.h"

#include <windowsx.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "quorDraw.h"
#include "quorLiveBlock.h"
#include "quorPaintBuffer.h"
#include "quorLook.h"
#include "quormessages.h"
#include "unique_handle.h"

namespace {

// EnumChildWindows walks every window under the one hidden.
BOOL CALLBACK ReleasePictures(HWND child, LPARAM) {
    ::SendMessageW(child, WM_RELEASE_PICTURES, 0, 0);
    return TRUE;
}

struct RegistryEntry {
    wchar_t name[kModuleClassNameMax + 1];
    long width;
    long height;
    UWP_CREATE_MODULE factory;
};

// Module kinds, oldest first: look-ups walk from the back so the newest entry wins. Freed with
// the library.
std::vector<RegistryEntry>& Registry() {
    static std::vector<RegistryEntry> entries;
    return entries;
}

// Every module object attached to a window, newest first, linked through nextModule.
quorModuleWnd* g_liveHead = nullptr;

bool SameName(const wchar_t* a, const wchar_t* b) {
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

const RegistryEntry* FindEntry(const wchar_t* className) {
    if (!className) return nullptr;
    const auto& entries = Registry();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (SameName(it->name, className)) return &*it;
    }
    return nullptr;
}

void LinkLive(quorModuleWnd* m) {
    m->nextModule = g_liveHead;
    g_liveHead = m;
}

// Returns whether the object was in the list.
bool UnlinkLive(quorModuleWnd* m) {
    for (quorModuleWnd** p = &g_liveHead; *p; p = &(*p)->nextModule) {
        if (*p == m) {
            *p = m->nextModule;
            m->nextModule = nullptr;
            return true;
        }
    }
    return false;
}

bool IsLive(const quorModuleWnd* m) {
    for (const quorModuleWnd* p = g_liveHead; p; p = p->nextModule) {
        if (p == m) return true;
    }
    return false;
}

quorModuleWnd* ObjectOf(HWND hwnd) {
    return reinterpret_cast<quorModuleWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT OnCreateMessage(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // A buffer longer than any registered name: a longer class name simply finds no entry.
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    const RegistryEntry* entry = FindEntry(name);
    quorModuleWnd* m = entry ? entry->factory(name) : nullptr;
    if (!m) return ::DefWindowProcW(hwnd, WM_CREATE, wParam, lParam);

    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    m->ownedByWindow = 1;
    LinkLive(m);
    m->hwnd = hwnd;
    m->parentWnd = cs ? cs->hwndParent : nullptr;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m));
    // Live updates come as one block per fan-out pass, unpacked below.
    liveBlockAccept(hwnd, true);
    LRESULT result = ::DefWindowProcW(hwnd, WM_CREATE, wParam, lParam);
    m->wasVisible = ::IsWindowVisible(hwnd) ? 1 : 0;
    ::SetTimer(hwnd, kModuleTickTimer, kModuleTickMs, nullptr);
    m->OnCreate();
    if (ObjectOf(hwnd) == m) m->OnEnvReset();
    // The first tick comes at once rather than 100 ms later.
    ::PostMessageW(hwnd, WM_TIMER, kModuleTickTimer, 0);
    return result;
}

// ---- the pace of the tick --------------------------------------------------------------------

// The module windows of this thread whose tick runs at the hidden pace. Each tick wakes the thread
// (under Wine a wake costs more than most ticks' work), and a workspace keeps many modules on
// pages nobody sees: at the shown pace their ticks were most of the thread's wakes.
std::unordered_set<HWND>& SlowTicks() {
    thread_local std::unordered_set<HWND> slow;
    return slow;
}

// Sets the pace of a running tick; a tick stopped on purpose (KillTimer) stays stopped.
void SetTickPace(HWND hwnd, bool shown) {
    if (!::KillTimer(hwnd, kModuleTickTimer)) return;
    ::SetTimer(hwnd, kModuleTickTimer, shown ? kModuleTickMs : kHiddenModuleTickMs, nullptr);
    if (shown) SlowTicks().erase(hwnd);
    else SlowTicks().insert(hwnd);
}

// On each tick: the pace follows whether anyone can see the window.
void PaceTick(HWND hwnd) {
    const bool shown = ::IsWindowVisible(hwnd) != FALSE;
    if (shown == (SlowTicks().count(hwnd) != 0)) SetTickPace(hwnd, shown);
}

// A paint means the window is seen again: the tick comes at once, not up to a second later.
void WakeTick(HWND hwnd) {
    if (!SlowTicks().count(hwnd) || !::IsWindowVisible(hwnd)) return;
    SetTickPace(hwnd, true);
    ::PostMessageW(hwnd, WM_TIMER, kModuleTickTimer, 0);
}

void OnNcDestroyMessage(HWND hwnd, quorModuleWnd* m) {
    m->OnNcDestory();
    UnlinkLive(m);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (m->ownedByWindow) delete m;
    SlowTicks().erase(hwnd);
    // Blocks still queued for the window die with its queue: free them now. One posted after
    // this is freed by the fan-out when it finds the window gone.
    liveBlockAccept(hwnd, false);
    liveBlockReclaim(hwnd);
}

// A module that handles a live block draws what changed straight into its window DC (a chart's
// tick, a list's cells). Under Wine such drawing reaches the screen only when the thread next
// finds its queue empty, which in a busy pass is after every other window's block and paint of
// the pass. A look for a message nobody posts counts as finding the queue empty, so the pixels go
// out now. On Windows drawing shows at once and the look returns at once. Like any look at the
// queue it lets messages sent by other threads in; the module is between updates by then.
void ShowWhatWasDrawn() {
    MSG none;
    ::PeekMessageW(&none, reinterpret_cast<HWND>(-1), WM_NEVER_POSTED, WM_NEVER_POSTED, PM_NOREMOVE);
}

// The module windows of this thread whose block is being handed over, innermost last (an item's
// handler that runs a message loop lets the next block of its own or another window in).
std::vector<HWND>& Unpacking() {
    thread_local std::vector<HWND> windows;
    return windows;
}

// Marks a window as inside a block for as long as it lives, however the unpacking ends.
class UnpackingMark {
public:
    explicit UnpackingMark(HWND hwnd) : hwnd_(hwnd) {
        try {
            Unpacking().push_back(hwnd);
            marked_ = true;
        } catch (...) {
            // Unmarked, the module draws each item at once: slower, never wrong.
        }
    }
    ~UnpackingMark() {
        if (!marked_) return;
        std::vector<HWND>& windows = Unpacking();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (*it == hwnd_) {
                windows.erase(std::next(it).base());
                break;
            }
        }
    }
    UnpackingMark(const UnpackingMark&) = delete;
    UnpackingMark& operator=(const UnpackingMark&) = delete;

private:
    HWND hwnd_;
    bool marked_ = false;
};

// A block of live updates: each item reaches the module as the message it would have been on its
// own, in order, and then UWM_LIVE_BLOCK_END, once the window no longer counts as inside this
// block. The block is freed however the unpacking ends (a module that destroys its window on an
// item gets no more of them).
void OnLiveBlockMessage(HWND hwnd, quorModuleWnd* m, LPARAM lParam) {
    WPARAM handed = 0;
    {
        UnpackingMark mark(hwnd);
        liveBlockUnpack(hwnd, lParam, [hwnd, m, &handed](UINT message, WPARAM command, LPARAM slot) {
            if (ObjectOf(hwnd) != m) return false;
            m->OnMessage(message, command, slot);
            ++handed;
            return true;
        });
    }
    if (handed > 0 && ObjectOf(hwnd) == m) m->OnMessage(UWM_LIVE_BLOCK_END, handed, 0);
    if (ObjectOf(hwnd) == m && ::IsWindowVisible(hwnd)) ShowWhatWasDrawn();
}

void OnPaintMessage(HWND hwnd, quorModuleWnd* m) {
    WakeTick(hwnd);
    quor::paint_dc paint(hwnd);
    HDC dc = paint.get();
    if (!dc || !m) return;
    if (m->paintMode == kPaintDirect) {
        m->OnPaint(dc);
        return;
    }
    if (m->paintMode != kPaintBuffered || m->width <= 0 || m->height <= 0) return;
    quordraw::MemoryPicture picture(dc, m->width, m->height);
    if (!picture.valid()) return;
    ::SetBkMode(picture.dc(), TRANSPARENT);
    m->OnPaint(picture.dc());
    quordraw::BlitExcludingChildren(hwnd, dc, picture.dc(), m->width, m->height);
}

// WM_PRINTCLIENT (pictures of the window, animations): the module draws into the given DC
// the way it paints; its children print themselves.
bool PrintClient(quorModuleWnd* m, HDC dc) {
    if (!m || !dc || m->paintMode == kPaintNone) return false;
    if (m->paintMode == kPaintDirect) {
        m->OnPaint(dc);
        return true;
    }
    if (m->width <= 0 || m->height <= 0) return true;
    quordraw::PaintBuffered(dc, m->width, m->height, [m](HDC memory) {
        ::SetBkMode(memory, TRANSPARENT);
        m->OnPaint(memory);
    });
    return true;
}

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return OnCreateMessage(hwnd, wParam, lParam);
    quorModuleWnd* m = ObjectOf(hwnd);
    switch (msg) {
    case WM_NCDESTROY:
        if (m) OnNcDestroyMessage(hwnd, m);
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_PAINT:
        OnPaintMessage(hwnd, m);
        return 1;
    case WM_SIZE:
        if (m) {
            LRESULT result = ::DefWindowProcW(hwnd, msg, wParam, lParam);
            ::GetClientRect(hwnd, &m->clientRect);
            m->width = m->clientRect.right - m->clientRect.left;
            m->height = m->clientRect.bottom - m->clientRect.top;
            m->OnSize(m->width, m->height);
            return result;
        }
        break;
    case WM_ERASEBKGND:
        if (m && m->paintMode != kPaintNone) return 1;
        break;
    case WM_PRINTCLIENT:
        if (PrintClient(m, reinterpret_cast<HDC>(wParam))) return 0;
        break;
    case WM_SHOWWINDOW:
        if (m) {
            LRESULT result = ::DefWindowProcW(hwnd, msg, wParam, lParam);
            // What nobody sees needs no kept picture: the panes and grids under the window free
            // theirs and paint them whole when shown again.
            if (!wParam) ::EnumChildWindows(hwnd, &ReleasePictures, 0);
            m->OnShowWindow(static_cast<int>(wParam));
            return result;
        }
        break;
    case WM_COMMAND:
        if (m) return m->OnCommand(wParam, lParam);
        break;
    case WM_LIVE_BLOCK:
        if (m) OnLiveBlockMessage(hwnd, m, lParam);
        else liveBlockDelete(liveBlockTake(hwnd, lParam));
        return 0;
    case WM_TIMER:
        if (!m) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
        if (wParam == kModuleTickTimer) {
            PaceTick(hwnd);
            // Wraps instead of overflowing after years of ticks.
            m->tickCount = static_cast<int>(static_cast<unsigned>(m->tickCount) + 1u);
            m->OnTimeCycle();
        } else {
            m->OnTimer(wParam, lParam);
        }
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
        if (m) {
            // Signed: a captured mouse left of or above the window gives negative coordinates.
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            UINT keys = static_cast<UINT>(wParam);
            long handled = msg == WM_MOUSEMOVE ? m->OnMouseMove(keys, point) : m->OnLButtonDown(keys, point);
            return handled ? 1 : ::DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        break;
    default:
        break;
    }
    return m ? m->OnMessage(msg, wParam, lParam) : ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The one procedure of every module window class.
LRESULT CALLBACK ModuleWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return Dispatch(hwnd, msg, wParam, lParam);
    } catch (...) {
        // A module's fault must not unwind through the system's dispatch code.
        return msg == WM_CREATE ? -1 : 0;
    }
}

}  // namespace

// ---- quorModuleWnd -------------------------------------------------------------------------

quorModuleWnd::quorModuleWnd() {
    std::memset(menuTrace, 0xF3, sizeof menuTrace);
    std::memset(listTrace, 0xF3, sizeof listTrace);
    std::memset(innerPanelTrace, 0xF3, sizeof innerPanelTrace);
    CreateGdiObjects();
}

quorModuleWnd::quorModuleWnd(const quorModuleWnd& other) {
    CopyFields(other);
    nextModule = nullptr;
    ownedByWindow = 0;
    CreateGdiObjects();
}

quorModuleWnd& quorModuleWnd::operator=(const quorModuleWnd& other) {
    if (this == &other) return *this;
    HBRUSH brush = bkBrush;
    HPEN frame = framePen, white = whitePen;
    quorModuleWnd* next = nextModule;
    int owned = ownedByWindow;
    CopyFields(other);
    bkBrush = brush;
    framePen = frame;
    whitePen = white;
    nextModule = next;
    ownedByWindow = owned;
    return *this;
}

quorModuleWnd::~quorModuleWnd() {
    DeleteGdiObjects();
    // An object deleted behind the framework's back leaves neither a dangling list link nor a
    // window that still points at it.
    UnlinkLive(this);
    if (hwnd && ::IsWindow(hwnd) && ObjectOf(hwnd) == this) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
}

// Every module window draws with the same three: shared, not made per window.
void quorModuleWnd::CreateGdiObjects() {
    sharedBkBrush_ = quorwb::ShareSolidBrush(0x303030);
    sharedFramePen_ = quorwb::SharePen(PS_SOLID, 1, 0x4D4D4D);
    sharedWhitePen_ = quorwb::SharePen(PS_SOLID, 1, 0xFFFFFF);
    bkBrush = sharedBkBrush_.get();
    framePen = sharedFramePen_.get();
    whitePen = sharedWhitePen_.get();
}

void quorModuleWnd::DeleteGdiObjects() {
    bkBrush = nullptr;
    framePen = whitePen = nullptr;
    sharedBkBrush_.reset();
    sharedFramePen_.reset();
    sharedWhitePen_.reset();
}

void quorModuleWnd::CopyFields(const quorModuleWnd& o) {
    hwnd = o.hwnd;
    reserved0 = o.reserved0;
    parentWnd = o.parentWnd;
    clientRect = o.clientRect;
    style = o.style;
    width = o.width;
    height = o.height;
    ownedByWindow = o.ownedByWindow;
    reserved1 = o.reserved1;
    paintMode = o.paintMode;
    reserved2 = o.reserved2;
    nextModule = o.nextModule;
    linkedWnd = o.linkedWnd;
    tickCount = o.tickCount;
    lastQueryTick = o.lastQueryTick;
    queryInterval = o.queryInterval;
    settingsWord1 = o.settingsWord1;
    settingsWord2 = o.settingsWord2;
    reserved3 = o.reserved3;
    std::memcpy(stateBlock, o.stateBlock, sizeof stateBlock);
    wasVisible = o.wasVisible;
    std::memcpy(menuTrace, o.menuTrace, sizeof menuTrace);
    std::memcpy(listTrace, o.listTrace, sizeof listTrace);
    std::memcpy(innerPanelTrace, o.innerPanelTrace, sizeof innerPanelTrace);
    menuTraceCount = o.menuTraceCount;
    listTraceCount = o.listTraceCount;
    innerPanelTraceCount = o.innerPanelTraceCount;
}

void quorModuleWnd::OnCreate() {}
void quorModuleWnd::OnNcDestory() {}
void quorModuleWnd::LoadFromConfig(const wchar_t*, const wchar_t*, wchar_t*) {}
void quorModuleWnd::SaveToConfig(const wchar_t*, const wchar_t*, wchar_t*) {}
void quorModuleWnd::OnEnvReset() {}
LRESULT quorModuleWnd::OnCommand(WPARAM, LPARAM) { return 0; }

void quorModuleWnd::OnSetMenuTrace(UINT id, LONG) {
    if (menuTraceCount < 5) menuTrace[menuTraceCount++] = static_cast<LONG>(id);
}

void quorModuleWnd::OnSetListTrace(UINT a, LONG b) {
    if (listTraceCount + 2 > 6) return;
    listTrace[listTraceCount++] = static_cast<LONG>(a);
    listTrace[listTraceCount++] = b;
}

void quorModuleWnd::OnSetInnerPanelTrace(UINT a, LONG b) {
    if (innerPanelTraceCount + 2 > 18) return;
    innerPanelTrace[innerPanelTraceCount++] = static_cast<LONG>(a);
    innerPanelTrace[innerPanelTraceCount++] = b;
}

LONG* quorModuleWnd::OnGetMenuTrace(int* count) {
    if (count) *count = menuTraceCount;
    menuTraceCount = 0;
    return menuTrace;
}

LONG* quorModuleWnd::OnGetListTrace(int* count) {
    if (count) *count = listTraceCount;
    listTraceCount = 0;
    return listTrace;
}

LONG* quorModuleWnd::OnGetInnerPanelTrace(int* count) {
    if (count) *count = innerPanelTraceCount;
    innerPanelTraceCount = 0;
    return innerPanelTrace;
}

void quorModuleWnd::OnRMTCommand(uint32_t, void*, int) {}

LRESULT quorModuleWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

long quorModuleWnd::OnMouseMove(UINT, POINT&) { return 0; }
long quorModuleWnd::OnLButtonDown(UINT, POINT&) { return 0; }

void quorModuleWnd::OnPaint(HDC dc) {
    ::SetBkColor(dc, g_quorLook.moduleBackground);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &clientRect, L"", 0, nullptr);
}

void quorModuleWnd::OnSize(long, long) {}
void quorModuleWnd::OnShowWindow(int) {}
void quorModuleWnd::OnTimeCycle() {}
void quorModuleWnd::OnTimer(UINT_PTR, LPARAM) {}
void quorModuleWnd::SetStyle(int64_t s) { style = s; }
void quorModuleWnd::SetUrl(const wchar_t*) {}
HMENU quorModuleWnd::GetRightMenu(int&) { return nullptr; }

void quorModuleWnd::OnCopyModule(quorModuleWnd* target) {
    if (!target) return;
    target->settingsWord1 = settingsWord1;
    target->settingsWord2 = settingsWord2;
}

void quorModuleWnd::InitHistoryQuotes(int, int) {}

int quorModuleWnd::CanQuery() {
    if (!hwnd || !::IsWindow(hwnd)) return 0;
    if (!::IsWindowVisible(hwnd)) {
        wasVisible = 0;
        return 0;
    }
    if (!wasVisible) {
        wasVisible = 1;
        lastQueryTick = -7200;
    }
    if (static_cast<int64_t>(lastQueryTick) + queryInterval < tickCount) {
        lastQueryTick = tickCount;
        return 1;
    }
    return 0;
}

bool quorModuleWnd::InLiveBlock() const {
    if (!hwnd) return false;
    for (HWND w : Unpacking())
        if (w == hwnd) return true;
    return false;
}

quorModuleWnd* quorModuleWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !::IsWindow(hwnd)) return nullptr;
    // Other windows keep their own values in the user data: only a window of a module class
    // carries a module object there.
    if (reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hwnd, GCLP_WNDPROC)) != &ModuleWndProc) return nullptr;
    quorModuleWnd* m = ObjectOf(hwnd);
    return m && m->hwnd == hwnd ? m : nullptr;
}

// ---- registry -------------------------------------------------------------------------------

int uwpMyRegister(const wchar_t* className, UWP_CREATE_MODULE factory, long defaultWidth, long defaultHeight) {
    if (!className || !factory) return 0;
    size_t length = wcsnlen(className, kModuleClassNameMax + 1);
    // A longer name would be cut to a different class than the window's: refuse it.
    if (length == 0 || length > static_cast<size_t>(kModuleClassNameMax)) return 0;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (!::GetClassInfoExW(nullptr, className, &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &ModuleWndProc;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        ::RegisterClassExW(&wc);
    }
    RegistryEntry entry = {};
    wcsncpy(entry.name, className, kModuleClassNameMax);
    entry.width = defaultWidth;
    entry.height = defaultHeight;
    entry.factory = factory;
    try {
        Registry().push_back(entry);
    } catch (...) {
        return 0;
    }
    return 1;
}

void uwpGetDefaultWH(const wchar_t* className, long& width, long& height) {
    width = 0;
    height = 0;
    if (const RegistryEntry* entry = FindEntry(className)) {
        width = entry->width;
        height = entry->height;
    }
}

void uwpResetAllModule() {
    // OnEnvReset may create or destroy module windows: walk a snapshot, skipping modules that
    // are gone by the time their turn comes.
    std::vector<quorModuleWnd*> modules;
    try {
        for (quorModuleWnd* m = g_liveHead; m; m = m->nextModule) modules.push_back(m);
    } catch (...) {
        return;
    }
    for (quorModuleWnd* m : modules) {
        if (!IsLive(m)) continue;
        try {
            m->OnEnvReset();
        } catch (...) {
        }
    }
}

HWND GetMainHWND(HWND hwnd) {
    if (!hwnd) return nullptr;
    HWND top = hwnd;
    for (HWND parent = ::GetParent(top); parent; parent = ::GetParent(parent)) top = parent;
    return top;
}
