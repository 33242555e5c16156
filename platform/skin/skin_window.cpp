// A skinned window: the subclass that lays out, paints (double-buffered) and turns mouse and key
// messages into skin events. The program's own window procedure still sees every message except
// painting and the skin's edit notifications.
#include "skin_internal.h"

#include "quormemoryfactory.h"
#include "quortips.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace skin {
namespace {

const UINT_PTR kSubclassId = 0x51C1;
const UINT_PTR kEditSubclassId = 0x51C2;
const UINT_PTR kTipSubclassId = 0x51C3;
const int kFirstEditId = 0x5100;
const wchar_t kWindowProp[] = L"quorguibase.window";

// The tip's own subclass: it stays hidden while the window it is about is off screen.
LRESULT CALLBACK TipProc(HWND tip, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR tool) {
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(tip, &TipProc, kTipSubclassId);
    if (msg == WM_WINDOWPOSCHANGING) quor::TipMayShow(reinterpret_cast<HWND>(tool), reinterpret_cast<WINDOWPOS*>(lParam));
    return ::DefSubclassProc(tip, msg, wParam, lParam);
}

Node* NamedAncestor(Node* n) {
    while (n && n->name.empty()) n = n->parent;
    return n;
}

bool EffectivelyVisible(const Node* n, const Node* root) {
    const Node* p = n;
    for (; p; p = p->parent)
        if (!p->visible) return false;
    // Attached: the chain must end at the window's root (not at an unlinked subtree).
    for (p = n; p->parent; p = p->parent) {}
    return p == root;
}

bool AnyDisabled(const Node* n) {
    for (; n; n = n->parent)
        if (n->disabled) return true;
    return false;
}

// The row of a list (a direct child of the list) that holds n, or null.
Node* RowOf(Node* n) {
    for (; n && n->parent; n = n->parent)
        if (n->parent->kind == Kind::List) return n;
    return nullptr;
}

}  // namespace

SkinWindow::SkinWindow(HWND h, SkinPtr s, std::wstring skinName, std::unique_ptr<Node> r)
    : hwnd(h), thread(::GetWindowThreadProcessId(h, nullptr)), name(std::move(skinName)), notifyTarget(h),
      skin(std::move(s)), root(std::move(r)) {
    root->SetWindowTree(this);
}

namespace {
void LogWrongThread(const wchar_t* what, HWND h, DWORD owner) {
    write_log(L"quorguibase: %s refused: called on thread %lu, but window %p belongs to thread %lu "
              L"(skinned windows are used on their own thread; other threads go through SkinRunOnUiThread)",
              what, (unsigned long)::GetCurrentThreadId(), (void*)h, (unsigned long)owner);
}
}  // namespace

bool CalledOnThreadOf(HWND h, const wchar_t* what) {
    DWORD owner = ::GetWindowThreadProcessId(h, nullptr);
    if (owner == ::GetCurrentThreadId()) return true;
    LogWrongThread(what, h, owner);
    return false;
}

bool CalledOnOwnerThread(const SkinWindow* w, const wchar_t* what) {
    if (!w || w->thread == ::GetCurrentThreadId()) return true;
    LogWrongThread(what, w->hwnd, w->thread);
    return false;
}

namespace {
// After the window is gone its EDIT children are gone too: forget their handles so no control
// destroys a handle that may already name another window.
void ForgetEdits(Node* n) {
    n->edit = nullptr;
    for (auto& c : n->children) ForgetEdits(c.get());
}
}  // namespace

SkinWindow::~SkinWindow() {
    // Controls destroy their EDIT children (while the window lives, for a failed attach);
    // hosted windows belong to the program.
    if (destroyed) {
        ForgetEdits(root.get());
        for (auto& d : detached) ForgetEdits(d.get());
    }
    root.reset();
    detached.clear();
}

SkinWindow* SkinWindow::FromHwnd(HWND h) {
    if (!h) return nullptr;
    auto* w = static_cast<SkinWindow*>(::GetPropW(h, kWindowProp));
    return w && !w->destroyed ? w : nullptr;
}

bool SkinWindow::IsSkinned(HWND h) { return h && ::GetPropW(h, kWindowProp) != nullptr; }

SkinWindow* SkinWindow::OwnedBy(HWND h, const wchar_t* what) {
    if (!IsSkinned(h)) return nullptr;
    // On another thread the object is not touched: it may be going away right now.
    if (!CalledOnThreadOf(h, what)) return nullptr;
    return FromHwnd(h);
}

