/*
 * Shows a skinned message box modally and turns the user's choice into IDOK or IDCANCEL.
 * showPrompt picks the thread, RunPrompt builds the dialog there and copies the message in, and
 * OnInitDialog writes it into the controls. Clicks come back as WM_SKIN_NOTIFY and pass through
 * kSkinEvents to a button handler, which ends the modal loop.
 */
#include "CPromptDlg.h"

#include "SkinHelpers.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CPromptDlg, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CPromptDlg::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CPromptDlg> CPromptDlg::kSkinEvents[] = {
    {L"btn_system_prompt_dlg_close", SKIN_EVENT_CLICK, &CPromptDlg::OnCloseButton},
    {L"btn_system_prompt_dlg_close_window", SKIN_EVENT_CLICK, &CPromptDlg::OnCloseButton},
    {L"btn_system_prompt_dlg_OK", SKIN_EVENT_CLICK, &CPromptDlg::OnOkButton},
    {nullptr, 0, nullptr}};

CPromptDlg::CPromptDlg(CWnd* pParent) : CDialog(IDD_PROMPT, pParent) {}

CPromptDlg::~CPromptDlg() = default;

BOOL CPromptDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The calls below find their controls by name in this window, so the skin is attached first.
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"system_prompt_dlg");
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SetControlText(m_hWnd, L"system_prompt_dlg", m_title, false);
    // 17 characters still use the static control, 18 the staticex one; the other is hidden.
    const bool isLong = m_message.size() > kShortMessageChars;
    const wchar_t* shown = isLong ? L"staticex_system_prompt_dlg_help" : L"static_system_prompt_dlg_help";
    const wchar_t* hidden = isLong ? L"static_system_prompt_dlg_help" : L"staticex_system_prompt_dlg_help";
    SetControlText(m_hWnd, shown, m_message, false);
    SetControlVisible(m_hWnd, shown, true);
    SetControlVisible(m_hWnd, hidden, false);
    if (m_confirm) {
        // The closing button now reads as cancel, and its click still ends in IDCANCEL.
        SetControlText(m_hWnd, L"btn_system_prompt_dlg_close_window", L"取消", false);
        SkinPlugin* ok = GetPluginByName(m_hWnd, L"btn_system_prompt_dlg_OK");
        Plugin_SetVisible(ok, 1);
        Plugin_Redraw(ok, 1);
    }
    CenterWindow();
    return TRUE;
}

BOOL CPromptDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CPromptDlg::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CPromptDlg::OnCloseButton(SkinPlugin*, int, int) {
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CPromptDlg::OnOkButton(SkinPlugin*, int, int) {
    EndDialog(IDOK);
    return 0;
}

namespace {
struct PromptCall {
    // The pointer refers to showPrompt's argument, valid because showPrompt waits for RunPrompt's
    // result.
    HWND owner;
    const std::wstring* message;
    bool confirm;
};

INT_PTR RunPrompt(void* context) {
    auto* call = static_cast<PromptCall*>(context);
    CPromptDlg prompt(CWnd::FromHandle(call->owner));
    prompt.m_message = *call->message;
    prompt.m_confirm = call->confirm ? 1 : 0;
    return prompt.DoModal();
}
}  // namespace

int showPrompt(HWND owner, const std::wstring& message, bool confirm) {
    PromptCall call = {owner, &message, confirm};
    INT_PTR result;
    // Without an owner there is no other thread to switch to.
    if (!owner || GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId()) result = RunPrompt(&call);
    else result = SkinRunOnUiThread(owner, &RunPrompt, &call);
    // DoModal can also return 0 or -1 on failure, which becomes IDCANCEL here.
    return result == IDOK ? IDOK : IDCANCEL;
}
