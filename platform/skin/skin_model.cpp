// Styles, skins and the control operations that do not need the window's message handling.
#include <atomic>

#include "skin_internal.h"

namespace skin {

namespace {
std::atomic<long> g_liveObjects{0};
}

// Takes a signed delta, so one function can count both creation and destruction; the counter is
// atomic, so calls from different threads lose no update.
void CountObject(int delta) { g_liveObjects += delta; }
long LiveObjects() { return g_liveObjects.load(); }

// ---- Style -----------------------------------------------------------------------------------

Style::Style() {
    // CLR_INVALID means "not set" in all three arrays, and the getters test for it before falling
    // back to state 0.
    for (int s = 0; s < SKIN_STATE_COUNT; ++s) text[s] = back[s] = border[s] = CLR_INVALID;
}

// A state without its own colour or image uses the normal one.
void Style::SetStateColor(int state, COLORREF t, COLORREF b) {
    if (state < 0 || state >= SKIN_STATE_COUNT) return;
    // CLR_INVALID leaves that half as it was, which lets SetColor pass it for the colour it
    // doesn't want to change.
    if (t != CLR_INVALID) text[state] = t;
    if (b != CLR_INVALID) back[state] = b;
}
COLORREF Style::GetTextColor(int state) const {
    if (state < 0 || state >= SKIN_STATE_COUNT) return CLR_INVALID;
    // If state 0 has no colour either, the caller gets CLR_INVALID, the same value as for a state
    // out of range.
    return text[state] != CLR_INVALID ? text[state] : text[0];
}
COLORREF Style::GetBackColor(int state) const {
    if (state < 0 || state >= SKIN_STATE_COUNT) return CLR_INVALID;
    return back[state] != CLR_INVALID ? back[state] : back[0];
}
// Colour index 2 * state is the state's text colour, 2 * state + 1 its background.
COLORREF Style::GetColor(int index) const {
    if (index < 0 || index >= 2 * SKIN_STATE_COUNT) return CLR_INVALID;
    // Index 5 gives 5 % 2 = 1 and 5 / 2 = 2, the background of state 2; index 4 gives that state's
    // text colour.
    return index % 2 ? GetBackColor(index / 2) : GetTextColor(index / 2);
}
void Style::SetColor(int index, COLORREF colour) {
    if (index < 0 || index >= 2 * SKIN_STATE_COUNT) return;
    if (index % 2) SetStateColor(index / 2, CLR_INVALID, colour);
    else SetStateColor(index / 2, colour, CLR_INVALID);
}
// The state is used directly as an array index, so callers must pass 0 to SKIN_STATE_COUNT - 1.
COLORREF Style::Border(int state) const {
    return border[state] != CLR_INVALID ? border[state] : border[0];
}
const ImagePtr& Style::StateImage(int state) const {
    // The result can be an empty pointer, when neither this state nor state 0 has an image.
    return image[state] ? image[state] : image[0];
}

// ---- Skin ------------------------------------------------------------------------------------

Style* Skin::FindStyle(const std::wstring& name) const {
    auto it = styles.find(name);
    // The style stays owned by the skin's map; callers hold a plain pointer that is good only
    // while the entry exists.
    return it == styles.end() ? nullptr : it->second.get();
}

// Fonts are made on first request and kept in `fonts`, so equal requests share one handle. Bold
// italic Arial at 12 has the key "Arial|12|bi", the plain one "Arial|12|".
std::shared_ptr<quor::unique_hfont> Skin::Font(const std::wstring& face, int size, bool bold, bool italic) {
    std::wstring key = face + L"|" + std::to_wstring(size) + (bold ? L"|b" : L"|") + (italic ? L"i" : L"");
    auto& slot = fonts[key];
    if (!slot) {
        LOGFONTW lf = {};
        // A negative height asks GDI to match the character height; a positive one would be taken
        // as the cell height, including internal leading, and give smaller text.
        lf.lfHeight = -size;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = italic;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator
        // for a face name that fills the field.
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        slot = std::make_shared<quor::unique_hfont>(::CreateFontIndirectW(&lf));
    }
    return slot;
}

// Looks in the named images first, then in the files already loaded, and only then on disk.
// `reason` is handed to the loader alone, so a hit in either map leaves it untouched.
ImagePtr Skin::Image(const std::wstring& file, std::wstring* reason) {
    auto named = namedImages.find(file);
    if (named != namedImages.end()) return named->second;
    auto it = images.find(file);
    if (it != images.end()) return it->second;
    // A drive letter ("C:...") or a leading double backslash counts as absolute. Other names are
    // appended to `folder` with no separator added here.
    bool absolute = file.size() > 1 && (file[1] == L':' || (file[0] == L'\\' && file[1] == L'\\'));
    ImagePtr img = LoadImageFile(absolute ? file : folder + file, reason);
    // Only successful loads are kept, so a file that failed is tried again on the next request.
    if (img) images[file] = img;
    return img;
}

// ---- Node: tree --------------------------------------------------------------------------------

namespace {
// An unlinked subtree shows none of its edits and hosted windows.
void HideChildWindows(Node* n) {
    HWND child = n->edit ? n->edit : n->kind == Kind::HwndObj ? n->hosted : nullptr;
    // A hosted window belongs to the program, which may have destroyed it already, hence the
    // IsWindow test.
    if (child && ::IsWindow(child)) ::ShowWindow(child, SW_HIDE);
    n->placedShown = false;
    for (auto& c : n->children) HideChildWindows(c.get());
}
}  // namespace

namespace {
// Every control in the process, for the entry points' check. Locked, so that a call from a
// wrong thread can be told from a stale pointer and refused safely.
LockedSet<const SkinPlugin*>& LiveNodes() {
    // A function-local static is built on first use, so a Node constructed during static
    // initialisation of another file still finds the set ready.
    static LockedSet<const SkinPlugin*> nodes;
    return nodes;
}
}  // namespace

Node::Node() { LiveNodes().Insert(this); }

Node::~Node() {
    // The partner list or bar holds a raw pointer to this node; it must be cleared or it would
    // dangle.
    Unbind();
    LiveNodes().Erase(this);
    if (edit) quor::DestroyWindowSafe(&edit);
}

// Compares only the pointer value and never dereferences it, so a stale pointer can be asked
// about. Null is not live.
bool Node::IsLive(const SkinPlugin* p) { return p && LiveNodes().Contains(p); }

Node* LiveNodeOnOwnerThread(SkinPlugin* p, const wchar_t* what) {
    // Under the lock the control cannot finish being destroyed, so its window is still there to
    // be asked which thread owns it.
    return LiveNodes().WithLock(p, [p, what](bool live) -> Node* {
        // The cast alone doesn't read the node. `live` must be tested before Refused, which is
        // called on the object and would touch freed memory for a stale pointer.
        auto* n = static_cast<Node*>(p);
        return live && !n->Refused(what) ? n : nullptr;
    });
}

// Clears the link on both sides, whichever end it is called on; a second call finds nothing to do.
void Node::Unbind() {
    if (boundList) boundList->boundBar = nullptr;
    if (boundBar) boundBar->boundList = nullptr;
    boundList = boundBar = nullptr;
}

// Makes a deep copy with no parent. Window, EDIT child, hosted window, selection, scroll offset
// and list binding are not carried over, so the caller has to place the copy in a tree and give it
// a window. The style is shared, not copied.
std::unique_ptr<Node> Node::CloneTree() const {
    auto copy = std::make_unique<Node>();
    copy->kind = kind;
    copy->name = name;
    // Goes through GetText rather than the field, so that what the user has typed into a live EDIT
    // child is copied too.
    copy->text = GetText();
    copy->tip = tip;
    copy->style = style;
    copy->fileStyle = fileStyle;
    copy->x = x; copy->y = y; copy->width = width; copy->height = height;
    copy->padding = padding;
    copy->spacing = spacing;
    copy->visible = visible;
    copy->disabled = disabled;
    copy->check = check;
    copy->rangeMin = rangeMin; copy->rangeMax = rangeMax; copy->page = page; copy->scrollPos = scrollPos;
    copy->listName = listName;
    copy->password = password;
    copy->listKeyboard = listKeyboard;
    copy->group = group;
    copy->action = action;
    copy->caption = caption;
    copy->alpha = alpha;
    copy->userData = userData;
    copy->stateFlags = stateFlags;
    copy->image = image;
    copy->line = line;
    for (const auto& c : children) {
        auto child = c->CloneTree();
        // The recursive call leaves its root without a parent, so each level links its own
        // children.
        child->parent = copy.get();
        copy->children.push_back(std::move(child));
    }
    return copy;
}

int Node::IndexInParent() const {
    if (!parent) return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return (int)i;
    return -1;
}

// A node counts as inside itself. LinkAfter relies on this to refuse linking a node under itself
// as well as under its descendants.
bool Node::IsInside(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

bool Node::Interactive() const {
    switch (kind) {
    case Kind::Button: case Kind::Check: case Kind::Radio: case Kind::Edit: case Kind::List:
    case Kind::ScrollBar: case Kind::MenuItem: case Kind::SizeGrip:
        return true;
    default:
        return false;
    }
}

// Only flags the layout as out of date; positions change when the window's Layout runs.
void Node::MarkDirty() {
    if (window) window->dirty = true;
}

void Node::SetWindowTree(SkinWindow* w) {
    window = w;
    for (auto& c : children) c->SetWindowTree(w);
}

// ---- Node: the program's interface -------------------------------------------------------------
// Every method first refuses a call from a thread that does not own the control's window.

const wchar_t* Node::GetName() const {
    if (Refused(L"GetName")) return L"";
    return name.c_str();
}

const wchar_t* Node::GetStyleName() const {
    if (Refused(L"GetStyleName")) return L"";
    return style ? style->name.c_str() : L"";
}

BOOL Node::SetName(const wchar_t* newName) {
    if (Refused(L"SetName") || !newName || !*newName) return FALSE;
    // Must come before the search below, which would find this very control and report its own
    // name as taken.
    if (name == newName) return TRUE;
    // A name the program gives is a name it finds the control by: it must be the window's only one.
    if (window && window->Find(newName)) return FALSE;
    if (window)
        for (const auto& d : window->detached)
            if (d->name == newName) return FALSE;
    name = newName;
    return TRUE;
}

SkinPlugin* Node::GetParentPlugin() const {
    if (Refused(L"GetParentPlugin")) return nullptr;
    return parent;
}

SkinPlugin* Node::GetFirstChildPlugin() const {
    if (Refused(L"GetFirstChildPlugin")) return nullptr;
    return children.empty() ? nullptr : children.front().get();
}

SkinPlugin* Node::GetChildAt(int index) const {
    if (Refused(L"GetChildAt") || index < 0 || index >= (int)children.size()) return nullptr;
    return children[index].get();
}

int Node::GetChildCount() const {
    if (Refused(L"GetChildCount")) return 0;
    return (int)children.size();
}

SkinPlugin* Node::GetPrevPlugin() const {
    if (Refused(L"GetPrevPlugin")) return nullptr;
    int i = IndexInParent();
    return i > 0 ? parent->children[i - 1].get() : nullptr;
}

SkinPlugin* Node::GetNextPlugin(int steps) const {
    if (Refused(L"GetNextPlugin")) return nullptr;
    int i = IndexInParent();
    // Zero steps returns the control itself even when it has no parent; a negative count gives
    // null.
    if (i < 0 || steps < 0) return steps == 0 ? const_cast<Node*>(this) : nullptr;
    // From index 2, three steps give target 5, which exists only if the parent has at least six
    // children. Adding as size_t keeps a huge step count from overflowing int.
    size_t target = (size_t)i + (size_t)steps;
    return target < parent->children.size() ? parent->children[target].get() : nullptr;
}

// Moves the control with its subtree from its parent to the window's `detached` list. It stays
// alive and keeps its `window`, which LinkAfter needs to put it back.
BOOL Node::Unlink() {
    if (Refused(L"Unlink") || !parent || !window) return FALSE;
    int i = IndexInParent();
    if (i < 0) return FALSE;
    window->Forget(this);
    Node* oldParent = parent;
    // Ownership is taken out of the slot before the erase; erasing a slot that still owned the
    // node would delete `this` in the middle of the method.
    std::unique_ptr<Node> self = std::move(parent->children[i]);
    oldParent->children.erase(oldParent->children.begin() + i);
    parent = nullptr;
    HideChildWindows(this);
    window->detached.push_back(std::move(self));
    window->dirty = true;
    return TRUE;
}

// Puts a control that Unlink detached back into a tree of the same window, right after
// `afterPlugin`, or as the first child when that is null.
BOOL Node::LinkAfter(SkinPlugin* parentPlugin, SkinPlugin* afterPlugin) {
    if (Refused(L"LinkAfter")) return FALSE;
    // Both pointers come from the program, so they are checked against the live set before
    // anything is read through them.
    if (!IsLive(parentPlugin) || (afterPlugin && !IsLive(afterPlugin))) return FALSE;
    auto* newParent = static_cast<Node*>(parentPlugin);
    auto* after = static_cast<Node*>(afterPlugin);
    // The IsInside test prevents a cycle, in which the subtree would own itself and walks up the
    // parents would never end.
    if (parent || !window || !newParent || newParent->window != window || newParent->IsInside(this)) return FALSE;
    if (after && after->parent != newParent) return FALSE;
    std::unique_ptr<Node> self;
    // Ownership is claimed after the checks above, so a refused call leaves the control on the
    // detached list.
    if (!window->OwnsDetached(this, &self)) return FALSE;
    // With `after` at index 2 the control goes in at 3; without it, at 0.
    size_t pos = after ? (size_t)after->IndexInParent() + 1 : 0;
    parent = newParent;
    newParent->children.insert(newParent->children.begin() + pos, std::move(self));
    window->dirty = true;
    return TRUE;
}

const wchar_t* Node::GetText() const {
    if (Refused(L"GetText")) return L"";
    if (edit) {
        // The EDIT child holds the live text; keep a copy so the pointer stays valid.
        int n = ::GetWindowTextLengthW(edit);
        std::wstring live(n + 1, L'\0');
        ::GetWindowTextW(edit, &live[0], n + 1);
        // The reported length may exceed the real one, so the string is cut at the terminator
        // actually written.
        live.resize(wcslen(live.c_str()));
        const_cast<Node*>(this)->text = live;
    }
    return text.c_str();
}

void Node::SetText(const wchar_t* value) {
    if (Refused(L"SetText")) return;
    text = value ? value : L"";
    if (edit) {
        // An EDIT control sends its change notification while its text is being set; the flag is
        // up for that time so a handler can tell this from typing.
        settingText = true;
        ::SetWindowTextW(edit, text.c_str());
        ::SendMessageW(edit, EM_SETSEL, (WPARAM)text.size(), (LPARAM)text.size());   // caret after the text
        settingText = false;
    }
}

BOOL Node::IsShown() const {
    if (Refused(L"IsShown")) return FALSE;
    return visible;
}

void Node::SetVisible(BOOL on) {
    if (Refused(L"SetVisible")) return;
    bool v = on != FALSE;
    if (v == visible) return;
    visible = v;
    // Runs before the layout, and only on hiding; the call with false differs from the one Unlink
    // makes, so don't swap them.
    if (!visible && window) window->Forget(this, false);
    MarkDirty();
    if (window) window->Layout();
}

BOOL Node::IsDisabled() const {
    if (Refused(L"IsDisabled")) return FALSE;
    return disabled;
}

void Node::SetDisabled(BOOL on) {
    if (Refused(L"SetDisabled")) return;
    disabled = on != FALSE;
    if (edit) ::EnableWindow(edit, !disabled);
}

int Node::GetCheck() const {
    if (Refused(L"GetCheck")) return 0;
    return check;
}

void Node::SetCheck(int state) {
    if (Refused(L"SetCheck")) return;
    if (kind == Kind::Progress) {
        // A progress control keeps its position in `check`: with a range of 0 to 100, 130 is
        // stored as 100. Other kinds store only 0 or 1.
        check = state < rangeMin ? rangeMin : state > rangeMax ? rangeMax : state;
        return;
    }
    check = state ? 1 : 0;
    // Checking a radio unchecks siblings of the same group. Unchecking one selects no other, so a
    // group can end up with none checked.
    if (check && kind == Kind::Radio && parent) {
        for (auto& sib : parent->children)
            if (sib.get() != this && sib->kind == Kind::Radio && sib->group == group) sib->check = 0;
    }
}

void Node::SetPassword(BOOL on) {
    if (Refused(L"SetPassword")) return;
    password = on != FALSE;
    if (edit) {
        ::SendMessageW(edit, EM_SETPASSWORDCHAR, password ? (WPARAM)L'●' : 0, 0);
        ::InvalidateRect(edit, nullptr, TRUE);
    }
}

BOOL Node::SetStyle(const wchar_t* styleName) {
    if (Refused(L"SetStyle")) return FALSE;
    // An empty name clears the control's own style and works without a window; an unknown name
    // fails and keeps the current style.
    if (!styleName || !*styleName) {
        style = nullptr;
        return TRUE;
    }
    if (!window) return FALSE;
    Style* s = window->skin->FindStyle(styleName);
    if (!s) return FALSE;
    style = s;
    return TRUE;
}

void Node::ResetStyle() {
    if (Refused(L"ResetStyle")) return;
    style = nullptr;
}

DWORD Node::GetStateFlags() const {
    if (Refused(L"GetStateFlags")) return 0;
    return stateFlags;
}

void Node::SetStateFlags(DWORD flags) {
    if (Refused(L"SetStateFlags")) return;
    stateFlags = flags;
}

void Node::ResetState() {
    if (Refused(L"ResetState") || !window) return;
    // Hover and press are dropped also when they sit on a descendant, since IsInside covers the
    // whole subtree.
    if (window->hover && window->hover->IsInside(this)) window->hover = nullptr;
    if (window->pressed && window->pressed->IsInside(this)) window->pressed = nullptr;
}

RECT Node::GetRect() {
    if (Refused(L"GetRect")) return RECT{};
    // Setters such as SetWidth only mark the layout dirty, so it is brought up to date before the
    // rectangle is read.
    if (window) window->Layout();
    return rect;
}

int Node::GetWindowWidth() {
    RECT r{};
    if (!Refused(L"GetWindowWidth") && window) ::GetClientRect(window->hwnd, &r);
    return r.right - r.left;
}

int Node::GetWindowHeight() {
    RECT r{};
    if (!Refused(L"GetWindowHeight") && window) ::GetClientRect(window->hwnd, &r);
    return r.bottom - r.top;
}

void Node::SetWidth(int w) {
    if (Refused(L"SetWidth")) return;
    width = w < 0 ? 0 : w;
    MarkDirty();
}

LONG_PTR Node::GetUserData() const {
    if (Refused(L"GetUserData")) return 0;
    return userData;
}

void Node::SetUserData(LONG_PTR data) {
    if (Refused(L"SetUserData")) return;
    userData = data;
}

void Node::PutWindow(HWND hwnd) {
    if (Refused(L"PutWindow")) return;
    // Only the handle is stored; the destructor destroys `edit` but makes no such call for this
    // window.
    hosted = hwnd;
    if (window) window->UpdateChildWindows(this);
}

HWND Node::GetPutWindow() const {
    if (Refused(L"GetPutWindow")) return nullptr;
    return hosted;
}

int Node::GetCaptionHeight() const {
    if (Refused(L"GetCaptionHeight")) return 0;
    // The caption height is kept on the root of the tree, so it can be read or set through any
    // control in it.
    const Node* r = this;
    while (r->parent) r = r->parent;
    return r->caption;
}

void Node::SetCaptionHeight(int h) {
    if (Refused(L"SetCaptionHeight")) return;
    Node* r = this;
    while (r->parent) r = r->parent;
    r->caption = h < 0 ? 0 : h;
}

SkinPlugin* Node::GetSel() const {
    if (Refused(L"GetSel")) return nullptr;
    return selected;
}

BOOL Node::SetSel(SkinPlugin* rowPlugin) {
    if (Refused(L"SetSel")) return FALSE;
    if (rowPlugin && !IsLive(rowPlugin)) return FALSE;
    auto* row = static_cast<Node*>(rowPlugin);
    if (kind != Kind::List) return FALSE;
    // Only a direct child can be selected; a null row passes and clears the selection.
    if (row && row->parent != this) return FALSE;
    if (window) window->SelectRow(this, row, false);
    else selected = row;
    return TRUE;
}

void Node::SetListKeyboard(BOOL on) {
    if (Refused(L"SetListKeyboard")) return;
    listKeyboard = on != FALSE;
}

HWND Node::GetMenuWindow() const {
    if (Refused(L"GetMenuWindow")) return nullptr;
    return window ? window->hwnd : nullptr;
}

// Resizes the popup to the menu's measured content. Plugin_TrackPopupMenu calls it when the owner
// gives no size on SKIN_EVENT_POPUP_SIZE.
void Node::Remeasure() {
    if (Refused(L"Remeasure") || !window || kind != Kind::Menu) return;
    SIZE s = MeasureMenu(this);
    // The menu fills its popup: the window gets the menu's size plus the space around it.
    RECT client{}, win{};
    ::GetClientRect(window->hwnd, &client);
    ::GetWindowRect(window->hwnd, &win);
    // `rect` must be current before the surrounding space is worked out from it.
    window->Layout();
    // With a client width of 120 and a menu laid out 100 wide, 20 is extra; a measured width of
    // 150 then makes the window 170 wide.
    int extraW = (client.right - (rect.right - rect.left));
    int extraH = (client.bottom - (rect.bottom - rect.top));
    // A menu laid out larger than the client area would give a negative margin and shrink the
    // window below the menu's size.
    if (extraW < 0) extraW = 0;
    if (extraH < 0) extraH = 0;
    ::SetWindowPos(window->hwnd, nullptr, 0, 0, s.cx + extraW, s.cy + extraH,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The first layout used the old window size, so a second one is forced.
    window->dirty = true;
    window->Layout();
    window->Invalidate(nullptr);
}

void Node::Relayout() {
    if (Refused(L"Relayout") || !window) return;
    window->dirty = true;
    window->Layout();
}

BOOL Node::SetImage(const wchar_t* nameOrFile) {
    if (Refused(L"SetImage")) return FALSE;
    if (!nameOrFile || !*nameOrFile) {
        image.reset();
        return TRUE;
    }
    if (!window) return FALSE;
    std::wstring reason;
    ImagePtr img = window->skin->Image(nameOrFile, &reason);
    // A failed load keeps the previous image; the reason text is not passed on.
    if (!img) return FALSE;
    image = img;
    return TRUE;
}

void Node::SetScrollRange(int min, int max, int pg) {
    if (Refused(L"SetScrollRange") || boundList) return;   // a bound bar's range is its list's
    if (max < min) max = min;
    rangeMin = min;
    rangeMax = max;
    page = pg < 0 ? 0 : pg;
    // Clamps the old position into the new range.
    SetScrollPos(scrollPos);
}

void Node::GetScrollRange(int* min, int* max, int* pg) const {
    if (Refused(L"GetScrollRange")) return;
    if (boundList && window) window->Layout();   // the list's rows may have changed since
    // Each output pointer may be null; a refused call writes none of them.
    if (min) *min = rangeMin;
    if (max) *max = rangeMax;
    if (pg) *pg = page;
}

int Node::GetScrollPos() const {
    if (Refused(L"GetScrollPos")) return 0;
    if (boundList && window) window->Layout();
    return scrollPos;
}

void Node::SetScrollPos(int pos) {
    if (Refused(L"SetScrollPos")) return;
    if (boundList && window) window->Layout();   // rows added since count towards the end
    // The last position still shows a full page: range 0 to 100 with page 30 gives 70, so a
    // request for 90 becomes 70. A page larger than the range pins the position to rangeMin.
    int top = rangeMax - page;
    if (top < rangeMin) top = rangeMin;
    scrollPos = pos < rangeMin ? rangeMin : pos > top ? top : pos;
    if (boundList) boundList->ScrollListTo(scrollPos);
}

// Lists: shows the rows from `offset` pixels down; a bound bar follows at the next layout.
void Node::ScrollListTo(int offset) {
    // Only the lower end is limited here; SetScrollPos has already applied the upper limit when
    // the call comes from a bound bar.
    offset = offset < 0 ? 0 : offset;
    if (offset == scrollOffset) return;
    scrollOffset = offset;
    if (window) {
        window->dirty = true;
        window->Invalidate(nullptr);
    }
}

const wchar_t* Node::GetTip() const {
    if (Refused(L"GetTip")) return L"";
    return tip.c_str();
}

void Node::SetTip(const wchar_t* value) {
    if (Refused(L"SetTip")) return;
    tip = value ? value : L"";
}

}  // namespace skin
