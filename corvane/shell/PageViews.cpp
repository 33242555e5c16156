#include "PageViews.h"

#include "ModuleFactory.h"

BEGIN_MESSAGE_MAP(CPlaceholderView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
MarketViewMaker g_maker = nullptr;
}

void SetMarketViewMaker(MarketViewMaker maker) { g_maker = maker; }

CMarketView* MakeMarketView(int pageId, HWND owner) {
    if (g_maker) return g_maker(pageId, owner);
    return new CPlaceholderView;
}

BOOL CMarketView::CreateView(CWnd* parent, UINT id) {
    return Create(nullptr, L"MarketDataView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CPlaceholderView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_module = CreateWindowExW(0, L"@QUORBASICLIST", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    return 0;
}

void CPlaceholderView::OnSize(UINT, int cx, int cy) {
    if (m_module) ::MoveWindow(m_module, 0, 0, cx, cy, TRUE);
}

BOOL CPlaceholderView::OnEraseBkgnd(CDC*) { return TRUE; }   // the module covers the view

void CPlaceholderView::PostNcDestroy() { delete this; }
