// The communication thread with real sockets against quotesim: delivery of replies and pushes,
// the queue's flags, outage and re-login, session end, keep-alive and shutdown.
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "commtest.h"
#include "testkit.h"

namespace {

std::atomic<int> g_minute{7};
std::atomic<int> g_clockReads{0};
std::atomic<int> g_retryWaits{0};
std::atomic<DWORD> g_commThreadId{0};   // the thread that reads the clock: the communication thread

void TestClock(SYSTEMTIME* out) {
    ::GetLocalTime(out);
    out->wMinute = (WORD)g_minute.load();
    ++g_clockReads;
    g_commThreadId = ::GetCurrentThreadId();
}
void CountRetryWait() { ++g_retryWaits; }

// A name lookup that does not answer until the test lets it (then it finds the loopback address).
quor::unique_event g_lookupEntered(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
quor::unique_event g_lookupReleased(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
bool StalledLookup(const char*, in_addr* out) {
    ::SetEvent(g_lookupEntered.get());
    ::WaitForSingleObject(g_lookupReleased.get(), INFINITE);
    out->s_addr = htonl(INADDR_LOOPBACK);
    return true;
}

// Whether the communication thread that last read the clock has ended (or is gone).
bool CommThreadHasEnded() {
    quor::unique_kernel thread(::OpenThread(SYNCHRONIZE, FALSE, g_commThreadId.load()));
    return !thread || ::WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

// Calls quorSocketExit on a thread of its own; true when it returned within `ms`. A call that
// never returns is left running rather than failing the whole program.
bool ExitReturnsWithin(DWORD ms) {
    auto returned = std::make_shared<quor::unique_event>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread([returned] {
        quorSocketExit();
        ::SetEvent(returned->get());
    }).detach();
    return ::WaitForSingleObject(returned->get(), ms) == WAIT_OBJECT_0;
}

std::string Block(const testkit::RecordedMessage& m) {
    const char* block = reinterpret_cast<const char*>(m.lParam);
    return std::string(block, (size_t)quor_memory_size(block));
}

using commtest::ReleaseBlocks;

std::vector<testkit::RecordedMessage> Only(const testkit::RecorderWindow& window, UINT msg) {
    std::vector<testkit::RecordedMessage> out;
    for (const auto& m : window.messages())
        if (m.msg == msg) out.push_back(m);
    return out;
}

class CommThread : public ::testing::Test {
protected:
    void SetUp() override {
        g_minute = 7;
        g_retryWaits = 0;
        quorSocketTestHooks hooks = {&TestClock, 20, &CountRetryWait, nullptr};
        quorSocketSetTestHooks(&hooks);
        ASSERT_TRUE(server.Start());
        std::string reply(kLoginReplySize, '\0');
        for (size_t i = 4; i < reply.size(); ++i) reply[i] = (char)(i * 13);
        server.SetLoginReply(reply);
        ASSERT_TRUE(commtest::ConnectAndLogin(connection, commtest::DirectTo(server.port())));
        quorMainFrameSocketComm(main.hwnd());
    }
    void TearDown() override {
        quorSocketExit();
        quorMainFrameSocketComm(nullptr);
        quorSocketSetTestHooks(nullptr);
        testkit::PumpPending();
        ReleaseBlocks(main);
    }
    // Waits for a frame of `command` from the server, delivered to `window`, and returns it.
    bool WaitForData(testkit::RecorderWindow& window, WPARAM command, size_t count = 1, DWORD timeout_ms = 10000) {
        return testkit::PumpUntil([&] {
            size_t n = 0;
            for (const auto& m : window.messages()) n += m.msg == WM_SOCKET_DATA && m.wParam == command;
            return n >= count;
        }, timeout_ms);
    }

    commtest::WinSock winsock;
    commtest::EchoProvider echo;
    quotesim::Server server{&echo};
    quorSocket connection;
    testkit::RecorderWindow main;
};

TEST_F(CommThread, ReplyReachesTheWindowThatAsked) {
    testkit::RecorderWindow chart;
    __int64 upBefore = 0, downBefore = 0;
    quorSocketByteCounts(&upBefore, &downBefore);
    ASSERT_EQ(quorSocketInit(&connection), 1);
    EXPECT_EQ(quorSocketInit(&connection), 0) << "one thread at a time";
    std::string request = "minute request, thirty bytes..";
    ASSERT_EQ(quorSocketRequest(chart.hwnd(), cmd_minutedata, &request[0], (unsigned long)request.size(), 0), 1);
    ASSERT_TRUE(WaitForData(chart, cmd_minutedata));

    const auto data = Only(chart, WM_SOCKET_DATA);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(Block(data[0]), std::string(request.rbegin(), request.rend()));
    EXPECT_EQ(quor_memory_size(reinterpret_cast<char*>(data[0].lParam)), (long)request.size());
    EXPECT_EQ(Only(main, WM_SOCKET_DATA).size(), 0u);

    const auto frames = server.Received();
    EXPECT_EQ(frames.back().header.command, cmd_minutedata);
    EXPECT_EQ(frames.back().header.window, HwndToWire(chart.hwnd()));
    EXPECT_EQ(frames.back().payload, request);
    __int64 up = 0, down = 0;
    quorSocketByteCounts(&up, &down);
    EXPECT_EQ(up - upBefore, (__int64)request.size());
    EXPECT_EQ(down - downBefore, (__int64)request.size());
    ReleaseBlocks(chart);
}

TEST_F(CommThread, PushesForWindowZeroGoToTheMainFrameOrAreReleased) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_TRUE(server.Push(cmd_publishmarket, "tick batch"));
    ASSERT_TRUE(WaitForData(main, cmd_publishmarket));
    EXPECT_EQ(Block(Only(main, WM_SOCKET_DATA)[0]), "tick batch");

    quorMainFrameSocketComm(nullptr);
    const long dropped = quorSocketDroppedFrames();
    ASSERT_TRUE(server.Push(cmd_publishmarket, "nobody takes this"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return quorSocketDroppedFrames() == dropped + 1; }, 10000));
}

// Frames naming a window that cannot take them are released, never posted: a window that has
// gone, one of another process, one of ours that never asked, and a number that is no window.
TEST_F(CommThread, FramesForWindowsThatCannotTakeThemAreReleased) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    server.SetWithholdReplies(true);
    testkit::RecorderWindow bystander;

    HWND gone;
    {
        testkit::RecorderWindow closing;
        gone = closing.hwnd();
        ASSERT_EQ(quorSocketRequest(gone, cmd_listsort, nullptr, 0, 0), 1);
        ASSERT_TRUE(server.WaitForCommand(cmd_listsort));
    }
    HWND foreign = ::GetDesktopWindow();
    DWORD pid = 0;
    ::GetWindowThreadProcessId(foreign, &pid);
    const bool haveForeign = pid != ::GetCurrentProcessId();
    if (haveForeign) {
        ASSERT_EQ(quorSocketRequest(foreign, cmd_marketprev100, nullptr, 0, 0), 1);
        ASSERT_TRUE(server.WaitForCommand(cmd_marketprev100));
    }
    struct Case { const char* what; HWND window; };
    std::vector<Case> cases = {{"gone", gone}, {"never asked", bystander.hwnd()}, {"no window", HwndFromWire(0x00F00D00)}};
    if (haveForeign) cases.push_back({"another process", foreign});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long dropped = quorSocketDroppedFrames();
        ASSERT_TRUE(server.Push(cmd_listsort, "not for you", HwndToWire(c.window)));
        EXPECT_TRUE(testkit::PumpUntil([&] { return quorSocketDroppedFrames() == dropped + 1; }, 10000));
    }
    // Frames are handled in order: once a later push has reached the main frame, nothing else
    // is on its way to the bystander.
    ASSERT_TRUE(server.Push(cmd_publishminute, "marker"));
    ASSERT_TRUE(WaitForData(main, cmd_publishminute));
    testkit::PumpPending();
    EXPECT_EQ(bystander.Count(WM_SOCKET_DATA), 0u);
}

