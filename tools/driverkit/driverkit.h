#pragma once
// Driving the running terminal from another process, as a user would: finding its windows by
// class, name and place, posting the mouse and keys to them, finding where its skin puts a
// control, and looking at what the screen shows. The user's session (tests/session) and the
// shelldriver (scripts/run --screens, the soak, the whole-program benchmark) both drive it so;
// each keeps its own steps.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dib_surface.h"
#include "quorguibase.h"

namespace driverkit {

// ---- the terminal's windows --------------------------------------------------------------------

inline constexpr int kGridId = 0x8801;   // the grid inside a quote list
inline constexpr wchar_t kPageViewName[] = L"MarketDataView";   // the window name of a market-data page

std::wstring Title(HWND hwnd);

// A visible top-level window of process `pid` (any process when 0) that `match` accepts, or null.
HWND FindTopLevel(DWORD pid, const std::function<bool(HWND)>& match);

// The visible top-level windows of process `pid` of a window class, topmost first (the
// terminal's popup menus: one per open level, the newest on top).
std::vector<HWND> TopLevels(DWORD pid, const wchar_t* cls);

// Waits (looking again whenever a window is created anywhere, at most every 100 ms) until
// GetTickCount() passes `deadline` for a visible top-level window with this title (or null),
// property set to 1 (or null) and window class (or null).
HWND WaitForTopLevel(const wchar_t* title, const wchar_t* property, DWORD deadline,
                     const wchar_t* windowClass = nullptr);

// The first window below `parent`, at any depth, that `match` accepts, or null.
HWND Descendant(HWND parent, const std::function<bool(HWND)>& match);
// The first descendant with this control id and window name.
HWND Descendant(HWND parent, int id, const wchar_t* name);
// A market-data page of the frame by its page id (its control id).
HWND PageView(HWND frame, int id);
// The shown direct child of `parent` with this window name.
HWND ShownChild(HWND parent, const wchar_t* name);
// The chart panes of a chart module, top to bottom.
std::vector<HWND> Panes(HWND chart);
// The window that has the keyboard in the user-interface thread of `window` (`fallback` when
// none has).
HWND Focus(HWND window, HWND fallback);

// ---- places ------------------------------------------------------------------------------------

inline LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
RECT WindowRect(HWND hwnd);
SIZE ClientSize(HWND hwnd);

// ---- mouse and keys ----------------------------------------------------------------------------

// A left click at a client point of `hwnd`.
void Click(HWND hwnd, POINT at);
// A key pressed and released on `hwnd`.
void Key(HWND hwnd, UINT key);
// Lets `ms` pass while this thread's queue stays served.
void Pump(DWORD ms);
// The program has drawn everything it had to draw.
void WaitUntilIdle(HWND hwnd);

// ---- the skin ----------------------------------------------------------------------------------

// How a skin mirror takes its size: the real window's (laid out again at `size` once the shown and
// hidden controls are set), or the one attaching the skin gives it (a top-level window takes the
// skin's own size where the skin names one; `size` otherwise).
enum class MirrorSize { kRealWindow, kAsAttached };

// The skin of the terminal installed in `home` (HOME\fskin) laid out on a hidden window of ours,
// `size` big, with the `shown` controls made visible and the `hidden` ones hidden first: where the
// skin puts a control of one of the terminal's windows, and how it draws it, without touching the
// terminal.
class SkinMirror {
public:
    SkinMirror(const std::wstring& home, const wchar_t* layout, SIZE size, const std::vector<const wchar_t*>& shown = {},
               const std::vector<const wchar_t*>& hidden = {}, MirrorSize sizing = MirrorSize::kRealWindow);
    ~SkinMirror();
    SkinMirror(const SkinMirror&) = delete;
    SkinMirror& operator=(const SkinMirror&) = delete;

    HWND hwnd() const { return probe_; }
    // A control of the layout by name, or null.
    SkinPlugin* Plugin(const wchar_t* name) const { return attached_ ? GetPluginByName(probe_, name) : nullptr; }

private:
    HSKINSTYLE style_ = nullptr;
    HWND probe_ = nullptr;
    bool attached_ = false;
};

// Where the control lies in the mirror; false when it is not there or takes no room.
bool PluginRect(SkinPlugin* c, RECT* out);

// ---- the screen --------------------------------------------------------------------------------

// What the screen shows of a screen rectangle, or of the window (null when it has no area).
std::unique_ptr<testkit::DibSurface> ShootScreenRect(const RECT& r);
std::unique_ptr<testkit::DibSurface> ShootScreen(HWND hwnd);
// The pixels of a client rectangle of `hwnd` as the screen shows them, row by row.
std::vector<COLORREF> Look(HWND hwnd, RECT r);
// The same of the whole client area.
std::vector<COLORREF> LookAll(HWND hwnd);
// Whether every pixel has one colour (nothing drawn there yet).
bool Plain(const std::vector<COLORREF>& pixels);
// The picture once it has stopped moving for a moment (live ticks may keep a part of it moving:
// then what shows after a few seconds).
std::vector<COLORREF> Settled(HWND hwnd, RECT r);

}  // namespace driverkit
