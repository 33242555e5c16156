/*
 * Runs a popup menu as a tree of menu objects, with one topmost window and one nested message loop
 * per open level. TrackPopMenu measures the items, places and creates the window, takes the mouse
 * capture and pumps messages until its window pointer is null. MenuWndProc finds the object
 * through the window's user data and passes input, timer and paint messages to the handlers, which
 * move selectedItem and openItem and so redraw, open or close levels. The handlers share the bits
 * in state, which must agree with openItem, and closing code clears the window pointer before it
 * destroys the window. A choice is stored at the root, which returns it, and is also posted to the
 * owner as WM_COMMAND.
 */
#include "quorMenu.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "CMenu.h"
#include "quorDraw.h"
#include "quorLibrary.h"
#include "quorLook.h"
#include "quorShared.h"
#include "unique_handle.h"

namespace {

// Timer ids count per window, so each open level has its own pair.
const UINT kOpenTimer = 1;
const UINT kCloseTimer = 2;
// MapFrom starts at depth 0, and an entry found at depth 32 gets no child menu.
const int kMaxMenuDepth = 32;
// A COLORREF holds blue, green, red from the high byte down: this is red 0xD5, green 0xCA, blue
// 0xC4.
const COLORREF kLeftStripColor = 0xC4CAD5;
const COLORREF kTransparentWhite = 0xFFFFFF;

// A name too long for the buffer is cut to 15 characters, which is still longer than the menu's
// class name, so it cannot match by accident. Case is ignored because window class names ignore
// it.
bool IsMenuWindow(HWND hwnd) {
    wchar_t name[16] = {};
    return hwnd && ::GetClassNameW(hwnd, name, 16) &&
           ::CompareStringOrdinal(name, -1, quorwb::kMenuClassName, -1, TRUE) == CSTR_EQUAL;
}

// Valid only for a window of the menu class. Null before WM_NCCREATE has stored the pointer and
// after a close has cleared it.
quorMenu* MenuOf(HWND hwnd) { return reinterpret_cast<quorMenu*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Null text gets the placeholder, while an empty string stays empty. wcsncpy writes no terminator
// when the text fills the count, so the last slot is set by hand.
void SetItemText(quorMenu::Item& item, const wchar_t* text) {
    if (!text) text = L"( Empty )";
    wcsncpy(item.text, text, quorMenu::kMaxText);
    item.text[quorMenu::kMaxText] = 0;
}

// Text of a platform menu entry with each tab after the first character turned into blanks up
// to the next multiple of 16 characters; built only as far as an item can show.
std::wstring ExpandTabs(const wchar_t* text) {
    std::wstring out;
    for (const wchar_t* p = text; *p && out.size() <= static_cast<size_t>(quorMenu::kMaxText); ++p) {
        // With 4 characters so far a tab adds 12 blanks, up to 16; with exactly 16 it adds 16, up
        // to 32. A tab in first place is kept as a character. The text may run past kMaxText here,
        // and SetItemText cuts it.
        if (*p == L'\t' && !out.empty()) {
            out.append(16 - out.size() % 16, L' ');
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

}  // namespace

namespace quorwb {

const wchar_t kMenuClassName[] = L"@QuorMenu";

LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The object arrives as the last argument of CreateWindowExW. Messages sent before this one
    // find no menu and take the default path below; this one goes there too, since creation needs
    // its nonzero answer.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    quorMenu* menu = MenuOf(hwnd);
    if (!menu) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    try {
        // Means something for the mouse messages only. The signed macros matter: under capture the
        // mouse can be left of or above the window, which gives negative coordinates.
        const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND other = reinterpret_cast<HWND>(lParam);
                // Moving between levels, or back to the owner, leaves the menu open; activation of
                // another window closes the whole chain.
                if (other != menu->owner && !IsMenuWindow(other)) menu->DestroyAllMenu();
            }
            break;
        case WM_PAINT:
            menu->OnPaint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Reported as erased because OnPaint covers the whole client area from a bitmap; a
            // separate erase would flicker.
            return 1;
        case WM_PRINTCLIENT:   // a picture of the popup: drawn as it stands, without animation
            menu->PaintAll(reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_TIMER:
            menu->OnTimer(hwnd, LOWORD(wParam));
            return 0;
        case WM_KEYDOWN:
            menu->OnKeyDown(hwnd, static_cast<UINT>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
            // Alt combinations and F10 arrive here and close the whole chain, whichever level has
            // the focus.
            menu->DestroyAllMenu();
            return 0;
        case WM_MOUSEMOVE:
            menu->OnMouseMove(hwnd, point);
            return 0;
        case WM_LBUTTONDOWN:
            menu->OnLButtonDown(hwnd, point);
            return 0;
        case WM_LBUTTONUP:
            menu->OnLButtonUp(hwnd, point);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            menu->OnRButtonDown(hwnd, point);
            return 0;
        case WM_NCDESTROY:
            // Covers a window destroyed from outside, for example together with its owner: the
            // null pointer ends the loop in TrackPopMenu. When the menu closed itself the pointer
            // is already null and the test fails.
            if (menu->window == hwnd) menu->window = nullptr;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
    } catch (...) {
        // Nothing unwinds through the system's dispatch code.
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace quorwb

// ---- construction and copying -----------------------------------------------------------------

quorMenu::quorMenu() { Initialize(); }

// Puts the fields in the closed, unattached state; the item list is not touched. In openItem and
// selectedItem -1 stands for no item.
void quorMenu::Initialize() {
    window = nullptr;
    owner = nullptr;
    width = height = 0;
    minItemHeight = 27;
    openItem = selectedItem = -1;
    parent = nullptr;
    state = 0;
    iconSize = 16;
    leftStripWidth = 28;
    horizontal = 0;
    popupEffect = 7;
    itemEffect = 0;
    releaseArmed = 1;
}

// Window, parent, state and the two item indexes are not taken from the other menu, because they
// describe where that one is attached and what it has open.
quorMenu::quorMenu(const quorMenu& other)
    : owner(other.owner),
      width(other.width),
      height(other.height),
      minItemHeight(other.minItemHeight),
      iconSize(other.iconSize),
      leftStripWidth(other.leftStripWidth),
      horizontal(other.horizontal),
      popupEffect(other.popupEffect),
      itemEffect(other.itemEffect),
      releaseArmed(other.releaseArmed) {
    CopyItemsFrom(other);
}

// Closes this menu before its items go, since open levels below belong to those items. Without the
// self test the source would be emptied before it was copied. The parent stays as it was.
quorMenu& quorMenu::operator=(const quorMenu& other) {
    if (this == &other) return *this;
    DestroyMenu();
    ClearItems();
    owner = other.owner;
    width = other.width;
    height = other.height;
    minItemHeight = other.minItemHeight;
    openItem = selectedItem = -1;
    state &= kAttached;   // stays attached where it is; nothing of it is open
    iconSize = other.iconSize;
    leftStripWidth = other.leftStripWidth;
    horizontal = other.horizontal;
    popupEffect = other.popupEffect;
    itemEffect = other.itemEffect;
    releaseArmed = other.releaseArmed;
    CopyItemsFrom(other);
    return *this;
}

// The user data is cleared before DestroyWindow, so the messages sent during destruction no longer
// reach an object that is going away.
quorMenu::~quorMenu() {
    if (window) {
        HWND hwnd = window;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window = nullptr;
        ::DestroyWindow(hwnd);
    }
    ClearItems();
    // Applies to a sub-menu deleted on its own: the parent's item must forget it, or ClearItems
    // there would delete it again. When the parent does the deleting it has nulled this pointer
    // first.
    if (parent) {
        for (Item& item : parent->items) {
            if (item.subMenu == this) {
                item.subMenu = nullptr;
                item.flags &= ~kPopup;
            }
        }
    }
}

// Each copy owns its icons and sub-menus, so two menus never free the same one.
void quorMenu::CopyItemsFrom(const quorMenu& other) {
    for (const Item& source : other.items) {
        // This copies the raw icon and sub-menu pointers too, so both are replaced before the item
        // can be stored or freed.
        Item item = source;
        item.icon = source.icon ? ::CopyIcon(source.icon) : nullptr;
        item.subMenu = nullptr;
        if (source.subMenu) {
            try {
                item.subMenu = new quorMenu(*source.subMenu);
                item.subMenu->parent = this;
                item.subMenu->state |= kAttached;
            } catch (...) {
                // The entry stays, but without a sub-menu.
                item.subMenu = nullptr;
                item.flags &= ~kPopup;
            }
        }
        try {
            items.push_back(item);
        } catch (...) {
            // An item that cannot be stored is left out of the copy, and what was made for it is
            // freed here because no list owns it.
            if (item.icon) ::DestroyIcon(item.icon);
            delete item.subMenu;
        }
    }
}

void quorMenu::ClearItems() {
    std::vector<Item> old;
    // The list is emptied before anything is freed, so the menu has no item pointing at a deleted
    // sub-menu while the loop runs.
    old.swap(items);
    for (Item& item : old) {
        if (item.icon) ::DestroyIcon(item.icon);
        if (item.subMenu) {
            item.subMenu->parent = nullptr;   // it must not reach back into this list
            delete item.subMenu;
        }
    }
    openItem = selectedItem = -1;
}

// ---- items ------------------------------------------------------------------------------------

void quorMenu::AppendMenuW(const wchar_t* text, UINT id, UINT iconId, UINT flags) {
    Item item = {};
    SetItemText(item, text);
    item.id = id;
    // Bits outside the mask would mix with the menu's state bits when DrawItemAnimation joins the
    // two. MF_CHECKED (0x8) is among those dropped; MapFrom shows a check mark through the icon
    // instead.
    item.flags = flags & g_quorLook.menuItemFlagMask;
    item.icon = quordraw::LoadIconResource(iconId);
    try {
        items.push_back(item);
    } catch (...) {
        // The item owns its icon only once it is in the list.
        if (item.icon) ::DestroyIcon(item.icon);
    }
}

// Guards the tree against loops. With A above B, putting A under B walks from B up to A and is
// refused; otherwise the walk in Root would never end.
bool quorMenu::IsAncestorOrSelf(const quorMenu* menu) const {
    for (const quorMenu* m = this; m; m = m->parent) {
        if (m == menu) return true;
    }
    return false;
}

// On 1 the item owns the sub-menu and will delete it. On 0 nothing was attached and the caller
// still owns it. A sub-menu that already hangs somewhere is refused, since two owners would both
// delete it.
int quorMenu::AppendPopup(const wchar_t* text, quorMenu* subMenu, UINT id, UINT iconId, UINT flags) {
    if (subMenu && (subMenu->parent || (subMenu->state & kAttached) || IsAncestorOrSelf(subMenu))) return 0;
    Item item = {};
    SetItemText(item, text);
    item.id = id;
    // GetMenuState returns a sub-menu's entry count in the high byte, so one with 8 entries reads
    // as 0x800, the bit of a separator. Dropping that bit keeps the entry selectable.
    item.flags = (flags & g_quorLook.menuItemFlagMask & ~kSeparator) | (subMenu ? static_cast<UINT>(kPopup) : 0u);
    item.icon = quordraw::LoadIconResource(iconId);
    item.subMenu = subMenu;
    try {
        items.push_back(item);
    } catch (...) {
        if (item.icon) ::DestroyIcon(item.icon);
        return 0;
    }
    // Linked only after the item is stored, so a failure above leaves the sub-menu untouched.
    if (subMenu) {
        subMenu->parent = this;
        subMenu->state |= kAttached;
    }
    return 1;
}

// -5 means not found, and callers test for a negative index. With duplicate ids the first item
// wins. Sub-menu entries taken over by MapFrom carry the id 0xFFFFFFFF, so they are better
// addressed by position.
int quorMenu::GetItemIndex(UINT item, UINT by) const {
    if (items.empty()) return -5;
    if (by == kByPosition) return item < items.size() ? static_cast<int>(item) : -5;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == item) return static_cast<int>(i);
    }
    return -5;
}

int quorMenu::SetSubMenu(UINT item, quorMenu* subMenu, UINT by) {
    const int index = GetItemIndex(item, by);
    if (index < 0) return 0;
    Item& target = items[static_cast<size_t>(index)];
    if (target.flags & kSeparator) return 0;
    // Giving an item the sub-menu it already has is allowed, although that one counts as attached.
    if (subMenu && subMenu != target.subMenu &&
        (subMenu->parent || (subMenu->state & kAttached) || IsAncestorOrSelf(subMenu))) {
        return 0;
    }
    // The replaced sub-menu is detached, not deleted: ownership goes back to the caller, who must
    // hold a pointer to it.
    if (target.subMenu && target.subMenu != subMenu) {
        target.subMenu->parent = nullptr;
        target.subMenu->state &= ~kAttached;
    }
    target.subMenu = subMenu;
    target.flags &= ~kPopup;
    if (subMenu) {
        subMenu->parent = this;
        subMenu->state |= kAttached;
        target.flags |= kPopup;
    }
    return 1;
}

int quorMenu::SetMenuData(UINT item, ULONG_PTR value, UINT by) {
    const int index = GetItemIndex(item, by);
    if (index < 0) return 0;
    items[static_cast<size_t>(index)].data = value;
    return 1;
}

int quorMenu::GetMenuData(UINT item, ULONG_PTR* value, UINT by) {
    const int index = GetItemIndex(item, by);
    if (index < 0) return 0;
    // With a null pointer the call merely tells whether the item exists.
    if (value) *value = items[static_cast<size_t>(index)].data;
    return 1;
}

int quorMenu::SetMenuIcon(UINT item, UINT iconId, UINT by) {
    const int index = GetItemIndex(item, by);
    if (index < 0) return 0;
    Item& target = items[static_cast<size_t>(index)];
    // The item owns its icon, so the old one is freed before the new handle replaces it.
    if (target.icon) ::DestroyIcon(target.icon);
    target.icon = quordraw::LoadIconResource(iconId);
    return 1;
}

void quorMenu::SetState(UINT bits, BOOL set) {
    if (set) {
        state |= bits;
    } else {
        state &= ~bits;
    }
}

void quorMenu::MapMenuFrom(CMenu* menu) {
    // The old items go even when there is no platform menu to map, which then leaves an empty
    // menu.
    ClearItems();
    if (menu && menu->m_hMenu) MapFrom(menu->m_hMenu, 0);
}

void quorMenu::MapFrom(HMENU menu, int depth) {
    // An invalid handle gives -1 and the loop does not run.
    const int count = ::GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
        wchar_t text[1025] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(pos), text, 1025, MF_BYPOSITION);
        // If the expansion runs out of memory this stays empty and the entry is added with empty
        // text, which keeps the positions equal to those of the platform menu.
        std::wstring shown;
        try {
            shown = ExpandTabs(text);
        } catch (...) {
        }
        const UINT id = ::GetMenuItemID(menu, pos);
        const UINT entryState = ::GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
        // GetMenuItemID returns -1 for an entry that opens a sub-menu.
        if (id == static_cast<UINT>(-1)) {
            HMENU sub = ::GetSubMenu(menu, pos);
            quorMenu* child = nullptr;
            // Deeper nesting than any real menu has is taken as a loop and cut.
            if (sub && depth < kMaxMenuDepth) {
                try {
                    child = new quorMenu;
                } catch (...) {
                    child = nullptr;
                }
                if (child) child->MapFrom(sub, depth + 1);
            }
            // The child is filled before it is attached. If the append is refused the child still
            // belongs to this method, which deletes it; deleting null does nothing.
            if (!AppendPopup(shown.c_str(), child, id, 0, entryState)) delete child;
        } else if (entryState & MF_CHECKED) {
            AppendMenuW(shown.c_str(), id, kCheckIconId, entryState);
        } else {
            AppendMenuW(shown.c_str(), id, 0, entryState);
        }
    }
}

// ---- measuring and placing --------------------------------------------------------------------

void quorMenu::MeasureItem(HDC dc, Item& item, int& runningWidth, int& runningHeight) {
    SIZE size = {};
    // Prefix characters (&) count in this width although the drawing calls do not show them, so
    // such text measures slightly wide.
    if (!(item.flags & kSeparator) || horizontal) {
        ::GetTextExtentPoint32W(dc, item.text, static_cast<int>(wcslen(item.text)), &size);
    }
    if (horizontal) {
        // In a bar runningWidth is the left edge of the next item. The bottom set here is
        // provisional; GetMenuCXY replaces it with the bar's height.
        item.rect = {runningWidth, 4, runningWidth + size.cx + 2, 4 + size.cy + 2};
        runningWidth += size.cx + 2;
        return;
    }
    int itemHeight;
    if (item.flags & kSeparator) {
        itemHeight = g_quorLook.menuSeparatorHeight;
    } else {
        // Shared with DrawItemText, which centres by it. The rows are measured with one font, so
        // one value serves them.
        g_quorLook.menuTextHeight = size.cy;
        // With the minimum of 27, text 16 high gives a row of 27 and text 30 high gives 32.
        itemHeight = size.cy > minItemHeight ? size.cy + 2 : minItemHeight;
        // In a vertical menu runningWidth is the menu's width so far. With a strip of 28, text 80
        // wide sets it to 170. A following text of 100 needs 160, below 168, and leaves it: drawn
        // from 37, it ends at 137.
        if (runningWidth - 2 < size.cx + 60) runningWidth = size.cx + leftStripWidth + 62;
    }
    // The right edge waits for GetMenuCXY, which knows the final width after the last item. Left 1
    // keeps the frame line free.
    item.rect = {1, runningHeight, 0, runningHeight + itemHeight};
    runningHeight += itemHeight;
}

void quorMenu::GetMenuCXY(int& outWidth, int& outHeight) {
    quor::unique_window_dc dc(owner);
    HDC measure = dc.get();
    int w = horizontal ? 0 : 50, h = horizontal ? 0 : 1;
    if (measure) {
        // The same font choice as in DrawItemText, so measured and drawn text agree.
        HGDIOBJ font = fontMenu ? static_cast<HGDIOBJ>(fontMenu) : ::GetStockObject(DEFAULT_GUI_FONT);
        quor::select_guard selected(measure, font);
        for (Item& item : items) MeasureItem(measure, item, w, h);
    }
    if (horizontal) {
        // A bar has a fixed height, and its items are stretched down to it.
        h = 27;
        for (Item& item : items) item.rect.bottom = 27;
    } else {
        w = std::max(w, 100);
        // Room for the lower frame line: three rows of 27 give 1 + 81 + 1 = 83.
        h += 1;
        for (Item& item : items) item.rect.right = w - 1;
    }
    for (Item& item : items) {
        item.width = item.rect.right - item.rect.left;
        item.height = item.rect.bottom - item.rect.top;
    }
    width = w;
    height = h;
    outWidth = w;
    outHeight = h;
}

// Needs the width and height that GetMenuCXY has just set, so it must run after it.
POINT quorMenu::ResetDispPoint(long x, long y) {
    POINT p = {x, y};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // The work area of the monitor nearest to the point; if the query fails, the primary screen's
    // size stands in.
    if (::GetMonitorInfoW(::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
    // OpenSubMenu passes the parent's right edge less 1, so this puts a sub-menu on the parent's
    // left with one pixel of overlap. Parent at 1700, 170 wide, sub-menu 150 wide, limit 1920: x
    // is 1869, becomes 1551, and the menu ends at 1701.
    if (p.x + width > work.right) p.x = parent ? p.x + 2 - width - parent->width : work.right - width - 4;
    // A root menu flips above the point it was opened at; a sub-menu slides up until it ends 40
    // pixels above the limit.
    if (p.y + height > work.bottom) p.y = parent ? work.bottom - height - 40 : p.y - height;
    if (p.x < work.left) p.x = work.left;
    if (p.y < work.top) {
        // The button that opened the menu may now be released over an item: ignore that release.
        p.y = work.top;
        releaseArmed = 0;
    }
    return p;
}

// ---- tracking ---------------------------------------------------------------------------------

quorMenu* quorMenu::Root() {
    quorMenu* m = this;
    while (m->parent) m = m->parent;
    return m;
}

// Blocks until this level is closed, so the object must live that long. Returns 0 when the level
// is already open, when creation fails, when nothing was chosen and for sub-menus; a chosen id of
// 0 looks the same.
UINT quorMenu::TrackPopMenu(long x, long y, HWND ownerWindow, UINT) {
    if (window) return 0;
    owner = ownerWindow;
    // Sub-menus open within the root's tracking and must not wipe its result.
    if (!parent) chosenId_ = 0;
    int w = 0, h = 0;
    GetMenuCXY(w, h);
    const POINT at = ResetDispPoint(x, y);
    // Lets OnPaint play the opening animation once for this opening.
    animated_ = false;
    closing_ = false;
    window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, quorwb::kMenuClassName, L"", WS_POPUP, at.x, at.y, w, h,
                               owner, nullptr, quorwb::LibraryModule(), this);
    if (!window) return 0;
    ::ShowWindow(window, SW_SHOW);
    ::ReleaseCapture();
    ::SetCapture(window);
    // Must precede the loop: CloseOpenSubMenus finds this level through the parent's openItem.
    // OpenSubMenu is called with the parent's selected item, so that is the index to record.
    if (parent) {
        parent->state |= kSubMenuOpen;
        parent->openItem = parent->selectedItem;
    }
    selectedItem = openItem = -1;

    MSG msg;
    // A handler that closes this level clears the pointer, and the loop ends when that dispatch
    // returns. Messages of the whole thread pass through here, so the levels above and the owner
    // keep working meanwhile.
    while (window && ::IsWindow(window)) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));   // for the loop outside this one
            break;
        }
        if (got == -1) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Still open only when the loop was left by the quit message or an error.
    if (window) DestroyMenu();
    return parent ? 0 : chosenId_;
}

// True for an item that can be chosen. Index -1, an item with a sub-menu, a separator and a grayed
// or disabled item give false.
bool quorMenu::IsEffectItem(int index) const {
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    const Item& item = items[static_cast<size_t>(index)];
    return !item.subMenu && !(item.flags & (kGrayed | kDisabled | kSeparator));
}

// The index must be one IsEffectItem accepts. The messages are posted after the window pointers
// are cleared, so the owner handles the command once the menu loops have ended, not inside them.
void quorMenu::Choose(int index, bool byMouse) {
    const UINT id = items[static_cast<size_t>(index)].id;
    const HWND to = owner;
    Root()->chosenId_ = id;
    DestroyAllMenu();
    if (to) {
        if (byMouse) ::PostMessageW(to, WM_ACTIVATE, WA_CLICKACTIVE, 0);
        ::PostMessageW(to, WM_COMMAND, static_cast<WPARAM>(id), 0);
    }
}

int quorMenu::GetNewSel(POINT p) const {
    // The one-pixel frame belongs to no item. Under capture the point may also lie outside the
    // window, which gives -1 as well.
    if (items.empty() || p.x < 1 || p.y < 1 || p.x >= width - 1 || p.y >= height - 1) return -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (::PtInRect(&items[i].rect, p)) return items[i].flags & kSeparator ? -1 : static_cast<int>(i);
    }
    return -1;
}