bool SkinWindow::Subclass() {
    if (!::SetPropW(hwnd, kWindowProp, this)) return false;
    if (::SetWindowSubclass(hwnd, &SkinWindow::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) return true;
    ::RemovePropW(hwnd, kWindowProp);
    return false;
}

void SkinWindow::Layout() {
    if (!dirty) return;
    dirty = false;
    RECT client{};
    ::GetClientRect(hwnd, &client);
    root->rect = client;
    LayoutChildren(root.get());
    UpdateChildWindows(root.get());
}

void SkinWindow::Invalidate(const RECT* r) { ::InvalidateRect(hwnd, r, FALSE); }

// One back buffer per top-level window and thread: the skinned windows under a top-level window
// (its pages, panels and bars) paint one after another on its thread, and a paint redraws all of
// its clip, so they can all paint through one bitmap as large as the largest of them instead of
// keeping one each. It lives while a skinned window under that top-level window holds it.
struct PaintBuffer {
    quor::unique_hbitmap bitmap;
    SIZE size = {0, 0};
    bool painting = false;   // a paint is drawing into it now
    // The memory DCs a paint draws with, kept with the bitmap: making a DC costs a paint of a few
    // fields as much again. `dc` holds the bitmap (its own one put back before the bitmap goes),
    // `images` takes each image in turn during a paint and none between paints.
    quor::unique_hdc dc;
    HGDIOBJ dcOriginal = nullptr;
    quor::unique_hdc images;

    ~PaintBuffer() { Unselect(); }
    void Unselect() {
        if (dc && dcOriginal) ::SelectObject(dc.get(), dcOriginal);
        dcOriginal = nullptr;
    }

    static std::shared_ptr<PaintBuffer> For(DWORD thread, HWND root) {
        static std::mutex lock;
        static std::map<std::pair<DWORD, HWND>, std::weak_ptr<PaintBuffer>> buffers;
        std::lock_guard<std::mutex> hold(lock);
        for (auto it = buffers.begin(); it != buffers.end();) it = it->second.expired() ? buffers.erase(it) : std::next(it);
        std::weak_ptr<PaintBuffer>& slot = buffers[{thread, root}];
        std::shared_ptr<PaintBuffer> buffer = slot.lock();
        if (!buffer) slot = buffer = std::make_shared<PaintBuffer>();
        return buffer;
    }
};

namespace {

// A 32-bit top-down DIB section: Wine's DIB engine draws into it without a trip to the display
// server.
HBITMAP MakeBuffer(HDC dc, int w, int h) {
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    return ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The rectangles of a region made of a few separate parts; empty for a single rectangle or too
// many parts, which are painted as one box.
std::vector<RECT> PartsOf(HRGN rgn) {
    enum { kMostParts = 32 };
    const DWORD bytes = ::GetRegionData(rgn, 0, nullptr);
    if (bytes < sizeof(RGNDATAHEADER)) return {};
    std::vector<BYTE> data(bytes);
    RGNDATA* region = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(rgn, bytes, region) != bytes || region->rdh.nCount < 2 || region->rdh.nCount > kMostParts ||
        sizeof(RGNDATAHEADER) + region->rdh.nCount * sizeof(RECT) > bytes)
        return {};
    const RECT* rects = reinterpret_cast<const RECT*>(region->Buffer);
    return std::vector<RECT>(rects, rects + region->rdh.nCount);
}

}  // namespace

void SkinWindow::Paint(HDC dc, const RECT* parts, size_t count) {
    if (!parts || count == 0) return;
    Layout();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
    HWND top = ::GetAncestor(hwnd, GA_ROOT);
    if (!top) top = hwnd;
    if (!buffer_ || bufferRoot_ != top) {   // first paint, or the window moved to another top-level window
        buffer_ = PaintBuffer::For(thread, top);
        bufferRoot_ = top;
    }
    PaintBuffer& shared = *buffer_;
    // A paint inside another one (a window drawn while its parent draws) gets a bitmap of its own.
    quor::unique_hbitmap own;
    quor::unique_hdc ownDc;
    std::unique_ptr<quor::select_guard> ownSel;
    HDC mem = nullptr;
    if (shared.painting) {
        own.reset(MakeBuffer(dc, w, h));
        ownDc.reset(::CreateCompatibleDC(dc));
        if (!own || !ownDc) return;
        ownSel = std::make_unique<quor::select_guard>(ownDc.get(), own.get());
        mem = ownDc.get();
    } else {
        if (!shared.dc) shared.dc.reset(::CreateCompatibleDC(dc));
        if (!shared.images) shared.images.reset(::CreateCompatibleDC(dc));
        if (!shared.bitmap || shared.size.cx < w || shared.size.cy < h) {
            const int cx = std::max<int>(w, shared.size.cx), cy = std::max<int>(h, shared.size.cy);
            shared.Unselect();
            shared.bitmap.reset();   // the old one goes before the larger one is made
            shared.bitmap.reset(MakeBuffer(dc, cx, cy));
            shared.size = shared.bitmap ? SIZE{cx, cy} : SIZE{0, 0};
        }
        if (!shared.dc || !shared.bitmap) return;
        if (!shared.dcOriginal) {
            HGDIOBJ previous = ::SelectObject(shared.dc.get(), shared.bitmap.get());
            if (!previous || previous == HGDI_ERROR) return;
            shared.dcOriginal = previous;
        }
        mem = shared.dc.get();
    }
    struct Painting {
        PaintBuffer& b;
        const bool mine;
        ~Painting() { if (mine) b.painting = false; }
    } painting{shared, !own};
    if (!own) shared.painting = true;
    ::SetBkColor(mem, RGB(0, 0, 0));
    RECT box = parts[0];
    for (size_t i = 0; i < count; ++i) {
        ::ExtTextOutW(mem, 0, 0, ETO_OPAQUE, &parts[i], nullptr, 0, nullptr);
        box = {std::min(box.left, parts[i].left), std::min(box.top, parts[i].top),
               std::max(box.right, parts[i].right), std::max(box.bottom, parts[i].bottom)};
    }
    // One walk of the tree draws every part: a control that spans several is drawn once.
    PaintTree(mem, own ? nullptr : shared.images.get(), parts, count, this);
    // One copy of the box: the DC clips it to the parts (see the declaration).
    ::BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, mem, box.left, box.top, SRCCOPY);
}

