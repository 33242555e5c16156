#pragma once
// Screen modules. Every screen module (a quote list, a minute chart, a history chart) is an
// object of a class derived from quorModuleWnd behind one Win32 child window. The program
// registers its module kinds by window-class name with uwpMyRegister; from then on creating a
// window of such a class builds the module object through the registered factory, and one
// shared window procedure turns the window's messages into calls of the virtual operations.
//
// Lifetime: the factory makes the object inside WM_CREATE; the window owns it and deletes it at
// WM_NCDESTROY. A module ticks every 100 ms (timer 0x8866): tickCount grows by one and
// OnTimeCycle runs; CanQuery throttles the data requests a module makes from there. A module
// nobody sees (its window or a parent hidden) asks nothing (CanQuery) and ticks once a second;
// shown again, it ticks at once and every 100 ms again.
// Everything here runs on the user-interface thread.
#include <windows.h>

#include <cstdint>

#include "quorGdiShare.h"
#include "quorwindowbase_api.h"

// The module tick: timer id and period.
constexpr UINT_PTR kModuleTickTimer = 0x8866;
constexpr UINT kModuleTickMs = 100;
constexpr UINT kHiddenModuleTickMs = 1000;
// Longest class name a module kind may have (the registry keeps 32 characters with the null).
constexpr int kModuleClassNameMax = 31;

// paintMode values.
enum { kPaintNone = 0, kPaintBuffered = 1, kPaintDirect = 2 };

class QUORWB_API quorModuleWnd {
public:
    quorModuleWnd();
    // A copy takes every field of the source but owns GDI objects of its own; it is not in the
    // live module list and no window deletes it (ownedByWindow 0).
    quorModuleWnd(const quorModuleWnd& other);
    // Takes the fields of `other` but keeps this object's own GDI objects, its place in the live
    // module list and whether its window owns it.
    quorModuleWnd& operator=(const quorModuleWnd& other);

