/*
 * Restores the remembered user, checks the fields and logs in on a worker thread while the
 * dialog's own thread keeps pumping messages. The login and visitor buttons, the Enter key and the
 * account dialog's login request lead to loginWorkerStart, which stays in a nested message loop
 * until the worker ends and then goes on to CompleteLogin or FailLogin. The two threads share
 * _mySocket, m_progress, m_cancel and m_closing. g_visitorLogin must be set before a start,
 * because it decides whether the fields or the built-in visitor account fill the request.
 */
#include "CDlgLogin.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "CDlgLoginSet.h"
#include "CDlgRegister.h"
#include "CPromptDlg.h"
#include "CodePageText.h"
#include "ConnectFailover.h"
#include "ServerExchange.h"
#include "SessionState.h"
#include "ShellConfig.h"
#include "SkinHelpers.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quorpathcheck.h"
#include "resource.h"

namespace {
const wchar_t kUserField[] = L"edit_login_username";
const wchar_t kPasswordField[] = L"edit_login_password";
const wchar_t kRemember[] = L"checkbox_login_remember_pwd";
const wchar_t kLoginButton[] = L"btn_login_dlg_login";
const wchar_t kVisitButton[] = L"btn_login_dlg_visit";
const wchar_t kProgressBar[] = L"progress_login_dlg_login";
const wchar_t kStatusText[] = L"static_login_progress_text";
const wchar_t kPercentText[] = L"static_login_progress_precent";
// These are disabled while a login runs. The close button is not among them, so a running login
// can still be abandoned.
const wchar_t* const kLoginButtons[] = {kLoginButton, kVisitButton, L"btn_login_delegate_server",
                                        L"btn_login_forget_pwd", L"btn_login_dlg_register"};
// The first focus is given once the dialog is up: activating a dialog moves the focus itself.
constexpr UINT_PTR kInitialFocusTimer = 1;
// While a login runs the progress is redrawn from a timer too, so it moves on inside any modal
// loop that runs meanwhile (a prompt of the worker).
constexpr UINT_PTR kProgressTimer = 2;
constexpr UINT kProgressIntervalMs = 50;

// For 45 the text is 完成：45%; the doubled percent sign in the format prints a single one. The
// buffer has room for the label and the longest int.
std::wstring PercentText(int percent) {
    wchar_t text[32];
    swprintf(text, 32, L"完成：%d%%", percent);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgLogin, CDialog)
    ON_MESSAGE(WM_SKIN_NOTIFY, &CDlgLogin::OnSkinNotify)
    ON_WM_TIMER()
END_MESSAGE_MAP()

const SkinEventRow<CDlgLogin> CDlgLogin::kSkinEvents[] = {
    {L"btn_login_forget_pwd", SKIN_EVENT_CLICK, &CDlgLogin::OnForgetPasswordButton},
    {L"btn_login_dlg_register", SKIN_EVENT_CLICK, &CDlgLogin::OnRegisterButton},
    {L"btn_login_sysbtns_close", SKIN_EVENT_CLICK, &CDlgLogin::OnCloseButton},
    {L"btn_login_delegate_server", SKIN_EVENT_CLICK, &CDlgLogin::OnProxyButton},
    {L"btn_login_dlg_login", SKIN_EVENT_CLICK, &CDlgLogin::OnLoginButton},
    {L"btn_login_dlg_visit", SKIN_EVENT_CLICK, &CDlgLogin::OnVisitButton},
    {nullptr, 0, nullptr}};

CDlgLogin::CDlgLogin(CWnd* pParent) : CDialog(IDD_LOGIN, pParent) {}

CDlgLogin::~CDlgLogin() {
    // The server-list fetch may hang on an unreachable address: it is waited for only a short
    // while (the main frame is already up and must be pumped), then left to end on its own.
    m_serverFetch.Stop(kServerListStopWaitMs);
    // The worker reaches this object through a raw pointer, so its members must outlive it: the
    // event asks it to stop, and the wait has no time limit. After a login that ran to its end the
    // handle is already reset and this is skipped.
    if (m_workerThread) {
        if (m_cancel) SetEvent(m_cancel.get());
        WaitForSingleObject(m_workerThread.get(), INFINITE);
    }
}

BOOL CDlgLogin::OnInitDialog() {
    CDialog::OnInitDialog();
    WindowManager_Attach(GetSkinStyle(), m_hWnd, L"login_dlg");
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const std::wstring user = ReadConfigString(L"remote", L"username", L"", 256);
    SetControlText(m_hWnd, kUserField, user, false);
    std::wstring password;
    // When saving is off the password stays empty here, which also steers the choice of the first
    // focus below.
    if (ReadConfigInt(L"remote", L"savepassword", 0) != 0) {
        SetControlCheck(m_hWnd, kRemember, 1);
        password = readCipheredConfigString(L"remote", L"password");
        SetControlText(m_hWnd, kPasswordField, password, false);
    }
    SetControlVisible(m_hWnd, kPercentText, false);
    // The focus goes to the first thing still needed. A saved user without a password starts in
    // the password field; with both saved it starts on the login button, so Enter logs in at once.
    m_initialFocus = user.empty() ? kUserField : password.empty() ? kPasswordField : kLoginButton;
    SetFocusPlugin(m_hWnd, GetPluginByName(m_hWnd, m_initialFocus));
    SetTimer(kInitialFocusTimer, 1);

    // Started early so that the list can arrive while the user types. The worker's connect step
    // and the account dialog both take their servers from this fetch.
    m_serverFetch.Start(ReadConfigString(L"remote", L"http_servernet", L"", 1024));
    CenterWindow();
    return FALSE;   // the focus is set
}

// Handles Enter by the focused control and keeps keyboard messages away from the base class, so
// its own key handling for dialogs does not run here.
BOOL CDlgLogin::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_KEYUP && pMsg->message != WM_CHAR)
        return CDialog::PreTranslateMessage(pMsg);
    // FALSE sends the key on to normal translation and dispatch, so typing still reaches the
    // edits.
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN) return FALSE;
    SkinPlugin* focus = GetFocusPlugin(m_hWnd);
    const std::wstring name = focus && focus->GetName() ? focus->GetName() : L"";
    // A button the skin does not contain counts as disabled, so Enter cannot start a login through
    // it.
    auto enabled = [this](const wchar_t* button) {
        SkinPlugin* c = GetPluginByName(m_hWnd, button);
        return c && !c->IsDisabled();
    };
    // Enter in the user field only moves on to the password; a login needs a second Enter there.
    if (name == kUserField) {
        SetFocusPlugin(m_hWnd, GetPluginByName(m_hWnd, kPasswordField));
    } else if ((name == kPasswordField || name == kLoginButton) && enabled(kLoginButton) && !m_loggingIn) {
        g_visitorLogin = 0;
        loginWorkerStart();
    } else if (name == kVisitButton && enabled(kVisitButton) && !m_loggingIn) {
        g_visitorLogin = 1;
        loginWorkerStart();
    }
    // Enter is swallowed even when no branch applied, for example while a login is running.
    return TRUE;
}