quorMenu* quorMenu::GetNewMenu(HWND hwnd, POINT point) const {
    POINT screen = point;
    ::ClientToScreen(hwnd, &screen);
    HWND under = ::WindowFromPoint(screen);
    // The class is tested before the user data is read, because a foreign window may keep a value
    // of its own there.
    if (!under || under == hwnd || !IsMenuWindow(under)) return nullptr;
    quorMenu* other = MenuOf(under);
    return other != this ? other : nullptr;
}

void quorMenu::Select(int index) {
    if (index == selectedItem) return;
    const int old = selectedItem;
    // Set before the redraws, since RedrawItem takes the highlight from it: the old item then
    // comes out plain unless it is the open one. An index of -1 is ignored there.
    selectedItem = index;
    RedrawItem(old);
    RedrawItem(index);
    TimerDelay();
}

void quorMenu::TimerDelay() {
    if (!window) return;
    const UINT delay = static_cast<UINT>(std::max(g_quorLook.menuSubmenuDelay, 1));
    ::KillTimer(window, kOpenTimer);
    // The pending bit keeps the first close timer running, so moving on over further items does
    // not put the close off.
    if ((state & kSubMenuOpen) && !(state & kClosePending)) {
        state |= kClosePending;
        ::SetTimer(window, kCloseTimer, delay, nullptr);
    }
    // Back on the item whose sub-menu is open, or with nothing selected and nothing open: no
    // change is due and both timers stop.
    if (selectedItem == openItem) {
        ::KillTimer(window, kOpenTimer);
        ::KillTimer(window, kCloseTimer);
        state &= ~kClosePending;
    } else if (selectedItem >= 0) {
        const Item& item = items[static_cast<size_t>(selectedItem)];
        if (item.subMenu && !(item.flags & kGrayed)) ::SetTimer(window, kOpenTimer, delay, nullptr);
    }
}

