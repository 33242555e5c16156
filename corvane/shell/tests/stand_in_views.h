#pragma once
// Stand-ins for the workspace views, for the shell's own tests: the frame's pages and the view
// classes' modules, installed in place of the views library the program wires in.
#include <string>

#include "CHtmlView.h"
#include "ModuleFactory.h"
#include "PageViews.h"
#include "ViewsWiring.h"

// The stand-in pages below and placeholder modules for the history chart and the lists, as the
// views' wiring (no frame windows, no palette).
ViewsWiring StandInViews();
// Installs StandInViews().
void installStandInViews();

// A module that only says what it stands for: the history chart's and lists' classes make one
// in the shell's tests. It paints its caption centred on the module background.
class PlaceholderModule : public quorModuleWnd {
public:
    explicit PlaceholderModule(const wchar_t* caption) : m_caption(caption) {}
    void OnPaint(HDC dc) override;
    const wchar_t* caption() const { return m_caption; }

private:
    const wchar_t* m_caption;
};

// A web page of the page host.
class CPlainHtmlView : public CHtmlView {};

// A market-data view that hosts one module window (a quote list) filling it.
class CPlaceholderView : public CPageView {
public:
    // A visible child window "MarketDataView" of `parent` with `id` as control id.
    BOOL CreateView(CWnd* parent, UINT id);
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

class CStandInMainView : public CPlaceholderView {};

class CStandInPage : public CPlaceholderView {
public:
    CStandInPage(int pageId, HWND owner) : m_pageId(pageId), m_owner(owner) {}
    int pageId() const { return m_pageId; }

private:
    int m_pageId;
    HWND m_owner;
};
