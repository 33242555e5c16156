#pragma once
// The right-hand quote panel: name, last price and change, the detail fields of the instrument's
// kind, the order book of stocks, breadth and 13 main indices for indices, and the tick list (the
// day's last ticks asked once from the server, again a little later while the answer comes
// damaged, then the live pushes), at most 100 lines.
//
// Hosting: a content view creates it as its child window "control" (CreatePanel, id 1002), sets
// itself as the key target and posts WM_SHOW_STOCK(record, mode) to it; the panel copies the
// record. Modes: 1 show and subscribe, 2 refresh the current instrument, 21/22/23 the instrument
// again or a neighbour (the same record again only marks the tick history as present). The object
// deletes itself when its window is destroyed.
//
// Subscriptions: the panel holds at most one tick subscription of its own (the instrument on show)
// and, while an index is on show, the 13 indices as one batch. Both are released when another
// instrument is shown, when the panel finds itself hidden, and when it is destroyed; showing the
// panel again subscribes afresh.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CWnd.h"
#include "quorguibase.h"
#include "quorrecords.h"

class CRightFuturesInfoWnd : public CWnd {
public:
    enum { kPanelId = 1002, kIndexCount = 13, kMaxTickLines = 100 };
    enum { kTimerTick = 1, kTimerBreadth = 2 };

    CRightFuturesInfoWnd();
    ~CRightFuturesInfoWnd() override;

    // Creates the panel as child window "control" of `parent`, visible.
    BOOL CreatePanel(CWnd* parent, UINT id = kPanelId);
    // The window that receives WM_SHOW_STOCK for Backspace/Esc (0), Enter/F5 (2), Page Up (22)
    // and Page Down (23); null: keys are not handled.
    void SetKeyTarget(HWND target) { m_keyTarget = target; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // What the panel stands at (its owner and tests read these).
    const tagStockBaseIndex& Current() const { return m_current; }
    const wchar_t* LayoutSuffix() const { return m_suffix; }
    int LayoutIndex() const { return m_layoutIndex; }
    int TickLineCount() const { return m_tickLineCount; }
    int TickLinesShown() const { return (int)m_tickLines.size(); }
    bool IndexSetSubscribed() const { return m_indexSubscribed != 0; }
    bool Paused() const { return m_paused != 0; }
    bool TickHistoryArrived() const { return m_tickHistory != 0; }
    // Whether the tick timer runs: from an instrument shown (or a damaged history) until its tick
    // history was asked for.
    bool TickTimerRunning() const { return m_tickTimerRunning; }
    size_t PendingSnapshots() const { return m_pending.size(); }
    // The instrument whose tick subscription the panel holds (code "" when none).
    const tagStockBaseIndex& Subscribed() const { return m_subscribed; }

    // The display of one snapshot with the tick flags, and one tick line (also used by the
    // benchmark of the tick list).
    void DisplaySnapshot(const tagMARKETDATABase& snapshot, int f1, int f2);
    void AddTickLine(const tagMARKETDATABase& snapshot, int kind);
    // A live tick's line: added as AddTickLine does; then what the screen shows of the list is to
    // move by `*dy` pixels inside `*moved` (0: nothing moves), and only the new line, the strip
    // the move opens and a bar whose thumb moved are added to `repaint`, for the caller to paint.
    // False when the list needs a repaint instead (nothing listed before, the window hidden, the
    // list moved): the caller repaints it.
    bool AddTickLineScrolled(const tagMARKETDATABase& snapshot, int kind, HRGN repaint, RECT* moved, int* dy);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    LRESULT OnUpdateStkIndex(WPARAM wParam, LPARAM lParam);
    LRESULT OnSocketData(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowStock(WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    static const SkinEventRow<CRightFuturesInfoWnd> kSkinEvents[];
    LRESULT OnShareRadio(SkinPlugin* control, int param1, int param2);
    LRESULT OnCourierRadio(SkinPlugin* control, int param1, int param2);
    LRESULT OnIndexLineHover(SkinPlugin* control, int param1, int param2);

    void ShowBottomPart(const wchar_t* suffix, bool info);
    // The tick subscription of the instrument on show: one at a time, the old one released.
    void HoldTick(const tagStockBaseIndex& record);
    void ReleaseTick();
    // The tick timer is started when it has something to do and stops itself once it has not.
    void StartTickTimer();
    bool TickTimerIdle() const;
    void SubscribeIndexSet(int action);
    // The 13 index records as the code lists hold them now (keys 0..12; missing ones left out).
    std::map<int, tagStockBaseIndex> LookUpIndices() const;
    // Takes the index records again after the code lists were rebuilt.
    void RefreshIndices();
    void SendRequest(unsigned long command, uint8_t first);
    void SwitchLayout(int kind);
    void ClearTickLines();
    void OnTickHistory(const unsigned char* data, size_t size);
    void OnBreadth(const unsigned char* data, size_t size);
    void OnPush(LPARAM slot);
    void UpdateIndexLine(const tagStockBaseIndex& record, const tagMARKETDATABase& snapshot);
    void FlushPending();
    // The control named by the formatted name, or null; kept after the first search.
    SkinPlugin* Control(const wchar_t* fmt, ...) const;
    void ForgetControls();

    HWND m_keyTarget = nullptr;
    tagStockBaseIndex m_current{};
    tagStockBaseIndex m_previous{};
    tagStockBaseIndex m_subscribed{};
    int m_paused = 0;
    int m_tickHistory = 0;
    int m_indexSubscribed = 0;
    std::map<int, SkinPlugin*> m_tickLines;
    wchar_t m_suffix[20] = L"futures";
    std::vector<tagMARKETDATABase> m_pending;
    tagStockBaseIndex m_tickRequest{};
    int m_tickRequestSent = 0;
    // A damaged tick history is asked again: how often so far, the timer ticks until the next
    // time, whether an answer is still owed, and the ticks listed live meanwhile.
    int m_tickRetries = 0;
    int m_tickRetryCountdown = 0;
    int m_historyOwed = 0;
    bool m_tickTimerRunning = false;
    std::vector<tagMARKETDATABase> m_liveLines;
    int m_lastHistoryTime = 0;
    std::map<int, tagStockBaseIndex> m_indices;
    int m_tickLineCount = 0;
    int m_layoutIndex = -1;
    // Controls found by name (see Control): valid while the window lives, as the panel deletes
    // only its tick lines, which are never looked up by name.
    mutable std::map<std::wstring, SkinPlugin*, std::less<>> m_controls;
};
