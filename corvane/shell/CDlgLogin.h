#pragma once
// The login dialog, run modally before the main frame exists. It fetches the server list on a
// thread of its own, logs in with a user name and password or as the built-in visitor on the
// login worker's thread while it keeps pumping messages and shows the progress, and on success
// saves the credentials, starts the communication thread and sets the per-user paths.
//
// Closing it while a login runs (its close button, WM_QUIT, Alt+F4) cancels the worker, cuts its
// connection and keeps pumping until the worker has ended, so the worker never writes into a
// dialog that is gone; then the dialog ends without OK.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <atomic>
#include <string>

#include "CDialog.h"
#include "LoginWorker.h"
#include "ServerList.h"
#include "quorguibase.h"
#include "unique_handle.h"

class CDlgLogin : public CDialog, private LoginHost {
public:
    enum { IDD = 310 };
    explicit CDlgLogin(CWnd* pParent = nullptr);
    ~CDlgLogin() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Starts a login from the dialog's fields (or as the visitor when g_visitorLogin is set) and
    // pumps messages until the worker has ended. Ends the dialog with OK on success.
    void loginWorkerStart();

    // The fetched server list and whether its thread has ended (for tests and the sign-up dialog).
    ServerList& serverList() { return m_serverFetch.servers(); }
    bool serverListFinished() const { return m_serverFetch.finished(); }
    const LoginProgress& progress() const { return m_progress; }

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    LRESULT OnCloseButton(SkinPlugin*, int, int);
    LRESULT OnProxyButton(SkinPlugin*, int, int);
    LRESULT OnLoginButton(SkinPlugin*, int, int);
    LRESULT OnForgetPasswordButton(SkinPlugin*, int, int);
    LRESULT OnRegisterButton(SkinPlugin*, int, int);
    LRESULT OnVisitButton(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgLogin> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    // LoginHost, called on the worker thread.
    int Prompt(const std::wstring& text, bool confirm) override;
    bool StartUpdater() override;
    void EndProgram() override;

    static DWORD WINAPI WorkerThread(LPVOID self);
    // Fills the login block and the proxy settings; false, after a prompt, when a field does not fit.
    bool PrepareLogin();
    // Hides the dialog and runs the sign-up (mode 1) or password-reset (0) dialog; a login it
    // asks for starts when it has closed.
    void RunAccountDialog(int mode);
    void PumpUntilWorkerEnds();
    void CancelLogin();
    void ShowProgress();
    void SetButtonsEnabled(bool enabled);
    void CompleteLogin();
    void FailLogin();

    LoginProgress m_progress;
    std::atomic<bool> m_closing{false};
    bool m_loggingIn = false;
    int m_quitCode = 0;
    quor::unique_thread m_workerThread;
    quor::unique_event m_cancel;
    tagNetConnInfo m_conn = {};
    ServerListFetch m_serverFetch;   // waited for a bounded time when the dialog goes
    const wchar_t* m_initialFocus = nullptr;
};
