#pragma once
// CMenu: a menu handle with ownership. A menu made by LoadMenu or CreatePopupMenu belongs to
// the object and is destroyed with it unless Detach hands it on; GetSubMenu returns an object
// that belongs to this one (valid while this one lives) and never owns its handle; FromHandle
// returns a temporary object of this thread that never owns its handle either.
#include <memory>
#include <vector>

#include "CObject.h"
#include "CString.h"

class CWnd;

class MFCSHIM_API CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() noexcept;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    BOOL LoadMenu(UINT nIDResource);           // through the resource chain
    BOOL LoadMenu(LPCWSTR lpszResourceName);
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // A temporary wrapper of `hMenu` (one per menu and thread, freed at the thread's next idle
    // time or by DeleteTempMap); destroying it never destroys the menu. Null for null.
    static CMenu* FromHandle(HMENU hMenu);
    static void DeleteTempMap();

    BOOL Attach(HMENU hMenu);                  // takes ownership
    HMENU Detach();
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);

    int GetMenuItemCount() const;
    // The command id at a position; -1 for a sub-menu, 0 for a separator or a bad position.
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;

    // Runs the menu at a screen point; with TPM_RETURNCMD returns the chosen id (0: none),
    // otherwise the choice arrives at pWnd as WM_COMMAND.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    bool owned_ = false;
    mutable std::vector<std::unique_ptr<CMenu>> subMenus_;
};
