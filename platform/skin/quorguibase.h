#pragma once
// quorguibase: the skin library. It loads a skin (a config.xml naming windows, each a tree of
// layouts and controls, plus named styles), skins program windows with those trees, draws them
// with GDI and reports what the user does to the window as WM_SKIN_NOTIFY.
//
// Threading: everything runs on the thread that owns the skinned windows (the UI thread). A call
// about a window (or one of its controls) from any other thread is refused, with a log line that
// names the call and both threads, and answers as a bad argument would (null, 0, FALSE). Another
// thread that needs a skinned dialog asks the UI thread to run it: SkinRunOnUiThread.
// Lifetime: a control pointer stays valid until Plugin_Delete on it (or an ancestor) or until its
// window is destroyed. A style handle stays usable until ReleaseStyle; windows skinned from it
// keep what they need, so releasing the handle before the windows is safe.
#include <windows.h>

// Sent (not posted) to the skinned window, or to the owner of a skin menu, for every event.
// wParam: the control (SkinPlugin*); lParam: SkinNotifyInfo*. The handler's result goes back to
// the library (it matters for event 50).
#define WM_SKIN_NOTIFY 0x588

struct SkinNotifyInfo {
    int event;    // a SkinEvent code
    int param1;
    int param2;
};
static_assert(sizeof(SkinNotifyInfo) == 12, "three ints, as every skinned window reads them");

// Event codes and their parameters.
enum SkinEvent {
    SKIN_EVENT_BUTTON_DOWN = 5,     // left button pressed on the control (an edit too); param1, param2: client x, y
    SKIN_EVENT_BUTTON_UP = 6,       // left button released after a press on it; client x, y
    SKIN_EVENT_EDIT_KILLFOCUS = 11, // edit lost the keyboard focus
    SKIN_EVENT_EDIT_SETFOCUS = 12,  // edit got the keyboard focus
    SKIN_EVENT_CLICK = 13,          // pressed and released on the same control; client x, y
    SKIN_EVENT_CHECK = 15,          // check box toggled; param1: the new state
    SKIN_EVENT_LIST_SELCHANGE = 22, // control: the list; param1: index of the selected row among its children
    SKIN_EVENT_LIST_ACTIVATE = 23,  // row double-clicked or Enter pressed; param1: row index
    SKIN_EVENT_RADIO = 27,          // radio or tab state changed; param1: 1 chosen, 0 no longer chosen
    SKIN_EVENT_EDIT_CHANGE = 38,    // edit text changed by the user
    SKIN_EVENT_MENU_CHOSEN = 49,    // control: the item; param1: index in its parent; param2: its user data
    SKIN_EVENT_POPUP_SIZE = 50,     // control: the menu; return MAKELONG(width, height) or 0 to measure
    SKIN_EVENT_POPUP_SHOW = 51,     // control: the menu, about to be shown (fill it here)
};

// Draw states of a style. A colour of a style can also be named by its colour index (GetColor,
// SetColor): 2 * state for the text colour of a state, 2 * state + 1 for its background, so 1, 3,
// 5 and 7 are the backgrounds of the normal, hover, pressed and checked looks and 9 the disabled one.
enum SkinState {
    SKIN_STATE_NORMAL = 0,
    SKIN_STATE_HOVER = 1,
    SKIN_STATE_PRESSED = 2,
    SKIN_STATE_CHECKED = 3,
    SKIN_STATE_DISABLED = 4,
    SKIN_STATE_COUNT = 5,
};

// A loaded skin (LoadStyleW); null is "no skin".
typedef struct SkinStyleObject* HSKINSTYLE;

// A named style of a loaded skin. Changes show at the next repaint of the windows using it.
class SkinStyle {
public:
    virtual const wchar_t* GetName() const = 0;
    // CLR_INVALID leaves a colour as it is.
    virtual void SetStateColor(int state, COLORREF text, COLORREF back) = 0;
    virtual COLORREF GetTextColor(int state) const = 0;
    virtual COLORREF GetBackColor(int state) const = 0;
    // By colour index (see SkinState): the colour that state shows (its own, else the normal
    // state's), CLR_INVALID for an index out of range or a colour the style does not set.
    virtual COLORREF GetColor(int index) const = 0;
    // Sets one colour by colour index; CLR_INVALID or an index out of range changes nothing.
    virtual void SetColor(int index, COLORREF colour) = 0;
protected:
    ~SkinStyle() = default;
};

