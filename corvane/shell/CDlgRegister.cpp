/*
 * Runs sign-up (mode 1) and password reset (mode 0) in one dialog over a connection logged in as
 * the visitor. The path is OpenService when the dialog opens, OnRequestCode to have a code sent
 * for a phone number, OnSubmit to compare the code and send the new password, and ShowSuccess to
 * switch to the result page. m_requestedPhone and m_receivedCode link the two middle steps: a
 * submit is refused unless both match what is in the fields. The new account goes to the opener
 * through a callback, and a login it asks for is only flagged here.
 */
#include "CDlgRegister.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "CPromptDlg.h"
#include "CodePageText.h"
#include "ConnectFailover.h"
#include "LoginWorker.h"
#include "ServerExchange.h"
#include "ServerList.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "resource.h"

namespace {
const wchar_t kPhoneField[] = L"edit_register_dlg_phone_number";
const wchar_t kCodeField[] = L"edit_register_dlg_verification_code";
const wchar_t kPasswordField[] = L"edit_register_dlg_password";
const wchar_t kConfirmField[] = L"edit_register_dlg_confirm_password";
const wchar_t kCodeButton[] = L"btn_register_dlg_get_verification_code";
constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kCountdownSeconds = 60;

// Each edit shows a hint until the user types; the password fields mask only what is typed.
struct FieldHint {
    const wchar_t* field;
    const wchar_t* hint;
    bool password;
};
// OnSubmit refers to the phone and password entries by index, as 0 and 2, so the order must be
// kept.
const FieldHint kHints[] = {
    {kPhoneField, L"请输入您的手机号码", false},
    {kCodeField, L"请输入您收到的验证码", false},
    {kPasswordField, L"请设置您的登录密码", true},
    {kConfirmField, L"请确认您的登录密码", true},
};

// Gives null for a missing or unnamed control and for one without a hint; the focus handlers then
// do nothing.
const FieldHint* HintOf(SkinPlugin* control) {
    const wchar_t* name = control ? control->GetName() : nullptr;
    for (const FieldHint& h : kHints)
        if (name && wcscmp(name, h.field) == 0) return &h;
    return nullptr;
}

// Sign-up request: phone at 0 (16 bytes), password at 16, the rest zero.
constexpr unsigned long kSignUpBytes = 412, kSignUpReply = 313;
// Reset request: phone at 0 (16 bytes), zero up to 48, password at 48, the rest zero.
constexpr unsigned long kResetBytes = 81, kResetReply = 4, kResetPasswordAt = 48;
constexpr unsigned long kCodeReply = 557, kCodeAt = 17;
constexpr size_t kPhoneBytes = 16;

// Copying the bytes allows an offset that is not aligned for a 32-bit read. The value is taken in
// the machine's own byte order.
uint32_t U32(const char* p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Allows 1 to 13 ASCII digits. Callers copy the number into 16-byte fields that were zeroed, so at
// least three zero bytes follow it.
bool IsPhoneNumber(const std::string& phone) {
    if (phone.empty() || phone.size() >= 14) return false;
    for (char c : phone)
        if (c < '0' || c > '9') return false;
    return true;
}

// The service keeps this much: a longer text is refused rather than cut.
void CopyBounded(char* out, size_t room, const std::string& text) {
    // Zeroing first and copying at most room - 1 bytes guarantees a terminator: with room 16, at
    // most 15 bytes are taken.
    memset(out, 0, room);
    memcpy(out, text.data(), std::min(text.size(), room - 1));
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgRegister, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgRegister::OnSkinNotify)
    ON_WM_TIMER()
END_MESSAGE_MAP()

const SkinEventRow<CDlgRegister> CDlgRegister::kSkinEvents[] = {
    {L"btn_register_sysbtns_close", SKIN_EVENT_CLICK, &CDlgRegister::OnClose},
    {L"btn_register_dlg_account_exist", SKIN_EVENT_CLICK, &CDlgRegister::OnClose},
    {L"btn_register_dlg_commit_register", SKIN_EVENT_CLICK, &CDlgRegister::OnSubmit},
    {L"btn_register_dlg_ok_login", SKIN_EVENT_CLICK, &CDlgRegister::OnLoginNow},
    {L"btn_register_dlg_get_verification_code", SKIN_EVENT_CLICK, &CDlgRegister::OnRequestCode},
    {L"edit_register_dlg_*", SKIN_EVENT_EDIT_SETFOCUS, &CDlgRegister::OnEditFocus},
    {L"edit_register_dlg_*", SKIN_EVENT_EDIT_KILLFOCUS, &CDlgRegister::OnEditBlur},
    {nullptr, 0, nullptr}};

CDlgRegister::CDlgRegister(CWnd* pParent) : CDialog(IDD_REGISTER, pParent) {}

CDlgRegister::~CDlgRegister() { _mySocket.close(); }

BOOL CDlgRegister::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"register_dlg");
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // The form is laid out for sign-up, so only a reset has to change the title and button texts.
    // The preset phone is used in this mode alone.
    if (m_mode == 0) {
        SetControlText(m_hWnd, L"register_dlg", L"重置密码", false);
        SetControlText(m_hWnd, L"static_register_dlg_register_title", L"重置密码", false);
        SetControlText(m_hWnd, L"btn_register_dlg_commit_register", L"确定", false);
        if (!m_presetPhone.empty()) SetControlText(m_hWnd, kPhoneField, m_presetPhone, false);
    }
    CenterWindow();
    // Done last, when the dialog is set up and can own the prompts. Without a service the form is
    // of no use, so the dialog ends at once.
    if (!OpenService()) Close();
    return TRUE;
}

