#pragma once
// Shared fixture pieces of the tests that talk to quotesim through quorsocketcomm: WinSock start-up, a quotesim server on a
// loopback port, settings that point at it, and a client logged in to it.
#include "quotesim.h"   // WinSock 2 before <windows.h>
#include "quormemoryfactory.h"
#include "quormessages.h"
#include "quorsocketcomm.h"
#include "testkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace commtest {

struct WinSock {
    WinSock() { WSADATA d; ::WSAStartup(MAKEWORD(2, 2), &d); }
    ~WinSock() { ::WSACleanup(); }
};

inline tagNetConnInfo DirectTo(uint16_t port) {
    tagNetConnInfo info = {};
    strcpy(info.host, "127.0.0.1");
    info.port = port;
    return info;
}

// The visitor's 113-byte login block, which quotesim's accounts accept.
inline std::string LoginBlock() {
    std::string block(kLoginRequestSize, '\0');
    strcpy(&block[0], quotesim::kVisitorUser);
    strcpy(&block[16], quotesim::kVisitorPassword);
    strcpy(&block[96], "tarnwheel");
    block[112] = 1;
    return block;
}

// Connects `client` to the server and logs in synchronously, as the main program does.
inline ::testing::AssertionResult ConnectAndLogin(quorSocket& client, tagNetConnInfo info) {
    if (!client.connect_server(&info)) return ::testing::AssertionFailure() << "connect: " << client.m_error;
    const std::string login = LoginBlock();
    memcpy(client.m_login, login.data(), login.size());
    unsigned long command = cmd_userlogon, length = 0;
    char* reply = client.send_command(command, client.m_login, kLoginRequestSize, kLoginReplySize, length, nullptr);
    if (!reply) return ::testing::AssertionFailure() << "no login reply";
    uint32_t status;
    memcpy(&status, reply, 4);
    if (command != cmd_userlogon || status != 0)
        return ::testing::AssertionFailure() << "login reply command " << command << " status " << status;
    return ::testing::AssertionSuccess();
}

// Logs in and starts the communication thread with `mainFrame` taking the window-0 frames, as
// the main program does after its login; StopCommThread undoes it.
inline ::testing::AssertionResult StartCommThread(quorSocket& client, uint16_t port, HWND mainFrame) {
    ::testing::AssertionResult login = ConnectAndLogin(client, DirectTo(port));
    if (!login) return login;
    quorMainFrameSocketComm(mainFrame);
    if (quorSocketInit(&client) != 1) return ::testing::AssertionFailure() << "quorSocketInit";
    return ::testing::AssertionSuccess();
}

inline void StopCommThread() {
    quorSocketExit();
    quorMainFrameSocketComm(nullptr);
    testkit::PumpPending();
}

// Releases every data block a recorder was given, as a receiving window must.
inline void ReleaseBlocks(testkit::RecorderWindow& window) {
    for (const auto& m : window.messages())
        if (m.msg == WM_SOCKET_DATA) {
            char* block = reinterpret_cast<char*>(m.lParam);
            quor_memory_release(block);
        }
    window.Clear();
}

// Answers every data request (commands 0x20000 and up, code lists aside) with its own payload
// reversed, so a test can tell the reply from the request.
class EchoProvider : public quotesim::PayloadProvider {
public:
    bool Reply(uint32_t command, const std::string& request, std::string* reply) override {
        if (command == cmd_codelist || command < 0x20000) return false;
        reply->assign(request.rbegin(), request.rend());
        return true;
    }
};

}  // namespace commtest
