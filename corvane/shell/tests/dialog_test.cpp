// The prompt, proxy and login dialogs as a user drives them: skinned from fskin, clicked through
// the skin's test API while their modal loops run, against quotesim and a server list served over
// HTTP. Saves the screenshots kept in docs/screens (scripts/screens).
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CDlgLogin.h"
#include "CDlgLoginSet.h"
#include "CPromptDlg.h"
#include "CodePageText.h"
#include "SessionState.h"
#include "ShellConfig.h"
#include "SkinHelpers.h"
#include "VersionCache.h"
#include "dialog_driver.h"
#include "quordatacache.h"
#include "shell_home.h"
#include "testkit.h"
#include "unique_socket.h"

// Runs the real dialogs in their modal loops and clicks them from timers on the same thread.
// DoModal blocks, so a test sets up its TimerScript first; the steps run inside the loop, copy the
// state of controls into locals and close the dialog, and most checks follow once DoModal has
// returned. A script that never closed its dialog would leave the test in DoModal. The Dialogs
// fixture supplies the skin and a home for the configuration, and LoginDialog adds a quote server
// and a server list for the login to find it by.
void ResetQuoteStore();

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuoteStore();
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        // The style has to be set before a test creates a dialog, since the dialogs and their
        // named controls are skinned from it.
        SetSkinStyle(style);
    }
    void TearDown() override {
        // Taken out of use before it is released, so the skin library is not left with a released
        // style.
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
        // A quit left in the queue would end the modal loop of the next test's dialog as soon as
        // it started.
        DrainQuit();
    }
    // Being a member, the home exists before SetUp runs and lasts until after TearDown.
    ShellHome home;
    HSKINSTYLE style = nullptr;
};

}  // namespace

// ---- prompt ------------------------------------------------------------------------------------

TEST_F(Dialogs, PromptPutsShortAndLongMessagesInTheirControls) {
    // 17 characters is the longest message for the short control and 18 the first for the long
    // one.
    struct Case {
        std::wstring message;
        bool isLong;
    } cases[] = {{std::wstring(17, L'字'), false}, {std::wstring(18, L'字'), true}, {L"登录失败！", false}};
    for (const Case& c : cases) {
        CPromptDlg prompt;
        prompt.m_message = c.message;
        SkinControlInfo shortText = {}, longText = {}, ok = {};
        // The controls are copied while the window exists; after DoModal they could no longer be
        // asked. The click on the close button is what ends the loop, hence IDCANCEL.
        testkit::TimerScript script([&] {
            shortText = Info(prompt.m_hWnd, L"static_system_prompt_dlg_help");
            longText = Info(prompt.m_hWnd, L"staticex_system_prompt_dlg_help");
            ok = Info(prompt.m_hWnd, L"btn_system_prompt_dlg_OK");
            Click(prompt.m_hWnd, L"btn_system_prompt_dlg_close_window");
        });
        EXPECT_EQ(prompt.DoModal(), IDCANCEL);
        EXPECT_EQ(shortText.visible != 0, !c.isLong);
        EXPECT_EQ(longText.visible != 0, c.isLong);
        EXPECT_EQ(std::wstring(c.isLong ? longText.text : shortText.text), c.message);
        EXPECT_FALSE(ok.visible) << "without the confirm flag the skin's hidden OK stays hidden";
    }
}

