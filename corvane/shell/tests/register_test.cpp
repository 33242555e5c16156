// The sign-up and password-reset dialog against quotesim's account service, driven as a user
// drives it: from the login dialog, clicked and typed through the skin's test API while the
// modal loops run.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDlgLogin.h"
#include "CDlgRegister.h"
#include "CodePageText.h"
#include "SessionState.h"
#include "ShellConfig.h"
#include "SkinHelpers.h"
#include "VersionCache.h"
#include "dialog_driver.h"
#include "login_attempt.h"
#include "quordatacache.h"
#include "shell_home.h"
#include "testkit.h"

namespace {

// The helpers find the controls by these names, so a name changed in the skin has to be changed
// here as well.
const wchar_t kPhone[] = L"edit_register_dlg_phone_number";
const wchar_t kCode[] = L"edit_register_dlg_verification_code";
const wchar_t kPassword[] = L"edit_register_dlg_password";
const wchar_t kConfirm[] = L"edit_register_dlg_confirm_password";
const wchar_t kCodeButton[] = L"btn_register_dlg_get_verification_code";
const wchar_t kSubmit[] = L"btn_register_dlg_commit_register";

// The account dialog open on this thread, or null.
HWND OpenAccountDialog() {
    // The callback has no captures, so that it converts to the plain function pointer Windows
    // wants; the result travels through the LPARAM.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            // TRUE goes on to the next window. The dialog is recognised by a layout its skin
            // contains, and a hidden window does not count as open.
            if (!IsWindowVisible(h) || !GetPluginByName(h, L"layout_register_dlg_register")) return TRUE;
            *reinterpret_cast<HWND*>(p) = h;
            // FALSE ends the enumeration at the first match, so a later window cannot overwrite
            // it.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Gives each test its own home, skin style and running quotesim. Members are destroyed in reverse
// order, so the server goes first and the home last, both after TearDown has closed the client's
// sockets.
class Account : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no dialog is opened without a skin or a
        // server.
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        ASSERT_TRUE(server.Start());
        // The installation is as new as what quotesim serves: no upgrade question.
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
        // No server list: the dialogs connect to the configured server.
        WriteConfigString(L"remote", L"url", L"127.0.0.1");
        // Taken from the server after it has started, so the configuration names the port it
        // really listens on.
        WriteConfigInt(L"remote", L"port", server.port());
    }
    void TearDown() override {
        // The client closes its connections while the server still exists. The current style is
        // reset before the style is released, so the skin is not left with a pointer to a freed
        // one.
        quorSocketExit();
        _mySocket.close();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
        DrainQuit();
    }
    // Types a whole form and submits it, answering the prompt it may raise; returns that prompt's
    // text ("" when none came).
    std::wstring Submit(HWND dlg, const std::wstring& phone, const std::wstring& code, const std::wstring& password,
                        const std::wstring& confirm) {
        Type(dlg, kPhone, phone);
        Type(dlg, kCode, code);
        Type(dlg, kPassword, password);
        Type(dlg, kConfirm, confirm);
        // It has to exist before the click: a prompt is modal, so without an answer already
        // waiting the click would not return.
        PromptAnswerer answerer(IDCANCEL);
        Click(dlg, kSubmit);
        // If several prompts came, the first one is returned and the rest are dropped.
        return answerer.messages.empty() ? L"" : answerer.messages.front();
    }
    std::wstring RequestCode(HWND dlg, const std::wstring& phone) {
        // An empty result means the request raised no prompt. The number stays typed in the form,
        // where a later Submit overwrites it.
        Type(dlg, kPhone, phone);
        PromptAnswerer answerer(IDCANCEL);
        Click(dlg, kCodeButton);
        return answerer.messages.empty() ? L"" : answerer.messages.front();
    }
    // Stands in for the text message: the code is read straight from the server, so it has to be
    // requested for that number first.
    std::wstring CodeFor(const std::wstring& phone) { return WideFromAnsi(server.VerificationCode(AnsiFromWide(phone))); }