// Requests queued from several threads at once all go out once, and every reply comes back.
TEST_F(CommThread, RequestsFromManyThreadsAllGoOutOnce) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                std::string payload = std::to_string(t) + "/" + std::to_string(i);
                quorSocketRequest(nullptr, cmd_marketprev100, &payload[0], (unsigned long)payload.size(), 0);
            }
        });
    for (auto& thread : threads) thread.join();
    // A thousand round trips take long under the emulated 32-bit guest on a busy machine.
    ASSERT_TRUE(server.WaitForCommand(cmd_marketprev100, kThreads * kEach, 120000));
    std::set<std::string> seen;
    for (const auto& f : server.Received()) {
        if (f.header.command == cmd_marketprev100) {
            EXPECT_TRUE(seen.insert(f.payload).second) << f.payload;
        }
    }
    EXPECT_EQ(seen.size(), (size_t)(kThreads * kEach));
    EXPECT_TRUE(WaitForData(main, cmd_marketprev100, kThreads * kEach, 120000));
}

TEST_F(CommThread, QueueFlagsDropSameCommandAndWindowAndPushToFront) {
    testkit::RecorderWindow first, second;
    char a1[] = "a1", b1[] = "b1", a2[] = "a2", front[] = "front";
    // Queued before the thread runs, so the order on the wire is the queue's order.
    ASSERT_EQ(quorSocketRequest(first.hwnd(), cmd_listsort, a1, 2, 0), 1);
    ASSERT_EQ(quorSocketRequest(second.hwnd(), cmd_listsort, b1, 2, 0), 1);
    ASSERT_EQ(quorSocketRequest(first.hwnd(), cmd_listsort, a2, 2, 1), 1);         // drops a1 only
    ASSERT_EQ(quorSocketRequest(first.hwnd(), cmd_minutedata, front, 5, 0x10), 1); // jumps the queue
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_TRUE(server.WaitFor([](const std::vector<quotesim::Frame>& frames) {
        return std::count_if(frames.begin(), frames.end(), [](const quotesim::Frame& f) {
                   return f.header.command == cmd_listsort || f.header.command == cmd_minutedata;
               }) >= 3;
    }));
    std::vector<std::string> sent;
    for (const auto& f : server.Received())
        if (f.header.command == cmd_listsort || f.header.command == cmd_minutedata) sent.push_back(f.payload);
    EXPECT_EQ(sent, (std::vector<std::string>{"front", "b1", "a2"}));
    ASSERT_TRUE(WaitForData(first, cmd_listsort));
    ASSERT_TRUE(WaitForData(second, cmd_listsort));
    ReleaseBlocks(first);
    ReleaseBlocks(second);
}