// Connects through the proxy settings and logs in as the built-in visitor, since the user has no
// usable account yet. False means the dialog cannot work; a missing server list gives it without a
// prompt of its own.
bool CDlgRegister::OpenService() {
    tagNetConnInfo info = {};
    readProxySettings(info);
    buildLoginRequest(_mySocket.m_login, kVisitorUser, kVisitorPassword);
    if (!m_servers) return false;
    if (!connectWithFailover(_mySocket, info, *m_servers, nullptr, m_hWnd)) return false;
    SocketExchange server(_mySocket, m_hWnd);
    unsigned long command = cmd_userlogon, length = 0;
    const char* reply = server.Exchange(command, _mySocket.m_login, kLoginRequestSize, kLoginReplySize, length);
    // The reply starts with a 32-bit status, followed by another 32-bit value. A zero in the
    // second is treated like no reply at all, before the status is looked at.
    if (!reply || U32(reply + 4) == 0) {
        showPrompt(m_hWnd, L"无法连接服务器，请检查服务器地址设置。\r\n" + g_serviceContactText, false);
        return false;
    }
    // Zero is success; other values are turned into a text by loginResultText.
    const uint32_t status = U32(reply);
    if (status != 0) {
        showPrompt(m_hWnd, L"无法连接服务器，" + loginResultText((int)status) + L"\r\n" + g_serviceContactText, false);
        return false;
    }
    return true;
}

void CDlgRegister::Close() {
    EndDialog(IDCANCEL);
    // The window that opened it comes back before this one goes, so the activation stays here.
    if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_SHOW);
}

BOOL CDlgRegister::PreTranslateMessage(MSG* pMsg) {
    // Keys go to the edits as typed: Enter and Esc neither submit nor close.
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CDlgRegister::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgRegister::OnClose(SkinPlugin*, int, int) {
    Close();
    return 0;
}

LRESULT CDlgRegister::OnLoginNow(SkinPlugin*, int, int) {
    // Only the wish is recorded. The opener reads it after DoModal returns and this dialog, with
    // its connection, is gone.
    m_loginRequested = true;
    EndDialog(IDOK);
    if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_SHOW);
    return 0;
}

LRESULT CDlgRegister::OnEditFocus(SkinPlugin* edit, int, int) {
    const FieldHint* h = HintOf(edit);
    const wchar_t* text = edit->GetText();
    // Only the hint is cleared, so text the user typed earlier survives when the focus returns.
    if (!h || !text || _wcsicmp(text, h->hint) != 0) return 0;
    edit->SetText(L"");
    // Masking starts here because the hint had to be readable until now.
    if (h->password) edit->SetPassword(TRUE);
    Plugin_Redraw(edit, 1);
    return 0;
}

