// The connection: dialling (direct or through a proxy), the proxy handshakes, and the framing.
#include "quorsocketcomm.h"

#include <ws2tcpip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "commstate.h"
#include "framezlib.h"

namespace {

// Guards every change of a connection's handle against abort() on another thread. Handles change
// only when a connection opens or closes, so one lock for all connections costs nothing.
quor::critical_section& HandleLock() {
    static quor::critical_section lock;
    return lock;
}

constexpr DWORD kIoTimeoutMs = 5000;        // connect, send and receive each give up after this
constexpr DWORD kSliceMs = 50;              // how often a blocking wait looks at the stop request
constexpr int kHttpReplyMax = 4095;         // bound on the HTTP proxy's reply head

// Waits until the socket is readable (read) or writable (write); false on time-out, error or stop.
bool WaitSocket(SOCKET s, bool read, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (quorcomm::StopRequested()) return false;
        ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        DWORD slice = (DWORD)std::min<ULONGLONG>(deadline - now, kSliceMs);
        fd_set set, errors;
        FD_ZERO(&set);
        FD_ZERO(&errors);
        FD_SET(s, &set);
        FD_SET(s, &errors);
        timeval tv = {(long)(slice / 1000), (long)(slice % 1000) * 1000};
        int r = ::select(0, read ? &set : nullptr, read ? nullptr : &set, &errors, &tv);
        if (r == SOCKET_ERROR) return false;
        if (r > 0) return FD_ISSET(s, &set) != 0 || FD_ISSET(s, &errors) != 0;
    }
}

// Bounded copy of a fixed text field that may lack its terminator.
void CopyField(char* out, size_t outSize, const char* in, size_t inSize) {
    size_t n = strnlen(in, inSize);
    n = std::min(n, outSize - 1);
    memcpy(out, in, n);
    out[n] = 0;
}

constexpr DWORD kLookupTimeoutMs = 10000;   // a name not resolved by then counts as unresolvable

bool SystemLookup(const char* host, in_addr* out) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

// One name lookup, run on a thread of its own: the system's lookup has no time-out and cannot be
// interrupted, so the connection waits for it only as long as it wants to (the time-out, or a
// stop request) and then leaves it behind. The asker and the lookup thread each hold a
// reference; whichever lets go last frees it.
class NameLookup {
public:
    // A name that resolves within the time-out and before a stop request; false otherwise.
    static bool Resolve(const char* host, in_addr* out) {
        NameLookup* lookup = new (std::nothrow) NameLookup(host);
        if (!lookup || !lookup->done_) {
            delete lookup;
            return false;
        }
        quor::unique_thread thread(::CreateThread(nullptr, 0, &NameLookup::Run, lookup, 0, nullptr));
        if (!thread) {
            delete lookup;
            return false;
        }
        HANDLE wake[2] = {lookup->done_.get(), quorcomm::StopEvent()};
        const DWORD signalled = ::WaitForMultipleObjects(wake[1] ? 2 : 1, wake, FALSE, kLookupTimeoutMs);
        const bool found = signalled == WAIT_OBJECT_0 && lookup->found_;
        if (found) *out = lookup->address_;
        lookup->Release();
        return found;
    }

private:
    explicit NameLookup(const char* host)
        : resolve_(quorcomm::NameResolver() ? quorcomm::NameResolver() : &SystemLookup),
          done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        CopyField(host_, sizeof host_, host, sizeof host_ - 1);
    }
    static DWORD WINAPI Run(void* parameter) {
        NameLookup* lookup = static_cast<NameLookup*>(parameter);
        lookup->found_ = lookup->resolve_(lookup->host_, &lookup->address_);
        ::SetEvent(lookup->done_.get());
        lookup->Release();
        return 0;
    }
    void Release() {
        if (refs_.fetch_sub(1) == 1) delete this;
    }

    std::atomic<int> refs_{2};
    bool (*resolve_)(const char*, in_addr*);
    char host_[65];
    quor::unique_event done_;
    in_addr address_ = {};
    bool found_ = false;
};

// A dotted IPv4 address or the first address of the name; false when it cannot be resolved.
bool ResolveIPv4(const char* host, in_addr* out) {
    if (!host || !*host) return false;
    unsigned long a = ::inet_addr(host);
    if (a != INADDR_NONE || strcmp(host, "255.255.255.255") == 0) {
        out->s_addr = a;
        return true;
    }
    return NameLookup::Resolve(host, out);
}

}  // namespace