TEST_F(CommThread, OutageReportsOnceThenLogsInAgainAndPingsAtOnce) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    server.SetRefuseConnections(true);
    server.DropConnections();
    ASSERT_TRUE(main.WaitFor(WM_STATUS_TEXT, 1, 10000));
    // Several more failed attempts, each after a wait, before the server is back.
    const int reads = g_clockReads;
    ASSERT_TRUE(testkit::PumpUntil([&] { return g_clockReads >= reads + 3 && g_retryWaits >= 3; }, 10000));
    server.SetRefuseConnections(false);
    ASSERT_TRUE(main.WaitFor(WM_RELOGIN_REPLY, 1, 10000));
    ASSERT_TRUE(server.WaitFor([](const std::vector<quotesim::Frame>& frames) {
        return frames.back().header.command == cmd_activeping && frames.back().session > 1;
    }, 10000)) << "a keep-alive follows the re-login at once";

    const auto status = Only(main, WM_STATUS_TEXT);
    ASSERT_EQ(status.size(), 2u) << "one report per outage";
    EXPECT_EQ(status[0].wParam, QUOR_STATUS_CONNECTION_LOST);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[0].lParam), L"连接中断，请检查网络设置！");
    EXPECT_EQ(status[1].wParam, QUOR_STATUS_CONNECTION_RESTORED);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[1].lParam), L"用户重新登录成功。");
    EXPECT_STREQ(connection.m_status, L"用户重新登录成功。");

    std::vector<quotesim::Frame> logins;
    for (const auto& f : server.Received())
        if (f.header.command == cmd_userlogon) logins.push_back(f);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].payload, logins[0].payload) << "the same login block again";
    EXPECT_EQ(logins[1].header.window, 0u);

    const auto relogin = Only(main, WM_RELOGIN_REPLY);
    char* reply = reinterpret_cast<char*>(relogin[0].lParam);
    ASSERT_EQ(quor_memory_size(reply), (long)kLoginReplySize) << "a block of its own for the receiver";
    for (size_t i = 4; i < kLoginReplySize; ++i) ASSERT_EQ(reply[i], (char)(i * 13)) << i;
    ASSERT_TRUE(WaitForData(main, cmd_activeping));
    EXPECT_EQ(quor_memory_size(reinterpret_cast<char*>(Only(main, WM_SOCKET_DATA).back().lParam)),
              (long)kActivePingReplySize);

    // The posted reply and texts outlive the thread that posted them; the reply is the receiver's.
    quorSocketExit();
    for (size_t i = 4; i < kLoginReplySize; ++i) ASSERT_EQ(reply[i], (char)(i * 13)) << i;
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[1].lParam), L"用户重新登录成功。");
    quor_memory_release(reply);
}

