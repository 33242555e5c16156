#pragma once
// The owner-drawn popup menu. Each level shows as a topmost tool window of class "@QuorMenu"
// with a modal message loop of its own; an item may carry a sub-menu that opens shortly after
// the item is highlighted (or with the Right key). A menu is filled item by item or copied from
// a platform menu (MapMenuFrom), shown with TrackPopMenu, and reports the chosen command by
// posting WM_COMMAND (wParam the full item id, lParam 0) to its owner window.
//
//     quorMenu menu;
//     menu.MapMenuFrom(&platformMenu);
//     menu.TrackPopMenu(screenX, screenY, hwnd, 0);   // the choice arrives as WM_COMMAND
//
// Ownership: a menu owns the icons of its items and the sub-menus attached to it (heap objects,
// deleted with it); a copy is deep. UI thread only: the loops dispatch every message of the
// thread while a menu is open.
#include <windows.h>

#include <vector>

#include "quorwindowbase_api.h"

class CMenu;

class QUORWB_API quorMenu {
public:
    // (Enumerators rather than static data: an exported class's static members would have to be
    // imported as objects by every caller that takes their address.)
    enum : UINT {
        // Item arguments are by position with this "by" value, else by command id.
        kByPosition = 0x400,
        // Item flags (the platform's menu flag values).
        kGrayed = 0x1,
        kDisabled = 0x2,
        kPopup = 0x10,
        kSeparator = 0x800,
        // State bits.
        kSubMenuOpen = 0x80000000u,
        kAttached = 0x40000000u,
        kDrawHighlighted = 0x08000000u,
        kClosePending = 0x01000000u,
        // Icon resource of a checked entry copied from a platform menu.
        kCheckIconId = 6044,
    };
    enum { kMaxText = 63 };

    struct Item {
        wchar_t text[kMaxText + 1];
        RECT rect;              // client coordinates of the popup, set by measuring
        int width, height;
        int reserved;
        quorMenu* subMenu;      // attached sub-menu (owned) or null
        UINT id;
        ULONG_PTR data;         // the caller's value (SetMenuData)
        HICON icon;             // owned
        UINT flags;
    };

    // What the drawing functions get for one item.
    struct tagDRAWITEMSTRUCTPRO {
        HDC dc;
        RECT rect;
        const Item* item;
        HICON icon;
        UINT flags;             // the item's flags with the menu's state bits
    };

    quorMenu();
    quorMenu(const quorMenu& other);
    quorMenu& operator=(const quorMenu& other);
    ~quorMenu();

    // Appends an item; a null text shows "( Empty )", longer text is cut to 63 characters. The
    // icon is loaded by resource id through the resource chain (0: none); flags are masked to
    // grayed, disabled, popup and separator.
    void AppendMenuW(const wchar_t* text, UINT id, UINT iconId, UINT flags);
    // Appends an item carrying `subMenu` (a heap object this menu then owns). 0 when the
    // sub-menu is attached elsewhere already or is this menu or one above it; 1 otherwise.
    int AppendPopup(const wchar_t* text, quorMenu* subMenu, UINT id, UINT iconId, UINT flags);
    // Replaces an item's sub-menu (null removes it); the previous one is detached and goes back
    // to whoever attached it. 0 for a missing or separator item or a sub-menu attached elsewhere.
    int SetSubMenu(UINT item, quorMenu* subMenu, UINT by);
    int SetMenuData(UINT item, ULONG_PTR value, UINT by);
    int GetMenuData(UINT item, ULONG_PTR* value, UINT by);
    // Replaces the item's icon (0: none). 0 for a missing item.
    int SetMenuIcon(UINT item, UINT iconId, UINT by);
    void SetState(UINT bits, BOOL set);
    UINT GetState() const { return state; }
    // Measures the menu with the menu font (sets every item's rectangle).
    void GetMenuCXY(int& outWidth, int& outHeight);
    // Shows the menu at a screen point, kept inside the monitor's work area, and runs its loop
    // until it closes. Returns the id of the item chosen in it or its sub-menus, 0 when it was
    // closed without a choice or could not be shown. `flags` is not used.
    UINT TrackPopMenu(long x, long y, HWND ownerWindow, UINT flags);
    // Replaces the items with a copy of a platform menu, sub-menus included; checked entries
    // get the check icon, a tab becomes blanks up to the next multiple of 16 characters.
    void MapMenuFrom(CMenu* menu);
    int ItemCount() const { return static_cast<int>(items.size()); }

    // Handlers of the "@QuorMenu" window procedure; points in client coordinates.
    void OnKeyDown(HWND hwnd, UINT key);
    void OnLButtonDown(HWND hwnd, POINT point);
    void OnLButtonUp(HWND hwnd, POINT point);
    void OnMouseMove(HWND hwnd, POINT point);
    void OnRButtonDown(HWND hwnd, POINT point);
    void OnTimer(HWND hwnd, UINT id);
    void OnPaint(HWND hwnd);

    // Closes this level's window.
    void DestroyMenu();
    // Closes the open sub-menus below this level (and gives this level the mouse back).
    void DestroyAllPop();
    // Closes the sub-menus, this level and every level above it.
    void DestroyAllMenu();
    void DrawLeftBk(HDC dc);
    void DrawItemIcon(HDC dc, const tagDRAWITEMSTRUCTPRO& draw);
    // The whole menu as it stands: background, items, highlight, left strip.
    void PaintAll(HDC dc);

    HWND window = nullptr;      // the popup while shown
    HWND owner = nullptr;       // receives WM_COMMAND and WM_ACTIVATE
    int width = 0;
    int height = 0;
    int minItemHeight = 27;
    int openItem = -1;          // item whose sub-menu is open
    int selectedItem = -1;      // highlighted item
    quorMenu* parent = nullptr;
    UINT state = 0;
    std::vector<Item> items;
    int iconSize = 16;
    int leftStripWidth = 28;
    int horizontal = 0;
    int popupEffect = 7;        // grow from the corner
    int itemEffect = 0;
    int releaseArmed = 1;       // 0: the next button release only re-arms (menu pushed to the top)

private:
    void Initialize();
    void ClearItems();
    void CopyItemsFrom(const quorMenu& other);
    void MapFrom(HMENU menu, int depth);
    int GetItemIndex(UINT item, UINT by) const;
    int GetNewSel(POINT point) const;
    // The other level of the chain under a point of this level's window, or null.
    quorMenu* GetNewMenu(HWND hwnd, POINT point) const;
    quorMenu* Root();
    bool IsAncestorOrSelf(const quorMenu* menu) const;
    POINT ResetDispPoint(long x, long y);
    bool IsEffectItem(int index) const;
    void Select(int index);
    void RedrawItem(int index);
    void TimerDelay();
    void OpenSubMenu(int index);
    void CloseOpenSubMenus();
    void Choose(int index, bool byMouse);
    void MeasureItem(HDC dc, Item& item, int& runningWidth, int& runningHeight);
    void DrawItemAnimation(HDC dc, int index, bool highlighted);
    void DrawItem(const tagDRAWITEMSTRUCTPRO& draw);
    void DrawItemBkgnd(const tagDRAWITEMSTRUCTPRO& draw);
    void DrawItemText(const tagDRAWITEMSTRUCTPRO& draw);
    void DrawMenuBkgnd(HDC dc);

    UINT chosenId_ = 0;         // on the top level: the id chosen anywhere in the chain
    bool animated_ = false;     // the opening animation has played for this showing
    bool closing_ = false;      // DestroyAllMenu is running
};
