// The exported C interface: style handles, attaching windows, control look-up, clone and delete,
// and the test API. Every entry point checks its arguments first.
#include <set>

#include "quormemoryfactory.h"
#include "skin_internal.h"

// Turns the handles and pointers a program passes in into live library objects, and refuses those
// it does not know. A style handle owns one shared reference to its skin and is valid while it is
// in the locked set. Attaching copies a window tree out of the skin and gives the window its own
// reference. Control calls go through LiveNodeOnOwnerThread and mostly LiveWindow before they
// touch a Node or its SkinWindow. Calls that change a tree mark the window dirty, and the next
// Layout places the controls.
struct SkinStyleObject {
    skin::SkinPtr skin;
};

namespace skin {

long LiveObjects();

namespace {

// Handles given out and not yet released. A skin may be loaded on any thread, so the set is locked.
LockedSet<SkinStyleObject*>& Handles() {
    static LockedSet<SkinStyleObject*> handles;
    return handles;
}

// One text per thread, so a failed load on one thread does not overwrite what another is about to
// read.
thread_local std::wstring t_lastError;

// A control is usable when it belongs to a live skinned window.
SkinWindow* LiveWindow(Node* n) {
    // A destroyed window's object can outlive its HWND while a handler is still on the stack, so
    // the flag is checked as well as the pointer.
    if (!n || !n->window) return nullptr;
    return n->window->destroyed ? nullptr : n->window;
}

// Collects the numbers already used after `prefix` in this subtree. With prefix "row_", "row_0"
// and "row_12" add 0 and 12, while "row_" and "row_x" add nothing.
void CollectNames(const Node* n, const std::wstring& prefix, std::set<long>* used) {
    if (n->name.size() > prefix.size() && n->name.compare(0, prefix.size(), prefix) == 0) {
        const wchar_t* digits = n->name.c_str() + prefix.size();
        // Nine digits at most keep the value within a 32-bit long.
        bool allDigits = *digits != 0 && wcslen(digits) <= 9;
        for (const wchar_t* d = digits; *d && allDigits; ++d) allDigits = *d >= L'0' && *d <= L'9';
        if (allDigits) used->insert(wcstol(digits, nullptr, 10));
    }
    for (const auto& c : n->children) CollectNames(c.get(), prefix, used);
}

}  // namespace

SkinPtr SkinOf(HSKINSTYLE h) {
    // The reference is copied under the lock, so a ReleaseStyle on another thread cannot free the
    // handle between the check and the read.
    return Handles().WithLock(h, [h](bool known) { return known ? h->skin : nullptr; });
}

// Attaches a copy of the skin window `name` to hwnd; used by WindowManager_Attach and menus.
SkinWindow* AttachWindow(const SkinPtr& s, HWND hwnd, const std::wstring& name) {
    auto it = s->windows.find(name);
    if (it == s->windows.end() || !::IsWindow(hwnd)) return nullptr;
    // The thread check comes first because FromHwnd may only be used on the owner thread. A window
    // that is already skinned is refused.
    if (!CalledOnThreadOf(hwnd, L"WindowManager_Attach") || SkinWindow::FromHwnd(hwnd)) return nullptr;
    // Each window gets its own copy of the tree, so changes to its controls leave the skin's
    // description as loaded.
    auto* w = new SkinWindow(hwnd, s, name, it->second->CloneTree());
    if (!w->Subclass()) {
        delete w;
        return nullptr;
    }
    Node* root = w->root.get();
    LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    if (!(style & WS_CHILD)) {
        // Top-level: the skin draws caption and frame itself.
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~(LONG_PTR)(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
        LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex & ~(LONG_PTR)(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME));
        // SWP_FRAMECHANGED makes Windows apply the style bits changed above; SWP_NOMOVE makes it
        // ignore the position 0, 0.
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOMOVE;
        int width = root->width, height = root->height;
        // If either side is undeclared, both come from the window: a 400 x 0 skin on a 300 x 200
        // window leaves it 300 x 200.
        if (width <= 0 || height <= 0) {
            RECT r{};
            ::GetWindowRect(hwnd, &r);
            width = r.right - r.left;
            height = r.bottom - r.top;
        }
        ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, flags);
    }
    // A layered window shows nothing until it is given its opacity.
    if (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)
        ::SetLayeredWindowAttributes(hwnd, 0, (BYTE)root->alpha, LWA_ALPHA);
    w->CreateEdits(root);
    w->BindScrollBars(root);
    // Layout does nothing on a clean window, so the flag is set once the edits and scroll bar
    // bindings exist.
    w->dirty = true;
    w->Layout();
    w->Invalidate(nullptr);
    return w;
}

}  // namespace skin

using namespace skin;