// What the main frame was posted stays readable after the thread has ended and its connection
// has been destroyed.
TEST_F(CommThread, ReloginRefusedEndsTheThreadWithTheServersReason) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    server.SetLoginStatus(3);
    server.DropConnections();
    ASSERT_TRUE(quorSocketThreadEnded(10000));
    EXPECT_EQ(connection.m_socket, INVALID_SOCKET);
    ASSERT_TRUE(main.WaitFor(WM_STATUS_TEXT, 2, 10000));
    const auto status = Only(main, WM_STATUS_TEXT);
    ASSERT_EQ(status.size(), 2u) << "the loss of the line, then why it does not come back";
    EXPECT_EQ(status[0].wParam, QUOR_STATUS_CONNECTION_LOST);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[0].lParam), L"连接中断，请检查网络设置！");
    EXPECT_EQ(status[1].wParam, QUOR_STATUS_CONNECTION_LOST);
    memset(connection.m_status, 0, sizeof connection.m_status);   // the sender's own copy changes
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[1].lParam), L" 用户重新登录失败，输入密码错误，请重新输入！");
    EXPECT_EQ(connection.m_kicked, kSessionAccountRefused) << "the main frame tells the user";
    EXPECT_EQ(main.Count(WM_RELOGIN_REPLY), 0u);
}

// A re-login that the server answers with a status of its own trouble, or after frames that are
// not the answer, is tried again (the status line saying why) until it succeeds; the session
// never ends for it.
TEST_F(CommThread, ReloginAnsweredBadlyIsTriedAgainUntilItSucceeds) {
    struct Case {
        const char* what;
        void (*spoil)(quotesim::Server& server);
        const wchar_t* saysMeanwhile;   // null: the first attempt succeeds
    };
    const Case cases[] = {
        {"file read failure", [](quotesim::Server& s) { s.SetLoginStatus(8); },
         L" 用户重新登录失败，文件读取失败，请稍候重试！"},
        {"version not taken", [](quotesim::Server& s) { s.SetLoginStatus(9); },
         L" 用户重新登录失败，系统版本不匹配，请联系客服！"},
        {"a status without a text", [](quotesim::Server& s) { s.SetLoginStatus(4); },
         L" 用户重新登录失败，发现网络问题，请联系客服！"},
        {"frames ahead of the reply", [](quotesim::Server& s) { s.SetFramesBeforeLoginReply(cmd_publishmarket, 3); },
         nullptr},
    };
    ASSERT_EQ(quorSocketInit(&connection), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::PumpPending();
        ReleaseBlocks(main);
        const size_t logins = server.CountReceived(cmd_userlogon);
        c.spoil(server);
        server.DropConnections();
        if (c.saysMeanwhile) {
            ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, logins + 3, 10000)) << "attempts go on";
            EXPECT_FALSE(quorSocketThreadEnded(0));
            server.SetLoginStatus(0);
        }
        ASSERT_TRUE(main.WaitFor(WM_RELOGIN_REPLY, 1, 10000));
        server.SetFramesBeforeLoginReply(0, 0);
        const auto status = Only(main, WM_STATUS_TEXT);
        std::vector<std::wstring> texts;
        for (const auto& m : status) texts.push_back(reinterpret_cast<const wchar_t*>(m.lParam));
        std::vector<std::wstring> expected = {L"连接中断，请检查网络设置！"};
        if (c.saysMeanwhile) expected.push_back(c.saysMeanwhile);
        expected.push_back(L"用户重新登录成功。");
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(status.back().wParam, QUOR_STATUS_CONNECTION_RESTORED);
        EXPECT_EQ(connection.m_kicked, 0);
        for (const auto& m : Only(main, WM_SOCKET_DATA))
            EXPECT_NE(m.wParam, cmd_publishmarket) << "the frames ahead of the reply are passed over";
        ReleaseBlocks(main);
    }
}