quorSocket::quorSocket() : m_socket(INVALID_SOCKET) {
    memset(&m_info, 0, sizeof m_info);
    memset(m_reserved, 0, sizeof m_reserved);
    m_kicked = 0;
    memset(m_login, 0, sizeof m_login);
    memset(m_status, 0, sizeof m_status);
    memset(m_error, 0, sizeof m_error);
}

quorSocket::~quorSocket() {
    close();
}

quorSocket& quorSocket::operator=(const quorSocket& other) {
    if (this != &other) {
        m_info = other.m_info;
        memcpy(m_login, other.m_login, sizeof m_login);
        memcpy(m_status, other.m_status, sizeof m_status);
        memcpy(m_error, other.m_error, sizeof m_error);
    }
    return *this;
}

void quorSocket::set_info(tagNetConnInfo* info) {
    if (info && info != &m_info) m_info = *info;
}

void quorSocket::close() {
    m_zip.Release();
    m_recv.Release();
    quor::scoped_lock lock(HandleLock());
    if (m_socket != INVALID_SOCKET) {
        ::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

void quorSocket::abort() {
    quor::scoped_lock lock(HandleLock());
    if (m_socket != INVALID_SOCKET) ::shutdown(m_socket, SD_BOTH);
}

void quorSocket::set_error(const char* format, const char* host, unsigned port) {
    char hostText[65];
    CopyField(hostText, sizeof hostText, host, 64);
    snprintf(m_error, sizeof m_error, format, hostText, port);
}

int quorSocket::reconnect() {
    return connect_server(&m_info);
}

// Opens the TCP connection to host:port with a bounded, stoppable wait.
int quorSocket::dial(const char* host, unsigned short port) {
    quor::unique_socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) {
        snprintf(m_error, sizeof m_error, "INVALID_SOCKET");
        return 0;
    }
    BOOL on = TRUE;
    DWORD timeout = kIoTimeoutMs;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    ::setsockopt(s.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);

    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    bool ok = ResolveIPv4(host, &to.sin_addr);
    if (ok) {
        // Non-blocking connect, so an unanswering address cannot outlast the shutdown wait.
        u_long nonBlocking = 1;
        ::ioctlsocket(s.get(), FIONBIO, &nonBlocking);
        int r = ::connect(s.get(), reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (r == SOCKET_ERROR) {
            ok = ::WSAGetLastError() == WSAEWOULDBLOCK && WaitSocket(s.get(), false, kIoTimeoutMs);
            if (ok) {
                int error = 0;
                int size = sizeof error;
                ok = ::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                     error == 0;
            }
        }
        // The socket stays non-blocking: send_data and recv_data try first and wait only when the
        // system has nothing for them, so a waiting exchange keeps looking at the stop request.
    }
    if (!ok) {
        set_error("connect:%s:%d", host, port);
        return 0;
    }
    quor::scoped_lock lock(HandleLock());
    m_socket = s.release();
    return 1;
}

int quorSocket::connect_server(tagNetConnInfo* info) {
    close();
    set_info(info);
    const bool viaProxy = (m_info.flags & kNetFlagProxyMask) != 0;
    const bool socks = !(m_info.flags & kNetFlagHttp) && (m_info.flags & (kNetFlagSocks4 | kNetFlagSocks5));
    in_addr server;
    if (socks && !ResolveIPv4(m_info.host, &server)) {
        // SOCKS names the server by address: without one there is nothing to ask the proxy for
        // (and never 255.255.255.255 in its place).
        set_error("proxy:%s:%d", m_info.host, m_info.port);
        return 0;
    }
    char host[65];
    CopyField(host, sizeof host, viaProxy ? m_info.proxyHost : m_info.host, 64);
    if (!dial(host, viaProxy ? m_info.proxyPort : m_info.port)) return 0;

    int ok = 1;
    if (m_info.flags & kNetFlagHttp) ok = handshake_http();
    else if (m_info.flags & kNetFlagSocks5) ok = handshake_socks5();
    else if (m_info.flags & kNetFlagSocks4) ok = handshake_socks4();
    if (!ok) close();
    return ok;
}

int quorSocket::handshake_http() {
    char host[65];
    CopyField(host, sizeof host, m_info.host, 64);
    char request[160];
    // The port is the 32 bits at offset 68; the two bytes after the u16 port are zero.
    int n = snprintf(request, sizeof request, "CONNECT %s:%d HTTP/1.0\r\nUser-Agent:kvnetcmd/0.1\r\n\r\n",
                     host, (int)m_info.port);
    if (!send_data(request, n)) {
        set_error("proxy:%s:%d", host, m_info.port);
        return 0;
    }
    // Read the reply head up to its blank line, however the proxy splits it, and no further:
    // the tunnel's first bytes belong to the server.
    char reply[kHttpReplyMax + 1];
    int got = 0;
    while (got < kHttpReplyMax) {
        if (!WaitSocket(m_socket, true, kIoTimeoutMs)) break;
        int r = ::recv(m_socket, reply + got, 1, 0);
        if (r <= 0) break;
        ++got;
        if (quorcomm::HttpReplyHeadComplete(reply, (size_t)got)) break;
    }
    reply[got] = 0;
    if (quorcomm::HttpConnectAccepted(reply, (size_t)got)) return 1;
    if (got > 0) {
        CopyField(m_error, 255, reply, (size_t)got);
    } else {
        set_error("proxy:%s:%d", host, m_info.port);
    }
    return 0;
}

int quorSocket::handshake_socks4() {
    in_addr server;
    if (!ResolveIPv4(m_info.host, &server)) {   // never dial 255.255.255.255 for a name we cannot resolve
        set_error("proxy:%s:%d", m_info.host, m_info.port);
        return 0;
    }
    unsigned char request[9] = {4, 1};
    uint16_t port = htons(m_info.port);
    memcpy(request + 2, &port, 2);
    memcpy(request + 4, &server.s_addr, 4);
    unsigned char reply[8];
    if (send_data(request, sizeof request) && recv_data(reply, sizeof reply) && quorcomm::Socks4Granted(reply))
        return 1;
    set_error("proxy:%s:%d", m_info.host, m_info.port);
    return 0;
}

int quorSocket::handshake_socks5() {
    auto fail = [this] {
        set_error("proxy:%s:%d", m_info.host, m_info.port);
        return 0;
    };
    in_addr server;
    if (!ResolveIPv4(m_info.host, &server)) return fail();
    const unsigned char greeting[4] = {5, 2, 0, 2};
    unsigned char answer[2];
    if (!send_data(greeting, sizeof greeting) || !recv_data(answer, sizeof answer)) return fail();
    bool authenticate = false;
    if (!quorcomm::Socks5MethodAccepted(answer, authenticate)) return fail();
    if (authenticate) {
        unsigned char auth[3 + 255 + 255];
        size_t userLen = strnlen(m_info.proxyUser, sizeof m_info.proxyUser - 1);
        size_t passLen = strnlen(m_info.proxyPassword, sizeof m_info.proxyPassword - 1);
        size_t at = 0;
        auth[at++] = 1;
        auth[at++] = (unsigned char)userLen;
        memcpy(auth + at, m_info.proxyUser, userLen);
        at += userLen;
        auth[at++] = (unsigned char)passLen;
        memcpy(auth + at, m_info.proxyPassword, passLen);
        at += passLen;
        if (!send_data(auth, (long)at) || !recv_data(answer, sizeof answer)) return fail();
        if (!quorcomm::Socks5AuthAccepted(answer)) return fail();
    }
    unsigned char request[10] = {5, 1, 0, 1};
    memcpy(request + 4, &server.s_addr, 4);
    uint16_t port = htons(m_info.port);
    memcpy(request + 8, &port, 2);
    unsigned char reply[4];
    if (!send_data(request, sizeof request) || !recv_data(reply, sizeof reply)) return fail();
    if (!quorcomm::Socks5Connected(reply)) return fail();
    // The bound address that follows: IPv4, a domain name with its length byte, or IPv6.
    unsigned char rest[2 + 255 + 1];
    bool lengthFirst = false;
    long restLen = quorcomm::Socks5BoundRest(reply, lengthFirst);
    if (restLen < 0) return fail();
    if (lengthFirst) {
        if (!recv_data(rest, 1)) return fail();
        restLen = quorcomm::Socks5NameRest(rest[0]);
    }
    if (!recv_data(rest, restLen)) return fail();
    return 1;
}

int quorSocket::check_connect(int& reconnected) {
    reconnected = 0;
    if (m_socket != INVALID_SOCKET) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_socket, &set);
        timeval now = {0, 0};   // a health check, not a wait
        if (::select(0, &set, nullptr, nullptr, &now) != SOCKET_ERROR) return 1;
    }
    reconnected = 1;
    return reconnect();
}

