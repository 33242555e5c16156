/*
 * Embeds web views in skin placeholder controls, for panels and for a message dialog. A window
 * first attaches its skin layout so that the placeholder can be found by name; PlaceView then
 * hands the view's window to the placeholder and copies the placeholder's rectangle to it. Later
 * size messages run PlaceView again, so the view follows the layout. Panels put off making their
 * views until a timer tick, while the dialog makes its single view during initialisation.
 */
#include "HtmlPanels.h"

#include "FrameWindows.h"
#include "SkinHelpers.h"

namespace {

CHtmlView* MakeWebPage(CWnd* frame, int pageId) { return CreateHtmlView(frame, (UINT)pageId, L""); }

// Puts the view's window into the placeholder and onto its rectangle.
void PlaceView(HWND window, const wchar_t* placeholder, CMainHtmlView* view) {
    SkinPlugin* slot = GetPluginByName(window, placeholder);
    // A size message can arrive before the view exists, and a skin may lack the placeholder.
    // Either way nothing is moved, and a later call tries again.
    if (!slot || !view || !view->m_hWnd) return;
    // This runs on each resize, so the handover is made only when the slot does not hold this
    // window already.
    if (slot->GetPutWindow() != view->m_hWnd) slot->PutWindow(view->m_hWnd);
    slot->Relayout();   // the window may have been sized since the skin last laid it out
    RECT r = slot->GetRect();
    ::SetWindowPos(view->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

CMainHtmlView* MakePanelView(CWnd* panel, UINT id, int page, const wchar_t* placeholder, int tabKind) {
    CMainHtmlView* view = CreateHtmlView(panel, id, UrlListAddress(page), tabKind ? 1 : 0, tabKind);
    PlaceView(panel->m_hWnd, placeholder, view);
    return view;
}

const wchar_t kFeedbackSlot[] = L"hwndobj_feedback_message_html_view_page";

}  // namespace

void wireWizardViews(ViewsWiring& wiring) {
    wiring.pages.webPage = &MakeWebPage;
    wiring.windows = FrameWindowHooksOfViews();
}

// ---- panels ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHtmlPanel, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CHtmlPanel::CreatePanel(CWnd* parent, UINT id) {
    return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CHtmlPanel::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, m_layout);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetTimer(kPanelViewTimer, kPanelViewDelayMs, nullptr);
    return 0;
}

void CHtmlPanel::OnTimer(UINT_PTR id) {
    if (id != kPanelViewTimer) return;
    // A window timer repeats until it is killed, and a single tick is enough here.
    KillTimer(kPanelViewTimer);
    // m_views is sized from m_panes in the constructor, so one index serves both; a null entry
    // means that the pane's view is still to be made.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (!m_views[i]) m_views[i] = MakePanelView(this, m_panes[i].id, m_panes[i].page, m_panes[i].slot, m_panes[i].tabKind);
}

void CHtmlPanel::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    for (size_t i = 0; i < m_panes.size(); ++i) PlaceView(m_hWnd, m_panes[i].slot, m_views[i]);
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
        // strnlen keeps the read inside m_address even without a terminator, and the limit of 100
        // output characters leaves wide[100] free for one. An empty or unconvertible address gives
        // n = 0 and so an empty string.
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
    // Returning TRUE keeps both keys from the base class. The WM_CLOSE for Escape is posted, so it
    // is handled after the key itself has been dispatched.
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