// A server that takes the keep-alive and never answers it (silent on an open connection, or
// accepting connections and answering nothing): the link is reported lost and logged in again,
// and comes back once the server answers.
TEST_F(CommThread, KeepAliveUnansweredDropsTheLinkAndLogsInAgain) {
    quorSocketTestHooks hooks = {&TestClock, 20, &CountRetryWait, nullptr, 300};
    quorSocketSetTestHooks(&hooks);
    const int reads = g_clockReads;
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_TRUE(testkit::PumpUntil([&] { return g_clockReads > reads; }, 10000)) << "minute 7 seen";
    server.SetWithholdReplies(true);
    g_minute = 8;
    ASSERT_TRUE(server.WaitForCommand(cmd_activeping, 1, 10000));
    ASSERT_TRUE(main.WaitFor(WM_STATUS_TEXT, 1, 10000)) << "the silence is reported";
    EXPECT_EQ(Only(main, WM_STATUS_TEXT)[0].wParam, QUOR_STATUS_CONNECTION_LOST);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(Only(main, WM_STATUS_TEXT)[0].lParam), L"连接中断，请检查网络设置！");
    hooks.keepAliveAnswerMs = 0;   // the answers after the recovery have the default bound
    quorSocketSetTestHooks(&hooks);
    ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, 2, 10000)) << "a re-login on a new connection";
    EXPECT_EQ(server.AcceptedSessions(), 2);
    server.SetWithholdReplies(false);
    ASSERT_TRUE(main.WaitFor(WM_RELOGIN_REPLY, 1, 30000));
    const auto status = Only(main, WM_STATUS_TEXT);
    EXPECT_EQ(status.size(), 2u) << "one report per outage";
    EXPECT_EQ(status.back().wParam, QUOR_STATUS_CONNECTION_RESTORED);
}

TEST_F(CommThread, SessionEndedByTheServerEndsTheThread) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_TRUE(server.WaitForOpenSessions(1));
    ASSERT_EQ(server.Kick(), 1);
    ASSERT_TRUE(main.WaitFor(WM_STATUS_TEXT, 1, 10000));
    ASSERT_TRUE(quorSocketThreadEnded(10000));
    EXPECT_EQ(connection.m_kicked, 1);
    EXPECT_EQ(connection.m_socket, INVALID_SOCKET);
    EXPECT_EQ(main.messages().back().wParam, QUOR_STATUS_CONNECTION_LOST);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(main.messages().back().lParam), L"您的账户在另一地点登录，您被迫下线！");
    EXPECT_TRUE(server.WaitForOpenSessions(0));

    // The program stays up and its windows go on asking: the ended session holds none of it.
    const long blocks = quor_memory_live_blocks();
    char late[] = "late";
    EXPECT_EQ(quorSocketRequest(nullptr, cmd_listsort, late, 4, 0), 0);
    EXPECT_EQ(quorSocketRequest(nullptr, cmd_listsort, late, 4, 0x10), 0);
    EXPECT_EQ(quor_memory_live_blocks(), blocks);
    // The thread of a new session takes requests again.
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_EQ(quorSocketRequest(nullptr, cmd_listsort, late, 4, 0), 1);
    ASSERT_TRUE(server.WaitForCommand(cmd_listsort, 1, 10000));
    EXPECT_EQ(server.CountReceived(cmd_listsort), 1u);
}

