#pragma once
// The content views: the window of a market-data tab. One holds the quote lists of every
// category, the minute and history charts with their title bar and companion strips, shows a list
// or a chart, and routes instrument choices (WM_SHOW_STOCK) between them:
//   CMainFrameView  the main market view (page 100): list, chart and panels side by side, every
//                   module in enlarge mode, the chart always beside the list;
//   CBasicView      any further market tab (page 1000 of the keyboard wizard, enlarged pages):
//                   the list or the chart over the full width, the quote panel beside the chart.
// Windows other helpers build (category bar, quote panel, information and news panels) are found
// among the children by control id once they exist; the views post to them when present.
#include <vector>

#include "ContentRules.h"
#include "PageViews.h"
#include "ViewsWiring.h"
#include "quorrecords.h"

class CDlgChartControl;
class CDlgListControl;
class CChartLineControl;
class CChartNewsInfo;
class CDlgChartTotal;
class CDlgInformation;
class CDlgLiveNews;

// The views as the main frame's market-data pages, the history chart and the quote lists as
// their module classes.
void wireContentViews(ViewsWiring& wiring);

class CContentView : public CPageView {
public:
    CContentView(int pageId, HWND owner, int chartMode) : m_pageId(pageId), m_owner(owner), m_chartMode(chartMode) {}

    // A visible child window "MarketDataView" of `parent` with `id` as control id.
    BOOL CreateView(CWnd* parent, UINT id);

    HWND CurrentModuleWindow() const override;

    int PageId() const { return m_pageId; }
    int ListType() const { return m_listType; }
    int ChartMode() const { return m_chartMode; }
    int PendingCommand() const { return m_pendingCommand; }
    int DelayCounter() const { return m_delayCounter; }
    HWND MinuteChart() const { return m_minute; }
    HWND HistoryChart() const { return m_history; }
    HWND ListWindow(int slot) const { return slot >= 0 && slot < content::kListSlots ? m_lists[slot] : nullptr; }
    HWND MultiList() const { return m_multiList; }
    CDlgChartControl* ChartBar() const { return m_chartBar; }
    CDlgListControl* CategoryBar() const { return m_categoryBar; }

protected:
    // The instrument a chart shows (null: none, or not a chart module).
    virtual const tagStockBaseIndex* ChartInstrument(HWND chart) const;
    friend class CBasicView;
    // The rows of the list of the current list type, in their order.
    virtual std::vector<tagStockBaseIndex> ListRows(HWND list) const;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnChartPeriod(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    // Creates the category bar, the lists (four plus the multi-exchange list) and both charts
    // wired to the chart bar.
    bool CreateModules(int listOption, bool enlarge);
    HWND CategoryWindow() const;
    HWND CreateModule(const wchar_t* cls, const wchar_t* name, bool shown);
    HWND ChartOfMode(int mode) const { return mode == 1 ? m_minute : mode == 2 ? m_history : nullptr; }
    HWND ListOfType(int listType) const { return ListWindow(content::ListSlot(listType)); }
    HWND Child(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
    // The title bar over the charts (mode 1: the main view's half-width bar), owned by its window.
    void CreateChartBar(int mode);
    // Posts WM_SHOW_STOCK with a copy that stays valid until the receiver reads it.
    void PostRecord(HWND to, const tagStockBaseIndex& record, LPARAM source);
    // Previous or next instrument of `record`: in the current list, else (and for next past the
    // list's last row) in its market's code list; rowStep is the row move in the list, 0 outside it.
    bool FindNeighbour(const tagStockBaseIndex& record, bool next, tagStockBaseIndex& out, int& rowStep) const;
    // The list of `listType` asks the server for its page now, shown or not.
    void RequestListPage(int listType);
    // Moves the current list's highlighted row down (step > 0) or up (step < 0) one row.
    void MoveListSelection(int step);
    void StartDelayedLoad();
    void PostTitle(const wchar_t* text);
    void HideAllLists();
    virtual void ApplyDisplay() = 0;
    virtual void Layout(int w, int h) = 0;

    int m_pageId;
    HWND m_owner;
    int m_listType = 12;
    int m_chartMode;
    int m_pendingCommand = 0;
    int m_delayCounter = 0;
    wchar_t m_title[20] = {};
    HWND m_lists[content::kListSlots] = {};
    HWND m_multiList = nullptr;
    HWND m_minute = nullptr;
    HWND m_history = nullptr;
    CDlgChartControl* m_chartBar = nullptr;
    CDlgListControl* m_categoryBar = nullptr;   // owned: its window does not delete it
    content::StableRecords m_posted;
};

class CBasicView : public CContentView {
public:
    CBasicView(int pageId, HWND owner) : CContentView(pageId, owner, 0) {}

    void ShowInstrument(const tagStockBaseIndex& record, int mode) override;
    void ShowListOfType(int listType) override;
    void SetHistoryPeriod(int index) override;
    void FollowView(const CPageView& mainView, bool list) override;

    int NewsHeight() const { return m_newsHeight; }
    CChartLineControl* LineStrip() const { return m_lineStrip; }
    CChartNewsInfo* NewsStrip() const { return m_newsStrip; }
    CDlgChartTotal* Totals() const { return m_totals; }
    enum { kListControlId = 1000, kRightPanelId = 1002 };

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnDestroy();
    LRESULT OnMarketCategory(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowStock(WPARAM wParam, LPARAM lParam);
    LRESULT OnListTitle(WPARAM wParam, LPARAM lParam);
    void ApplyDisplay() override;
    void Layout(int w, int h) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowList();
    void ShowChart();
    void SelectCategory();
    void Relayout();

    int m_newsHeight = 0;
    CChartLineControl* m_lineStrip = nullptr;
    CChartNewsInfo* m_newsStrip = nullptr;
    CDlgChartTotal* m_totals = nullptr;
};

class CMainFrameView : public CContentView {
public:
    CMainFrameView() : CContentView(100, nullptr, 1) {}
    ~CMainFrameView() override;
    enum { kListControlId = 1000, kInformationId = 1002, kLiveNewsId = 1005 };
    CDlgInformation* InformationPanel() const { return m_information; }
    CDlgLiveNews* LiveNewsPanel() const { return m_liveNews; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    LRESULT OnMarketCategory(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowStock(WPARAM wParam, LPARAM lParam);
    void ApplyDisplay() override;
    void Layout(int w, int h) override;
    DECLARE_MESSAGE_MAP()

private:
    // Owned: the panels' windows go with the view's, their objects with the view object.
    CDlgInformation* m_information = nullptr;
    CDlgLiveNews* m_liveNews = nullptr;
};
