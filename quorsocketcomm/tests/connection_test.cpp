// The connection on its own: login, both frame forms, hostile frames, the reply buffer, the
// settings copy and the HTTP CONNECT reply head, against quotesim and small in-test peers.
#include <thread>

#include "commtest.h"
#include "testkit.h"

namespace {

using commtest::DirectTo;

// SetUp gives every test its own running server and a client that has already logged in, so the
// login is the first frame the server records. Tests that index Received() count from there: entry
// 0 is the login and their own frames start at 1.
class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(commtest::ConnectAndLogin(client, DirectTo(server.port())));
    }

    // Polls until a frame arrives or the receive fails; bounded by the server's own waits.
    char* Poll(unsigned long& command, unsigned long& length, HWND& window, int& failed) {
        // The deadline is looked at between calls, so it ends the loop but does not cut short a
        // receive already in progress.
        const ULONGLONG deadline = ::GetTickCount64() + 10000;
        while (::GetTickCount64() < deadline) {
            // A null payload can mean either "nothing yet" or "the connection failed", and failed
            // tells them apart. It is cleared before every try so that an earlier value cannot end
            // the loop.
            failed = 0;
            if (char* payload = client.check_remote_data(command, length, window, failed)) return payload;
            if (failed) return nullptr;
        }
        // On a timeout failed is still 0, so a test that expects 1 does not mistake silence for a
        // failed receive.
        return nullptr;
    }

    // Declared first, so it is constructed before the server and the client and destroyed after
    // both, keeping it alive for as long as they may hold sockets.
    commtest::WinSock winsock;
    quotesim::Server server;
    quorSocket client;
};

TEST_F(Connection, LoginSendsTheBlockCompressedAndGetsAFullReply) {
    // Wait until the server has recorded the login, because at(0) throws on an empty list.
    ASSERT_TRUE(server.WaitForCommand(cmd_userlogon));
    const quotesim::Frame login = server.Received().at(0);
    EXPECT_EQ(login.payload, commtest::LoginBlock());
    EXPECT_NE(login.header.packed, 0u) << "requests go compressed";
    EXPECT_EQ(login.header.window, 0u);
}

TEST_F(Connection, ShortReplyIsPaddedWithZerosToTheMinimum) {
    client.m_recv.GetBuf(64);
    memset(client.m_recv.m_buf, 0xAB, 64);   // stale bytes a careless reader would hand back
    server.Push(cmd_marketall, "xyz");
    unsigned long command = 0, length = 0;
    // The command goes in as 0 and comes back as that of the received frame. The fourth argument
    // is the minimum number of bytes that must be readable: with "xyz" and 40, bytes 3 to 39 must
    // be zero while length still reports the true 3.
    char* reply = client.send_command(command, nullptr, 0, 40, length, nullptr);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(command, cmd_marketall);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(reply, 3), "xyz");
    for (int i = 3; i < 40; ++i) EXPECT_EQ(reply[i], 0) << i;
}

TEST_F(Connection, EmptyAndIncompressiblePayloadsStillGoCompressed) {
    std::string noise(256, '\0');
    // A repeatable sequence that zlib cannot shrink. Bits 13 to 20 of the product depend on its
    // low 32 bits alone, so the bytes are the same whether size_t has 32 or 64 bits.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = (char)((i * 2654435761u) >> 13);
    ASSERT_TRUE(client.post_command(cmd_listsort, nullptr, 0, nullptr));
    ASSERT_TRUE(client.post_command(cmd_historydata, &noise[0], (unsigned long)noise.size(),
                                    HwndFromWire(0x1234)));
    // Both posts travel over one connection in order, so once the second has arrived the first has
    // too.
    ASSERT_TRUE(server.WaitForCommand(cmd_historydata));
    auto frames = server.Received();
    EXPECT_EQ(frames[1].header.length, 0u);
    // A packed length of 0 marks the raw form. An empty payload still yields a few bytes of zlib
    // header and checksum, so its packed length is not 0.
    EXPECT_NE(frames[1].header.packed, 0u);
    EXPECT_EQ(frames[2].payload, noise);
    // The packed form is larger than the payload here, which shows that the client does not fall
    // back to raw when compression gains nothing.
    EXPECT_GT(frames[2].header.packed, frames[2].header.length);
    EXPECT_EQ(frames[2].header.window, 0x1234u);
}