void quorMenu::OpenSubMenu(int index) {
    if (index < 0 || index >= static_cast<int>(items.size()) || !window) return;
    const Item& item = items[static_cast<size_t>(index)];
    quorMenu* sub = item.subMenu;
    // An open sub-menu has a loop running already and must not start a second one.
    if (!sub || sub->window) return;
    // One pixel up lines the rows up: for an item at 28 the sub-menu starts at 27, and its first
    // row lies 1 below that, at 28. One pixel left makes the frames overlap.
    POINT at = horizontal ? POINT{item.rect.left, item.rect.bottom} : POINT{width - 1, item.rect.top - 1};
    ::ClientToScreen(window, &at);
    if (horizontal) sub->popupEffect = quordraw::kAnimRollDown;
    // Opened now, by key or by timer: the pending open must not open it again once it closes.
    ::KillTimer(window, kOpenTimer);
    // The sub-menu of the item the highlight left may still be open, its close pending: it goes
    // now, and the pending close must not take the one opened here with it.
    ::KillTimer(window, kCloseTimer);
    state &= ~kClosePending;
    if (state & kSubMenuOpen) CloseOpenSubMenus();
    // Returns only when the sub-menu has closed. This level's handler stays on the stack until
    // then, while its messages are served by the sub-menu's loop.
    sub->TrackPopMenu(at.x, at.y, owner, 0);
}

