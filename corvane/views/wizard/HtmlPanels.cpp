#include "HtmlPanels.h"

#include "FrameWindows.h"
#include "PageViews.h"
#include "SkinHelpers.h"

namespace {

CHtmlView* MakeWebPage(CWnd* frame, int pageId) { return CreateHtmlView(frame, (UINT)pageId, L""); }

// Puts the view's window into the placeholder and onto its rectangle.
void PlaceView(HWND window, const wchar_t* placeholder, CMainHtmlView* view) {
    SkinPlugin* slot = GetPluginByName(window, placeholder);
    if (!slot || !view || !view->m_hWnd) return;
    if (slot->GetPutWindow() != view->m_hWnd) slot->PutWindow(view->m_hWnd);
    RECT r = slot->GetRect();
    ::SetWindowPos(view->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

CMainHtmlView* MakePanelView(CWnd* panel, UINT id, int page, const wchar_t* placeholder, int tabKind) {
    CMainHtmlView* view = CreateHtmlView(panel, id, UrlListAddress(page), tabKind ? 1 : 0, tabKind);
    PlaceView(panel->m_hWnd, placeholder, view);
    return view;
}

const wchar_t kInfoSlot1[] = L"hwndobj_consult_special_page_1";
const wchar_t kInfoSlot2[] = L"hwndobj_consult_special_page_2";
const wchar_t kNewsSlot[] = L"hwndobj_consult_right_part";
const wchar_t kFeedbackSlot[] = L"hwndobj_feedback_message_html_view_page";

}  // namespace

void registerWizardViews() {
    PageViewMakers makers = GetPageViewMakers();
    makers.webPage = &MakeWebPage;
    SetPageViewMakers(makers);
    installFrameWindowHooks();
}

// ---- information panel ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgInformation, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDlgInformation::CreatePanel(CWnd* parent, UINT id) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CDlgInformation::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"bottom_information_wnd");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetTimer(kPanelViewTimer, kPanelViewDelayMs, nullptr);
    return 0;
}

void CDlgInformation::OnTimer(UINT_PTR id) {
    if (id != kPanelViewTimer) return;
    KillTimer(kPanelViewTimer);
    if (!m_view1) m_view1 = MakePanelView(this, 1, 1, kInfoSlot1, 1);
    if (!m_view2) m_view2 = MakePanelView(this, 2, 2, kInfoSlot2, 2);
}

void CDlgInformation::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    PlaceView(m_hWnd, kInfoSlot1, m_view1);
    PlaceView(m_hWnd, kInfoSlot2, m_view2);
}

// ---- live news ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgLiveNews, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDlgLiveNews::CreatePanel(CWnd* parent, UINT id) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CDlgLiveNews::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"right_live_news_wnd");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetTimer(kPanelViewTimer, kPanelViewDelayMs, nullptr);
    return 0;
}

void CDlgLiveNews::OnTimer(UINT_PTR id) {
    if (id != kPanelViewTimer) return;
    KillTimer(kPanelViewTimer);
    if (!m_view) m_view = MakePanelView(this, 3, 3, kNewsSlot, 0);
}

void CDlgLiveNews::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    PlaceView(m_hWnd, kNewsSlot, m_view);
}

// ---- feedback dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgHtmlMessage, CDialog)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgHtmlMessage::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgHtmlMessage> CDlgHtmlMessage::kSkinEvents[] = {
    {L"btn_feedback_close", SKIN_EVENT_CLICK, &CDlgHtmlMessage::OnCloseButton},
    {nullptr, 0, nullptr}};

BOOL CDlgHtmlMessage::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"dlg_feedback_message");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetControlText(m_hWnd, L"dlg_feedback_message", m_title, false);
    SetControlText(m_hWnd, L"static_feedback_message_title", m_title, false);
    std::wstring address;
    if (m_page == -1) {
        wchar_t wide[101] = {};
        const int n = ::MultiByteToWideChar(CP_ACP, 0, m_address, (int)strnlen(m_address, sizeof m_address), wide, 100);
        wide[n > 0 ? n : 0] = 0;
        address = wide;
    } else {
        address = UrlListAddress(m_page);
    }
    m_view = CreateHtmlView(this, (UINT)m_page, address);
    PlaceView(m_hWnd, kFeedbackSlot, m_view);
    CenterWindow();
    return TRUE;
}

void CDlgHtmlMessage::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    PlaceView(m_hWnd, kFeedbackSlot, m_view);
}

BOOL CDlgHtmlMessage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) {
        if (pMsg->wParam == VK_ESCAPE) PostMessage(WM_CLOSE);
        // Neither key is the dialog's OK or Cancel: they go on to the focused window.
        ::TranslateMessage(pMsg);
        ::DispatchMessageW(pMsg);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgHtmlMessage::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgHtmlMessage::OnCloseButton(SkinPlugin*, int, int) {
    EndDialog(IDCANCEL);
    return 0;
}