    ShellHome home;
    HSKINSTYLE style = nullptr;
    quotesim::Server server;
};

}  // namespace

TEST_F(Account, SignUpFromTheLoginDialogThenLogInAfterItCloses) {
    const std::wstring phone = L"13912345678";
    CDlgLogin login;
    // Set by the second step and read by the watcher below. While it is null the watcher reports
    // false, so a login that started too early would fail the test.
    HWND account = nullptr;
    SkinControlInfo codeButton = {}, okText = {}, title = {};
    std::wstring userAfter, passwordAfter;
    bool accountGoneWhenLoginRan = false;
    // Inside the login's own pump: once the new account logs in, its dialog must be gone.
    WhenTrue whenLoggingIn([&] { return login.progress().Percent() > 0; },
                           [&] { accountGoneWhenLoginRan = account && !IsWindow(account); });
    testkit::TimerScript script({
        [&] { Click(login.m_hWnd, L"btn_login_dlg_register"); },   // runs the account dialog
        [&] {
            // Runs inside the account dialog's own modal loop. The click in the first step does
            // not return until that dialog closes, so this step has to be started by a timer.
            account = OpenAccountDialog();
            ASSERT_NE(account, nullptr);
            EXPECT_FALSE(IsWindowVisible(login.m_hWnd)) << "the login dialog hides meanwhile";
            title = Info(account, L"static_register_dlg_register_title");
            EXPECT_EQ(RequestCode(account, phone), L"");
            // One second on, the button counts down.
            ASSERT_TRUE(testkit::PumpUntil([&] { return std::wstring(Info(account, kCodeButton).text) == L"59 秒"; }));
            // Info is copied now and checked after DoModal, because the controls are gone once the
            // dialog has closed.
            codeButton = Info(account, kCodeButton);
            Type(account, kCode, CodeFor(phone));
            // Entering a password field clears its hint and masks what is typed.
            for (const wchar_t* field : {kPassword, kConfirm}) {
                // The focus event is fired by hand because setting text through the test API does
                // not move the focus.
                SkinTest_FireEvent(GetPluginByName(account, field), SKIN_EVENT_EDIT_SETFOCUS, 0, 0);
                Type(account, field, L"secret6");
            }
            testkit::SaveDocsScreenshot(account, L"register_dialog");
            Click(account, kSubmit);
            // Read before the last click closes the dialog. The login fields are read here too,
            // which shows that the new account is handed over at the submit, not when the dialog
            // closes.
            okText = Info(account, L"static_register_dlg_ok_text");
            userAfter = Info(login.m_hWnd, L"edit_login_username").text;
            passwordAfter = Info(login.m_hWnd, L"edit_login_password").text;
            Click(account, L"btn_register_dlg_ok_login");
        },
    });
    // IDOK comes from the login itself: the script clicks nothing on the login dialog after the
    // account dialog is gone.
    ASSERT_EQ(login.DoModal(), IDOK);
    EXPECT_STREQ(title.text, L"注册账号");
    EXPECT_TRUE(codeButton.disabled);
    EXPECT_STREQ(okText.text, L"恭喜您，13912345678已成功注册！");
    EXPECT_EQ(userAfter, phone);
    EXPECT_EQ(passwordAfter, L"secret6");
    EXPECT_TRUE(server.HasUser("13912345678"));
    EXPECT_TRUE(accountGoneWhenLoginRan) << "the login starts after the account dialog has closed";
    EXPECT_EQ(g_visitorLogin, 0);
    EXPECT_STREQ(__user_name__, L"13912345678");
}