void quorMenu::OnTimer(HWND, UINT id) {
    if (!window) return;
    if (id == kOpenTimer) {
        ::KillTimer(window, kOpenTimer);
        // Another sub-menu is still open, or nothing is highlighted: the open is tried again after
        // the same delay, by when the close timer may have done its work.
        if ((state & kSubMenuOpen) || selectedItem < 0) {
            ::SetTimer(window, kOpenTimer, static_cast<UINT>(std::max(g_quorLook.menuSubmenuDelay, 1)), nullptr);
        } else {
            OpenSubMenu(selectedItem);
        }
    } else if (id == kCloseTimer) {
        ::KillTimer(window, kCloseTimer);
        if (!(state & kClosePending)) return;   // a close called off since
        state &= ~kClosePending;
        DestroyAllPop();
    }
}

void quorMenu::OnMouseMove(HWND hwnd, POINT point) {
    // The level with the capture gets the moves over other levels too. Without a parent or an open
    // sub-menu there is no other level to look for.
    if ((state & kSubMenuOpen) || parent) {
        if (quorMenu* other = GetNewMenu(hwnd, point)) {
            // Over another level of the chain: this level shows its open item again and that
            // level takes the mouse.
            if (selectedItem != openItem) Select(openItem);
            if (other->window) ::SetCapture(other->window);
            return;
        }
    }
    const int index = GetNewSel(point);
    // A bar keeps its highlight when the mouse leaves its items; a vertical menu drops it through
    // Select(-1).
    if (horizontal && index < 0) return;
    Select(index);
}

