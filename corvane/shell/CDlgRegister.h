#pragma once
// The sign-up and password-reset dialog, opened from the login dialog. Accounts are mobile phone
// numbers: the dialog asks the account service for a verification code sent to the phone, checks
// the code the user types against the one the service handed back, and submits the phone number
// with the new password (sign-up 0x4000001, reset 0x4000003). It talks to the service over the
// program's connection (_mySocket), logged in as the visitor, with blocking exchanges: the
// communication thread does not exist yet while the login dialog is up.
//
// After a success the dialog shows its second layout and hands the phone number and password to
// whoever opened it (the login dialog puts them into its fields). Its "立即登录" button ends it with IDOK and asks for a login, which the login
// dialog starts only once this dialog is gone (loginRequested).
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <functional>
#include <string>

#include "CDialog.h"
#include "quorguibase.h"

class ServerList;

class CDlgRegister : public CDialog {
public:
    enum { IDD = 311 };
    // The longest password the service's fields hold (system code page bytes).
    static constexpr size_t kMaxPasswordBytes = 31;

    explicit CDlgRegister(CWnd* pParent = nullptr);
    ~CDlgRegister() override;

    // The servers the dialog connects through (the login dialog's list); none: it cannot connect.
    void SetServerList(ServerList* servers) { m_servers = servers; }
    // Called after a success with the account's phone number and password.
    using AccountMade = std::function<void(const std::wstring& phone, const std::wstring& password)>;
    void SetAccountMade(AccountMade made) { m_accountMade = std::move(made); }
    void SetPhoneNumber(const std::wstring& phone) { m_presetPhone = phone; }
    void SetMode(int mode) { m_mode = mode; }   // 1 sign-up, 0 password reset
    int mode() const { return m_mode; }
    bool loginRequested() const { return m_loginRequested; }
    int countdown() const { return m_countdown; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    LRESULT OnClose(SkinPlugin*, int, int);
    LRESULT OnSubmit(SkinPlugin*, int, int);
    LRESULT OnLoginNow(SkinPlugin*, int, int);
    LRESULT OnRequestCode(SkinPlugin*, int, int);
    LRESULT OnEditFocus(SkinPlugin*, int, int);
    LRESULT OnEditBlur(SkinPlugin*, int, int);
    static const SkinEventRow<CDlgRegister> kSkinEvents[];
    DECLARE_MESSAGE_MAP()

private:
    bool OpenService();
    void Close();
    void ShowSuccess(const std::wstring& phone, const std::wstring& password);

    int m_mode = 1;
    std::wstring m_presetPhone;
    ServerList* m_servers = nullptr;
    AccountMade m_accountMade;
    int m_countdown = 60;
    char m_requestedPhone[20] = {};   // the number the code was asked for, system code page
    char m_receivedCode[10] = {};     // the code the service handed back
    bool m_loginRequested = false;
};