// Serves two timers: the progress timer repeats until loginWorkerStart kills it, while the focus
// timer is killed on its first tick and so acts once.
void CDlgLogin::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) {
        if (m_loggingIn && !m_closing) ShowProgress();
        return;
    }
    if (id != kInitialFocusTimer) return;
    KillTimer(kInitialFocusTimer);
    if (m_initialFocus) SetFocusPlugin(m_hWnd, GetPluginByName(m_hWnd, m_initialFocus));
}

LRESULT CDlgLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A dialog hands the focus it gets on to an edit. With a skinned button focused (the keys
    // go to the dialog itself then) the focus stays where it is.
    if (message == WM_SETFOCUS) {
        SkinPlugin* focus = GetFocusPlugin(m_hWnd);
        const wchar_t* name = focus ? focus->GetName() : nullptr;
        if (name && (wcscmp(name, kLoginButton) == 0 || wcscmp(name, kVisitButton) == 0)) return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDlgLogin::OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }

LRESULT CDlgLogin::OnCloseButton(SkinPlugin*, int, int) {
    // Posting leaves the ending to whichever loop is running. During a login PumpUntilWorkerEnds
    // takes the message and cancels the worker first; otherwise the dialog's modal loop gets it.
    PostMessage(WM_QUIT);
    return 0;
}

LRESULT CDlgLogin::OnProxyButton(SkinPlugin*, int, int) {
    CDlgLoginSet settings(this);
    settings.DoModal();
    return 0;
}

LRESULT CDlgLogin::OnForgetPasswordButton(SkinPlugin*, int, int) {
    if (!m_loggingIn) RunAccountDialog(0);
    return 0;
}

LRESULT CDlgLogin::OnRegisterButton(SkinPlugin*, int, int) {
    if (!m_loggingIn) RunAccountDialog(1);
    return 0;
}

void CDlgLogin::RunAccountDialog(int mode) {
    ShowWindow(SW_HIDE);
    bool loginRequested = false;
    {
        // The dialog closes its service connection when it goes: before any login starts.
        CDlgRegister account(this);
        account.SetServerList(&serverList());
        // The new account reaches the login through the dialog's fields: PrepareLogin reads them
        // there when loginWorkerStart runs below.
        account.SetAccountMade([this](const std::wstring& phone, const std::wstring& password) {
            SetControlText(m_hWnd, kUserField, phone);
            SetControlText(m_hWnd, kPasswordField, password);
        });
        account.SetMode(mode);
        // Only a password reset starts with the number already typed here; a sign-up starts blank.
        if (mode == 0) account.SetPhoneNumber(ControlText(m_hWnd, kUserField));
        account.DoModal();
        loginRequested = account.loginRequested();
    }
    ShowWindow(SW_SHOW);
    if (loginRequested) {
        // The new account logs in only now that its dialog is gone: nothing runs inside it.
        g_visitorLogin = 0;
        loginWorkerStart();
        return;
    }
    // Without a login request the password field goes back to the stored value, replacing what it
    // held meanwhile.
    SetControlText(m_hWnd, kPasswordField, readCipheredConfigString(L"remote", L"password"));
}

LRESULT CDlgLogin::OnLoginButton(SkinPlugin*, int, int) {
    if (m_loggingIn) return 0;
    g_visitorLogin = 0;
    loginWorkerStart();
    return 0;
}

LRESULT CDlgLogin::OnVisitButton(SkinPlugin*, int, int) {
    if (m_loggingIn) return 0;
    g_visitorLogin = 1;
    loginWorkerStart();
    return 0;
}

// CancelLogin comes first so that m_closing is set before the dialog ends. The nested loop is
// still on the stack and returns only when the worker has finished, and loginWorkerStart then
// leaves the dialog's controls alone.
void CDlgLogin::OnCancel() {
    if (m_loggingIn) CancelLogin();
    CDialog::OnCancel();
}

// Runs on the dialog's thread before the worker exists, so it can read the controls and fill the
// shared request without locking. The visitor account skips the field checks.
bool CDlgLogin::PrepareLogin() {
    memset(&m_conn, 0, sizeof m_conn);
    std::string user = kVisitorUser, password = kVisitorPassword;
    if (!g_visitorLogin) {
        const std::wstring typedUser = ControlText(m_hWnd, kUserField);
        user = AnsiFromWide(typedUser);
        password = AnsiFromWide(ControlText(m_hWnd, kPasswordField));
        // The limits count bytes after conversion, not characters: where a Chinese character takes
        // two bytes, a name of eight makes 16 and is refused. The first problem found is the one
        // shown. A password of 70 bytes passes when it is not to be remembered, but is refused
        // with the box checked, where the limit is 63.
        const wchar_t* problem = nullptr;
        // The user name also names the user's folder: it must be a plain folder name.
        if (user.empty()) problem = L"请输入用户名。";
        else if (user.size() > 15 || !quorpath::IsSafeName(typedUser.c_str(), 15))
            problem = L"用户名不能超过15个字节，且不能含有 \\ / : * ? \" < > | 等字符。";
        else if (password.size() > 79) problem = L"密码不能超过79个字节。";
        else if (ControlCheck(m_hWnd, kRemember) && password.size() > 63) problem = L"记住密码时，密码不能超过63个字节。";
        if (problem) {
            showPrompt(m_hWnd, problem, false);
            return false;
        }
    }
    buildLoginRequest(_mySocket.m_login, user, password);

    readProxySettings(m_conn);
    return true;
}

// Blocks its caller until the attempt is over, although messages are still handled meanwhile. The
// m_loggingIn test refuses a second start from a handler that runs inside that nested loop.
void CDlgLogin::loginWorkerStart() {
    if (m_loggingIn || !PrepareLogin()) return;
    // Must be set before messages are pumped, because the button, key and timer handlers test it.
    m_loggingIn = true;
    m_progress.Reset();
    SetControlText(m_hWnd, kStatusText, L"正在登录...");
    SetControlText(m_hWnd, kPercentText, PercentText(m_progress.Percent()));
    SetControlVisible(m_hWnd, kPercentText, true);
    SetButtonsEnabled(false);

    // A manual-reset event stays set once signalled, so each later test of it in the same attempt
    // sees the cancel. A new one per attempt keeps an earlier cancel from carrying over.
    m_cancel.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_workerThread.reset(CreateThread(nullptr, 0, &CDlgLogin::WorkerThread, this, 0, nullptr));
    SetTimer(kProgressTimer, kProgressIntervalMs);
    // If the thread could not be created there is nothing to wait for, and the code goes straight
    // to the result.
    if (m_workerThread) PumpUntilWorkerEnds();
    KillTimer(kProgressTimer);
    // The handle is released only after the loop has seen the thread end.
    m_workerThread.reset();
    m_loggingIn = false;
    // On closing neither outcome is applied: a login that succeeded at the last moment must not
    // save credentials or end the dialog with OK.
    if (m_closing) return;
    if (m_progress.Succeeded()) CompleteLogin();
    else FailLogin();
}

// Builds the job from what the dialog prepared and runs it to the end on this thread. The raw
// pointer stays valid because both the nested loop and the destructor wait for the thread. The
// result travels back through m_progress, not through the exit code.
DWORD WINAPI CDlgLogin::WorkerThread(LPVOID self) {
    auto* dlg = static_cast<CDlgLogin*>(self);
    SocketExchange server(_mySocket, dlg->m_hWnd);
    LoginJob job;
    job.host = dlg;
    job.progress = &dlg->m_progress;
    job.cancelEvent = dlg->m_cancel.get();
    job.request = _mySocket.m_login;
    job.server = &server;
    job.statisticsWindow = dlg->m_hWnd;
    job.connect = [dlg] {
        return connectWithFailover(_mySocket, dlg->m_conn, dlg->m_serverFetch.servers(), dlg->m_cancel.get(), dlg->m_hWnd) != 0;
    };
    loginSessionRoutine(job);
    return 0;
}

// Keeps the dialog alive while the worker runs. The loop ends only when the thread has ended,
// never directly on a quit, since the worker still uses this object.
void CDlgLogin::PumpUntilWorkerEnds() {
    HANDLE worker = m_workerThread.get();
    bool quit = false;
    for (;;) {
        // Wakes for messages and for the worker's end; the progress is redrawn at least every 50 ms.
        const DWORD woke = MsgWaitForMultipleObjects(1, &worker, FALSE, kProgressIntervalMs, QS_ALLINPUT);
        MSG msg;
        // The queue is emptied on each wake, because the wait above reports only input that
        // arrived since the queue was last looked at.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit is remembered rather than obeyed: the exit code is kept, the worker is told
            // to stop, and the message is posted again after the loop.
            if (msg.message == WM_QUIT) {
                quit = true;
                m_quitCode = (int)msg.wParam;
                CancelLogin();
                continue;
            }
            // This loop replaces the framework's, so it has to offer messages to
            // PreTranslateMessage itself; without this Enter would get the default handling.
            if (!CWnd::WalkPreTranslateTree(m_hWnd, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (!m_closing) ShowProgress();
        // The second test polls without waiting. It catches a worker that ended while messages
        // were handled, when the wait had been woken by a message or the timeout.
        if (woke == WAIT_OBJECT_0 || WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) break;
    }
    // The dialog's own modal loop, and then the application, end on the quit as well.
    if (quit) PostMessage(WM_QUIT, (WPARAM)m_quitCode);
}

// Sets the flag first, so that prompts and the result handling stop, then signals the event, then
// cuts the connection so that a network call in progress does not hold the worker.
void CDlgLogin::CancelLogin() {
    m_closing = true;
    if (m_cancel) SetEvent(m_cancel.get());
    abortConnection(_mySocket);
}

int CDlgLogin::Prompt(const std::wstring& text, bool confirm) {
    // Runs on the worker's thread. After a cancel it answers IDCANCEL without showing anything,
    // since a prompt would hold up the ending that the dialog is waiting for. The zero timeout
    // only polls the event.
    if (m_closing || (m_cancel && WaitForSingleObject(m_cancel.get(), 0) == WAIT_OBJECT_0)) return IDCANCEL;
    return showPrompt(m_hWnd, text, confirm);
}

bool CDlgLogin::StartUpdater() {
    // File names are appended directly, so the home path has to end with a separator.
    const std::wstring home = __main_home__;
    const std::wstring updater = home + L"quorAutoUpdate.exe";
    if (GetFileAttributesW(updater.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // ShellExecute reports success as a value above 32; smaller values are error codes.
    return (INT_PTR)ShellExecuteW(nullptr, L"open", updater.c_str(), nullptr, home.c_str(), SW_SHOWNORMAL) > 32;
}

// Called on the worker's thread. Posting to the window puts the quit into the dialog thread's
// queue, where the nested loop finds it; PostQuitMessage would reach only the calling thread's
// queue.
void CDlgLogin::EndProgram() { PostMessage(WM_QUIT); }

// Runs about every 50 ms, so each control is compared first and touched only when its value has
// changed. An empty status leaves the text already shown.
void CDlgLogin::ShowProgress() {
    const int percent = m_progress.Percent();
    SkinPlugin* bar = GetPluginByName(m_hWnd, kProgressBar);
    if (bar && bar->GetCheck() != percent) {
        bar->SetCheck(percent);
        Plugin_Redraw(bar, 1);
    }
    const std::wstring percentText = PercentText(percent);
    if (ControlText(m_hWnd, kPercentText) != percentText) SetControlText(m_hWnd, kPercentText, percentText);
    const std::wstring status = m_progress.Status();
    if (!status.empty() && ControlText(m_hWnd, kStatusText) != status) SetControlText(m_hWnd, kStatusText, status);
}

void CDlgLogin::SetButtonsEnabled(bool enabled) {
    for (const wchar_t* name : kLoginButtons) SetControlDisabled(m_hWnd, name, !enabled);
    // The layout is arranged and redrawn once, after the whole group of buttons has changed.
    if (SkinPlugin* layout = GetPluginByName(m_hWnd, L"layout_login_total_part")) {
        layout->Relayout();
        Plugin_Redraw(layout, 1);
    }
}

// Saves the choices first, then starts communication, then points the configuration paths at the
// user's own folder, and ends the dialog last, so the caller finds them in place after OK.
void CDlgLogin::CompleteLogin() {
    const bool remember = ControlCheck(m_hWnd, kRemember) != 0;
    WriteConfigInt(L"remote", L"savepassword", remember ? 1 : 0);
    WriteConfigString(L"remote", L"username", ControlText(m_hWnd, kUserField));
    // An empty password is written when it is not to be remembered or the visitor logged in, so an
    // earlier saved one does not remain.
    writeCipheredConfigString(L"remote", L"password",
                              remember && !g_visitorLogin ? ControlText(m_hWnd, kPasswordField) : L"");
    quorSocketInit(&_mySocket);

    // The name is taken from the request that was sent, not from the edit, so it is also right for
    // the visitor. It lies in the first 16 bytes; PrepareLogin allows a typed name 15, leaving one
    // for the terminator.
    const std::wstring user = WideFromAnsi(_mySocket.m_login, 16);
    wcsncpy(__user_name__, user.c_str(), MAX_PATH - 1);
    const std::wstring userHome = std::wstring(__main_home__) + user;
    quorCreateFolder((userHome + L"\\config").c_str());
    quorCreateFolder((userHome + L"\\strategy").c_str());
    auto userFile = [&userHome](wchar_t* out, const wchar_t* name) {
        swprintf(out, MAX_PATH, L"%ls\\config\\%ls.conf", userHome.c_str(), name);
    };
    userFile(__optionalStockConfig__, L"optionalstock");
    userFile(__overlayStockConfig__, L"overlaystock");
    userFile(__formulaParamConfig__, L"formulaParam");
    userFile(__iniUserConfig__, L"corvane");
    if (_commonData) _commonData->GetOptStock();
    EndDialog(IDOK);
}

// Leaves the dialog open with the typed fields untouched and the buttons enabled again, so the
// user can correct them and retry.
void CDlgLogin::FailLogin() {
    SetControlText(m_hWnd, kStatusText, L"登录失败！");
    SetControlVisible(m_hWnd, kPercentText, false);
    SetButtonsEnabled(true);
    SkinPlugin* bar = GetPluginByName(m_hWnd, kProgressBar);
    if (bar) {
        bar->SetCheck(m_progress.Percent());
        Plugin_Redraw(bar, 1);
    }
    ShowWindow(SW_SHOW);
}
