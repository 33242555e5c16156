#include "PageViews.h"

#include "ModuleFactory.h"

namespace {

template <class View, class... Args>
View* MakeStandIn(CWnd* frame, UINT id, Args... args) {
    auto* view = new View(args...);
    if (view->CreateView(frame, id)) return view;
    if (!view->m_hWnd) delete view;   // a window that was made deleted its object with it
    return nullptr;
}

CPageView* MakeMainView(CWnd* frame, UINT id) { return MakeStandIn<CStandInMainView>(frame, id); }

CPageView* MakeMarketPage(CWnd* frame, int pageId) {
    // The page id serves twice, as control id and as constructor argument.
    return MakeStandIn<CStandInPage>(frame, (UINT)pageId, pageId, frame ? frame->m_hWnd : nullptr);
}

CHtmlView* MakeWebPage(CWnd* frame, int pageId) {
    auto* view = new CPlainHtmlView;
    if (view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, (UINT)pageId)) return view;
    if (!view->m_hWnd) delete view;
    return nullptr;
}

PageViewMakers g_makers = {&MakeMainView, &MakeMarketPage, &MakeWebPage};

}  // namespace

void SetPageViewMakers(const PageViewMakers& makers) {
    g_makers.mainView = makers.mainView ? makers.mainView : &MakeMainView;
    g_makers.marketPage = makers.marketPage ? makers.marketPage : &MakeMarketPage;
    g_makers.webPage = makers.webPage ? makers.webPage : &MakeWebPage;
}

const PageViewMakers& GetPageViewMakers() { return g_makers; }

BEGIN_MESSAGE_MAP(CPlaceholderView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CPlaceholderView::CreateView(CWnd* parent, UINT id) {
    return Create(nullptr, L"MarketDataView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CPlaceholderView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_module = CreateWindowExW(0, L"@QUORBASICLIST", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    return 0;
}

void CPlaceholderView::OnSize(UINT, int cx, int cy) {
    // m_module is null until OnCreate has made it, and stays null if that failed.
    if (m_module) ::MoveWindow(m_module, 0, 0, cx, cy, TRUE);
}

BOOL CPlaceholderView::OnEraseBkgnd(CDC*) { return TRUE; }   // the module covers the view

// The last message of the window has been handled here; the object must come from new and not be
// used afterwards.
void CPlaceholderView::PostNcDestroy() { delete this; }
