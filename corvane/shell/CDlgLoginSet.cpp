/*
 * Loads the proxy settings into the controls when the dialog opens and writes them back when OK is
 * pressed. The use-proxy checkbox governs the other controls: it enables them as a group, and when
 * it is off saving clears the stored settings. OK goes through Save, which checks the fields
 * before writing, and the dialog closes only if that succeeds; the close and cancel buttons write
 * nothing.
 */
#include "CDlgLoginSet.h"

#include <cwctype>

#include "CPromptDlg.h"
#include "CodePageText.h"
#include "ShellConfig.h"
#include "SkinHelpers.h"
#include "resource.h"

namespace {
const wchar_t kProxy[] = L"proxy";
const wchar_t kUseProxy[] = L"chk_login_setting_dlg_use_agent";
// The order carries meaning: the index plus one is the stored proxytype, so HTTP is 1, SOCKS4 is 2
// and SOCKS5 is 3. Zero stands for no proxy.
const wchar_t* const kRadios[] = {L"radio_setting_http", L"radio_setting_socket4", L"radio_setting_socket5"};
const wchar_t kHost[] = L"edit_setting_delegate_serv_ip";
const wchar_t kPort[] = L"edit_setting_delegate_serv_port";
const wchar_t kUser[] = L"edit_setting_delegate_serv_username";
const wchar_t kPassword[] = L"edit_setting_delegate_serv_password";
const wchar_t* const kEdits[] = {kHost, kPort, kUser, kPassword};
constexpr size_t kFieldBytes = 63;   // the connection settings keep 64 bytes, terminator included

// Accepts one to five digits with a value from 1 to 65535. The length test also keeps wcstol
// within range. 65535 passes, 0 and 65536 do not, and 00080 passes as 80.
bool IsPort(const std::wstring& text) {
    if (text.empty() || text.size() > 5) return false;
    for (wchar_t c : text)
        if (!iswdigit(c)) return false;
    const long port = wcstol(text.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgLoginSet, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgLoginSet::OnSkinNotify)
END_MESSAGE_MAP()

const SkinEventRow<CDlgLoginSet> CDlgLoginSet::kSkinEvents[] = {
    {L"btn_login_setting_dlg_close", SKIN_EVENT_CLICK, &CDlgLoginSet::OnCancelButton},
    {L"chk_login_setting_dlg_use_agent", SKIN_EVENT_CHECK, &CDlgLoginSet::OnUseProxy},
    {L"btn_setting_dlg_OK", SKIN_EVENT_CLICK, &CDlgLoginSet::OnOkButton},
    {L"btn_setting_dlg_cancle", SKIN_EVENT_CLICK, &CDlgLoginSet::OnCancelButton},
    {nullptr, 0, nullptr}};

CDlgLoginSet::CDlgLoginSet(CWnd* pParent) : CDialog(IDD_LOGIN_SETTING, pParent) {}

BOOL CDlgLoginSet::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"login_setting_dlg");
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const int type = ReadConfigInt(kProxy, L"proxytype", 0);
    // With the proxy off the stored address and account are not loaded, so the disabled fields
    // keep what the skin gives them.
    if (type == 0) {
        SetControlCheck(m_hWnd, kUseProxy, 0);
        EnableFields(false);
    } else {
        SetControlCheck(m_hWnd, kUseProxy, 1);
        EnableFields(true);
        // The range test guards the array index. A stored type above 3 or below 0 still enables
        // the fields but checks no radio.
        if (type >= 1 && type <= 3) SetControlCheck(m_hWnd, kRadios[type - 1], 1);
        SetControlText(m_hWnd, kHost, ReadConfigString(kProxy, L"proxyurl", L""));
        SetControlText(m_hWnd, kPort, ReadConfigString(kProxy, L"proxyport", L""));
        SetControlText(m_hWnd, kUser, ReadConfigString(kProxy, L"proxyuser", L""));
        SetControlText(m_hWnd, kPassword, readCipheredConfigString(kProxy, L"proxypasswd"));
    }
    CenterWindow();
    return TRUE;
}

BOOL CDlgLoginSet::PreTranslateMessage(MSG* pMsg) {
    // Keys go to the focused control only: Enter and Esc do not close this dialog.
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Radios and edits switch together, so the fields can be edited only while a proxy is in use.
void CDlgLoginSet::EnableFields(bool enable) {
    for (const wchar_t* name : kRadios) SetControlDisabled(m_hWnd, name, !enable);
    for (const wchar_t* name : kEdits) SetControlDisabled(m_hWnd, name, !enable);
}

bool CDlgLoginSet::Save() {
    // Turning the proxy off also wipes the stored address, account and password; they have to be
    // typed again to use it later.
    if (!ControlCheck(m_hWnd, kUseProxy)) {
        WriteConfigInt(kProxy, L"proxytype", 0);
        for (const wchar_t* key : {L"proxyurl", L"proxyport", L"proxyuser"}) WriteConfigString(kProxy, key, L"");
        writeCipheredConfigString(kProxy, L"proxypasswd", L"");
        return true;
    }
    // The first checked radio wins. For SOCKS4, index 1 gives type 2. With none checked the type
    // stays 0 and the port is not tested.
    int type = 0;
    for (int i = 0; i < 3 && type == 0; ++i)
        if (ControlCheck(m_hWnd, kRadios[i])) type = i + 1;
    const std::wstring host = ControlText(m_hWnd, kHost), port = ControlText(m_hWnd, kPort),
                       user = ControlText(m_hWnd, kUser), password = ControlText(m_hWnd, kPassword);
    const wchar_t* problem = nullptr;
    // Every check comes before the first write, so a refused value leaves the old settings whole.
    // Host and user are measured in bytes after conversion, because the connection keeps bytes; a
    // text of fewer than 64 characters can still be too long.
    if (AnsiFromWide(host).size() > kFieldBytes) problem = L"代理服务器地址不能超过63个字节。";
    else if (type != 0 && !IsPort(port)) problem = L"代理端口应为1到65535之间的数字。";
    else if (AnsiFromWide(user).size() > kFieldBytes) problem = L"代理用户名不能超过63个字节。";
    else if (!fitsCipheredConfig(password)) problem = L"代理密码不能超过63个字节。";
    if (problem) {
        showPrompt(m_hWnd, problem, false);
        return false;
    }
    WriteConfigInt(kProxy, L"proxytype", type);
    WriteConfigString(kProxy, L"proxyurl", host);
    WriteConfigString(kProxy, L"proxyport", port);
    WriteConfigString(kProxy, L"proxyuser", user);
    writeCipheredConfigString(kProxy, L"proxypasswd", password);
    return true;
}

LRESULT CDlgLoginSet::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgLoginSet::OnCancelButton(SkinPlugin*, int, int) {
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CDlgLoginSet::OnUseProxy(SkinPlugin*, int state, int) {
    // State 1 means the box has just been checked; another state disables the fields.
    EnableFields(state == 1);
    return 0;
}

LRESULT CDlgLoginSet::OnOkButton(SkinPlugin*, int, int) {
    // After a refused value the dialog stays open with the typed text, so the user can correct it.
    if (Save()) EndDialog(IDOK);
    return 0;
}
