// The internet session against a real HTTP server on loopback (the test kit's HTTP fixture,
// serving pages the tests write) and against servers that are gone or never answer.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "AfxSocket.h"
#include "test_print.h"
#include "CInternetSession.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

// Two lines, each ended by a newline, with Chinese text in both so that a wrong code page shows up
// in whole-page and line-by-line reading alike.
const wchar_t kServerList[] = L"<a,b,127.0.0.1,7709><c,d,服务器,7710>\n第二行\n";

CString Url(const wchar_t* path) { return CString(testkit::HttpUrl(path).c_str()); }

// Text in code page 936, as the vendor's server sends its pages.
std::string Gbk(const wchar_t* text) {
    // The length -1 makes the count include the terminating zero: two Chinese characters give n =
    // 5 and a string of 4 bytes. A failed conversion gives 0 and an empty string.
    int n = WideCharToMultiByte(936, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    // Writes n bytes, the last of them a zero that falls on the string's own terminator.
    if (n > 1) WideCharToMultiByte(936, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

class InternetSession : public ::testing::Test {
protected:
    // Runs before each test, and a failed assertion here keeps the test body from running. The
    // server list is written anew each time, so every test starts from the same page.
    void SetUp() override {
        ASSERT_NE(testkit::HttpPort(), 0) << "run through the HTTP fixture (corvane_test ... HTTP)";
        ASSERT_TRUE(AfxSocketInit());
        ASSERT_TRUE(testkit::WriteHttpFile(L"serverlist.txt", Gbk(kServerList)));
    }
};

TEST_F(InternetSession, ReadsAPageFromTheServer) {
    CInternetSession session;
    ASSERT_NE(static_cast<HINTERNET>(session), nullptr);
    ASSERT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000));
    DWORD timeout = 0;
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT, timeout));
    EXPECT_EQ(timeout, 3000u);

    // The caller owns the returned file and deletes it while the session still exists.
    CInternetFile* file = session.OpenURL(Url(L"serverlist.txt"));
    ASSERT_NE(file, nullptr) << GetLastError();
    EXPECT_EQ(file->GetStatusCode(), 200u);
    CStringA body;
    ASSERT_TRUE(file->ReadAll(body));
    delete file;
    // ReadAll delivers the bytes as sent; the conversion to wide text happens here, through the
    // ANSI code page.
    EXPECT_EQ(CString(body), kServerList);
}

TEST_F(InternetSession, ReadsLinesInTheAnsiCodePage) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"serverlist.txt"));
    ASSERT_NE(file, nullptr) << GetLastError();
    CString line;
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, L"<a,b,127.0.0.1,7709><c,d,服务器,7710>");
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, L"第二行");
    // The line ends are stripped, and the newline that closes the second line does not begin an
    // empty third one.
    EXPECT_FALSE(file->ReadString(line));
    delete file;
}

TEST_F(InternetSession, BodyLargerThanTheBoundIsRefused) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"serverlist.txt"));
    ASSERT_NE(file, nullptr);
    CStringA body;
    // The page is longer than 10 bytes, so the read is refused; whatever was stored by then must
    // still respect the bound.
    EXPECT_FALSE(file->ReadAll(body, 10));
    EXPECT_LE(body.GetLength(), 10);
    delete file;
}

TEST_F(InternetSession, PageWrittenDuringTheTestIsServed) {
    CInternetSession session;
    // Returns 0 when the page could not be opened and 1 when its body could not be read. Neither
    // is an HTTP status, so a failed comparison shows which step went wrong.
    auto status = [&](const wchar_t* path, CStringA* body) {
        std::unique_ptr<CInternetFile> file(session.OpenURL(Url(path)));
        if (!file) return 0u;
        if (body && !file->ReadAll(*body)) return 1u;
        return static_cast<unsigned>(file->GetStatusCode());
    };
    // Asked before the page is written, so the later 200 shows that the server picked up the new
    // file. The page must not exist when the test starts.
    EXPECT_EQ(status(L"news/today.html", nullptr), 404u);
    ASSERT_TRUE(testkit::WriteHttpFile(L"news/today.html", "<html>quote</html>"));
    CStringA body;
    EXPECT_EQ(status(L"news/today.html", &body), 200u);
    EXPECT_EQ(body, "<html>quote</html>");
}

TEST_F(InternetSession, MissingPageReportsItsStatus) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"missing.txt"));
    // An HTTP error is still an answer: the file object exists and carries the status, unlike a
    // failed connection, which gives null.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetStatusCode(), 404u);
    delete file;
}

TEST_F(InternetSession, NobodyListeningIsAnError) {
    // A port that was free a moment ago.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0, so the system picks a free one and getsockname reads it back. Closing
    // the socket leaves that port with no listener.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    int len = sizeof(addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    closesocket(s);

    CInternetSession session;
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000);
    CString url;
    url.Format(L"http://127.0.0.1:%d/", ntohs(addr.sin_port));
    CInternetFile* file = session.OpenURL(url);
    EXPECT_EQ(file, nullptr);
    // Read before anything else can overwrite the thread's last error.
    EXPECT_NE(GetLastError(), 0u);
    delete file;
}

TEST_F(InternetSession, ServerThatNeverAnswersTimesOut) {
    // Accepts the connection and then says nothing.
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // There is no accept call. The system completes the connection from the backlog, so the client
    // connects and then waits for a reply, which brings the receive timeout into play.
    ASSERT_EQ(listen(listener, 4), 0);
    int len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    CString url;
    url.Format(L"http://127.0.0.1:%d/serverlist.txt", ntohs(addr.sin_port));
    // Starts as a non-null value so that the null checked at the end must have come from OpenURL.
    CInternetFile* file = reinterpret_cast<CInternetFile*>(1);
    DWORD error = 0;
    quor::unique_event done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread client([&] {
        CInternetSession session;
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 500);
        session.SetOption(INTERNET_OPTION_SEND_TIMEOUT, 500);
        session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500);
        file = session.OpenURL(url);
        // The last error belongs to the thread that made the call, so it is copied here on the
        // client thread, directly after the request.
        error = GetLastError();
        delete file;
        SetEvent(done.get());
    });
    // A hang guard, not a timing requirement: the session must give up on its own.
    DWORD waited = WaitForSingleObject(done.get(), 60000);
    // Closed only after the wait, so that the client meets silence and not a broken connection.
    closesocket(listener);
    if (waited != WAIT_OBJECT_0) {
        client.detach();
        FAIL() << "the request hung on a silent server";
    }
    // Joining first makes the client's writes to file and error visible to the checks below.
    client.join();
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

}  // namespace