TEST_F(CommThread, KeepAliveGoesOutWhenTheLocalMinuteChanges) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    char one[] = "1", two[] = "2";
    ASSERT_EQ(quorSocketRequest(nullptr, cmd_listsort, one, 1, 0), 1);
    ASSERT_TRUE(server.WaitForCommand(cmd_listsort, 1));
    EXPECT_EQ(server.CountReceived(cmd_activeping), 0u) << "no keep-alive while the minute stands";

    g_minute = 8;
    ASSERT_TRUE(server.WaitForCommand(cmd_activeping, 1, 10000));
    ASSERT_EQ(quorSocketRequest(nullptr, cmd_listsort, two, 1, 0), 1);
    ASSERT_TRUE(server.WaitForCommand(cmd_listsort, 2));
    EXPECT_EQ(server.CountReceived(cmd_activeping), 1u) << "one keep-alive per minute";
    const auto frames = server.Received();
    const auto ping = std::find_if(frames.begin(), frames.end(),
                                   [](const quotesim::Frame& f) { return f.header.command == cmd_activeping; });
    EXPECT_EQ(ping->payload, std::string(4, '\0'));
    EXPECT_EQ(ping->header.window, 0u);
    ASSERT_TRUE(WaitForData(main, cmd_activeping));
}

// Shutdown while a re-login waits for a reply that never comes: the thread ends by itself and
// closes its connection, rather than being abandoned or killed inside the wait.
TEST_F(CommThread, ExitEndsTheThreadWhileTheServerWithholdsTheLoginReply) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    server.SetWithholdReplies(true);
    server.DropConnections();
    ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, 2, 10000));
    quorSocketExit();
    EXPECT_EQ(connection.m_socket, INVALID_SOCKET);
    EXPECT_TRUE(server.WaitForOpenSessions(0));
}

TEST_F(CommThread, ReloginWithoutReplyWaitsBeforeTheNextAttempt) {
    ASSERT_EQ(quorSocketInit(&connection), 1);
    server.SetHangUpOnLogin(true);
    server.DropConnections();
    // Initial login, then three re-logins: the first two went unanswered and each was followed
    // by a wait (the connects themselves succeeded, so nothing else waited).
    ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, 4, 10000));
    EXPECT_GE(g_retryWaits.load(), 2);
    server.SetHangUpOnLogin(false);
    ASSERT_TRUE(main.WaitFor(WM_RELOGIN_REPLY, 1, 10000));
    const auto status = Only(main, WM_STATUS_TEXT);
    ASSERT_EQ(status.size(), 2u) << "the loss while no login was answered, then the recovery";
    EXPECT_EQ(status[0].wParam, QUOR_STATUS_CONNECTION_LOST);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(status[0].lParam), L"连接中断，请检查网络设置！");
    EXPECT_EQ(status[1].wParam, QUOR_STATUS_CONNECTION_RESTORED);
}

// Shutdown while the reconnect waits for a name lookup that does not answer: the lookup is left
// behind, the thread ends, and the next start runs one new thread.
TEST_F(CommThread, ExitEndsTheThreadInsideAStalledNameLookup) {
    ::ResetEvent(g_lookupEntered.get());
    ::ResetEvent(g_lookupReleased.get());
    quorSocketTestHooks hooks = {&TestClock, 20, &CountRetryWait, &StalledLookup};
    quorSocketSetTestHooks(&hooks);
    strcpy(connection.m_info.host, "quotes.test");   // reached by name from now on
    ASSERT_EQ(quorSocketInit(&connection), 1);
    ASSERT_TRUE(server.WaitForOpenSessions(1));
    server.DropConnections();
    ASSERT_EQ(::WaitForSingleObject(g_lookupEntered.get(), 10000), WAIT_OBJECT_0);

    EXPECT_TRUE(ExitReturnsWithin(3000)) << "the shutdown budget of the main frame";
    EXPECT_TRUE(CommThreadHasEnded()) << "the thread ended rather than being abandoned";
    EXPECT_TRUE(quorSocketThreadEnded(0));

    // A new start runs one thread, which logs in by name once the lookup answers again.
    g_commThreadId = 0;
    ASSERT_EQ(quorSocketInit(&connection), 1);
    EXPECT_EQ(quorSocketInit(&connection), 0) << "never a second thread";
    ::SetEvent(g_lookupReleased.get());
    EXPECT_TRUE(main.WaitFor(WM_RELOGIN_REPLY, 1, 10000));
}