TEST_F(Account, PhoneNumbersAndTheFormAreCheckedInOrder) {
    CDlgLogin login;   // only its server list is used
    CDlgRegister dlg;
    dlg.SetServerList(&login.serverList());
    std::vector<std::wstring> phoneAnswers;
    std::wstring changed, wrongCode, tooShort, differ, tooLong, noRequest, accepted;
    testkit::TimerScript script([&] {
        // Read inside the script because the window does not exist until DoModal has created it.
        HWND h = dlg.m_hWnd;
        // Fourteen digits, a letter among eleven characters, nothing at all, and the field's own
        // hint text, which must not pass for a number.
        for (const wchar_t* bad : {L"13912345678901", L"1391234567a", L"", L"请输入您的手机号码"})
            phoneAnswers.push_back(RequestCode(h, bad));
        // The phone and the code are wrong here as well, yet the answer is that no code was
        // requested, so that check comes first.
        noRequest = Submit(h, L"请输入您的手机号码", L"1", L"abcdef", L"abcdef");
        EXPECT_EQ(RequestCode(h, L"1391234567890"), L"") << "13 digits are a phone number";
        const std::wstring code = CodeFor(L"1391234567890");
        // The code and the passwords are good, so the phone number, one digit off, is the single
        // cause of the refusal.
        changed = Submit(h, L"1391234567891", code, L"abcdef", L"abcdef");
        // The real code could happen to be 000000; then 000001 is sent, so the one typed is wrong
        // in either case.
        wrongCode = Submit(h, L"1391234567890", code == L"000000" ? L"000001" : L"000000", L"abcdef", L"abcdef");
        // Five characters, one below the minimum; the accepted form below uses six.
        tooShort = Submit(h, L"1391234567890", code, L"abcde", L"abcde");
        differ = Submit(h, L"1391234567890", code, L"abcdef", L"abcdeg");
        // 32 characters, one above the limit of 31 the prompt names.
        tooLong = Submit(h, L"1391234567890", code, std::wstring(32, L'p'), std::wstring(32, L'p'));
        // The same code still works after the refusals above, so a failed submit does not use it
        // up.
        accepted = Submit(h, L"1391234567890", code, L"abcdef", L"abcdef");
        Click(h, L"btn_register_sysbtns_close");
    });
    // Closing by the title-bar button gives IDCANCEL even though an account was created.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(phoneAnswers, std::vector<std::wstring>(4, L"手机号码错误，请重新输入!"));
    EXPECT_EQ(noRequest, L"请您先请求手机验证码!");
    EXPECT_EQ(changed, L"手机号改变，请重新请求验证码!");
    EXPECT_EQ(wrongCode, L"验证码输入错误，请重新输入!");
    EXPECT_EQ(tooShort, L"密码过于简单，请输入6位密码!");
    EXPECT_EQ(differ, L"两次密码不相符，请重新输入!");
    EXPECT_EQ(tooLong, L"密码不能超过31个字节，请重新输入!");
    EXPECT_EQ(accepted, L"") << "six characters are enough";
    EXPECT_TRUE(server.HasUser("1391234567890"));
    EXPECT_FALSE(server.HasUser(std::string(32, 'p')));
}

TEST_F(Account, ResetSetsANewPasswordTheServiceThenAccepts) {
    CDlgLogin login;
    CDlgRegister dlg;
    dlg.SetServerList(&login.serverList());
    // Mode 0 turns the dialog into the password reset. Mode and number are set before DoModal, so
    // the texts read at the start of the script show what it opened with.
    dlg.SetMode(0);
    dlg.SetPhoneNumber(L"13800000001");
    SkinControlInfo title = {}, caption = {}, submit = {}, phone = {}, okText = {};
    std::wstring existing;
    testkit::TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        title = Info(h, L"static_register_dlg_register_title");
        caption = Info(h, L"register_dlg");
        submit = Info(h, kSubmit);
        phone = Info(h, kPhone);
        EXPECT_EQ(RequestCode(h, L"13800000001"), L"");
        // The code must be requested first in this mode too; an empty result means the service
        // took the new password.
        EXPECT_EQ(Submit(h, L"13800000001", CodeFor(L"13800000001"), L"newpass1", L"newpass1"), L"");
        okText = Info(h, L"static_register_dlg_ok_text");
        Click(h, L"btn_register_sysbtns_close");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_STREQ(title.text, L"重置密码");
    EXPECT_STREQ(caption.text, L"重置密码");
    EXPECT_STREQ(submit.text, L"确定");
    EXPECT_STREQ(phone.text, L"13800000001");
    EXPECT_STREQ(okText.text, L"恭喜您，密码修改成功！");
    // Real logins against the server prove the change, since the dialog's success text alone would
    // not.
    LoginAttempt withNew, withOld;
    EXPECT_TRUE(withNew.Run(server.port(), "13800000001", "newpass1"));
    // The old password has to fail, or a server that accepts any password would pass the check
    // above.
    EXPECT_FALSE(withOld.Run(server.port(), "13800000001", "corvane1"));
}