// Builds a header alone. It takes no payload, so the lengths can announce something other than
// what follows.
std::string Header(uint32_t command, uint32_t length, uint32_t packed, uint32_t window = 0) {
    tagFrameHeader h = {command, length, packed, window};
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// Builds a compressed frame and cuts off its header, leaving the zlib stream to be put behind a
// header of the test's choice.
std::string Packed(const std::string& payload) {
    return quotesim::BuildFrame(0, payload, 0, true).substr(sizeof(tagFrameHeader));
}

struct FrameCase {
    const char* what;
    std::string bytes;
    bool ok;
    std::string payload;   // expected when ok
    // Set where the header is incomplete or announces bytes that are not sent; hanging up ends a
    // read that would otherwise wait for them.
    bool thenClose = false;   // the server hangs up after these bytes
};

std::vector<FrameCase> FrameCases() {
    const std::string hello = "hello, frame";
    const std::string packed = Packed(hello);
    // The 12 bytes of hello are announced as 13 and as 11, so a mismatch in either direction must
    // fail. 0xFFFFFFC0 is 64 below 2^32, so adding 100 in 32 bits gives 36, and a buffer of that
    // size would be far too small. The packed length near 4 GiB is sent without a hang-up, so its
    // refusal cannot come from a closed connection.
    return {
        {"raw", Header(0x20006, 5, 0, 7) + "abcde", true, "abcde"},
        {"raw, empty", Header(0x20006, 0, 0), true, ""},
        {"compressed", Header(0x20006, (uint32_t)hello.size(), (uint32_t)packed.size()) + packed, true, hello},
        {"compressed, empty", Header(0x20006, 0, (uint32_t)Packed("").size()) + Packed(""), true, ""},
        {"inflates to less than announced",
         Header(0x20006, (uint32_t)hello.size() + 1, (uint32_t)packed.size()) + packed, false, ""},
        {"inflates to more than announced",
         Header(0x20006, (uint32_t)hello.size() - 1, (uint32_t)packed.size()) + packed, false, ""},
        {"not a zlib stream", Header(0x20006, 10, 6) + "garbag", false, ""},
        {"length near 4 GiB (length + 100 would wrap)", Header(0x20006, 0xFFFFFFC0u, 6) + "garbag", false, ""},
        {"packed length near 4 GiB", Header(0x20006, 10, 0xFFFFFFF0u) + "garbag", false, ""},
        {"raw length over 16 MiB", Header(0x20006, (16u << 20) + 1, 0), false, "", true},
        {"packed length over 16 MiB", Header(0x20006, 100, (16u << 20) + 1), false, "", true},
        {"truncated payload", Header(0x20006, 10, 0) + "abc", false, "", true},
        {"truncated header", Header(0x20006, 10, 0).substr(0, 9), false, "", true},
    };
}

// Every case whole and dripped one byte at a time; a failure closes the connection.
TEST_F(Connection, IncomingFramesTable) {
    for (bool drip : {false, true}) {
        for (const FrameCase& c : FrameCases()) {
            SCOPED_TRACE(std::string(c.what) + (drip ? " (dripped)" : " (whole)"));
            // A failed case leaves the client closed, so the next one logs in again. Successful
            // cases share a connection, which also checks that a frame is consumed exactly to its
            // end.
            if (client.m_socket == INVALID_SOCKET) {
                ASSERT_TRUE(commtest::ConnectAndLogin(client, DirectTo(server.port())));
                // The server must have the session open before SendRaw can reach it.
                ASSERT_TRUE(server.WaitForOpenSessions(1));
            }
            server.SetDrip(drip);
            ASSERT_TRUE(server.SendRaw(c.bytes));
            if (c.thenClose) server.DropConnections();
            unsigned long command = 0, length = 0;
            HWND window = nullptr;
            int failed = 0;
            char* payload = Poll(command, length, window, failed);
            // Turned off before the next login, so that dripping applies to the bytes of the case
            // alone.
            server.SetDrip(false);
            if (c.ok) {
                ASSERT_NE(payload, nullptr);
                EXPECT_EQ(command, 0x20006u);
                EXPECT_EQ(std::string(payload, length), c.payload);
            } else {
                EXPECT_EQ(payload, nullptr);
                EXPECT_EQ(failed, 1);
                EXPECT_EQ(client.m_socket, INVALID_SOCKET);
                EXPECT_EQ(client.m_recv.m_buf, nullptr);
                server.DropConnections();
                // Wait for the old session to go, or the next case's wait for one open session
                // could be met by the dead one.
                ASSERT_TRUE(server.WaitForOpenSessions(0));
            }
        }
    }
}

// The bound sits exactly at 16 MiB: a frame of that size is read, one byte more is refused even
// when every announced byte really follows.
TEST_F(Connection, SixteenMebibytesIsTheLargestFrame) {
    // The accepted size, 16777216, comes first and leaves the connection open for the refused
    // 16777217.
    for (uint32_t size : {16u << 20, (16u << 20) + 1}) {
        SCOPED_TRACE(size);
        if (client.m_socket == INVALID_SOCKET) {
            ASSERT_TRUE(commtest::ConnectAndLogin(client, DirectTo(server.port())));
            ASSERT_TRUE(server.WaitForOpenSessions(1));
        }
        std::string payload(size, 'q');
        // Sent from its own thread because a frame this large can fill the socket buffers: the
        // send then blocks until the client reads, which this thread has yet to do. The lambda
        // borrows size and payload, so it is joined before they go out of scope.
        std::thread sender([&] { server.SendRaw(Header(0x20021, size, 0) + payload); });
        unsigned long command = 0, length = 0;
        HWND window = nullptr;
        int failed = 0;
        char* got = Poll(command, length, window, failed);
        if (size == 16u << 20) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(length, size);
            // The last byte shows that the payload was received to its end.
            EXPECT_EQ(got[size - 1], 'q');
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(failed, 1);
            // The refused payload stays unread, so the sender may still be blocked. Dropping the
            // connection ends its send and lets the join return.
            server.DropConnections();
        }
        sender.join();
    }
}

