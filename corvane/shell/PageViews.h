#pragma once
// The windows the main frame shows in its page host, as far as the frame needs them. Until the
// workspace views are built these are small stand-ins with the names and the creation the frame
// uses; the views replace this file:
//   CMainFrameView  the main market-data view, page 100 ("MarketDataView", control id 100);
//   CBasicView      a market-data page 1000..9999 ("MarketDataView", the page id as control id);
//   CMainHtmlView   a web page 1..99 (the page id as control id).
// Each window owns its object: destroying the window deletes it.
#include <string>

#include "CHtmlView.h"
#include "CWnd.h"

// A market-data view that hosts one module window (a quote list) filling it.
class CPlaceholderView : public CWnd {
public:
    // A visible child window "MarketDataView" of `parent` with `id` as control id.
    BOOL CreateView(CWnd* parent, UINT id);
    // The module window keys and drawing commands go to (the page's active module), or null.
    HWND CurrentModuleWindow() const { return m_module; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    HWND m_module = nullptr;
};

class CMainFrameView : public CPlaceholderView {};

class CBasicView : public CPlaceholderView {
public:
    CBasicView(int pageId, HWND owner) : m_pageId(pageId), m_owner(owner) {}
    int pageId() const { return m_pageId; }

private:
    int m_pageId;
    HWND m_owner;
};

class CMainHtmlView : public CHtmlView {};
