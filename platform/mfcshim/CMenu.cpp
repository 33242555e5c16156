/*
 * Wraps Win32 menu calls around one handle, with owned_ deciding whether the handle is destroyed
 * along with the object. Attach is the one place that sets it, and the load and create methods go
 * through there; FromHandle and GetSubMenu fill in the handle directly and so only borrow it.
 * Sub-menu wrappers are cached in subMenus_ and dropped whenever the menu is detached, destroyed
 * or loses an item.
 */
#include "CMenu.h"

#include "CDynLinkLibrary.h"
#include "CWnd.h"
#include "Internal.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::CMenu() noexcept = default;

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEW(nIDResource)); }

BOOL CMenu::LoadMenu(LPCWSTR lpszResourceName) {
    // Checked before loading, since Attach would refuse a second menu and the newly loaded one
    // would have no owner.
    if (m_hMenu) return FALSE;
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, RT_MENU);
    return h ? Attach(::LoadMenuW(h, lpszResourceName)) : FALSE;
}

BOOL CMenu::CreateMenu() { return m_hMenu ? FALSE : Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return m_hMenu ? FALSE : Attach(::CreatePopupMenu()); }

CMenu* CMenu::FromHandle(HMENU hMenu) {
    return mfcshim::TempFromHandle<CMenu>(hMenu, [](HMENU h) {
        CMenu* p = new CMenu;
        p->m_hMenu = h;   // borrowed: owned_ stays false
        return p;
    });
}

void CMenu::DeleteTempMap() {
    // Detaching leaves the wrapper without a handle, so its destructor has nothing to destroy.
    mfcshim::DeleteTempObjects<CMenu, HMENU>([](CMenu* p) { p->Detach(); });
}

BOOL CMenu::Attach(HMENU hMenu) {
    // On FALSE the caller still owns hMenu.
    if (m_hMenu || !hMenu) return FALSE;
    m_hMenu = hMenu;
    owned_ = true;
    return TRUE;
}

HMENU CMenu::Detach() {
    subMenus_.clear();
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    owned_ = false;
    return h;
}

BOOL CMenu::DestroyMenu() {
    subMenus_.clear();
    if (!m_hMenu) return FALSE;
    // A borrowed handle gives FALSE, yet the object is emptied all the same.
    BOOL ok = owned_ ? ::DestroyMenu(m_hMenu) : FALSE;
    m_hMenu = nullptr;
    owned_ = false;
    return ok;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem) {
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem) {
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    // Deleting an item also destroys its sub-menu, so a cached wrapper could keep a dead handle.
    // The whole cache goes, which ends the life of every pointer GetSubMenu returned earlier, not
    // just the one for this item.
    subMenus_.clear();
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    // Unlike DeleteMenu, this leaves the item's sub-menu alive, and whoever holds its handle must
    // see to its destruction.
    subMenus_.clear();
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    rString.Empty();
    // The first call only measures. For a text of 4 characters the second is given 5, because its
    // count includes the terminator.
    int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) return 0;
    LPWSTR buf = rString.GetBufferSetLength(n);
    if (!buf) return 0;
    int got = ::GetMenuStringW(m_hMenu, nIDItem, buf, n + 1, nFlags);
    rString.ReleaseBuffer(got > 0 ? got : 0);
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const {
    HMENU h = ::GetSubMenu(m_hMenu, nPos);
    if (!h) return nullptr;
    // Asking again for the same sub-menu returns the same object, so the cache does not grow with
    // repeated calls.
    for (auto& sub : subMenus_) {
        if (sub->m_hMenu == h) return sub.get();
    }
    try {
        auto sub = std::make_unique<CMenu>();
        sub->m_hMenu = h;   // borrowed: the parent menu destroys it
        subMenus_.push_back(std::move(sub));
        return subMenus_.back().get();
    } catch (...) {
        return nullptr;
    }
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