void quorMenu::OnLButtonDown(HWND hwnd, POINT point) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    // A press inside waits for the release. Presses outside arrive here because the window holds
    // the capture.
    if (::PtInRect(&client, point)) return;
    const HWND to = owner;
    DestroyAllMenu();
    if (to) ::PostMessageW(to, WM_ACTIVATE, WA_CLICKACTIVE, 0);
}

void quorMenu::OnLButtonUp(HWND hwnd, POINT point) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    if (!::PtInRect(&client, point)) return;
    const int index = GetNewSel(point);
    // The release must fall on the highlighted item, and that item must be one that can be chosen.
    if (index < 0 || index != selectedItem || !IsEffectItem(index)) return;
    // After ResetDispPoint has moved the menu under the mouse, the first such release only arms it
    // and the next one chooses.
    if (!releaseArmed) {
        releaseArmed = 1;
        return;
    }
    Choose(index, true);
}

void quorMenu::OnRButtonDown(HWND hwnd, POINT point) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    // Unlike a left press outside, this posts no activation to the owner.
    if (!::PtInRect(&client, point)) DestroyAllMenu();
}

void quorMenu::OnKeyDown(HWND, UINT key) {
    // Without items there is nothing to move to, so whichever key is pressed closes the level.
    if (items.empty()) key = VK_ESCAPE;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        if (IsEffectItem(selectedItem)) Choose(selectedItem, false);
        break;
    case VK_LEFT:
        // Left has no effect in the root; in a sub-menu it goes back one level, as Escape does.
        if (!parent) break;
        [[fallthrough]];
    case VK_ESCAPE:
        if (parent) {
            quorMenu* up = parent;
            DestroyMenu();
            // DestroyMenu settles this level only, so the parent's record of an open sub-menu is
            // cleared here; otherwise its timer would keep waiting for a close that has already
            // happened.
            up->state &= ~(kSubMenuOpen | kClosePending);
            up->openItem = -1;
            if (up->window) {
                ::SetActiveWindow(up->window);
                ::SetCapture(up->window);
            }
        } else {
            DestroyMenu();
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        const int n = static_cast<int>(items.size());
        const int step = key == VK_DOWN ? 1 : -1;
        // With nothing selected, Down starts at -1 and reaches 0, while Up starts at n and reaches
        // n - 1.
        int i = selectedItem < 0 ? (step > 0 ? -1 : n) : selectedItem;
        for (int tries = 0; tries < n; ++tries) {
            // Adding n keeps the left side from going negative: with 5 items, Up from 0 gives 4
            // and Down from 4 gives 0. The count of tries ends the search when there are only
            // separators. Grayed items are not skipped, but Enter ignores them.
            i = (i + step + n) % n;
            if (!(items[static_cast<size_t>(i)].flags & kSeparator)) {
                Select(i);
                break;
            }
        }
        break;
    }
    case VK_RIGHT:
        if (selectedItem >= 0) {
            const Item& item = items[static_cast<size_t>(selectedItem)];
            if (item.subMenu && !(item.flags & (kGrayed | kDisabled))) OpenSubMenu(selectedItem);
        }
        break;
    default:
        break;
    }
}