// A control of a skinned window. Every method checks its arguments; null pointers and
// out-of-range values are ignored or answered with null/0.
class SkinPlugin {
public:
    virtual const wchar_t* GetName() const = 0;
    virtual const wchar_t* GetStyleName() const = 0;    // "" when the control has no style

    // The text (a caption, an edit's contents, a window's title). The pointer is valid until the
    // next change of the text.
    virtual const wchar_t* GetText() const = 0;
    virtual void SetText(const wchar_t* text) = 0;      // an edit raises no event 38 for this

    virtual BOOL IsShown() const = 0;                   // its own flag, whatever its parents are
    virtual void SetVisible(BOOL visible) = 0;          // re-lays the window out; no repaint
    virtual BOOL IsDisabled() const = 0;
    virtual void SetDisabled(BOOL disabled) = 0;

    // Check state of check boxes, radios and tabs (0/1); position of progress bars.
    virtual int GetCheck() const = 0;
    virtual void SetCheck(int state) = 0;               // raises no event
    virtual void SetPassword(BOOL on) = 0;              // edits: mask the text

    // Style by name; null or "" means none. False (style kept) when the skin has no such style.
    virtual BOOL SetStyle(const wchar_t* style_name) = 0;
    virtual void ResetStyle() = 0;                      // no style: nothing drawn but children
    // Flags the program keeps on a control (for example 128); the library keeps, never reads, them.
    virtual DWORD GetStateFlags() const = 0;
    virtual void SetStateFlags(DWORD flags) = 0;
    virtual void ResetState() = 0;                      // forget hover and pressed look

    // Rectangle in the window's client coordinates, after laying the window out if needed.
    virtual RECT GetRect() = 0;
    virtual int GetWindowWidth() = 0;                   // client size of the control's window
    virtual int GetWindowHeight() = 0;
    virtual void SetWidth(int width) = 0;               // fixed width from now on (0: fill)

    virtual LONG_PTR GetUserData() const = 0;
    virtual void SetUserData(LONG_PTR data) = 0;

    virtual SkinPlugin* GetParentPlugin() const = 0;
    virtual SkinPlugin* GetFirstChildPlugin() const = 0;
    virtual SkinPlugin* GetChildAt(int index) const = 0;
    virtual int GetChildCount() const = 0;
    virtual SkinPlugin* GetPrevPlugin() const = 0;
    // The sibling `steps` places after this one (0: this control itself), or null.
    virtual SkinPlugin* GetNextPlugin(int steps = 1) const = 0;
    // Takes the control (and its children) out of its parent; it stays alive and keeps its
    // state until LinkAfter puts it back or Plugin_Delete frees it.
    virtual BOOL Unlink() = 0;
    // Puts an unlinked control into `parent` after `after` (null: as the first child).
    virtual BOOL LinkAfter(SkinPlugin* parent, SkinPlugin* after) = 0;

    // Hosted window slot (hwndobj): the window is kept on the slot's rectangle.
    virtual void PutWindow(HWND hwnd) = 0;
    virtual HWND GetPutWindow() const = 0;

    virtual int GetCaptionHeight() const = 0;           // drag area at the top of the window
    virtual void SetCaptionHeight(int height) = 0;

    // Lists: the selected row (a direct child) or null; selecting raises no event.
    virtual SkinPlugin* GetSel() const = 0;
    virtual BOOL SetSel(SkinPlugin* row) = 0;
    // Lists: with 1 the list moves its selection on Up/Down/Home/End (event 22) and activates on
    // Enter (event 23) while it has the focus.
    virtual void SetListKeyboard(BOOL on) = 0;

    // The window the control lives in (a skin menu's popup window for its items).
    virtual HWND GetMenuWindow() const = 0;
    // Menus: size the popup window to the menu's visible items.
    virtual void Remeasure() = 0;
    virtual void Relayout() = 0;                        // lay the whole window out now

    // Image by the name the skin declares for it (<image name=...>), else from a BMP or PNG file,
    // relative to the skin's folder or absolute; null or "" clears it. False (image kept) when
    // there is neither.
    virtual BOOL SetImage(const wchar_t* name_or_file) = 0;

