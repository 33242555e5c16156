#pragma once
// One login attempt against a quote server as the login dialog runs it, without the dialog: the
// worker on this thread over its own connection, prompts answered (and kept), the payload bytes
// the server sent counted. Used by the end-to-end tests and the login benchmark.
#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "LoginWorker.h"
#include "ServerExchange.h"
#include "unique_handle.h"

class QuietHost : public LoginHost {
public:
    int answer = IDOK;
    std::vector<std::wstring> prompts;
    int updaterStarts = 0;
    int Prompt(const std::wstring& text, bool) override {
        prompts.push_back(text);
        return answer;
    }
    bool StartUpdater() override {
        ++updaterStarts;
        return true;
    }
    void EndProgram() override {}
};

// Counts the exchanges and the payload bytes the server sends.
class CountingExchange : public ServerExchange {
public:
    explicit CountingExchange(ServerExchange& inner) : m_inner(inner) {}
    const char* Exchange(unsigned long& command, const void* payload, unsigned long length, unsigned long minimumReply,
                         unsigned long& replyLength) override {
        const char* reply = m_inner.Exchange(command, payload, length, minimumReply, replyLength);
        if (reply) bytes += replyLength;
        ++exchanges;
        return reply;
    }
    unsigned long long bytes = 0;
    int exchanges = 0;

private:
    ServerExchange& m_inner;
};

struct LoginAttempt {
    quorSocket socket;
    QuietHost host;
    LoginProgress progress;
    quor::unique_event cancel{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    char request[113] = {};
    tagNetConnInfo info = {};
    unsigned long long bytes = 0;
    int exchanges = 0;

    // Logs in on 127.0.0.1:port; the connection is closed afterwards. True on success.
    bool Run(uint16_t port, const char* user = kVisitorUser, const char* password = kVisitorPassword) {
        buildLoginRequest(request, user, password);
        SocketExchange exchange(socket, nullptr);
        CountingExchange counting(exchange);
        strcpy(info.host, "127.0.0.1");
        info.port = port;
        LoginJob job;
        job.host = &host;
        job.progress = &progress;
        job.cancelEvent = cancel.get();
        job.request = request;
        job.server = &counting;
        job.connect = [this] { return socket.connect_server(&info) != 0; };
        loginSessionRoutine(job);
        socket.close();
        bytes = counting.bytes;
        exchanges = counting.exchanges;
        return progress.Succeeded();
    }
};

// WinSock for the life of a test or a benchmark.
struct WinSockScope {
    WinSockScope() {
        WSADATA d;
        WSAStartup(MAKEWORD(2, 2), &d);
    }
    ~WinSockScope() { WSACleanup(); }
};

// Logs in as the visitor on `socket` as the terminal does before its communication thread starts:
// the login block stays in socket.m_login for the automatic re-logins and the connection stays
// open. True on success.
inline bool LogInConnected(quorSocket& socket, uint16_t port) {
    QuietHost host;
    LoginProgress progress;
    quor::unique_event cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    buildLoginRequest(socket.m_login, kVisitorUser, kVisitorPassword);
    tagNetConnInfo info = {};
    strcpy(info.host, "127.0.0.1");
    info.port = port;
    SocketExchange exchange(socket, nullptr);
    LoginJob job;
    job.host = &host;
    job.progress = &progress;
    job.cancelEvent = cancel.get();
    job.request = socket.m_login;
    job.server = &exchange;
    job.connect = [&] { return socket.connect_server(&info) != 0; };
    loginSessionRoutine(job);
    return progress.Succeeded();
}