// ---- closing ----------------------------------------------------------------------------------

void quorMenu::CloseOpenSubMenus() {
    quorMenu* sub = openItem >= 0 && openItem < static_cast<int>(items.size())
                        ? items[static_cast<size_t>(openItem)].subMenu
                        : nullptr;
    while (sub) {
        // The next level is read before this one's openItem and state are reset, as they are the
        // only way down the chain.
        quorMenu* next = (sub->state & kSubMenuOpen) && sub->openItem >= 0 &&
                                 sub->openItem < static_cast<int>(sub->items.size())
                             ? sub->items[static_cast<size_t>(sub->openItem)].subMenu
                             : nullptr;
        sub->openItem = -1;
        sub->state &= ~(kDrawHighlighted | kSubMenuOpen);
        if (sub->window) {
            HWND hwnd = sub->window;
            // Cleared first, so messages sent while the window is destroyed find the level closed
            // and its loop ends at the next test.
            sub->window = nullptr;
            ::DestroyWindow(hwnd);
        }
        sub = next;
    }
    openItem = -1;
    state &= ~(kSubMenuOpen | kClosePending);
}

void quorMenu::DestroyMenu() {
    // A sub-menu left open would keep its loop running with nothing above it.
    if (state & kSubMenuOpen) CloseOpenSubMenus();
    // kAttached stays set: closing takes down the windows, not the tree, and the menu can be
    // tracked again.
    state &= ~(kDrawHighlighted | kSubMenuOpen);
    if (window) {
        HWND hwnd = window;
        window = nullptr;
        ::DestroyWindow(hwnd);
    }
}