// quorSocketExit returns within the main frame's shutdown budget whatever the thread is doing,
// and the thread has ended when it returns. Each state would otherwise hold the thread for
// longer: a minute between reconnects, the 5 s receive time-out, or a lookup without end.
TEST(CommThreadExit, ReturnsPromptlyInEveryStateOfTheThread) {
    commtest::WinSock winsock;
    struct Case {
        const char* what;
        void (*enter)(quotesim::Server& server, quorSocket& connection);
    };
    const Case cases[] = {
        {"idle", [](quotesim::Server&, quorSocket&) {}},
        {"pausing between reconnect attempts",
         [](quotesim::Server& server, quorSocket&) {
             server.SetRefuseConnections(true);
             server.DropConnections();
             ASSERT_TRUE(testkit::PumpUntil([] { return g_retryWaits >= 1; }, 10000));
         }},
        {"waiting for a login reply that is withheld",
         [](quotesim::Server& server, quorSocket&) {
             server.SetWithholdReplies(true);
             server.DropConnections();
             ASSERT_TRUE(server.WaitForCommand(cmd_userlogon, 2, 10000));
         }},
        {"inside a frame that stops halfway",
         [](quotesim::Server& server, quorSocket&) {
             const std::string frame = quotesim::BuildFrame(cmd_publishmarket, std::string(400, 'x'), 0, false);
             ASSERT_TRUE(server.SendRaw(frame.substr(0, 40)));
         }},
        {"inside a name lookup that does not answer",
         [](quotesim::Server& server, quorSocket& connection) {
             strcpy(connection.m_info.host, "quotes.test");   // the reconnect looks the name up
             server.DropConnections();
             ASSERT_EQ(::WaitForSingleObject(g_lookupEntered.get(), 10000), WAIT_OBJECT_0);
         }},
        {"ended by itself after the session was taken over",
         [](quotesim::Server& server, quorSocket&) {
             ASSERT_EQ(server.Kick(), 1);
             ASSERT_TRUE(quorSocketThreadEnded(10000));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_retryWaits = 0;
        g_commThreadId = 0;
        ::ResetEvent(g_lookupEntered.get());
        ::ResetEvent(g_lookupReleased.get());
        quorSocketTestHooks hooks = {&TestClock, 60000, &CountRetryWait, &StalledLookup};
        quorSocketSetTestHooks(&hooks);
        commtest::EchoProvider echo;
        quotesim::Server server(&echo);
        ASSERT_TRUE(server.Start());
        quorSocket connection;
        ASSERT_TRUE(commtest::ConnectAndLogin(connection, commtest::DirectTo(server.port())));
        testkit::RecorderWindow main;
        quorMainFrameSocketComm(main.hwnd());
        ASSERT_EQ(quorSocketInit(&connection), 1);
        ASSERT_TRUE(server.WaitForOpenSessions(1));
        ASSERT_TRUE(testkit::PumpUntil([] { return g_commThreadId.load() != 0; }, 10000));
        c.enter(server, connection);

        EXPECT_TRUE(ExitReturnsWithin(3000));
        EXPECT_TRUE(CommThreadHasEnded());
        EXPECT_EQ(connection.m_socket, INVALID_SOCKET);
        quorMainFrameSocketComm(nullptr);
        ::SetEvent(g_lookupReleased.get());
    }
    quorSocketSetTestHooks(nullptr);
}

}  // namespace