bool SkinWindow::PaintNow(HRGN region, const RECT* scroll, int dy) {
    if (!region || destroyed || !::IsWindowVisible(hwnd) || ::IsIconic(hwnd)) return false;
    quor::unique_hrgn parts(::CreateRectRgn(0, 0, 0, 0));
    if (!parts || ::CombineRgn(parts.get(), region, nullptr, RGN_COPY) == ERROR) return false;
    const bool moving = scroll && dy != 0 && !::IsRectEmpty(scroll);
    if (moving) {
        // A paint still owed inside the moved part would be painted where the picture was, not
        // where it went (ScrollWindowEx moves the owed region along; a copy of the screen does
        // not).
        quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
        if (!owed) return false;
        const int kind = ::GetUpdateRgn(hwnd, owed.get(), FALSE);
        if (kind == ERROR || (kind != NULLREGION && ::RectInRegion(owed.get(), scroll))) return false;
    }
    quor::unique_window_dc dc(hwnd);
    if (!dc.get()) return false;
    if (moving) {
        // What the copy uncovered or could not take from the screen (a part hidden under another
        // window) is painted with the rest.
        quor::unique_hrgn uncovered(::CreateRectRgn(0, 0, 0, 0));
        if (!uncovered || !::ScrollDC(dc.get(), 0, dy, scroll, scroll, uncovered.get(), nullptr)) return false;
        ::CombineRgn(parts.get(), parts.get(), uncovered.get(), RGN_OR);
    }
    std::vector<RECT> rects = PartsOf(parts.get());
    if (rects.empty()) {
        RECT box{};
        if (::GetRgnBox(parts.get(), &box) == NULLREGION) return true;
        rects.push_back(box);
    }
    ::SelectClipRgn(dc.get(), parts.get());
    Paint(dc.get(), rects.data(), rects.size());
    ::SelectClipRgn(dc.get(), nullptr);
    return true;
}

Node* FindNode(Node* n, const std::wstring& name) {
    if (n->name == name) return n;
    for (auto& c : n->children)
        if (Node* f = FindNode(c.get(), name)) return f;
    return nullptr;
}

namespace {
Node* HitIn(Node* n, POINT pt) {
    if (!n->visible || !::PtInRect(&n->rect, pt)) return nullptr;
    // Later children are drawn on top, so they are hit first.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        if (Node* f = HitIn(it->get(), pt)) return f;
    return n;
}
}  // namespace

Node* SkinWindow::Find(const std::wstring& name) const { return FindNode(root.get(), name); }

Node* SkinWindow::HitTest(POINT pt) const { return HitIn(root.get(), pt); }