void quorMenu::DestroyAllPop() {
    if (!(state & kSubMenuOpen)) return;
    // This level is activated before the sub-menu windows go, so activation need not pass to a
    // window outside the menus, which MenuWndProc would answer by closing the whole chain.
    if (window) ::SetActiveWindow(window);
    CloseOpenSubMenus();
    // The closed level held the mouse; without it clicks outside the menu would go unseen.
    if (window) ::SetCapture(window);
}

void quorMenu::DestroyAllMenu() {
    quorMenu* root = Root();
    if (root->closing_) return;   // destroying windows changes activation, which calls back here
    root->closing_ = true;
    // The order is below, this level, then upwards.
    DestroyAllPop();
    DestroyMenu();
    for (quorMenu* up = parent; up; up = up->parent) {
        // The levels underneath are closed by now; with no open item DestroyMenu does not walk
        // down again and just clears the bits and the window.
        up->openItem = -1;
        up->DestroyMenu();
    }
    root->closing_ = false;
}

// ---- drawing ----------------------------------------------------------------------------------

void quorMenu::OnPaint(HWND hwnd) {
    quor::paint_dc paint(hwnd);
    HDC dc = paint.get();
    if (!dc) return;
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    quor::unique_hdc memory(::CreateCompatibleDC(dc));
    quor::unique_hbitmap canvas(::CreateCompatibleBitmap(dc, w, h));
    if (!memory || !canvas) return;
    // Declared last and so destroyed first: the bitmap is no longer selected when it and its dc
    // are freed.
    quor::select_guard selected(memory.get(), canvas.get());
    // Only the untouched first picture is animated; with an item already highlighted or open, the
    // window is simply filled.
    const bool first = !animated_ && !(state & kDrawHighlighted) && openItem < 0 && selectedItem < 0 && !items.empty();
    PaintAll(memory.get());
    if (first) {
        animated_ = true;
        quordraw::PlayAnimation(client, dc, memory.get(), popupEffect, g_quorLook.menuPopupSteps,
                                g_quorLook.menuPopupTime);
    } else {
        ::BitBlt(dc, 0, 0, w, h, memory.get(), 0, 0, SRCCOPY);
    }
}

void quorMenu::PaintAll(HDC dc) {
    DrawMenuBkgnd(dc);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) DrawItemAnimation(dc, i, false);
    // The highlighted item again: the open item, else the selected one.
    int highlighted = horizontal ? selectedItem : (openItem >= 0 ? openItem : selectedItem);
    if (highlighted >= 0) DrawItemAnimation(dc, highlighted, true);
    // Last, because highlights reach to the left edge: the strip covers that part and draws the
    // icons again on top.
    if (!horizontal) DrawLeftBk(dc);
}

void quorMenu::RedrawItem(int index) {
    // Select passes -1 for no item, which ends here.
    if (!window || index < 0 || index >= static_cast<int>(items.size())) return;
    quor::unique_window_dc dc(window);
    if (!dc.get()) return;
    const bool highlighted = index == selectedItem || index == openItem;
    DrawItemAnimation(dc.get(), index, highlighted);
    if (!horizontal) DrawLeftBk(dc.get());
}

void quorMenu::DrawItemAnimation(HDC dc, int index, bool highlighted) {
    const Item& item = items[static_cast<size_t>(index)];
    // Highlighting comes from the argument alone, so a leftover bit in the menu's state cannot
    // light up another item.
    tagDRAWITEMSTRUCTPRO draw = {dc, item.rect, &item, item.icon, item.flags | (state & ~kDrawHighlighted)};
    if (highlighted) draw.flags |= kDrawHighlighted;
    // Plain bar items and separators are drawn directly; the rest go through a bitmap so they can
    // be animated.
    if (horizontal && (!highlighted || (item.flags & kSeparator))) {
        DrawItem(draw);
        return;
    }
    const int w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
    if (w <= 0 || h <= 0) return;
    // The background is copied in first because the highlight image has transparent parts, and a
    // new bitmap has no defined content.
    quor::unique_hdc memory(::CreateCompatibleDC(dc));
    quor::unique_hbitmap canvas(::CreateCompatibleBitmap(dc, w, h));
    if (!memory || !canvas) return;
    quor::select_guard selected(memory.get(), canvas.get());
    // The item is drawn at the origin of its own bitmap, then played into place.
    ::BitBlt(memory.get(), 0, 0, w, h, dc, item.rect.left, item.rect.top, SRCCOPY);
    draw.dc = memory.get();
    draw.rect = {0, 0, w, h};
    DrawItem(draw);
    quordraw::PlayAnimation(item.rect, dc, memory.get(), itemEffect, g_quorLook.menuItemSteps, g_quorLook.menuItemTime);
}

void quorMenu::DrawMenuBkgnd(HDC dc) {
    // A bar has no backdrop or frame of its own; its items paint their pieces in DrawItemBkgnd.
    if (horizontal) return;
    quordraw::FillSolid(dc, g_quorLook.menuBackground, 0, 0, width, height);
    HPEN pen = quorwb::g_menuImages.framePen;
    // Declared before the guard that selects it, so it is deselected before it is deleted.
    quor::unique_hpen own;
    if (!pen) {
        own.reset(::CreatePen(PS_SOLID, 1, 0x8A8A8A));
        pen = own.get();
    }
    quor::select_guard selectedPen(dc, pen);
    // Without the empty brush the rectangle would fill over the background just painted.
    quor::select_guard selectedBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, width, height);
}

