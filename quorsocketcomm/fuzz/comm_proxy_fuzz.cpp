// The proxies' answers, read as the handshakes read them from the bytes the proxy sends: the
// HTTP CONNECT reply head (one byte at a time up to its blank line, at most 4095 bytes), the SOCKS4
// answer, and the SOCKS5 exchange (method, optional authentication, connect answer and the bound
// address of the length its type says). The first byte picks the proxy.
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "framereader.h"

namespace {

struct Stream {
    const uint8_t* p;
    size_t n;
    bool Read(void* out, long count) {
        if (count < 0 || (size_t)count > n) return false;
        memcpy(out, p, (size_t)count);
        p += count;
        n -= (size_t)count;
        return true;
    }
};

void Http(Stream in) {
    constexpr int kHttpReplyMax = 4095;
    char reply[kHttpReplyMax + 1];
    int got = 0;
    while (got < kHttpReplyMax) {
        if (!in.Read(reply + got, 1)) break;
        ++got;
        if (quorcomm::HttpReplyHeadComplete(reply, (size_t)got)) break;
    }
    reply[got] = 0;
    if (quorcomm::HttpConnectAccepted(reply, (size_t)got)) {
        FUZZ_CHECK(got >= 4 && memcmp(reply + got - 4, "\r\n\r\n", 4) == 0);
        // The tunnel's first bytes stay unread: the head ends at the first blank line.
        FUZZ_CHECK(memmem(reply, (size_t)got, "\r\n\r\n", 4) == reply + got - 4);
    }
}

void Socks4(Stream in) {
    unsigned char reply[8];
    if (in.Read(reply, sizeof reply) && quorcomm::Socks4Granted(reply)) FUZZ_CHECK(reply[1] == 0x5A);
}

void Socks5(Stream in) {
    unsigned char answer[2];
    bool authenticate = false;
    if (!in.Read(answer, 2) || !quorcomm::Socks5MethodAccepted(answer, authenticate)) return;
    if (authenticate && (!in.Read(answer, 2) || !quorcomm::Socks5AuthAccepted(answer))) return;
    unsigned char reply[4];
    if (!in.Read(reply, 4) || !quorcomm::Socks5Connected(reply)) return;
    unsigned char rest[2 + 255 + 1];
    bool lengthFirst = false;
    long restLen = quorcomm::Socks5BoundRest(reply, lengthFirst);
    if (restLen < 0) return;
    if (lengthFirst) {
        if (!in.Read(rest, 1)) return;
        restLen = quorcomm::Socks5NameRest(rest[0]);
    }
    FUZZ_CHECK(restLen >= 0 && (size_t)restLen <= sizeof rest);
    in.Read(rest, restLen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Stream in{data + 1, size - 1};
    switch (data[0] % 3) {
    case 0: Http(in); break;
    case 1: Socks4(in); break;
    default: Socks5(in); break;
    }
    return 0;
}