bool SkinWindow::Contains(const Node* n) const {
    if (!n) return false;
    const Node* top = n;
    while (top->parent) top = top->parent;
    if (top == root.get()) {
        // Walk down to be sure the chain is still in the live tree.
        for (const Node* p = n; p->parent; p = p->parent) {
            bool found = false;
            for (auto& c : p->parent->children) found |= c.get() == p;
            if (!found) return false;
        }
        return true;
    }
    for (auto& d : detached)
        if (d.get() == top) return true;
    return false;
}

void SkinWindow::Forget(Node* subtree, bool selection) {
    if (hover && hover->IsInside(subtree)) hover = nullptr;
    if (pressed && pressed->IsInside(subtree)) { pressed = nullptr; drag = Drag::None; }
    if (thumbBar && thumbBar->IsInside(subtree)) { thumbBar = nullptr; if (drag == Drag::Thumb) drag = Drag::None; }
    if (focus && focus->IsInside(subtree)) focus = nullptr;
    if (menuChoice && menuChoice->IsInside(subtree)) menuChoice = nullptr;
    if (menu && menu->IsInside(subtree)) menu = nullptr;
    if (selection && subtree->parent && subtree->parent->selected == subtree) subtree->parent->selected = nullptr;
}

bool SkinWindow::OwnsDetached(Node* n, std::unique_ptr<Node>* out) {
    for (auto it = detached.begin(); it != detached.end(); ++it) {
        if (it->get() == n) {
            *out = std::move(*it);
            detached.erase(it);
            return true;
        }
    }
    return false;
}

LRESULT SkinWindow::Notify(Node* control, int event, int p1, int p2) {
    if (!control || destroyed) return 0;
    SkinNotifyInfo info = {event, p1, p2};
    return ::SendMessageW(notifyTarget, WM_SKIN_NOTIFY, reinterpret_cast<WPARAM>(static_cast<SkinPlugin*>(control)),
                          reinterpret_cast<LPARAM>(&info));
}

int SkinWindow::DrawState(const Node* n) const {
    if (AnyDisabled(n)) return SKIN_STATE_DISABLED;
    bool hovered = hover && hover->IsInside(n);
    if (pressed == n && hovered) return SKIN_STATE_PRESSED;
    if ((n->kind == Kind::Check || n->kind == Kind::Radio) && n->check) return SKIN_STATE_CHECKED;
    if (n->parent && n->parent->kind == Kind::List && n->parent->selected == n) return SKIN_STATE_CHECKED;
    if (hovered && (n->Interactive() || (n->parent && IsStack(n->parent)))) return SKIN_STATE_HOVER;
    return SKIN_STATE_NORMAL;
}

void SkinWindow::CreateEdits(Node* n) {
    if (n->kind == Kind::Edit && !n->edit) {
        DWORD style = WS_CHILD | ES_AUTOHSCROLL | WS_TABSTOP | (n->password ? ES_PASSWORD : 0);
        n->edit = ::CreateWindowExW(0, L"EDIT", n->text.c_str(), style, 0, 0, 0, 0, hwnd,
                                    (HMENU)(INT_PTR)(kFirstEditId + nextEditId_++ % 0x800), nullptr, nullptr);
        if (n->edit) {
            // The EDIT child gets the mouse itself: watch its presses so the control raises 5 too.
            ::SetWindowSubclass(n->edit, &SkinWindow::EditProc, kEditSubclassId, 0);
            HFONT font = n->style && n->style->Font() ? n->style->Font() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
            ::SendMessageW(n->edit, WM_SETFONT, (WPARAM)font, FALSE);
            if (n->password) ::SendMessageW(n->edit, EM_SETPASSWORDCHAR, (WPARAM)L'●', 0);
            if (n->disabled) ::EnableWindow(n->edit, FALSE);
        }
    }
    for (auto& c : n->children) CreateEdits(c.get());
}