void quorMenu::DrawItem(const tagDRAWITEMSTRUCTPRO& draw) {
    DrawItemBkgnd(draw);
    const RECT& r = draw.rect;
    const bool highlighted = (draw.flags & kDrawHighlighted) != 0;
    if (draw.item->flags & kSeparator) {
        // The 8 by 2 image is stretched to the row's width less 4 and centred: in a row 5 high it
        // starts at 1. Without the image the row shows background only.
        if (!horizontal && quorwb::g_menuImages.separator) {
            quor::unique_hdc source(::CreateCompatibleDC(draw.dc));
            quor::select_guard selected(source.get(), quorwb::g_menuImages.separator);
            ::StretchBlt(draw.dc, r.left + 2, r.top + (r.bottom - r.top - 2) / 2, r.right - r.left - 4, 2, source.get(),
                         0, 0, 8, 2, SRCCOPY);
        }
        return;
    }
    DrawItemText(draw);
    if (horizontal) return;
    DrawItemIcon(draw.dc, draw);
    HBITMAP arrow = quorwb::g_menuImages.arrow[highlighted ? 1 : 0];
    if (draw.item->subMenu && arrow) {
        quor::unique_hdc source(::CreateCompatibleDC(draw.dc));
        quor::select_guard selected(source.get(), arrow);
        // The 9-pixel arrow runs from 4 above this line to 4 below it; its white pixels are left
        // out.
        const int cy = (r.top + r.bottom) / 2;
        ::TransparentBlt(draw.dc, r.right - 10, cy - 4, 5, 9, source.get(), 0, 0, 5, 9, kTransparentWhite);
    }
}

void quorMenu::DrawItemBkgnd(const tagDRAWITEMSTRUCTPRO& draw) {
    const RECT& r = draw.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool highlighted = (draw.flags & kDrawHighlighted) != 0;
    const auto& images = quorwb::g_menuImages;
    if (horizontal) {
        if (images.bar[1]) {
            quor::unique_hdc source(::CreateCompatibleDC(draw.dc));
            quor::select_guard selected(source.get(), images.bar[1]);
            // A highlighted bar item takes its picture 4 pixels further in, right and down, so the
            // rows still available shrink from 64 to 60.
            const int shift = highlighted ? 4 : 0;
            // Tiles of 56: a width of 130 takes 56, 56 and a last piece of 18.
            for (int x = 0; x < w; x += 56) {
                ::BitBlt(draw.dc, r.left + x, r.top, std::min(56, w - x), std::min(h, 64 - shift), source.get(), shift,
                         shift, SRCCOPY);
            }
        }
        if (highlighted) {
            quordraw::DrawNineGridTransparent(draw.dc, r.left, r.top, w, h, 2, 2, 2, 2, images.item[1], 0, 16, 23, true,
                                              kTransparentWhite);
        }
        return;
    }
    if (highlighted && images.highlight) {
        quordraw::DrawNineGridTransparent(draw.dc, r.left, r.top, w, h, 4, 4, 4, 4, images.highlight, 0, 16, 23, true,
                                          kTransparentWhite);
    } else {
        // Starts where the strip ends: with rows at 1 and a strip of 28 that is 28 in the window.
        // The part left of it is DrawLeftBk's.
        quordraw::FillSolid(draw.dc, g_quorLook.menuBackground, r.left + leftStripWidth - 1, r.top, r.right, r.bottom);
    }
}

void quorMenu::DrawItemText(const tagDRAWITEMSTRUCTPRO& draw) {
    HDC dc = draw.dc;
    const RECT& r = draw.rect;
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = fontMenu ? static_cast<HGDIOBJ>(fontMenu) : ::GetStockObject(DEFAULT_GUI_FONT);
    quor::select_guard selected(dc, font);
    const wchar_t* text = draw.item->text;
    const int length = static_cast<int>(wcslen(text));
    const bool disabled = (draw.item->flags & (kGrayed | kDisabled)) != 0;
    if (horizontal) {
        RECT box = r;
        ::SetTextColor(dc, g_quorLook.menuText);
        ::DrawTextW(dc, text, length, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    const int x = r.left + leftStripWidth + 8;
    const int textHeight = g_quorLook.menuTextHeight;
    // A row of 27 with text 16 high puts the text 5 below the top.
    const int y = r.top + (r.bottom - r.top - textHeight) / 2;
    if (disabled) {
        ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), x, y, 0, 0,
                     DST_PREFIXTEXT | DSS_DISABLED);
    } else {
        RECT box = {x, y, r.right, y + textHeight};
        ::SetTextColor(dc, g_quorLook.menuText);
        ::DrawTextW(dc, text, length, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    }
}

void quorMenu::DrawItemIcon(HDC dc, const tagDRAWITEMSTRUCTPRO& draw) {
    if (!draw.icon || !draw.item) return;
    const RECT& r = draw.rect;
    const int x = r.left + 5, y = (r.top + r.bottom) / 2 - iconSize / 2;
    // Grayed items get the flat silhouette; an item that is merely disabled keeps its coloured
    // icon.
    if (draw.item->flags & kGrayed) {
        quordraw::DrawIconSilhouette(dc, x, y, draw.icon, iconSize, iconSize, ::GetSysColor(COLOR_GRAYTEXT));
    } else {
        ::DrawIconEx(dc, x, y, draw.icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    }
}

void quorMenu::DrawLeftBk(HDC dc) {
    if (!dc || horizontal) return;
    quordraw::FillSolid(dc, kLeftStripColor, 1, 1, leftStripWidth, height - 1);
    // The strip has just painted over the icons, so each is drawn again, in window coordinates.
    for (const Item& item : items) {
        tagDRAWITEMSTRUCTPRO draw = {dc, item.rect, &item, item.icon, item.flags};
        DrawItemIcon(dc, draw);
    }
}