TEST_F(Connection, SeveralFramesInOneSendAreReadOneByOne) {
    // One frame is compressed and one raw. The second is intact only if reading the first stopped
    // exactly at its end.
    std::string bytes = quotesim::BuildFrame(0x20003, "one", 0, true) + quotesim::BuildFrame(0x20016, "two", 0, false);
    ASSERT_TRUE(server.SendRaw(bytes));
    unsigned long command = 0, length = 0;
    HWND window = nullptr;
    int failed = 0;
    char* first = Poll(command, length, window, failed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(command, 0x20003u);
    // Compared before the next Poll, so the test does not rely on the pointer surviving another
    // receive.
    EXPECT_EQ(std::string(first, length), "one");
    char* second = Poll(command, length, window, failed);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(command, 0x20016u);
    EXPECT_EQ(std::string(second, length), "two");
}

TEST_F(Connection, ClosedPeerIsAFailedReceive) {
    server.DropConnections();
    unsigned long command = 0, length = 0;
    HWND window = nullptr;
    int failed = 0;
    EXPECT_EQ(Poll(command, length, window, failed), nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(client.m_socket, INVALID_SOCKET);
    // The settings survive: a reconnect reaches the same server.
    int reconnected = 0;
    // No address is passed, so the client has to reconnect from the settings it kept. The return
    // value reports a usable connection, and reconnected that a new one had to be made.
    EXPECT_EQ(client.check_connect(reconnected), 1);
    EXPECT_EQ(reconnected, 1);
    EXPECT_TRUE(server.WaitForOpenSessions(1));
}

TEST_F(Connection, AssignmentCopiesSettingsAndTextsButNotTheSocket) {
    quorSocket copy;
    // Distinct texts are put in first, so that the comparisons below cannot pass on two empty
    // buffers.
    strcpy(client.m_error, "connect:x:1");
    wcscpy(client.m_status, L"状态");
    copy = client;
    // Sharing the handle would give it two owners, and closing the copy would then cut off the
    // original.
    EXPECT_EQ(copy.m_socket, INVALID_SOCKET);
    EXPECT_EQ(copy.m_recv.m_buf, nullptr);
    EXPECT_EQ(memcmp(&copy.m_info, &client.m_info, sizeof copy.m_info), 0);
    EXPECT_EQ(memcmp(copy.m_login, client.m_login, sizeof copy.m_login), 0);
    EXPECT_STREQ(copy.m_error, "connect:x:1");
    EXPECT_STREQ(copy.m_status, L"状态");
    copy.close();   // closing the copy leaves the original working
    EXPECT_TRUE(client.post_command(cmd_listsort, nullptr, 0, nullptr));
    EXPECT_TRUE(server.WaitForCommand(cmd_listsort));
}

// With only flag bit 3 the connection goes to the proxy address and no handshake is spoken: a
// plain forwarder there (here quotesim itself) gets the frames.
TEST(ConnectionProxy, BitThreeDialsTheProxyAddressWithoutHandshake) {
    commtest::WinSock winsock;
    quotesim::Server forwarder;
    ASSERT_TRUE(forwarder.Start());
    quorSocket client;
    tagNetConnInfo info = {};
    info.flags = 0x8;
    // A name under a top-level domain reserved for examples, so frames that reach the forwarder
    // must have gone by the proxy address.
    strcpy(info.host, "quotes.example");
    info.port = 7709;
    strcpy(info.proxyHost, "127.0.0.1");
    info.proxyPort = forwarder.port();
    ASSERT_TRUE(commtest::ConnectAndLogin(client, info));
    // The login is the first thing the forwarder records, so no handshake came before it.
    EXPECT_EQ(forwarder.Received().at(0).payload, commtest::LoginBlock());
}

TEST(ConnectionFailures, TextsNameWhatFailed) {
    commtest::WinSock winsock;
    // A port nobody listens on: take one from the system and close it again.
    quotesim::Server probe;
    ASSERT_TRUE(probe.Start());
    // Read while the server is still running; after Stop nothing listens on that port and the
    // connect fails.
    const uint16_t deadPort = probe.port();
    probe.Stop();

    quorSocket client;
    tagNetConnInfo info = DirectTo(deadPort);
    EXPECT_EQ(client.connect_server(&info), 0);
    // The text is made of the failed stage, the host and the port, joined by colons.
    EXPECT_EQ(std::string(client.m_error), "connect:127.0.0.1:" + std::to_string(deadPort));
    EXPECT_EQ(client.m_socket, INVALID_SOCKET);

    // SOCKS with a server name that cannot be resolved fails before dialling anything for it.
    quotesim::Server proxy;   // stands in for a proxy: it must never see a handshake
    ASSERT_TRUE(proxy.Start());
    // SOCKS5 can pass a host name on for the proxy to resolve, but this client is expected to
    // resolve it itself in both versions.
    for (uint32_t flag : {kNetFlagSocks4, kNetFlagSocks5}) {
        tagNetConnInfo viaSocks = {};
        viaSocks.flags = flag;
        strcpy(viaSocks.host, "no-such-host.invalid");
        viaSocks.port = 7709;
        strcpy(viaSocks.proxyHost, "127.0.0.1");
        viaSocks.proxyPort = proxy.port();
        EXPECT_EQ(client.connect_server(&viaSocks), 0);
        // The text names the target and its port 7709, not the proxy's address.
        EXPECT_STREQ(client.m_error, "proxy:no-such-host.invalid:7709");
    }
    EXPECT_EQ(proxy.AcceptedSessions(), 0) << "the proxy was dialled";
}

// A minimal HTTP proxy inside the test that answers CONNECT with a reply head cut in pieces, then
// speaks as the server itself: the client must take the whole head and nothing past it.
TEST(HttpConnect, ReplyHeadInPiecesAndAnyTwoHundredStatus) {
    commtest::WinSock winsock;
    struct Case { const char* what; std::vector<std::string> pieces; bool ok; const char* error; };
    // The first case cuts the status line in the middle of a word and spreads the head over four
    // sends, with the closing blank line in the last. For a refusal, the whole reply head is
    // expected as the error text.
    const Case cases[] = {
        {"split established", {"HTTP/1.0 200 Conn", "ection established\r\n", "Proxy-agent: t\r\n", "\r\n"}, true, ""},
        {"200 OK", {"HTTP/1.1 200 OK\r\n\r\n"}, true, ""},
        {"refused", {"HTTP/1.0 403 Forbidden\r\n\r\n"}, false, "HTTP/1.0 403 Forbidden\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quor::unique_socket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        // The port stays 0, so the system picks a free one. getsockname then writes it back into
        // this structure, from which the client's proxy port is taken.
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        // Listening starts before the proxy thread does, so the client's connect can succeed even
        // if accept has not been reached yet.
        ASSERT_EQ(::listen(listener.get(), 1), 0);
        int size = sizeof at;
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size);

        // Filled by the proxy thread and read here after the join, so it needs no lock.
        std::string request;
        std::thread proxy([&] {
            quor::unique_socket peer(::accept(listener.get(), nullptr, nullptr));
            char buffer[512];
            // TCP may deliver the request in parts, so read until the blank line that ends it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                int r = ::recv(peer.get(), buffer, sizeof buffer, 0);
                if (r <= 0) return;
                request.append(buffer, (size_t)r);
            }
            for (const std::string& piece : c.pieces) ::send(peer.get(), piece.data(), (int)piece.size(), 0);
            // The frame follows the head at once and may arrive together with its last bytes. A
            // client that read past the blank line would lose the start of this frame.
            const std::string frame = quotesim::BuildFrame(cmd_activeping, "tunnel", 0, false);
            ::send(peer.get(), frame.data(), (int)frame.size(), 0);
            ::recv(peer.get(), buffer, 1, 0);   // hold the line until the client closes
        });

        quorSocket client;
        tagNetConnInfo info = {};
        info.flags = kNetFlagHttp;
        strcpy(info.host, "quotes.example");
        info.port = 7709;
        strcpy(info.proxyHost, "127.0.0.1");
        info.proxyPort = ntohs(at.sin_port);
        const int connected = client.connect_server(&info);
        EXPECT_EQ(connected, c.ok ? 1 : 0);
        if (connected) {
            unsigned long command = 0, length = 0;
            // Used here to fetch the frame the proxy has already sent, with no minimum reply size.
            char* payload = client.send_command(command, nullptr, 0, 0, length, nullptr);
            ASSERT_NE(payload, nullptr);
            EXPECT_EQ(std::string(payload, length), "tunnel");
        } else {
            EXPECT_STREQ(client.m_error, c.error);
        }
        // Closing comes before the join because the proxy thread waits in recv until the client's
        // end goes away.
        client.close();
        proxy.join();
        EXPECT_EQ(request, "CONNECT quotes.example:7709 HTTP/1.0\r\nUser-Agent:kvnetcmd/0.1\r\n\r\n");
    }
}

}  // namespace
