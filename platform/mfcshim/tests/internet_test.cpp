// The internet session against a real HTTP server on loopback (started by
// run_with_http_server.sh, port in CORVANE_HTTP_PORT) and against a server that never answers.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "AfxSocket.h"
#include "test_print.h"
#include "CInternetSession.h"
#include "unique_handle.h"

namespace {

CString Url(const wchar_t* path) {
    const char* port = getenv("CORVANE_HTTP_PORT");
    CString url;
    url.Format(L"http://127.0.0.1:%S%s", port ? port : "0", path);
    return url;
}

class InternetSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("CORVANE_HTTP_PORT"), nullptr) << "run through run_with_http_server.sh";
        ASSERT_TRUE(AfxSocketInit());
    }
};

TEST_F(InternetSession, ReadsAPageFromTheServer) {
    CInternetSession session;
    ASSERT_NE(session.m_hSession, nullptr);
    ASSERT_TRUE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000));
    DWORD timeout = 0;
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT, timeout));
    EXPECT_EQ(timeout, 3000u);

    CInternetFile* file = session.OpenURL(Url(L"/serverlist.txt"));
    ASSERT_NE(file, nullptr) << GetLastError();
    EXPECT_EQ(file->GetStatusCode(), 200u);
    CStringA body;
    ASSERT_TRUE(file->ReadAll(body));
    delete file;
    // The page is in code page 936, as the vendor's server sends it.
    EXPECT_EQ(CString(body), L"<a,b,127.0.0.1,7709><c,d,服务器,7710>\n第二行\n");
}

TEST_F(InternetSession, ReadsLinesInTheAnsiCodePage) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"/serverlist.txt"));
    ASSERT_NE(file, nullptr) << GetLastError();
    CString line;
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, L"<a,b,127.0.0.1,7709><c,d,服务器,7710>");
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_EQ(line, L"第二行");
    EXPECT_FALSE(file->ReadString(line));
    delete file;
}

TEST_F(InternetSession, BodyLargerThanTheBoundIsRefused) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"/serverlist.txt"));
    ASSERT_NE(file, nullptr);
    CStringA body;
    EXPECT_FALSE(file->ReadAll(body, 10));
    EXPECT_LE(body.GetLength(), 10);
    delete file;
}

TEST_F(InternetSession, MissingPageReportsItsStatus) {
    CInternetSession session;
    CInternetFile* file = session.OpenURL(Url(L"/missing.txt"));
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
    ASSERT_EQ(listen(listener, 4), 0);
    int len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    CString url;
    url.Format(L"http://127.0.0.1:%d/serverlist.txt", ntohs(addr.sin_port));
    CInternetFile* file = reinterpret_cast<CInternetFile*>(1);
    DWORD error = 0;
    quor::unique_event done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread client([&] {
        CInternetSession session;
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 500);
        session.SetOption(INTERNET_OPTION_SEND_TIMEOUT, 500);
        session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500);
        file = session.OpenURL(url);
        error = GetLastError();
        delete file;
        SetEvent(done.get());
    });
    // A hang guard, not a timing requirement: the session must give up on its own.
    DWORD waited = WaitForSingleObject(done.get(), 60000);
    closesocket(listener);
    if (waited != WAIT_OBJECT_0) {
        client.detach();
        FAIL() << "the request hung on a silent server";
    }
    client.join();
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

}  // namespace