extern "C" {

HSKINSTYLE LoadStyleW(const wchar_t* path) {
    t_lastError.clear();
    if (!path || !*path) {
        t_lastError = L"no skin file given";
        return nullptr;
    }
    std::wstring error;
    SkinPtr s = LoadSkin(path, &error);
    if (!s) {
        t_lastError = error.empty() ? L"cannot load the skin" : error;
        write_log(L"skin %s refused: %s", path, t_lastError.c_str());
        return nullptr;
    }
    auto* h = new SkinStyleObject{std::move(s)};
    Handles().Insert(h);
    return h;
}

void ReleaseStyle(HSKINSTYLE style) {
    // Erase looks up and removes in one locked step, so of two releases of the same handle only
    // one reaches the delete.
    if (!style || !Handles().Erase(style)) return;
    delete style;   // windows still skinned keep the skin alive through their own reference
}

const wchar_t* SkinGetLastError(void) { return t_lastError.c_str(); }

SkinStyle* GetStyleByName(HSKINSTYLE style, const wchar_t* name) {
    SkinPtr s = SkinOf(style);
    if (!s || !name) return nullptr;
    // The style belongs to the skin: the pointer lasts only while a handle or a skinned window
    // keeps that skin alive.
    return s->FindStyle(name);
}

BOOL WindowManager_Attach(HSKINSTYLE style, HWND hwnd, const wchar_t* name) {
    SkinPtr s = SkinOf(style);
    if (!s || !name) return FALSE;
    return AttachWindow(s, hwnd, name) != nullptr;
}

BOOL WindowManager_GetSkinSize(HWND hwnd, SIZE* size) {
    SkinWindow* w = SkinWindow::OwnedBy(hwnd, L"WindowManager_GetSkinSize");
    if (!w || !size) return FALSE;
    // Reads the skin's description, not the window's own tree, so a later SetWidth on the root
    // does not change the answer.
    auto it = w->skin->windows.find(w->name);
    if (it == w->skin->windows.end()) return FALSE;
    *size = {it->second->width, it->second->height};
    return TRUE;
}

SkinPlugin* GetPluginByName(HWND hwnd, const wchar_t* name) {
    SkinWindow* w = SkinWindow::OwnedBy(hwnd, L"GetPluginByName");
    if (!w || !name) return nullptr;
    return w->Find(name);
}

SkinPlugin* GetFocusPlugin(HWND hwnd) {
    SkinWindow* w = SkinWindow::OwnedBy(hwnd, L"GetFocusPlugin");
    return w ? w->focus : nullptr;
}

BOOL SetFocusPlugin(HWND hwnd, SkinPlugin* control) {
    SkinWindow* w = SkinWindow::OwnedBy(hwnd, L"SetFocusPlugin");
    Node* n = LiveNodeOnOwnerThread(control, L"SetFocusPlugin");
    // A null control passes and reaches Focus as null; a pointer that was refused, or a control of
    // another window, does not.
    if (!w || (control && !n) || (n && !w->Contains(n))) return FALSE;
    w->Focus(n);
    return TRUE;
}

void Plugin_Redraw(SkinPlugin* control, int now) {
    Node* n = LiveNodeOnOwnerThread(control, L"Plugin_Redraw");
    SkinWindow* w = LiveWindow(n);
    if (!w) return;
    // Layout runs first so that the rectangle invalidated is the current one.
    w->Layout();
    w->Invalidate(&n->rect);
    if (now) ::UpdateWindow(w->hwnd);
}

BOOL Plugin_PaintNow(SkinPlugin* control, HRGN region, const RECT* scroll, int dy) {
    SkinWindow* w = LiveWindow(LiveNodeOnOwnerThread(control, L"Plugin_PaintNow"));
    return w && w->PaintNow(region, scroll, dy) ? TRUE : FALSE;
}

void Plugin_SetVisible(SkinPlugin* control, int visible) {
    if (Node* n = LiveNodeOnOwnerThread(control, L"Plugin_SetVisible")) n->SetVisible(visible ? TRUE : FALSE);
}

int Plugin_IsVisible(SkinPlugin* control) {
    Node* n = LiveNodeOnOwnerThread(control, L"Plugin_IsVisible");
    return n && n->visible ? 1 : 0;
}

BOOL Plugin_GetRect(SkinPlugin* control, RECT* rect) {
    Node* n = LiveNodeOnOwnerThread(control, L"Plugin_GetRect");
    if (!n || !rect) return FALSE;
    *rect = n->GetRect();
    return TRUE;
}

SkinPlugin* Plugin_Clone(SkinPlugin* templ, SkinPlugin* parentPlugin, SkinPlugin* childPlugin) {
    Node* t = LiveNodeOnOwnerThread(templ, L"Plugin_Clone");
    Node* parent = LiveNodeOnOwnerThread(parentPlugin, L"Plugin_Clone");
    Node* after = LiveNodeOnOwnerThread(childPlugin, L"Plugin_Clone");
    SkinWindow* w = LiveWindow(parent);
    // Controls hold raw Style pointers owned by their skin, so a copy may only go to a window of
    // the same skin. The template's window may be a different one.
    if (!t || !w || !LiveWindow(t) || t->window->skin != w->skin || (childPlugin && !after)) return nullptr;
    if (after && after->parent != parent) return nullptr;
    std::set<long> used;
    CollectNames(w->root.get(), t->name, &used);
    // Unlinked controls count too, since LinkAfter can put them back beside the clone.
    for (const auto& d : w->detached) CollectNames(d.get(), t->name, &used);
    // Takes the first gap: with 0, 1 and 3 in use the clone gets 2, so the number of a deleted
    // clone is used again.
    long index = 0;
    while (used.count(index)) ++index;
    auto copy = t->CloneTree();
    copy->name = t->name + std::to_wstring(index);
    copy->visible = false;
    copy->parent = parent;
    copy->SetWindowTree(w);
    // Kept because the insert below moves ownership out of `copy`.
    Node* raw = copy.get();
    // After a sibling at index 2 the clone goes to 3; without a sibling it goes to 0.
    size_t pos = after ? (size_t)after->IndexInParent() + 1 : 0;
    parent->children.insert(parent->children.begin() + pos, std::move(copy));
    // CloneTree copies no child windows or window links, so edits and scroll bar bindings are made
    // anew, once the clone is in its place.
    w->CreateEdits(raw);
    w->BindScrollBars(raw);
    w->dirty = true;
    return raw;
}

void Plugin_Delete(SkinPlugin* control) {
    Node* n = LiveNodeOnOwnerThread(control, L"Plugin_Delete");
    SkinWindow* w = LiveWindow(n);
    if (!w || n == w->root.get() || !w->Contains(n)) return;
    // Hover, press, focus and selection are plain pointers to nodes, so they must be cleared
    // before the subtree is freed.
    w->Forget(n, true);
    std::unique_ptr<Node> doomed;
    if (n->parent) {
        int i = n->IndexInParent();
        if (i < 0) return;
        // The subtree is taken out of the tree first and freed last, so nothing that runs during
        // its destruction can reach it through the parent.
        doomed = std::move(n->parent->children[i]);
        n->parent->children.erase(n->parent->children.begin() + i);
    } else if (!w->OwnsDetached(n, &doomed)) {
        return;
    }
    w->dirty = true;
    doomed.reset();
}

int MatchString(const wchar_t* pattern, const wchar_t* name) {
    if (!pattern || !name) return 0;
    size_t n = wcslen(pattern);
    // Compares only what precedes the star: "btn_*" checks four characters and matches "btn_ok"
    // and "btn_" itself. "*" alone matches every name; a star elsewhere is an ordinary character.
    if (n > 0 && pattern[n - 1] == L'*') return wcsncmp(pattern, name, n - 1) == 0 ? 1 : 0;
    return wcscmp(pattern, name) == 0 ? 1 : 0;
}

// ---- Test API ------------------------------------------------------------------------------------

SkinPlugin* SkinTest_FindControl(HWND hwnd, const wchar_t* name) { return GetPluginByName(hwnd, name); }

BOOL SkinTest_GetInfo(SkinPlugin* control, SkinControlInfo* info) {
    if (!LiveNodeOnOwnerThread(control, L"SkinTest_GetInfo") || !info) return FALSE;
    *info = SkinControlInfo{};
    // The struct was zeroed and each copy stops one short of its array, so the last character
    // stays a terminator even when the text is cut.
    wcsncpy(info->name, control->GetName(), 127);
    wcsncpy(info->text, control->GetText(), 255);
    wcsncpy(info->style, control->GetStyleName(), 127);
    info->visible = control->IsShown();
    info->disabled = control->IsDisabled();
    info->check = control->GetCheck();
    info->rect = control->GetRect();
    return TRUE;
}

BOOL SkinTest_Click(SkinPlugin* control) {
    Node* n = LiveNodeOnOwnerThread(control, L"SkinTest_Click");
    SkinWindow* w = LiveWindow(n);
    if (!w || !w->Contains(n)) return FALSE;
    // Keeps the SkinWindow object alive until this returns, even if a handler destroys the window
    // during the click.
    SkinWindow::Busy busy(w);
    w->UserClick(n);
    return TRUE;
}

LRESULT SkinTest_FireEvent(SkinPlugin* control, int event, int param1, int param2) {
    Node* n = LiveNodeOnOwnerThread(control, L"SkinTest_FireEvent");
    SkinWindow* w = LiveWindow(n);
    if (!w) return 0;
    SkinWindow::Busy busy(w);
    // Only the notification is sent: the event code is not checked here and no check state or
    // selection is changed first.
    return w->Notify(n, event, param1, param2);
}

HWND SkinTest_ActivePopup(void) {
    SkinWindow* m = ActiveMenu();
    return m ? m->hwnd : nullptr;
}

long SkinTest_LiveObjects(void) { return LiveObjects(); }

}  // extern "C"