LRESULT CDlgRegister::OnEditBlur(SkinPlugin* edit, int, int) {
    const FieldHint* h = HintOf(edit);
    const wchar_t* text = edit->GetText();
    // An edit that holds text keeps it; the hint returns only to an empty one.
    if (!h || (text && text[0])) return 0;
    // Masking is turned off before the hint is set, otherwise the hint would show as password
    // characters.
    if (h->password) edit->SetPassword(FALSE);
    edit->SetText(h->hint);
    Plugin_Redraw(edit, 1);
    return 0;
}

LRESULT CDlgRegister::OnRequestCode(SkinPlugin* button, int, int) {
    const std::string phone = AnsiFromWide(ControlText(m_hWnd, kPhoneField));
    if (!IsPhoneNumber(phone)) {
        showPrompt(m_hWnd, L"手机号码错误，请重新输入!", false);
        return 0;
    }
    // Kept so that OnSubmit can refuse a phone number changed after the code was requested.
    CopyBounded(m_requestedPhone, sizeof m_requestedPhone, phone);
    char payload[kPhoneBytes] = {};
    memcpy(payload, phone.data(), phone.size());   // at most 13 digits
    int reconnected = 0;
    // The user may have taken a while since the last exchange, so the connection is checked before
    // it is used again.
    _mySocket.check_connect(reconnected);
    SocketExchange server(_mySocket, m_hWnd);
    unsigned long command = cmd_verifycode_request, length = 0;
    const char* reply = server.Exchange(command, payload, sizeof payload, kCodeReply, length);
    // A first byte of zero means the request was accepted. The button is left enabled on failure,
    // so the user can try again at once.
    if (!reply || reply[0] != 0) {
        showPrompt(m_hWnd, L"验证码获取失败，请重试!", false);
        return 0;
    }
    // The service hands the code back so that the dialog can compare what the user types.
    memset(m_receivedCode, 0, sizeof m_receivedCode);
    // The length is bounded by the buffer less one byte, so the zeroed last byte remains as
    // terminator even when the reply's text has none.
    memcpy(m_receivedCode, reply + kCodeAt, strnlen(reply + kCodeAt, sizeof m_receivedCode - 1));
    // The button stays disabled while the countdown runs, which keeps a second request from
    // following straight away.
    button->SetDisabled(TRUE);
    Plugin_Redraw(button, 1);
    m_countdown = kCountdownSeconds;
    SetTimer(kCountdownTimer, 1000);
    return 0;
}

// Counts down once a second on the code button. From 60, the first tick shows 59 秒 and the 60th
// reaches 0, which stops the timer and enables the button with the resend text.
void CDlgRegister::OnTimer(UINT_PTR id) {
    if (id != kCountdownTimer) {
        // Timers that are not the countdown go on to the default handling.
        Default();
        return;
    }
    m_countdown -= 1;
    SkinPlugin* button = GetPluginByName(m_hWnd, kCodeButton);
    if (!button) return;
    if (m_countdown > 0) {
        wchar_t text[32];
        swprintf(text, 32, L"%d 秒", m_countdown);
        button->SetText(text);
    } else {
        KillTimer(kCountdownTimer);
        button->SetDisabled(FALSE);
        button->SetText(L"重新发送");
    }
    Plugin_Redraw(button, 1);
}