int quorSocket::send_data(const void* data, long n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        if (m_socket == INVALID_SOCKET) return 0;
        int r = ::send(m_socket, p, (int)std::min<long>(n, 1 << 20), 0);
        if (r == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitSocket(m_socket, false, kIoTimeoutMs)) return 0;
            continue;
        }
        if (r <= 0) return 0;
        p += r;
        n -= r;
    }
    return 1;
}

int quorSocket::recv_data(void* data, long n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        if (m_socket == INVALID_SOCKET) return 0;
        int r = ::recv(m_socket, p, (int)std::min<long>(n, 1 << 20), 0);
        if (r == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitSocket(m_socket, true, kIoTimeoutMs)) return 0;
            continue;
        }
        if (r <= 0) return 0;
        p += r;
        n -= r;
    }
    return 1;
}

int quorSocket::write_frame(unsigned long command, const void* payload, unsigned long length, HWND window) {
    if (length > kMaxFrameBytes || (length > 0 && !payload)) {
        close();
        return 0;
    }
    tagFrameHeader header = {(uint32_t)command, (uint32_t)length, 0, HwndToWire(window)};
    // Header and compressed payload go out together from the compression buffer: one send, one
    // segment. Compressed whenever compression works, even when it does not shrink.
    uLongf packedLength = 2 * length + 20;
    char* frame = m_zip.GetBuf((long)(sizeof header + packedLength));
    static const Bytef kNothing = 0;
    bool ok;
    if (frame && quorcomm::CompressFrame(reinterpret_cast<Bytef*>(frame + sizeof header), &packedLength,
                                         length ? static_cast<const Bytef*>(payload) : &kNothing, length) == Z_OK) {
        header.packed = (uint32_t)packedLength;
        memcpy(frame, &header, sizeof header);
        ok = m_socket != INVALID_SOCKET && send_data(frame, (long)(sizeof header + packedLength));
    } else {
        ok = m_socket != INVALID_SOCKET && send_data(&header, sizeof header) &&
             (length == 0 || send_data(payload, (long)length));
    }
    if (!ok) {
        close();
        return 0;
    }
    return 1;
}