    // ---- virtual operations, in slot order -------------------------------------------------
    virtual void OnCreate();        // at WM_CREATE once attached; clientRect is still empty
    virtual void OnNcDestory();     // first step of WM_NCDESTROY
    virtual void LoadFromConfig(const wchar_t* section, const wchar_t* key, wchar_t* buffer);
    virtual void SaveToConfig(const wchar_t* section, const wchar_t* key, wchar_t* buffer);
    virtual void OnEnvReset();      // after OnCreate, and from uwpResetAllModule
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);   // WM_COMMAND; base: 0
    // Trace recorders: up to 5 menu ids, 3 list pairs, 9 inner-panel pairs; later ones dropped.
    virtual void OnSetMenuTrace(UINT id, LONG ignored);
    virtual void OnSetListTrace(UINT a, LONG b);
    virtual void OnSetInnerPanelTrace(UINT a, LONG b);
    // Hand out a trace (count in 32-bit words) and start it again from the front.
    virtual LONG* OnGetMenuTrace(int* count);
    virtual LONG* OnGetListTrace(int* count);
    virtual LONG* OnGetInnerPanelTrace(int* count);
    virtual void OnRMTCommand(uint32_t command, void* data, int length);
    // Every message the shared procedure does not handle itself; base: DefWindowProc.
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Nonzero means handled. The point is in client coordinates, sign-extended.
    virtual long OnMouseMove(UINT keyFlags, POINT& point);
    virtual long OnLButtonDown(UINT keyFlags, POINT& point);
    virtual void OnPaint(HDC dc);   // base: clientRect in the module background colour
    virtual void OnSize(long width, long height);
    virtual void OnShowWindow(int show);
    virtual void OnTimeCycle();     // every module tick
    virtual void OnTimer(UINT_PTR id, LPARAM lParam);   // any other timer
    virtual void SetStyle(int64_t style);
    virtual void SetUrl(const wchar_t* url);
    virtual HMENU GetRightMenu(int& flags);   // base: null, flags untouched
    virtual void OnCopyModule(quorModuleWnd* target);   // base: the two settings words
    virtual void InitHistoryQuotes(int a, int b);
    virtual ~quorModuleWnd();

    // 1 when the module may ask the server for data now: its window is visible and more than
    // queryInterval ticks passed since the last yes. The first call after the window becomes
    // visible always answers 1.
    int CanQuery();

    // True while the module base hands this module the items of a live block (WM_LIVE_BLOCK),
    // also inside a message loop an item's handler runs. Such a module may merge each item and
    // leave the drawing to OnMessage(UWM_LIVE_BLOCK_END), which follows the block's last item
    // unless the window went away meanwhile; an item arriving on its own (a posted message) finds
    // it false and must draw at once. A block whose unpacking ends in a fault brings no
    // UWM_LIVE_BLOCK_END: what it left undrawn waits for the next item.
    bool InLiveBlock() const;

    // The module object of a module window, or null for any other window.
    static quorModuleWnd* FromHandle(HWND hwnd);

    // ---- fields -------------------------------------------------------------------------------
    HWND hwnd = nullptr;            // the module's window; null until WM_CREATE
    LONG reserved0 = 0;
    HWND parentWnd = nullptr;       // parent from the creation parameters
    RECT clientRect = {};           // refreshed at every WM_SIZE
    int64_t style = 0;              // stored by SetStyle, not interpreted by the framework
    int width = 0;
    int height = 0;
    int ownedByWindow = 0;          // 1: the window deletes the object at WM_NCDESTROY
    LONG reserved1 = 0;
    int paintMode = kPaintBuffered;
    LONG reserved2 = 0;
    quorModuleWnd* nextModule = nullptr;   // link of the live module list
    HWND linkedWnd = nullptr;       // the window the module reports to (set by its host)
    int tickCount = 0x10000;
    int lastQueryTick = 0;
    int queryInterval = 30;
    LONG settingsWord1 = 0;         // copied by OnCopyModule
    LONG settingsWord2 = 0;
    LONG reserved3 = 0;
    uint8_t stateBlock[492] = {};   // belongs to the derived modules
    int wasVisible = 0;             // visibility CanQuery last saw
    // Borrowed from the objects every module window shares (held below); never deleted here.
    HBRUSH bkBrush = nullptr;       // solid 0x303030
    HPEN framePen = nullptr;        // solid, 1 px, 0x4D4D4D
    HPEN whitePen = nullptr;        // solid, 1 px, 0xFFFFFF
    LONG menuTrace[5];
    LONG listTrace[6];
    LONG innerPanelTrace[18];
    int menuTraceCount = 0;         // in 32-bit words; a pair counts 2
    int listTraceCount = 0;
    int innerPanelTraceCount = 0;

private:
    void CreateGdiObjects();
    void DeleteGdiObjects();
    void CopyFields(const quorModuleWnd& other);

    quorwb::SharedGdiBrush sharedBkBrush_;
    quorwb::SharedGdiPen sharedFramePen_;
    quorwb::SharedGdiPen sharedWhitePen_;
};

// Makes a module object for a window of class `className`: a new heap object of the derived
// class (the window deletes it), or null to leave the window without a module. Must not touch
// the window: it is attached after the factory returns.
typedef quorModuleWnd* (*UWP_CREATE_MODULE)(const wchar_t* className);

// Registers a module kind: the window class (once, for a null instance: arrow cursor, the
// shared procedure, no style, no background) and a registry entry; a later entry of the same
// name wins. Returns 1, or 0 when the name is null, empty or longer than 31 characters, the
// factory is null, or the entry cannot be stored.
QUORWB_C int uwpMyRegister(const wchar_t* className, UWP_CREATE_MODULE factory, long defaultWidth,
                           long defaultHeight);
// The registered default size of a class (case-insensitive, newest entry); 0 x 0 when unknown.
QUORWB_API void uwpGetDefaultWH(const wchar_t* className, long& width, long& height);
// Calls OnEnvReset of every live module, newest first.
QUORWB_C void uwpResetAllModule();
// The topmost window of the parent chain (GetParent), or the window itself.
QUORWB_C HWND GetMainHWND(HWND hwnd);
