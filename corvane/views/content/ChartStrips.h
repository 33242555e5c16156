#pragma once
// The three small windows a content view places around its history chart:
//   CChartLineControl  the line-variety strip: radio buttons picking the lower pane's indicator;
//   CChartNewsInfo     the news strip under the chart, whose check box collapses or expands it;
//   CDlgChartTotal     the interval statistics window: figures of a range of bars marked in the
//                      history chart, shown by the chart, closed by its button or Esc.
#include <functional>

#include "CWnd.h"
#include "quorguibase.h"

struct tagPreiodCountInfo;

class CChartLineControl : public CWnd {
public:
    enum { kControlId = 1003 };
    BOOL CreateStrip(CWnd* parent, UINT id = kControlId);
    // The history chart's window: it receives the indicator commands.
    void SetTarget(HWND target) { m_target = target; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnFormulaChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnVariety(SkinPlugin*, int, int);
    void PostNcDestroy() override;
    static const SkinEventRow<CChartLineControl> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    HWND m_target = nullptr;
};

class CChartNewsInfo : public CWnd {
public:
    enum { kControlId = 1004, kCollapsedHeight = 31, kExpandedHeight = 228 };
    BOOL CreateStrip(CWnd* parent, UINT id = kControlId);
    // Called with the strip's new height when its check box changes; the view lays out again.
    std::function<void(int)> heightChanged;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTab(SkinPlugin*, int, int);
    LRESULT OnCollapse(SkinPlugin*, int, int);
    void PostNcDestroy() override;
    static const SkinEventRow<CChartNewsInfo> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};

class CDlgChartTotal : public CWnd {
public:
    // A hidden popup owned by `owner`'s top-level window; the history chart shows it.
    BOOL CreateTotal(CWnd* owner);
    // The history chart's window: told when the window closes.
    void SetNotify(HWND notify) { m_notify = notify; }
    SIZE ClientSize() const { return m_size; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnStats(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgChartTotal> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    void CloseAndTell();
    HWND m_notify = nullptr;
    SIZE m_size = {};
};
