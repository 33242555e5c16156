// Logging in through real proxies (tinyproxy for HTTP CONNECT, dante for SOCKS4 and SOCKS5,
// microsocks for SOCKS5 with a user name and password, all on loopback, started by
// quorsocketcomm/tests/with_proxies.sh), each set up in the proxy dialog as a user would.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>
#include "quotesim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CDlgLogin.h"
#include "CDlgLoginSet.h"
#include "ShellConfig.h"
#include "SkinHelpers.h"
#include "VersionCache.h"
#include "dialog_driver.h"
#include "shell_home.h"
#include "testkit.h"

// Runs the proxy settings dialog and then the login dialog once per proxy kind, each round against
// its own simulated quote server. The settings dialog has to end with OK before the login dialog
// is created, so that the login starts with the proxy already chosen. Proxy ports and the user
// name and password come from environment variables.
void ResetQuoteStore();

namespace {

// An unset variable gives an empty string. Each char is widened on its own with no code page
// conversion, so the values must be plain ASCII, as port numbers are.
std::wstring Env(const char* name) {
    const char* value = getenv(name);
    return value ? std::wstring(value, value + strlen(value)) : std::wstring();
}

struct ProxyCase {
    const char* what;
    const wchar_t* kind;   // the radio button
    const char* portVariable;
    bool withUser;
    // False means the proxy turns the connection down, so the login must fail without a session on
    // the server.
    bool connects;
};

}  // namespace

TEST(ProxyLogin, VisitorLogsInThroughEveryKindOfProxy) {
    ASSERT_FALSE(Env("QUOR_PROXY_HTTP").empty()) << "run through with_proxies.sh";
    HSKINSTYLE style = LoadStyleW(L"fskin\\config.xml");
    ASSERT_NE(style, nullptr);
    SetSkinStyle(style);
    const ProxyCase cases[] = {
        {"HTTP CONNECT", L"radio_setting_http", "QUOR_PROXY_HTTP", false, true},
        {"SOCKS4", L"radio_setting_socket4", "QUOR_PROXY_SOCKS", false, true},
        {"SOCKS5", L"radio_setting_socket5", "QUOR_PROXY_SOCKS", false, true},
        {"SOCKS5 with a user", L"radio_setting_socket5", "QUOR_PROXY_SOCKS_AUTH", true, true},
        {"an HTTP proxy that refuses the port", L"radio_setting_http", "QUOR_PROXY_HTTP_DENY", false, false},
    };
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShellHome home;
        ResetQuoteStore();
        quotesim::Server server;
        ASSERT_TRUE(server.Start());
        _systemVersion = (long)quotesim::kProgramVersion;
        _updateVersion = (long)quotesim::kUpdaterVersion;
        _cacheVersion = (long)quotesim::kDataVersion;
        WriteConfigString(L"remote", L"url", L"127.0.0.1");   // no server list: the configured server
        WriteConfigInt(L"remote", L"port", server.port());

        CDlgLoginSet settings;
        // DoModal blocks, so the clicks are queued beforehand and run while the dialog is open.
        // The window handle is read inside the lambda because it does not exist yet here.
        testkit::TimerScript setUp([&] {
            Click(settings.m_hWnd, L"chk_login_setting_dlg_use_agent");
            Click(settings.m_hWnd, c.kind);
            Type(settings.m_hWnd, L"edit_setting_delegate_serv_ip", L"127.0.0.1");
            Type(settings.m_hWnd, L"edit_setting_delegate_serv_port", Env(c.portVariable));
            if (c.withUser) {
                Type(settings.m_hWnd, L"edit_setting_delegate_serv_username", Env("QUOR_PROXY_USER"));
                Type(settings.m_hWnd, L"edit_setting_delegate_serv_password", Env("QUOR_PROXY_PASS"));
            }
            Click(settings.m_hWnd, L"btn_setting_dlg_OK");
        });
        ASSERT_EQ(settings.DoModal(), IDOK);

        CDlgLogin login;
        PromptAnswerer answerer(IDCANCEL);
        testkit::TimerScript logIn([&] {
            Click(login.m_hWnd, L"btn_login_dlg_visit");   // returns when the login has ended
            // A failed login leaves the dialog open, and without this click DoModal would not
            // return.
            if (!login.progress().Succeeded()) Click(login.m_hWnd, L"btn_login_sysbtns_close");
        });
        const INT_PTR result = login.DoModal();
        DrainQuit();
        quorSocketExit();
        // The socket is global and outlives this round, so it is closed before the round's server
        // goes away.
        _mySocket.close();
        if (c.connects) {
            EXPECT_EQ(result, IDOK);
            EXPECT_GT(home.Read(L"cache\\codelist.cache").size(), 1000u);
            EXPECT_TRUE(answerer.messages.empty());
        } else {
            EXPECT_NE(result, IDOK);
            EXPECT_EQ(answerer.messages, std::vector<std::wstring>{L"用户登录失败，请检查服务器地址设置。\r\n"});
            // Zero sessions also shows that the login did not fall back to a direct connection,
            // which this server would have accepted.
            EXPECT_EQ(server.AcceptedSessions(), 0);
        }
    }
    // The style is detached before it is released, so the skin library is not left with a released
    // one.
    SetSkinStyle(nullptr);
    ReleaseStyle(style);
}