TEST_F(Dialogs, ConfirmPromptAnswersOkOrCancel) {
    struct Case {
        const char* what;
        // Takes the window as a parameter because the table is built before any dialog exists. Esc
        // is posted to the window with the focus, so it passes through the modal loop as a real
        // key does.
        std::function<void(HWND)> act;
        INT_PTR result;
    } cases[] = {
        {"OK", [](HWND h) { Click(h, L"btn_system_prompt_dlg_OK"); }, IDOK},
        {"cancel", [](HWND h) { Click(h, L"btn_system_prompt_dlg_close_window"); }, IDCANCEL},
        {"the caption's close button", [](HWND h) { Click(h, L"btn_system_prompt_dlg_close"); }, IDCANCEL},
        {"Esc", [](HWND h) { PostMessageW(GetFocus() ? GetFocus() : h, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPromptDlg prompt;
        prompt.m_confirm = 1;
        prompt.m_message = L"Corvane贵金属终端需要升级。\r\n为了不影响您的正常使用，请点击\"确定\"更新软件。";
        SkinControlInfo ok = {}, cancel = {};
        testkit::TimerScript script({[&] {
                                         ok = Info(prompt.m_hWnd, L"btn_system_prompt_dlg_OK");
                                         cancel = Info(prompt.m_hWnd, L"btn_system_prompt_dlg_close_window");
                                         // One of the four cases expects IDOK, so the screenshot
                                         // is taken once.
                                         if (c.result == IDOK) testkit::SaveDocsScreenshot(prompt.m_hWnd, L"prompt");
                                     },
                                     [&] { c.act(prompt.m_hWnd); }});
        EXPECT_EQ(prompt.DoModal(), c.result);
        EXPECT_TRUE(ok.visible);
        // With the confirm flag the closing button is labelled as a cancel button.
        EXPECT_STREQ(cancel.text, L"取消");
    }
}

TEST_F(Dialogs, PromptFromAnotherThreadRunsOnTheOwnersThread) {
    CPromptDlg owner;
    // Written by the worker and polled by the ticks, hence atomic. 0 means no answer yet;
    // IDCANCEL, the answer expected, is not 0.
    std::atomic<int> answer{0};
    DWORD promptThread = 0;
    bool promptClosed = false, ownerClosed = false;
    // The worker's call reaches this thread in whatever loop pumps when it arrives, a timer
    // step's included, so no step waits: each tick closes the prompt once it is open, then the
    // owner once the worker has its answer. Ticks keep coming inside the prompt's own loop.
    std::vector<testkit::TimerScript::Step> steps(1, [&] {
        std::thread worker([&] { answer = showPrompt(owner.m_hWnd, L"来自登录线程", false); });
        // Detached, because a join here would block the very thread on which the prompt has to
        // run. The owner is closed after the answer is set, which is the last thing the worker
        // does with these locals.
        worker.detach();
    });
    // The first step stays the one that starts the worker, and the 11999 added are copies of the
    // same tick. Their number bounds how long the test waits.
    steps.resize(12000, [&] {
        if (!promptClosed) {
            if (HWND prompt = OpenPrompt(owner.m_hWnd)) {
                // Set before the click, so a tick that arrives while the click is still being
                // handled does not click again.
                promptClosed = true;
                promptThread = GetWindowThreadProcessId(prompt, nullptr);
                EXPECT_EQ(PromptMessage(prompt), L"来自登录线程");
                Click(prompt, L"btn_system_prompt_dlg_close_window");
            }
        } else if (answer != 0 && !ownerClosed) {
            ownerClosed = true;
            Click(owner.m_hWnd, L"btn_system_prompt_dlg_close_window");
        }
    });
    testkit::TimerScript script(steps);
    owner.DoModal();
    EXPECT_TRUE(promptClosed);
    // The window belongs to the thread that created it, so this shows that the worker did not run
    // the prompt itself.
    EXPECT_EQ(promptThread, GetCurrentThreadId());
    EXPECT_EQ(answer.load(), IDCANCEL);
}

// ---- proxy settings ----------------------------------------------------------------------------

TEST_F(Dialogs, ProxySettingsAreEditedAndSavedEnciphered) {
    {
        // This dialog has a scope of its own, so it is gone before the second one is opened on the
        // saved values.
        CDlgLoginSet dlg;
        SkinControlInfo before = {}, after = {};
        testkit::TimerScript script({[&] {
                                         // Copied before the box is ticked and again after it, to
                                         // see the click enable the fields.
                                         before = Info(dlg.m_hWnd, L"edit_setting_delegate_serv_ip");
                                         EXPECT_FALSE(Info(dlg.m_hWnd, L"chk_login_setting_dlg_use_agent").check);
                                         Click(dlg.m_hWnd, L"chk_login_setting_dlg_use_agent");
                                         after = Info(dlg.m_hWnd, L"edit_setting_delegate_serv_ip");
                                         Click(dlg.m_hWnd, L"radio_setting_socket5");
                                         Type(dlg.m_hWnd, L"edit_setting_delegate_serv_ip", L"127.0.0.1");
                                         Type(dlg.m_hWnd, L"edit_setting_delegate_serv_port", L"1080");
                                         Type(dlg.m_hWnd, L"edit_setting_delegate_serv_username", L"交易员");
                                         Type(dlg.m_hWnd, L"edit_setting_delegate_serv_password", L"密码pw");
                                     },
                                     [&] { Click(dlg.m_hWnd, L"btn_setting_dlg_OK"); }});
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(before.disabled) << "no proxy: the fields are disabled";
        EXPECT_FALSE(after.disabled);
    }
    // The SOCKS5 choice is stored as 3. The default of -1 would show a key that was not written.
    EXPECT_EQ(ReadConfigInt(L"proxy", L"proxytype", -1), 3);
    EXPECT_EQ(ReadConfigString(L"proxy", L"proxyurl", L""), L"127.0.0.1");
    EXPECT_EQ(ReadConfigString(L"proxy", L"proxyport", L""), L"1080");
    EXPECT_EQ(ReadConfigString(L"proxy", L"proxyuser", L""), L"交易员");
    // The raw value must differ from the password, while the next line deciphers it back to the
    // same text.
    EXPECT_NE(ReadConfigString(L"proxy", L"proxypasswd", L""), L"密码pw");
    EXPECT_EQ(readCipheredConfigString(L"proxy", L"proxypasswd"), L"密码pw");

    // Opened again: filled from the configuration. Saved with no kind chosen: no proxy.
    CDlgLoginSet again;
    SkinControlInfo radio = {}, password = {};
    testkit::TimerScript script({[&] {
                                     radio = Info(again.m_hWnd, L"radio_setting_socket5");
                                     password = Info(again.m_hWnd, L"edit_setting_delegate_serv_password");
                                     testkit::SaveDocsScreenshot(again.m_hWnd, L"proxy_dialog");
                                     // The mark is taken off on the control itself and the box is
                                     // left alone, which gives the state of a proxy wanted but no
                                     // kind chosen. It is saved as type 0.
                                     GetPluginByName(again.m_hWnd, L"radio_setting_socket5")->SetCheck(0);
                                 },
                                 [&] { Click(again.m_hWnd, L"btn_setting_dlg_OK"); }});
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_TRUE(radio.check);
    EXPECT_STREQ(password.text, L"密码pw");
    EXPECT_EQ(ReadConfigInt(L"proxy", L"proxytype", -1), 0);
}

TEST_F(Dialogs, ClearingTheBoxWipesTheProxy) {
    // A complete proxy is stored first, so the dialog opens with the box ticked and one click
    // clears it.
    WriteConfigInt(L"proxy", L"proxytype", 1);
    WriteConfigString(L"proxy", L"proxyurl", L"proxy.example");
    WriteConfigString(L"proxy", L"proxyport", L"3128");
    writeCipheredConfigString(L"proxy", L"proxypasswd", L"secret");
    CDlgLoginSet dlg;
    testkit::TimerScript script({[&] { Click(dlg.m_hWnd, L"chk_login_setting_dlg_use_agent"); },
                                 [&] { Click(dlg.m_hWnd, L"btn_setting_dlg_OK"); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(ReadConfigInt(L"proxy", L"proxytype", -1), 0);
    // With "?" as the default, an empty result means that the key is still there with nothing in
    // it.
    EXPECT_EQ(ReadConfigString(L"proxy", L"proxyurl", L"?"), L"");
    EXPECT_EQ(ReadConfigString(L"proxy", L"proxyport", L"?"), L"");
    EXPECT_EQ(readCipheredConfigString(L"proxy", L"proxypasswd"), L"");
}

TEST_F(Dialogs, ProxyValuesThatDoNotFitAreRefusedAndKeysDoNotClose) {
    // Lengths are counted in code page bytes: 64 times "h" and 32 Chinese characters both make 64,
    // one over the limit. 70000 is above the highest port, and an empty port is no number.
    struct Case {
        const wchar_t* field;
        std::wstring value;
        const wchar_t* message;
    } cases[] = {
        {L"edit_setting_delegate_serv_ip", std::wstring(64, L'h'), L"代理服务器地址不能超过63个字节。"},
        {L"edit_setting_delegate_serv_port", L"70000", L"代理端口应为1到65535之间的数字。"},
        {L"edit_setting_delegate_serv_port", L"", L"代理端口应为1到65535之间的数字。"},
        {L"edit_setting_delegate_serv_username", std::wstring(32, L'用'), L"代理用户名不能超过63个字节。"},
        {L"edit_setting_delegate_serv_password", std::wstring(32, L'密'), L"代理密码不能超过63个字节。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        WriteConfigInt(L"proxy", L"proxytype", 1);
        // This address is the witness: a refused value must leave it in the file. The stored
        // address and port are valid, so the message can come only from the field the case
        // changes.
        WriteConfigString(L"proxy", L"proxyurl", L"old.example");
        WriteConfigString(L"proxy", L"proxyport", L"3128");
        CDlgLoginSet dlg;
        std::wstring message;
        bool openAfterKeys = false;
        testkit::TimerScript script({[&] {
                                         Type(dlg.m_hWnd, c.field, c.value);
                                         // The prompt has a modal loop of its own, and the next
                                         // step runs while it is open.
                                         Click(dlg.m_hWnd, L"btn_setting_dlg_OK");   // opens the prompt
                                     },
                                     [&] {
                                         HWND prompt = OpenPrompt(dlg.m_hWnd);
                                         // ASSERT_NE returns from this step, not from the test.
                                         // Closing the dialog is left to the last step.
                                         ASSERT_NE(prompt, nullptr);
                                         message = PromptMessage(prompt);
                                         Click(prompt, L"btn_system_prompt_dlg_close_window");
                                     },
                                     [&] {
                                         // Posted keys are handled after this step returns, which
                                         // is why the check waits for the next one.
                                         PostMessageW(dlg.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
                                         PostMessageW(dlg.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
                                     },
                                     [&] {
                                         openAfterKeys = IsWindowVisible(dlg.m_hWnd) != 0;
                                         Click(dlg.m_hWnd, L"btn_setting_dlg_cancle");
                                     }});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(openAfterKeys) << "Enter and Esc do not close the dialog";
        EXPECT_EQ(ReadConfigString(L"proxy", L"proxyurl", L""), L"old.example") << "nothing written";
    }
}

// ---- login ---------------------------------------------------------------------------------------

namespace {

// Adds a quote server, a one-entry server list fetched over HTTP and matching versions, so a login
// can go all the way through. The dialog learns the server's port from the list alone.
class LoginDialog : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        ASSERT_TRUE(server.Start());
        // Set to the simulator's own numbers, so these logins do not meet a difference in
        // versions.
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
        // The list names quotesim; the fallback names a port where nobody listens.
        ASSERT_TRUE(testkit::WriteHttpFile(L"servers.txt", "<quotesim,local,127.0.0.1," + std::to_string(server.port()) + ">"));
        WriteConfigString(L"remote", L"http_servernet", testkit::HttpUrl(L"servers.txt"));
        WriteConfigString(L"remote", L"url", L"127.0.0.1");
        WriteConfigInt(L"remote", L"port", 1);
    }
    void TearDown() override {
        // The client's connection is closed first, while the server, a member destroyed after
        // TearDown, is still running.
        quorSocketExit();
        _mySocket.close();
        Dialogs::TearDown();
    }
    static void WaitForList(CDlgLogin& dlg) {
        // Pumps messages while it waits, since it is called from a timer step on the dialog's own
        // thread, which must not stand still. The size checked next is the single entry SetUp
        // wrote.
        ASSERT_TRUE(testkit::PumpUntil([&] { return dlg.serverListFinished(); }, 10000));
        ASSERT_EQ(dlg.serverList().Size(), 1);
    }
    quotesim::Server server;
};

}  // namespace

// A server-list address that takes the connection and then answers a byte at a time, for as
// long as the test lets it: the fetch hangs. The dialog still closes and goes within its bound,
// without waiting for the fetch, which ends on its own once the address gives up.
TEST_F(LoginDialog, GoesWithoutWaitingForAServerListThatHangs) {
    quor::unique_socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof at;
    // The port in the address is 0, so the system picks a free one. getsockname then puts it into
    // the same structure, and the list's address is built from it.
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener.get(), 4), 0);
    ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size), 0);
    // giveUp goes from the test to the thread and trickling comes back, so both are atomic.
    std::atomic<bool> giveUp{false}, trickling{true};
    std::thread slow([&] {
        timeval wait = {30, 0};
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener.get(), &ready);
        // The wait comes before accept, which would block for good if nobody connected; after 30
        // seconds the thread ends anyway. Winsock ignores the first argument of select.
        if (select(0, &ready, nullptr, nullptr, &wait) == 1) {
            quor::unique_socket peer(accept(listener.get(), nullptr, nullptr));
            // The header promises 100000 bytes and at most 600 follow, so the body is never
            // complete.
            const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n";
            send(peer.get(), head.data(), (int)head.size(), 0);
            // A byte now and then keeps every receive of the fetch waiting; a minute at most.
            for (int i = 0; i < 600 && !giveUp; ++i) {
                send(peer.get(), "<", 1, 0);
                Sleep(100);
            }
        }
        // Cleared last, whether or not anybody connected, so a true value means that the thread
        // has not finished.
        trickling = false;
    });
    WriteConfigString(L"remote", L"http_servernet",
                      L"http://127.0.0.1:" + std::to_wstring(ntohs(at.sin_port)) + L"/servers.txt");
    // Counted before the dialog starts its own fetch, so the test waits for the return to this
    // number and not to zero.
    const int before = ServerListFetch::Running();
    {
        // The inner scope puts the dialog's destructor under test too: it must not wait for the
        // fetch either.
        CDlgLogin dlg;
        testkit::TimerScript script([&] { dlg.EndDialog(IDCANCEL); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(trickling) << "the dialog went while the list still came in";
    giveUp = true;
    // Joined here because the thread uses the listener and the flags by reference. It sees giveUp
    // after one pause of 100 milliseconds at the latest.
    slow.join();
    // The fetch outlives the dialog that started it. Once the thread has closed its end of the
    // connection, the fetch has to finish and be counted out.
    EXPECT_TRUE(testkit::PumpUntil([&] { return ServerListFetch::Running() == before; }, 60000))
        << "the fetch ended on its own";
}

TEST_F(LoginDialog, VisitorLogsInThroughTheFetchedList) {
    WriteConfigString(L"remote", L"username", L"13800000001");
    WriteConfigInt(L"remote", L"savepassword", 1);
    // Stored so that there is something to fill in, and something the visitor login has to wipe.
    writeCipheredConfigString(L"remote", L"password", L"old");
    CDlgLogin dlg;
    SkinControlInfo user = {}, password = {};
    std::wstring focus;
    testkit::TimerScript script([&] {
        // The fields and the focus are copied before anything is waited for or clicked, so they
        // show the dialog as it opened.
        user = Info(dlg.m_hWnd, L"edit_login_username");
        password = Info(dlg.m_hWnd, L"edit_login_password");
        SkinPlugin* f = GetFocusPlugin(dlg.m_hWnd);
        // Without a focused control the name stays empty and the check fails, instead of a null
        // pointer being used.
        focus = f ? f->GetName() : L"";
        // Without the list the login would have nothing but the fallback port, where it cannot
        // succeed.
        WaitForList(dlg);
        testkit::SaveDocsScreenshot(dlg.m_hWnd, L"login_dialog");
        Click(dlg.m_hWnd, L"btn_login_dlg_visit");
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(user.text, L"13800000001");
    EXPECT_STREQ(password.text, L"old");
    EXPECT_EQ(focus, L"btn_login_dlg_login") << "both fields filled: the login button has the focus";
    EXPECT_EQ(g_visitorLogin, 1);
    // The visitor's account name is also the name of the folder below the home that the next
    // checks look into.
    EXPECT_STREQ(__user_name__, L"yuiydd.ofewnc");
    EXPECT_EQ(readCipheredConfigString(L"remote", L"password"), L"") << "a visitor login stores no password";
    // SetUp stored port 1, so finding the server's port shows that the value was replaced.
    EXPECT_EQ(ReadConfigInt(L"remote", L"port", 0), server.port()) << "the connected server is written back";
    EXPECT_TRUE(FolderExist(home.File(L"yuiydd.ofewnc\\config").c_str()));
    EXPECT_TRUE(FolderExist(home.File(L"yuiydd.ofewnc\\strategy").c_str()));
    EXPECT_EQ(std::wstring(__optionalStockConfig__), home.File(L"yuiydd.ofewnc\\config\\optionalstock.conf"));
    // A size check alone: the login has cached the code list, whatever it contains.
    EXPECT_GT(home.Read(L"cache\\codelist.cache").size(), 1000u);
}

TEST_F(LoginDialog, UserLoginRemembersThePasswordEnciphered) {
    CDlgLogin dlg;
    std::wstring focus;
    testkit::TimerScript script([&] {
        SkinPlugin* f = GetFocusPlugin(dlg.m_hWnd);
        focus = f ? f->GetName() : L"";
        WaitForList(dlg);
        Type(dlg.m_hWnd, L"edit_login_username", L"13800000001");
        Type(dlg.m_hWnd, L"edit_login_password", L"corvane1");
        // Nothing is stored in this home, so the box starts empty and one click ticks it.
        Click(dlg.m_hWnd, L"checkbox_login_remember_pwd");
        Click(dlg.m_hWnd, L"btn_login_dlg_login");
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // With no stored name the dialog starts in the user field, unlike the visitor test, where both
    // fields are filled and the button has the focus.
    EXPECT_EQ(focus, L"edit_login_username");
    EXPECT_EQ(g_visitorLogin, 0);
    EXPECT_EQ(ReadConfigString(L"remote", L"username", L""), L"13800000001");
    EXPECT_EQ(ReadConfigInt(L"remote", L"savepassword", 0), 1);
    EXPECT_NE(ReadConfigString(L"remote", L"password", L""), L"corvane1");
    EXPECT_EQ(readCipheredConfigString(L"remote", L"password"), L"corvane1");
}

TEST_F(LoginDialog, FailedLoginPromptsAndLeavesTheFieldsAndButtons) {
    CDlgLogin dlg;
    std::wstring focusAfterEnter;
    SkinControlInfo status = {}, login = {}, user = {};
    // The script's step is still inside the login when the failure prompt opens, so it cannot
    // answer it. This object's own timer does, and it must live until DoModal returns.
    PromptAnswerer answerer(IDCANCEL);
    // Hands the key straight to PreTranslateMessage, as the message loop would. Edit windows are
    // counted in layout order: 0 is the user field, 1 the password field.
    auto enter = [&](int edit) {
        MSG key = {EditWindow(dlg.m_hWnd, edit), WM_KEYDOWN, VK_RETURN, 0};
        return dlg.PreTranslateMessage(&key);
    };
    testkit::TimerScript script([&] {
        WaitForList(dlg);
        Type(dlg.m_hWnd, L"edit_login_username", L"13800000001");
        Type(dlg.m_hWnd, L"edit_login_password", L"wrong");
        // Enter in the user field moves on; Enter in the password field logs in and pumps until
        // the worker has ended (its prompt answered meanwhile).
        EXPECT_TRUE(enter(0));
        SkinPlugin* f = GetFocusPlugin(dlg.m_hWnd);
        focusAfterEnter = f ? f->GetName() : L"";
        enter(1);
        // The login is over by the time Enter returns, so its outcome can be read in the same
        // step.
        status = Info(dlg.m_hWnd, L"static_login_progress_text");
        login = Info(dlg.m_hWnd, L"btn_login_dlg_login");
        user = Info(dlg.m_hWnd, L"edit_login_username");
        Click(dlg.m_hWnd, L"btn_login_sysbtns_close");
    });
    EXPECT_NE(dlg.DoModal(), IDOK);
    EXPECT_EQ(focusAfterEnter, L"edit_login_password");
    // Comparing the whole list also checks that exactly one prompt was shown.
    EXPECT_EQ(answerer.messages, std::vector<std::wstring>{L"用户登录失败，输入密码错误，请重新输入！\r\n"});
    EXPECT_STREQ(status.text, L"登录失败！");
    EXPECT_FALSE(login.disabled);
    EXPECT_STREQ(user.text, L"13800000001");
}

TEST_F(LoginDialog, FieldsThatDoNotFitAreRefusedBeforeAnyConnection) {
    // The first limits are 15 bytes for the name and 79 for the password, each passed by one.
    // "..\evil" is short enough and is refused for its backslash. The 64-byte password would do
    // for a login, but a remembered one has to fit the enciphered value's 63 bytes.
    struct Case {
        std::wstring user, password;
        bool remember;
        const wchar_t* message;
    } cases[] = {
        {L"", L"x", false, L"请输入用户名。"},
        {std::wstring(16, L'u'), L"x", false, L"用户名不能超过15个字节，且不能含有 \\ / : * ? \" < > | 等字符。"},
        {L"..\\evil", L"x", false, L"用户名不能超过15个字节，且不能含有 \\ / : * ? \" < > | 等字符。"},
        {L"u", std::wstring(80, L'p'), false, L"密码不能超过79个字节。"},
        {L"u", std::wstring(64, L'p'), true, L"记住密码时，密码不能超过63个字节。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        // No case waits for the server list: the fields are refused before a server would be
        // needed.
        CDlgLogin dlg;
        std::wstring message;
        testkit::TimerScript script({[&] {
                                         Type(dlg.m_hWnd, L"edit_login_username", c.user);
                                         Type(dlg.m_hWnd, L"edit_login_password", c.password);
                                         if (c.remember) Click(dlg.m_hWnd, L"checkbox_login_remember_pwd");
                                         Click(dlg.m_hWnd, L"btn_login_dlg_login");
                                     },
                                     [&] {
                                         HWND prompt = OpenPrompt(dlg.m_hWnd);
                                         ASSERT_NE(prompt, nullptr);
                                         message = PromptMessage(prompt);
                                         Click(prompt, L"btn_system_prompt_dlg_close_window");
                                     },
                                     [&] { Click(dlg.m_hWnd, L"btn_login_sysbtns_close"); }});
        dlg.DoModal();
        // The close button leaves a quit in the queue, which would end the next case's modal loop
        // at once.
        DrainQuit();
        EXPECT_EQ(message, c.message);
        // The count runs over the whole test, so a connection made in an earlier case would show
        // as well.
        EXPECT_EQ(server.AcceptedSessions(), 0);
    }
}

TEST_F(LoginDialog, ClosingDuringTheLoginWaitsForTheWorkerAndEndsWithoutOk) {
    server.FailCommand(cmd_codelist, true);   // the worker waits for an answer that does not come
    CDlgLogin dlg;
    bool closed = false;
    // Checked from a thread timer, so inside the login's own pump: once the progress shows the
    // wait for the code lists, the screenshot, then the close button.
    WhenTrue whenWaiting(
        [&] { return std::wstring(Info(dlg.m_hWnd, L"static_login_progress_precent").text) == L"完成：45%"; },
        [&] {
            testkit::SaveDocsScreenshot(dlg.m_hWnd, L"login_progress");
            Click(dlg.m_hWnd, L"btn_login_sysbtns_close");
            // Set after the click, and checked later, so a progress text that never appeared fails
            // the test by name.
            closed = true;
        });
    testkit::TimerScript script([&] {
        WaitForList(dlg);
        // The worker is held up by the unanswered code list request, so the close button clicked
        // meanwhile is what brings this pump to an end.
        Click(dlg.m_hWnd, L"btn_login_dlg_visit");   // pumps until the worker ends
    });
    // The loop ended on WM_QUIT and not through EndDialog, so there is no button result.
    EXPECT_EQ(dlg.DoModal(), -1) << "ended by the quit";
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dlg.progress().Succeeded());
    EXPECT_EQ(OpenPrompt(nullptr), nullptr) << "a closing dialog shows no failure prompt";
    MSG msg;
    // The quit must still be in the queue after the modal loop has gone, since the program's outer
    // loop needs it to stop.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program ends too";
}