TEST_F(Account, ServiceAnswersThatFailArePromptedAndTheCountdownEnds) {
    CDlgLogin login;
    CDlgRegister dlg;
    dlg.SetServerList(&login.serverList());
    std::wstring exists;
    SkinControlInfo afterCountdown = {}, phoneHint = {}, passwordTyped = {};
    testkit::TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        // The test user exists already: the service's status is shown with its text.
        EXPECT_EQ(RequestCode(h, L"13800000001"), L"");
        exists = Submit(h, L"13800000001", CodeFor(L"13800000001"), L"abcdef", L"abcdef");
        // Sixty timer messages sent by hand run the countdown out at once instead of taking a
        // minute.
        for (int i = 0; i < 60; ++i) SendMessageW(h, WM_TIMER, 1, 0);
        afterCountdown = Info(h, kCodeButton);
        // Hints: a field emptied on focus gets its hint back when left empty.
        SkinPlugin* phone = GetPluginByName(h, kPhone);
        // The field still holds the typed number, so the hint is put back first; on focus the
        // field is emptied because it shows the hint.
        phone->SetText(L"请输入您的手机号码");
        SkinTest_FireEvent(phone, SKIN_EVENT_EDIT_SETFOCUS, 0, 0);
        EXPECT_STREQ(phone->GetText(), L"");
        SkinTest_FireEvent(phone, SKIN_EVENT_EDIT_KILLFOCUS, 0, 0);
        phoneHint = Info(h, kPhone);
        SkinPlugin* password = GetPluginByName(h, kPassword);
        password->SetText(L"请设置您的登录密码");
        SkinTest_FireEvent(password, SKIN_EVENT_EDIT_SETFOCUS, 0, 0);
        // With text in the field, losing the focus must not bring the hint back; the phone field
        // above was left empty and gets it.
        password->SetText(L"typed");
        SkinTest_FireEvent(password, SKIN_EVENT_EDIT_KILLFOCUS, 0, 0);
        passwordTyped = Info(h, kPassword);
        Click(h, L"btn_register_dlg_account_exist");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(exists, L"您的账号已存在，请重新输入！");
    EXPECT_STREQ(afterCountdown.text, L"重新发送");
    EXPECT_FALSE(afterCountdown.disabled);
    EXPECT_STREQ(phoneHint.text, L"请输入您的手机号码");
    EXPECT_STREQ(passwordTyped.text, L"typed");
}

TEST_F(Account, NoServiceClosesTheDialogAfterSayingSo) {
    // Overrides the port SetUp wrote; quotesim keeps running but is not reached.
    WriteConfigInt(L"remote", L"port", 1);   // nobody listens there
    CDlgLogin login;
    CDlgRegister dlg;
    dlg.SetServerList(&login.serverList());
    PromptAnswerer answerer(IDCANCEL);
    // No script clicks anything here, so DoModal returns only if the dialog closes by itself.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Exactly one prompt: the failed connection must not be reported twice.
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0], L"用户登录失败，请检查服务器地址设置。\r\n");
}
