/*
 * Builds page and module factories and hands them to the shell through InstallViews. A page
 * factory creates the C++ object first and its window second; for the placeholder views, WM_CREATE
 * then adds a child module window and WM_SIZE stretches it over the view. A module factory just
 * allocates a PlaceholderModule, which draws its caption when OnPaint is called.
 */
#include "stand_in_views.h"

#include <new>

#include "unique_handle.h"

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
    return MakeStandIn<CStandInPage>(frame, (UINT)pageId, pageId, frame ? frame->m_hWnd : nullptr);
}

CHtmlView* MakeWebPage(CWnd* frame, int pageId) {
    auto* view = new CPlainHtmlView;
    if (view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, (UINT)pageId)) return view;
    if (!view->m_hWnd) delete view;
    return nullptr;
}

quorModuleWnd* MakeHistoryChart() { return new (std::nothrow) PlaceholderModule(L"日线图"); }
quorModuleWnd* MakeBasicList() { return new (std::nothrow) PlaceholderModule(L"行情列表"); }
quorModuleWnd* MakeMultiList() { return new (std::nothrow) PlaceholderModule(L"多市场行情列表"); }

}  // namespace

ViewsWiring StandInViews() {
    ViewsWiring wiring;
    wiring.pages = {&MakeMainView, &MakeMarketPage, &MakeWebPage};
    // The initialisers go by position, and these three factories have the same type, so swapping
    // two would still compile and give a view class the wrong caption.
    wiring.modules = {&MakeHistoryChart, &MakeBasicList, &MakeMultiList};
    return wiring;
}

void installStandInViews() { InstallViews(StandInViews()); }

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
    // The module starts with no size and gets one from the first WM_SIZE. Its window class must be
    // registered by now; if the window cannot be made, m_module is null, the view still comes up
    // and OnSize has nothing to move.
    m_module = CreateWindowExW(0, L"@QUORBASICLIST", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    return 0;
}

void CPlaceholderView::OnSize(UINT, int cx, int cy) {
    if (m_module) ::MoveWindow(m_module, 0, 0, cx, cy, TRUE);
}

BOOL CPlaceholderView::OnEraseBkgnd(CDC*) { return TRUE; }   // the module covers the view

// The window owns its object, so a view must be made with new and never deleted by its holder
// while the window exists.
void CPlaceholderView::PostNcDestroy() { delete this; }

void PlaceholderModule::OnPaint(HDC dc) {
    quor::unique_hbrush black(CreateSolidBrush(RGB(0, 0, 0)));
    FillRect(dc, &clientRect, black.get());
    quor::unique_hfont font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                        L"微软雅黑"));
    quor::select_guard selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(140, 140, 140));
    RECT r = clientRect;
    const std::wstring text = std::wstring(m_caption) + L"（建设中）";
    DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