    // Scroll bars: range, page (thumb size in range units) and position, clamped to
    // [min, max - page]. A bar that the skin binds to a list (list="...") takes its range from
    // the list: 0 to the height of its rows, the page its view's height, the position its scroll
    // offset, all in pixels; setting the position scrolls the list, SetScrollRange is ignored.
    virtual void SetScrollRange(int min, int max, int page) = 0;
    virtual int GetScrollPos() const = 0;
    virtual void SetScrollPos(int pos) = 0;

    virtual const wchar_t* GetTip() const = 0;
    virtual void SetTip(const wchar_t* tip) = 0;

    // Renames the control, for example a clone that the program finds again by a name of its
    // own making (a page's tab by the page id). False for null, "" or a name that another
    // control of the window already has.
    virtual BOOL SetName(const wchar_t* name) = 0;
    // Scroll bars: the range and page as they stand (see SetScrollRange); null pointers are skipped.
    virtual void GetScrollRange(int* min, int* max, int* page) const = 0;
protected:
    ~SkinPlugin() = default;
};

extern "C" {

// Loads a skin from its config.xml. Returns null on failure; SkinGetLastError tells why (file and
// line) and the reason is written to the log.
HSKINSTYLE LoadStyleW(const wchar_t* path);
void ReleaseStyle(HSKINSTYLE style);
// Text of the last LoadStyleW failure of this thread ("" after a success).
const wchar_t* SkinGetLastError(void);
// A named style of the skin, or null.
SkinStyle* GetStyleByName(HSKINSTYLE style, const wchar_t* name);

// Skins `hwnd` with the skin window `name`: the window then draws the skin, raises WM_SKIN_NOTIFY
// and is detached by itself when destroyed. Top-level windows lose their system frame (the skin
// draws caption and buttons) and take the skin window's size. A layered window (WS_EX_LAYERED)
// gets the skin window's opacity (alpha, 255 unless the skin says otherwise). Returns FALSE when
// the handle, the window or the name is unknown, or the calling thread does not own `hwnd`.
BOOL WindowManager_Attach(HSKINSTYLE style, HWND hwnd, const wchar_t* name);

// The width and height the skin declares for the skin window attached to `hwnd` (0 where it
// declares none). For windows the library does not size itself: children, such as popups made
// children of the desktop, size themselves with it. FALSE when `hwnd` is not skinned.
BOOL WindowManager_GetSkinSize(HWND hwnd, SIZE* size);

// Runs `call(context)` on the thread that owns `window` (a skinned window of this process: the
// UI thread) and returns its result; the calling thread waits until it has run. On that thread
// itself the call runs at once. This is how a worker shows a skinned modal dialog: the dialog is
// made, run and destroyed on the UI thread, which must be pumping messages meanwhile (any
// message loop does, modal ones too).
//
//   static INT_PTR RunPrompt(void* dlg) { return static_cast<CPromptDlg*>(dlg)->DoModal(); }
//   CPromptDlg prompt;  ...
//   INT_PTR answer = SkinRunOnUiThread(loginDlg->m_hWnd, &RunPrompt, &prompt);
//
// Returns -1 without calling when `call` is null or `window` is not a skinned window of this
// process, or when the window went away before the call could run.
typedef INT_PTR (*SkinUiCall)(void* context);
INT_PTR SkinRunOnUiThread(HWND window, SkinUiCall call, void* context);

// The first control in the window (depth first, in order) with this name, or null.
SkinPlugin* GetPluginByName(HWND hwnd, const wchar_t* name);
SkinPlugin* GetFocusPlugin(HWND hwnd);
BOOL SetFocusPlugin(HWND hwnd, SkinPlugin* control);

// Repaints the control's area; `now` nonzero paints before returning. Null is accepted.
void Plugin_Redraw(SkinPlugin* control, int now);
// Paints `region` (client coordinates) of the window `control` lies in now, without a WM_PAINT:
// when `scroll` is given and `dy` is not 0, what the window shows inside `scroll` first moves
// down by `dy` pixels (up when negative) by a copy on the screen, and what the copy uncovers or
// cannot take from the screen is painted too; every control touching what is painted is drawn in
// one walk of the tree through the back buffer and copied to the window at once. Whatever is
// already owed a paint outside what this paints stays owed. FALSE, with nothing moved or drawn,
// when it cannot stand for the repaint: the window is hidden or minimised, or a paint is owed
// inside `scroll` (the copy would move a stale picture); the caller invalidates instead.
BOOL Plugin_PaintNow(SkinPlugin* control, HRGN region, const RECT* scroll, int dy);
void Plugin_SetVisible(SkinPlugin* control, int visible);
int Plugin_IsVisible(SkinPlugin* control);
BOOL Plugin_GetRect(SkinPlugin* control, RECT* rect);

// A hidden copy of `templ` (children included) put into `parent` after `child` (null: first).
// It is named as the template followed by the smallest decimal index, from 0, that no control in
// the window has yet: "row_0", "row_1", ... Returns null on bad arguments.
SkinPlugin* Plugin_Clone(SkinPlugin* templ, SkinPlugin* parent, SkinPlugin* child);
// Frees the control and its children (linked or unlinked).
void Plugin_Delete(SkinPlugin* control);

// Shows the skin window `popup_name` as a modal menu at screen (x, y), with `menu_name` as its
// menu; `owner` receives events 51, 50 and 49. Returns the 1-based index of the chosen item in
// its parent, 0 when the menu was closed without a choice, -1 on bad arguments.
int Plugin_TrackPopupMenu(HWND owner, HSKINSTYLE style, const wchar_t* popup_name,
                          const wchar_t* menu_name, int x, int y, int flags);

// Nonzero when `name` matches `pattern`: equal text, or a pattern ending in '*' whose rest is a
// prefix of the name. Null on either side never matches.
int MatchString(const wchar_t* pattern, const wchar_t* name);

// ---- Test API: drive skinned windows without pixel hunting --------------------------------

struct SkinControlInfo {
    wchar_t name[128];
    wchar_t text[256];     // cut to fit, always terminated
    wchar_t style[128];
    int visible;           // its own flag
    int disabled;
    int check;
    RECT rect;             // client coordinates
};

// GetPluginByName, for symmetry in tests.
SkinPlugin* SkinTest_FindControl(HWND hwnd, const wchar_t* name);
BOOL SkinTest_GetInfo(SkinPlugin* control, SkinControlInfo* info);
// Acts as the user clicking the control: the same state change and events as a real click
// (buttons 5, 6, 13; check boxes 15; radios 27; list rows 22; menu items 49).
BOOL SkinTest_Click(SkinPlugin* control);
// Sends one event for the control to its window as if the library had raised it; returns the
// handler's result.
LRESULT SkinTest_FireEvent(SkinPlugin* control, int event, int param1, int param2);
// The popup window of the skin menu now open, or null.
HWND SkinTest_ActivePopup(void);
// Number of live library objects (controls, styles, images, windows, skins) in the process.
long SkinTest_LiveObjects(void);

}  // extern "C"