void SkinWindow::UpdateChildWindows(Node* n) {
    HWND child = n->edit ? n->edit : n->kind == Kind::HwndObj ? n->hosted : nullptr;
    if (child) {
        // Moving a window costs a round trip to the window system: only when something changed.
        bool shown = EffectivelyVisible(n, root.get());
        RECT r = n->rect;
        if (n->edit) ::InflateRect(&r, -3, -3);
        if (child != n->placedWindow || shown != n->placedShown || (shown && !::EqualRect(&r, &n->placedRect))) {
            if (::IsWindow(child)) {
                if (shown)
                    ::SetWindowPos(child, nullptr, r.left, r.top, std::max<int>(0, r.right - r.left),
                                   std::max<int>(0, r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
                ::ShowWindow(child, shown ? SW_SHOWNA : SW_HIDE);
            }
            n->placedWindow = child;
            n->placedShown = shown;
            n->placedRect = r;
        }
    }
    for (auto& c : n->children) UpdateChildWindows(c.get());
}

void SkinWindow::SelectRow(Node* list, Node* row, bool notify) {
    if (!list || list->kind != Kind::List) return;
    if (row && row->parent != list) return;
    bool changed = list->selected != row;
    list->selected = row;
    if (row) {
        // Keep the selected row in view.
        Layout();
        int viewTop = list->rect.top + list->padding.top;
        int viewBottom = list->rect.bottom - list->padding.bottom;
        int shift = 0;
        if (row->rect.top < viewTop) shift = row->rect.top - viewTop;
        else if (row->rect.bottom > viewBottom) shift = row->rect.bottom - viewBottom;
        if (shift) {
            list->scrollOffset = std::max(0, list->scrollOffset + shift);
            dirty = true;
            Layout();
        }
    }
    Invalidate(nullptr);
    if (notify && changed) Notify(list, SKIN_EVENT_LIST_SELCHANGE, row ? row->IndexInParent() : -1, 0);
}

void SkinWindow::Focus(Node* n) {
    focus = n;
    if (n && n->edit) ::SetFocus(n->edit);
    else if (::GetFocus() != hwnd) ::SetFocus(hwnd);
}

Node* SkinWindow::FindEdit(Node* n, HWND e) const {
    if (n->edit == e) return n;
    for (auto& c : n->children)
        if (Node* f = FindEdit(c.get(), e)) return f;
    return nullptr;
}

// ---- Input ---------------------------------------------------------------------------------------

void SkinWindow::OnMouseMove(POINT pt) {
    if (drag == Drag::Thumb) {
        DragThumb(pt);
        return;
    }
    if (drag != Drag::None) {
        POINT screen = pt;
        ::ClientToScreen(hwnd, &screen);
        int dx = screen.x - dragStart.x, dy = screen.y - dragStart.y;
        if (drag == Drag::Move) {
            ::SetWindowPos(hwnd, nullptr, dragWindow.left + dx, dragWindow.top + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            int w = std::max<int>(80, dragWindow.right - dragWindow.left + dx);
            int h = std::max<int>(40, dragWindow.bottom - dragWindow.top + dy);
            ::SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    }
    Layout();
    Node* now = NamedAncestor(HitTest(pt));
    if (now != hover) {
        hover = now;
        Invalidate(nullptr);
        UpdateTip();
    }
    if (!trackingLeave) {
        TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
        trackingLeave = ::TrackMouseEvent(&tme) != FALSE;
    }
}

// One tooltip per window, made when the pointer first rests on a control with a tip; its text is
// asked for (TTN_GETDISPINFO) each time it shows, so it follows the control under the pointer.
void SkinWindow::UpdateTip() {
    const bool wanted = hover && !hover->tip.empty();
    if (!tooltip_ && wanted) {
        static bool initialised = false;
        if (!initialised) {
            INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
            initialised = ::InitCommonControlsEx(&icc) != FALSE;
        }
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                     nullptr, nullptr);
        if (!tooltip_) return;
        ::SetWindowSubclass(tooltip_, &TipProc, kTipSubclassId, reinterpret_cast<DWORD_PTR>(hwnd));
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = 1;
        ::GetClientRect(hwnd, &ti.rect);
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    }
    if (tooltip_) ::SendMessageW(tooltip_, TTM_POP, 0, 0);   // the next tip shows the new control's text
}

// A tip is a top-level window of its own: hiding the window it belongs to (closing to the tray,
// say) would leave it standing on the desktop. A top-level window takes every tip it owns (a
// chart's in it too) with it, before it goes; a window inside one takes its own.
void SkinWindow::HideTips(const WINDOWPOS* pos) {
    if (!pos || !(pos->flags & SWP_HIDEWINDOW)) return;
    quor::TipsGoWith(hwnd, pos);
    if (tooltip_ && ::IsWindowVisible(tooltip_)) {
        ::SendMessageW(tooltip_, TTM_POP, 0, 0);
        ::ShowWindow(tooltip_, SW_HIDE);
    }
}

void SkinWindow::OnButtonDown(POINT pt, bool dbl) {
    Layout();
    Node* hit = HitTest(pt);
    if (!hit || AnyDisabled(hit)) return;
    Node* target = NamedAncestor(hit);
    ::SetCapture(hwnd);
    pressed = target;
    hover = target;
    Invalidate(nullptr);
    if (target) Notify(target, SKIN_EVENT_BUTTON_DOWN, pt.x, pt.y);
    if (destroyed || !Contains(hit)) return;   // the handler may have deleted it
    if (Node* row = RowOf(hit); row && Contains(row) && !isMenu) {
        Node* list = row->parent;
        Focus(list);   // keys go to the list now (an edit that had the focus reports event 11)
        if (destroyed || !Contains(row)) return;
        SelectRow(list, row, true);
        if (!destroyed && dbl && Contains(row) && list->selected == row)
            Notify(list, SKIN_EVENT_LIST_ACTIVATE, row->IndexInParent(), 0);
        if (destroyed) return;
    }
    if (hit->kind == Kind::ScrollBar && Contains(hit)) {
        PressScrollBar(hit, pt);
        return;
    }
    // A press on the size grip resizes; a press in the caption area off any control that takes
    // clicks moves the window. Both only for top-level windows.
    bool topLevel = (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0;
    if (topLevel && !isMenu && pressed == target && Contains(hit)) {
        bool interactive = false;
        for (Node* p = hit; p; p = p->parent) interactive |= p->Interactive();
        if (hit->kind == Kind::SizeGrip) drag = Drag::Size;
        else if (!interactive && pt.y < root->caption) drag = Drag::Move;
        if (drag != Drag::None) {
            dragStart = pt;
            ::ClientToScreen(hwnd, &dragStart);
            ::GetWindowRect(hwnd, &dragWindow);
        }
    }
}

void SkinWindow::OnButtonUp(POINT pt) {
    Node* target = pressed;
    pressed = nullptr;
    bool wasDrag = drag != Drag::None;
    drag = Drag::None;
    thumbBar = nullptr;
    if (::GetCapture() == hwnd) ::ReleaseCapture();
    Invalidate(nullptr);
    if (!target || !Contains(target)) return;
    Notify(target, SKIN_EVENT_BUTTON_UP, pt.x, pt.y);
    if (destroyed || wasDrag || !Contains(target)) return;
    Layout();
    if (NamedAncestor(HitTest(pt)) == target) Click(target, pt);
}

void SkinWindow::Click(Node* t, POINT pt) {
    if (AnyDisabled(t)) return;
    if (isMenu) {
        // A menu closes on the first choice: a menu item, or a row of a list or menu.
        Node* item = t;
        while (item && item->kind != Kind::MenuItem && !(item->parent && IsStack(item->parent))) item = item->parent;
        if (item && item->kind != Kind::MenuSep && item->kind != Kind::Menu && item->kind != Kind::List) {
            menuChoice = item;
            menuDone = true;
        }
        return;
    }
    switch (t->kind) {
    case Kind::Check:
        t->check = !t->check;
        Invalidate(nullptr);
        Notify(t, SKIN_EVENT_CHECK, t->check, 0);
        return;
    case Kind::Radio: {
        if (t->check) return;   // already chosen: nothing changes
        Node* previous = nullptr;
        if (t->parent)
            for (auto& s : t->parent->children)
                if (s.get() != t && s->kind == Kind::Radio && s->group == t->group && s->check) previous = s.get();
        t->SetCheck(1);
        Invalidate(nullptr);
        if (previous) Notify(previous, SKIN_EVENT_RADIO, 0, 0);
        if (!destroyed && Contains(t)) Notify(t, SKIN_EVENT_RADIO, 1, 0);
        return;
    }
    case Kind::Edit:
        return;
    default:
        break;
    }
    std::wstring action = t->action;
    Notify(t, SKIN_EVENT_CLICK, pt.x, pt.y);
    if (destroyed || action.empty()) return;
    if (action == L"close") ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (action == L"minimize") ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (action == L"maximize") ::PostMessageW(hwnd, WM_SYSCOMMAND, ::IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

void SkinWindow::UserClick(Node* t) {
    Layout();
    POINT pt = {(t->rect.left + t->rect.right) / 2, (t->rect.top + t->rect.bottom) / 2};
    if (AnyDisabled(t)) return;
    pressed = t;
    Notify(t, SKIN_EVENT_BUTTON_DOWN, pt.x, pt.y);
    if (destroyed || !Contains(t)) return;
    if (Node* row = RowOf(t); row && !isMenu) {
        focus = row->parent;
        SelectRow(row->parent, row, true);
        if (destroyed || !Contains(t)) return;
    }
    pressed = nullptr;
    Notify(t, SKIN_EVENT_BUTTON_UP, pt.x, pt.y);
    if (destroyed || !Contains(t)) return;
    Click(t, pt);
}

bool SkinWindow::OnKeyDown(WPARAM key) {
    Node* list = focus;
    if (!list || list->kind != Kind::List || !list->listKeyboard || AnyDisabled(list)) return false;
    std::vector<Node*> rows;
    for (auto& c : list->children)
        if (c->visible && !c->disabled) rows.push_back(c.get());
    if (rows.empty()) return false;
    auto at = std::find(rows.begin(), rows.end(), list->selected);
    int index = at == rows.end() ? -1 : (int)(at - rows.begin());
    int next = index;
    switch (key) {
    case VK_UP: next = index <= 0 ? 0 : index - 1; break;
    case VK_DOWN: next = index < 0 ? 0 : std::min<int>(index + 1, (int)rows.size() - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = (int)rows.size() - 1; break;
    case VK_RETURN:
        if (list->selected) Notify(list, SKIN_EVENT_LIST_ACTIVATE, list->selected->IndexInParent(), 0);
        return true;
    default:
        return false;
    }
    if (next != index) SelectRow(list, rows[next], true);
    return true;
}

void SkinWindow::OnEditCommand(HWND e, int code) {
    Node* n = FindEdit(root.get(), e);
    if (!n) return;
    switch (code) {
    case EN_SETFOCUS: focus = n; Notify(n, SKIN_EVENT_EDIT_SETFOCUS, 0, 0); break;
    case EN_KILLFOCUS: Notify(n, SKIN_EVENT_EDIT_KILLFOCUS, 0, 0); break;
    case EN_CHANGE: if (!n->settingText) Notify(n, SKIN_EVENT_EDIT_CHANGE, 0, 0); break;
    default: break;
    }
}

LRESULT SkinWindow::OnCtlColorEdit(HDC dc, HWND e) {
    Node* n = FindEdit(root.get(), e);
    if (!n || !n->style) return 0;
    int state = n->disabled ? SKIN_STATE_DISABLED : SKIN_STATE_NORMAL;
    COLORREF text = n->style->GetTextColor(state);
    COLORREF back = n->style->GetBackColor(state);
    if (text != CLR_INVALID) ::SetTextColor(dc, text);
    if (back == CLR_INVALID) return 0;
    ::SetBkColor(dc, back);
    if (!n->editBrush || n->editBrushColor != back) {
        n->editBrush.reset(::CreateSolidBrush(back));
        n->editBrushColor = back;
    }
    return reinterpret_cast<LRESULT>(n->editBrush.get());
}

void SkinWindow::OnEditButtonDown(HWND e, POINT pt) {
    Node* n = FindEdit(root.get(), e);
    if (!n || AnyDisabled(n)) return;
    ::MapWindowPoints(e, hwnd, &pt, 1);
    Notify(n, SKIN_EVENT_BUTTON_DOWN, pt.x, pt.y);
}

// ---- Messages --------------------------------------------------------------------------------------

namespace {
// The rectangles of an update region made of a few separate parts (fields above, a strip of a
// list below); empty for a single rectangle or too many parts, which are painted as one box.
std::vector<RECT> SeparateParts(HWND hwnd) {
    quor::unique_hrgn update(::CreateRectRgn(0, 0, 0, 0));
    if (!update || ::GetUpdateRgn(hwnd, update.get(), FALSE) != COMPLEXREGION) return {};
    return PartsOf(update.get());
}
}  // namespace

void SkinWindow::OnPaint() {
    // Taken before BeginPaint validates the region: a few parts far apart are painted, in one
    // walk of the tree, instead of the box around them all.
    const std::vector<RECT> parts = SeparateParts(hwnd);
    quor::paint_dc dc(hwnd);
    if (!dc.get()) return;
    if (parts.empty()) {
        const RECT box = dc.dirty();
        Paint(dc.get(), &box, 1);
        return;
    }
    Paint(dc.get(), parts.data(), parts.size());
}

void SkinWindow::OnPrintClient(HDC dc) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    Paint(dc, &client, 1);
}

void SkinWindow::OnSize() {
    dirty = true;
    Layout();
    Invalidate(nullptr);
    if (!tooltip_) return;
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    ti.uId = 1;
    ::GetClientRect(hwnd, &ti.rect);
    ::SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, (LPARAM)&ti);
}

bool SkinWindow::OnNotify(NMHDR* header) {
    if (!tooltip_ || !header || header->hwndFrom != tooltip_ || header->code != TTN_GETDISPINFOW) return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    info->lpszText = const_cast<wchar_t*>(hover && !hover->tip.empty() ? hover->tip.c_str() : L"");
    info->hinst = nullptr;
    return true;
}

bool SkinWindow::OnSetCursor(HWND over, UINT area) {
    if (area != HTCLIENT || over != hwnd) return false;
    POINT at{};
    ::GetCursorPos(&at);
    ::ScreenToClient(hwnd, &at);
    Node* n = HitTest(at);
    if (!n || n->kind != Kind::SizeGrip) return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENWSE));
    return true;
}

void SkinWindow::OnMouseLeave() {
    trackingLeave = false;
    if (hover && !pressed) {
        hover = nullptr;
        Invalidate(nullptr);
    }
}

void SkinWindow::OnCaptureChanged(HWND gaining) {
    if (gaining == hwnd || (!pressed && drag == Drag::None)) return;
    pressed = nullptr;
    drag = Drag::None;
    thumbBar = nullptr;
    Invalidate(nullptr);
}

// The wheel scrolls the list under the pointer (or the list of the scroll bar under it).
void SkinWindow::OnMouseWheel(POINT screen, int delta) {
    POINT client = screen;
    ::ScreenToClient(hwnd, &client);
    Layout();
    Node* n = HitTest(client);
    if (n && n->kind == Kind::ScrollBar && n->boundList) n = n->boundList;
    while (n && n->kind != Kind::List) n = n->parent;
    if (!n) return;
    int step = delta > 0 ? -48 : 48;
    n->ScrollListTo(std::clamp(n->scrollOffset + step, 0, ListMaxOffset(n)));
}

bool SkinWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    int code = HIWORD(wParam);
    if (!lParam || (code != EN_SETFOCUS && code != EN_KILLFOCUS && code != EN_CHANGE)) return false;
    if (!FindEdit(root.get(), (HWND)lParam)) return false;
    OnEditCommand((HWND)lParam, code);
    return true;
}

LRESULT SkinWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_PAINT: OnPaint(); *handled = true; return 0;
    case WM_PRINTCLIENT: OnPrintClient(reinterpret_cast<HDC>(wParam)); *handled = true; return 0;
    case WM_ERASEBKGND: *handled = true; return 1;   // painting covers everything
    case WM_SIZE: OnSize(); return 0;
    case WM_WINDOWPOSCHANGING: HideTips(reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_NOTIFY: *handled = OnNotify(reinterpret_cast<NMHDR*>(lParam)); return 0;
    case WM_SETCURSOR: *handled = OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam)); return *handled;
    case WM_MOUSEMOVE: OnMouseMove(pt); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(pt, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(pt, true); return 0;
    case WM_LBUTTONUP: OnButtonUp(pt); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_MOUSEWHEEL: OnMouseWheel(pt, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_COMMAND: *handled = OnCommand(wParam, lParam); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {   // a disabled edit asks with the second
        LRESULT brush = OnCtlColorEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        *handled = brush != 0;
        return brush;
    }
    default: {
        LRESULT result = 0;
        *handled = RunQueuedUiCall(msg, lParam, &result);
        return result;
    }
    }
}

LRESULT CALLBACK SkinWindow::Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    auto* w = reinterpret_cast<SkinWindow*>(ref);
    if (msg == WM_NCDESTROY) {
        // Stop dispatching to the object, unsubclass, then free it (later if a handler of ours is
        // still on the stack for this window).
        ::RemoveWindowSubclass(h, &SkinWindow::Proc, kSubclassId);
        ::RemovePropW(h, kWindowProp);
        w->destroyed = true;
        if (w->busy == 0) delete w;
        return ::DefSubclassProc(h, msg, wParam, lParam);
    }
    bool handled = false;
    ++w->busy;
    LRESULT r = w->Handle(msg, wParam, lParam, &handled);
    if (!handled && !w->destroyed) r = ::DefSubclassProc(h, msg, wParam, lParam);
    if (--w->busy == 0 && w->destroyed) delete w;
    return r;
}

// The EDIT children's own subclass: a left press raises 5 on the edit control before the edit
// takes the focus and places the caret.
LRESULT CALLBACK SkinWindow::EditProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(e, &SkinWindow::EditProc, kEditSubclassId);
        return ::DefSubclassProc(e, msg, wParam, lParam);
    }
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        if (SkinWindow* w = FromHwnd(::GetParent(e))) {
            Busy busy(w);
            w->OnEditButtonDown(e, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (w->destroyed || !::IsWindow(e)) return 0;   // the handler took the edit away
        }
    }
    return ::DefSubclassProc(e, msg, wParam, lParam);
}

SkinWindow::Busy::Busy(SkinWindow* w) : w_(w) { ++w_->busy; }
SkinWindow::Busy::~Busy() {
    if (--w_->busy == 0 && w_->destroyed) delete w_;
}

}  // namespace skin
