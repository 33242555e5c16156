#pragma once
// The windows the main frame shows in its page host, as far as the frame needs them:
//   page 100        the main market-data view ("MarketDataView", control id 100);
//   pages 1000-9999 a market-data page each ("MarketDataView", the page id as control id);
//   pages 1-99      a web page each (the page id as control id).
// Each window owns its object: destroying the window deletes it.
//
// The frame makes its views through the makers below, part of the views' wiring the program
// installs before the frame is created (ViewsWiring.h); the shell's tests install small stand-ins.
#include <string>

#include "CHtmlView.h"
#include "CWnd.h"
#include "quorrecords.h"

// A market-data view of the page host.
class CPageView : public CWnd {
public:
    // The module window keys and drawing commands go to (the page's active module), or null.
    virtual HWND CurrentModuleWindow() const = 0;
    // The keyboard wizard's page: show `record` (mode 0 its list, else its charts).
    virtual void ShowInstrument(const tagStockBaseIndex& record, int mode) { (void)record, (void)mode; }
    // The keyboard wizard's page: show the list of a list type (29 the watch list).
    virtual void ShowListOfType(int listType) { (void)listType; }
    // The keyboard wizard's page: history period by index (day, week, month, 1 .. 60 minutes).
    virtual void SetHistoryPeriod(int index) { (void)index; }
    // An enlarged page just opened from the main view: it takes the main view's list type and
    // shows that list (`list`), or the instrument of the main view's chart in the same chart.
    virtual void FollowView(const CPageView& mainView, bool list) { (void)mainView, (void)list; }
};

struct PageViewMakers {
    // Each makes the view's window as a visible child of `frame` with the control id given, or
    // returns null (and keeps nothing).
    CPageView* (*mainView)(CWnd* frame, UINT id);
    CPageView* (*marketPage)(CWnd* frame, int pageId);
    CHtmlView* (*webPage)(CWnd* frame, int pageId);
};