char* quorSocket::read_frame(unsigned long minimum, unsigned long slack, unsigned long& command,
                             unsigned long& length, HWND& window) {
    tagFrameHeader header;
    if (!recv_data(&header, sizeof header)) {
        close();
        return nullptr;
    }
    return read_body(header, minimum, slack, command, length, window);
}

char* quorSocket::read_body(const tagFrameHeader& header, unsigned long minimum, unsigned long slack,
                            unsigned long& command, unsigned long& length, HWND& window) {
    unsigned long size = 0;
    char* out = quorcomm::FrameBufferSize(header, minimum, slack, size) ? m_recv.GetBuf((long)size) : nullptr;
    if (!out) {
        close();
        return nullptr;
    }
    bool ok;
    if (header.packed != 0) {
        char* packed = m_zip.GetBuf((long)(header.packed + slack));
        ok = packed && recv_data(packed, (long)header.packed) && quorcomm::InflateFrame(header, packed, out);
    } else {
        ok = recv_data(out, (long)header.length);
    }
    if (!ok) {
        close();
        return nullptr;
    }
    memset(out + header.length, 0, size - header.length);
    command = header.command;
    length = header.length;
    window = HwndFromWire(header.window);
    return out;
}

char* quorSocket::send_command(unsigned long& command, void* payload, unsigned long length,
                               unsigned long minimumReply, unsigned long& replyLength, HWND window) {
    if (command != 0 && !write_frame(command, payload, length, window)) return nullptr;
    if (m_socket == INVALID_SOCKET) return nullptr;
    HWND replyWindow = nullptr;
    unsigned long replyCommand = 0;
    char* reply = read_frame(minimumReply, 0, replyCommand, replyLength, replyWindow);
    if (reply) command = replyCommand;
    return reply;
}

int quorSocket::post_command(unsigned long command, void* payload, unsigned long length, HWND window) {
    return write_frame(command, payload, length, window);
}

char* quorSocket::check_remote_data(unsigned long& command, unsigned long& length, HWND& window, int& failed) {
    if (m_socket == INVALID_SOCKET) {
        failed = 1;
        return nullptr;
    }
    // The header is asked for at once instead of polling for readiness first: the socket does not
    // block, so "nothing there" costs the one call a poll would, and a frame that is there needs no
    // second call before it (under Wine each is a round trip to the server). A header that has only
    // partly arrived is waited for as by any read.
    tagFrameHeader header;
    const int r = ::recv(m_socket, reinterpret_cast<char*>(&header), (int)sizeof header, 0);
    if (r == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) return nullptr;
    char* payload = nullptr;
    if (r > 0 && (r == (int)sizeof header ||
                  recv_data(reinterpret_cast<char*>(&header) + r, (long)sizeof header - r)))
        payload = read_body(header, 0, 100, command, length, window);
    if (!payload) {
        close();
        failed = 1;
    }
    return payload;
}
