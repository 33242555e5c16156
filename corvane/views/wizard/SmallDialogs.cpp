/*
 * Runs small skinned windows whose buttons come from the skin. Each window attaches its layout
 * while it is being initialised or created; after that the skin reports clicks through
 * WM_SKIN_NOTIFY, and DispatchSkinEvent matches them against the class's kSkinEvents table, which
 * ends with a null row. Dialog buttons finish with EndDialog, whereas the desktop tip is a plain
 * window and posts itself WM_CLOSE. The close prompt also shares bTray and bremind with the rest
 * of the program and writes both to the settings.
 */
#include "SmallDialogs.h"

#include "SkinHelpers.h"
#include "quorIni.h"

// ---- close prompt ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgClose, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgClose::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgClose> CDlgClose::kSkinEvents[] = {
    {L"btn_close_tip_dlg_ok", SKIN_EVENT_CLICK, &CDlgClose::OnConfirm},
    {L"btn_close_tip_dlg_cancel", SKIN_EVENT_CLICK, &CDlgClose::OnCancelButton},
    {L"btn_mainfrm_wnd_close", SKIN_EVENT_CLICK, &CDlgClose::OnCancelButton},
    {nullptr, 0, nullptr}};

BOOL CDlgClose::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"dlg_close_mainfrm_wnd");
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // The radio to preselect exists only once the layout is attached, so this follows
    // WindowManager_Attach.
    SetControlCheck(m_hWnd, bTray ? L"radio_close_tip_dlg_min" : L"radio_close_tip_dlg_close", 1);
    CenterWindow();
    return TRUE;
}

LRESULT CDlgClose::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

// Stores the answer both in the running program's variables and in the settings, then ends with
// IDOK. OnCancelButton touches neither and ends with IDCANCEL.
LRESULT CDlgClose::OnConfirm(SkinPlugin*, int, int) {
    // Neither radio checked (a skin without them): the tray choice stays as it was.
    if (ControlCheck(m_hWnd, L"radio_close_tip_dlg_min")) {
        bTray = 1;
        quorWriteInt(L"setting", L"bTray", 1);
    } else if (ControlCheck(m_hWnd, L"radio_close_tip_dlg_close")) {
        bTray = 0;
        quorWriteInt(L"setting", L"bTray", 0);
    }
    // The check box means "do not show again", so its state is inverted: checked stores bremind 0,
    // unchecked stores 1.
    bremind = ControlCheck(m_hWnd, L"chk_close_tip_dlg_no_show") ? 0 : 1;
    quorWriteInt(L"setting", L"bremind", bremind);
    EndDialog(IDOK);
    return 0;
}

LRESULT CDlgClose::OnCancelButton(SkinPlugin*, int, int) {
    EndDialog(IDCANCEL);
    return 0;
}

// ---- about and hot-key help ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSkinnedInfoDlg, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CSkinnedInfoDlg::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CSkinnedInfoDlg> CSkinnedInfoDlg::kSkinEvents[] = {
    {L"btn_about_us_close", SKIN_EVENT_CLICK, &CSkinnedInfoDlg::OnCloseButton},
    {L"btn_sensitive_wnd_close", SKIN_EVENT_CLICK, &CSkinnedInfoDlg::OnCloseButton},
    {nullptr, 0, nullptr}};

BOOL CSkinnedInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The layout name comes from the derived class's constructor, which is how one class and one
    // event table serve both dialogs.
    WindowManager_Attach(GetSkinStyle(), m_hWnd, m_layout);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    CenterWindow();
    return TRUE;
}

BOOL CSkinnedInfoDlg::PreTranslateMessage(MSG* pMsg) {
    // WM_CLOSE is only queued here; the key itself still goes on to the base class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) PostMessage(WM_CLOSE);
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CSkinnedInfoDlg::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CSkinnedInfoDlg::OnCloseButton(SkinPlugin*, int, int) {
    EndDialog(IDCANCEL);
    return 0;
}

// ---- desktop tip -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgDeskTip, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgDeskTip::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgDeskTip> CDlgDeskTip::kSkinEvents[] = {
    {L"btn_system_desktip_dlg_close", SKIN_EVENT_CLICK, &CDlgDeskTip::OnCloseButton},
    {nullptr, 0, nullptr}};

BOOL CDlgDeskTip::CreateTip(HWND owner) {
    // The popup starts hidden and with no size. Creating it runs OnCreate, which attaches the
    // skin, so the skin's size can be asked for straight afterwards.
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr)) return FALSE;
    SIZE size = {};
    // A skin without a usable size falls back to 300 by 180.
    if (!WindowManager_GetSkinSize(m_hWnd, &size) || size.cx <= 0) size = {300, 180};
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The corner is measured back from the work area, which leaves out the taskbar. With a work
    // area ending at 1920, 1040 and the fallback size, the tip's top left is 1620, 860.
    SetWindowPos(&wndTopMost, work.right - size.cx, work.bottom - size.cy, size.cx, size.cy,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return TRUE;
}

int CDlgDeskTip::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"system_desktip_dlg");
    return 0;
}

LRESULT CDlgDeskTip::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgDeskTip::OnCloseButton(SkinPlugin*, int, int) {
    // Posting lets this click handler return before the window begins to close.
    PostMessage(WM_CLOSE);
    return 0;
}
