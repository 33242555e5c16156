#pragma once
// The windows the main frame shows in its page host, as far as the frame needs them:
//   the main market-data view, page 100 ("MarketDataView", control id 100);
//   a market-data page 1000..9999 ("MarketDataView", the page id as control id);
//   CMainHtmlView, a web page 1..99 (the page id as control id).
// The market-data views live in the workspace-views library, which the frame does not include:
// at start that library hands the frame a maker (SetMarketViewMaker). Without one (the frame's own
// tests) a small stand-in hosting one quote list is made instead.
// Each window owns its object: destroying the window deletes it.
#include <string>

#include "CHtmlView.h"
#include "CWnd.h"
#include "quorrecords.h"

// What the frame asks of a market-data view.
class CMarketView : public CWnd {
public:
    // A visible child window "MarketDataView" of `parent` with `id` as control id.
    BOOL CreateView(CWnd* parent, UINT id);
    // The module window keys and drawing commands go to (the page's active module), or null.
    virtual HWND CurrentModuleWindow() const = 0;
    // The keyboard wizard's page: show `record` (mode 0 its list, else its charts).
    virtual void ShowInstrument(const tagStockBaseIndex& record, int mode) { (void)record, (void)mode; }
    // The keyboard wizard's page: history period by index (day, week, month, 1 .. 60 minutes).
    virtual void SetHistoryPeriod(int index) { (void)index; }
    // An enlarged page just opened from the main view: it takes the main view's list type and
    // shows that list (`list`), or the instrument of the main view's chart in the same chart.
    virtual void FollowView(const CMarketView& mainView, bool list) { (void)mainView, (void)list; }
};

// Makes the (not yet created) view object of page `pageId` (100: the main view); `owner` is the
// main frame. Null: the page cannot be made.
using MarketViewMaker = CMarketView* (*)(int pageId, HWND owner);
void SetMarketViewMaker(MarketViewMaker maker);
// The registered maker's view, or the stand-in when none is registered.
CMarketView* MakeMarketView(int pageId, HWND owner);

// The stand-in: a market-data view that hosts one module window (a quote list) filling it.
class CPlaceholderView : public CMarketView {
public:
    HWND CurrentModuleWindow() const override { return m_module; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    HWND m_module = nullptr;
};

class CMainHtmlView : public CHtmlView {};
