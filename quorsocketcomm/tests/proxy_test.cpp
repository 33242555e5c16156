// Login to quotesim through real proxy servers (started by with_proxies.sh, which passes their
// ports in the environment): HTTP CONNECT, SOCKS4, SOCKS5 without and with authentication, and
// the texts of a proxy that refuses.
#include <cstdlib>

#include "commtest.h"

namespace {

// An unset variable gives 0, which SetUp takes as the sign that no proxies are running.
uint16_t PortFromEnvironment(const char* name) {
    const char* value = getenv(name);
    return value ? (uint16_t)atoi(value) : 0;
}

class ThroughProxy : public ::testing::Test {
protected:
    // The skip returns from SetUp at once, so without the script no server is started and the test
    // body does not run.
    void SetUp() override {
        if (!PortFromEnvironment("QUOR_PROXY_HTTP")) GTEST_SKIP() << "run through with_proxies.sh";
        ASSERT_TRUE(server.Start());
    }
    // Begins with the direct connection to the simulator and adds the proxy, so info.port stays
    // the final destination and proxyPort is the first hop. A test can still change either before
    // connecting.
    tagNetConnInfo Via(uint32_t flags, const char* portVariable) {
        tagNetConnInfo info = commtest::DirectTo(server.port());
        info.flags = flags;
        strcpy(info.proxyHost, "127.0.0.1");
        info.proxyPort = PortFromEnvironment(portVariable);
        return info;
    }
    // Members are built in this order and destroyed in reverse, so Winsock is up before the server
    // and the client exist and goes down after both.
    commtest::WinSock winsock;
    quotesim::Server server;
    quorSocket client;
};

TEST_F(ThroughProxy, LoginWorksThroughEachProxyKind) {
    struct Case { const char* what; uint32_t flags; const char* port; bool credentials; };
    const Case cases[] = {
        {"HTTP CONNECT (tinyproxy)", kNetFlagHttp, "QUOR_PROXY_HTTP", false},
        {"SOCKS4 (dante)", kNetFlagSocks4, "QUOR_PROXY_SOCKS", false},
        {"SOCKS5 without authentication (dante)", kNetFlagSocks5, "QUOR_PROXY_SOCKS", false},
        {"SOCKS5 with user name and password (microsocks)", kNetFlagSocks5, "QUOR_PROXY_SOCKS_AUTH", true},
    };
    // One server serves all four cases and keeps what it received, so the expected number of
    // logins grows with each case: 1 for the first, 4 for the last.
    size_t logins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagNetConnInfo info = Via(c.flags, c.port);
        if (c.credentials) {
            strcpy(info.proxyUser, getenv("QUOR_PROXY_USER"));
            strcpy(info.proxyPassword, getenv("QUOR_PROXY_PASS"));
        }
        ASSERT_TRUE(commtest::ConnectAndLogin(client, info));
        ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, ++logins));
        // back() is the newest command, so the login block has to be compared before the ping
        // below is posted.
        EXPECT_EQ(server.Received().back().payload, commtest::LoginBlock());
        // The tunnel carries frames both ways after the login.
        ASSERT_TRUE(client.post_command(cmd_activeping, (void*)"\0\0\0\0", 4, nullptr));
        unsigned long command = 0, length = 0;
        ASSERT_NE(client.send_command(command, nullptr, 0, 0, length, nullptr), nullptr);
        EXPECT_EQ(command, cmd_activeping);
        EXPECT_EQ(length, kActivePingReplySize);
        // The same client object connects again in the next case, through another proxy.
        client.close();
    }
}

TEST_F(ThroughProxy, RefusalsLeaveTheProxyText) {
    const std::string serverText = "proxy:127.0.0.1:" + std::to_string(server.port());

    tagNetConnInfo denied = Via(kNetFlagHttp, "QUOR_PROXY_HTTP_DENY");
    EXPECT_EQ(client.connect_server(&denied), 0);
    // rfind with start position 0 can match only at the very beginning, which makes this a "starts
    // with" test.
    EXPECT_EQ(std::string(client.m_error).rfind("HTTP/1.", 0), 0u) << "the proxy's own answer: " << client.m_error;
    EXPECT_NE(std::string(client.m_error).find("403"), std::string::npos) << client.m_error;
    EXPECT_EQ(client.m_socket, INVALID_SOCKET);

    tagNetConnInfo wrongPassword = Via(kNetFlagSocks5, "QUOR_PROXY_SOCKS_AUTH");
    strcpy(wrongPassword.proxyUser, getenv("QUOR_PROXY_USER"));
    strcpy(wrongPassword.proxyPassword, "not-the-password");
    EXPECT_EQ(client.connect_server(&wrongPassword), 0);
    EXPECT_EQ(std::string(client.m_error), serverText);

    tagNetConnInfo noCredentials = Via(kNetFlagSocks5, "QUOR_PROXY_SOCKS_AUTH");
    EXPECT_EQ(client.connect_server(&noCredentials), 0);
    EXPECT_EQ(std::string(client.m_error), serverText);

    // The proxy cannot reach the server: a port nobody listens on.
    quotesim::Server gone;
    // Starting and stopping a second server yields a port that was valid a moment ago and now has
    // no listener, without a fixed number that might be in use on the machine.
    ASSERT_TRUE(gone.Start());
    const uint16_t deadPort = gone.port();
    gone.Stop();
    for (uint32_t flag : {kNetFlagSocks4, kNetFlagSocks5}) {
        tagNetConnInfo unreachable = Via(flag, "QUOR_PROXY_SOCKS");
        unreachable.port = deadPort;
        EXPECT_EQ(client.connect_server(&unreachable), 0);
        EXPECT_EQ(std::string(client.m_error), "proxy:127.0.0.1:" + std::to_string(deadPort));
    }
    // The fixture's server stayed up throughout, so a login that slipped past a refusal would be
    // counted here.
    EXPECT_EQ(server.CountReceived(cmd_userlogon), 0u);
}

}  // namespace