// ---- Per-class event tables ---------------------------------------------------------------
// A skinned window class declares one static table and forwards WM_SKIN_NOTIFY:
//
//   const SkinEventRow<CLoginDlg> CLoginDlg::kSkinEvents[] = {
//       {L"btn_login_ok", SKIN_EVENT_CLICK, &CLoginDlg::OnOk},
//       {L"btn_login_*", SKIN_EVENT_BUTTON_DOWN, &CLoginDlg::OnAnyDown},
//       {nullptr, 0, nullptr}};
//   case WM_SKIN_NOTIFY: return DispatchSkinEvent(this, kSkinEvents, wParam, lParam);
//
// The first row whose pattern matches the control's name (MatchString) and whose event is the
// event raised is called with the control and both parameters; its result is returned, 0 when no
// row matches.
template <class T>
struct SkinEventRow {
    const wchar_t* pattern;   // null ends the table
    int event;
    LRESULT (T::*handler)(SkinPlugin* control, int param1, int param2);
};

template <class T>
LRESULT DispatchSkinEvent(T* self, const SkinEventRow<T>* table, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<SkinPlugin*>(wParam);
    auto* info = reinterpret_cast<const SkinNotifyInfo*>(lParam);
    if (!self || !table || !control || !info) return 0;
    const wchar_t* name = control->GetName();
    for (const SkinEventRow<T>* row = table; row->pattern; ++row) {
        if (row->event == info->event && MatchString(row->pattern, name) && row->handler)
            return (self->*(row->handler))(control, info->param1, info->param2);
    }
    return 0;
}