// Checks the fields locally and shows the first problem found, then sends one request whose layout
// and command depend on the mode. The service is contacted only when the checks pass.
LRESULT CDlgRegister::OnSubmit(SkinPlugin*, int, int) {
    const std::wstring phone = ControlText(m_hWnd, kPhoneField);
    const std::wstring code = ControlText(m_hWnd, kCodeField);
    const std::wstring password = ControlText(m_hWnd, kPasswordField);
    const std::wstring confirm = ControlText(m_hWnd, kConfirmField);
    const std::string phoneAnsi = AnsiFromWide(phone), codeAnsi = AnsiFromWide(code);
    const std::string passwordAnsi = AnsiFromWide(password);
    const wchar_t* problem = nullptr;
    // An untouched edit still holds its hint, so the hint counts as empty. The phone is compared
    // before the code, because a code belongs to the number it was requested for; with no code
    // received the submit is refused whatever was typed. The lower limit for the password counts
    // characters, the upper one bytes.
    if (phone.empty() || phone == kHints[0].hint) problem = L"请您先请求手机验证码!";
    else if (phoneAnsi != std::string(m_requestedPhone, strnlen(m_requestedPhone, sizeof m_requestedPhone)))
        problem = L"手机号改变，请重新请求验证码!";
    else if (!m_receivedCode[0] || codeAnsi != std::string(m_receivedCode, strnlen(m_receivedCode, sizeof m_receivedCode)))
        problem = L"验证码输入错误，请重新输入!";
    else if (password.size() < 6 || password == kHints[2].hint) problem = L"密码过于简单，请输入6位密码!";
    else if (password != confirm) problem = L"两次密码不相符，请重新输入!";
    else if (passwordAnsi.size() > kMaxPasswordBytes) problem = L"密码不能超过31个字节，请重新输入!";
    if (problem) {
        showPrompt(m_hWnd, problem, false);
        return 0;
    }

    // Zeroed so that the unused bytes and the terminators after both texts need no further
    // writing.
    char payload[kSignUpBytes] = {};
    unsigned long length = 0, minimum = 0, command = 0;
    memcpy(payload, phoneAnsi.data(), phoneAnsi.size());   // at most 13 digits: checked with the request
    // Both layouts start with the phone but place the password differently. A password of 31 bytes
    // fills 16 to 46 in a sign-up and 48 to 78 in a reset, so a zero byte follows it in either
    // payload.
    if (m_mode == 1) {
        memcpy(payload + kPhoneBytes, passwordAnsi.data(), passwordAnsi.size());
        command = cmd_accountsubmit;
        length = kSignUpBytes;
        minimum = kSignUpReply;
    } else {
        memcpy(payload + kResetPasswordAt, passwordAnsi.data(), passwordAnsi.size());
        command = cmd_verifycode_check;
        length = kResetBytes;
        minimum = kResetReply;
    }
    int reconnected = 0;
    _mySocket.check_connect(reconnected);
    SocketExchange server(_mySocket, m_hWnd);
    unsigned long replyLength = 0;
    const char* reply = server.Exchange(command, payload, length, minimum, replyLength);
    if (!reply) {
        showPrompt(m_hWnd, L"无法连接服务器，请检查服务器地址设置。\r\n" + g_serviceContactText, false);
        return 0;
    }
    // Both minimum reply lengths cover these four bytes.
    const uint32_t status = U32(reply);
    // A refusal leaves the form as it was, so the user can correct a field and submit again.
    if (status != 0) {
        showPrompt(m_hWnd, loginResultText((int)status), false);
        return 0;
    }
    ShowSuccess(phone, password);
    return 0;
}

// Swaps the form for the result page inside the same window. The dialog stays open until the user
// logs in or closes it.
void CDlgRegister::ShowSuccess(const std::wstring& phone, const std::wstring& password) {
    SkinPlugin* form = GetPluginByName(m_hWnd, L"layout_register_dlg_register");
    SkinPlugin* done = GetPluginByName(m_hWnd, L"layout_register_dlg_register_ok");
    Plugin_SetVisible(form, 0);
    Plugin_SetVisible(done, 1);
    Plugin_Redraw(form, 1);
    Plugin_Redraw(done, 1);
    const std::wstring text = m_mode == 1 ? L"恭喜您，" + phone + L"已成功注册！" : L"恭喜您，密码修改成功！";
    SetControlText(m_hWnd, L"static_register_dlg_ok_text", text);
    // Hands over the text as typed, not the converted bytes, because the opener puts it into its
    // own edits. This happens before the user chooses whether to log in, so the fields are ready
    // by then.
    if (m_accountMade) m_accountMade(phone, password);
}
